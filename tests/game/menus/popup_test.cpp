// The modal popup: its opening delay, answers, cursor, the continue count,
// the drop-in flag, a popup bound to a player slot, and its stream record.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "audio/audio.h"
#include "harness.h"
#include "input/input.h"
#include "menus/popup.h"
#include "mixer/mixer.h"
#include "players/players.h"
#include "save/story.h"
#include "shell/game_mode.h"
#include "state/game_serialize.h"
#include "state/game_state.h"
#include "state/state_sections.h"
#include "state/state_stream.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"

namespace {

// The popup reports through a plain function pointer that carries no context, so the answers
// collect at file scope. They outlive each test, and SetUp empties them so that the vector's size
// counts one test's answers.
std::vector<int> g_answers;
void record_answer(u8 yes) { g_answers.push_back(yes); }

class Popup : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a half-started
    // game.
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    g_answers.clear();
  }
  // The defaults give a popup bound to no player slot (-1), with the cursor on no (0) and the
  // question shown at once.
  static void open(u8 cursor = 0, i32 player = -1, u8 count_first = 0) {
    popup_params_t p = {record_answer, "Erase this slot?", nullptr, 5, player, POPUP_KIND_SAVE_SLOTS, cursor, 1,
                        count_first};
    popup_open(&p);
  }
  // Holds the key for exactly one tick. The release is set afterwards without a tick of its own,
  // so the game first sees it on the next tick the test runs.
  static void press(u32 key) {
    harness_key(key, true);
    harness_ticks(1);
    harness_key(key, false);
  }
  // The difference covers the one tick that press runs, so any voice started in that tick counts,
  // whatever started it.
  static u32 voices_started_by(u32 key) {
    const u32 before = s_audio->engine->get_voice_count();
    press(key);
    return s_audio->engine->get_voice_count() - before;
  }
  // The texts the popup's last frame drew.
  static std::vector<std::string> drawn_texts() {
    std::vector<std::string> texts;
    // Without a tree the loop below does not run and the list comes back empty. The texts are
    // copied into strings, so the result does not depend on the tree afterwards.
    const ui_ctx_t* ui = s_popup.ui;
    for (u32 i = 1; ui && i < ui->count; ++i) {
      // The kind is checked before the cast below, since data is read as ui_text_data_t for text
      // elements alone.
      if (ui->elements[i].kind != UI_KIND_TEXT || !ui->elements[i].data) continue;
      texts.push_back(((const ui_text_data_t*)ui->elements[i].data)->text);
    }
    return texts;
  }
  static bool drew(const std::string& text) {
    for (const std::string& t : drawn_texts()) {
      if (t == text) return true;
    }
    return false;
  }
};

TEST_F(Popup, TheFirstSixFramesIgnoreAnswersAndBackSaysNo) {
  // Starts at 1 so that both changes show: 0 while the popup is open, 1 again once it closes.
  s_game.join_allowed = 1;
  // The cursor starts on yes, so the 0 recorded after Escape cannot have come from the cursor.
  open(1);
  EXPECT_TRUE(popup_is_active());
  EXPECT_EQ(s_game.join_allowed, 0) << "nobody drops in while it is open";
  harness_ticks(5);
  press(INPUT_KEY_ENTER);  // the sixth frame
  EXPECT_TRUE(g_answers.empty());
  press(INPUT_KEY_ESCAPE);  // the seventh: back, whatever the cursor
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0], 0);
  EXPECT_FALSE(popup_is_active());
  EXPECT_EQ(s_popup.kind, (u32)POPUP_KIND_NONE);
  EXPECT_EQ(s_game.join_allowed, 1) << "the drop-in flag is back";
}

TEST_F(Popup, TheCursorStopsAtItsEndsAndAcceptAnswersWhatItShows) {
  open(0);
  // Uses up the six deaf frames, so the next key lands on the seventh. Otherwise the silent Left
  // would prove nothing about the cursor's end.
  harness_ticks(6);
  EXPECT_EQ(voices_started_by(INPUT_KEY_LEFT), 0u);
  EXPECT_EQ(s_popup.cursor, 0);
  EXPECT_EQ(voices_started_by(INPUT_KEY_RIGHT), 1u);
  EXPECT_EQ(s_popup.cursor, 1);
  EXPECT_EQ(voices_started_by(INPUT_KEY_RIGHT), 0u);
  press(INPUT_KEY_SPACE);
  EXPECT_TRUE(g_answers.empty()) << "Space does not answer the popup";
  harness_key(INPUT_KEY_LEFT_ALT, true);
  press(INPUT_KEY_ENTER);
  harness_key(INPUT_KEY_LEFT_ALT, false);
  EXPECT_TRUE(g_answers.empty()) << "nor does Alt with Enter";
  // One tick with both Alt and Enter up, so that the Enter below arrives as a new press.
  harness_ticks(1);
  press(INPUT_KEY_ENTER);
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0], 1);
}

TEST_F(Popup, APopupOfAPlayerSlotHearsOnlyThatSlot) {
  const i32 pad = harness_pad_plug();
  ASSERT_GE(pad, 0);
  harness_pad(pad, 1u << INPUT_BUTTON_X, 0, 0);  // activity gives the pad port 0
  harness_ticks(1);
  harness_pad(pad, 0, 0, 0);
  // Slot 0 is joined by hand to device 0, the port the pad has just taken, so its A button counts
  // as this slot's answer.
  s_players[0].device = 0;
  s_players[0].joined = 1;
  s_players[0].input_active = 1;
  s_game.player_input_active = 1;
  open(1, 0);
  harness_ticks(6);
  press(INPUT_KEY_ENTER);
  EXPECT_TRUE(g_answers.empty()) << "the keyboard is not slot 0's device";
  harness_pad(pad, 1u << INPUT_BUTTON_A, 0, 0);
  harness_ticks(1);
  harness_pad(pad, 0, 0, 0);
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0], 1);
  players_reset();
  harness_pad_unplug(pad);
}

TEST_F(Popup, TheContinueCountDropsAtSixtyAndTurnsIntoTheQuestionAfterOneFifty) {
  // The count opens one above this value: 3 is drawn through frame 59, and 2 from frame 60.
  s_game.continues = 2;
  open(1, -1, 1);
  harness_ticks(60);  // frames 0-59
  EXPECT_TRUE(drew("Continues Remaining: 3"));
  // Taken after frame 59, so the one voice expected below must start in frame 60 itself.
  const u32 before = s_audio->engine->get_voice_count();
  harness_ticks(1);  // frame 60
  EXPECT_EQ(s_audio->engine->get_voice_count(), before + 1) << "the erase sound";
  EXPECT_TRUE(drew("Continues Remaining: 2"));
  harness_ticks(90);  // frames 61-150
  EXPECT_EQ(s_popup.count_first, 1);
  harness_ticks(1);  // frame 151 still shows the count, then clears it
  EXPECT_TRUE(drew("Continues Remaining: 2"));
  EXPECT_EQ(s_popup.count_first, 0);
  // The frame that clears count_first has already drawn the count, so the question first appears
  // one frame later, on frame 152.
  harness_ticks(1);
  EXPECT_TRUE(drew("Erase this slot?"));
  EXPECT_TRUE(drew("Yes"));
  EXPECT_TRUE(drew("No"));
}

TEST_F(Popup, TheExtraTextIsCutOnACharacterBoundary) {
  // The 125 letters put the first three-byte character on bytes 126 to 128. A cut after byte 127
  // would keep two of its three bytes, so the whole character goes and 125 bytes remain.
  std::string extra(125, 'a');
  extra += "\xE3\x81\x82\xE3\x81\x82";  // two three-byte characters over the 127th byte
  popup_params_t p = {record_answer, "?", extra.c_str(), 5, -1, POPUP_KIND_SAVE_SLOTS, 0, 0, 0};
  popup_open(&p);
  EXPECT_EQ(strlen(s_popup.extra_text), 125u);
  popup_close();
}

TEST_F(Popup, TheCombatTrainingPromptIsSlotZerosAndItsYesStartsTheTraining) {
  // Here the mode opens the popup, not the test, so the checks below read the parameters that the
  // game itself passes.
  game_set_mode(GAME_MODE_COMBAT_TRAINING_PROMPT, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  EXPECT_EQ(s_popup.kind, (u32)POPUP_KIND_COMBAT_TRAINING);
  EXPECT_EQ(s_popup.player, 0);
  EXPECT_EQ(s_popup.cursor, 1);
  EXPECT_EQ(s_popup.bolts, 1);
  EXPECT_EQ(s_popup.result, combat_training_answer);
}

// Save, load, save while the continue count runs gives the same bytes; a
// record whose values do not fit is refused and changes nothing.
TEST_F(Popup, TheStreamRecordRoundTripsAndRefusesWhatDoesNotFit) {
  s_game.continues = 1;
  popup_params_t p = {combat_training_answer, "Play the combat training first?", "Continues Remaining: 1", 3, 0,
                      POPUP_KIND_CONTINUE, 1, 0, 1};
  popup_open(&p);
  // Thirty ticks stay short of the drop at frame 60, so the state is saved while the count is
  // still running.
  harness_ticks(30);
  const std::vector<u8> first = harness_state_bytes();
  ASSERT_TRUE(game_state_load(first.data(), (i32)first.size()));
  EXPECT_EQ(harness_state_bytes(), first);

  // popup_serialize both writes and reads, depending on the stream it is given. This good record
  // is the base for every damaged copy below.
  u8 record[1024];
  state_stream_t w = state_stream_writer(record, sizeof record);
  popup_serialize(&w);
  ASSERT_FALSE(w.overflow);
  const i32 length = w.position;
  // Each row overwrites width bytes at offset in a copy of the record. The offsets follow the
  // order and sizes in which popup_serialize writes its fields, so a change to that layout must be
  // carried over here.
  struct row_t {
    const char* name;
    i32 offset;
    u32 value;
    u32 width;
  } rows[] = {
      {"queue 16", 4, 16, 4},          {"player 6", 8, 6, 4},   {"player -2", 8, (u32)-2, 4},
      {"kind 0 while open", 12, 0, 4}, {"cursor 2", 20, 2, 1},  {"bolts 2", 21, 2, 1},
      {"open 2", 23, 2, 1},            {"drop-in flag 2", 24, 2, 1},
  };
  const popup_t before = s_popup;
  for (const row_t& row : rows) {
    u8 bad[1024];
    // A fresh copy for each row keeps a single bad value in the record, so a refusal can be put
    // down to that row.
    memcpy(bad, record, (size_t)length);
    // For one-byte fields this copies the first byte of value, which is the low one on a
    // little-endian machine: 2 is stored as 02 00 00 00.
    memcpy(bad + row.offset, &row.value, row.width);
    state_stream_t r = state_stream_reader(bad, length);
    popup_serialize(&r);
    // The reader's overflow flag also reports values out of range, not just a record that is too
    // short.
    EXPECT_TRUE(r.overflow) << row.name;
    EXPECT_EQ(memcmp(&s_popup, &before, sizeof before), 0) << row.name;
  }
  u8 unended[1024];
  memcpy(unended, record, (size_t)length);
  // The fixed fields end with the drop-in flag at byte 24, so the question text starts at 25 and
  // the extra text follows it. Filling its whole capacity leaves no terminating zero, while the
  // question text stays valid.
  memset(unended + 25 + POPUP_TEXT_CAPACITY, 'x', POPUP_EXTRA_CAPACITY);
  state_stream_t r = state_stream_reader(unended, length);
  popup_serialize(&r);
  EXPECT_TRUE(r.overflow) << "an extra text without its end";
  popup_close();
}

}  // namespace
