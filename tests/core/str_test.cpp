#include "core/str.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

// ---- str_copy / str_append_format ------------------------------------------------

TEST(StrCopy, CutsTerminatesAndReportsSourceLength) {
  char dst[8];
  memset(dst, 'x', sizeof dst);
  EXPECT_EQ(str_copy(dst, "0123456789", 4), 10u);
  EXPECT_STREQ(dst, "012");
  EXPECT_EQ(dst[4], 'x');

  EXPECT_EQ(str_copy(dst, "abc", sizeof dst), 3u);
  EXPECT_STREQ(dst, "abc");

  EXPECT_EQ(str_copy(dst, nullptr, sizeof dst), 0u);
  EXPECT_STREQ(dst, "");

  memset(dst, 'x', sizeof dst);
  EXPECT_EQ(str_copy(dst, "abc", 0), 3u);
  EXPECT_EQ(dst[0], 'x');
}

TEST(StrAppendFormat, CutsAtCapacityAndKeepsTerminated) {
  char buffer[16];
  u32 position = 0;
  EXPECT_EQ(str_append_format(buffer, sizeof buffer, &position, "%s", "0123456789"), 10);
  EXPECT_EQ(position, 10u);
  EXPECT_EQ(str_append_format(buffer, sizeof buffer, &position, "%d", 1234567890), 5);
  EXPECT_EQ(position, 15u);
  EXPECT_STREQ(buffer, "012345678912345");

  // A full buffer takes nothing more and stays terminated.
  EXPECT_EQ(str_append_format(buffer, sizeof buffer, &position, "more"), 0);
  EXPECT_EQ(position, 15u);
  EXPECT_STREQ(buffer, "012345678912345");
}

TEST(StrAppendFormat, NoRoomOrFormattingErrorLeavesPosition) {
  char buffer[8] = "abcdefg";
  u32 position = 8;
  EXPECT_EQ(str_append_format(buffer, sizeof buffer, &position, "x"), 0);
  EXPECT_EQ(position, 8u);
  EXPECT_STREQ(buffer, "abcdefg");

  // A wide character the "C" locale cannot encode makes vsnprintf fail.
  position = 2;
  EXPECT_EQ(str_append_format(buffer, sizeof buffer, &position, "%ls", L"\x20ac"), 0);
  EXPECT_EQ(position, 2u);
}

// ---- utf8_decode ----------------------------------------------------------------

TEST(Utf8Decode, CaseTable) {
  const struct {
    const char* text;
    i32 code_point;
    i32 advance;
  } cases[] = {
      {"A", 0x41, 1},
      {"", 0, 1},  // the terminating NUL is a character of its own
      {"\xc3\xa9", 0xe9, 2},
      {"\xe2\x82\xac", 0x20ac, 3},
      {"\xf0\x9f\x98\x80", 0x1f600, 4},
      {"\x80", 0x00, 1},  // stray continuation bytes give their low 6 bits
      {"\xbf", 0x3f, 1},
      {"\xc0\x80", 0x00, 2},        // overlong
      {"\xed\xa0\x80", 0xd800, 3},  // surrogate
      {"\xc3\x41", 0xc1, 2},        // bad continuation byte: its low 6 bits
      {"\xff\x80\x80\x80\x80\x80\x81\x82", 0x42, 8},
      // A NUL inside a sequence ends it: the bits so far, the NUL not consumed.
      {"\xc3", 0x03, 1},
      {"\xe2\x82", 0x82, 2},
      {"\xf0\x9f\x98", 0x7d8, 3},
  };
  for (const auto& c : cases) {
    i32 offset = 0;
    EXPECT_EQ(utf8_decode(c.text, &offset), c.code_point) << testing::PrintToString(c.text);
    EXPECT_EQ(offset, c.advance) << testing::PrintToString(c.text);
  }
}

TEST(Utf8Decode, WalksATextEndingInACutSequence) {
  const char text[] = "a\xe2\x82\xac"
                      "b\xe2\x82";
  std::vector<i32> code_points;
  i32 offset = 0;
  while (text[offset] != 0) code_points.push_back(utf8_decode(text, &offset));
  EXPECT_EQ(code_points, (std::vector<i32>{0x61, 0x20ac, 0x62, 0x82}));
  EXPECT_EQ(offset, (i32)strlen(text));
}

// ---- str_scanf --------------------------------------------------------------------

// One numeric conversion per case; `kind` says which type the format stores.
TEST(StrScanf, NumberCaseTable) {
  const struct {
    const char* text;
    const char* format;
    char kind;
    i32 result;
    f64 value;  // expected when result > 0
  } cases[] = {
      {"42", "%d", 'd', 1, 42},
      {" \t\n-17", "%d", 'd', 1, -17},
      {"12abc", "%d", 'd', 1, 12},
      {"12345", "%2d", 'd', 1, 12345},  // the width does not limit the field
      {"7", "%*d", 'd', 1, 7},          // '*' still assigns
      {"9", "%lld", 'd', 1, 9},         // length modifiers are ignored
      {"x=5", "x=%d", 'd', 1, 5},
      {"y=5", "x=%d", 'd', 0, 0},
      {"-", "%d", 'd', 0, 0},
      {"+5", "%d", 'd', 0, 0},
      {"abc", "%d", 'd', 0, 0},
      {"2147483648", "%d", 'd', 1, -2147483648.0},  // wraps modulo 2^32
      {"0ff", "%x", 'x', 1, 255},
      {"ff", "%x", 'x', 0, 0},  // must start with a decimal digit
      {"0xff", "%x", 'x', 1, 0},
      {"  1A2b", "%x", 'x', 1, 0x1a2b},
      {"3.5", "%f", 'f', 1, 3.5},
      {"-0.25", "%f", 'f', 1, -0.25},
      {".5", "%f", 'f', 1, 0.5},
      {"  12", "%f", 'f', 1, 12},
      {"1e5", "%f", 'f', 1, 1.0},  // no exponent
      {"0.1", "%f", 'f', 1, (f64)0.1f},
      {"50%", "%f%%", 'f', 1, 50},
      {"+1", "%f", 'f', 0, 0},
      {"-x", "%f", 'f', 0, 0},
      {"abc", "%f", 'f', 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.format);
    i32 d = -999;
    u32 x = 999;
    f32 f = -999.0f;
    switch (c.kind) {
      case 'd':
        EXPECT_EQ(str_scanf(c.text, c.format, &d), c.result);
        EXPECT_EQ(d, c.result ? (i32)c.value : -999);
        break;
      case 'x':
        EXPECT_EQ(str_scanf(c.text, c.format, &x), c.result);
        EXPECT_EQ(x, c.result ? (u32)c.value : 999u);
        break;
      case 'f':
        EXPECT_EQ(str_scanf(c.text, c.format, &f), c.result);
        EXPECT_EQ(f, c.result ? (f32)c.value : -999.0f);
        break;
    }
  }
}

TEST(StrScanf, WordCaseTable) {
  const struct {
    const char* text;
    u32 capacity;
    i32 result;
    const char* word;  // null: the buffer stays untouched
  } cases[] = {
      {"hello world", 16, 1, "hello"},
      {" \thello", 16, 1, "hello"},
      {"hello", 4, 1, "hel"},
      {"hello", 1, 1, ""},
      {"hello", 0, 1, nullptr},  // consumed, nothing written
      {"   ", 16, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.capacity));
    char buffer[16];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(str_scanf(c.text, "%s", buffer, c.capacity), c.result);
    if (c.word) {
      EXPECT_STREQ(buffer, c.word);
    } else {
      EXPECT_EQ(buffer[0], 'x');
    }
    for (u32 i = c.capacity; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 'x') << "byte " << i;
  }
}

TEST(StrScanf, MixedConversions) {
  i32 d = 0;
  char word[8];
  f32 f = 0;
  EXPECT_EQ(str_scanf("12 ab 3.5", "%d %s %f", &d, word, (u32)sizeof word, &f), 3);
  EXPECT_EQ(d, 12);
  EXPECT_STREQ(word, "ab");
  EXPECT_EQ(f, 3.5f);

  i32 a = 0, b = 0;
  EXPECT_EQ(str_scanf("100% 7", "%d%% %d", &a, &b), 2);
  EXPECT_EQ(a, 100);
  EXPECT_EQ(b, 7);

  // White space in the format matches any amount, none included.
  EXPECT_EQ(str_scanf("1,\t\n 2", "%d ,  %d", &a, &b), 2);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(str_scanf("q5", "%q%d", &a), 1);  // an unknown conversion matches itself
  EXPECT_EQ(a, 5);
}

TEST(StrScanf, PositionConversion) {
  f32 f = 0;
  i32 n = -1;
  EXPECT_EQ(str_scanf("1e5", "%f%n", &f, &n), 2);  // %n counts
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(n, 1);

  EXPECT_EQ(str_scanf("ab", "a%nb", nullptr), 1);  // a null %n stores nothing but counts

  // The end of the text stops scanning before a trailing %n.
  n = -1;
  i32 d = 0;
  EXPECT_EQ(str_scanf("12", "%d%n", &d, &n), 1);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(str_scanf("", "%n", &n), 0);
}

TEST(StrScanf, StopsAtFirstFailure) {
  i32 a = -1, b = -1, c = -1;
  EXPECT_EQ(str_scanf("1 x 2", "%d %d %d", &a, &b, &c), 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(c, -1);

  EXPECT_EQ(str_scanf("1;2", "%d,%d", &a, &b), 1);
  EXPECT_EQ(b, -1);

  // A '%' that ends the format stops there.
  EXPECT_EQ(str_scanf("5a", "%d%", &a), 1);
  EXPECT_EQ(a, 5);
}
