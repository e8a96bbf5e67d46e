// Entry point of every test program: FATAL stops become exceptions, so a fatal
// condition fails (or is caught by) the test that caused it instead of ending
// the whole program.
#include <gtest/gtest.h>

#include "core/log.h"
#include "fatal_trap.h"

static void fatal_trap_throw(const char* line) { throw fatal_error(line); }

void fatal_trap_install() { log_set_fatal_handler(fatal_trap_throw); }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  fatal_trap_install();
  return RUN_ALL_TESTS();
}
