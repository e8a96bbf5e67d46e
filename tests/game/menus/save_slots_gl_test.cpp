// The save-slot menu on OpenGL: an empty slot, a used one with its level's
// picture and an exhausted one under the cursor, and the title wrapped by the
// Japanese line breaker.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "core/hash.h"
#include "data/json.h"
#include "harness.h"
#include "menu_pictures.h"
#include "menus/main_menu.h"
#include "menus/menus.h"
#include "menus/save_slots.h"
#include "opt/locale/locale.h"
#include "save/settings.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "ui/ui.h"

namespace {

bool accept_any(const json_doc_t*) { return true; }

// The resolved height of the element named `name` in the menu's tree; -1 without one.
f32 element_height(const char* name) {
  const ui_ctx_t* ui = s_save_slot_menu.ui;
  const u32 hash = hash_name(name);
  for (u32 i = 1; ui && i < ui->count; ++i) {
    if (ui->elements[i].hash == hash) return ui->transforms[i].size.y;
  }
  return -1;
}

class SaveSlotsGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start_pictures());
    // Slot 0 used (the canyon, two continues), slot 1 empty, slot 2 used with no continues left.
    const std::string text =
        "{\"music_setting\": 10, \"slots\": [{\"game_progress_max\": 4, \"remaining_continues\": 2},"
        " {}, {\"game_progress_max\": 5, \"remaining_continues\": 0}, {}]}";
    const settings_validate_fn saved = s_settings_validate;
    s_settings_validate = accept_any;
    ASSERT_TRUE(settings_take(text.data(), (u32)text.size()));
    s_settings_validate = saved;
    s_level_quick_load = 0;
    game_set_mode(GAME_MODE_MAIN_MENU, 0, TRANSITION_INSTANT, 0);
    harness_ticks(1);
    s_main_menu.state = MAIN_MENU_SAVE_SLOTS;
    save_slots_refresh(1);
    save_slots_open();
  }
};

TEST_F(SaveSlotsGl, EmptyUsedAndExhaustedUnderTheCursor) {
  s_save_slot_menu.cursor = 2;
  harness_ticks(40);
  ASSERT_TRUE(s_save_slot_menu.slots[2].exhausted);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "save_slots");
  EXPECT_GT(count_near(p, 90, 40, 390, 230, 0x531133, 8), 3000) << "the purple panel";
  // The canyon's orange sky, dimmed to half on the row not under the cursor.
  EXPECT_GT(count_near(p, 150, 80, 380, 150, 0x284B73, 12), 500) << "the used slot's picture";
  EXPECT_GT(count_near(p, 90, 40, 390, 230, 0xA61761, 8), 1000) << "the violet number badges";
  EXPECT_EQ(element_height("title"), 48.0f) << "one line of title";
}

// The light grey and white of the rows' texts and the hints (never the level
// pictures' colours nor the panel's).
bool text_pixel(u32 c) {
  const i32 r = (i32)red(c), g = (i32)green(c), b = (i32)blue(c);
  return r > 120 && g > 120 && b > 120 && abs(r - g) < 24 && abs(g - b) < 24;
}

// The rows of the texts: each line of a row on pixel rows of its own, all
// inside the row's box, and the hints inside the panel, above its border.
TEST_F(SaveSlotsGl, RowsAndHintsKeepInsideTheirBoxes) {
  s_save_slot_menu.cursor = 2;
  harness_ticks(40);
  harness_picture_t p = harness_draw_picture();
  const ui_ctx_t* ui = s_save_slot_menu.ui;
  ASSERT_NE(ui, nullptr);
  std::vector<ui_transform_t> rows;
  for (u32 i = 1; i < ui->count; ++i) {
    const u32 h = ui->elements[i].hash;
    if (h == hash_name("slot") || h == hash_name("slot_current")) rows.push_back(ui->transforms[i]);
  }
  ASSERT_EQ(rows.size(), 3u);
  for (size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(r);
    const i32 x0 = (i32)rows[r].position.x, y0 = (i32)rows[r].position.y;
    const i32 x1 = x0 + (i32)rows[r].size.x, y1 = y0 + (i32)rows[r].size.y;
    if (r + 1 < rows.size()) { EXPECT_LE(y1, (i32)rows[r + 1].position.y) << "rows do not overlap"; }
    EXPECT_EQ(harness_picture_count(p, x0, y1, x1, y1 + 2, text_pixel), 0) << "nothing spills below the row";
    // The left column's lines: runs of pixel rows holding text.
    i32 runs = 0;
    bool in_run = false;
    for (i32 y = y0 + 2; y < y1 - 2; ++y) {
      const bool text = harness_picture_count(p, x0 + 40, y, x0 + 150, y + 1, text_pixel) > 0;
      runs += text && !in_run;
      in_run = text;
    }
    EXPECT_EQ(runs, r == 1 ? 1 : 3) << "the title, date and time apart (\"Empty\" alone)";
    EXPECT_FALSE(in_run) << "the last line ends inside the row";
  }
  // The panel's bottom border: the first white pixel under the rows at the
  // panel's left inner edge; no hint pixel crosses or passes it.
  const i32 rows_bottom = (i32)(rows[2].position.y + rows[2].size.y);
  i32 border = rows_bottom;
  while (border < 270 && rgb(p.at_game(92.5f, (f32)border + 0.5f)) != 0xFFFFFF) ++border;
  ASSERT_LT(border, 270);
  EXPECT_GT(harness_picture_count(p, 96, rows_bottom + 2, 384, border - 1, text_pixel), 50) << "the hints";
  EXPECT_EQ(harness_picture_count(p, 96, border + 2, 384, border + 12, text_pixel), 0) << "none below the border";
  harness_picture_dump(p, "save_slots_rows");
}

TEST_F(SaveSlotsGl, TheTitleWrappedByTheJapaneseBreaker) {
  const u8* english = s_locale->language;
  locale_set_language("ja-jp");
  harness_ticks(40);
  harness_picture_t p = harness_draw_picture();
  harness_picture_dump(p, "save_slots_ja");
  const f32 title = element_height("title");
  s_locale->language = english;
  locale_set_language("en-us");
  EXPECT_GE(title, 66.0f) << "two lines or more: 18 each, plus 30";
  EXPECT_GT(count_near(p, 90, 10, 390, 260, 0x531133, 8), 3000);
}

}  // namespace
