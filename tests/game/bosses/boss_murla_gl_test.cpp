// The sea witch's stage drawn by the game on OpenGL and compared by pixels: a
// hero standing in the water of the soaked stage, and her hair holding a hero.
// The camera stands at its reset values, so world x and screen row
// depth - height are game pixels.
#include <gtest/gtest.h>

#include "../heroes/hero_fixture.h"
#include "actors/entity.h"
#include "bosses/boss_common.h"
#include "bosses/boss_murla.h"
#include "bosses/bosses.h"
#include "draw/draw_calls.h"
#include "enemies/enemies.h"

namespace {

// The fixture stage with slot 0's hero at (200, 0, 180) and the witch at (360, 0, 180) casting in `phase`.
hero_t* stage(i32 phase, enemy_t** witch) {
  EXPECT_TRUE(harness_start_pictures());
  actor_pools_clear();
  players_reset();
  fixture_stage();
  join_slot(0, PLAYER_DEVICE_COMPUTER, HERO_RED);
  s_game.mode = 17;  // the brawler world step runs on the fixture stage
  s_game.scene_target = 1;
  s_game.prev_scene_target = 1;
  harness_ticks(1);
  hero_t* h = hero_spawn(0, 200.0f, 0.0f, 180.0f, 0, 0);
  enemy_spawn_t s = {};
  s.position = vec3{360.0f, 0.0f, 180.0f};
  s.type = BOSS_MURLA;
  s.encounter = -1;
  enemy_t* e = (enemy_t*)entity_from_handle(enemy_spawn(&s));
  EXPECT_NE(e, nullptr);
  e->controls.device = PLAYER_DEVICE_NONE;
  e->phase = phase;
  enemy_set_state(e, ENEMY_SUMMON);
  *witch = e;
  return h;
}

harness_picture_t picture(const char* name) {
  draw_rect_outline(2, 1, 60050, 0, 0, 480, 270, 1, 0xFF808080);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, name);
  return p;
}

TEST(MurlaGl, AHeroStandsInTheWaterOfTheSoakedStage) {
  enemy_t* e = nullptr;
  hero_t* h = stage(BOSS_MURLA_WATER_WAVES, &e);
  ASSERT_NE(h, nullptr);
  s_murla_wet_level = 0;
  harness_ticks(1);
  const harness_picture_t dry = picture("murla_hero_dry");
  s_murla_wet_level = 255;
  harness_ticks(1);
  ASSERT_NE(h->actor.material, 1u) << "drawn through the water material";
  const harness_picture_t wet = picture("murla_hero_in_water");
  ASSERT_EQ(dry.width, wet.width);

  // Above the water line the hero is as it was; the feet below it are tinted toward the water
  // and let the wet background through.
  EXPECT_EQ(rgb(wet.at_game(200, 146)), rgb(dry.at_game(200, 146))) << std::hex << wet.at_game(200, 146);
  i32 tinted = 0, rows = 0;
  for (i32 y = 175; y < 180; ++y) {
    const u32 a = wet.at_game(196, (f32)y), b = dry.at_game(196, (f32)y);  // the left leg
    rows++;
    tinted += blue(a) > red(a) && (red(a) < red(b) || blue(a) > blue(b));
  }
  EXPECT_EQ(tinted, rows) << "the feet under the water";
}

TEST(MurlaGl, TheHairHoldsAHeroAboveTheFloor) {
  enemy_t* e = nullptr;
  hero_t* h = stage(BOSS_MURLA_HAIR, &e);
  ASSERT_NE(h, nullptr);
  murla_hair_strand_t& s = s_murla_hair[0];
  s.held_hero = h->actor.handle;
  s.grip = 1.0f;
  s.hold_ticks = 10;
  s.sweep_ticks = 20;
  h->actor.related = enemy_entity(e);
  hero_set_state(h, HERO_STATE_STUN, true);
  h->actor.pos.y = 50.0f;
  harness_ticks(1);
  ASSERT_EQ(s.held_hero, h->actor.handle);
  const harness_picture_t p = picture("murla_hair_hold");
  // The strand's blues between her and the held hero.
  const i32 hair = harness_picture_count(p, 200, 60, 360, 200, [](u32 c) {
    return red(c) < 40 && green(c) > 30 && green(c) < 110 && blue(c) > 150;
  });
  EXPECT_GT(hair, 60);
  // Nothing of the hair in the empty stage left of the hero.
  EXPECT_EQ(harness_picture_count(p, 0, 0, 150, 270, [](u32 c) { return red(c) < 40 && blue(c) > 150; }), 0);
}

}  // namespace
