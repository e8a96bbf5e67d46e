// A level script's object health at either end of 32 bits: every object type
// placed by colossar_3D_mobj_add with 2147483647 and with -2147483648 plays
// on the battle machines' and the bikes' stages, shot at, and the arithmetic
// the objects do on their health (checked for overflow in the sanitizer
// build) stays in range, the loader holding the health to what play makes
// with a line naming the script and key; a health of 3e9 is refused.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

#include "object_sandbox.h"
#include "vehicle/level_script.h"
#include "vehicle/mobj.h"
#include "vehicle/mobj_types.h"
#include "vehicle/vehicle_overlay.h"
#include "vehicle_objects/object_types.h"
#include "vehicle/vehicle_state.h"

namespace {

const char* const SCRIPT = "levels/extreme_health.lua";

// Runs a script whose level.load places `objects` (Lua statements); what the game logged.
std::string run_script(const std::string& objects) {
  const std::string text = "function level.config(t) end\nfunction level.load(t)\n" + objects + "\nend\n";
  vehicle_overlay_write(SCRIPT, text.data(), text.size());
  testing::internal::CaptureStderr();
  super_scaler_load_lua_level(SCRIPT);
  return testing::internal::GetCapturedStderr();
}

std::string placed(i32 type, const char* health, f32 y) {
  return "colossar_3D_mobj_add({type = " + std::to_string(type) + ", health = " + health +
         ", y = " + std::to_string(y) + "})\n";
}

class ScriptHealth : public SandboxTest {};

TEST_F(ScriptHealth, AHealthBeyondWhatPlayMakesIsHeldWithALineAndOneBeyond32BitsIsRefused) {
  const f32 y = s_mcam[0].y - 800;
  const std::string log = run_script(placed(MOBJ_TYPE_WARNING, "2147483647", y) +
                                     placed(MOBJ_TYPE_WARNING, "-2147483648", y) +
                                     placed(MOBJ_TYPE_WARNING, "3100", y) + placed(MOBJ_TYPE_WARNING, "3e9", y));
  EXPECT_NE(log.find("filename [levels/extreme_health.lua] colossar_3D_mobj_add: key 'health' is 2147483647, held "
                     "to 1000000"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("key 'health' is -2147483648, held to -1000000"), std::string::npos) << log;
  EXPECT_NE(log.find("key 'health' is outside 32 bits"), std::string::npos) << log;
  i32 healths[3] = {}, n = 0;
  for (const mobj_t& m : s_mobj) {
    if (m.state > 0 && m.type == MOBJ_TYPE_WARNING && n < 3) healths[n++] = m.health;
  }
  ASSERT_EQ(n, 3) << "the refused one is not made";
  EXPECT_EQ(healths[0], 1000000);
  EXPECT_EQ(healths[1], -1000000);
  EXPECT_EQ(healths[2], 3100) << "a health of play is kept";
}

TEST_F(ScriptHealth, EveryTypeAtEitherEndOf32BitsPlaysOnWithoutOverflow) {
  const struct {
    const char* name;
    i32 level, player_type;
  } stages[] = {{"battle machines", 20, 1}, {"bikes", 3, 5}};
  for (const auto& stage : stages) {
    for (i32 type = 0; type < MOBJ_TYPE_COUNT; ++type) {
      SCOPED_TRACE(std::string(stage.name) + ", type " + std::to_string(type));
      sandbox_scene_t scene;
      scene.level = stage.level;
      scene.player_type = stage.player_type;
      scene.vehicles = 2;
      ASSERT_TRUE(sandbox_enter(scene));
      const f32 y = s_mcam[0].y - 800;
      run_script(placed(type, "2147483647", y) + placed(type, "-2147483648", y - 100));
      for (u32 k = 0; k < 40; ++k) {
        for (const mobj_t& m : s_mobj) {
          if (k % 4 == 0 && m.state > 0 && m.type == type) sandbox_shot(0, m.x, m.y, m.z);
        }
        sandbox_run(1);
      }
    }
  }
}

}  // namespace
