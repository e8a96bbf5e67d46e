// The bosses drawn by the game on OpenGL: the hen monster half through a
// portal, the part beyond the portal's line hidden and the rest fading in
// over the mask's soft edge, beside a hen that stands unmasked; and the
// gobbler's spinning laser with its full trail. The camera
// stands at its reset values, so world x and screen row depth - height are
// game pixels.
#include <gtest/gtest.h>

#include <math.h>

#include "../actors/actor_fixture.h"
#include "../brawler_pictures.h"
#include "../enemies/enemy_fixture.h"
#include "bosses/boss_clukka.h"
#include "bosses/boss_common.h"
#include "bosses/boss_portals.h"
#include "bosses/boss_wattlor.h"

namespace {

class BossesGl : public BrawlerPictures {
 protected:
  void SetUp() override {
    BrawlerPictures::SetUp();
    s_game.frame = 1;
    boss_portals_clear();
  }

  static enemy_t* still_hen(f32 x) {
    enemy_t* e = enemy_fixture_spawn(BOSS_CLUKKA, x, 200);
    e->controls.device = PLAYER_DEVICE_NONE;  // it thinks but presses nothing
    return e;
  }
};

TEST_F(BossesGl, AHenHalfThroughAPortalFacingLeft) {
  enemy_t* plain = still_hen(120);
  enemy_t* hen = still_hen(240);
  const u32 portal = boss_portal_open(vec3{244, 0, 200}, 1);
  ASSERT_NE(portal, 0u);
  boss_mask_portal(hen) = portal;

  harness_ticks(1);  // the world steps from the second tick on
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "bosses_hen_through_portal");
  ASSERT_EQ(p.width, 960);
  EXPECT_EQ(boss_mask_portal(hen), portal);
  EXPECT_EQ(boss_mask_portal(plain), 0u);

  // The unmasked hen's pink shirt across its whole width.
  for (f32 x : {116.0f, 121.0f}) {
    const u32 c = p.at_game(x, 165);
    EXPECT_GT(red(c), 200u) << x << " " << std::hex << c;
    EXPECT_LT(green(c), 110u) << x << " " << std::hex << c;
  }
  // The masked one: its shirt in front of the line, fading toward it, and
  // behind the line the portal's dark inside instead of the shirt.
  const u32 front = p.at_game(236, 165), edge = p.at_game(241, 165), beyond = p.at_game(245, 165);
  EXPECT_GT(red(front), 160u) << std::hex << front;
  EXPECT_LT(red(edge), red(front)) << std::hex << edge;
  EXPECT_GT(red(edge), red(beyond)) << std::hex << edge;
  EXPECT_LT(red(beyond), 60u) << std::hex << beyond;
  EXPECT_GT(blue(beyond), red(beyond)) << std::hex << beyond;
}

TEST_F(BossesGl, TheSpinningLaserWithItsTrail) {
  enemy_t* g = enemy_fixture_spawn(BOSS_WATTLOR, 240, 200);
  g->controls.device = PLAYER_DEVICE_NONE;
  enemy_set_state(g, ENEMY_QUICKCOMBO);
  g->state_frames = 200;            // the trail at its full ten beams, 5 degrees apart
  boss_wattlor_beam_angle(g) = 52.5f;  // spin frame 7 of 48: the beam at 30 degrees

  harness_ticks(1);
  harness_picture_t p = step_and_draw();
  harness_picture_dump(p, "bosses_wattlor_laser");
  ASSERT_EQ(p.width, 960);

  // The "laser" anchor: 8 pixels ahead of the origin, 50 above the floor.
  const f32 ox = 248.0f, oy = 150.0f;
  auto on = [&](f32 degrees, f32 length) {
    const f32 a = degrees * 3.14159265f / 180.0f;
    return p.at_game(ox + cosf(a) * length, oy + sinf(a) * length * 0.5f);
  };
  // The beam's white core.
  for (f32 length : {80.0f, 150.0f, 200.0f}) {
    const u32 c = on(30.0f, length);
    EXPECT_GT(red(c), 230u) << length << " " << std::hex << c;
    EXPECT_GT(green(c), 200u) << length << " " << std::hex << c;
  }
  // The first trail beam is bright, the seventh fades toward the floor, the tenth is gone in it.
  const u32 floor = p.at_game(300, 120), first = on(25.0f, 150.0f), seventh = on(-5.0f, 150.0f);
  EXPECT_NE(seventh, floor);
  EXPECT_GT(red(first) + green(first) + blue(first), red(seventh) + green(seventh) + blue(seventh));
  EXPECT_GT(red(seventh) + green(seventh) + blue(seventh), red(floor) + green(floor) + blue(floor));
  // Beyond the last trail beam nothing is drawn.
  EXPECT_EQ(on(-30.0f, 150.0f), floor);
}

}  // namespace
