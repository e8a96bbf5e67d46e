// The eye fight's pieces through the running game: the eye's health, the
// flying eyeballs' pool, what bullets do to them and to the eye, and their
// place in the stage's stream.
#include <math.h>
#include <string.h>

#include <vector>

#include "coaster_fixture.h"
#include "anim/anim.h"
#include "coaster/coaster.h"
#include "level/camera.h"
#include "props/props.h"
#include "state/game_serialize.h"
#include "state/state_sections.h"
#include "state/state_stream.h"
#include "coaster_section.h"

namespace {

// The tests work on the live ride state: they launch eyeballs from the eye, shoot with shoot_at or
// step the flight directly, then read the pools back. Nothing moves between two calls unless a
// test runs an update, so several shots can fall within one tick.
class CoasterEye : public CoasterStage {
 public:
  void SetUp() override {
    CoasterStage::SetUp();
    enter_ride();
    ASSERT_TRUE(s_coaster_active);
    // Launches start from this place and the shots at the eye are aimed at it, so the 300 and 80
    // in the tests below depend on it.
    s_coaster.eye.actor.pos = vec3{300.0f, 80.0f, 0.0f};
    // The bonus is paid when the hits reach this size, so both values are set for a count that
    // starts at nothing.
    s_coaster.wave_size = COASTER_WAVE_SIZE;
    s_coaster.wave_hits = 0;
  }

  // The pointers lead into the pool itself, so a test can change an eyeball through them. They
  // must be collected again after an eyeball is freed or a state is loaded.
  static std::vector<coaster_eye_attack_t*> eyeballs() {
    std::vector<coaster_eye_attack_t*> out;
    s_coaster.eyeballs.walk([&](coaster_eye_attack_t* e) { out.push_back(e); });
    return out;
  }

  // The floating scores shown, as (points, style) pairs.
  static std::vector<std::pair<i32, u32>> scores() {
    std::vector<std::pair<i32, u32>> out;
    s_coaster.scores.walk([&](coaster_score_popup_t* p) { out.push_back({p->points, p->style}); });
    return out;
  }
};

TEST_F(CoasterEye, TheEyesHealthFollowsDifficultyAndPlayers) {
  struct row_t {
    i32 difficulty;
    u32 players;
    f32 health;
  };
  // Health is a share per player times the players: 42, 60, 90 and 90 for difficulties 0 to 3, so
  // difficulty 3 with two players gives 180. A difficulty outside that range, such as 4 or -1,
  // counts as 1: two players at -1 get 120.
  const row_t rows[] = {
      {0, 1, 42.0f}, {1, 1, 60.0f}, {2, 1, 90.0f}, {3, 2, 180.0f}, {1, 6, 360.0f}, {4, 1, 60.0f}, {-1, 2, 120.0f},
  };
  for (const row_t& r : rows) {
    EXPECT_EQ(coaster_eye_health(r.difficulty, r.players), r.health) << r.difficulty << " " << r.players;
  }
  // Beaten at 10: 50 hits for one player on normal, 32 on easy.
  EXPECT_EQ(coaster_eye_health(1, 1) - 10.0f, 50.0f);
  EXPECT_EQ(coaster_eye_health(0, 1) - 10.0f, 32.0f);
  // The set-up gives the eye its health for the players of the ride.
  EXPECT_EQ(s_coaster.eye.health, coaster_eye_health(s_game.difficulty, 1));
  EXPECT_EQ(s_coaster.eye.max_health, s_coaster.eye.health);
}

TEST_F(CoasterEye, AnEyeballLeavesTheEyeForItsTargetAndAFullPoolSkipsTheLaunch) {
  coaster_eye_attack_launch(120.0f, 160.0f, 300.0f);
  ASSERT_EQ(eyeballs().size(), 1u);
  const coaster_eye_attack_t* e = eyeballs()[0];
  EXPECT_EQ(e->actor.alive, 1);
  EXPECT_EQ(e->actor.anim, (u32)anim_find("coaster_eye_attack"));
  EXPECT_EQ(e->actor.anim_length, 2u);
  EXPECT_EQ(e->actor.sprite, anim_get_sprite(anim_find("coaster_eye_attack"), 0));
  EXPECT_EQ(e->actor.queue, 4u);
  EXPECT_EQ(e->actor.scale, 1.0f);
  EXPECT_EQ(e->actor.colour, 0xFFFFFFFFu);
  EXPECT_EQ(e->actor.pos.x, 300.0f);
  EXPECT_EQ(e->actor.pos.y, 80.0f);
  // The start is kept apart from the position because the whole flight is worked out from start,
  // target and age, while the position changes on each update.
  EXPECT_EQ(e->start[0], 300.0f);
  EXPECT_EQ(e->start[1], 80.0f);
  EXPECT_EQ(e->target[0], 120.0f);
  EXPECT_EQ(e->target[1], 160.0f);
  EXPECT_EQ(e->flight, 300.0f);
  EXPECT_EQ(e->hittable, 1u);
  EXPECT_EQ(e->age, 0u);
  // Counts from 1 because one eyeball is already flying; the loop fills the pool exactly.
  for (u32 i = 1; i < COASTER_EYEBALL_CAPACITY; ++i) coaster_eye_attack_launch(200.0f, 160.0f, 300.0f);
  EXPECT_EQ(s_coaster.eyeballs.count, COASTER_EYEBALL_CAPACITY);
  coaster_eye_attack_launch(200.0f, 160.0f, 300.0f);  // no room: skipped, not fatal
  EXPECT_EQ(s_coaster.eyeballs.count, COASTER_EYEBALL_CAPACITY);
}

TEST_F(CoasterEye, ShotEyeballsCountTwiceInOneTickAndTheSixthHitClearsTheWave) {
  for (i32 i = 0; i < 6; ++i) coaster_eye_attack_launch(120.0f + 51.0f * (f32)i, 160.0f, 300.0f);
  const std::vector<coaster_eye_attack_t*> balls = eyeballs();
  ASSERT_EQ(balls.size(), 6u);
  // All six were launched from the same point, where one bullet would reach them all. Set 60
  // pixels apart, each can be shot alone.
  for (size_t i = 0; i < balls.size(); ++i) balls[i]->actor.pos = vec3{40.0f + 60.0f * (f32)i, 100.0f, 0.0f};
  // The reach is three quarters of the 16-pixel sprite at scale 1, and grows with the scale.
  shoot_at(40.0f + 12.5f, 100.0f);
  EXPECT_EQ(s_coaster.wave_hits, 0u) << "just out of reach";
  // At scale 1 the reach is 12 pixels, so 12.5 missed. At 1.5 it is 18, so a shot 17.5 away
  // strikes.
  balls[1]->actor.scale = 1.5f;
  shoot_at(100.0f + 17.5f, 100.0f);
  EXPECT_EQ(s_coaster.wave_hits, 1u) << "within the reach at scale 1.5";
  EXPECT_EQ(balls[1]->hittable, 0u);
  // Two bullets on one eyeball already shot both count.
  shoot_at(40.0f + 11.5f, 100.0f);
  // No update has run since the last shot, so the eyeball is still in the pool and counts again:
  // three hits on two eyeballs.
  shoot_at(40.0f, 100.0f);
  EXPECT_EQ(s_coaster.wave_hits, 3u);
  EXPECT_EQ(balls[0]->hittable, 0u);
  shoot_at(160.0f, 100.0f);
  shoot_at(220.0f, 100.0f);
  // Five hits so far have fallen on four eyeballs. The next shot makes six while the last eyeball
  // is still whole, so the bonus follows the number of hits and not of eyeballs shot down.
  EXPECT_EQ(balls[5]->hittable, 1u);
  shoot_at(280.0f, 100.0f);
  EXPECT_EQ(s_coaster.wave_hits, 6u);
  const std::vector<std::pair<i32, u32>> paid = scores();
  ASSERT_EQ(paid.size(), 6u);
  u32 plain = 0, rainbow = 0;
  for (const auto& p : paid) {
    if (p == std::make_pair(10, 0u)) ++plain;
    if (p == std::make_pair(250, 1u)) ++rainbow;
  }
  EXPECT_EQ(plain, 5u);
  EXPECT_EQ(rainbow, 1u) << "the hit that makes the count the wave's size pays the bonus";
}

TEST_F(CoasterEye, BulletsWithinFifteenHitTheEyeAndTheBeatenEyeLosesNothing) {
  struct case_t {
    u8 alive;
    u32 state;
    f32 dx;
    bool hit;
    f32 health_lost;
    const char* what;
  };
  // The reach is strict: 14.5 hits and 15 does not. A beaten eye still flashes and marks the hit
  // but loses no health and pays no points, while an eye not on stage takes no bullet at all.
  const case_t cases[] = {
      {1, COASTER_EYE_FIGHT, 14.5f, true, 1.0f, "within reach in the fight"},
      {1, COASTER_EYE_FIGHT, 15.0f, false, 0.0f, "at 15, out of reach"},
      {1, COASTER_EYE_REVEAL, 0.0f, true, 1.0f, "on the centre during the reveal"},
      {1, COASTER_EYE_BEATEN, 3.0f, true, 0.0f, "the beaten eye"},
      {0, COASTER_EYE_FIGHT, 0.0f, false, 0.0f, "the eye not on stage"},
  };
  for (const case_t& c : cases) {
    enemy_t& eye = s_coaster.eye;
    eye.actor.alive = c.alive;
    eye.state = c.state;
    eye.health = 60.0f;
    eye.actor.flash_timer = 0;
    s_coaster.eye_hits[0] = {0, 0};
    // The scores are compared as a whole list, so one left from the row before would fail this
    // row.
    s_coaster.scores.clear();
    shoot_at(300.0f + c.dx, 80.0f);
    EXPECT_EQ(eye.health, 60.0f - c.health_lost) << c.what;
    EXPECT_EQ(eye.actor.flash_timer, c.hit ? 4u : 0u) << c.what;
    EXPECT_EQ(s_coaster.eye_hits[0].ticks, c.hit ? 60u : 0u) << c.what;
    EXPECT_EQ(s_coaster.eye_hits[0].flag, c.hit ? 1 : 0) << c.what;
    const bool pays = c.hit && c.state != COASTER_EYE_BEATEN;
    std::vector<std::pair<i32, u32>> paid;
    if (pays) paid.push_back({10, 0u});
    EXPECT_EQ(scores(), paid) << c.what;
  }
}

TEST_F(CoasterEye, AnEyeballRisesOverTheViewDropsOntoItsTargetAndHurtsOnArrival) {
  // The expected places are worked out for a camera that is not turned.
  s_camera.rotation = 0.0f;
  coaster_eye_attack_launch(120.0f, 160.0f, 300.0f);
  coaster_eye_attack_t* e = eyeballs()[0];
  const f32 mid_x = 180.0f;  // half way between the target and the view's centre
  struct step_t {
    u32 updates;  // in all so far
    f32 x, y;
    u32 queue, tick;
  };
  // The first half of the flight eases by a sine and slows toward the top; the second eases by one
  // minus a cosine and gathers speed on the way down. Half way through the first half the weight
  // is about 0.707, so x is 0.707 * 180 + 0.293 * 300, about 215, and y about 52.
  const f32 s = sinf(0.5f * 1.5707964f), b = 1.0f - cosf(0.5f * 1.5707964f);
  // An update places the eyeball by its age and then raises the age, so the place after n updates
  // belongs to age n - 1. Update 151 therefore shows age 150, the middle of a flight of 300.
  const step_t steps[] = {
      {1, 300.0f, 80.0f, 4, 0},                                     // age 0: still at the eye
      {76, s * mid_x + (1 - s) * 300.0f, (1 - s) * 80.0f + s * 40.0f, 4, 0},  // a quarter of the way
      {151, mid_x, 40.0f, 3, 1},                                    // half time: at the top, opening
      {226, (1 - b) * mid_x + b * 120.0f, b * 160.0f + (1 - b) * 40.0f, 3, 1},  // holds the last frame
      {301, 120.0f, 160.0f, 3, 1},                                  // on the target, not yet arrived
  };
  u32 done = 0;
  for (const step_t& st : steps) {
    for (; done < st.updates; ++done) coaster_eye_attacks_update();
    EXPECT_NEAR(e->actor.pos.x, st.x, 1e-3f) << st.updates;
    EXPECT_NEAR(e->actor.pos.y, st.y, 1e-3f) << st.updates;
    EXPECT_EQ(e->actor.queue, st.queue) << st.updates;
    EXPECT_EQ(e->actor.tick, st.tick) << st.updates;
    EXPECT_EQ(e->age, st.updates);
  }
  EXPECT_NEAR(e->actor.scale, 300.0f / 300.0f + 0.5f, 1e-6f);
  const f32 health = s_players[0].health;
  // The 302nd update is the first with an age past the flight time; it frees the eyeball and takes
  // 5 health.
  coaster_eye_attacks_update();
  EXPECT_EQ(s_coaster.eyeballs.count, 0u) << "freed on arrival";
  EXPECT_EQ(s_players[0].health, health - 5.0f);
  // One shot down bursts on its next tick and hurts nobody.
  coaster_eye_attack_launch(120.0f, 160.0f, 300.0f);
  eyeballs()[0]->hittable = 0;
  coaster_eye_attacks_update();
  EXPECT_EQ(s_coaster.eyeballs.count, 0u);
  EXPECT_EQ(s_players[0].health, health - 5.0f);
}

TEST_F(CoasterEye, EyeballsTheEyeAndTheWaveSaveLoadSave) {
  for (i32 i = 0; i < 3; ++i) coaster_eye_attack_launch(120.0f + 51.0f * (f32)i, 160.0f, 300.0f);
  eyeballs()[1]->hittable = 0;
  eyeballs()[2]->age = 77;
  s_coaster.eye.state = 1;
  s_coaster.eye.state_frames = 321;
  s_coaster.eye_hits[3] = {60, 1};
  // Values set here must be ones the reader accepts: 3 is the highest wave pattern, and the eye's
  // state must stay below 3.
  s_coaster.wave_pattern = 3;
  s_coaster.waves_launched = 2;
  s_coaster.wave_launched = 3;
  s_coaster.wave_flight = COASTER_WAVE_FLIGHT;
  s_coaster.wave_interval = COASTER_WAVE_INTERVAL;
  s_coaster.wave_hits = 1;
  s_coaster.motion_clock = 999;
  const std::vector<u8> saved = harness_state_bytes();
  ASSERT_TRUE(game_state_load(saved.data(), (i32)saved.size()));
  EXPECT_EQ(harness_state_bytes(), saved);
  EXPECT_EQ(s_coaster.eyeballs.count, 3u);
  // Fetched from the pool again, since the load has rebuilt what the earlier pointers led to.
  EXPECT_EQ(eyeballs()[2]->age, 77u);
  EXPECT_EQ(s_coaster.eye_hits[3].ticks, 60u);
  EXPECT_EQ(s_coaster.motion_clock, 999u);
  EXPECT_EQ(s_coaster.eye.state_frames, 321u);
}

TEST_F(CoasterEye, TheReaderRefusesDamagedEyeballsAndEye) {
  coaster_eye_attack_launch(120.0f, 160.0f, 300.0f);
  // The untouched section has to read first, otherwise a refusal below would prove nothing about
  // the damage.
  ASSERT_TRUE(section_reads(section()));
  coaster_eye_attack_t* e = eyeballs()[0];
  // Each row gives a live field, its size in bytes and a value just past what is allowed, or far
  // past it for the animation. The hittable word and the hit flag take 0 or 1, and the eye's state
  // 0 to 2.
  const coaster_field_damage_t damages[] = {
      {&e->hittable, 4, 2, "an eyeball hittable twice"},
      {&e->zero, 4, 1, "an eyeball's zero word set"},
      {&e->actor.anim, 4, 1u << 20, "an eyeball animation past the library"},
      {&s_coaster.eye.state, 4, 3, "an eye state past beaten"},
      {&s_coaster.eye_hits[2].flag, 1, 2, "an eye-hit flag of 2"},
      {&s_coaster.wave_pattern, 4, 4, "a wave pattern past 3"},
  };
  expect_damages_refused(damages);
  // Reading once more shows that every damaged field was put back.
  EXPECT_TRUE(section_reads(section()));
}

}  // namespace
