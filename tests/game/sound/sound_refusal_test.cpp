// A sound table whose head and hash are right but whose content is not: the
// game refuses it whole at start-up and runs on in silence, with no table, no
// banks and no buses, every play giving 0.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "audio/wavebank.h"
#include "core/hash.h"
#include "data/xbd.h"
#include "fs/archive_device.h"
#include "packer/packer.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "temp_dir.h"

namespace stdfs = std::filesystem;

namespace {

// The game starts from a program folder of its own, which only the first start
// of a process can do: it runs alone.
TEST(SoundRefusalAlone, ATableThatDoesNotFitIsRefusedWhole) {
  temp_dir_t dir;
  stdfs::copy(ORRIN_ASSET_TREE_DIR, dir.path("src"), stdfs::copy_options::recursive);
  stdfs::remove(dir.path("src/properties/sound_ids.xbd.json"));

  // A head whose one-entry bank table lies past the payload; the hash is right.
  std::vector<u8> payload(SOUND_TABLE_HEAD_SIZE, 0);
  const i32 far = 4096;
  const u32 one = 1;
  memcpy(&payload[4], &one, 4);
  memcpy(&payload[0], &far, 4);
  for (u32 at : {(u32)SOUND_TABLE_EVENTS_AT + 4, (u32)SOUND_TABLE_MUSIC_AT + 4}) memcpy(&payload[at], &one, 4);
  const xbd_header_t head = {XBD_TAG_SOUND_IDS, hash_bytes(0, payload.data(), (u32)payload.size())};
  std::ofstream file(dir.path("src/properties/sound_ids.xbd"), std::ios::binary);
  file.write((const char*)&head, sizeof head);
  file.write((const char*)payload.data(), (std::streamsize)payload.size());
  file.close();
  mkdir(dir.path("program").c_str(), 0755);
  ASSERT_EQ(packer_pack(dir.path("src").c_str(), dir.path("program/assets.pie").c_str(), FS_ARCHIVE_KEY, stderr), 0);

  ASSERT_TRUE(harness_start_in(HARNESS_RECORDING, dir.path("program").c_str()));
  ASSERT_TRUE(harness_finish_startup());
  EXPECT_EQ(s_sound_ids.payload, nullptr);
  for (u32 i = 0; i < WAVEBANK_SLOTS; ++i) EXPECT_EQ(s_wave_banks[i], nullptr) << i;
  for (const sound_bus_t& bus : s_sound_buses) EXPECT_EQ(bus.voice, 0u);
  EXPECT_EQ(sound_play_by_name("sfx_ui_transition", nullptr), 0u);
  music_play("mus_main_title");
  EXPECT_FALSE(music_is_playing());
  harness_ticks(10);  // the game frames run on without sound
}

}  // namespace
