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

#include "asset_writers/zip_writer.h"
#include "fs/archive_device.h"
#include "packer/packer.h"
#include "temp_dir.h"

namespace stdfs = std::filesystem;

namespace {

struct run_result_t {
  i32 code;
  std::string out;
  std::string err;
};

std::string read_stream(FILE* f) {
  std::string text;
  rewind(f);
  for (int c; (c = fgetc(f)) != EOF;) text += (char)c;
  fclose(f);
  return text;
}

run_result_t run(std::vector<std::string> args) {
  std::vector<const char*> argv = {"packer"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  FILE* out = tmpfile();
  FILE* err = tmpfile();
  i32 code = packer_run((i32)argv.size(), argv.data(), out, err);
  return {code, read_stream(out), read_stream(err)};
}

void write_file(const std::string& path, const std::string& data) {
  stdfs::create_directories(stdfs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file and folder below `root`: relative path -> contents ("/" for a folder).
std::map<std::string, std::string> tree_of(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (const auto& e : stdfs::recursive_directory_iterator(root)) {
    std::string relative = stdfs::relative(e.path(), root).string();
    tree[relative] = e.is_directory() ? "/" : read_all(e.path().string());
  }
  return tree;
}

// A one-line failure message: "packer: ..." and a single newline at the end.
void expect_one_line(const run_result_t& r, const std::string& names) {
  EXPECT_EQ(r.code, PACKER_EXIT_FAILED);
  EXPECT_EQ(r.err.rfind("packer: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find(names), std::string::npos) << r.err;
}

class PackerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir.path("src/sprites/Hero.png"), std::string("\x89PNG\0\x01", 6));
    write_file(dir.path("src/sprites/ui/button.png"), std::string(3000, '\x7F'));
    write_file(dir.path("src/config/game.json"), "{\"lives\": 3}");
    write_file(dir.path("src/empty.txt"), "");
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
  EXPECT_EQ(r.out,
            "         dir  config/\n"
            "          12  config/game.json\n"
            "           0  empty.txt\n"
            "         dir  sounds/\n"
            "         dir  sprites/\n"
            "           6  sprites/Hero.png\n"
            "         dir  sprites/ui/\n"
            "        3000  sprites/ui/button.png\n");

  r = run({"unpack", dir.path("assets.pie"), dir.path("out/nested")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(tree_of(dir.path("out/nested")), tree_of(dir.path("src")));
}

TEST_F(PackerCommands, KeyOptionPicksTheKeystream) {
  ASSERT_EQ(run({"pack", dir.path("src"), dir.path("plain.pie"), "--key", "0"}).code, 0);
  EXPECT_EQ(read_all(dir.path("plain.pie")).substr(0, 4), "PK\x03\x04");  // key 0: a plain ZIP

  ASSERT_EQ(run({"--key", "0x1234abcd", "pack", dir.path("src"), dir.path("other.pie")}).code, 0);
  expect_one_line(run({"list", dir.path("other.pie")}), "other.pie");
  EXPECT_EQ(run({"list", dir.path("other.pie"), "--key", "305441741"}).code, 0);  // the same key in decimal
  ASSERT_EQ(run({"unpack", dir.path("other.pie"), dir.path("out"), "--key", "0x1234ABCD"}).code, 0);
  EXPECT_EQ(tree_of(dir.path("out")), tree_of(dir.path("src")));
}

TEST_F(PackerCommands, UsageErrorsAnswerTwo) {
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
    EXPECT_EQ(r.code, PACKER_EXIT_USAGE) << (args.empty() ? "" : args[0]);
    EXPECT_NE(r.err.find("usage: packer"), std::string::npos);
  }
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
  expect_one_line(run({"unpack", dir.path("src"), dir.path("out")}), "src");
}

TEST_F(PackerCommands, PackRefusesNamesTheEngineCannotTellApart) {
  struct {
    const char* file;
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
    zip_member_t members[] = {{"fine.txt", "ok", 2}, {name, "evil", 4}};
    std::vector<u8> bytes;
    ASSERT_TRUE(zip_writer_write(members, 2, FS_ARCHIVE_KEY, &bytes));
    std::ofstream(dir.path("bad.pie"), std::ios::binary).write((const char*)bytes.data(), (i64)bytes.size());

    expect_one_line(run({"unpack", dir.path("bad.pie"), dir.path("out/inner")}), name);
    EXPECT_FALSE(stdfs::exists(dir.path("out")));
    EXPECT_FALSE(stdfs::exists(dir.path("evil.txt")));
  }
}

TEST_F(PackerCommands, PackRefusesInvalidJsonNamingTheFile) {
  for (const char* text : {"{\"a\": ", "{\"a\": \"unterminated}", "", "{\"a\": [1, 2}"}) {
    SCOPED_TRACE(text);
    write_file(dir.path("src/levels/Intro.JSON"), text);
    expect_one_line(run({"pack", dir.path("src"), dir.path("a.pie")}), "levels/Intro.JSON");
    EXPECT_FALSE(stdfs::exists(dir.path("a.pie")));
  }
  // Only JSON files are read as JSON.
  stdfs::rename(dir.path("src/levels/Intro.JSON"), dir.path("src/levels/intro.txt"));
  EXPECT_EQ(run({"pack", dir.path("src"), dir.path("a.pie")}).code, 0);
}

TEST_F(PackerCommands, PackRefusesPropTypesTheGameWouldRefuse) {
  std::string many = "[";
  for (int i = 0; i < 3000; ++i) many += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  many += "]";
  const struct {
    std::string file, text, why;
  } rows[] = {
      {std::string(59, 'a') + ".json", "{}", "a prop type name is at most 58 characters"},
      {"big.json", "{\"pad\": \"" + std::string(32800, 'x') + "\"}", "read into 32,768 bytes"},
      {"crowded.json", "{\"pad\": " + many + "}", "does not fit the game's 32,768-byte document"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    stdfs::remove_all(dir.path("src/props"));
    write_file(dir.path("src/props/" + row.file), row.text);
    run_result_t r = run({"pack", dir.path("src"), dir.path("a.pie")});
    expect_one_line(r, "props/" + row.file);
    EXPECT_NE(r.err.find(row.why), std::string::npos) << r.err;
    EXPECT_FALSE(stdfs::exists(dir.path("a.pie")));
  }
  // The same texts elsewhere, and a name of 58 characters, are packed.
  stdfs::remove_all(dir.path("src/props"));
  write_file(dir.path("src/props/" + std::string(58, 'a') + ".json"), "{}");
  write_file(dir.path("src/props/deeper/" + std::string(59, 'b') + ".json"), "{}");
  write_file(dir.path("src/levels/crowded.json"), "{\"pad\": " + many + "}");
  run_result_t r = run({"pack", dir.path("src"), dir.path("a.pie")});
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(PackerCommands, PrintJsonShowsTheEngineText) {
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
  run_result_t from_folder = run({"print-json", dir.path("src"), "config/game.json"});
  EXPECT_EQ(from_folder.code, 0) << from_folder.err;
  EXPECT_EQ(from_folder.out, expected);
  run_result_t from_archive = run({"print-json", dir.path("assets.pie"), "Config/Game.json"});
  EXPECT_EQ(from_archive.code, 0) << from_archive.err;
  EXPECT_EQ(from_archive.out, expected);

  expect_one_line(run({"print-json", dir.path("assets.pie"), "config/missing.json"}), "config/missing.json");
  write_file(dir.path("src/broken.json"), "{\"a\": ");
  expect_one_line(run({"print-json", dir.path("src"), "broken.json"}), "broken.json");
}
