// The rollback library's view of the machine: its clock and sleep, the process
// id, folders, the debugger, its random numbers and the report of a failed
// check. Every operating-system call of the library lives in this module, so
// the rest of the library is plain C++ that builds for Linux and Windows alike.
//
//     ASSERT(_size != (N-1));   // a broken invariant: reported, and the program asked to quit
//     u32 now = Platform::GetCurrentTimeMS();
//
// ASSERT never stops: a failed check is logged at FATAL on the engine's
// "DEFAULT" channel as "ROLLNET ASSERT: [Assertion: <check> @ <file>:<line>
// (pid:<pid>)]", the platform quit flag is set and execution goes on with the
// statement after the check, so the program ends in order after the main
// loop's pass in progress. Code after a check keeps every index inside its
// array whatever the check found.
//
// The library's diagnostic lines (Log) are discarded unformatted.
#pragma once

#include "core/types.h"

#define ASSERT(x)                                           \
  do {                                                      \
    if (!(x)) Platform::AssertFailed(#x, __FILE__, __LINE__); \
  } while (0)

// The library's diagnostic log: every line is dropped without being formatted.
__attribute__((format(printf, 1, 2))) inline void Log(const char* fmt, ...) { (void)fmt; }

struct Platform {
  typedef u32 (*ClockFn)();
  typedef void (*SleepFn)(u32 milliseconds);

  // Milliseconds since platform start, the library's clock: the engine's
  // platform clock truncated to whole milliseconds, or the time source's.
  static u32 GetCurrentTimeMS();

  // Sleeps about `milliseconds` (the engine's sleep, or the time source's).
  static void SleepMS(u32 milliseconds);

  // Replaces the clock and the sleep, so that tests can run sessions on a
  // simulated clock; null restores the engine's.
  static void SetTimeSource(ClockFn clock, SleepFn sleep);

  static u32 GetProcessID();

  // The report of a failed ASSERT (see above).
  static void AssertFailed(const char* expression, const char* file, i32 line);

  // Makes the folder `path`; an existing folder and any failure are ignored.
  static void MakeFolder(const char* path);

  // Breaks into the debugger when one is attached; otherwise does nothing.
  static void BreakIntoDebugger();

  // The library's random numbers: a generator of its own, the same sequence
  // on every machine for the same seed (and a fixed one until seeded).
  static void SeedRandom(u32 seed);
  static u32 Random();
};
