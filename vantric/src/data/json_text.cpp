// JSON text: tokenizing in one pass over the caller's text (jsmn's rules with
// parent links, in its permissive mode), building the node tree from the
// tokens, reading well-formed text into an empty document in one pass with
// the same outcome, unescaping, the tab-indented writer, and loading and
// saving through the file system.
#include <inttypes.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/hash.h"
#include "data/json.h"
#include "data/json_nodes.h"
#include "fs/fs.h"

// ---- tokenizing ---------------------------------------------------------------------

enum : i32 {
  JSON_SCAN_MALFORMED = -2,
  JSON_SCAN_FULL = -3,  // more tokens than the array holds
};

// What a byte means outside strings.
enum : u8 {
  JSON_BYTE_PRIMITIVE,  // starts or continues a primitive
  JSON_BYTE_BAD,        // outside 32..126: not allowed in a primitive
  JSON_BYTE_BLANK,      // tab, line feed, carriage return, space
  JSON_BYTE_OPEN,
  JSON_BYTE_CLOSE,
  JSON_BYTE_QUOTE,
  JSON_BYTE_COLON,
  JSON_BYTE_COMMA,
  JSON_BYTE_END,  // NUL
};

struct json_byte_table_t {
  u8 kind[256];
  u8 string_stop[256];  // 1 for the bytes a string scan must look at: quote, backslash, NUL
  u8 primitive[256];    // 1 for the bytes that continue a primitive (brackets and quotes do)
  char decoded[256];    // what each short escape's letter decodes to; 0 for the other bytes
  constexpr json_byte_table_t() : kind(), string_stop(), primitive(), decoded() {
    for (int c = 0; c < 256; ++c) kind[c] = c < 32 || c > 126 ? JSON_BYTE_BAD : JSON_BYTE_PRIMITIVE;
    for (u8 c : {'\t', '\n', '\r', ' '}) kind[c] = JSON_BYTE_BLANK;
    kind[(u8)'{'] = kind[(u8)'['] = JSON_BYTE_OPEN;
    kind[(u8)'}'] = kind[(u8)']'] = JSON_BYTE_CLOSE;
    kind[(u8)'"'] = JSON_BYTE_QUOTE;
    kind[(u8)':'] = JSON_BYTE_COLON;
    kind[(u8)','] = JSON_BYTE_COMMA;
    kind[0] = JSON_BYTE_END;
    string_stop[(u8)'"'] = string_stop[(u8)'\\'] = string_stop[0] = 1;
    for (int c = 0; c < 256; ++c) {
      primitive[c] = kind[c] == JSON_BYTE_PRIMITIVE || kind[c] == JSON_BYTE_OPEN || kind[c] == JSON_BYTE_QUOTE;
    }
    const char letters[] = "\"/\\bfnrt";
    const char values[] = "\"/\\\b\f\n\r\t";
    for (int i = 0; letters[i]; ++i) decoded[(u8)letters[i]] = values[i];
  }
};
static constexpr json_byte_table_t JSON_BYTES;

static bool json_is_hex(u8 c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The searches below look at 16 bytes at a time while that many are left,
// then at one byte at a time; they never read at or past `length`.

// The first position from `pos` that does not hold a blank. Most often there
// is none, or a line break and its indentation, whose varying length a loop
// over bytes would mispredict at its end: one 16-byte look covers it.
static inline u32 json_skip_blanks(const u8* text, u32 pos, u32 length) {
  if (pos >= length || JSON_BYTES.kind[text[pos]] != JSON_BYTE_BLANK) return pos;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t'), line = _mm_set1_epi8('\n'),
                carriage = _mm_set1_epi8('\r');
  for (; pos + 16 <= length; pos += 16) {
    __m128i c = _mm_loadu_si128((const __m128i*)(text + pos));
    __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, space), _mm_cmpeq_epi8(c, tab)),
                                 _mm_or_si128(_mm_cmpeq_epi8(c, line), _mm_cmpeq_epi8(c, carriage)));
    u32 stop = (u32)_mm_movemask_epi8(blank) ^ 0xFFFFu;
    if (stop) return pos + (u32)__builtin_ctz(stop);
  }
#endif
  while (pos < length && JSON_BYTES.kind[text[pos]] == JSON_BYTE_BLANK) ++pos;
  return pos;
}

// The first position from `pos` that holds a quote, a backslash or a NUL.
static inline u32 json_find_string_stop(const u8* text, u32 pos, u32 length) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), zero = _mm_setzero_si128();
  for (; pos + 16 <= length; pos += 16) {
    __m128i c = _mm_loadu_si128((const __m128i*)(text + pos));
    __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, quote), _mm_cmpeq_epi8(c, backslash)),
                                _mm_cmpeq_epi8(c, zero));
    u32 mask = (u32)_mm_movemask_epi8(stop);
    if (mask) return pos + (u32)__builtin_ctz(mask);
  }
#endif
  while (pos < length && !JSON_BYTES.string_stop[text[pos]]) ++pos;
  return pos;
}

// The first position from `pos` whose byte does not continue a primitive:
// every byte from 33 to 126 but ',', ':', ']' and '}' does.
static inline u32 json_find_primitive_end(const u8* text, u32 pos, u32 length) {
#if defined(__SSE2__)
  const __m128i above = _mm_set1_epi8(32), below = _mm_set1_epi8(127), comma = _mm_set1_epi8(','),
                colon = _mm_set1_epi8(':'), bracket = _mm_set1_epi8(']'), brace = _mm_set1_epi8('}');
  for (; pos + 16 <= length; pos += 16) {
    __m128i c = _mm_loadu_si128((const __m128i*)(text + pos));
    // Signed compares: bytes of 128 and above count as negative, so fall outside.
    __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(c, above), _mm_cmplt_epi8(c, below));
    __m128i separator = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, comma), _mm_cmpeq_epi8(c, colon)),
                                     _mm_or_si128(_mm_cmpeq_epi8(c, bracket), _mm_cmpeq_epi8(c, brace)));
    u32 stop = (u32)_mm_movemask_epi8(_mm_andnot_si128(separator, printable)) ^ 0xFFFFu;
    if (stop) return pos + (u32)__builtin_ctz(stop);
  }
#endif
  while (pos < length && JSON_BYTES.primitive[text[pos]]) ++pos;
  return pos;
}

// The tokenizer's state: jsmn's parser (position, next token, the token new
// ones attach to) and the bracket depth, with what the builder sizes its
// memory from.
struct json_scanner_t {
  const u8* text;
  u32 length;
  u32 pos;
  json_token_t* tokens;
  i32 capacity;
  i32 count;
  i32 super;  // -1 for none
  i32 depth;
  u64 string_bytes;  // every string's length and a NUL: the most their copies take
  i32 values;        // the nodes a build of well-formed text makes (it may make a few more or fewer)
};

// A new token attached to the current super token; null when the array is full.
static inline json_token_t* json_scan_token(json_scanner_t* s, i32 kind, i32 start, i32 end) {
  if (s->count >= s->capacity) return nullptr;
  json_token_t* t = &s->tokens[s->count++];
  *t = {kind, start, end, 0, s->super};
  if (s->super >= 0) {
    json_token_t* parent = &s->tokens[s->super];
    // An element, or a name's first child, becomes a node unless it is a
    // skipped keyword: null anywhere, true and false in arrays.
    const bool element = parent->kind == JSON_TOKEN_ARRAY;
    if (element || (parent->kind == JSON_TOKEN_STRING && parent->size == 0)) {
      const u8 first = s->text[start];
      s->values += kind != JSON_TOKEN_PRIMITIVE || (first != 'n' && (!element || (first != 't' && first != 'f')));
    }
    parent->size++;
  }
  return t;
}

// A string from the quote at s->pos; leaves s->pos on the closing quote.
// Escapes must be one of \" \/ \\ \b \f \n \r \t or \u with four hex digits
// (fewer only where the text ends, inside the string).
static i32 json_scan_string(json_scanner_t* s) {
  const u8* text = s->text;
  const u32 length = s->length;
  const u32 start = s->pos + 1;
  u32 pos = start;
  for (;;) {
    pos = json_find_string_stop(text, pos, length);
    if (pos >= length || text[pos] == '\0') return JSON_SCAN_MALFORMED;  // not closed
    if (text[pos] == '"') break;
    if (pos + 1 < length) {  // a backslash
      ++pos;
      switch (text[pos]) {
        case '"':
        case '/':
        case '\\':
        case 'b':
        case 'f':
        case 'r':
        case 'n':
        case 't':
          break;
        case 'u':
          ++pos;
          for (i32 i = 0; i < 4 && pos < length && text[pos] != '\0'; ++i, ++pos) {
            if (!json_is_hex(text[pos])) return JSON_SCAN_MALFORMED;
          }
          --pos;
          break;
        default:
          return JSON_SCAN_MALFORMED;
      }
    }
    ++pos;
  }
  if (!json_scan_token(s, JSON_TOKEN_STRING, (i32)start, (i32)pos)) return JSON_SCAN_FULL;
  s->string_bytes += pos - start + 1;
  s->pos = pos;
  return 0;
}

// A primitive from s->pos up to the next blank, ',', ':', ']', '}', NUL or the
// end; leaves s->pos on its last byte.
static i32 json_scan_primitive(json_scanner_t* s) {
  const u32 start = s->pos;
  const u32 pos = json_find_primitive_end(s->text, start, s->length);
  if (pos < s->length && JSON_BYTES.kind[s->text[pos]] == JSON_BYTE_BAD) return JSON_SCAN_MALFORMED;
  if (!json_scan_token(s, JSON_TOKEN_PRIMITIVE, (i32)start, (i32)pos)) return JSON_SCAN_FULL;
  s->pos = pos - 1;
  return 0;
}

// A closing bracket: closes the innermost open container above the last
// token, which must be of its kind.
static i32 json_scan_close(json_scanner_t* s, i32 kind) {
  if (s->depth-- == 0) return JSON_SCAN_MALFORMED;  // nothing open
  i32 index = s->count - 1;
  for (;;) {
    json_token_t* t = &s->tokens[index];
    if (t->end == -1) {  // open
      if (t->kind != kind) return JSON_SCAN_MALFORMED;
      t->end = (i32)s->pos + 1;
      s->super = t->parent;
      return 0;
    }
    if (t->parent == -1) return t->kind != kind || s->super == -1 ? JSON_SCAN_MALFORMED : 0;
    index = t->parent;
  }
}

// A comma: a member's value is done, so new tokens attach to the name's parent.
static inline void json_scan_comma(json_scanner_t* s) {
  if (s->super >= 0 && s->tokens[s->super].kind != JSON_TOKEN_ARRAY && s->tokens[s->super].kind != JSON_TOKEN_OBJECT) {
    s->super = s->tokens[s->super].parent;
  }
}

// Tokenizes text[0, length) up to the first NUL into s->tokens. The token
// count; JSON_SCAN_MALFORMED; or JSON_SCAN_FULL.
//
// Behind a string the next byte is most often a colon, and behind a
// primitive or a string a comma; those are taken there, with the blanks
// behind them, as the loop would take them, so that the loop's many-way
// branch mostly sees the bytes that start a token.
static inline i32 json_scan_tokens(json_scanner_t* s) {
  const u8* text = s->text;
  for (u32 pos = json_skip_blanks(text, 0, s->length); pos < s->length;
       pos = json_skip_blanks(text, s->pos + 1, s->length)) {
    s->pos = pos;
    i32 result = 0;
    switch (JSON_BYTES.kind[text[pos]]) {
      case JSON_BYTE_OPEN:
        // The builder and the writer recurse once per level.
        if (++s->depth > JSON_MAX_DEPTH) return JSON_SCAN_MALFORMED;
        if (!json_scan_token(s, text[pos] == '{' ? JSON_TOKEN_OBJECT : JSON_TOKEN_ARRAY, (i32)pos, -1)) {
          return JSON_SCAN_FULL;
        }
        s->super = s->count - 1;
        break;
      case JSON_BYTE_CLOSE:
        result = json_scan_close(s, text[pos] == '}' ? JSON_TOKEN_OBJECT : JSON_TOKEN_ARRAY);
        break;
      case JSON_BYTE_QUOTE:
        result = json_scan_string(s);
        if (result < 0) return result;
        pos = json_skip_blanks(text, s->pos + 1, s->length);
        if (pos < s->length && text[pos] == ':') {
          s->super = s->count - 1;
          s->pos = pos;
          break;
        }
        if (pos < s->length && text[pos] == ',') {
          json_scan_comma(s);
          s->pos = pos;
        }
        break;
      case JSON_BYTE_COLON:
        s->super = s->count - 1;
        break;
      case JSON_BYTE_COMMA:
        json_scan_comma(s);
        break;
      case JSON_BYTE_END:
        s->length = pos;
        break;
      default:  // JSON_BYTE_PRIMITIVE, and JSON_BYTE_BAD, which the primitive refuses
        [[likely]] result = json_scan_primitive(s);
        if (result < 0) return result;
        pos = json_skip_blanks(text, s->pos + 1, s->length);
        if (pos < s->length && text[pos] == ',') {
          json_scan_comma(s);
          s->pos = pos;
        }
        break;
    }
    if (result < 0) return result;
  }
  if (s->depth != 0) return JSON_SCAN_MALFORMED;  // a container left open
  if (s->count == 0) return JSON_SCAN_MALFORMED;  // nothing but blanks and separators
  return s->count;
}

// The scan works on a copy of the scanner that nothing else can reach: the
// stores into the tokens (i32 fields) could otherwise be the scanner's own
// fields as far as the compiler knows, and send every field back to memory.
static i32 json_scan(json_scanner_t* scanner) {
  json_scanner_t s = *scanner;
  const i32 result = json_scan_tokens(&s);
  *scanner = s;
  return result;
}

// Tokenizes `length` bytes of `text` into room for `capacity` tokens.
static json_scanner_t json_tokenize(const char* text, u32 length, json_token_t* tokens, i32 capacity) {
  json_scanner_t s = {(const u8*)text, length, 0, tokens, capacity, 0, -1, 0, 0, 0};
  s.count = json_scan(&s);
  return s;
}

void json_token_doc_release(json_token_doc_t* tokens) {
  if (!tokens) return;
  if (tokens->block) allocator_free(tokens->allocator, tokens->block);
  allocator_t* allocator = tokens->allocator;
  *tokens = {};
  tokens->allocator = allocator;
}

i32 json_parse(json_token_doc_t* tokens, const char* text, u32 length) {
  if (!tokens || !text || length == 0) return -2;
  json_token_doc_release(tokens);

  // A text has no more tokens than bytes: each token starts on a byte of its own.
  u64 block_size = (u64)length * sizeof(json_token_t);
  json_token_t* block =
      block_size <= INT32_MAX ? (json_token_t*)allocator_alloc(tokens->allocator, (i32)block_size, 8) : nullptr;
  if (!block) return -1;
  json_scanner_t s = json_tokenize(text, length, block, (i32)length);
  if (s.count < 0) {
    allocator_free(tokens->allocator, block);
    return -2;
  }
  *tokens = {tokens->allocator, block, text, s.length, block, s.count};
  return 0;
}

// ---- building -----------------------------------------------------------------------

// What the builder reads: the tokens and the text they point into. Tokens
// come in the order of a walk down the tree, so a token's descendants follow
// it directly, and the first token behind them has a parent before it.
struct json_builder_t {
  json_doc_t* doc;
  const json_token_t* tokens;
  i32 count;
  const char* text;
};

// The index behind the descendants of `token`, looked for from `from`, a
// position among them or directly behind them.
static i32 json_subtree_end(const json_builder_t* b, i32 token, i32 from) {
  while (from < b->count && b->tokens[from].parent >= token) ++from;
  return from;
}

// Tokenizes into the document heap's largest free block and gives back what
// the tokens do not use, so the nodes built next have the room they would
// have had beside an array of the exact size. False when the text is
// malformed or its tokens do not fit; *scan tells what was found.
static bool json_doc_tokenize(json_doc_t* doc, const char* text, u32 length, json_scanner_t* scan) {
  u64 capacity = heap_largest_free(doc->heap) / sizeof(json_token_t);
  if (capacity > length) capacity = length;  // a text has no more tokens than bytes
  if (capacity == 0) return false;
  json_token_t* block = (json_token_t*)heap_alloc(doc->heap, capacity * sizeof(json_token_t), 8);
  if (!block) return false;
  *scan = json_tokenize(text, length, block, (i32)capacity);
  if (scan->count < 0) {
    heap_free(doc->heap, block);
    return false;
  }
  heap_shrink(doc->heap, block, (u64)scan->count * sizeof(json_token_t));
  return true;
}

// A number read from text: its nearest f32, and its exact value when the text
// is a plain integer that fits an i64 (else `exact` is 0).
struct json_number_text_t {
  f32 value;
  i64 integer;
  u8 exact;
};

// Powers of ten that a double holds exactly.
static const f64 JSON_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

static bool json_is_digit(char c) { return c >= '0' && c <= '9'; }

// False when the double (a normal float's magnitude) lies exactly halfway
// between two floats: the 29 bits it keeps beyond a float's 23 are then a one
// and zeros, and the number it was rounded from could lie on either side.
static bool json_double_rounds_to_float(f64 value) {
  u64 bits;
  memcpy(&bits, &value, sizeof bits);
  return (bits & 0x1FFFFFFFu) != 0x10000000u;
}

// The forms numbers are written in nearly always, read in one sweep: an
// optional minus, digits, and an optional point and digits, spanning the
// whole of text[0, n), with at most 18 digits for an integer and 15 for a
// fraction. False, with nothing read, for every other text.
//
// Up to 15 digits and a power of ten up to 22 are exact doubles, so one
// division or product gives the double nearest the number. Rounding that to
// a float gives the float nearest the number unless the double lies exactly
// halfway between two floats; those go the long way.
static bool json_read_common_number(const char* text, i32 n, json_number_text_t* number) {
  const bool negative = text[0] == '-';
  i32 i = negative;
  u64 mantissa = 0;
  while (i < n && json_is_digit(text[i])) mantissa = mantissa * 10 + (u64)(text[i++] - '0');
  const i32 whole = i - negative;
  if (whole == 0 || whole > 18) return false;
  if (i == n) {
    const i64 integer = negative ? -(i64)mantissa : (i64)mantissa;
    *number = {integer == 0 && negative ? -0.0f : (f32)integer, integer, 1};
    return true;
  }
  if (text[i] != '.') return false;
  const i32 point = ++i;
  while (i < n && json_is_digit(text[i])) mantissa = mantissa * 10 + (u64)(text[i++] - '0');
  const i32 scale = i - point;
  if (i < n || scale == 0 || whole + scale > 15) return false;
  const f64 value = (f64)mantissa / JSON_POWERS_OF_TEN[scale];
  if (!json_double_rounds_to_float(value)) return false;
  *number = {negative ? -(f32)value : (f32)value, 0, 0};
  return true;
}

// The longest prefix of text[0, n) that forms a decimal floating-point
// number, rounded to the nearest float; 0 when there is none. A prefix
// without a fraction or an exponent keeps its exact integer beside the float,
// which is exact only up to 2^24.
static json_number_text_t json_read_number(const char* text, i32 n) {
  json_number_text_t number = {0.0f, 0, 0};
  if (json_read_common_number(text, n, &number)) return number;
  i32 i = 0;
  i32 digits = 0;
  u64 mantissa = 0;  // of the first 19 digits, leading zeros included: all of them when that many or fewer
  i32 scale = 0;     // digits behind the point
  if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
  for (; i < n && json_is_digit(text[i]); ++i, ++digits) {
    if (digits < 19) mantissa = mantissa * 10 + (u64)(text[i] - '0');
  }
  bool plain = digits > 0;
  if (i < n && text[i] == '.') {
    plain = false;
    for (++i; i < n && json_is_digit(text[i]); ++i, ++digits, ++scale) {
      if (digits < 19) mantissa = mantissa * 10 + (u64)(text[i] - '0');
    }
  }
  if (digits == 0) return number;
  i32 exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    i32 j = i + 1;
    const bool below = j < n && text[j] == '-';
    if (j < n && (text[j] == '-' || text[j] == '+')) ++j;
    if (j < n && json_is_digit(text[j])) {
      for (; j < n && json_is_digit(text[j]); ++j) {
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
      }
      if (below) exponent = -exponent;
      i = j;
      plain = false;
    }
  }
  const bool negative = text[0] == '-';
  if (plain && digits <= 18) {
    // The conversion from i64 rounds to the nearest float as reading the
    // digits does; only a negative zero needs its sign.
    i64 integer = negative ? -(i64)mantissa : (i64)mantissa;
    return {integer == 0 && negative ? -0.0f : (f32)integer, integer, 1};
  }
  if (!plain && digits <= 15) {
    // One exact double step, as for the common forms, with the exponent.
    const i32 power = exponent - scale;
    if (mantissa == 0) return {negative ? -0.0f : 0.0f, 0, 0};
    if (power >= -22 && power <= 22) {
      f64 value = (f64)mantissa;
      value = power < 0 ? value / JSON_POWERS_OF_TEN[-power] : value * JSON_POWERS_OF_TEN[power];
      if (json_double_rounds_to_float(value)) return {negative ? -(f32)value : (f32)value, 0, 0};
    }
  }
  // std::from_chars reads exactly, without the locale, and takes no '+'.
  const char* first = text[0] == '+' ? text + 1 : text;
  const char* last = text + i;
  std::from_chars_result read = std::from_chars(first, last, number.value);
  if (read.ec == std::errc::result_out_of_range) {
    // Out of the float's range: infinity or a zero (or the smallest
    // subnormal) as strtof gives it, from a terminated copy.
    char* copy = (char*)malloc((size_t)i + 1);
    if (copy) {
      memcpy(copy, text, (size_t)i);
      copy[i] = '\0';
      number.value = strtof(copy, nullptr);
      free(copy);
    }
  }
  if (plain) {
    i64 integer = 0;
    if (std::from_chars(first, last, integer).ec == std::errc()) number = {number.value, integer, 1};
  }
  return number;
}

// A number node read from text[0, n); -1 when the heap is full.
static i32 json_new_number(json_doc_t* doc, const char* text, i32 n) {
  json_number_text_t number = json_read_number(text, n);
  i32 node = json_node_new(doc, JSON_FLOAT);
  if (node >= 0) doc->nodes[node].number = {number.exact ? number.integer : json_node_truncate(number.value), number.value};
  return node;
}

static bool json_is_keyword(char c) { return c == 't' || c == 'f' || c == 'n'; }

// Copies `length` bytes; names and most strings are short, and copy in two
// overlapping pieces without a call.
static inline void json_copy(char* to, const char* from, i32 length) {
  if (length > 16 && length <= 32) {
    u64 head[2], tail[2];
    memcpy(head, from, sizeof head);
    memcpy(tail, from + length - 16, sizeof tail);
    memcpy(to, head, sizeof head);
    memcpy(to + length - 16, tail, sizeof tail);
  } else if (length >= 8 && length <= 16) {
    u64 head, tail;
    memcpy(&head, from, sizeof head);
    memcpy(&tail, from + length - 8, sizeof tail);
    memcpy(to, &head, sizeof head);
    memcpy(to + length - 8, &tail, sizeof tail);
  } else if (length >= 4 && length < 8) {
    u32 head, tail;
    memcpy(&head, from, sizeof head);
    memcpy(&tail, from + length - 4, sizeof tail);
    memcpy(to, &head, sizeof head);
    memcpy(to + length - 4, &tail, sizeof tail);
  } else if (length > 0 && length < 4) {
    const char first = from[0], middle = from[length / 2], last = from[length - 1];
    to[0] = first;
    to[length / 2] = middle;
    to[length - 1] = last;
  } else {
    memcpy(to, from, (size_t)length);
  }
}

// A string node holding text[0, n), its escapes decoded when `decode` is set
// and every one of them is short (as json_unescape decodes); -1 when the heap is full.
static i32 json_new_text(json_doc_t* doc, const char* text, i32 n, bool decode) {
  i32 length = n;
  // Strings are short: a plain loop finds the first backslash sooner than a call.
  const char* escape = nullptr;
  for (i32 i = 0; decode && i < n; ++i) {
    if (text[i] == '\\') {
      escape = text + i;
      break;
    }
  }
  if (escape) {
    // A token's backslash is always followed by the byte it escapes.
    for (i32 i = (i32)(escape - text); i < n; ++i) {
      if (text[i] != '\\') continue;
      if (!JSON_BYTES.decoded[(u8)text[++i]]) {
        escape = nullptr;
        length = n;
        break;
      }
      --length;
    }
  }
  char* copy = json_node_alloc_text(doc, length);
  if (!copy) return -1;
  if (escape) {
    char* out = copy;
    for (i32 i = 0; i < n; ++i) *out++ = text[i] == '\\' ? JSON_BYTES.decoded[(u8)text[++i]] : text[i];
  } else {
    json_copy(copy, text, length);
  }
  copy[length] = '\0';
  i32 node = json_node_new(doc, JSON_STRING);
  if (node < 0) {
    json_doc_free_text(doc, copy);
    return -1;
  }
  doc->nodes[node].string = {length, copy};
  return node;
}

// A member name: its text, length and hash.
struct json_name_t {
  const char* text;
  i32 length;
  u32 hash;
};

// The name hashes of an object's members, 512 bits of them: a member whose
// bit is clear has no namesake yet, so most members are appended without a
// search through their siblings (with 64 members, 88 in 100).
struct json_name_filter_t {
  u64 bits[8];
};

static void json_filter_add(json_name_filter_t* filter, u32 hash) { filter->bits[(hash >> 6) & 7] |= 1ull << (hash & 63); }

static bool json_filter_may_hold(const json_name_filter_t* filter, u32 hash) {
  return (filter->bits[(hash >> 6) & 7] >> (hash & 63)) & 1;
}

// Attaches a new member node under its name, in place of a member of the same
// name hash as json_doc_object_set_name does; -1 when there is no node.
static i32 json_attach(json_doc_t* doc, i32 object, json_name_filter_t* filter, const json_name_t& name, i32 node) {
  if (node < 0) return -1;
  json_node_t* n = &doc->nodes[node];
  n->hash = name.hash;
  n->name = json_node_alloc_text(doc, name.length);  // attached without a name when the heap is full
  if (n->name) {
    json_copy(n->name, name.text, name.length);
    n->name[name.length] = '\0';
  }
  const i32 old = json_filter_may_hold(filter, name.hash) ? json_doc_object_get_hash(doc, object, name.hash) : -1;
  json_filter_add(filter, name.hash);
  if (old >= 0) {
    json_node_link_after(doc, object, old, node);
    json_doc_free_node(doc, old, false);
  } else {
    json_node_append(doc, object, node);
  }
  return node;
}

static i32 json_build(const json_builder_t* b, i32 token, i32 node);

// Each builder below answers the index behind the subtree it read (a member
// of a string or primitive: the index behind its value, among the name's
// descendants still), or -1 when the heap ran out.

static i32 json_build_member(const json_builder_t* b, i32 object, json_name_filter_t* filter, const json_name_t& name,
                             i32 value) {
  json_doc_t* doc = b->doc;
  const json_token_t* t = &b->tokens[value];
  const char* text = b->text + t->start;
  i32 node = -1;
  switch (t->kind) {
    case JSON_TOKEN_OBJECT:
    case JSON_TOKEN_ARRAY:
      node = json_attach(doc, object, filter, name,
                         json_node_new(doc, t->kind == JSON_TOKEN_OBJECT ? JSON_OBJECT : JSON_ARRAY));
      return node < 0 ? -1 : json_build(b, value, node);
    case JSON_TOKEN_STRING:
      node = json_new_text(doc, text, t->end - t->start, true);
      break;
    case JSON_TOKEN_PRIMITIVE: {
      char first = text[0];  // a primitive is never empty
      if (first == 'n') return value + 1;  // null
      if (json_is_keyword(first)) {
        node = json_node_new(doc, JSON_BOOL);
        if (node >= 0) doc->nodes[node].boolean = first == 't';
      } else {
        node = json_new_number(doc, text, t->end - t->start);
      }
      break;
    }
  }
  return json_attach(doc, object, filter, name, node) < 0 ? -1 : value + 1;
}

// The members of an object: each child of the token is a name, and the name's
// first child its value. A child that is no string is named "[unknown]";
// children from the object's end on (behind a colon after it) are not its.
static i32 json_build_object(const json_builder_t* b, i32 token, i32 object) {
  static const char UNKNOWN[] = "[unknown]";
  static const json_name_t unknown = {UNKNOWN, sizeof UNKNOWN - 1, hash_bytes(0, UNKNOWN, sizeof UNKNOWN - 1)};
  json_doc_t* doc = b->doc;
  json_name_filter_t filter = {};
  for (i32 child = doc->nodes[object].container.first; child >= 0; child = doc->nodes[child].next) {
    json_filter_add(&filter, doc->nodes[child].hash);
  }
  const json_token_t* tokens = b->tokens;
  const i32 end = tokens[token].end;
  i32 name = token + 1;
  while (name < b->count && tokens[name].parent == token) {
    const json_token_t* n = &tokens[name];
    if (n->start >= end) return json_subtree_end(b, token, name);
    i32 next = name + 1;
    if (next < b->count && tokens[next].parent == name) {  // else a name without a value
      json_name_t member = unknown;
      if (n->kind == JSON_TOKEN_STRING) {
        member = {b->text + n->start, n->end - n->start, 0};
        member.hash = hash_bytes(0, member.text, (u32)member.length);
      }
      next = json_build_member(b, object, &filter, member, next);
      if (next < 0) return -1;
    }
    name = json_subtree_end(b, name, next);
  }
  return name;
}

// Appends a new node to `array`; -1 when it could not be made.
static i32 json_append(json_doc_t* doc, i32 array, i32 node) {
  if (node < 0) return -1;
  json_node_append(doc, array, node);
  return node;
}

static i32 json_build_element(const json_builder_t* b, i32 array, i32 element) {
  json_doc_t* doc = b->doc;
  const json_token_t* t = &b->tokens[element];
  const char* text = b->text + t->start;
  i32 node = -1;
  switch (t->kind) {
    case JSON_TOKEN_OBJECT:
    case JSON_TOKEN_ARRAY:
      node = json_append(doc, array, json_node_new(doc, t->kind == JSON_TOKEN_OBJECT ? JSON_OBJECT : JSON_ARRAY));
      return node < 0 ? -1 : json_build(b, element, node);
    case JSON_TOKEN_STRING:
      node = json_new_text(doc, text, t->end - t->start, false);
      break;
    case JSON_TOKEN_PRIMITIVE:
      // true, false and null elements are skipped
      if (json_is_keyword(text[0])) return json_subtree_end(b, element, element + 1);
      node = json_new_number(doc, text, t->end - t->start);
      break;
  }
  return json_append(doc, array, node) < 0 ? -1 : json_subtree_end(b, element, element + 1);
}

static i32 json_build_array(const json_builder_t* b, i32 token, i32 array) {
  const i32 end = b->tokens[token].end;
  i32 e = token + 1;
  while (e < b->count && b->tokens[e].parent == token) {
    if (b->tokens[e].start >= end) return json_subtree_end(b, token, e);
    e = json_build_element(b, array, e);
    if (e < 0) return -1;
  }
  return e;
}

// Fills `node` (an object or array) from the children of `token` of the same kind.
static i32 json_build(const json_builder_t* b, i32 token, i32 node) {
  const json_node_t* n = &b->doc->nodes[node];
  i32 kind = b->tokens[token].kind;
  if (kind == JSON_TOKEN_OBJECT && n->kind == JSON_OBJECT) return json_build_object(b, token, node);
  if (kind == JSON_TOKEN_ARRAY && n->kind == JSON_ARRAY) return json_build_array(b, token, node);
  return -1;
}

// ---- reading in one pass -----------------------------------------------------------

// Most texts are well formed: JSON's strict structure (with any primitive the
// tokenizer takes) whose top level is an object, or a name and an object,
// read into a document holding only its empty root. Those are read in one
// pass that makes the nodes straight from the text, in the order and with
// the same steps as the build from tokens. The pass also counts what the
// tokenizer would have counted (tokens, values, string bytes), and keeps its
// result only when the two passes would certainly have read the whole text
// on this heap; it then leaves the node array at the capacity they would have
// reserved. Anything else (a byte the strict structure does not allow where
// it stands, a text that might not have fit) puts the document back as it
// was and goes the two-pass way, which gives every such text its answer.
//
// Its memory: a text block as long as the text (every string's copy and NUL
// fit in the bytes its quotes span), and, for texts that may hold more nodes
// than the array has, one array with room for as many as there can be (each
// node but the root follows a '[', ',' or ':' of its own) or as the heap has
// room for beside the text block, cut back to the size the two passes would
// reserve once the text is read; a text that needs more nodes than that goes
// the two-pass way. Both are larger than the heap's small bins, so giving
// them back leaves the heap as it was.

enum : u32 {
  JSON_READ_STOP = 0,  // a position of 0: give up and go the two-pass way
};

struct json_reader_t {
  json_doc_t* doc;
  const u8* text;
  u32 length;
  i32 depth;
  i32 tokens;        // the tokens the tokenizer would make
  i32 values;        // its count of the nodes a build makes
  u64 string_bytes;  // every string's length and a NUL
};

// The string whose opening quote is at `pos`, checked as the tokenizer checks
// it: its bytes, and whether it holds a backslash. The position behind the
// closing quote, or JSON_READ_STOP.
static inline u32 json_read_string(json_reader_t* r, u32 pos, json_name_t* out, bool* escaped) {
  const u8* text = r->text;
  const u32 length = r->length;
  const u32 start = pos + 1;
  bool backslash = false;
  for (pos = start;; ++pos) {
    pos = json_find_string_stop(text, pos, length);
    if (pos >= length || text[pos] == '\0') return JSON_READ_STOP;
    if (text[pos] == '"') break;
    backslash = true;
    if (++pos >= length) return JSON_READ_STOP;
    const u8 letter = text[pos];
    if (letter == 'u') {
      if (length - pos <= 4) return JSON_READ_STOP;
      for (i32 i = 1; i <= 4; ++i) {
        if (!json_is_hex(text[pos + i])) return JSON_READ_STOP;
      }
      pos += 4;
    } else if (!JSON_BYTES.decoded[letter]) {
      return JSON_READ_STOP;
    }
  }
  out->text = (const char*)text + start;
  out->length = (i32)(pos - start);
  *escaped = backslash;
  r->tokens++;
  r->string_bytes += pos - start + 1;
  return pos + 1;
}

// Whether a value may end before `pos`: a blank, a comma, a closing bracket
// or the text's end follows it.
static inline bool json_read_value_ends(const json_reader_t* r, u32 pos) {
  if (pos >= r->length) return true;
  const u8 kind = JSON_BYTES.kind[r->text[pos]];
  return kind == JSON_BYTE_BLANK || kind == JSON_BYTE_COMMA || kind == JSON_BYTE_CLOSE;
}

// The primitive at `pos`: the position behind it, when a value may end
// there; else JSON_READ_STOP.
static inline u32 json_read_primitive(json_reader_t* r, u32 pos) {
  const u32 end = json_find_primitive_end(r->text, pos, r->length);
  if (!json_read_value_ends(r, end)) return JSON_READ_STOP;
  r->tokens++;
  return end;
}

// A number node from the primitive at `pos` when it has the common form
// ([-]digits[.digits], read as json_read_common_number reads it) and a value
// may end behind it: its digits are read while its end is looked for (kept
// apart from json_read_common_number, which needs the end first: sharing
// that one costs this read a tenth of its time). The position behind it; JSON_READ_STOP
// when it has another form (nothing is made then).
static inline u32 json_read_common(json_reader_t* r, u32 pos, i32* node) {
  const u8* text = r->text;
  const u32 length = r->length;
  const u32 start = pos;
  const bool negative = text[pos] == '-';
  pos += negative;
  u64 mantissa = 0;
  u32 digit;
  while (pos < length && (digit = (u32)text[pos] - '0') <= 9) {
    mantissa = mantissa * 10 + digit;
    ++pos;
  }
  const u32 whole = pos - start - negative;
  if (whole == 0 || whole > 18) return JSON_READ_STOP;
  json_number_t number;
  if (pos < length && text[pos] == '.') {
    const u32 point = ++pos;
    while (pos < length && (digit = (u32)text[pos] - '0') <= 9) {
      mantissa = mantissa * 10 + digit;
      ++pos;
    }
    const u32 scale = pos - point;
    if (scale == 0 || whole + scale > 15) return JSON_READ_STOP;
    const f64 value = (f64)mantissa / JSON_POWERS_OF_TEN[scale];
    if (!json_double_rounds_to_float(value)) return JSON_READ_STOP;
    const f32 rounded = negative ? -(f32)value : (f32)value;
    number = {json_node_truncate(rounded), rounded};
  } else {
    const i64 integer = negative ? -(i64)mantissa : (i64)mantissa;
    number = {integer, integer == 0 && negative ? -0.0f : (f32)integer};
  }
  if (!json_read_value_ends(r, pos)) return JSON_READ_STOP;
  r->tokens++;
  *node = json_node_new(r->doc, JSON_FLOAT);  // the caller made sure of the room
  r->doc->nodes[*node].number = number;
  return pos;
}

static u32 json_read_object(json_reader_t* r, u32 pos, i32 object);
static u32 json_read_array(json_reader_t* r, u32 pos, i32 array);

// Fills the container `node` (linked already; -1 when it could not be made)
// from its bracket at `pos`. The position behind it or JSON_READ_STOP.
static inline u32 json_read_container(json_reader_t* r, u32 pos, i32 node) {
  if (node < 0) return JSON_READ_STOP;
  return r->text[pos] == '{' ? json_read_object(r, pos, node) : json_read_array(r, pos, node);
}

// The node array has room for one more node (a released one, or a slot).
static inline bool json_read_room(const json_doc_t* doc) { return doc->free_head >= 0 || doc->used < doc->capacity; }

// Behind a member or element ending at `pos` (JSON_READ_STOP: it could not be
// read): with *more, the position of the next one, behind its comma; else the
// position behind the container's `close`, or JSON_READ_STOP.
static inline u32 json_read_next(json_reader_t* r, u32 pos, u8 close, bool* more) {
  *more = false;
  if (pos == JSON_READ_STOP) return JSON_READ_STOP;
  pos = json_skip_blanks(r->text, pos, r->length);
  if (pos >= r->length) return JSON_READ_STOP;
  if (r->text[pos] == ',') {
    *more = true;
    return json_skip_blanks(r->text, pos + 1, r->length);
  }
  if (r->text[pos] != close) return JSON_READ_STOP;
  r->depth--;
  return pos + 1;
}

// The members of the object whose '{' is at `pos`, into the empty `object`.
static u32 json_read_object(json_reader_t* r, u32 pos, i32 object) {
  if (++r->depth > JSON_MAX_DEPTH) return JSON_READ_STOP;
  json_doc_t* doc = r->doc;
  const u8* text = r->text;
  const u32 length = r->length;
  json_name_filter_t filter = {};
  pos = json_skip_blanks(text, pos + 1, length);
  if (pos < length && text[pos] == '}') {
    r->depth--;
    return pos + 1;
  }
  for (;;) {
    if (pos >= length || text[pos] != '"') return JSON_READ_STOP;
    json_name_t name;
    bool escaped;
    pos = json_read_string(r, pos, &name, &escaped);
    if (pos == JSON_READ_STOP) return JSON_READ_STOP;
    pos = json_skip_blanks(text, pos, length);
    if (pos >= length || text[pos] != ':') return JSON_READ_STOP;
    // Most often one space follows the colon: taken here, without the wide look.
    if (++pos < length && text[pos] == ' ') ++pos;
    pos = json_skip_blanks(text, pos, length);
    if (pos >= length || !json_read_room(doc)) return JSON_READ_STOP;
    name.hash = hash_bytes(0, name.text, (u32)name.length);
    const u8 first = text[pos];
    switch (JSON_BYTES.kind[first]) {
      case JSON_BYTE_OPEN: {
        r->tokens++;
        r->values++;
        const i32 node = json_node_new(doc, first == '{' ? JSON_OBJECT : JSON_ARRAY);
        pos = json_read_container(r, pos, json_attach(doc, object, &filter, name, node));
        break;
      }
      case JSON_BYTE_QUOTE: {
        json_name_t value;
        const u32 behind = json_read_string(r, pos, &value, &escaped);
        if (behind == JSON_READ_STOP) return JSON_READ_STOP;
        r->values++;
        const i32 node = json_new_text(doc, value.text, value.length, escaped);
        pos = json_attach(doc, object, &filter, name, node) < 0 ? JSON_READ_STOP : behind;
        break;
      }
      case JSON_BYTE_PRIMITIVE: {
        i32 node;
        u32 behind = json_read_common(r, pos, &node);
        if (behind != JSON_READ_STOP) {
          r->values++;
          pos = json_attach(doc, object, &filter, name, node) < 0 ? JSON_READ_STOP : behind;
          break;
        }
        behind = json_read_primitive(r, pos);
        if (behind == JSON_READ_STOP) return JSON_READ_STOP;
        if (first == 'n') {  // null members are dropped
          pos = behind;
          break;
        }
        r->values++;
        if (first == 't' || first == 'f') {
          node = json_node_new(doc, JSON_BOOL);
          if (node >= 0) doc->nodes[node].boolean = first == 't';
        } else {
          node = json_new_number(doc, (const char*)text + pos, (i32)(behind - pos));
        }
        pos = json_attach(doc, object, &filter, name, node) < 0 ? JSON_READ_STOP : behind;
        break;
      }
      default:
        return JSON_READ_STOP;
    }
    bool more;
    pos = json_read_next(r, pos, '}', &more);
    if (!more) return pos;
  }
}

// The elements of the array whose '[' is at `pos`, into the empty `array`.
static u32 json_read_array(json_reader_t* r, u32 pos, i32 array) {
  if (++r->depth > JSON_MAX_DEPTH) return JSON_READ_STOP;
  json_doc_t* doc = r->doc;
  const u8* text = r->text;
  const u32 length = r->length;
  pos = json_skip_blanks(text, pos + 1, length);
  if (pos < length && text[pos] == ']') {
    r->depth--;
    return pos + 1;
  }
  for (;;) {
    if (pos >= length || !json_read_room(doc)) return JSON_READ_STOP;
    const u8 first = text[pos];
    switch (JSON_BYTES.kind[first]) {
      case JSON_BYTE_OPEN: {
        r->tokens++;
        r->values++;
        const i32 node = json_node_new(doc, first == '{' ? JSON_OBJECT : JSON_ARRAY);
        pos = json_read_container(r, pos, json_append(doc, array, node));
        break;
      }
      case JSON_BYTE_QUOTE: {
        json_name_t value;
        bool escaped;
        const u32 behind = json_read_string(r, pos, &value, &escaped);
        if (behind == JSON_READ_STOP) return JSON_READ_STOP;
        r->values++;
        const i32 node = json_new_text(doc, value.text, value.length, false);  // elements keep their escapes
        pos = json_append(doc, array, node) < 0 ? JSON_READ_STOP : behind;
        break;
      }
      case JSON_BYTE_PRIMITIVE: {
        i32 node;
        u32 behind = json_read_common(r, pos, &node);
        if (behind == JSON_READ_STOP) {
          behind = json_read_primitive(r, pos);
          if (behind == JSON_READ_STOP) return JSON_READ_STOP;
          if (json_is_keyword((char)first)) {  // true, false and null elements are skipped
            pos = behind;
            break;
          }
          node = json_new_number(doc, (const char*)text + pos, (i32)(behind - pos));
        }
        r->values++;
        pos = json_append(doc, array, node) < 0 ? JSON_READ_STOP : behind;
        break;
      }
      default:
        return JSON_READ_STOP;
    }
    bool more;
    pos = json_read_next(r, pos, ']', &more);
    if (!more) return pos;
  }
}

// The whole text into the empty root: an object, or a name and an object,
// with nothing but blanks (up to a NUL) behind it. False to give up.
static bool json_read_text(json_reader_t* r) {
  const u8* text = r->text;
  const u32 length = r->length;
  u32 pos = json_skip_blanks(text, 0, length);
  if (pos < length && text[pos] == '"') {
    json_name_t name;
    bool escaped;
    pos = json_read_string(r, pos, &name, &escaped);
    if (pos == JSON_READ_STOP) return false;
    pos = json_skip_blanks(text, pos, length);
    if (pos >= length || text[pos] != ':') return false;
    pos = json_skip_blanks(text, pos + 1, length);
    r->values++;  // the object is the name's value
  }
  if (pos >= length || text[pos] != '{') return false;
  r->tokens++;
  pos = json_read_object(r, pos, 0);
  if (pos == JSON_READ_STOP) return false;
  pos = json_skip_blanks(text, pos, length);
  return pos >= length || text[pos] == '\0';
}

// Whether the two passes would have read the text whole: its tokens within
// the array they would have had, and room on the heap for the tokens, the
// node array they reserve and the text block together, with a margin for
// block headers and size classes.
static bool json_read_would_fit(const json_reader_t* r, u64 largest_free, i32 count) {
  const u64 tokens = (u64)r->tokens;
  if (tokens > r->length || tokens > largest_free / sizeof(json_token_t)) return false;
  const u64 need = tokens * sizeof(json_token_t) + ((u64)count + (u64)r->values) * sizeof(json_node_t) +
                   sizeof(json_text_block_t) + r->string_bytes;
  return need + need / 8 + 4096 <= largest_free;
}

// Reads `length` bytes of `text` in one pass into `doc`, which holds only its
// empty root. True when read (the result is 0); false with the document and
// its heap as they were.
static bool json_doc_read_once(json_doc_t* doc, const char* text, u32 length) {
  const u64 largest_free = heap_largest_free(doc->heap);
  const i32 count = doc->count;
  const i32 capacity = doc->capacity;
  json_node_t* const nodes = doc->nodes;
  const json_node_t root = nodes[0];
  if (!json_doc_open_text(doc, length > 512 ? length : 512)) return false;
  // Every node but the root follows a byte of its own; the array takes as
  // many of those as the heap has room for beside the text block.
  u64 most = (u64)length / 2 + 2;
  const u64 room = heap_largest_free(doc->heap) / sizeof(json_node_t);
  if (most > room) most = room;
  json_node_t* grown = nullptr;
  if (most > (u64)capacity) {
    grown = (json_node_t*)heap_alloc(doc->heap, most * sizeof(json_node_t), 8);
    if (grown) {
      memcpy(grown, nodes, (size_t)doc->used * sizeof(json_node_t));
      doc->nodes = grown;
      doc->capacity = (i32)most;
    }
  }
  json_reader_t r = {doc, (const u8*)text, length, 0, 0, 0, 0};
  if (json_read_text(&r) && json_read_would_fit(&r, largest_free, count)) {
    json_doc_close_text(doc);
    // The capacity the two passes reserve: room for the values beside what was there.
    const i64 reserved = (i64)count + r.values;
    if (grown && reserved > capacity) {
      // Members read again under the same name reuse released nodes, so the
      // array may hold fewer than the values: it then grows like the two passes'.
      if (reserved <= doc->capacity) {
        heap_shrink(doc->heap, grown, (u64)reserved * sizeof(json_node_t));
        doc->capacity = (i32)reserved;
      } else {
        json_doc_reserve(doc, (i32)reserved);
      }
      heap_free(doc->heap, nodes);
    } else if (grown) {
      memcpy(nodes, grown, (size_t)doc->used * sizeof(json_node_t));
      doc->nodes = nodes;
      doc->capacity = capacity;
      heap_free(doc->heap, grown);
    } else if (reserved > capacity) {
      json_doc_reserve(doc, (i32)reserved);
    }
    return true;
  }
  // Back as it was: the nodes made are dropped with their texts, which all
  // sit in the open block.
  if (grown) heap_free(doc->heap, grown);
  doc->nodes = nodes;
  doc->capacity = capacity;
  doc->used = doc->count = count;
  doc->free_head = -1;
  nodes[0] = root;
  doc->text_blocks->live = 0;
  json_doc_close_text(doc);
  return false;
}

i32 json_doc_parse(json_doc_t* doc, const char* text, i32 length) {
  if (!doc || !text) return -1;
  u32 size = length > 0 ? (u32)length : (u32)strnlen(text, INT32_MAX);
  if (size == 0) return -1;
  const bool empty = doc->used == 1 && doc->count == 1 && doc->free_head < 0 && !doc->text_next &&
                     doc->nodes[0].kind == JSON_OBJECT && doc->nodes[0].container.count == 0;
  if (empty && json_doc_read_once(doc, text, size)) return 0;

  json_scanner_t scan;
  if (!json_doc_tokenize(doc, text, size, &scan)) return -1;

  // An object, or a name whose value is an object (the name is ignored).
  const json_token_t* t = scan.tokens;
  i32 top = -1;
  if (t[0].kind == JSON_TOKEN_OBJECT) {
    top = 0;
  } else if (scan.count > 1 && t[0].kind == JSON_TOKEN_STRING && t[1].kind == JSON_TOKEN_OBJECT && t[1].parent == 0) {
    top = 1;
  }
  i32 result = -1;
  if (top >= 0) {
    // The nodes in one array of the size they need, and the names and strings
    // cut from one block; where the heap has no room for either, they come
    // as they are needed.
    json_doc_reserve(doc, doc->count + scan.values);
    json_doc_open_text(doc, scan.string_bytes);
    const json_builder_t builder = {doc, t, scan.count, text};
    result = json_build(&builder, top, 0) < 0 ? 1 : 0;
    json_doc_close_text(doc);
  }
  heap_free(doc->heap, scan.tokens);
  return result;
}

const char* json_unescape(const char* text) {
  if (!text || !strchr(text, '\\')) return text;
  size_t length = 0;
  for (const char* p = text; *p; ++p, ++length) {
    if (*p == '\\' && !JSON_BYTES.decoded[(u8)*++p]) return text;  // a trailing backslash too
  }
  char* copy = (char*)malloc(length + 1);
  if (!copy) return text;
  char* out = copy;
  for (const char* p = text; *p; ++p) {
    *out++ = *p == '\\' ? JSON_BYTES.decoded[(u8)*++p] : *p;
  }
  *out = '\0';
  return copy;
}

// ---- writing ------------------------------------------------------------------------

static void json_put(json_writer_t* w, const char* bytes, i32 length) {
  if (w->overflowed) return;
  i32 room = w->capacity - w->position;
  if (length > room) {
    memcpy(w->buffer + w->position, bytes, (size_t)room);
    w->position = w->capacity;
    w->overflowed = 1;
    return;
  }
  memcpy(w->buffer + w->position, bytes, (size_t)length);
  w->position += length;
}

static void json_put_text(json_writer_t* w, const char* text) { json_put(w, text, (i32)strlen(text)); }

// Tabs never take the last byte; one that would ends the text there.
static void json_put_tabs(json_writer_t* w, i32 count) {
  for (i32 i = 0; i < count && !w->overflowed; ++i) {
    if (w->position >= w->capacity - 1) {
      w->position = w->capacity;
      w->overflowed = 1;
      return;
    }
    w->buffer[w->position++] = '\t';
  }
}

// Whole numbers below 2^24 print as integers, and so does a number whose
// integer converts exactly to its float (a whole number above 2^24 read from
// text keeps its exact digits that way); every other float prints as the first
// of %.6g to %.9g that reads back as the same f32, which is the shortest form
// for normal floats (six digits round-trip whenever fewer do; nine always do).
// Infinities print as a number that overflows back to them.
static i32 json_format_number(char* out, i32 capacity, const json_number_t& number) {
  const f32 value = number.value;
  if (fabsf(value) < 16777216.0f && value == (f32)(i32)value && !(value == 0 && signbit(value))) {
    return snprintf(out, (size_t)capacity, "%d", (i32)value);
  }
  if (!isnan(value) && !isinf(value) && (f32)number.integer == value && value != 0) {
    return snprintf(out, (size_t)capacity, "%" PRId64, (int64_t)number.integer);
  }
  if (isinf(value)) return snprintf(out, (size_t)capacity, "%s", value < 0 ? "-1e39" : "1e39");
  i32 length = 0;
  for (i32 precision = 6; precision <= 9; ++precision) {
    length = snprintf(out, (size_t)capacity, "%.*g", precision, (double)value);
    f32 back = strtof(out, nullptr);
    if (memcmp(&back, &value, sizeof value) == 0) break;
  }
  return length;
}

// The letter of the short escape of each byte below 32; 0 where it has none.
static const char JSON_SHORT_ESCAPES[32] = {0, 0, 0, 0, 0, 0, 0, 0, 'b', 't', 'n', 0, 'f', 'r'};

// Member strings: quote and backslash escaped, short escapes for 8, 9, 10, 12
// and 13, \u00XX for the other bytes below 32; everything else as is.
static void json_put_escaped(json_writer_t* w, const char* text) {
  const char* run = text;
  for (const char* p = text;; ++p) {
    u8 c = (u8)*p;
    if (c >= 32 && c != '"' && c != '\\') continue;
    json_put(w, run, (i32)(p - run));
    if (c == '\0') return;
    char escape[8] = {'\\', (char)c};
    i32 length = 2;
    if (c < 32 && JSON_SHORT_ESCAPES[c]) {
      escape[1] = JSON_SHORT_ESCAPES[c];
    } else if (c < 32) {
      length = 1 + snprintf(escape + 1, sizeof escape - 1, "u%04x", c);
    }
    json_put(w, escape, length);
    run = p + 1;
  }
}

// A member name as stored, without escaping.
static void json_put_name(json_writer_t* w, const char* name) {
  json_put(w, "\"", 1);
  json_put_text(w, name);
  json_put(w, "\": ", 3);
}

static void json_write_value(const json_node_t* node, bool in_object, json_writer_t* w) {
  char number[32];
  switch (node->kind) {
    case JSON_BOOL:
      json_put_text(w, node->boolean ? "true" : "false");
      break;
    case JSON_FLOAT:
      json_put(w, number, json_format_number(number, sizeof number, node->number));
      break;
    case JSON_INT:
      json_put(w, number, snprintf(number, sizeof number, "%d", (i32)(u32)(u64)node->number.integer));
      break;
    case JSON_STRING:
      json_put(w, "\"", 1);
      if (in_object) {
        json_put_escaped(w, node->string.text);
      } else {
        json_put_text(w, node->string.text);
      }
      json_put(w, "\"", 1);
      break;
  }
}

void json_doc_write_node(const json_doc_t* doc, json_writer_t* w, i32 index) {
  const json_node_t* node = json_doc_node(doc, index);
  if (!w || !node || (node->kind != JSON_OBJECT && node->kind != JSON_ARRAY)) return;
  const bool object = node->kind == JSON_OBJECT;
  const i32 level = w->indent;

  json_put_tabs(w, level);
  if (node->name) json_put_name(w, node->name);
  json_put(w, object ? "{\n" : "[\n", 2);

  if (node->container.first >= 0) {
    w->indent = level + 1;
    for (i32 child = node->container.first; child >= 0; child = doc->nodes[child].next) {
      const json_node_t* c = &doc->nodes[child];
      if (c->kind == JSON_OBJECT || c->kind == JSON_ARRAY) {
        json_doc_write_node(doc, w, child);
      } else {
        json_put_tabs(w, level + 1);
        if (object) json_put_name(w, c->name ? c->name : "");
        json_write_value(c, object, w);
      }
      json_put(w, ",\n", 2);
    }
    if (!w->overflowed) w->position -= 2;  // the last ",\n"
    w->indent = level;
  }

  json_put(w, "\n", 1);
  json_put_tabs(w, level);
  json_put(w, object ? "}" : "]", 1);
}

i32 json_doc_write(const json_doc_t* doc, char* buffer, i32 capacity) {
  if (!buffer || capacity <= 0) return 0;
  json_writer_t w = {buffer, 0, capacity, 0, 0};
  json_doc_write_node(doc, &w, 0);
  if (w.position < capacity) {
    buffer[w.position] = '\0';
    return w.position + 1;
  }
  return w.position;
}

// ---- files --------------------------------------------------------------------------

i32 json_doc_save_file(json_ref_t* holder, const char* path) {
  allocator_t* allocator = fs_allocator();
  if (!holder || !holder->doc || !path || !allocator) return -1;
  char* buffer = (char*)allocator_alloc(allocator, JSON_SAVE_BUFFER_SIZE, 8);
  if (!buffer) return -1;
  json_writer_t w = {buffer, 0, JSON_SAVE_BUFFER_SIZE, 0, 0};
  json_doc_write_node(holder->doc, &w, 0);

  i32 result = -1;
  if (w.position > 0 && w.position < w.capacity) {  // room for the NUL: the whole text fitted
    u32 file = fs_open(path, FS_WRITE);
    if (file) {
      if (fs_write(file, buffer, (u64)w.position) == (u64)w.position) result = 0;
      fs_close(file);
    }
  }
  allocator_free(allocator, buffer);
  return result;
}

i32 json_doc_load_file(json_ref_t* holder, const char* path) {
  if (!holder || !holder->doc || !path) return -1;
  json_doc_t* doc = holder->doc;
  u32 file = fs_open(path, FS_READ);
  if (!file) return -1;
  i64 size = fs_size(file);
  // One byte more than the file, so that even an empty file reads as a terminated text.
  char* text = size >= 0 && size < INT32_MAX ? (char*)heap_alloc(doc->heap, (u64)size + 1, 1) : nullptr;
  if (!text || (size > 0 && fs_read(file, text, (u64)size) != (u64)size)) {
    heap_free(doc->heap, text);
    fs_close(file);
    return -1;
  }
  fs_close(file);
  text[size] = '\0';
  i32 result = json_doc_parse(doc, text, (i32)size);
  heap_free(doc->heap, text);
  return result;
}
