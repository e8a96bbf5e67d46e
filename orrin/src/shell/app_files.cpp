// The game's file systems: the program folder, the asset archive inside it
// and the save-data folder, mounted in that order at the tail of the list.
#include "shell/app_files.h"

#include <stdio.h>

#include "core/log.h"
#include "fs/archive_device.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "platform/platform.h"
#include "shell/game_log.h"

static const char k_archive_name[] = "assets.pie";

void app_mount_file_systems(app_desc_t* app) {
  fs_init();

  fs_device_t* root = fs_mount_directory(s_platform.program_folder, nullptr);
  if (!root) {
    LOG_FATAL(g_log_default, "Cannot mount root directory [%s]", s_platform.program_folder);
    return;
  }
  fs_mount(root, "root", "/", FS_MOUNT_EXPLICIT);

  fs_archive_refusal_t refusal;
  fs_device_t* archive = fs_mount_archive(root, k_archive_name, FS_ARCHIVE_KEY, nullptr, &refusal);
  if (!archive) {
    LOG_FATAL(g_log_default, "Cannot mount zip directory [%s]: %s", k_archive_name, refusal.text);
    return;
  }
  fs_mount(archive, "assets", "/", FS_MOUNT_READ);

  char save_folder[2 * PLATFORM_PATH_CAPACITY];
  snprintf(save_folder, sizeof save_folder, "%s/%s", s_platform.app_data_folder, app->title);
  fs_make_dirs(save_folder);
  fs_device_t* save = fs_mount_directory(save_folder, nullptr);
  if (!save) {
    LOG_FATAL(g_log_default, "Cannot mount save data directory [%s]", save_folder);
    return;
  }
  fs_mount(save, "savedata_deleteme", "savedata", FS_MOUNT_READ | FS_MOUNT_WRITE);

  // The particle effect editor's developer folder: its saves go to
  // "editor/particles", and the same folder, read-only and first in the list,
  // lists and loads them among the effects of "particles", shadowing a
  // shipped file of the same name. The archive is never written.
  char editor_folder[2 * PLATFORM_PATH_CAPACITY + 32];
  snprintf(editor_folder, sizeof editor_folder, "%s/editor/particles", save_folder);
  fs_make_dirs(editor_folder);
  fs_device_t* editor_write = fs_mount_directory(editor_folder, nullptr);
  fs_device_t* editor_read = fs_mount_directory(editor_folder, nullptr);
  if (editor_write) fs_mount(editor_write, "editor_particles", "editor/particles", FS_MOUNT_READ | FS_MOUNT_WRITE);
  if (editor_read) fs_mount(editor_read, "editor_particles_listed", "particles", FS_MOUNT_READ | FS_MOUNT_FIRST);
  LOG_INFO(g_log_game, "start-up: mounted %s, %s in it and %s", s_platform.program_folder, k_archive_name, save_folder);
}
