/*
 * Checks the way from JSON text to a document and back: the tokenizer, the parser that builds
 * nodes, the writer, and loading and saving through mounted devices. Results are compared with
 * fixed expectations or with a second source: strtof for numbers, jsmn for tokens, and the
 * parser's own other path for whole trees. json_doc_parse returns 0 for success, -1 for rejected
 * text that changes nothing and 1 when the heap ran out part way. Round-trip tests rely on
 * write_text for the full output and on expect_same_tree for a node by node comparison.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/json.h"
#include "fs/dir_device.h"

#define JSMN_PARENT_LINKS
#define JSMN_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <jsmn.h>
#pragma GCC diagnostic pop
#include "fs/fs.h"
#include "memory_device.h"
#include "temp_dir.h"

namespace {

// The whole text of a document as json_doc_write produces it.
std::string write_text(const json_doc_t* doc) {
  std::vector<char> buffer(1 << 20);
  i32 n = json_doc_write(doc, buffer.data(), (i32)buffer.size());
  EXPECT_GT(n, 0);
  EXPECT_EQ(buffer[n - 1], '\0');
  // The returned size includes the closing NUL, which is left out of the string.
  return std::string(buffer.data(), (size_t)n - 1);
}

// Compares two subtrees node by node: kinds, names, values (floats bit for bit), order.
void expect_same_tree(const json_doc_t* a, i32 na, const json_doc_t* b, i32 nb, const std::string& path = "root") {
  const json_node_t* x = json_doc_node(a, na);
  const json_node_t* y = json_doc_node(b, nb);
  // A failed ASSERT leaves only this call, so the callers up the recursion go on with the
  // remaining siblings and report their differences too.
  ASSERT_NE(x, nullptr) << path;
  ASSERT_NE(y, nullptr) << path;
  ASSERT_EQ(x->kind, y->kind) << path;
  EXPECT_EQ(x->hash, y->hash) << path;
  EXPECT_EQ(std::string(x->name ? x->name : "(none)"), std::string(y->name ? y->name : "(none)")) << path;
  switch (x->kind) {
    case JSON_FLOAT:
    case JSON_INT:
      // Compared as bytes because == would treat 0 and -0 as equal. The integer is compared as
      // well, since two different integers can share one float.
      EXPECT_EQ(memcmp(&x->number.value, &y->number.value, sizeof(f32)), 0)
          << path << ": " << x->number.value << " vs " << y->number.value;
      EXPECT_EQ(x->number.integer, y->number.integer) << path;
      break;
    case JSON_STRING:
      EXPECT_EQ(x->string.length, y->string.length) << path;
      EXPECT_STREQ(x->string.text, y->string.text) << path;
      break;
    case JSON_BOOL:
      EXPECT_EQ(x->boolean, y->boolean) << path;
      break;
    default: {
      ASSERT_EQ(x->container.count, y->container.count) << path;
      i32 i = 0;
      // The counts are equal by now, so both sibling chains should end together; testing both
      // indices keeps the walk inside the arrays if a chain is shorter than its count.
      for (i32 cx = x->container.first, cy = y->container.first; cx >= 0 && cy >= 0;
           cx = a->nodes[cx].next, cy = b->nodes[cy].next, ++i) {
        expect_same_tree(a, cx, b, cy, path + "/" + (a->nodes[cx].name ? a->nodes[cx].name : std::to_string(i)));
      }
    }
  }
}

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes
// exactly as they are on disk.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class JsonText : public testing::Test {
 protected:
  void TearDown() override { json_ref_destroy(&holder_); }
  json_doc_t* doc() { return holder_.doc; }
  // A length of 0 tells json_doc_parse to read up to the NUL. json_parse differs: it refuses a
  // length of 0.
  i32 parse(const char* text) { return json_doc_parse(doc(), text, 0); }
  json_ref_t at(const char* name) { return json_ref_at_key(holder_, name); }

  json_ref_t holder_ = json_ref_create(256 * 1024);
};

}  // namespace

// ---- reading --------------------------------------------------------------------

TEST_F(JsonText, MembersByKindAndNullDropped) {
  ASSERT_EQ(parse("{\"a\": 1, \"b\": true, \"c\": null, \"d\": \"x\\ty\", \"e\": false}"), 0);
  EXPECT_EQ(json_ref_size(holder_), 4);
  // A number read from text becomes a JSON_FLOAT node even when it is written as an integer.
  EXPECT_EQ(json_doc_node(doc(), at("a").node)->kind, JSON_FLOAT);
  EXPECT_EQ(json_ref_as_float(at("a"), 0.0f), 1.0f);
  EXPECT_EQ(json_ref_as_bool(at("b"), 0), 1);
  EXPECT_EQ(json_ref_as_bool(at("e"), 1), 0);
  EXPECT_EQ(at("c").node, -1);
  EXPECT_STREQ(json_ref_as_string(at("d"), ""), "x\ty");
  // The text holds the four characters x, backslash, t, y. The escape is decoded to one tab, so
  // the stored length is 3.
  EXPECT_EQ(json_doc_node(doc(), at("d").node)->string.length, 3);
}

TEST_F(JsonText, ArrayKeepsNumbersStringsAndContainersOnly) {
  ASSERT_EQ(parse("{\"l\": [1, \"s\\n\", true, {\"k\": 2}, false, null, [3]]}"), 0);
  json_ref_t l = at("l");
  // Seven elements are written and four stay: true, false and null are dropped. Later elements
  // move up, so the object, fourth in the text, is at index 2.
  ASSERT_EQ(json_ref_size(l), 4);
  const u32 kinds[] = {JSON_FLOAT, JSON_STRING, JSON_OBJECT, JSON_ARRAY};
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(json_doc_node(doc(), json_ref_at_index(l, i).node)->kind, kinds[i]) << i;
  EXPECT_STREQ(json_ref_as_string(json_ref_at_index(l, 1), ""), "s\\n");  // as written
  EXPECT_EQ(json_ref_as_float(json_ref_at_key(json_ref_at_index(l, 2), "k"), 0.0f), 2.0f);
  EXPECT_EQ(json_ref_as_float(json_ref_at_index(json_ref_at_index(l, 3), 0), 0.0f), 3.0f);
}

TEST_F(JsonText, StringsAreDecodedOnlyWithoutUnicodeEscapes) {
  ASSERT_EQ(parse("{\"u\": \"caf\\u00e9 \\n \\\"q\\\"\", \"s\": \"a\\/b\\\\c\\b\\f\\r\", \"n\\t\": 1}"), 0);
  EXPECT_STREQ(json_ref_as_string(at("u"), ""), "caf\\u00e9 \\n \\\"q\\\"");
  EXPECT_STREQ(json_ref_as_string(at("s"), ""), "a/b\\c\b\f\r");
  EXPECT_EQ(json_ref_as_float(at("n\\t"), 0.0f), 1.0f);  // names as written
}

TEST(JsonUnescape, CopiesOnlyWhenEveryEscapeIsShort) {
  const char* same[] = {"plain", "\\u0041", "a\\nb\\u0041", "bad \\x", "trailing \\"};
  // Getting the same pointer back means that nothing was allocated, so there is nothing to free.
  // Mixed, unknown and cut-off escapes all take this way out.
  for (const char* text : same) EXPECT_EQ(json_unescape(text), text) << text;
  const char* decoded = json_unescape("\\\"a\\\\b\\/\\t");
  ASSERT_NE(decoded, nullptr);
  EXPECT_STREQ(decoded, "\"a\\b/\t");
  // A decoded result is a new heap string that the caller owns, unlike the cases above that return
  // their argument.
  free((void*)decoded);
}

TEST_F(JsonText, RepeatedNameKeepsTheFirstPlaceAndTheLastValue) {
  ASSERT_EQ(parse("{\"a\": 1, \"b\": 2, \"a\": {\"deep\": 3}}"), 0);
  ASSERT_EQ(json_ref_size(holder_), 2);
  EXPECT_STREQ(json_ref_key(json_ref_at_index(holder_, 0)), "a");
  EXPECT_EQ(json_ref_as_float(json_ref_at_key(at("a"), "deep"), 0.0f), 3.0f);
  // The number node of the first a is released when the object takes its place; otherwise the
  // count would be 5.
  EXPECT_EQ(doc()->count, 4);  // root, a, deep, b
}

TEST_F(JsonText, ParsingMergesIntoTheMembersThere) {
  json_ref_set_float(holder_, "keep", 1.0f);
  json_ref_set_float(holder_, "swap", 1.0f);
  // The replaced member stays in second place and the new one goes to the end, while keep, which
  // the text does not name, is left as it was.
  ASSERT_EQ(parse("{\"swap\": \"new\", \"add\": 2}"), 0);
  json_ref_t order[] = {json_ref_at_index(holder_, 0), json_ref_at_index(holder_, 1), json_ref_at_index(holder_, 2)};
  EXPECT_STREQ(json_ref_key(order[0]), "keep");
  EXPECT_STREQ(json_ref_as_string(order[1], ""), "new");
  EXPECT_STREQ(json_ref_key(order[2]), "add");
}

TEST_F(JsonText, NamedTopLevelObject) {
  ASSERT_EQ(parse("\"settings\": {\"a\": 1}"), 0);
  EXPECT_EQ(json_ref_as_float(at("a"), 0.0f), 1.0f);
  // The name in front of the top-level object is read and discarded: its members land directly in
  // the root.
  EXPECT_EQ(at("settings").node, -1);
}

TEST_F(JsonText, NumbersAreTheLongestDecimalPrefix) {
  struct {
    const char* text;
    // Reading stops at the first character that cannot continue a decimal number: 0x10 gives 0,
    // and 1e without digits gives 1. 16777217 is 2^24 + 1, which a float cannot hold, so it
    // becomes 16777216.
    f32 value;
  } cases[] = {
      {"1e3", 1000.0f},   {"-2.5", -2.5f}, {"12abc", 12.0f}, {"0x10", 0.0f}, {"-inf", 0.0f},
      {".5", 0.5f},       {"1e", 1.0f},    {"2E-2x", 0.02f}, {"+3", 3.0f},   {"-", 0.0f},
      {"1e99", INFINITY}, {"7.", 7.0f},    {"1.5.5", 1.5f},  {"0.1", 0.1f},  {"16777217", 16777216.0f},
  };
  for (const auto& c : cases) {
    json_ref_clear(&holder_);
    std::string text = std::string("{\"x\": ") + c.text + ", \"l\": [" + c.text + "]}";
    ASSERT_EQ(parse(text.c_str()), 0) << c.text;
    // The default -1 is no value in the table, so a missing member cannot pass for the texts that
    // read as 0.
    EXPECT_EQ(json_ref_as_float(at("x"), -1.0f), c.value) << c.text;
    EXPECT_EQ(json_ref_as_float(json_ref_at_index(at("l"), 0), -1.0f), c.value) << c.text;
  }
}

// Every number reads as the C library's strtof reads it, bit for bit: the
// hard cases of rounding and range, halfway points between floats, and sweeps
// of generated texts.
TEST_F(JsonText, NumbersReadAsStrtofReadsThem) {
  // The three long texts near 1 surround 1 + 2^-24, the exact midpoint between 1 and the next
  // float: just below and exactly on it round to 1 (ties go to even), just above rounds up. 7e-46
  // lies slightly under half the smallest subnormal, about 7.006e-46, and so becomes 0.
  std::vector<std::string> texts = {
      "1e-40",       "1e-45",         "1.4e-45",      "7e-46",       "1e-50",    "-1e-50",
      "3.4028235e38", "3.4028236e38", "3.5e38",       "-3.5e38",     "0.1000000000000000055511151231257827",
      "1.00000005960464477539062499", "1.000000059604644775390625", "1.00000005960464477539062501",
      "123456789012345678901234567890", "-0",        "-0.0",        "00012",    "+0.5e+3",
      "9223372036854775807",           "9223372036854775808",          "-9223372036854775809",
  };
  // A fixed seed gives the same texts on every run, so a failure can be repeated. The generator
  // relies on unsigned 32-bit wrap-around.
  u32 seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 2000; ++i) {
    std::string t = (next() & 1) ? "-" : "";
    for (u32 d = 1 + next() % 12; d > 0; --d) t += (char)('0' + next() % 10);
    if (next() % 2) {
      t += '.';
      for (u32 d = 1 + next() % 12; d > 0; --d) t += (char)('0' + next() % 10);
    }
    if (next() % 3 == 0) {
      t += 'e';
      // The exponent runs from -45 to 44, wide enough to reach subnormals, zero and infinity with
      // the digits made above.
      t.append(std::to_string((i32)(next() % 90) - 45));
    }
    texts.push_back(t);
  }
  // Numbers of up to 15 digits read through one exact double step: halfway
  // points between two floats (odd 25-bit integers, scaled by powers of two),
  // each with a fraction or an exponent, and numbers just beside them.
  for (int i = 0; i < 300; ++i) {
    // Bit 24 and bit 0 are both set, which makes an odd 25-bit integer. A float has 24 significant
    // bits, so the value lies exactly between two floats: 16777217 is midway between 16777216 and
    // 16777218.
    const u64 odd = (1u << 24) | (next() & 0xFFFFFFu) | 1u;
    // The shift of at most 19 keeps the value a midpoint at a larger scale and below 2^44, so it
    // has at most 14 digits.
    const std::string halfway = std::to_string(odd << (next() % 20));
    // Some tails keep the value: .0, e0, and 0e-1, which adds a digit and divides by ten again.
    // The others move it just past the midpoint or to another scale.
    for (const char* tail : {".0", "e0", ".00001", "0e-1", "0.9999", "e-3", ".5e-10"}) {
      texts.push_back(halfway + tail);
      texts.push_back("-" + halfway + tail);
    }
    // The same midpoint with the point behind its first digit, and an exponent that moves it back:
    // 16777217 becomes 1.6777217e7.
    texts.push_back(halfway.substr(0, 1) + "." + halfway.substr(1) + "e" + std::to_string(halfway.size() - 1));
  }
  // Fifteen digits next to a halfway point: the nearest double is often the
  // halfway point itself, while the number lies to one side of it.
  for (int i = 0; i < 3000; ++i) {
    const u32 bits = 0x3F800000u + next() % 0x0C000000u;  // floats from 1 to about 2^48
    f32 low, high;
    memcpy(&low, &bits, sizeof low);
    // For a positive finite float the next bit pattern is the next larger float, so low and high
    // are direct neighbours.
    const u32 above = bits + 1;
    memcpy(&high, &above, sizeof high);
    char text[32];
    // The midpoint of two neighbouring floats is exact in a double. Printing 15 digits may round
    // it, which puts the text slightly to one side of the midpoint.
    snprintf(text, sizeof text, "%.15g", ((f64)low + (f64)high) / 2);
    texts.push_back(text);
  }
  for (int i = 0; i < 2000; ++i) {
    std::string t = std::to_string(next() % 1000000000u) + "." + std::to_string(next() % 1000000u);
    texts.push_back(t + "e" + std::to_string((i32)(next() % 45) - 22));
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    json_ref_clear(&holder_);
    ASSERT_EQ(parse(("{\"x\": " + t + "}").c_str()), 0) << t;
    const json_ref_t ref = at("x");
    const json_node_t* node = json_doc_node(ref.doc, ref.node);
    ASSERT_NE(node, nullptr) << t;
    const f32 want = strtof(t.c_str(), nullptr);
    // A byte comparison also catches a lost sign on zero, which == would let through.
    EXPECT_EQ(memcmp(&node->number.value, &want, sizeof want), 0) << t << ": " << node->number.value << " vs " << want;
  }
}

TEST_F(JsonText, PlainIntegersKeepTheirExactValue) {
  struct {
    const char* text;
    // 9007199254740993 is 2^53 + 1 and has no exact double, so the integer has to be built from
    // the digits themselves and not taken from a floating-point step.
    i64 integer;
    f32 value;
  } cases[] = {
      {"16777217", 16777217, 16777216.0f},
      {"2147483647", 2147483647, 2147483648.0f},
      {"-2147483648", INT64_C(-2147483648), -2147483648.0f},
      {"9007199254740993", INT64_C(9007199254740993), 9007199254740992.0f},
      {"16777217.0", 16777216, 16777216.0f},   // a fraction: the float's value
      {"1.6777217e7", 16777216, 16777216.0f},  // an exponent too
  };
  for (const auto& c : cases) {
    json_ref_clear(&holder_);
    std::string text = std::string("{\"x\": ") + c.text + ", \"l\": [" + c.text + "]}";
    ASSERT_EQ(parse(text.c_str()), 0) << c.text;
    for (json_ref_t ref : {at("x"), json_ref_at_index(at("l"), 0)}) {
      const json_node_t* node = json_doc_node(ref.doc, ref.node);
      ASSERT_NE(node, nullptr) << c.text;
      EXPECT_EQ(node->number.integer, c.integer) << c.text;
      EXPECT_EQ(node->number.value, c.value) << c.text;
    }
  }
  // Written back and read again, the integers stay exact; as_int gives the low 32 bits.
  json_ref_clear(&holder_);
  ASSERT_EQ(parse("{\"time\": 16777217, \"max\": 2147483647, \"l\": [16777219]}"), 0);
  const std::string written = write_text(doc());
  // 16777217 comes out unchanged although its float is 16777216, so the writer must print the
  // stored integer here and not the float.
  EXPECT_EQ(written, "{\n\t\"time\": 16777217,\n\t\"max\": 2147483647,\n\t\"l\": [\n\t\t16777219\n\t]\n}");
  json_ref_clear(&holder_);
  ASSERT_EQ(parse(written.c_str()), 0);
  EXPECT_EQ(json_ref_as_int(at("time"), 0), 16777217);
  EXPECT_EQ(json_ref_as_int(at("max"), 0), 2147483647);
  EXPECT_EQ(json_ref_as_int(json_ref_at_index(at("l"), 0), 0), 16777219);
}

TEST_F(JsonText, RejectedTextLeavesTheDocumentAlone) {
  const char* rejected[] = {
      "",                      // empty
      " \n\t ",                // nothing but blanks
      "[1, 2]",                // top-level array
      "\"name\" 3",            // no object at all
      "{\"a\": 1",             // left open
      "{\"a\": [1}",           // mismatched closing bracket
      "{}}",                   // a closing bracket with nothing open
      "{}:1}",                 // a member behind a closed object
      "{\"a\": \"open}",       // unterminated string
      "{\"a\": \"\\x\"}",      // bad escape
      "{\"a\": \"\\u12g4\"}",  // bad hex digit
      "{\"a\": tr\x01ue}",     // control byte in a primitive
      "{\"a\": caf\xc3\xa9}",  // non-ASCII byte in a primitive
  };
  // A member that must survive every rejected text; a parser that cleared or filled the document
  // before finding the error would change the size.
  json_ref_set_float(holder_, "kept", 1.0f);
  for (const char* text : rejected) {
    EXPECT_EQ(parse(text), -1) << text;
    EXPECT_EQ(json_ref_size(holder_), 1) << text;
  }
  EXPECT_EQ(json_doc_parse(nullptr, "{}", 0), -1);
  EXPECT_EQ(json_doc_parse(doc(), nullptr, 0), -1);

  json_token_doc_t tokens = {};
  // The tokenizer reports failure as -2 and leaves the block null, so no release follows these two
  // calls.
  EXPECT_EQ(json_parse(&tokens, "{\"a\": [1}", 9), -2);
  EXPECT_EQ(json_parse(&tokens, "{}", 0), -2);
  EXPECT_EQ(tokens.block, nullptr);
}

// Well-formed text read into an empty document is read in one pass; into a
// document that holds anything (here a released node) it is tokenized and
// then built. Both must give the same answer and the same tree, for texts of
// the strict form and for those only the tokenizer's rules accept.
TEST(JsonTextPaths, OnePassAndTokenBuildAgree) {
  auto nested = [](i32 depth) {
    // The object is the first level and the arrays make up the rest: a depth of 3 gives {"a":
    // [[]]}.
    return "{\"a\": " + std::string((size_t)depth - 1, '[') + std::string((size_t)depth - 1, ']') + "}";
  };
  const std::string texts[] = {
      "{\"a\": 1, \"b\": [1, 2.5, -0, \"x\\n\", true, null, {\"c\": \"\\n\\u00e9\"}], \"a\": {\"deep\": [[], {}]}}",
      " \"named\" : { \"x\" : -12.5e3 , \"y\":[ 1e400 ,-1e-400]}\r\n",
      "{\"n\": null, \"t\": true, \"f\": false, \"s\": \"tab\\there \\\"q\\\" \\/ \\\\\", \"u\": \"\\u0041\\t\"}",
      "{\"big\": 123456789012345678901, \"low\": -9223372036854775808, \"frac\": 0.30000001192092896, "
      "\"half\": 16777217, \"z\": -0.0, \"lead\": 007, \"odd\": 1.5x, \"plus\": +1, \"dot\": .5, \"word\": tru}",
      "{\"\": 1, \"\": 2, \"k\": \"\", \"k\": [\"a\", \"b\"], \"m\": {\"k\": 1, \"k\": null}}",
      "{\"a\": 1}\t\n ",
      std::string("{\"a\": 1}\0{\"b\": 2}", 17),
      "{\"a\": 1,}",
      "{\"a\" 1}",
      "{1: 2, \"b\": 3}",
      "{\"a\": [1 2]}",
      "{\"a\": 1} {\"b\": 2}",
      "{\"a\": 1}]",
      "[1]",
      "{\"a\": [1}",
      "{\"a\": \"\\x\"}",
      "{\"a\": \"\\u12\"}",
      "{\"a\": 1:2}",
      "{\"a\": {\"b\": 1}, }",
      nested(JSON_MAX_DEPTH),
      nested(JSON_MAX_DEPTH + 1),
  };
  for (const std::string& text : texts) {
    json_ref_t once = json_ref_create(256 * 1024);
    json_ref_t twice = json_ref_create(256 * 1024);
    // Adding and releasing an object leaves the tree empty and the count at 1, but the document is
    // no longer untouched, so the second read takes the token path while the counts stay
    // comparable.
    json_doc_free_node(twice.doc, json_doc_object_add_object(twice.doc, 0, "released"), false);
    // The length is passed explicitly, so the text with a NUL in its middle is handed over with
    // all its 17 bytes.
    const i32 result = json_doc_parse(once.doc, text.data(), (i32)text.size());
    EXPECT_EQ(result, json_doc_parse(twice.doc, text.data(), (i32)text.size())) << text;
    EXPECT_EQ(once.doc->count, twice.doc->count) << text;
    // Run whatever the result was: after a rejected text both documents must still hold the same,
    // empty root.
    expect_same_tree(once.doc, 0, twice.doc, 0);
    json_ref_destroy(&once);
    json_ref_destroy(&twice);
  }
}

// Every JSON text of the fuzz corpora and of the asset sources, read into
// blocks from small to large: the one pass (into an empty document) and the
// token build (into a document holding a released node) give the same answer
// and the same tree, however little room the block leaves beside the text.
TEST(JsonTextPaths, OnePassAndTokenBuildAgreeOnEveryCorpus) {
  namespace stdfs = std::filesystem;
  std::vector<std::string> texts;
  for (const char* dir : {"fuzz/corpus/json", "fuzz/corpus/settings", "fuzz/corpus/particle_json", "assets"}) {
    for (const auto& entry : stdfs::recursive_directory_iterator(std::string(ORRIN_SOURCE_DIR) + "/" + dir)) {
      const bool asset = strcmp(dir, "assets") == 0;
      // The corpora contribute every regular file, whatever its extension; the asset tree only its
      // .json files.
      if (entry.is_regular_file() && (!asset || entry.path().extension() == ".json")) {
        texts.push_back(file_text(entry.path().string()));
      }
    }
  }
  // Guards against passing on next to nothing, should the directories hold few files.
  ASSERT_GT(texts.size(), 400u);
  // Mostly blanks, and one member read five times over: the later arrays
  // reuse the nodes the earlier ones release, so the values outnumber the
  // nodes the array ever holds.
  std::string repeated = "{";
  for (i32 i = 0; i < 5; ++i) {
    repeated += "\"k\": [";
    // Five arrays of 150 elements give 750 values in the text, but each repeat of k releases the
    // array before it.
    for (i32 j = 0; j < 150; ++j) repeated += j ? ", 1" : "1";
    repeated += i < 4 ? "]," : "]";
    repeated.append(5000, ' ');
  }
  texts.push_back(repeated + "}");
  // In the small blocks some reads run out of room. The two paths must then agree on the result
  // code and on the partly built tree, not only on complete reads.
  for (u32 block : {4u << 10, 32u << 10, 64u << 10, 256u << 10, 16u << 20}) {
    for (const std::string& text : texts) {
      json_ref_t once = json_ref_create(block);
      json_ref_t twice = json_ref_create(block);
      json_doc_free_node(twice.doc, json_doc_object_add_object(twice.doc, 0, "released"), false);
      const i32 result = json_doc_parse(once.doc, text.data(), (i32)text.size());
      // ASSERT stops at the first difference and prints the block size and the text, which are all
      // that is needed to repeat the case.
      ASSERT_EQ(result, json_doc_parse(twice.doc, text.data(), (i32)text.size())) << block << ": " << text;
      ASSERT_EQ(once.doc->count, twice.doc->count) << block << ": " << text;
      expect_same_tree(once.doc, 0, twice.doc, 0);
      json_ref_destroy(&once);
      json_ref_destroy(&twice);
    }
  }
}

TEST_F(JsonText, NestingDepthIsBounded) {
  auto nested = [](i32 depth) {
    return "{\"a\": " + std::string((size_t)depth - 1, '[') + std::string((size_t)depth - 1, ']') + "}";
  };
  // The limit itself is still accepted; one level more is refused.
  EXPECT_EQ(parse(nested(JSON_MAX_DEPTH).c_str()), 0);
  EXPECT_EQ(parse(nested(JSON_MAX_DEPTH + 1).c_str()), -1);
}

TEST_F(JsonText, LengthLimitsTheText) {
  const char* text = "{\"a\": 12}garbage";
  // Nine bytes are exactly {"a": 12}, so the garbage behind them is never looked at.
  ASSERT_EQ(json_doc_parse(doc(), text, 9), 0);
  EXPECT_EQ(json_ref_as_float(at("a"), 0.0f), 12.0f);

  json_token_doc_t tokens = {};
  // The 24 bytes are 15 for the first object, one NUL and 8 for a second object. The recorded
  // length of 15 shows where reading ended.
  ASSERT_EQ(json_parse(&tokens, "{\"a\": [1, \"x\"]}\0{\"b\": 2}", 24), 0);  // stops at the NUL
  EXPECT_EQ(tokens.count, 5);
  EXPECT_EQ(tokens.length, 15u);
  // The fields are kind, start, end, size and parent. String ranges leave out the quotes, so the
  // name a is 2 to 3. The name has the object as parent and the array has the name, which gives
  // the name a size of 1; both elements point at token 2, the array.
  const json_token_t expected[] = {{JSON_TOKEN_OBJECT, 0, 15, 1, -1},
                                   {JSON_TOKEN_STRING, 2, 3, 1, 0},
                                   {JSON_TOKEN_ARRAY, 6, 14, 2, 1},
                                   {JSON_TOKEN_PRIMITIVE, 7, 8, 0, 2},
                                   {JSON_TOKEN_STRING, 11, 12, 0, 2}};
  for (i32 i = 0; i < 5; ++i) {
    EXPECT_EQ(memcmp(&tokens.tokens[i], &expected[i], sizeof expected[i]), 0) << i;
  }
  json_token_doc_release(&tokens);
}

// The tokenizer follows jsmn's permissive rules with parent links: texts it
// accepts give jsmn's very tokens, odd parent links included.
TEST(JsonTokens, AreJsmnsTokens) {
  const char* texts[] = {
      "{\"a\": [1, \"x\", {\"b\": true}], \"c\": null}",
      "{\"a\" 1, 2 \"b\"}",             // names without colons, values without names
      "{\"a\": 1: 2: 3, \"b\": {}: 4}",  // a colon behind a value or a closed object
      "{} [] \"top\" 7",                  // several values at the top level
      "[1,,2,] {:} {\"a\":,}",            // empty places
      "{\"k\": tr\"ue{x}",               // a primitive runs over quotes and brackets
      "\"n\": {\"a\": \"\\u00e9\\n\"}",
      "{\"a\":1}\t\r\n ",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const u32 length = (u32)strlen(text);
    // One slot per byte is always enough, because a token takes up at least one byte of the text.
    std::vector<jsmntok_t> expected(length);
    jsmn_parser parser;
    jsmn_init(&parser);
    int count = jsmn_parse(&parser, text, length, expected.data(), length);
    // A negative count is an error from jsmn, and such a text would not be a valid reference for
    // the comparison.
    ASSERT_GT(count, 0);

    json_token_doc_t tokens = {};
    ASSERT_EQ(json_parse(&tokens, text, length), 0);
    ASSERT_EQ(tokens.count, count);
    for (i32 i = 0; i < count; ++i) {
      const json_token_t& t = tokens.tokens[i];
      const jsmntok_t& e = expected[(size_t)i];
      EXPECT_EQ(t.kind, (i32)e.type) << i;
      EXPECT_EQ(t.start, e.start) << i;
      EXPECT_EQ(t.end, e.end) << i;
      EXPECT_EQ(t.size, e.size) << i;
      EXPECT_EQ(t.parent, e.parent) << i;
    }
    json_token_doc_release(&tokens);
  }
}

TEST(JsonTextHeap, RunningOutPartWayKeepsWhatWasBuilt) {
  std::string text = "{";
  for (i32 i = 0; i < 400; ++i) text += "\"m" + std::to_string(i) + "\": " + std::to_string(i) + ",";
  // Turns the comma behind the last member into the closing brace.
  text.back() = '}';
  json_ref_t holder = json_ref_create(32 * 1024);
  // The result 1 stands apart from 0 and -1: the text was fine, but the heap ran out while the
  // members were being built, and those already made remain.
  ASSERT_EQ(json_doc_parse(holder.doc, text.c_str(), 0), 1);
  i32 built = json_ref_size(holder);
  EXPECT_GT(built, 0);
  EXPECT_LT(built, 400);
  EXPECT_EQ(json_ref_as_int(json_ref_at_key(holder, "m0"), -1), 0);
  // Member i has the value i, so a last value of built - 1 shows that the kept members are the
  // first ones of the text, without a gap.
  EXPECT_EQ(json_ref_as_int(json_ref_at_index(holder, built - 1), -1), built - 1);
  json_ref_destroy(&holder);

  holder = json_ref_create(4 * 1024);  // not even the tokens fit
  // Running out this early changes nothing in the document and is reported as -1, like rejected
  // text.
  EXPECT_EQ(json_doc_parse(holder.doc, text.c_str(), 0), -1);
  EXPECT_EQ(json_ref_size(holder), 0);
  json_ref_destroy(&holder);
}

// A read cuts its names and strings from one text block; the block goes back
// to the heap once the last of them is released, and texts made later come
// from the heap one by one.
TEST(JsonTextBlocks, ABlockGoesBackWhenItsLastTextIsReleased) {
  json_ref_t holder = json_ref_create(256 * 1024);
  json_doc_t* doc = holder.doc;
  const char* text = "{\"name\": \"first\", \"list\": [\"a\", \"b\"], \"o\": {\"k\": \"v\"}}";
  ASSERT_EQ(json_doc_parse(doc, text, 0), 0);
  ASSERT_NE(doc->text_blocks, nullptr);
  EXPECT_EQ(doc->text_next, nullptr);  // closed behind the read
  EXPECT_EQ(doc->text_blocks->next, nullptr);
  // The names are name, list, o and k; the strings are first, a, b and v.
  EXPECT_EQ(doc->text_blocks->live, 8);  // four names, four strings

  // The same names again replace every member, and with them every text of the first block.
  ASSERT_EQ(json_doc_parse(doc, text, 0), 0);
  ASSERT_NE(doc->text_blocks, nullptr);
  // A null next means that only one block is left: the one of the first read was returned when its
  // eighth text went.
  EXPECT_EQ(doc->text_blocks->next, nullptr);
  EXPECT_EQ(doc->text_blocks->live, 8);

  json_ref_set_string(holder, "name", "second");  // the replaced member's name and string leave the block
  // 8 - 2 = 6. The new name and the string second come from the heap by themselves and are not
  // counted in the block.
  EXPECT_EQ(doc->text_blocks->live, 6);
  EXPECT_STREQ(json_ref_as_string(json_ref_at_key(holder, "name"), ""), "second");
  EXPECT_STREQ(json_ref_key(json_ref_at_index(holder, 0)), "name");
  EXPECT_STREQ(json_ref_as_string(json_ref_at_index(json_ref_at_key(holder, "list"), 1), ""), "b");
  EXPECT_STREQ(json_ref_as_string(json_ref_at_key(json_ref_at_key(holder, "o"), "k"), ""), "v");

  ASSERT_EQ(json_doc_parse(doc, "{\"list\": 1, \"o\": 2}", 0), 0);  // names only, all in the new block
  ASSERT_NE(doc->text_blocks, nullptr);
  EXPECT_EQ(doc->text_blocks->next, nullptr);
  // Replacing list and o releases the six texts still in the old block (list, o, k, a, b, v), so
  // it goes back. The new block holds the two new names, while name and its string live outside
  // it.
  EXPECT_EQ(doc->text_blocks->live, 2);
  json_ref_destroy(&holder);
}

// ---- writing --------------------------------------------------------------------

TEST_F(JsonText, WriterLayout) {
  json_ref_set_float(holder_, "x", 1.5f);
  json_ref_add_array(holder_, "l");
  json_ref_t o = {doc(), json_doc_object_add_object(doc(), 0, "o")};
  json_ref_set_int(o, "i", -7);
  json_ref_set_bool(o, "b", 0);
  json_ref_t a = json_ref_add_array(o, "a");
  json_doc_array_push_float(doc(), a.node, 0.25f);
  // Index 9 is past the end of the list, so the insert appends; this fixes the element order
  // expected below.
  json_doc_array_insert(doc(), a.node, 9, json_doc_new_string(doc(), "q\\\"s"));  // arrays write strings as stored
  json_doc_array_add_object(doc(), a.node);
  json_doc_array_insert(doc(), a.node, 9, json_doc_new_int(doc(), 3));

  // An empty array or object still gets its line breaks, which leaves one blank line between its
  // brackets.
  const char* expected =
      "{\n"
      "\t\"x\": 1.5,\n"
      "\t\"l\": [\n"
      "\n"
      "\t],\n"
      "\t\"o\": {\n"
      "\t\t\"i\": -7,\n"
      "\t\t\"b\": false,\n"
      "\t\t\"a\": [\n"
      "\t\t\t0.25,\n"
      "\t\t\t\"q\\\"s\",\n"
      "\t\t\t{\n"
      "\n"
      "\t\t\t},\n"
      "\t\t\t3\n"
      "\t\t]\n"
      "\t}\n"
      "}";
  EXPECT_EQ(write_text(doc()), expected);

  char buffer[512];
  EXPECT_EQ(json_doc_write(doc(), buffer, sizeof buffer), (i32)strlen(expected) + 1);

  json_ref_clear(&holder_);
  EXPECT_EQ(write_text(doc()), "{\n\n}");
}

TEST_F(JsonText, MemberStringsAreEscaped) {
  json_ref_set_string(holder_, "s", "q\"b\\\x01\x1f\b\t\n\f\r\x7f");
  json_ref_set_string(holder_, "utf8", "caf\xc3\xa9 \xe2\x9c\x93");
  json_ref_t l = json_ref_add_array(holder_, "l");
  json_doc_array_insert(doc(), l.node, 0, json_doc_new_string(doc(), "caf\xc3\xa9"));
  EXPECT_EQ(write_text(doc()),
            "{\n"
            "\t\"s\": \"q\\\"b\\\\\\u0001\\u001f\\b\\t\\n\\f\\r\x7f\",\n"
            "\t\"utf8\": \"caf\xc3\xa9 \xe2\x9c\x93\",\n"
            "\t\"l\": [\n"
            "\t\t\"caf\xc3\xa9\"\n"
            "\t]\n"
            "}");
}

TEST_F(JsonText, NumbersWriteInTheShortestFormThatReadsBack) {
  struct {
    // JSON has no word for infinity, so 1e39 is written: it lies beyond the float range and reads
    // back as infinity. The sign of -0 is kept for the same round trip.
    f32 value;
    const char* text;
  } cases[] = {
      {1.5f, "1.5"},
      {3.0f, "3"},
      {-0.0f, "-0"},
      {0.1f, "0.1"},
      {1e-7f, "1e-07"},
      {16777216.0f, "16777216"},
      {1.0000001f, "1.0000001"},
      {123456792.0f, "123456792"},  // whole floats above 2^24 print their exact integer
      {3.4028235e38f, "3.4028235e+38"},
      {1.4e-45f, "1.4013e-45"},
      {INFINITY, "1e39"},
      {-INFINITY, "-1e39"},
      {1e6f, "1000000"},
      {-5.0f, "-5"},
      {16777218.0f, "16777218"},
      {-7.25e-5f, "-7.25e-05"},
  };
  for (const auto& c : cases) {
    json_ref_clear(&holder_);
    json_ref_set_float(holder_, "x", c.value);
    EXPECT_EQ(write_text(doc()), std::string("{\n\t\"x\": ") + c.text + "\n}") << c.value;
  }
}

TEST_F(JsonText, OutputNeverPassesTheCapacity) {
  ASSERT_EQ(parse("{\"name\": \"a\\\"b\", \"n\": [1, 2.5, {\"deep\": [[], {}]}], \"t\": true}"), 0);
  const std::string full = write_text(doc());
  // Tries every capacity from 1 byte up to one more than is needed, so each position in the text
  // is once the point where the output is cut.
  for (i32 capacity = 1; capacity <= (i32)full.size() + 2; ++capacity) {
    // Eight guard bytes behind the stated capacity; any write past the limit would change a '#'.
    std::vector<char> buffer((size_t)capacity + 8, '#');
    i32 n = json_doc_write(doc(), buffer.data(), capacity);
    EXPECT_EQ(std::string(buffer.begin() + capacity, buffer.end()), "########") << capacity;
    // Text and NUL need size + 1 bytes. A capacity equal to the text size therefore still counts
    // as cut.
    if (capacity > (i32)full.size()) {
      ASSERT_EQ(n, (i32)full.size() + 1) << capacity;
      EXPECT_EQ(std::string(buffer.data()), full);
    } else {
      // Cut (or no room for the NUL): the buffer is full. Its last two bytes
      // may still hold what the whole writer took back later.
      ASSERT_EQ(n, capacity) << capacity;
      size_t same = capacity > 2 ? (size_t)capacity - 2 : 0;
      EXPECT_EQ(std::string(buffer.data(), same), full.substr(0, same)) << capacity;
    }
  }
}

// ---- round trips ----------------------------------------------------------------

TEST_F(JsonText, TextDocumentTextDocumentIsStable) {
  const char* text =
      "{\"name\": \"Orrin \\\"the\\\" brave\\\\\", \"unicode\": \"caf\\u00e9 \\ud83d\\ude00 \\t\",\n"
      " \"utf8\": \"\xc3\xa9t\xc3\xa9\", \"empty_object\": {}, \"empty_array\": [], \"empty_string\": \"\",\n"
      " \"nested\": {\"a\": [[1, [2, []]], {\"b\": {\"c\": [{}]}}], \"flag\": false},\n"
      " \"numbers\": [0, -0, 1e-38, 1.17549435e-38, 1.4e-45, 3.4028235e38, 1e39, -1e39, -7.25e-5, 0.1,\n"
      "               123456789, 16777217, 3.14159274, -2.5, 1e10, 0.3333333],\n"
      " \"tiny\": 1e-30, \"huge\": -3e38, \"fraction\": 0.7, \"strings\": [\"a\\\"b\", \"\\u0041\"],\n"
      " \"controls\": \"\\b\\f\\n\\r\\t\\/\"}";
  ASSERT_EQ(parse(text), 0);
  // The first output is the reference, not the input, whose spacing and number spelling the writer
  // does not keep. A second read and write has to reproduce it exactly.
  const std::string first = write_text(doc());

  json_ref_t second = json_ref_create(256 * 1024);
  ASSERT_EQ(json_doc_parse(second.doc, first.c_str(), (i32)first.size()), 0);
  expect_same_tree(doc(), 0, second.doc, 0);
  EXPECT_EQ(write_text(second.doc), first);

  // Values as read: the number written with %f would have lost these.
  json_ref_t numbers = json_ref_at_key(second, "numbers");
  // Index 2 is 1e-38, index 4 is 1.4e-45 and index 6 is 1e39, which was already infinity after the
  // first read.
  EXPECT_EQ(json_ref_as_float(json_ref_at_index(numbers, 2), 0.0f), 1e-38f);
  EXPECT_EQ(json_ref_as_float(json_ref_at_index(numbers, 4), 0.0f), 1.4e-45f);
  EXPECT_EQ(json_ref_as_float(json_ref_at_index(numbers, 6), 0.0f), INFINITY);
  EXPECT_EQ(json_ref_as_float(json_ref_at_index(numbers, 10), 0.0f), 123456789.0f);
  EXPECT_STREQ(json_ref_as_string(json_ref_at_key(second, "unicode"), ""), "caf\\u00e9 \\ud83d\\ude00 \\t");
  json_ref_destroy(&second);
}

// ---- files ----------------------------------------------------------------------

class JsonFile : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs_init());
    device_ = fs_mount_directory(temp_.path("data").c_str(), nullptr);
    ASSERT_NE(device_, nullptr);
    ASSERT_EQ(fs_mount(device_, "data", "/", FS_MOUNT_READ | FS_MOUNT_WRITE), 0);
  }
  void TearDown() override {
    json_ref_destroy(&holder_);
    // TearDown also runs when an ASSERT has ended SetUp early, in which case the device may still
    // be null.
    if (device_) device_->ops->destroy(device_);
    fs_shutdown();
  }

  temp_dir_t temp_;
  fs_device_t* device_ = nullptr;
  json_ref_t holder_ = json_ref_create(64 * 1024);
};

TEST_F(JsonFile, SaveWritesTheTextAndLoadReadsItBack) {
  json_ref_set_float(holder_, "volume", 0.8f);
  json_ref_set_string(holder_, "name", "caf\xc3\xa9 \"x\"");
  json_doc_array_push_float(holder_.doc, json_ref_add_array(holder_, "l").node, -3.5f);
  // The test itself makes no saves directory, so the directories on the way have to come from the
  // save or the mount.
  ASSERT_EQ(json_doc_save_file(&holder_, "saves/settings.json"), 0);
  // write_text leaves out the NUL, so equality also shows that no NUL ends up in the file.
  EXPECT_EQ(file_text(temp_.path("data/saves/settings.json")), write_text(holder_.doc));

  json_ref_t loaded = json_ref_create(64 * 1024);
  ASSERT_EQ(json_doc_load_file(&loaded, "saves/settings.json"), 0);
  expect_same_tree(holder_.doc, 0, loaded.doc, 0);
  json_ref_destroy(&loaded);
}

TEST_F(JsonFile, LoadFailures) {
  std::filesystem::create_directories(temp_.path("data"));
  std::ofstream(temp_.path("data/empty.json")).close();
  std::ofstream(temp_.path("data/list.json")) << "[1, 2]";
  std::ofstream(temp_.path("data/cut.json")) << "{\"a\": [1, 2";
  // One case for each stage: no such file, no content, a top-level array, text that breaks off,
  // and an empty path. None may add a member to the holder, which is checked after the loop.
  for (const char* path : {"missing.json", "empty.json", "list.json", "cut.json", ""}) {
    EXPECT_EQ(json_doc_load_file(&holder_, path), -1) << path;
  }
  EXPECT_EQ(json_doc_load_file(&holder_, nullptr), -1);
  EXPECT_EQ(json_ref_size(holder_), 0);
}

TEST_F(JsonFile, SaveThatDoesNotFitLeavesTheFileUntouched) {
  std::filesystem::create_directories(temp_.path("data"));
  std::ofstream(temp_.path("data/big.json")) << "old";

  // The text of {"s": <n bytes>} is n + 12 bytes long and fits only with room for its NUL.
  json_ref_t big = json_ref_create(4 * 1024 * 1024);
  // The frame is nine bytes before the string, {, line break, tab, "s": and a space with the
  // opening quote, and three after it. With SIZE - 12 characters the text fills the buffer and its
  // NUL has no place.
  json_ref_set_string(big, "s", std::string(JSON_SAVE_BUFFER_SIZE - 12, 'x').c_str());
  EXPECT_EQ(json_doc_save_file(&big, "big.json"), -1);
  // The old content shows that the size is settled before the file is opened for writing.
  EXPECT_EQ(file_text(temp_.path("data/big.json")), "old");

  // One character less makes the text SIZE - 1 bytes, and the NUL takes the last byte of the
  // buffer. The file then holds SIZE - 1 bytes, without the NUL.
  json_ref_set_string(big, "s", std::string(JSON_SAVE_BUFFER_SIZE - 13, 'x').c_str());
  EXPECT_EQ(json_doc_save_file(&big, "big.json"), 0);
  EXPECT_EQ(file_text(temp_.path("data/big.json")).size(), (size_t)JSON_SAVE_BUFFER_SIZE - 1);
  json_ref_destroy(&big);

  EXPECT_EQ(json_doc_save_file(&holder_, nullptr), -1);
}

TEST(JsonFileMemory, LoadReadsThroughAnyDevice) {
  ASSERT_TRUE(fs_init());
  memory_device_t* device = memory_device_create();
  memory_device_add_text(device, "cfg.json", "\"cfg\": {\"speed\": 2.5, \"tags\": [\"a\"]}", true);
  // Mounted for reading only, which is why the load works and the save further down returns -1.
  ASSERT_EQ(fs_mount(&device->base, "mem", "/", FS_MOUNT_READ), 0);

  json_ref_t holder = json_ref_create_default();
  EXPECT_EQ(json_doc_load_file(&holder, "cfg.json"), 0);
  EXPECT_EQ(json_ref_as_float(json_ref_at_key(holder, "speed"), 0.0f), 2.5f);
  EXPECT_EQ(json_doc_save_file(&holder, "cfg.json"), -1);  // no mount serves writes
  json_ref_destroy(&holder);

  fs_shutdown();
  memory_device_destroy(device);
}
