// String and text helpers: a bounded copy, formatting at a running offset,
// decoding one UTF-8 code point, and a small scanner for formatted input.
//
//     char name[32];
//     str_copy(name, level_name, sizeof name);
//     u32 pos = 0;
//     str_append_format(info, sizeof info, &pos, " %d", member_count);
//     i32 cp = utf8_decode(text, &offset);
//     str_scanf("12 ab 3.5", "%d %s %f", &n, word, (u32)sizeof word, &x);  // 3
//
// The scanner knows only %d, %x, %f, %s (destination and capacity), %n and %%.
// It ignores the locale, does not suppress assignment with '*', does not limit
// a field by its width and reads no exponent, sign '+' or "0x" prefix.
// utf8_decode does no validation: overlong forms, surrogates and bad
// continuation bytes decode without complaint.
#pragma once

#include <stdarg.h>

#include "core/types.h"

// Copies at most size - 1 characters of `src` into `dst` and terminates it
// when size > 0. Returns strlen(src), so a result of `size` or more means the
// copy was cut; a null `src` gives an empty `dst` and returns 0.
u64 str_copy(char* dst, const char* src, u64 size);

// Formats by printf rules at buffer + *position into the capacity - *position
// bytes left, always terminated. When the output fits, *position grows by its
// length, which is returned; when it was cut, *position becomes capacity - 1
// and the number of characters that did fit is returned. A formatting error,
// or no room at all (*position at or past capacity), returns 0 and leaves
// *position unchanged.
i32 str_append_format(char* buffer, u32 capacity, u32* position, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Decodes the code point that starts at text[*offset] and advances *offset
// past it. A byte below 0x80 is the code point itself (a NUL included); a
// stray continuation byte gives its low 6 bits; otherwise the count of leading
// 1 bits of the first byte is the length of the sequence. A NUL met inside a
// sequence ends it early and is not consumed: the result is then the bits
// gathered so far, and *offset stops on the NUL.
i32 utf8_decode(const char* text, i32* offset);

// Scans `text` by `format` and returns the number of conversions stored.
// Arguments: %d i32*, %x u32*, %f f32*, %s char* and u32 capacity, %n i32*
// (may be null). Scanning stops at the first mismatch and at the end of the
// format or of the text.
i32 str_scanf(const char* text, const char* format, ...);

// The engine of str_scanf, taking its arguments as a va_list.
i32 str_scan_format(const char* text, const char* format, va_list args);

// The state of one scan.
struct str_scanner_t {
  const char* text;
  i32 length;    // bytes in text
  i32 position;  // index of the current character
  u8 current;    // text[position], 0 at the end
};

// Reads a float at the scanner's position: white space, an optional '-',
// digits and an optional '.' with more digits, no exponent. Returns false,
// storing nothing, when neither a digit nor '.' follows.
bool str_read_float(str_scanner_t* scanner, f32* out);
