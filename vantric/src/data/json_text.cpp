// JSON text: tokenizing (a counting pass, then jsmn with parent links over a
// private copy), building the node tree from the tokens, unescaping, the
// tab-indented writer, and loading and saving through the file system.
#include <inttypes.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <system_error>

#include "data/json.h"
#include "fs/fs.h"

#define JSMN_PARENT_LINKS
#define JSMN_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <jsmn.h>
#pragma GCC diagnostic pop

static_assert(sizeof(json_token_t) == sizeof(jsmntok_t), "the token array is jsmn's");
static_assert(JSON_TOKEN_OBJECT == (i32)JSMN_OBJECT && JSON_TOKEN_ARRAY == (i32)JSMN_ARRAY &&
                  JSON_TOKEN_STRING == (i32)JSMN_STRING && JSON_TOKEN_PRIMITIVE == (i32)JSMN_PRIMITIVE,
              "token kinds are jsmn's");

// ---- tokenizing ---------------------------------------------------------------------

static bool json_ends_primitive(u8 c) {
  return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' || c == ':' || c == ']' || c == '}';
}

// Counts the tokens jsmn makes of text[0, length) up to the first NUL, and
// sets *scanned to where the scan stopped. -1 for a bad string or primitive
// byte, a closing bracket with nothing open, or nesting deeper than
// JSON_MAX_DEPTH (the builder and writer recurse once per level).
static i32 json_count_tokens(const char* text, u32 length, u32* scanned) {
  i32 count = 0;
  i32 depth = 0;
  u32 pos = 0;
  for (; pos < length && text[pos] != '\0'; ++pos) {
    switch (text[pos]) {
      case '{':
      case '[':
        if (++depth > JSON_MAX_DEPTH) return -1;
        ++count;
        break;
      case '}':
      case ']':
        if (depth-- == 0) return -1;
        break;
      case '"': {
        jsmn_parser parser;
        jsmn_init(&parser);
        parser.pos = pos;
        if (jsmn_parse_string(&parser, text, length, nullptr, 0) < 0) return -1;
        pos = parser.pos;  // the closing quote
        ++count;
        break;
      }
      case '\t':
      case '\n':
      case '\r':
      case ' ':
      case ',':
      case ':':
        break;
      default:
        for (; pos < length && !json_ends_primitive((u8)text[pos]); ++pos) {
          if ((u8)text[pos] < 32 || (u8)text[pos] > 126) return -1;
        }
        --pos;  // the loop steps onto the delimiter
        ++count;
        break;
    }
  }
  *scanned = pos;
  return count;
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

  u32 scanned = 0;
  i32 count = json_count_tokens(text, length, &scanned);
  if (count <= 0) return -2;

  // The copy and its NUL, then the tokens on a 4-byte boundary.
  u64 tokens_offset = ((u64)scanned + 1 + 3) & ~(u64)3;
  u64 block_size = (tokens_offset + (u64)count * sizeof(json_token_t) + 7) & ~(u64)7;
  if (block_size > INT32_MAX) return -1;
  char* block = (char*)allocator_alloc(tokens->allocator, (i32)block_size, 8);
  if (!block) return -1;
  memcpy(block, text, scanned);
  block[scanned] = '\0';

  tokens->block = block;
  tokens->text = block;
  tokens->length = scanned;
  tokens->tokens = (json_token_t*)(block + tokens_offset);
  tokens->count = count;

  jsmn_parser parser;
  jsmn_init(&parser);
  int made = jsmn_parse(&parser, block, scanned, (jsmntok_t*)tokens->tokens, (unsigned)count);
  if (made != count) {
    json_token_doc_release(tokens);
    return -2;
  }
  return 0;
}

// ---- building -----------------------------------------------------------------------

// The next child of `parent` after token `after`, or -1. Tokens come in text
// order, so the scan ends at the first token that starts behind the parent.
static i32 json_next_child(const json_token_doc_t* tokens, i32 parent, i32 after) {
  const i32 end = tokens->tokens[parent].end;
  for (i32 i = after + 1; i < tokens->count; ++i) {
    const json_token_t* t = &tokens->tokens[i];
    if (t->start >= end) return -1;
    if (t->parent == parent) return i;
  }
  return -1;
}

// A string or primitive's text, terminated in place; null for a span outside the copy.
static char* json_token_text(json_token_doc_t* tokens, i32 token) {
  const json_token_t* t = &tokens->tokens[token];
  if (t->start < 0 || t->end < t->start || (u32)t->end > tokens->length) return nullptr;
  tokens->text[t->end] = '\0';
  return tokens->text + t->start;
}

static bool json_is_digit(char c) { return c >= '0' && c <= '9'; }

// A number read from text: its nearest f32, and its exact value when the text
// is a plain integer that fits an i64 (else `exact` is 0).
struct json_number_text_t {
  f32 value;
  i64 integer;
  u8 exact;
};

// The longest prefix of `text` that forms a decimal floating-point number; 0
// when there is none. A prefix without a fraction or an exponent keeps its
// exact integer beside the float, which is exact only up to 2^24.
static json_number_text_t json_read_number(char* text) {
  json_number_text_t number = {0.0f, 0, 0};
  i32 i = 0;
  i32 digits = 0;
  if (text[i] == '-' || text[i] == '+') ++i;
  for (; json_is_digit(text[i]); ++i) ++digits;
  bool plain = digits > 0;
  if (text[i] == '.') {
    plain = false;
    for (++i; json_is_digit(text[i]); ++i) ++digits;
  }
  if (digits == 0) return number;
  if (text[i] == 'e' || text[i] == 'E') {
    i32 j = i + 1;
    if (text[j] == '-' || text[j] == '+') ++j;
    if (json_is_digit(text[j])) {
      while (json_is_digit(text[j])) ++j;
      i = j;
      plain = false;
    }
  }
  // std::from_chars reads exactly, without the locale, and takes no '+'.
  const char* first = text[0] == '+' ? text + 1 : text;
  const char* last = text + i;
  std::from_chars_result read = std::from_chars(first, last, number.value);
  if (read.ec == std::errc::result_out_of_range) {
    // Out of the float's range: infinity or a zero (or the smallest
    // subnormal) as strtof gives it.
    char behind = text[i];
    text[i] = '\0';
    number.value = strtof(text, nullptr);
    text[i] = behind;
  }
  if (plain) {
    i64 integer = 0;
    if (std::from_chars(first, last, integer).ec == std::errc()) number = {number.value, integer, 1};
  }
  return number;
}

// Gives a number node read from text its exact integer, when it has one.
static i32 json_keep_integer(json_doc_t* doc, i32 node, const json_number_text_t& number) {
  if (node >= 0 && number.exact) doc->nodes[node].number.integer = number.integer;
  return node;
}

static bool json_is_keyword(const char* text) { return text[0] == 't' || text[0] == 'f' || text[0] == 'n'; }

static i32 json_build_member(json_doc_t* doc, json_token_doc_t* tokens, i32 object, const char* name, i32 value) {
  switch (tokens->tokens[value].kind) {
    case JSON_TOKEN_OBJECT: {
      i32 child = json_doc_object_add_object(doc, object, name);
      return child < 0 ? -1 : json_doc_build(doc, tokens, value, child);
    }
    case JSON_TOKEN_ARRAY: {
      i32 child = json_doc_object_add_array(doc, object, name);
      return child < 0 ? -1 : json_doc_build(doc, tokens, value, child);
    }
    case JSON_TOKEN_STRING: {
      const char* text = json_token_text(tokens, value);
      if (!text) return -1;
      const char* decoded = json_unescape(text);
      i32 result = json_doc_object_set_string(doc, object, name, decoded);
      if (decoded != text) free((void*)decoded);
      return result < 0 ? -1 : 0;
    }
    case JSON_TOKEN_PRIMITIVE: {
      char* text = json_token_text(tokens, value);
      if (!text) return -1;
      if (text[0] == 'n') return 0;  // null
      if (json_is_keyword(text)) return json_doc_object_set_bool(doc, object, name, text[0] == 't') < 0 ? -1 : 0;
      json_number_text_t number = json_read_number(text);
      i32 node = json_doc_object_set_float(doc, object, name, number.value);
      return json_keep_integer(doc, node, number) < 0 ? -1 : 0;
    }
  }
  return -1;
}

static i32 json_build_object(json_doc_t* doc, json_token_doc_t* tokens, i32 token, i32 object) {
  for (i32 name = json_next_child(tokens, token, token); name >= 0; name = json_next_child(tokens, token, name)) {
    i32 value = name + 1;  // a name's first child follows it directly
    if (value >= tokens->count || tokens->tokens[value].parent != name) continue;  // a name without a value
    const char* text = tokens->tokens[name].kind == JSON_TOKEN_STRING ? json_token_text(tokens, name) : nullptr;
    if (json_build_member(doc, tokens, object, text ? text : "[unknown]", value) < 0) return -1;
  }
  return 0;
}

static i32 json_build_element(json_doc_t* doc, json_token_doc_t* tokens, i32 array, i32 element) {
  switch (tokens->tokens[element].kind) {
    case JSON_TOKEN_OBJECT: {
      i32 child = json_doc_array_add_object(doc, array);
      return child < 0 ? -1 : json_doc_build(doc, tokens, element, child);
    }
    case JSON_TOKEN_ARRAY: {
      i32 child = json_doc_new_array(doc);
      if (child < 0) return -1;
      json_doc_array_insert(doc, array, INT32_MAX, child);
      return json_doc_build(doc, tokens, element, child);
    }
    case JSON_TOKEN_STRING: {
      const char* text = json_token_text(tokens, element);
      i32 child = text ? json_doc_new_string(doc, text) : -1;
      if (child < 0) return -1;
      json_doc_array_insert(doc, array, INT32_MAX, child);
      return 0;
    }
    case JSON_TOKEN_PRIMITIVE: {
      char* text = json_token_text(tokens, element);
      if (!text) return -1;
      if (json_is_keyword(text)) return 0;  // true, false and null elements are skipped
      json_number_text_t number = json_read_number(text);
      i32 node = json_doc_array_push_float(doc, array, number.value);
      return json_keep_integer(doc, node, number) < 0 ? -1 : 0;
    }
  }
  return -1;
}

static i32 json_build_array(json_doc_t* doc, json_token_doc_t* tokens, i32 token, i32 array) {
  for (i32 e = json_next_child(tokens, token, token); e >= 0; e = json_next_child(tokens, token, e)) {
    if (json_build_element(doc, tokens, array, e) < 0) return -1;
  }
  return 0;
}

i32 json_doc_build(json_doc_t* doc, json_token_doc_t* tokens, i32 token, i32 node) {
  if (!doc || !tokens || !tokens->tokens || token < 0 || token >= tokens->count) return -1;
  const json_node_t* n = json_doc_node(doc, node);
  if (!n) return -1;
  i32 kind = tokens->tokens[token].kind;
  if (kind == JSON_TOKEN_OBJECT && n->kind == JSON_OBJECT) return json_build_object(doc, tokens, token, node);
  if (kind == JSON_TOKEN_ARRAY && n->kind == JSON_ARRAY) return json_build_array(doc, tokens, token, node);
  return -1;
}

i32 json_doc_parse(json_doc_t* doc, const char* text, i32 length) {
  if (!doc || !text) return -1;
  u32 size = length > 0 ? (u32)length : (u32)strnlen(text, INT32_MAX);
  json_token_doc_t tokens = {};
  tokens.allocator = &doc->heap_allocator;
  if (json_parse(&tokens, text, size) != 0) return -1;

  // An object, or a name whose value is an object (the name is ignored).
  const json_token_t* t = tokens.tokens;
  i32 top = -1;
  if (t[0].kind == JSON_TOKEN_OBJECT) {
    top = 0;
  } else if (tokens.count > 1 && t[0].kind == JSON_TOKEN_STRING && t[1].kind == JSON_TOKEN_OBJECT && t[1].parent == 0) {
    top = 1;
  }
  i32 result = -1;
  if (top >= 0) result = json_doc_build(doc, &tokens, top, 0) < 0 ? 1 : 0;
  json_token_doc_release(&tokens);
  return result;
}

const char* json_unescape(const char* text) {
  if (!text || !strchr(text, '\\')) return text;
  static const char SHORT[] = "\"/\\bfnrt";
  static const char DECODED[] = "\"/\\\b\f\n\r\t";
  size_t length = 0;
  for (const char* p = text; *p; ++p, ++length) {
    if (*p == '\\' && (*++p == '\0' || !strchr(SHORT, *p))) return text;
  }
  char* copy = (char*)malloc(length + 1);
  if (!copy) return text;
  char* out = copy;
  for (const char* p = text; *p; ++p) {
    *out++ = *p == '\\' ? DECODED[strchr(SHORT, *++p) - SHORT] : *p;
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
