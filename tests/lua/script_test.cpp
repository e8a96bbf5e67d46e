// The Lua host glue: chunks read through the file system (text only) and the
// engine library's dofile, loadfile and log.
#include <gtest/gtest.h>

#include <string>

#include "lua_fixture.h"

namespace {

// These tests load scripts from an in-memory file system into a fresh Lua state and check what the
// host library gives back. The base fixture mounts the files first, then the state is created;
// teardown goes the other way, closing Lua before the file system. Tests add scripts, then either
// call script_load_chunk and look at the stack, or run a snippet and compare its results as text.
class Script : public LuaFiles {
 protected:
  void SetUp() override {
    LuaFiles::SetUp();
    L_ = script_state_create();
    ASSERT_NE(L_, nullptr);
  }
  void TearDown() override {
    lua_close(L_);
    LuaFiles::TearDown();
  }

  // The results of `code` (a chunk returning values) as text, comma separated.
  std::string results_of(const std::string& code) {
    // Only values above this mark belong to the snippet, so whatever was on the stack before is
    // left alone.
    const int base = lua_gettop(L_);
    std::string error;
    if (run(L_, code, 0, &error, LUA_MULTRET) != LUA_OK) return "error: " + error;
    std::string out;
    for (int i = base + 1; i <= lua_gettop(L_); ++i) {
      // An empty result and no results at all both come out as an empty string.
      if (!out.empty()) out += ",";
      out += lua_isnil(L_, i) ? "nil" : luaL_tolstring(L_, i, nullptr);
      // luaL_tolstring pushes its string, which must go again: the loop bound is the stack top, so
      // a leftover would be taken for another result. Nil pushed nothing.
      if (!lua_isnil(L_, i)) lua_pop(L_, 1);
    }
    lua_settop(L_, base);
    return out;
  }

  lua_State* L_ = nullptr;
};

TEST_F(Script, LoadChunkPushesTheFunctionOrNothing) {
  add("levels/ok.lua", "return 1 + 2");
  add("levels/empty.lua", "");
  EXPECT_FALSE(script_load_chunk(nullptr, "levels/ok.lua"));
  EXPECT_FALSE(script_load_chunk(L_, nullptr));
  EXPECT_FALSE(script_load_chunk(L_, "levels/missing.lua"));
  EXPECT_FALSE(script_load_chunk(L_, "levels/empty.lua"));
  // None of the four failures may leave a value behind.
  EXPECT_EQ(lua_gettop(L_), 0);
  ASSERT_TRUE(script_load_chunk(L_, "levels/ok.lua"));
  ASSERT_EQ(lua_pcall(L_, 0, 1, 0), LUA_OK);
  EXPECT_EQ(lua_tointeger(L_, -1), 3);
}

TEST_F(Script, SyntaxErrorsNameThePath) {
  add("levels/coaster.lua", "return +");
  ASSERT_FALSE(script_load_chunk(L_, "levels/coaster.lua"));
  // Unlike a missing file, a syntax error leaves its message on the stack for the caller to pop.
  ASSERT_EQ(lua_gettop(L_), 1);
  EXPECT_NE(std::string(lua_tostring(L_, -1)).find("levels/coaster.lua"), std::string::npos) << lua_tostring(L_, -1);
}

// Lua does not verify precompiled chunks, so they are refused.
TEST_F(Script, BinaryChunksAreRefused) {
  ASSERT_EQ(luaL_loadstring(L_, "return 42"), LUA_OK);
  std::string bytes;
  lua_dump(
      L_,
      [](lua_State*, const void* p, size_t n, void* out) {
        ((std::string*)out)->append((const char*)p, n);
        // Zero tells lua_dump to go on; it may call the writer many times, so each piece is
        // appended.
        return 0;
      },
      &bytes, 0);
  lua_pop(L_, 1);
  add("levels/binary.lua", bytes);
  EXPECT_FALSE(script_load_chunk(L_, "levels/binary.lua"));
  // Empty and not "nil", so the call returned no values.
  EXPECT_EQ(results_of("return vantric.loadfile('levels/binary.lua')"), "");
}

TEST_F(Script, OnlyTheEngineLibraryAndThreeStandardOnesAreOpen) {
  EXPECT_EQ(results_of("return math.max(1, 2), string.upper('a'), table.concat({1, 2}, '-')"), "2,A,1-2");
  EXPECT_EQ(results_of("return io, os, debug, require, load, dofile, print"), "nil,nil,nil,nil,nil,nil,nil");
}

TEST_F(Script, DofileReturnsTheChunksResultsAndNoErrorWhenItCannotLoad) {
  // The varargs show whether extra arguments reach the chunk; they do not, so only two results
  // appear.
  add("a.lua", "return 1, 'two', ...");
  add("bad.lua", "return +");
  EXPECT_EQ(results_of("return vantric.dofile('a.lua', 'dropped')"), "1,two");
  EXPECT_EQ(results_of("return vantric.dofile('missing.lua')"), "");
  EXPECT_NE(results_of("return vantric.dofile('bad.lua')").find("bad.lua"), std::string::npos);
}

TEST_F(Script, LoadfileGivesTheChunkOrNil) {
  add("a.lua", "return 7");
  add("bad.lua", "return +");
  EXPECT_EQ(results_of("return vantric.loadfile('a.lua')()"), "7");
  // A call that returns nothing becomes nil inside a comparison.
  EXPECT_EQ(results_of("return vantric.loadfile('bad.lua') == nil"), "true");
  EXPECT_EQ(results_of("return vantric.loadfile('missing.lua') == nil"), "true");
}

TEST_F(Script, ArgumentsMustBeStrings) {
  // Lua turns numbers into strings where a string is asked for, so 12 passes while a table does
  // not.
  EXPECT_EQ(results_of("return vantric.log(12)"), "");
  EXPECT_NE(results_of("vantric.log({})").find("bad argument #1 to 'log' (string expected, got table)"),
            std::string::npos);
  EXPECT_NE(results_of("vantric.dofile()").find("bad argument #1"), std::string::npos);
  EXPECT_NE(results_of("vantric.loadfile(true)").find("bad argument #1"), std::string::npos);
}

// Paths go through the mounts, which refuse leaving them.
TEST_F(Script, PathsStayInsideTheMounts) {
  // One path climbs above the root and the other starts at it, where the test device holds no such
  // file.
  EXPECT_EQ(results_of("return vantric.loadfile('../etc/passwd') == nil, vantric.loadfile('/etc/passwd') == nil"),
            "true,true");
}

}  // namespace
