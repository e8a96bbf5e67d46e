// Hostile numbers in a loaded state, played on: positions, offsets and
// footprints that are no number or infinite, and depths and scales beyond
// what play makes, are refused by the reader and change nothing; huge finite ones, and a velocity that is no number, load
// and are played and drawn for a few ticks through the actors' drawing, the
// prop colliders, the walkable area and its holes, the sprite effects, the
// hit boxes and the heroes' return point and warp-in, whose conversions to
// whole pixels must hold them (run under UndefinedBehaviorSanitizer's
// float-cast check, a conversion of such a value stops the program).
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "actors/combat.h"
#include "enemies/enemies.h"
#include "fx/fx_sprites.h"
#include "heroes/hero_fixture.h"
#include "level/walkable.h"
#include "props/props.h"

namespace {

typedef std::vector<u8> bytes_t;

hero_t* the_hero() { return s_hero_pool.lookup(s_players[0].hero); }

// The stage's first live enemy, or the hero's actor when none is in play yet.
actor_t* an_enemy() {
  actor_t* found = nullptr;
  s_enemy_pool.walk([&](enemy_t* e) { found = found ? found : &e->actor; });
  return found ? found : &the_hero()->actor;
}

// The stage's first prop that collides (the canyon's crates and tyres).
prop_t* a_collider() {
  prop_t* found = nullptr;
  s_prop_pool.walk([&](prop_t* p) { found = found || !p->has_collider ? found : p; });
  return found;
}

// A sprite effect following the hero, as a pickup's sparkle follows its prop.
sprite_fx_t* an_effect() {
  const vec3 offset = {0.0f, 20.0f, 0.0f};
  const u32 handle = fx_pickup_spawn(actor_entity(&the_hero()->actor), &offset);
  return s_sprite_fx_pool.lookup(handle);
}

class HostileValues : public KeyboardHeroStage {};

TEST_F(HostileValues, NonFiniteExtentsAreRefusedAndHugeOnesArePlayedThrough) {
  const f32 inf = INFINITY, nan = NAN, huge = 1e30f;
  struct row_t {
    const char* what;
    std::function<void()> set;
    bool loads;
  };
  const row_t rows[] = {
      {"hero x NaN", [&] { the_hero()->actor.pos.x = nan; }, false},
      {"hero depth infinite", [&] { the_hero()->actor.pos.z = inf; }, false},
      {"hero height -infinite", [&] { the_hero()->actor.pos.y = -inf; }, false},
      {"hero landing height NaN", [&] { the_hero()->actor.landing_height = nan; }, false},
      {"hero width infinite", [&] { the_hero()->actor.width = inf; }, false},
      {"enemy depth radius NaN", [&] { an_enemy()->depth_radius = nan; }, false},
      {"enemy drawing offset infinite", [&] { an_enemy()->draw_offset.y = inf; }, false},
      {"prop height NaN", [&] { a_collider()->actor.pos.y = nan; }, false},
      {"hero far right", [&] { the_hero()->actor.pos.x = huge; }, true},
      {"hero far back", [&] { the_hero()->actor.pos.z = huge; }, true},
      {"hero far below", [&] { the_hero()->actor.pos.y = -huge; }, true},
      {"hero landing far up", [&] { the_hero()->actor.landing_height = huge; }, true},
      {"hero wide and deep", [&] { the_hero()->actor.width = the_hero()->actor.depth_radius = huge; }, true},
      {"hero moving by NaN", [&] { the_hero()->actor.vel = vec3{nan, nan, nan}; }, true},
      {"enemy far left", [&] { an_enemy()->pos.x = -huge; }, true},
      {"enemy drawn far up", [&] { an_enemy()->draw_offset.y = huge; }, true},
      {"collider far up", [&] { a_collider()->actor.pos.y = huge; }, true},
      {"collider far back", [&] { a_collider()->actor.pos.z = -huge; }, true},
      {"effect far right", [&] { an_effect()->pos.x = huge; }, true},
      {"respawn points far back", [&] { for (f32* p : s_level.respawns) p[2] = huge; }, true},
      {"effect following a far hero", [&] { an_effect(), the_hero()->actor.pos.z = -huge; }, true},
      {"enemy at the deepest override, biased", [&] { an_enemy()->depth_override = INT32_MAX, an_enemy()->depth_bias = 1; },
       false},
      {"enemy biased below every depth", [&] { an_enemy()->depth_bias = INT32_MIN; }, false},
      {"enemy drawn 3.9e18 times its size, outlined in waves",
       [&] {
         actor_t* e = an_enemy();
         e->scale = 3.9e18f, e->outline_wave = 1, e->outline_colour = 0xFF000000u;
       },
       false},
  };
  ASSERT_NE(an_enemy(), nullptr);
  ASSERT_NE(a_collider(), nullptr);
  const bytes_t good = harness_state_bytes();
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    row.set();
    const bytes_t hostile = harness_state_bytes();
    ASSERT_TRUE(harness_state_load(good));
    EXPECT_EQ(harness_state_load(hostile), row.loads);
    EXPECT_EQ(harness_state_bytes(), row.loads ? hostile : good);
    if (row.loads) {
      // The return point a pit would pick for the hero where the state put it.
      hero_pick_respawn_point(the_hero()->actor.pos);
      harness_ticks(4, true);
      // A fall into a pit: the return point, the ground probe and the warp-in.
      hero_respawn_from_pit(the_hero());
      harness_ticks(2, true);
      EXPECT_EQ(s_game.mode, (u32)GAME_MODE_BRAWLER);
    }
    ASSERT_TRUE(harness_state_load(good));
  }
}

}  // namespace
