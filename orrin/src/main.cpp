// The game program's entry point: the platform layer runs the whole program
// and asks here for the game's application record.
#include "platform/platform.h"
#include "shell/app.h"

app_desc_t* app_get_descriptor(i32 argc, char** argv) {
  (void)argc, (void)argv;
  return app_record_descriptor();
}

int main(int argc, char** argv) { return platform_main(argc, argv); }
