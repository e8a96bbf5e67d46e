// The rollback-safe sound layer on the real mixer (null output): plays of an
// advanced frame on virtual voices in the table's order, duplicates of unique
// plays, lengths in frames and expiry, stops in and outside an advance, and a
// frame's commands reaching the mixer once, when the frame is confirmed.
#include <gtest/gtest.h>
#include <string.h>

#include "audio/audio.h"
#include "core/hash.h"
#include "harness.h"
#include "netplay_test_session.h"
#include "online/netplay_session.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

// A test runs against an emptied voice table and a new session published through s_netplay. It
// calls begin_frame, makes its plays and stops, calls end_frame, then hands the recorded commands
// to the mixer with confirm.
class RollbackSound : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness_start(HARNESS_RECORDING));
    ASSERT_TRUE(harness_finish_startup());
    // Both arrays are globals that outlive a test, and the voice indexes expected below, such as 1
    // for the first play, hold only with the bits cleared.
    memset(s_rollback_voices, 0, sizeof s_rollback_voices);
    memset(s_rollback_voice_bits, 0, sizeof s_rollback_voice_bits);
    session = new test_netplay_session_t;
    s_netplay = session->session;
    saved_frame = s_game.frame;
    sound_stop_all_sfx();
  }
  void TearDown() override {
    sound_stop_all_sfx();
    delete session;
    memset(s_rollback_voices, 0, sizeof s_rollback_voices);
    memset(s_rollback_voice_bits, 0, sizeof s_rollback_voice_bits);
    s_game.frame = saved_frame;
  }
  // The frame's slot emptied and flushed as the advance does, with the flag set.
  void begin_frame(u32 frame) {
    s_game.frame = frame;
    // A slot still holding commands from an earlier run of the same frame would get the new ones
    // added behind them, and confirm would sound both.
    memset(slot(frame), 0, sizeof(netplay_sound_frame_t));
    rollback_sounds_flush((i32)frame);
    session->session->advancing = 1;
  }
  void end_frame() { session->session->advancing = 0; }
  // Frames NETPLAY_SAVE_SLOTS apart share a slot, so a frame has to be confirmed before its slot
  // comes round again.
  netplay_sound_frame_t* slot(u32 frame) { return &session->session->sound_frames[frame % NETPLAY_SAVE_SLOTS]; }
  void confirm(u32 frame) {
    rollback_sounds_execute(slot(frame));
    // With the count at zero a second confirm of the same frame finds no command to run.
    slot(frame)->count = 0;
  }
  static u64 play(const char* name) { return rollback_sound_play(sound_find(name), nullptr); }
  // The low byte of a handle is its place in s_rollback_voices, 0 to 255. Place 0 is a real voice:
  // the SOUND_VIRTUAL_VOICE bit keeps its handle apart from 0, the result of a play that made no
  // sound.
  static u32 index(u64 v) { return (u32)(v & 0xFF); }
  static bool mixer_has(u32 voice) { return voice && s_audio->engine->is_valid_voice_handle(voice); }

  test_netplay_session_t* session = nullptr;  // made once the harness runs
  u32 saved_frame = 0;
};

TEST_F(RollbackSound, OnlyAnAdvancedFramePlaysOnVirtualVoices) {
  EXPECT_FALSE(netplay_resimulating());
  const u64 now = play("sfx_online_one_second");
  EXPECT_EQ(now & SOUND_VIRTUAL_VOICE, 0u) << "outside an advance the mixer plays at once";
  EXPECT_TRUE(mixer_has((u32)now));
  begin_frame(40);
  EXPECT_TRUE(netplay_resimulating());
  EXPECT_NE(sound_play(sound_find("sfx_online_one_second"), nullptr) & SOUND_VIRTUAL_VOICE, 0u);
  EXPECT_EQ(slot(40)->count, 1);
  sound_event_t silent = *sound_find("sfx_online_one_second");
  silent.variant_count = 0;
  EXPECT_EQ(rollback_sound_play(&silent, nullptr), 0u) << "an event without variants plays nothing";
  EXPECT_EQ(slot(40)->count, 1);
  end_frame();
}

TEST_F(RollbackSound, VirtualVoicesComeInTheTablesOrderAndTheLastIsTakenOver) {
  begin_frame(10);
  std::vector<u32> got;
  for (i32 i = 0; i < 65; ++i) {
    got.push_back(index(play("sfx_online_one_second")));
  }
  EXPECT_EQ(got[0], 1u);
  EXPECT_EQ(got[1], 2u);
  EXPECT_EQ(got[62], 63u);
  EXPECT_EQ(got[63], 0u);
  // The first 64-bit word is handed out as 1 to 63 and then 0; the second starts at its top bit,
  // 64 + 63 = 127.
  EXPECT_EQ(got[64], 127u);
  // With every bit set there is no free voice, and the play takes over the last one, 255, instead
  // of returning 0.
  memset(s_rollback_voice_bits, 0xFF, sizeof s_rollback_voice_bits);
  EXPECT_EQ(play("sfx_online_one_second"), SOUND_VIRTUAL_VOICE | 255u);
  end_frame();

  // More than 95 commands in a frame: the extra ones are lost, the count stays 95.
  memset(s_rollback_voice_bits, 0, sizeof s_rollback_voice_bits);
  begin_frame(11);
  for (i32 i = 0; i < 100; ++i) play("sfx_online_one_second");
  EXPECT_EQ(slot(11)->count, NETPLAY_SOUND_COMMANDS - 1);
  end_frame();
}

TEST_F(RollbackSound, UniquePlaysOfAFrameShareAVoiceAndOthersGetTheirOwn) {
  begin_frame(20);
  const u64 a = play("sfx_ui_select_red"), b = play("sfx_ui_select_red");
  EXPECT_EQ(a, b);
  EXPECT_EQ(slot(20)->count, 1);
  const u64 c = play("sfx_online_one_second"), d = play("sfx_online_one_second");
  EXPECT_NE(c, d);
  EXPECT_EQ(slot(20)->count, 3);
  // The variant is the one the mixer's play picks for the frame, recorded in the command.
  const sound_event_t* e = sound_find("sfx_online_one_second");
  // Command 0 is the unique play, so command 1 is the first of the two others. The variant is
  // computed from the frame number, so a frame run again picks the same one.
  EXPECT_EQ(slot(20)->commands[1].play.variant, (i32)(hash_u32(20, 0) % (u32)e->variant_count));
  end_frame();
  const u32 before = s_audio->engine->get_voice_count();
  confirm(20);
  EXPECT_EQ(s_audio->engine->get_voice_count(), before + 3) << "one voice for the unique pair, two for the others";
  EXPECT_TRUE(mixer_has(s_rollback_voices[index(c)].voice));
  EXPECT_TRUE(mixer_has(s_rollback_voices[index(d)].voice));
  confirm(20);
  EXPECT_EQ(s_audio->engine->get_voice_count(), before + 3) << "an executed slot is empty";
}

// A frame run once and again twice after rollbacks sounds once, when confirmed.
TEST_F(RollbackSound, AReSimulatedFrameSoundsOnceWhenConfirmed) {
  u64 bits[ROLLBACK_VOICE_WORDS];
  memcpy(bits, s_rollback_voice_bits, sizeof bits);
  u64 handle = 0;
  for (i32 run = 0; run < 3; ++run) {
    // Without this the first run's voice would still be taken: run 0 gets voice 1, run 1 would get
    // voice 2 and the handles would differ.
    memcpy(s_rollback_voice_bits, bits, sizeof bits);  // the loaded state's table
    begin_frame(70);
    const u64 h = play("sfx_online_one_second");
    end_frame();
    if (run > 0) {
      EXPECT_EQ(h, handle) << "every run hands out the same voice";
    }
    handle = h;
  }
  const u32 before = s_audio->engine->get_voice_count();
  // The three runs have only recorded commands, and begin_frame emptied the slot before each, so a
  // single play is left for confirm.
  EXPECT_EQ(s_rollback_voices[index(handle)].voice, 0u);
  confirm(70);
  EXPECT_EQ(s_audio->engine->get_voice_count(), before + 1);
  EXPECT_TRUE(mixer_has(s_rollback_voices[index(handle)].voice));
}

TEST_F(RollbackSound, ASecondLongSoundPlaysSixtyFramesAndExpiresThirtyLater) {
  begin_frame(100);
  const u64 v = play("sfx_online_one_second");
  end_frame();
  const rollback_voice_t& r = s_rollback_voices[index(v)];
  EXPECT_EQ(r.end_frame, 160);
  EXPECT_EQ(r.expire_frame, 190);
  EXPECT_FLOAT_EQ(r.volume, 1.0f);
  // Both limits are inclusive: the sound still plays on frame 160 and its table bit survives a
  // flush at 190; 161 and 191 are the first frames past them.
  s_game.frame = 160;
  EXPECT_TRUE(sound_is_playing(v));
  s_game.frame = 161;
  EXPECT_FALSE(sound_is_playing(v));
  rollback_sounds_flush(190);
  EXPECT_NE(s_rollback_voice_bits[0] >> index(v) & 1, 0u);
  rollback_sounds_flush(191);
  EXPECT_EQ(s_rollback_voice_bits[0] >> index(v) & 1, 0u);
}

TEST_F(RollbackSound, ALoopPlaysUntilStoppedAndItsMixerVoiceStopsWithTheFrame) {
  begin_frame(499);
  const u64 v = play("sfx_online_hum_loop");
  end_frame();
  confirm(499);
  const u32 mixer_voice = s_rollback_voices[index(v)].voice;
  ASSERT_TRUE(mixer_has(mixer_voice));
  // An end of -1 means no end frame; compared as a plain number it would make the loop finished at
  // frame 5000.
  EXPECT_EQ(s_rollback_voices[index(v)].end_frame, -1);
  s_game.frame = 5000;
  EXPECT_TRUE(sound_is_playing(v));

  begin_frame(500);
  sound_stop(v);
  voice_set_volume(v, 0.25f);
  EXPECT_EQ(slot(500)->count, 2) << "the stop and the volume are recorded";
  EXPECT_EQ(s_rollback_voices[index(v)].volume, 0.25f);
  EXPECT_FALSE(sound_is_playing(v)) << "at once, in the state";
  EXPECT_TRUE(mixer_has(mixer_voice)) << "the mixer hears of it when the frame is confirmed";
  end_frame();
  confirm(500);
  EXPECT_FALSE(mixer_has(mixer_voice));
  // The stop at frame 500 moved the expiry to 500 + 30 = 530, so the flush at 531 is the first to
  // free the voice.
  rollback_sounds_flush(530);
  EXPECT_NE(s_rollback_voice_bits[index(v) / 64] >> (index(v) % 64) & 1, 0u);
  rollback_sounds_flush(531);
  EXPECT_EQ(s_rollback_voice_bits[index(v) / 64] >> (index(v) % 64) & 1, 0u);
}

TEST_F(RollbackSound, OutsideAnAdvanceAStopReachesTheMixerAndClearingStopsEveryVoice) {
  begin_frame(300);
  const u64 a = play("sfx_online_hum_loop"), b = play("sfx_online_one_second");
  end_frame();
  confirm(300);
  const u32 va = s_rollback_voices[index(a)].voice, vb = s_rollback_voices[index(b)].voice;
  ASSERT_TRUE(mixer_has(va));
  ASSERT_TRUE(mixer_has(vb));
  // With advancing at 0 the stop goes straight to the mixer, and the record keeps its end of -1,
  // which is why it still counts as playing.
  sound_stop(a);
  EXPECT_FALSE(mixer_has(va));
  EXPECT_TRUE(sound_is_playing(a)) << "the record answers from its frames";
  // b started at 300 and ends at 360, so at 310 its record still says playing even after its mixer
  // voice is gone.
  s_game.frame = 310;
  rollback_sounds_clear_frame();
  EXPECT_FALSE(mixer_has(vb));
  EXPECT_EQ(s_rollback_voices[index(b)].voice, 0u);
  EXPECT_TRUE(sound_is_playing(b)) << "the records stay";
}

}  // namespace
