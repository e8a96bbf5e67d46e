// The collectables gallery opened from the hub's trophy case: lost and found
// items in the grid and the panel, the count line, the cursor at the ends of
// the grid and with two moves at once, and back to the hub that stayed loaded.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/entity.h"
#include "draw/draw.h"
#include "harness.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "input/input.h"
#include "level/level.h"
#include "menus/gallery.h"
#include "menus/hub_interact.h"
#include "players/players.h"
#include "props/props.h"
#include "render2d/batch.h"
#include "render2d/render_list.h"
#include "replay_check.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "text/rich_text.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

namespace {

enum : i32 { HUB_LEVEL = 23 };

// The texts recorded into the gallery's queue this tick, rich and plain.
std::vector<std::string> queue_texts() {
  std::vector<std::string> texts;
  const render_list_t* list = render_queue_get(3);
  for (u32 i = 0; list && i < list->count; ++i) {
    const u8* at = list->data + render_key_offset(list->keys[i]);
    const render_cmd_fn exec = *(const render_cmd_fn*)at;
    if (exec == text_draw_execute) {  // rich text
      const auto* c = (const text_draw_cmd_t*)(at + sizeof(render_cmd_fn));
      texts.emplace_back(c->text, c->length);
    } else if (exec == render2d_exec_text) {  // plain text
      const auto* c = (const render_text_cmd_t*)(at + sizeof(render_cmd_fn));
      texts.emplace_back(c->text, c->length);
    }
  }
  return texts;
}

const ui_element_t* element(i32 i) { return &s_gallery.ui->elements[i]; }

// The texts of the elements named "brisko" of the last frame: the title, then the description when shown.
std::vector<const ui_element_t*> panel_texts() {
  std::vector<const ui_element_t*> found;
  for (u32 i = 1; i < s_gallery.ui->count; ++i) {
    if (strcmp(element((i32)i)->name, "brisko") == 0) found.push_back(element((i32)i));
  }
  return found;
}
std::string text_of(const ui_element_t* e) { return e->data ? ((const ui_text_data_t*)e->data)->text : ""; }

// The grid's elements of item i: shadow, frame and picture.
const ui_element_t* grid_child(i32 item, i32 part) {
  for (u32 i = 1; i < s_gallery.ui->count; ++i) {
    if (strcmp(element((i32)i)->name, "grid") != 0) continue;
    i32 child = element((i32)i)->first_child;
    for (i32 n = 0; n < item * 3 + part && child >= 0; ++n) child = element(child)->next_sibling;
    return child >= 0 ? element(child) : nullptr;
  }
  return nullptr;
}

bool shows(const ui_element_t* e, const sprite_t* sprite) {
  const auto* d = e ? (const ui_sprite_data_t*)e->data : nullptr;
  return d && sprite && memcmp(&d->sprite, sprite, sizeof *sprite) == 0;
}

class Gallery : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    game_set_mode(GAME_MODE_BRAWLER, HUB_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(2, true);
    player_t& p = s_players[0];
    p.device = PLAYER_DEVICE_KEYBOARD;
    p.joined = 1;
    hero = hero_spawn(0, 240.0f, 0.0f, 262.0f, 0, 1);
    ASSERT_NE(hero, nullptr);
    p.input_active = 1;
    s_hub_interact_cooldown = 0;  // an earlier test's use, which no level start clears
  }
  void open() {
    prop_t* trophy = nullptr;
    s_prop_pool.walk([&](prop_t* p) {
      if (strcmp(p->hub_text, "trophy_case") == 0) trophy = p;
    });
    ASSERT_NE(trophy, nullptr);
    hero->actor.pos = {trophy->actor.pos.x, 0.0f, trophy->actor.pos.z + 20.0f};
    harness_ticks(1, true);
    tap({INPUT_KEY_ENTER});
    ASSERT_TRUE(s_gallery.is_open);
    EXPECT_EQ(s_gallery.owner, 0);
    ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_GALLERY && !s_game.transition_active; }));
    harness_ticks(1, true);
  }
  // Keys held together for one tick, then one more tick whose drawing stays in the queues.
  static void tap(std::initializer_list<u32> keys) {
    for (u32 k : keys) harness_key(k, true);
    harness_ticks(1, true);
    for (u32 k : keys) harness_key(k, false);
    harness_ticks(1);
  }
  hero_t* hero = nullptr;
};

TEST_F(Gallery, NothingFoundShowsSilhouettesAndLostItems) {
  s_game.found_collectables = 0;
  open();
  harness_ticks(1);
  for (i32 i = 0; i < GALLERY_ITEMS; ++i) {
    EXPECT_TRUE(shows(grid_child(i, 1), i == 0 ? s_gallery.selected_sprite : s_gallery.lost_sprite)) << i;
    ASSERT_NE(grid_child(i, 2), nullptr);
    EXPECT_EQ(grid_child(i, 2)->color, 0xFF000000u) << "a black silhouette";
  }
  const auto texts = panel_texts();
  ASSERT_EQ(texts.size(), 1u) << "no description of a lost item";
  EXPECT_EQ(text_of(texts[0]), "Lost item");
  EXPECT_EQ(texts[0]->color, 0xFFC0C0C0u);
  const auto drawn = queue_texts();
  const std::string count = "<color=FFFFC800>0</color> out of <color=FFFFC800>20</color> collected";
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), count), drawn.end());
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), std::string("Memories")), 4) << "the title and its three shadows";
}

TEST_F(Gallery, AFoundItemShowsItsPictureNameAndDescription) {
  s_game.found_collectables = 1u << 0 | 1u << 6;
  open();
  EXPECT_TRUE(shows(grid_child(6, 1), s_gallery.found_sprite));
  EXPECT_EQ(grid_child(6, 2)->color, 0xFFFFFFFFu);
  EXPECT_EQ(grid_child(1, 2)->color, 0xFF000000u);
  tap({INPUT_KEY_DOWN, INPUT_KEY_RIGHT});  // down and right together from item 0
  EXPECT_EQ(s_gallery.cursor, 6);
  const auto texts = panel_texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(text_of(texts[0]), "Ticket");
  EXPECT_EQ(texts[0]->color, 0xFF00C8FFu);
  EXPECT_EQ(text_of(texts[1]), "The ticket, kept safe since the night it was found.");
  const auto drawn = queue_texts();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(),
                      std::string("<color=FFFFC800>2</color> out of <color=FFFFC800>20</color> collected")),
            drawn.end());
}

TEST_F(Gallery, TheCursorStopsAtTheEndsOfTheGrid) {
  open();
  struct { std::initializer_list<u32> keys; i32 cursor; } moves[] = {
      {{INPUT_KEY_UP}, 0},    {{INPUT_KEY_LEFT}, 0},  {{INPUT_KEY_RIGHT}, 1}, {{INPUT_KEY_RIGHT}, 2},
      {{INPUT_KEY_RIGHT}, 3}, {{INPUT_KEY_RIGHT}, 4}, {{INPUT_KEY_RIGHT}, 4}, {{INPUT_KEY_DOWN}, 9},
      {{INPUT_KEY_DOWN}, 14}, {{INPUT_KEY_DOWN}, 19}, {{INPUT_KEY_DOWN}, 19}, {{INPUT_KEY_DOWN, INPUT_KEY_RIGHT}, 19},
      {{INPUT_KEY_UP, INPUT_KEY_LEFT}, 13},
  };
  for (const auto& m : moves) {
    tap(m.keys);
    EXPECT_EQ(s_gallery.cursor, m.cursor);
  }
}

TEST_F(Gallery, BackReturnsToTheHubWithoutReloadingAndReopensAtTheFirstItem) {
  std::vector<u32> props;
  s_prop_pool.walk([&](prop_t* p) { props.push_back(p->handle_word); });
  open();
  const vec3 stood = hero->actor.pos;
  tap({INPUT_KEY_RIGHT});
  ASSERT_EQ(s_gallery.cursor, 1);
  tap({INPUT_KEY_ESCAPE});
  EXPECT_TRUE(s_game.transition_active);
  ASSERT_TRUE(harness_ticks_until([] { return s_game.mode == GAME_MODE_BRAWLER && !s_game.transition_active; }));
  EXPECT_FALSE(s_gallery.is_open);
  EXPECT_EQ(s_gallery.cursor, 0);
  std::vector<u32> after;
  s_prop_pool.walk([&](prop_t* p) { after.push_back(p->handle_word); });
  EXPECT_EQ(after, props) << "the hub's props are the ones it had";
  EXPECT_FLOAT_EQ(hero->actor.pos.x, stood.x);
  EXPECT_EQ(s_players[0].input_active, 1);

  harness_ticks(HUB_INTERACT_COOLDOWN);
  open();
  EXPECT_EQ(s_gallery.cursor, 0);
}

// The hero at the trophy case opens the gallery, moves the cursor, goes back
// and walks about the hub: the same keys from the same state give the same
// state, also from a state taken in the gallery before the way back.
TEST_F(Gallery, AVisitAndTheWayBackToTheHubReplayToOneHash) {
  prop_t* trophy = nullptr;
  s_prop_pool.walk([&](prop_t* p) {
    if (strcmp(p->hub_text, "trophy_case") == 0) trophy = p;
  });
  ASSERT_NE(trophy, nullptr);
  hero->actor.pos = {trophy->actor.pos.x, 0.0f, trophy->actor.pos.z + 20.0f};
  harness_ticks(1, true);
  replay_check(400, [](u32 from, u32 to) {
    for (u32 t = from; t < to; ++t) {
      harness_key(INPUT_KEY_ENTER, t == 2);
      harness_key(INPUT_KEY_RIGHT, t == 100 || (t >= 330 && t < 360));
      harness_key(INPUT_KEY_ESCAPE, t == 200);
      harness_key(INPUT_KEY_LEFT, t >= 280 && t < 320);
      harness_key(INPUT_KEY_DOWN, t >= 300 && t < 350);
      harness_ticks(1);
    }
  });
  EXPECT_EQ(s_game.mode, (u32)GAME_MODE_BRAWLER);
  EXPECT_FALSE(s_game.transition_active);
  EXPECT_FALSE(s_gallery.is_open) << "the run went to the gallery and back";
}

}  // namespace
