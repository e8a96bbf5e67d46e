// The football grell: its wait and run, the warnings with one prompt per
// appearance, the parried hits and its removal past the view.
#include <gtest/gtest.h>

#include "foot_soldier_fixture.h"
#include "fx/fx.h"

namespace {

using Football = FootSoldierWorld;

enemy_t* football(f32 x, bool facing_left) {
  enemy_spawn_t s = {};
  s.position = vec3{x, 0.0f, 200.0f};
  s.type = 11;
  s.spawn_state = ENEMY_RUN;
  s.encounter = -1;
  s.facing = facing_left;
  return (enemy_t*)entity_from_handle(enemy_spawn(&s));
}

TEST_F(Football, TheTypeRowAndItsRegistryEntries) {
  enemy_t* e = football(100, false);
  EXPECT_EQ(e->state, ENEMY_RUN);
  EXPECT_EQ(e->actor.anim, (u32)anim_find("football_run"));
  EXPECT_GE(anim_find("football_run"), 0);
  EXPECT_EQ(e->walk_speed, 2.0f);
  EXPECT_EQ(e->actor.depth_radius, 12.0f);
  EXPECT_EQ(callback_index_of((state_callback_t)e->on_anim_frame), (u32)STATE_CALLBACK_GRELL_FOOTBALL_ANIM_FRAME);
  EXPECT_EQ(callback_index_of((state_callback_t)e->on_think), (u32)STATE_CALLBACK_GRELL_FOOTBALL_THINK);
  EXPECT_EQ(e->actor.attack.damage, 4.0f);
  EXPECT_TRUE(e->actor.attack.knockdown);
  EXPECT_EQ(e->actor.attack.hit_fx, 4u);
}

TEST_F(Football, ItsRunRaisesDustOnTheDustTagOnly) {
  enemy_t* e = football(100, true);
  const u32 before = fx_sprite_count();
  actor_set_tick(&e->actor, 0);  // the first frame carries the tag
  EXPECT_EQ(grell_football_on_anim_frame(e), 0u);
  EXPECT_EQ(fx_sprite_count(), before + 1);
  actor_set_tick(&e->actor, 7);
  grell_football_on_anim_frame(e);
  EXPECT_EQ(fx_sprite_count(), before + 1);
  enemy_set_state(e, ENEMY_IDLE);
  actor_set_tick(&e->actor, 0);
  grell_football_on_anim_frame(e);
  EXPECT_EQ(fx_sprite_count(), before + 1);
}

TEST_F(Football, ItWaitsSixtyTicksThenPlaysTheRunSoundOnceAndRuns) {
  enemy_t* e = football(100, false);
  const u32 before = voices_on_bus(4);
  steps(60);
  EXPECT_EQ(e->actor.pos.x, 100.0f);
  EXPECT_EQ(e->state_frames, 60u);
  EXPECT_EQ(voices_on_bus(4), before);
  step();  // state frame 60: the sound, and the first step at twice the walk
  EXPECT_EQ(voices_on_bus(4), before + 1);
  EXPECT_FLOAT_EQ(e->actor.pos.x, 104.0f);
  steps(10);
  EXPECT_EQ(voices_on_bus(4), before + 1);
  EXPECT_FLOAT_EQ(e->actor.pos.x, 144.0f);
  EXPECT_EQ(e->state, ENEMY_RUN);
}

TEST_F(Football, WarningsAtBothEdgesSoundOncePerAppearance) {
  enemy_t* from_right = football(600, true);
  enemy_t* from_left = football(-100, false);
  const u32 before = voices_on_bus(2);
  step();
  EXPECT_TRUE(s_warning_sound_played);
  EXPECT_EQ(voices_on_bus(2), before + 1);
  steps(5);
  EXPECT_EQ(voices_on_bus(2), before + 1);

  // Both gone: the first tick without a warning re-arms the prompt.
  enemy_destroy(from_right);
  enemy_destroy(from_left);
  step();
  EXPECT_FALSE(s_warning_sound_played);
  // A grell facing away from the view, or one inside it, shows no warning.
  football(600, false);
  football(300, true);
  step();
  EXPECT_FALSE(s_warning_sound_played);
  football(-10, false);  // left of the view's edge, running in
  step();
  EXPECT_TRUE(s_warning_sound_played);
  EXPECT_EQ(voices_on_bus(2), before + 2);
}

TEST_F(Football, HitsUnderAHundredAreParried) {
  enemy_t* e = football(200, false);
  const f32 health = e->health;
  hit(e, nullptr, 99.0f);
  EXPECT_EQ(e->health, health);
  EXPECT_EQ(e->actor.hit_in.hit_fx, 10u);  // shown as a parry
  hit(e, nullptr, 100.0f);
  EXPECT_LT(e->health, health);
}

TEST_F(Football, ItLeavesOnlyPastTheSideItFaces) {
  enemy_t* out_right = football(470, false);
  enemy_t* coming_in = football(700, true);
  enemy_t* turned = football(-30, false);
  for (enemy_t* e : {out_right, coming_in, turned}) e->state_frames = 61;
  const entity_handle_t h_out = enemy_entity(out_right), h_in = enemy_entity(coming_in), h_turned = enemy_entity(turned);
  steps(2);
  EXPECT_NE(entity_from_handle(h_out), nullptr);  // x 478: not yet past cx + 240
  steps(2);
  EXPECT_EQ(entity_from_handle(h_out), nullptr);
  EXPECT_NE(entity_from_handle(h_in), nullptr);
  EXPECT_NE(entity_from_handle(h_turned), nullptr);  // left of the view but facing into it

  turned->actor.facing = 1;  // turned about: it now leaves on the left
  turned->actor.related = 0;
  step();
  EXPECT_EQ(entity_from_handle(h_turned), nullptr);
  EXPECT_EQ(count_type(11), 1u);
}

}  // namespace
