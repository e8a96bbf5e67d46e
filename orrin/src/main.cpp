// The game program's entry point: the platform layer runs the whole program.
#include "platform/platform.h"

int main(int argc, char** argv) { return platform_main(argc, argv); }
