// Turns the logging module's FATAL path into a C++ exception inside tests,
// so a test can assert that an input is fatal and read the fatal line.
//
//     EXPECT_FATAL(fs_open(nullptr), "missing context");
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// Thrown by the test fatal handler; what() is the whole FATAL line.
struct fatal_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Installs the throwing fatal handler; test_main does this for every program.
void fatal_trap_install();

#define EXPECT_FATAL(statement, expected_text)                                                   \
  do {                                                                                           \
    bool fatal_seen_ = false;                                                                    \
    try {                                                                                        \
      statement;                                                                                 \
    } catch (const fatal_error& e) {                                                             \
      fatal_seen_ = true;                                                                        \
      EXPECT_NE(std::string(e.what()).find(expected_text), std::string::npos) << e.what();       \
    }                                                                                            \
    EXPECT_TRUE(fatal_seen_) << "expected a FATAL stop from: " #statement;                       \
  } while (0)
