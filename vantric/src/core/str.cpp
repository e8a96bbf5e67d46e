// String and text helpers: bounded copy, running-offset formatting, UTF-8
// decoding and the formatted-input scanner.
#include "core/str.h"

#include <stdio.h>
#include <string.h>

// ---- copy and format ------------------------------------------------------------

u64 str_copy(char* dst, const char* src, u64 size) {
  if (!src) {
    if (size > 0) dst[0] = '\0';
    return 0;
  }
  u64 length = strlen(src);
  if (size > 0) {
    // The check on `size` keeps `size - 1` from wrapping. "hello" with size 4 stores "hel" and a
    // NUL, and 5 is returned.
    u64 n = length < size - 1 ? length : size - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
  }
  return length;
}

i32 str_append_format(char* buffer, u32 capacity, u32* position, const char* format, ...) {
  u32 start = *position;
  // Without this check the unsigned subtraction below would wrap to a huge room for a position
  // past the capacity.
  if (start >= capacity) return 0;
  u32 room = capacity - start;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer + start, room, format, args);
  va_end(args);
  if (n < 0) return 0;
  // `n` excludes the NUL, so n equal to room already means a cut. From position 6 of capacity 10,
  // a 5-character text stores 3 characters and leaves the position at 9, where later calls have
  // room for the NUL alone.
  if ((u32)n < room) {
    *position = start + (u32)n;
    return n;
  }
  *position = capacity - 1;
  return (i32)(room - 1);
}

// ---- UTF-8 ----------------------------------------------------------------------

i32 utf8_decode(const char* text, i32* offset) {
  const u8* p = (const u8*)text + *offset;
  u32 first = p[0];
  // A NUL moves the offset too, so a loop over the text must end there and not decode again.
  if (first < 0x80) {
    *offset += 1;
    return (i32)first;
  }
  if ((first & 0xc0) == 0x80) {
    *offset += 1;
    return (i32)(first & 0x3f);
  }
  // The bytes E2 82 AC have three leading ones, so the first byte contributes its low 4 bits (2);
  // two rounds of six more bits give 0x82, then 0x20AC, and the offset grows by 3.
  i32 ones = 0;
  while (ones < 8 && (first & (0x80u >> ones))) ++ones;
  // 0xfe and 0xff leave no payload bits in the first byte.
  u32 code = ones < 7 ? first & ((1u << (7 - ones)) - 1) : 0;
  i32 read = 1;
  for (; read < ones && p[read] != 0; ++read) code = (code << 6) | (p[read] & 0x3fu);
  *offset += read;
  return (i32)code;
}

// ---- scanner ----------------------------------------------------------------------

static bool str_is_space(u8 c) { return c == ' ' || (c >= 9 && c <= 13); }
static bool str_is_digit(u8 c) { return c >= '0' && c <= '9'; }

// At the end `current` becomes 0, which is no space, digit or hexadecimal digit, so the reading
// loops stop there without a bounds check of their own.
static void str_advance(str_scanner_t* s) {
  if (s->position < s->length) ++s->position;
  s->current = s->position < s->length ? (u8)s->text[s->position] : 0;
}

static void str_skip_space(str_scanner_t* s) {
  while (str_is_space(s->current)) str_advance(s);
}

// Values of hexadecimal digits, -1 for any other character.
static i32 str_hex_value(u8 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Integers wrap modulo 2^32 when the digits do not fit.
static bool str_read_int(str_scanner_t* s, i32* out) {
  str_skip_space(s);
  bool negative = s->current == '-';
  if (negative) str_advance(s);
  if (!str_is_digit(s->current)) return false;
  // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1, and "-2147483648" is
  // negated without signed overflow.
  u32 value = 0;
  for (; str_is_digit(s->current); str_advance(s)) value = value * 10 + (u32)(s->current - '0');
  *out = (i32)(negative ? 0u - value : value);
  return true;
}

static bool str_read_hex(str_scanner_t* s, u32* out) {
  str_skip_space(s);
  if (!str_is_digit(s->current)) return false;
  u32 value = 0;
  // Digits beyond eight push the oldest ones out: "123456789" gives 0x23456789.
  for (i32 digit; (digit = str_hex_value(s->current)) >= 0; str_advance(s)) value = value * 16 + (u32)digit;
  *out = value;
  return true;
}

bool str_read_float(str_scanner_t* s, f32* out) {
  str_skip_space(s);
  bool negative = s->current == '-';
  if (negative) str_advance(s);
  if (!str_is_digit(s->current) && s->current != '.') return false;
  f64 value = 0.0;
  for (; str_is_digit(s->current); str_advance(s)) value = value * 10.0 + (s->current - '0');
  if (s->current == '.') {
    str_advance(s);
    // `scale` is the weight of the current decimal place: "3.25" goes 3, 3.2, 3.25. A lone "." is
    // accepted as 0.
    f64 scale = 1.0;
    for (; str_is_digit(s->current); str_advance(s)) {
      scale *= 0.1;
      value += (s->current - '0') * scale;
    }
  }
  *out = (f32)(negative ? -value : value);
  return true;
}

// Copies the run of non-white-space characters, cut to capacity - 1; a
// capacity of 0 consumes the run and writes nothing.
static bool str_read_word(str_scanner_t* s, char* dst, u32 capacity) {
  str_skip_space(s);
  i32 start = s->position;
  while (s->current != 0 && !str_is_space(s->current)) str_advance(s);
  u32 length = (u32)(s->position - start);
  if (length == 0) return false;
  if (capacity > 0) {
    // The scanner has already passed the whole word, so a cut one leaves no remainder for the next
    // conversion.
    if (length > capacity - 1) length = capacity - 1;
    memcpy(dst, s->text + start, length);
    dst[length] = '\0';
  }
  return true;
}

// Matches one ordinary character of the format.
static bool str_match(str_scanner_t* s, char c) {
  if ((u8)c != s->current) return false;
  str_advance(s);
  return true;
}

// strchr also finds the terminator, so without the first test a format ending after '%' would be
// read past its end.
static bool str_is_length_modifier(char c) { return c != '\0' && strchr("hljztL", c) != nullptr; }

i32 str_scan_format(const char* text, const char* format, va_list args) {
  str_scanner_t s = {text, (i32)strlen(text), 0, (u8)text[0]};
  const char* f = format;
  i32 stored = 0;
  // Exhausted text ends the scan even if conversions remain: "hp 40/60" with "hp %d/%d%n" returns
  // 2 and leaves the %n target untouched.
  while (*f != '\0' && s.current != 0) {
    if (str_is_space((u8)*f)) {
      str_skip_space(&s);
      ++f;
      continue;
    }
    if (*f != '%') {
      if (!str_match(&s, *f)) break;
      ++f;
      continue;
    }

    // '*', a width and length modifiers are read and have no effect.
    ++f;
    // The argument types stay the same: "%*d" still consumes an i32* and "%ld" still stores 32
    // bits.
    if (*f == '*') ++f;
    while (str_is_digit((u8)*f)) ++f;
    while (str_is_length_modifier(*f)) ++f;

    char conversion = *f;
    if (conversion == '\0') break;
    ++f;
    bool ok = true;
    switch (conversion) {
      case 'd': {
        i32 value;
        ok = str_read_int(&s, &value);
        // The pointer is fetched only on success; a failure ends the scan, so the argument list
        // cannot fall out of step.
        if (ok) *va_arg(args, i32*) = value;
        break;
      }
      case 'x': {
        u32 value;
        ok = str_read_hex(&s, &value);
        if (ok) *va_arg(args, u32*) = value;
        break;
      }
      case 'f': {
        f32 value;
        ok = str_read_float(&s, &value);
        if (ok) *va_arg(args, f32*) = value;
        break;
      }
      case 's': {
        char* dst = va_arg(args, char*);
        // The capacity must be passed as a u32; a bare sizeof has another type where size_t is 64
        // bits wide.
        u32 capacity = va_arg(args, u32);
        ok = str_read_word(&s, dst, capacity);
        break;
      }
      case 'n': {
        i32* out = va_arg(args, i32*);
        if (out) *out = s.position;
        break;
      }
      default:  // '%' and any other character match themselves
        // A literal match continues the outer loop and so skips the count below, whereas %n does
        // add to it.
        if (!str_match(&s, conversion)) return stored;
        continue;
    }
    if (!ok) break;
    ++stored;
  }
  return stored;
}

i32 str_scanf(const char* text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  i32 stored = str_scan_format(text, format, args);
  va_end(args);
  return stored;
}
