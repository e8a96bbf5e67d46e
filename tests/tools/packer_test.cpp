// The packer's commands end to end on temporary folders: pack, list, unpack
// and print-json, their keys, their refusals and their exit codes.
#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "asset_writers/font_writer.h"
#include "asset_writers/zip_writer.h"
#include "fs/archive_device.h"
#include "packer/packer.h"
#include "temp_dir.h"

namespace stdfs = std::filesystem;

namespace {

// What one packer call leaves behind: its exit code and the whole text of its two output streams,
// kept apart so that a test can tell which stream a message went to.
struct run_result_t {
  i32 code;
  std::string out;
  std::string err;
};

// Takes ownership of `f` and closes it, so a stream can be read once. The rewind is needed because
// the packer leaves the position at the end of what it wrote.
std::string read_stream(FILE* f) {
  std::string text;
  rewind(f);
  // `c` is an int so that EOF stays distinct from a byte of value 0xFF; the cast narrows it after
  // the test.
  for (int c; (c = fgetc(f)) != EOF;) text += (char)c;
  fclose(f);
  return text;
}

// Runs the packer inside the test process, through the same argument list a command line would
// give: argv[0] is the program's name and `args` follow from index 1. The pointers borrow from
// `args`, a by-value parameter that outlives the call.
run_result_t run(std::vector<std::string> args) {
  std::vector<const char*> argv = {"packer"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  // Temporary streams stand in for stdout and stderr, so nothing has to be redirected for the
  // process as a whole.
  FILE* out = tmpfile();
  FILE* err = tmpfile();
  i32 code = packer_run((i32)argv.size(), argv.data(), out, err);
  return {code, read_stream(out), read_stream(err)};
}

// Makes the parent folders first, so a test can name a nested path directly. An existing file is
// replaced. Binary mode and the string's own length keep NUL bytes and line ends as given.
void write_file(const std::string& path, const std::string& data) {
  stdfs::create_directories(stdfs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

// A file that cannot be opened reads as an empty string, the same as a file of no bytes; where the
// difference matters, a test has to check existence itself.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file and folder below `root`: relative path -> contents ("/" for a folder).
std::map<std::string, std::string> tree_of(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& e : stdfs::recursive_directory_iterator(root)) {
    std::string relative = stdfs::relative(e.path(), root).string();
    // Folders get an entry of their own, so a comparison of two trees also notices a missing empty
    // folder. The map sorts by path, which makes the order of the directory walk irrelevant.
    tree[relative] = e.is_directory() ? "/" : read_all(e.path().string());
  }
  return tree;
}

// A one-line failure message: "packer: ..." and a single newline at the end.
void expect_one_line(const run_result_t& r, const std::string& names) {
  EXPECT_EQ(r.code, PACKER_EXIT_FAILED);
  // Searching backwards from position 0 can match at the start alone, so this is a test for a
  // leading "packer: ".
  EXPECT_EQ(r.err.rfind("packer: ", 0), 0u) << r.err;
  // The first newline must also be the last character, which rules out a second line and a missing
  // line end. For an empty text both sides would be npos and agree; the check above is what
  // catches that.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find(names), std::string::npos) << r.err;
}

// GoogleTest builds a new fixture for each test, so a test may add to `src`, change it or delete
// from it without affecting another. The tree mixes nested folders, a capital letter, binary
// bytes, an empty file and an empty folder.
class PackerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The explicit length is needed because the data holds a NUL, at which a plain literal would
    // be cut to four bytes.
    write_file(dir.path("src/sprites/Hero.png"), std::string("\x89PNG\0\x01", 6));
    write_file(dir.path("src/sprites/ui/button.png"), std::string(3000, '\x7F'));
    write_file(dir.path("src/config/game.json"), "{\"lives\": 3}");
    write_file(dir.path("src/empty.txt"), "");
    // A folder without files reaches the archive only if folders are packed as members themselves.
    stdfs::create_directories(dir.path("src/sounds"));
  }

  temp_dir_t dir;
};

}  // namespace

TEST_F(PackerCommands, PackListAndUnpackRoundTrip) {
  run_result_t r = run({"pack", dir.path("src"), dir.path("assets.pie")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");

  r = run({"list", dir.path("assets.pie")});
  ASSERT_EQ(r.code, 0) << r.err;
  // Pins the listing exactly: a size or "dir" set to the right in twelve columns, two spaces, then
  // the name. Folders end in a slash and stand before their contents. Sizes are those of the
  // contents, so the 3000 equal bytes of button.png show as 3000 however they are stored.
  EXPECT_EQ(r.out,
            "         dir  config/\n"
            "          12  config/game.json\n"
            "           0  empty.txt\n"
            "         dir  sounds/\n"
            "         dir  sprites/\n"
            "           6  sprites/Hero.png\n"
            "         dir  sprites/ui/\n"
            "        3000  sprites/ui/button.png\n");

  // Neither `out` nor `out/nested` exists yet, so unpacking has to create the whole chain of
  // folders.
  r = run({"unpack", dir.path("assets.pie"), dir.path("out/nested")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(tree_of(dir.path("out/nested")), tree_of(dir.path("src")));
}

TEST_F(PackerCommands, KeyOptionPicksTheKeystream) {
  ASSERT_EQ(run({"pack", dir.path("src"), dir.path("plain.pie"), "--key", "0"}).code, 0);
  EXPECT_EQ(read_all(dir.path("plain.pie")).substr(0, 4), "PK\x03\x04");  // key 0: a plain ZIP

  // The option may stand before the command as well as after its arguments; both places are used
  // in this test.
  ASSERT_EQ(run({"--key", "0x1234abcd", "pack", dir.path("src"), dir.path("other.pie")}).code, 0);
  // Without `--key` the default key is tried, and an archive packed under another key is refused
  // like a damaged one, with the file named.
  expect_one_line(run({"list", dir.path("other.pie")}), "other.pie");
  EXPECT_EQ(run({"list", dir.path("other.pie"), "--key", "305441741"}).code, 0);  // the same key in decimal
  ASSERT_EQ(run({"unpack", dir.path("other.pie"), dir.path("out"), "--key", "0x1234ABCD"}).code, 0);
  EXPECT_EQ(tree_of(dir.path("out")), tree_of(dir.path("src")));
}

TEST_F(PackerCommands, UsageErrorsAnswerTwo) {
  // Covers no command, an unknown one, too few and too many arguments, a key without its value,
  // and an unknown option. 0x100000000 is 2^32, one more than a 32-bit key can hold, and "12z" has
  // a character left over after the digits.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"pack", "only-one"},
      {"list", "a", "b"},
      {"list", "a.pie", "--key"},
      {"list", "a.pie", "--key", "0x100000000"},
      {"list", "a.pie", "--key", "12z"},
      {"list", "a.pie", "--verbose"},
  };
  for (const auto& args : cases) {
    run_result_t r = run(args);
    // The command is added to the failure message; the first case has no arguments, so args[0] may
    // not be touched there.
    EXPECT_EQ(r.code, PACKER_EXIT_USAGE) << (args.empty() ? "" : args[0]);
    EXPECT_NE(r.err.find("usage: packer"), std::string::npos);
  }
  // Help wins over the missing archive argument: it answers 0 and prints to the output stream,
  // whereas the usage text of an error goes to the error stream.
  run_result_t help = run({"list", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, PACKER_USAGE_TEXT);
}

TEST_F(PackerCommands, FailuresNameWhatFailed) {
  write_file(dir.path("not-an-archive.pie"), std::string(200, 'x'));
  expect_one_line(run({"pack", dir.path("missing"), dir.path("a.pie")}), "missing");
  EXPECT_FALSE(stdfs::exists(dir.path("missing")));  // a missing source is not created
  expect_one_line(run({"list", dir.path("missing.pie")}), "missing.pie");
  expect_one_line(run({"list", dir.path("not-an-archive.pie")}), "not-an-archive.pie");
  // A folder given where an archive is expected is refused with the same one-line message.
  expect_one_line(run({"unpack", dir.path("src"), dir.path("out")}), "src");
}

TEST_F(PackerCommands, PackRefusesNamesTheEngineCannotTellApart) {
  // These files can exist side by side only on a file system that tells letter case apart and
  // allows ':' and '\' in names.
  struct {
    const char* file;
    // The name the message has to contain. For the letter-case clash it is the file already in the
    // tree, not the one added here.
    const char* named;
  } cases[] = {
      {"sprites/hero.png", "sprites/Hero.png"},  // differs from a packed name only in letter case
      {"drive:c.txt", "drive:c.txt"},
      {"back\\slash.txt", "back\\slash.txt"},
  };
  for (const auto& c : cases) {
    write_file(dir.path(std::string("src/") + c.file), "x");
    expect_one_line(run({"pack", dir.path("src"), dir.path("a.pie")}), c.named);
    EXPECT_FALSE(stdfs::exists(dir.path("a.pie")));
    // Removed again so that the next case meets one offending name, and so that the pack after the
    // loop shows that these files alone caused the refusals.
    stdfs::remove(dir.path(std::string("src/") + c.file));
  }
  EXPECT_EQ(run({"pack", dir.path("src"), dir.path("a.pie")}).code, 0);
}

// Names that would land outside the target folder refuse the whole archive
// before anything is written.
TEST_F(PackerCommands, UnpackRefusesUnsafeMemberNames) {
  for (const char* name : {"../evil.txt", "/abs.txt", "\\abs.txt", "a/../../evil.txt", "a/./b.txt", "c:/evil.txt",
                           "a/.."}) {
    SCOPED_TRACE(name);
    // The harmless member comes first on purpose: if names were checked one by one while writing,
    // fine.txt would already be on disk when the bad name is met. The archive is built with the
    // writer directly because its names are ones that `pack` would not produce.
    zip_member_t members[] = {{"fine.txt", "ok", 2}, {name, "evil", 4}};
    std::vector<u8> bytes;
    ASSERT_TRUE(zip_writer_write(members, 2, FS_ARCHIVE_KEY, &bytes));
    std::ofstream(dir.path("bad.pie"), std::ios::binary).write((const char*)bytes.data(), (i64)bytes.size());

    expect_one_line(run({"unpack", dir.path("bad.pie"), dir.path("out/inner")}), name);
    // Seen from out/inner, "../evil.txt" and "a/../../evil.txt" both lead to out/evil.txt. The
    // absence of `out` therefore shows that nothing landed there and that no target folder was
    // made before the refusal.
    EXPECT_FALSE(stdfs::exists(dir.path("out")));
    EXPECT_FALSE(stdfs::exists(dir.path("evil.txt")));
  }
}

TEST_F(PackerCommands, PackRefusesInvalidJsonNamingTheFile) {
  // What either reader refuses: the engine's lenient one reads the later ones
  // and silently loses values, so the strict check names the line and column.
  struct {
    const char* text;
    // The position the message must give, where the case asks for one. Lines and columns count
    // from 1 and point at the first character that cannot continue the text: in {"on": tru} the
    // literal starts at column 8 and breaks at the brace in column 11.
    const char* where;
  } cases[] = {
      {"{\"a\": ", ""},
      {"{\"a\": \"unterminated}", ""},
      {"", ""},
      {"{\"a\": [1, 2}", ""},
      {"{\n  \"a\": 1\n  \"b\": 2\n}", "line 3, column 3"},  // a missing comma
      {"{a: 1}", "line 1, column 2"},                             // an unquoted key
      {"{\"on\": tru}", "line 1, column 11"},
      {"{\n\"a\": 1 // the lives\n}", "line 2, column 8"},
      {"{\"a\": 1 /* the lives */}", "line 1, column 9"},
      {"{\"a\": [1, 2,]}", "line 1, column 13"},  // a trailing comma
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Rewritten for each case. The capital extension also shows that JSON files are recognised
    // whatever their letter case.
    write_file(dir.path("src/levels/Intro.JSON"), c.text);
    run_result_t r = run({"pack", dir.path("src"), dir.path("a.pie")});
    expect_one_line(r, "levels/Intro.JSON");
    EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
    EXPECT_FALSE(stdfs::exists(dir.path("a.pie")));
  }
  // A table source and a sprite list are checked the same way.
  stdfs::remove(dir.path("src/levels/Intro.JSON"));
  for (const char* source : {"src/t.xbd.json", "src/s.sprites.json"}) {
    write_file(dir.path(source), "{\"a\": 1,}");
    run_result_t r = run({"pack", dir.path("src"), dir.path("a.pie")});
    // Messages give paths relative to the packed folder, so the four characters of "src/" are cut
    // off. In {"a": 1,} the comma is column 8 and the brace that may not follow it is column 9.
    expect_one_line(r, std::string(source).substr(4) + " is not valid JSON (line 1, column 9");
    stdfs::remove(dir.path(source));
  }
  write_file(dir.path("src/levels/Intro.JSON"), "{}");
  // Only JSON files are read as JSON.
  stdfs::rename(dir.path("src/levels/Intro.JSON"), dir.path("src/levels/intro.txt"));
  EXPECT_EQ(run({"pack", dir.path("src"), dir.path("a.pie")}).code, 0);
}

TEST_F(PackerCommands, PackRefusesPropTypesTheGameWouldRefuse) {
  std::string many = "[";
  // Makes 3000 short strings. With its wrapper the text comes to 19,900 bytes, well inside the
  // 32,768 that may be read, so the row "crowded.json" fails on the size of the parsed document
  // and not on the length of the text.
  for (int i = 0; i < 3000; ++i) many += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  many += "]";
  const struct {
    // `why` is the part of the message that tells the three limits apart; without it a row could
    // pass by being refused for another reason. The name of 59 letters is one over the limit, and
    // the text with 32,800 letters is too long before it is parsed.
    std::string file, text, why;
  } rows[] = {
      {std::string(59, 'a') + ".json", "{}", "a prop type name is at most 58 characters"},
      {"big.json", "{\"pad\": \"" + std::string(32800, 'x') + "\"}", "read into 32,768 bytes"},
      {"crowded.json", "{\"pad\": " + many + "}", "does not fit the game's 32,768-byte document"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    // Clears the previous row's file, which would otherwise still be refused and hide the result
    // of this one.
    stdfs::remove_all(dir.path("src/props"));
    write_file(dir.path("src/props/" + row.file), row.text);
    run_result_t r = run({"pack", dir.path("src"), dir.path("a.pie")});
    expect_one_line(r, "props/" + row.file);
    EXPECT_NE(r.err.find(row.why), std::string::npos) << r.err;
    EXPECT_FALSE(stdfs::exists(dir.path("a.pie")));
  }
  // The same texts elsewhere, and a name of 58 characters, are packed.
  stdfs::remove_all(dir.path("src/props"));
  // Exactly at the limit, which counts the name without ".json".
  write_file(dir.path("src/props/" + std::string(58, 'a') + ".json"), "{}");
  // One letter over the limit, yet accepted: the prop rules hold for files directly in `props`,
  // not for those in its subfolders.
  write_file(dir.path("src/props/deeper/" + std::string(59, 'b') + ".json"), "{}");
  write_file(dir.path("src/levels/crowded.json"), "{\"pad\": " + many + "}");
  run_result_t r = run({"pack", dir.path("src"), dir.path("a.pie")});
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(PackerCommands, PrintJsonShowsTheEngineText) {
  // Nested objects and a mixed array, so that the expected text fixes the tab depth, one array
  // element to a line, and the order of keys as written.
  write_file(dir.path("src/config/game.json"), "{\"lives\": 3, \"hero\": {\"name\": \"Ada\", \"tags\": [\"a\", 2]}}");
  ASSERT_EQ(run({"pack", dir.path("src"), dir.path("assets.pie")}).code, 0);
  const std::string expected =
      "{\n"
      "\t\"lives\": 3,\n"
      "\t\"hero\": {\n"
      "\t\t\"name\": \"Ada\",\n"
      "\t\t\"tags\": [\n"
      "\t\t\t\"a\",\n"
      "\t\t\t2\n"
      "\t\t]\n"
      "\t}\n"
      "}\n";
  // The same command takes a source folder or an archive and must print the same text for both.
  run_result_t from_folder = run({"print-json", dir.path("src"), "config/game.json"});
  EXPECT_EQ(from_folder.code, 0) << from_folder.err;
  EXPECT_EQ(from_folder.out, expected);
  // Spelt with capitals the member does not have: the lookup ignores letter case.
  run_result_t from_archive = run({"print-json", dir.path("assets.pie"), "Config/Game.json"});
  EXPECT_EQ(from_archive.code, 0) << from_archive.err;
  EXPECT_EQ(from_archive.out, expected);

  expect_one_line(run({"print-json", dir.path("assets.pie"), "config/missing.json"}), "config/missing.json");
  // Written only after the archive is packed, since `pack` refuses a folder that holds invalid
  // JSON.
  write_file(dir.path("src/broken.json"), "{\"a\": ");
  expect_one_line(run({"print-json", dir.path("src"), "broken.json"}), "broken.json");
}

// Of random byte flips over a small archive, none may unpack to other bytes:
// each archive is refused, a member read fails, or the tree comes back whole.
TEST_F(PackerCommands, ByteFlipsNeverUnpackToWrongBytes) {
  const std::string text(300, 't');
  const std::string other = "{\"a\": [1, 2, 3], \"b\": \"x\"}";
  // The archive has a folder, a compressible text, a JSON text and an empty file. A name ending in
  // a slash with no data is a folder.
  zip_member_t members[] = {{"d/", nullptr, 0}, {"d/a.txt", text.data(), text.size()},
                            {"b.json", other.data(), other.size()}, {"empty.bin", nullptr, 0}};
  std::vector<u8> plain;
  ASSERT_TRUE(zip_writer_write(members, 4, FS_ARCHIVE_KEY, &plain));
  const std::map<std::string, std::string> expected = {
      {"d", "/"}, {"d/a.txt", text}, {"b.json", other}, {"empty.bin", ""}};

  // A fixed start value makes the sequence of flips the same in each run, so a failure can be
  // repeated.
  u32 state = 12345;
  u32 refused = 0;
  for (u32 flip = 0; flip < 300; ++flip) {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after a few steps, so the position is taken from bit
    // 8 upwards.
    const u64 at = (state >> 8) % plain.size();
    // Bits 4 to 6 of the state choose which of the eight bits to flip. After the first step the
    // state is 87628868, whose bits 4 to 6 hold 4, so the mask is 16.
    const u8 mask = (u8)(1u << (state >> 4 & 7));
    // Starts from the intact archive each time; the flips do not add up, and each archive differs
    // from it in exactly one bit.
    std::vector<u8> bytes = plain;
    bytes[at] ^= mask;
    SCOPED_TRACE("byte " + std::to_string(at) + " mask " + std::to_string(mask));
    std::ofstream(dir.path("f.pie"), std::ios::binary | std::ios::trunc)
        .write((const char*)bytes.data(), (i64)bytes.size());
    // A folder of its own for each flip, because unpacking refuses to write over files left by an
    // earlier round.
    const std::string out = dir.path("flip" + std::to_string(flip));
    run_result_t r = run({"unpack", dir.path("f.pie"), out});
    // A non-zero code ends the round without looking at the folder: files written before a failed
    // read are not compared.
    if (r.code != 0) {
      ++refused;
      continue;
    }
    // Success is allowed only where the flipped bit had no bearing on names or contents.
    EXPECT_EQ(tree_of(out), expected);
  }
  // More than half of the 300 flips must be refused. Without this bound the loop could pass while
  // the damage was hardly ever noticed.
  EXPECT_GT(refused, 150u);  // most bytes of so small an archive matter
}

// A member the engine cannot reach is named alone; the rest is listed.
TEST_F(PackerCommands, ListNamesANonNormalisedMemberAlone) {
  zip_member_t members[] = {{"a//b.txt", "hidden", 6}, {"a/c.txt", "seen", 4}};
  std::vector<u8> bytes;
  ASSERT_TRUE(zip_writer_write(members, 2, FS_ARCHIVE_KEY, &bytes));
  std::ofstream(dir.path("odd.pie"), std::ios::binary).write((const char*)bytes.data(), (i64)bytes.size());
  run_result_t r = run({"list", dir.path("odd.pie")});
  // For `list` an unreachable member is a warning on the error stream and the exit code stays 0;
  // `unpack` answers the same archive defect with a failure code.
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "           4  a/c.txt\n");
  EXPECT_NE(r.err.find("\"a//b.txt\" is not a normalised path"), std::string::npos) << r.err;
}

// A text the engine writes longer than 64 KiB prints whole.
TEST_F(PackerCommands, PrintJsonPrintsTextsOverSixtyFourKibibytesWhole) {
  std::string json = "{\"k\": [";
  std::string expected = "{\n\t\"k\": [\n";
  // 20,000 elements give a source of 60,007 bytes, still under 64 KiB, while the printed form
  // takes five bytes per element and reaches 100,014. It is the output that crosses the limit, not
  // the input.
  for (u32 i = 0; i < 20000; ++i) {
    json += i ? ", 1" : "1";
    expected += i + 1 < 20000 ? "\t\t1,\n" : "\t\t1\n";
  }
  json += "]}";
  expected += "\t]\n}\n";
  write_file(dir.path("src/big.json"), json);
  ASSERT_GT(expected.size(), 65536u);
  run_result_t r = run({"print-json", dir.path("src"), "big.json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.size(), expected.size());
  // Compared as a plain truth value, so a mismatch does not print two texts of 100,000 bytes; the
  // size check before it gives the useful number.
  EXPECT_TRUE(r.out == expected);
}

// Members are read by their index, so names that differ only in case keep
// their own bytes; two members of one name and files that exist are refused.
TEST_F(PackerCommands, UnpackReadsEachMemberItselfAndWritesOverNothing) {
  // Replaces a.pie with an archive of exactly these members. The writer takes names as they are,
  // including duplicates and unnormalised ones that a packed folder could not yield.
  auto write_archive = [&](std::vector<zip_member_t> members) {
    std::vector<u8> bytes;
    EXPECT_TRUE(zip_writer_write(members.data(), (u32)members.size(), FS_ARCHIVE_KEY, &bytes));
    std::ofstream(dir.path("a.pie"), std::ios::binary | std::ios::trunc)
        .write((const char*)bytes.data(), (i64)bytes.size());
  };
  // The two names need a file system that keeps letter case apart when they are unpacked.
  write_archive({{"Foo.txt", "upper", 5}, {"foo.txt", "lower", 5}, {"d/", nullptr, 0}});
  run_result_t r = run({"unpack", dir.path("a.pie"), dir.path("out")});
  ASSERT_EQ(r.code, 0) << r.err;
  // The outer parentheses keep the commas of the braced map from being read as separators of the
  // macro's arguments.
  EXPECT_EQ(tree_of(dir.path("out")),
            (std::map<std::string, std::string>{{"Foo.txt", "upper"}, {"foo.txt", "lower"}, {"d", "/"}}));

  // Again into the same folder: the files exist (the folder may).
  r = run({"unpack", dir.path("a.pie"), dir.path("out")});
  expect_one_line(r, dir.path("out/Foo.txt") + " already exists");
  EXPECT_EQ(read_all(dir.path("out/foo.txt")), "lower");

  write_archive({{"a.txt", "one", 3}, {"a.txt", "two", 3}});
  expect_one_line(run({"unpack", dir.path("a.pie"), dir.path("twice")}), "two members are named \"a.txt\"");
  // Duplicate names are found before the target folder is created.
  EXPECT_FALSE(stdfs::exists(dir.path("twice")));

  // A member the engine cannot reach is named and left out; the rest is written.
  write_archive({{"a//b.txt", "hidden", 6}, {"c.txt", "seen", 4}});
  r = run({"unpack", dir.path("a.pie"), dir.path("odd")});
  // The reachable member is written, but the exit code still reports that the folder is not a
  // complete copy of the archive.
  EXPECT_EQ(r.code, PACKER_EXIT_FAILED);
  EXPECT_NE(r.err.find("\"a//b.txt\" is not a normalised path"), std::string::npos) << r.err;
  EXPECT_EQ(tree_of(dir.path("odd")), (std::map<std::string, std::string>{{"c.txt", "seen"}}));
}

// A file whose name a member made by the packer also takes is named as such.
TEST_F(PackerCommands, PackNamesAClashWithAMemberItMakes) {
  // This source is packed under the name t.xbd, which T.xbd equals except for letter case. The
  // clash is thus with a name that is not in the folder, and the message has to say which source
  // it comes from.
  write_file(dir.path("src/t.xbd.json"), "{\"rows\": []}");
  write_file(dir.path("src/T.xbd"), "x");
  run_result_t r = run({"pack", dir.path("src"), dir.path("a.pie")});
  expect_one_line(r, "T.xbd and t.xbd.json (packed as t.xbd) would be one member");
  EXPECT_EQ(r.err.find("differ only in letter case"), std::string::npos) << r.err;
  // Both files go, so that the second pack meets the language clash alone.
  stdfs::remove(dir.path("src/T.xbd"));
  stdfs::remove(dir.path("src/t.xbd.json"));

  // Language sources are packed together as strings/locale.strings, the name the next file already
  // has.
  write_file(dir.path("src/strings/en-us.strings.txt"), "str_a = A\n");
  write_file(dir.path("src/strings/locale.strings"), "x");
  expect_one_line(run({"pack", dir.path("src"), dir.path("a.pie")}),
                  "strings/locale.strings and the language sources (packed as strings/locale.strings)");
}

// A byte-order mark before a JSON text is skipped: the file packs, without it.
TEST_F(PackerCommands, AByteOrderMarkBeforeJsonIsSkipped) {
  write_file(dir.path("src/config/game.json"), "\xEF\xBB\xBF{\"lives\": 3}");
  ASSERT_EQ(run({"pack", dir.path("src"), dir.path("a.pie")}).code, 0);
  run_result_t r = run({"print-json", dir.path("a.pie"), "config/game.json"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\n\t\"lives\": 3\n}\n");
  ASSERT_EQ(run({"unpack", dir.path("a.pie"), dir.path("out")}).code, 0);
  // The unpacked file lacks the three bytes of the mark, so for such a source the round trip does
  // not return the same bytes.
  EXPECT_EQ(read_all(dir.path("out/config/game.json")), "{\"lives\": 3}");
  EXPECT_EQ(run({"print-json", dir.path("src"), "config/game.json"}).out, "{\n\t\"lives\": 3\n}\n");
}

// Hidden files and the images of sprite lists are not packed as members.
TEST_F(PackerCommands, HiddenFilesAndSpriteImagesStayOut) {
  write_file(dir.path("src/.DS_Store"), "junk");
  write_file(dir.path("src/.git/config"), "junk");
  // A leading dot hides a file in an ordinary folder too, not just at the top of the tree.
  write_file(dir.path("src/config/.game.json.swp"), "junk");
  stdfs::create_directories(dir.path("src/art"));
  const std::vector<u32> pixels(4 * 4, 0xFF00FF00u);
  ASSERT_TRUE(font_writer_page_png(dir.path("src/art/disc.png").c_str(), 4, 4, pixels));
  ASSERT_TRUE(font_writer_page_png(dir.path("src/art/loose.png").c_str(), 4, 4, pixels));
  // Names disc.png and leaves loose.png unmentioned, so the two identical images differ only in
  // whether a list uses them.
  write_file(dir.path("src/ui.sprites.json"), "{\"sprites\": [{\"name\": \"disc\", \"image\": \"art/disc.png\"}]}");
  ASSERT_EQ(run({"pack", dir.path("src"), dir.path("a.pie")}).code, 0);
  run_result_t r = run({"list", dir.path("a.pie")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.find(".DS_Store"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(".git"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(".swp"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("art/disc.png"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("art/loose.png"), std::string::npos) << r.out;  // an image no list names stays
  // The list itself is packed as ui.sprite. The line end in the pattern keeps a member called
  // ui.sprites.json from matching.
  EXPECT_NE(r.out.find("ui.sprite\n"), std::string::npos) << r.out;
}

TEST_F(PackerCommands, WavebankRefusesAFileThatIsNoSound) {
  ASSERT_EQ(run({"tone", dir.path("beep.wav"), "440", "50"}).code, 0);
  write_file(dir.path("notes.txt"), "these are not samples");
  // The output comes first, then the sounds. The good sound stands before the bad file, so the
  // missing bank shows that one bad input stops the whole output.
  expect_one_line(run({"wavebank", dir.path("b.wbk"), dir.path("beep.wav"), dir.path("notes.txt")}), "notes.txt");
  EXPECT_FALSE(stdfs::exists(dir.path("b.wbk")));
  EXPECT_EQ(run({"wavebank", dir.path("b.wbk"), dir.path("beep.wav")}).code, 0);
}

// A particle effect source ships as it stands and as its packed effect beside
// it; one the game would refuse, or with a key the editor does not know, packs nothing.
TEST_F(PackerCommands, ParticleEffectsShipAsTextAndPacked) {
  write_file(dir.path("src/particles/spark.json"), R"({"effect_name": "spark", "num_emitters": 1, "emitters": [{}]})");
  run_result_t r = run({"pack", dir.path("src"), dir.path("a.pie")});
  ASSERT_EQ(r.code, 0) << r.err;
  r = run({"list", dir.path("a.pie")});
  EXPECT_NE(r.out.find("particles/spark.json\n"), std::string::npos) << r.out;
  // The two spaces before the name and the line end after it make this match a complete entry of
  // the listing.
  EXPECT_NE(r.out.find("  particles/spark.xbd\n"), std::string::npos) << r.out;

  // The message counts emitters from 0 and gives the key as it was written.
  write_file(dir.path("src/particles/typo.json"), R"({"effect_name": "typo", "num_emitters": 1, "emitters": [{"sped": 1}]})");
  expect_one_line(run({"pack", dir.path("src"), dir.path("b.pie")}), "particles/typo.json: emitter 0: unknown key \"sped\"");
  // Replaces the previous source, so the refusal now comes from the count, 12 against a maximum of
  // 9.
  write_file(dir.path("src/particles/typo.json"), R"({"effect_name": "typo", "num_emitters": 12})");
  expect_one_line(run({"pack", dir.path("src"), dir.path("b.pie")}), "num_emitters 12 is not 0 to 9");
  EXPECT_FALSE(stdfs::exists(dir.path("b.pie")));
}

TEST_F(PackerCommands, ModelsPackAsTheirTableAndBufferFile) {
  // A minimal model with one node and its buffer inline, so no second file is needed beside it.
  const std::string model =
      R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"name": "n"}],)"
      R"( "buffers": [{"byteLength": 4, "uri": "data:application/octet-stream;base64,AAAAAA=="}]})";
  write_file(dir.path("src/gltf/crate.gltf"), model);
  run_result_t r = run({"pack", dir.path("src"), dir.path("a.pie")});
  ASSERT_EQ(r.code, 0) << r.err;
  r = run({"list", dir.path("a.pie")});
  EXPECT_NE(r.out.find("  gltf/crate.xbd\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  gltf/crate.bin\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("crate.gltf"), std::string::npos) << "the source stays out";

  write_file(dir.path("src/gltf/broken.gltf"), R"({"asset": {"version": "2.0"}, "nodes": [{"matrix": [1]}]})");
  // After the path the message repeats the model's name, taken from the file name without its
  // extension, and then the reason.
  expect_one_line(run({"pack", dir.path("src"), dir.path("b.pie")}), "gltf/broken.gltf: broken: ");
  EXPECT_FALSE(stdfs::exists(dir.path("b.pie")));
}

// A model names its buffer and image files; each must be a file of the model's
// own folder, or the packer would carry any file of the machine into the archive.
TEST_F(PackerCommands, ModelsPackOnlyFilesOfTheirOwnFolder) {
  // Twelve bytes, the same as the byteLength in the models below, so a wrong length cannot be the
  // reason for a refusal.
  const std::string secret = "SECRET-BYTES";
  write_file(dir.path("secret.bin"), secret);
  write_file(dir.path("src/secret.bin"), secret);
  write_file(dir.path("src/gltf/parts/wheel.bin"), std::string(4, '\0'));
  // The link lies in the model's folder and its name looks harmless; it is refused only if the
  // check follows it to the real file.
  stdfs::create_symlink(dir.path("secret.bin"), dir.path("src/gltf/linked.bin"));
  // Builds a model with one buffer, and with an image when one is given, so each case differs from
  // the others just in the file it names.
  const auto model = [](const std::string& buffer, const std::string& image) {
    std::string text = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"name": "n"}],)"
                       R"( "buffers": [{"byteLength": 12, "uri": ")" + buffer + "\"}]";
    if (!image.empty()) text += R"(, "images": [{"uri": ")" + image + "\"}]";
    return text + "}";
  };
  struct case_t {
    const char* what;
    std::string text;
  } cases[] = {
      {"a buffer up the tree", model("../../secret.bin", "")},
      {"a buffer up one folder", model("../secret.bin", "")},
      {"a buffer spelt with percent escapes", model("%2e%2e/%2E%2E/secret.bin", "")},
      {"a buffer through a link", model("linked.bin", "")},
      {"a buffer found only beside the packer", model("secret.bin", "")},
      {"an image up the tree", model("data:application/octet-stream;base64,AAAAAAAAAAAAAAAA", "../../secret.bin")},
  };
  const std::string cwd = stdfs::current_path().string();
  // With the current folder moved here, "secret.bin" exists relative to the process but not beside
  // the model. A lookup that fell back to the current folder would find it.
  stdfs::current_path(dir.path(""));
  for (const case_t& c : cases) {
    write_file(dir.path("src/gltf/crate.gltf"), c.text);
    const run_result_t r = run({"pack", dir.path("src"), dir.path("a.pie")});
    expect_one_line(r, "gltf/crate.gltf: crate: ");
    // The reason is checked as well as the file: a model refused merely because its buffer was not
    // found would not pass. The percent-escaped case therefore needs the escapes resolved before
    // the path is judged.
    EXPECT_NE(r.err.find("lies outside the model's folder"), std::string::npos) << c.what << ": " << r.err;
    EXPECT_FALSE(stdfs::exists(dir.path("a.pie"))) << c.what;
  }
  // The current folder belongs to the whole process, so it is put back for the tests that run
  // afterwards.
  stdfs::current_path(cwd);
  // A file of a subfolder is the model's own.
  write_file(dir.path("src/gltf/crate.gltf"), R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],)"
                                              R"( "nodes": [{"name": "n"}], "buffers": [{"byteLength": 4, "uri": "parts/wheel.bin"}]})");
  const run_result_t r = run({"pack", dir.path("src"), dir.path("a.pie")});
  EXPECT_EQ(r.code, 0) << r.err;
}
