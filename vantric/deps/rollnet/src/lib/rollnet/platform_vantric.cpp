// The rollback library's platform: the engine's clock, sleep, quit flag and
// log underneath, and the few operating-system calls the library makes.
#include "rollnet/platform_vantric.h"

#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// ---- time -----------------------------------------------------------------------------

static Platform::ClockFn s_clock;
static Platform::SleepFn s_sleep;

u32 Platform::GetCurrentTimeMS() {
  if (s_clock) return s_clock();
  // Truncated toward zero, then held in 32 bits: it wraps after 49.7 days,
  // and every timer test of the library is written for that.
  return (u32)(i64)(platform_clock() * 1000.0);
}

void Platform::SleepMS(u32 milliseconds) {
  if (s_sleep) {
    s_sleep(milliseconds);
  } else {
    platform_sleep(milliseconds);
  }
}

void Platform::SetTimeSource(ClockFn clock, SleepFn sleep) {
  s_clock = clock;
  s_sleep = sleep;
}

// ---- process, folders, debugger -------------------------------------------------------

u32 Platform::GetProcessID() {
#ifdef _WIN32
  return (u32)GetCurrentProcessId();
#else
  return (u32)getpid();
#endif
}

void Platform::MakeFolder(const char* path) {
#ifdef _WIN32
  CreateDirectoryA(path, nullptr);
#else
  mkdir(path, 0777);
#endif
}

#ifndef _WIN32
// Whether a tracer (a debugger) is attached: the TracerPid line of the
// process's status is not 0.
static bool platform_debugger_attached() {
  FILE* status = fopen("/proc/self/status", "r");
  if (!status) return false;
  char line[256];
  bool attached = false;
  while (fgets(line, sizeof line, status)) {
    if (strncmp(line, "TracerPid:", 10) == 0) {
      attached = strtol(line + 10, nullptr, 10) != 0;
      break;
    }
  }
  fclose(status);
  return attached;
}
#endif

void Platform::BreakIntoDebugger() {
#ifdef _WIN32
  if (IsDebuggerPresent()) DebugBreak();
#else
  if (platform_debugger_attached()) raise(SIGTRAP);
#endif
}

// ---- random numbers -------------------------------------------------------------------

// A permuted congruential generator (32-bit output, 64-bit state).
static u64 s_random_state = 0x853c49e6748fea9bull;
static const u64 RANDOM_MULTIPLIER = 6364136223846793005ull;
static const u64 RANDOM_INCREMENT = 1442695040888963407ull;

void Platform::SeedRandom(u32 seed) {
  s_random_state = 0;
  Random();
  s_random_state += seed;
  Random();
}

u32 Platform::Random() {
  u64 old = s_random_state;
  s_random_state = old * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
  u32 xorshifted = (u32)(((old >> 18) ^ old) >> 27);
  u32 rotation = (u32)(old >> 59);
  return (xorshifted >> rotation) | (xorshifted << ((32 - rotation) & 31));
}

// ---- failed checks --------------------------------------------------------------------

enum { ASSERT_TEXT_CAPACITY = 1024 };

void Platform::AssertFailed(const char* expression, const char* file, i32 line) {
  char text[ASSERT_TEXT_CAPACITY];
  snprintf(text, sizeof text - 1, "Assertion: %s @ %s:%d (pid:%d)", expression, file, line, (i32)GetProcessID());
  text[sizeof text - 1] = '\0';
  // Logged, not the fatal path: the program goes on and ends in order.
  log_write(&g_log_default, LOG_LEVEL_FATAL, __FILE__, (i32)(sizeof(__FILE__) - 1), __LINE__, "ROLLNET ASSERT: [%s]",
            text);
  s_platform.quit = 1;
}
