// The save tests' start: the game past its start-up with a settings document
// freshly cleared and filled with the defaults, no save scheduled and no speed run.
#pragma once

#include <gtest/gtest.h>

#include "data/json.h"
#include "harness.h"
#include "hud/hud.h"
#include "save/settings.h"
#include "state/game_state.h"

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    json_ref_t doc = settings_root();
    json_ref_clear(&doc);
    s_settings_doc = doc.doc;
    settings_write_defaults();
    s_save_countdown = 0;
    s_hud_speed_run.active = 0;
  }
  void TearDown() override { s_save_countdown = 0; }
};
