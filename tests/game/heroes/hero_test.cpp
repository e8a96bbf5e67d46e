// The hero record: its reset, the state change with and without force, the
// derived flags, the attack of each state, the shades and the animation names.
#include <gtest/gtest.h>

#include "../actors/actor_fixture.h"
#include "draw/draw_lookup.h"

#include <string.h>

namespace {

using Heroes = ActorWorld;

// A slot of state_anims that no table names stays 0, as the reset test below checks, so index 0
// has to be a real animation: such a slot then shows this pose of length 1 and not some unrelated
// one.
TEST_F(Heroes, TheNeutralPoseIsAnimationZero) {
  EXPECT_EQ(anim_find("_neutral"), 0);
  EXPECT_EQ(anim_get_length(0), 1);
}

TEST_F(Heroes, AResetRecordIsIdleButNotYetInPlay) {
  hero_t* h = (hero_t*)entity_from_handle(entity_alloc(ENTITY_HERO));
  h->actor.alive = 1;  // left over from an earlier occupant
  hero_reset_record(h);
  EXPECT_EQ(h->state, HERO_STATE_IDLE);
  EXPECT_EQ(h->state_frames, 0);
  EXPECT_EQ(h->actor.kind, (u32)ENTITY_HERO);
  // The reset has to keep the record's own handle. If actor_entity gave a handle that no longer
  // led back here, attack.source, checked below, would not name this hero.
  EXPECT_EQ(entity_from_handle(actor_entity(&h->actor)), &h->actor);
  EXPECT_EQ(h->actor.alive, 0);
  EXPECT_EQ(h->actor.untouchable, 1);
  EXPECT_EQ(h->actor.grabbable, 0);
  EXPECT_EQ(h->actor.pos.x, 100.0f);
  EXPECT_EQ(h->actor.pos.y, 0.0f);
  EXPECT_EQ(h->actor.pos.z, 200.0f);
  // Animation 0 and tick 0 are both real values, so the fields that start out empty hold -1 and
  // not 0.
  EXPECT_EQ(h->actor.overlay_anim, -1);
  EXPECT_EQ(h->actor.events_tick, -1);
  EXPECT_EQ(h->actor.outline_colour, 0x000000FFu);
  EXPECT_EQ(h->hit_spacing_blend, 0.25f);
  EXPECT_EQ(h->actor.anim, (u32)anim_find("red_idle"));  // slot 0's colour
  EXPECT_EQ(h->actor.sprite, sprite_find_by_name("hero_red_stand"));
  EXPECT_EQ(h->actor.shadow_sprite, sprite_find_by_name("vigilors/test/vigilor_shadow"));
  EXPECT_NE(h->actor.shadow_sprite, nullptr);
  EXPECT_EQ(h->actor.attack.active, 1);
  EXPECT_EQ(h->actor.attack.source, actor_entity(&h->actor));
  EXPECT_EQ(h->actor.state_anims[HERO_STATE_MORPH], 0u) << "a slot no table names stays 0";
}

TEST_F(Heroes, SetStateWithoutForceLeavesTheSameStateAlone) {
  hero_t* h = place_hero(HERO_RED, 100, 200);
  hero_set_state(h, HERO_STATE_WALK, false);
  EXPECT_EQ(h->actor.anim, (u32)anim_find("red_walk"));
  actor_set_tick(&h->actor, 9);
  h->state_frames = 9;
  // The 9s and the 99 are markers that entering WALK would overwrite with 0 and 2. Finding them
  // intact proves that the unforced call returned before it touched the tick, the frame count or
  // the attack.
  h->actor.attack.damage = 99;
  hero_set_state(h, HERO_STATE_WALK, false);
  EXPECT_EQ(h->actor.tick, 9u);
  EXPECT_EQ(h->state_frames, 9);
  EXPECT_EQ(h->actor.attack.damage, 99.0f) << "the attack was not rebuilt";

  // With force the same state is entered anew: every marker is replaced, the tick goes back to 0
  // and the attack is rebuilt, so the damage falls from 99 to the 2 of a walk.
  hero_set_state(h, HERO_STATE_WALK, true);
  EXPECT_EQ(h->actor.tick, 0u);
  EXPECT_EQ(h->actor.next_tick, 0u);
  EXPECT_EQ(h->state_frames, 0);
  EXPECT_EQ(h->actor.anim_length, 16u);
  EXPECT_EQ(h->actor.sprite, sprite_find_by_name("hero_red_stand"));
  EXPECT_EQ(h->actor.attack.damage, 2.0f);
}

TEST_F(Heroes, TheStateDecidesTheDerivedFlags) {
  struct row_t {
    u32 state;
    i32 power;
    u8 airborne, untouchable, grabbable, dodging;
  };
  // Columns after the state: power, then the expected airborne, untouchable, grabbable and
  // dodging. The two IDLE rows differ only in power: at 0 the hero can be grabbed, at 30 he
  // cannot.
  const row_t rows[] = {
      {HERO_STATE_IDLE, 0, 0, 0, 1, 0},     {HERO_STATE_IDLE, 30, 0, 0, 0, 0},
      {HERO_STATE_JUMP, 0, 1, 0, 0, 0},     {HERO_STATE_ROOFTOP_JUMP, 0, 1, 0, 0, 0},
      {HERO_STATE_FROZEN, 0, 0, 1, 0, 0},   {HERO_STATE_KNOCKDOWN, 0, 0, 1, 0, 0},
      {HERO_STATE_ENTRANCE, 0, 0, 1, 0, 0}, {HERO_STATE_HIT_BACK, 0, 0, 0, 1, 0},
      {HERO_STATE_BACKFLIP, 0, 0, 0, 0, 1}, {HERO_STATE_COMBO_1, 0, 0, 0, 0, 0},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.state);
    hero_t* h = place_hero(HERO_RED, 100, 200);
    // The flags are worked out when the state is entered, so the power has to be in place before
    // hero_set_state. Set afterwards, it would leave the IDLE row with 30 still grabbable.
    h->power_timer = row.power;
    hero_set_state(h, row.state, true);
    EXPECT_EQ(h->actor.airborne, row.airborne);
    EXPECT_EQ(h->actor.untouchable, row.untouchable);
    EXPECT_EQ(h->actor.grabbable, row.grabbable);
    EXPECT_EQ(h->actor.dodging, row.dodging);
    // Frees this row's hero, so that the next place_hero starts from an emptied pool and no flag
    // carries over between rows.
    actor_pools_clear();
  }
}

TEST_F(Heroes, EntryEffectsOfTheStates) {
  hero_t* h = place_hero(HERO_RED, 100, 200);
  // The air speed of a jump depends on the state the hero comes from, so the order of these calls
  // matters: each jump below is entered from a chosen state.
  hero_set_state(h, HERO_STATE_RUN, true);
  hero_set_state(h, HERO_STATE_JUMP, true);
  EXPECT_EQ(h->air_speed, 4.0f);  // from a run: the run speed
  // 3 is neither the run speed of 4 nor the 2.25 expected further down, so it can only be found
  // after the jump if the entry left it alone.
  h->air_speed = 3.0f;
  hero_set_state(h, HERO_STATE_FALL, true);
  hero_set_state(h, HERO_STATE_JUMP, true);
  EXPECT_EQ(h->air_speed, 3.0f);  // from a fall: kept
  // LAND stands between the jumps so that the next one comes neither from a run nor from a fall
  // and has to take the walk speed.
  hero_set_state(h, HERO_STATE_LAND, true);
  h->power_timer = 10;
  hero_set_state(h, HERO_STATE_ROOFTOP_JUMP, true);
  EXPECT_EQ(h->air_speed, 2.25f);  // otherwise the walk speed, quickened in power mode
  h->power_timer = 0;

  h->actor.vel.x = 0;
  hero_set_state(h, HERO_STATE_RUNNING_KICK, true);
  EXPECT_EQ(h->actor.vel.x, 12.0f);
  // vel.x is not cleared between the kicks: the second starts with the first one's 12 and, with
  // facing 1 and power left, ends at -2. Facing 0 pushes towards positive x, facing 1 towards
  // negative x.
  h->actor.facing = 1;
  h->power_timer = 5;
  hero_set_state(h, HERO_STATE_RUNNING_KICK, true);
  EXPECT_EQ(h->actor.vel.x, -2.0f);

  // The count is compared with its value before the flip, so the check does not depend on where it
  // started. Facing was set to 1 above, so the 0 below shows that the backflip changed it.
  i32 flips = h->backflips;
  hero_set_state(h, HERO_STATE_BACKFLIP, true);
  EXPECT_EQ(h->backflips, flips + 1);
  EXPECT_EQ(h->backflip_cooldown, 60);
  EXPECT_EQ(h->actor.facing, 0);
  hero_set_state(h, HERO_STATE_GRAB, true);
  EXPECT_EQ(h->actor.hits_related_only, 1);
  EXPECT_EQ(h->hold_timer, 60);
  hero_set_state(h, HERO_STATE_IDLE, true);
  EXPECT_EQ(h->actor.hits_related_only, 0) << "every entry clears it first";
  hero_set_state(h, HERO_STATE_FROZEN, true);
  EXPECT_EQ(h->actor.anim_hold, 1u);
}

TEST_F(Heroes, TheAttackOfEachState) {
  struct row_t {
    u32 state;
    u32 combo;
    i32 power;
    u32 target_kinds, hit_stop, hit_fx, particles;
    i8 direction;
    u8 knockdown;
    f32 knock_x, knock_y;
  };
  // The particle counts of the COMBO rows without power fit 7.5 for each hit with a ceiling of
  // 150: 4 gives 30, 10 gives 75, and 30 gives 150 where 225 would be due. Power raises a combo of
  // 10 to 200, but a combo of 0 gives none even then.
  const row_t rows[] = {
      {HERO_STATE_COMBO_1, 10, 0, 6, 12, 2, 75, 1, 0, 2, 0},
      {HERO_STATE_COMBO_1, 30, 0, 6, 12, 2, 150, 1, 0, 2, 0},
      {HERO_STATE_COMBO_1, 10, 9, 6, 12, 2, 200, 1, 0, 2, 0},
      {HERO_STATE_COMBO_1, 0, 9, 6, 12, 2, 0, 1, 0, 2, 0},
      {HERO_STATE_COMBO_4, 10, 0, 6, 12, 5, 75, 1, 0, 2, 0},
      {HERO_STATE_COMBO_5, 4, 0, 6, 12, 1, 30, 0, 1, 1.5f, 9},
      {HERO_STATE_DIVE_ATTACK, 0, 0, 6, 6, 2, 0, 1, 0, 3, -3},
      {HERO_STATE_RUNNING_KICK, 10, 0, 6, 12, 2, 50, 1, 1, 5, 5},
      {HERO_STATE_HELD, 10, 0, 2, 0, 2, 0, 0, 1, 5, 5},
      {HERO_STATE_THROW, 0, 0, 6, 0, 0, 0, 0, 1, 7, 6},
      {HERO_STATE_WALK, 10, 0, 6, 12, 2, 0, 0, 0, 0, 0},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(testing::Message() << "state " << row.state << " combo " << row.combo << " power " << row.power);
    hero_t* h = place_hero(HERO_RED, 100, 200);
    // The attack is built on entry from the combo and the power, so both have to be set before the
    // state. The forced change makes sure that it is built even if the hero already stands in that
    // state.
    h->combo = row.combo;
    h->power_timer = row.power;
    hero_set_state(h, row.state, true);
    const attack_info_t& at = h->actor.attack;
    EXPECT_EQ(at.active, 1);
    EXPECT_EQ(at.target_kinds, row.target_kinds);
    EXPECT_EQ(at.hit_stop, row.hit_stop);
    EXPECT_EQ(at.hit_fx, row.hit_fx);
    EXPECT_EQ(at.particles, row.particles);
    EXPECT_EQ(at.direction, row.direction);
    EXPECT_EQ(at.knockdown, row.knockdown);
    EXPECT_EQ(at.knockback.x, row.knock_x);
    EXPECT_EQ(at.knockback.y, row.knock_y);
    actor_pools_clear();
  }
  // These fields have no column in the table above, so they are checked on a single hero who
  // passes through the three states. Each forced entry replaces the attack of the one before.
  hero_t* h = place_hero(HERO_RED, 100, 200);
  hero_set_state(h, HERO_STATE_COMBO_5, true);
  EXPECT_EQ(h->actor.attack.shake[0], 5.0f);
  hero_set_state(h, HERO_STATE_GRAB_KICK, true);
  EXPECT_EQ(h->actor.attack.options[4], 1);
  EXPECT_EQ(h->actor.attack.target_kinds, 2u);
  hero_set_state(h, HERO_STATE_THROW, true);
  EXPECT_EQ(h->actor.attack.options[0], 1);
}

TEST(HeroShades, TheTableAndItsEdges) {
  EXPECT_EQ(hero_color_shade(HERO_RED, 0), 0xFF2E004Bu);
  // The colours are packed with red in the lowest byte and alpha in the highest: 0xFFC64C00 is red
  // 0x00, green 0x4C and blue 0xC6.
  EXPECT_EQ(hero_color_shade(HERO_BLUE, 2), 0xFFC64C00u);
  EXPECT_EQ(hero_color_shade(HERO_BLACK, 3), 0xFF777777u);
  EXPECT_EQ(hero_color_shade(HERO_PINK, 1), 0xFF702ACAu);
  EXPECT_EQ(hero_color_shade(HERO_YELLOW, 3), 0xFF86E8F6u);
  EXPECT_EQ(hero_color_shade(HERO_GREEN, 0), 0xFF153407u);
  // An index outside the six colours, on either side, gives opaque white and does not read past
  // the table.
  EXPECT_EQ(hero_color_shade(6, 0), 0xFFFFFFFFu);
  EXPECT_EQ(hero_color_shade(-1, 2), 0xFFFFFFFFu);
}

TEST_F(Heroes, AnimationNamesByColour) {
  hero_t* h = place_hero(HERO_RED, 100, 200);
  // This points into the hero's own record and is not a copy, so the checks below see the result
  // of each hero_set_anims call without fetching it again.
  const u32* anims = h->actor.state_anims;
  EXPECT_EQ(anims[HERO_STATE_SUPER_ATTACK], (u32)anim_find("red_super"));
  EXPECT_EQ(anims[HERO_STATE_RUNNING_KICK], (u32)anim_find("red_runningkick"));
  // Starts after red, whose names differ and are checked above. The other colours share one super
  // attack animation, and both of their jumps use the same one.
  for (i32 colour = HERO_BLUE; colour < HERO_COLOUR_COUNT; ++colour) {
    hero_set_anims(h, colour);
    EXPECT_EQ(anims[HERO_STATE_SUPER_ATTACK], (u32)anim_find("block_super_attack"));
    EXPECT_EQ(anims[HERO_STATE_JUMP], anims[HERO_STATE_ROOFTOP_JUMP]);
  }
  // Relies on the loop having ended with green: h still carries that set here and in the check of
  // all states.
  EXPECT_EQ(h->divekick_fx_anim[1], anim_find("green_combo_fx_divekick_2"));
  for (i32 state = 0; state < HERO_STATE_COUNT; ++state) {
    if (state == HERO_STATE_MORPH) continue;
    // A failed lookup gives -1, which the unsigned slot holds as a huge number. The cast brings
    // the sign back, so a missing name fails here.
    EXPECT_GE((i32)anims[state], 0) << "green state " << state;
  }

  hero_t* civilian = (hero_t*)entity_from_handle(entity_alloc(ENTITY_HERO));
  hero_reset_record(civilian);
  // The civilian table has no run, so the slot has to keep what the reset put there. The value is
  // saved first to compare with.
  u32 run = civilian->actor.state_anims[HERO_STATE_RUN];
  hero_set_civilian_anims(civilian, HERO_BLACK);
  EXPECT_EQ(civilian->actor.state_anims[HERO_STATE_WALK], (u32)anim_find("teen_black_walk"));
  EXPECT_EQ(civilian->actor.state_anims[HERO_STATE_MORPH], (u32)anim_find("teen_black_morph"));
  EXPECT_EQ(civilian->actor.state_anims[HERO_STATE_RUN], run);

  // A real copy is needed here, since anims would follow any change. A colour outside the table
  // must leave the whole array as it was, with no slot half replaced.
  u32 before[ACTOR_STATE_ANIMS];
  memcpy(before, anims, sizeof before);
  hero_set_anims(h, 6);
  hero_set_anims(h, -1);
  hero_set_civilian_anims(h, 6);
  EXPECT_EQ(memcmp(before, anims, sizeof before), 0);
}

TEST_F(Heroes, AMissingAnimationHasNoLengthAndNoSprite) {
  hero_t* h = place_hero(HERO_RED, 100, 200);
  // The failed lookup stores -1 in the slot. Entering the state must not use that as an index: the
  // hero gets length 0 and no sprite.
  h->actor.state_anims[HERO_STATE_TAUNT] = (u32)anim_find("red_no_such_pose");
  hero_set_state(h, HERO_STATE_TAUNT, true);
  EXPECT_EQ((i32)h->actor.anim, -1);
  EXPECT_EQ(h->actor.anim_length, 0u);
  EXPECT_EQ(h->actor.sprite, nullptr);
  // Collecting the boxes has to cope with a hero without a sprite and adds no body box for him.
  combat_collect_boxes();
  EXPECT_EQ(s_body_boxes.count, 0u);
}

TEST_F(Heroes, ThePlaceholderAnimationsCarryTheirMarkers) {
  struct row_t {
    const char* name;
    const char* tag;
    const char* anchor;
  };
  // A nullptr in the tag or anchor column means that nothing is asked of that animation there.
  const row_t rows[] = {
      {"pink_combo_1", "hold", "charged"}, {"pink_taunt", "hold", nullptr},  {"pink_dive_attack", "fall", "charged"},
      {"pink_down_attack", "fall", nullptr}, {"pink_throw", "throw", "grab"}, {"pink_stun", nullptr, "grab"},
      {"pink_grab_punch", nullptr, "charged"},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    i32 anim = anim_find(row.name);
    ASSERT_GE(anim, 0);
    if (row.tag) {
      EXPECT_GE(anim_find_tag(anim, row.tag), 0);
    }
    if (row.anchor) {
      bool found = false;
      // An anchor may sit on any tick, so the whole length is searched and one hit is enough. 0
      // means that the tick has none.
      for (i64 t = 0; t < anim_get_length(anim); ++t) found |= anim_find_anchor(anim, t, row.anchor) != 0;
      EXPECT_TRUE(found);
    }
  }
  // The table above accepts a tag at tick 0, but here it has to come later: at 0 the dive would
  // have no wind-up.
  EXPECT_GT(anim_find_tag(anim_find("red_dive_attack"), "fall"), 0) << "after a wind-up frame";
  i32 knockdown = anim_find("red_knockdown");
  EXPECT_GE(anim_get_length(knockdown), 3);
  EXPECT_GE(anims_library()->anims[knockdown].frame_count, 2);
  EXPECT_GE(anims_library()->anims[anim_find("red_runningkick")].frame_count, 2);
}

}  // namespace
