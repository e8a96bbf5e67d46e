// Mounting the game's file systems at start-up.
#pragma once

#include "platform/app_desc.h"

// Starts the file system and mounts "root" (the program folder, explicit opens
// only), "assets" (assets.pie in it, read) and "savedata_deleteme" (the
// application-data folder named after the title, read and write, under the
// root "savedata"). A device that cannot be made is fatal.
void app_mount_file_systems(app_desc_t* app);
