// The dragon battle machine: its phases from level events, the climbing
// missiles and the marker sequence of a missile phase, the laser's knock-down
// ray and its loop sound, the water, and the marker block in the stream.
#include <math.h>

#include "anim/anim.h"
#include "fx/fx_missiles.h"
#include "heroes/hero.h"
#include "level/camera.h"
#include "level/level_events.h"
#include "prop_fixture.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/state_stream.h"

namespace {

const char k_machine[] = "serrakar_machine";

// Fixture for the tests below. It empties the missile and marker pools and the super move flags,
// since these are globals that would carry one test's state into the next.
class Serrakar : public PropWorld {
 protected:
  void SetUp() override {
    PropWorld::SetUp();
    // With the view centred on (240, 135), world x is also screen x, and screen y is z - y. The
    // ray coordinates further down rely on this.
    camera_reset(240.0f, 135.0f, 0.0f, 0.0f, 0.0f);
    s_game.super_active = s_game.super_freeze = 0;
    s_missile_pool.clear();
    s_target_marker_pool.clear();
  }
  void TearDown() override {
    s_game.super_active = s_game.super_freeze = 0;
    // The marker test takes player 0 out of the game, and the flag must not outlive it.
    s_players[0].out = 0;
    PropWorld::TearDown();
  }

  // The machine after its first tick, hidden.
  prop_t* machine() {
    prop_t* p = spawn_prop(k_machine, 240, 0, 100);
    tick();
    return p;
  }

  // One tick of the props with the game's frame counter moving on, as the game tick does.
  static void tick() {
    // Only the props run, so a hero stays exactly where a test puts it and keeps the velocity it
    // was given. The update sees the frame number from before the increment.
    props_update();
    ++s_game.frame;
  }

  // Returns the number of ticks played, 0 if the phase is already on. A phase that never comes
  // returns `limit`, which then fails the callers' exact comparison.
  static u32 ticks_until_phase(prop_t* p, u32 phase, u32 limit) {
    u32 n = 0;
    while (p->behavior_state != phase && n < limit) {
      tick();
      ++n;
    }
    return n;
  }
};

TEST_F(Serrakar, RiseOnALevelWithoutTheMachineDoesNothingAndWithItTheMachineRisesThenIdles) {
  u8 remove = 0;
  level_event_run(nullptr, "serrakar(rise)", &remove);
  EXPECT_EQ(prop_find_serrakar(), nullptr);
  serrakar_prop_set_phase(nullptr, SERRAKAR_LASER);  // no machine: nothing happens

  prop_t* p = machine();
  EXPECT_EQ(prop_find_serrakar(), p);
  EXPECT_EQ(p->behavior_state, SERRAKAR_HIDDEN);
  EXPECT_EQ(p->actor.pos.y, -200.0f);
  EXPECT_EQ(p->actor.material, 22u) << "drawn through the rect_mask material";
  EXPECT_EQ(p->special_kind, (u32)PROP_SPECIAL_SERRAKAR);
  for (int i = 0; i < 10; ++i) tick();
  EXPECT_EQ(p->actor.tick, 0u) << "the hidden machine holds its first tick";

  level_event_run(nullptr, "serrakar(rise)", &remove);
  EXPECT_EQ(p->behavior_state, SERRAKAR_RISING);
  const u32 rise = (u32)anim_get_length(anim_find("skarn_rise"));
  // One tick more than the animation's length: a rise of 90 ticks would reach idle on the 91st.
  EXPECT_EQ(ticks_until_phase(p, SERRAKAR_IDLE, 500), rise + 1);
  EXPECT_EQ(p->actor.anim, (u32)anim_find("skarn_idle"));
  EXPECT_LT(p->actor.pos.y, -49.0f);
  EXPECT_GT(p->actor.pos.y, -56.0f) << "bobbing between -55 and -50";
  EXPECT_EQ(s_missile_pool.count, 0u);
}

// The "missile" anchor shows on 7 consecutive ticks: a missile every even game frame.
TEST_F(Serrakar, AMissilePhaseLaunchesThreeOrFourClimbingMissilesAndOneMarkerSequence) {
  keyboard_hero_at(100.0f);
  // Both parities of the frame counter are tried. From frame 1000 the anchor shows on frames 1010
  // to 1016, four of them even; from 1001 it shows on 1011 to 1017, three of them even.
  for (u32 start : {0u, 1u}) {
    SCOPED_TRACE(start);
    s_missile_pool.clear();
    s_target_marker_pool.clear();
    prop_t* p = machine();
    // Set after machine(), whose tick moves the counter on and would flip the parity.
    s_game.frame = 1000 + start;
    serrakar_prop_set_phase(p, SERRAKAR_MISSILES);
    EXPECT_EQ(ticks_until_phase(p, SERRAKAR_IDLE, 500), (u32)anim_get_length(anim_find("skarn_missiles")) + 1);
    EXPECT_EQ(s_missile_pool.count, start == 0 ? 4u : 3u) << "anchor ticks 10 to 16 of the phase";
    u32 climbing = 0;
    s_missile_pool.walk([&](fx_missile_t* m) {
      climbing += m->rising;
      EXPECT_EQ(m->target_y, m->y + 100.0f) << "aimed straight up, 100 px above its start";
      EXPECT_EQ(m->target_x, m->x);
      EXPECT_GE(m->speed, 4.0f);
      EXPECT_LE(m->speed, 7.0f);
    });
    EXPECT_EQ(climbing, s_missile_pool.count);
    // The sum holds however many markers have been placed by the end of the phase: 3 + 0, 2 + 1 or
    // 1 + 2.
    EXPECT_EQ(s_serrakar_targets.remaining + s_target_marker_pool.count, 3u) << "one sequence of three";
    // The next round spawns its own machine, so this one has to go first.
    entity_destroy(actor_entity(&p->actor));
  }
}

TEST_F(Serrakar, AMarkerWaitsWhileItsHeroIsInTheAirAndTheSequenceEndsWithoutAHero) {
  hero_t* hero = keyboard_hero_at(150.0f);
  ASSERT_NE(hero, nullptr);
  machine();
  // Three markers left, 120 ticks between them, a countdown of 0 so that the first is due at once,
  // and the sequence active.
  s_serrakar_targets = serrakar_targets_t{3, 120, 0, 1};

  hero->actor.pos.y = 30.0f;  // in the air
  tick();
  tick();
  EXPECT_EQ(s_target_marker_pool.count, 0u);
  // The countdown rests at 0 while the marker waits instead of running below it, so the marker
  // stays due until the hero lands.
  EXPECT_EQ(s_serrakar_targets.countdown, 0);
  EXPECT_EQ(s_serrakar_targets.remaining, 3);

  hero->actor.pos = vec3{150.0f, 0.0f, 200.0f};
  // The height is back to 0 and stays there, so the upward speed alone must hold the marker back.
  hero->actor.vel.y = 2.0f;  // leaving the floor
  tick();
  EXPECT_EQ(s_target_marker_pool.count, 0u);

  hero->actor.vel.y = 0.0f;
  tick();
  ASSERT_EQ(s_target_marker_pool.count, 1u);
  s_target_marker_pool.walk([&](fx_missile_target_t* m) {
    EXPECT_EQ(m->x, 150.0f);
    EXPECT_EQ(m->z, 200.0f);
    EXPECT_EQ(m->floor, hero->actor.ground);
  });
  // Placing sets the countdown to 120 and the same tick takes one off. Another 119 ticks bring it
  // to 0, and the tick after those places the second marker.
  EXPECT_EQ(s_serrakar_targets.countdown, 119) << "the placing tick counts";
  EXPECT_EQ(s_serrakar_targets.remaining, 2);
  for (int i = 0; i < 119; ++i) tick();
  EXPECT_EQ(s_target_marker_pool.count, 1u);
  tick();
  EXPECT_EQ(s_target_marker_pool.count, 2u) << "the next one 120 ticks later, whatever the phase";

  s_players[0].out = 1;
  s_players[0].joined = 0;
  // The third marker is due within 120 ticks, so 121 are enough for the sequence to find that no
  // hero is left.
  for (int i = 0; i < 121 && s_serrakar_targets.active; ++i) tick();
  EXPECT_EQ(s_serrakar_targets.active, 0) << "no hero left: the sequence ends";
  EXPECT_EQ(s_target_marker_pool.count, 2u);
}

// The ray from (100, 40, 240) to (400, 40, 270) runs on screen from (100, 200) to (400, 230).
TEST_F(Serrakar, TheLaserStrikesOneNewGroundedTargetATickAndDealsNoDamage) {
  hero_t* a = keyboard_hero_at(200.0f);
  ASSERT_NE(a, nullptr);
  prop_t* p = machine();
  struct target_t {
    f32 height;
    bool struck;
  };
  // The height limit is inclusive: a hero 20 above the floor is struck, one at 21 is not. At x =
  // 200 the ray is a third of the way along, at screen row 210.
  for (const target_t& t : {target_t{0.0f, true}, target_t{20.0f, true}, target_t{21.0f, false}}) {
    SCOPED_TRACE(t.height);
    // The machine remembers whom this attack has struck and passes over them, so without clearing
    // the record only the first height could be hit.
    memset(&p->actor.attack.hits, 0, sizeof p->actor.attack.hits);
    p->actor.attack.hit_count = 0;
    a->actor.hit_in.active = 0;
    a->actor.pos = vec3{200.0f, t.height, 200.0f};
    serrakar_laser_hit(p, vec3{100.0f, 40.0f, 240.0f}, vec3{400.0f, 40.0f, 270.0f});
    EXPECT_EQ(a->actor.hit_in.active != 0, t.struck);
    // Only `active` was cleared, so after a miss the other fields still hold the previous blow.
    if (!t.struck) continue;
    EXPECT_EQ(a->actor.hit_in.damage, 0.0f);
    EXPECT_EQ(a->actor.hit_in.knockdown, 1);
    EXPECT_EQ(a->actor.hit_in.knockback.y, 5.0f);
    EXPECT_EQ(a->actor.hit_in.hit_stop, 12u);
    EXPECT_EQ(p->actor.attack.hit_count, 1u);
  }

  // Two targets on the beam: the second only on the next tick, and neither again.
  p->actor.attack.hit_count = 0;
  a->actor.pos = vec3{200.0f, 0.0f, 200.0f};
  a->actor.hit_in.active = 0;
  s_players[1].joined = 1;
  s_players[1].device = PLAYER_DEVICE_KEYBOARD;
  s_players[1].health = 100.0f;
  // Both heroes stand 10 rows above the beam: row 200 against 210 at x = 200, and row 210 against
  // 220 at x = 300.
  hero_t* b = hero_spawn(1, 300.0f, 0.0f, 210.0f, 0, 0);
  ASSERT_NE(b, nullptr);
  b->actor.hit_in.active = 0;
  serrakar_laser_hit(p, vec3{100.0f, 40.0f, 240.0f}, vec3{400.0f, 40.0f, 270.0f});
  // The sum accepts either hero as the first one struck, since the order is not part of the rule.
  EXPECT_EQ((a->actor.hit_in.active != 0) + (b->actor.hit_in.active != 0), 1);
  serrakar_laser_hit(p, vec3{100.0f, 40.0f, 240.0f}, vec3{400.0f, 40.0f, 270.0f});
  EXPECT_TRUE(a->actor.hit_in.active && b->actor.hit_in.active);
  a->actor.hit_in.active = b->actor.hit_in.active = 0;
  // Both are now on the attack's record, so a third call reaches neither, although their hits have
  // been cleared.
  serrakar_laser_hit(p, vec3{100.0f, 40.0f, 240.0f}, vec3{400.0f, 40.0f, 270.0f});
  EXPECT_FALSE(a->actor.hit_in.active || b->actor.hit_in.active);
  EXPECT_EQ(p->actor.attack.hit_count, 2u);
}

// Held on the beam's tick, a hero under the sweep point is struck every fifth game frame.
TEST_F(Serrakar, TheSweepStrikesTheSameTargetAgainOnlyFiveTicksLater) {
  hero_t* hero = keyboard_hero_at(240.0f);
  ASSERT_NE(hero, nullptr);
  prop_t* p = machine();
  serrakar_prop_set_phase(p, SERRAKAR_LASER);
  const u32 fire = (u32)anim_find_tag((i32)p->actor.anim, "fire");
  hero->actor.pos = vec3{240.0f, 0.0f, 230.0f};  // under the sweep point while frames_alive is 0 mod 180
  s_game.frame = 501;
  std::vector<u32> struck;
  // Twelve rounds cover frames 501 to 512, which leaves room for strikes at 501, 506 and 511; the
  // next would be 516.
  for (u32 i = 0; i < 12; ++i) {
    // tick() moves both counters on, so they are put back each round to keep the beam lit and its
    // sweep point over the hero.
    p->actor.tick = fire + 1;
    p->frames_alive = 180;
    hero->actor.hit_in.active = 0;
    // Read before tick(), which increments it, so that the recorded number is the one the strike
    // saw.
    const u32 frame = s_game.frame;
    tick();
    if (hero->actor.hit_in.active) struck.push_back(frame);
  }
  EXPECT_EQ(struck, (std::vector<u32>{501, 506, 511}));
}

// One loop voice from the "fire" tick to the "stop" tick, also while a super
// move's freeze holds the animation on "fire".
TEST_F(Serrakar, TheLaserLoopIsOneEmitterAndOneVoiceUntilStop) {
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen);
    prop_t* p = machine();
    serrakar_prop_set_phase(p, SERRAKAR_LASER);
    const i32 anim = (i32)p->actor.anim;
    const u32 fire = (u32)anim_find_tag(anim, "fire"), stop = (u32)anim_find_tag(anim, "stop");
    ASSERT_LT(fire, stop);
    while (p->actor.tick < fire) tick();
    tick();  // the "fire" tick is shown and runs
    ASSERT_EQ(p->emitter_count, 1);
    const u64 voice = p->emitters[0].voice;
    EXPECT_NE(voice, 0u);
    EXPECT_TRUE(sound_is_playing(voice));
    if (frozen) {
      // The "fire" tick is now seen again on each of the 30 frozen updates, and none of them may
      // add an emitter or replace the voice.
      p->actor.tick = fire;  // back on the tick, held there for a while
      s_game.super_freeze = 1;
      for (int i = 0; i < 30; ++i) tick();
      EXPECT_EQ(p->actor.tick, fire);
      // The animation has to move again, or the wait for the "stop" tick below would not end.
      s_game.super_freeze = 0;
    }
    EXPECT_EQ(p->emitter_count, 1);
    EXPECT_EQ(p->emitters[0].voice, voice);
    while (p->actor.tick <= stop) tick();
    EXPECT_EQ(p->emitter_count, 0);
    EXPECT_FALSE(sound_is_playing(voice));
    entity_destroy(actor_entity(&p->actor));
  }
}

TEST_F(Serrakar, AFullEmitterListStartsNoLaserLoop) {
  prop_t* p = machine();
  serrakar_prop_set_phase(p, SERRAKAR_LASER);
  // The asserts also show that the list was empty before, as every one of its places could be
  // filled.
  for (int i = 0; i < (int)PROP_EMITTERS_CAPACITY; ++i) ASSERT_TRUE(prop_emitter_append(p, 0, 0.0f, 0, 0));
  const u32 fire = (u32)anim_find_tag((i32)p->actor.anim, "fire");
  while (p->actor.tick <= fire) tick();
  EXPECT_EQ(p->emitter_count, (i32)PROP_EMITTERS_CAPACITY);
  // The fillers hold no voice, so a non-zero one would mean the laser had taken over a place in
  // the full list.
  for (const prop_sound_emitter_t& e : p->emitters) EXPECT_EQ(e.voice, 0u);
}

// Attack phases on an animation without the anchors: no missile, no telegraph, no beam, no random number.
TEST_F(Serrakar, AttacksWithoutTheirAnchorsAreSkipped) {
  // The hero stands under the sweep point, where a beam fired by mistake could reach it.
  keyboard_hero_at(240.0f)->actor.pos = vec3{240.0f, 0.0f, 230.0f};
  prop_t* p = machine();
  for (u32 phase : {(u32)SERRAKAR_MISSILES, (u32)SERRAKAR_LASER}) {
    SCOPED_TRACE(phase);
    serrakar_prop_set_phase(p, (i32)phase);
    // Swapped after the phase is set, because setting it selects the phase's own animation. The
    // length has to be changed along with it.
    p->actor.anim = (u32)anim_find("skarn_idle");  // no "missile", "telegraph" or "laser" anchor
    p->actor.anim_length = (u32)anim_get_length((i32)p->actor.anim);
    const u32 rng = s_game.rng_state;
    const auto drawn = recorded([] { tick(); });
    // A number drawn before the anchor is looked up would shift every later random result of the
    // game.
    EXPECT_EQ(s_game.rng_state, rng);
    EXPECT_EQ(drawn.size(), 3u) << "the hull, its violet overlay and the water";
    EXPECT_EQ(s_missile_pool.count, 0u);
    EXPECT_EQ(s_serrakar_targets.active, 0);
  }
}

TEST_F(Serrakar, TheWaterPlaysItsOpeningOnceThenLoopsFromItsLoopTag) {
  prop_t* p = machine();
  serrakar_prop_set_phase(p, SERRAKAR_RISING);
  const i32 water = anim_find("serrakar_water");
  ASSERT_GE(water, 0);
  const u32 length = (u32)anim_get_length(water), loop = (u32)anim_find_tag(water, "loop");
  // With the tag at 0, looping from it would look the same as replaying the opening.
  ASSERT_GT(loop, 0u);
  for (u32 i = 0; i < length; ++i) tick();
  // With a length of 40 and a tag at 12, for example, the 40th tick would bring the counter to 12,
  // not to 0.
  EXPECT_EQ(p->behavior_data.serrakar.water_tick, loop);
  p->behavior_data.serrakar.water_tick = 100000;  // as a stream may bring it
  tick();
  EXPECT_EQ(p->behavior_data.serrakar.water_tick, loop);
}

// The block as written from the current globals; the buffer is larger than needed and is cut to
// the bytes used.
std::vector<u8> targets_bytes() {
  std::vector<u8> b(64);
  state_stream_t s = state_stream_writer(b.data(), (i32)b.size());
  serrakar_targets_serialize(&s);
  b.resize((size_t)s.position);
  return b;
}

// Loads in two passes. The first only checks, and refuses a block that runs short, leaves bytes
// over or holds a bad value; the second writes the globals, so a refusal leaves them as they were.
bool targets_load(std::vector<u8> b) {
  state_stream_t c = state_stream_reader(b.data(), (i32)b.size());
  c.mode = STATE_CHECK;
  serrakar_targets_serialize(&c);
  if (c.overflow || c.position != (i32)b.size()) return false;
  state_stream_t r = state_stream_reader(b.data(), (i32)b.size());
  serrakar_targets_serialize(&r);
  return !r.overflow;
}

TEST_F(Serrakar, TheMarkerBlockSavesLoadsAndSavesTheSameAndRefusesNegativeValues) {
  s_serrakar_targets = serrakar_targets_t{2, 120, 37, 1};
  const std::vector<u8> saved = targets_bytes();
  EXPECT_EQ(saved.size(), 13u) << "three i32 and a byte";
  // Cleared so that the values compared below can only come from the load.
  s_serrakar_targets = serrakar_targets_t{};
  ASSERT_TRUE(targets_load(saved));
  EXPECT_EQ(s_serrakar_targets.countdown, 37);
  EXPECT_EQ(targets_bytes(), saved);

  for (u32 field = 0; field < 3; ++field) {
    SCOPED_TRACE(field);
    std::vector<u8> bad = saved;
    const i32 negative = -1;
    // Offsets 0, 4 and 8 reach each i32 in turn; the byte at 12 is left alone.
    memcpy(bad.data() + 4 * field, &negative, 4);
    EXPECT_FALSE(targets_load(bad));
    EXPECT_EQ(s_serrakar_targets.countdown, 37) << "a refused block changes nothing";
  }
  // One byte short, the block ends before its last field and the check pass refuses it.
  EXPECT_FALSE(targets_load(std::vector<u8>(saved.begin(), saved.end() - 1)));
}

}  // namespace
