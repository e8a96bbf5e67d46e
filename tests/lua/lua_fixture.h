// What the Lua tests share: a file system whose root is an in-memory device
// the test fills with scripts, and a way to run a snippet of Lua.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fs/fs.h"
#include "memory_device.h"
#include "script/script.h"

class LuaFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs_init());
    files_ = memory_device_create();
    ASSERT_EQ(fs_mount(&files_->base, "mem", "/", FS_MOUNT_READ), 0);
  }
  void TearDown() override {
    fs_shutdown();
    memory_device_destroy(files_);
  }

  void add(const char* path, const std::string& text) { memory_device_add_text(files_, path, text); }

  // Runs `code` as a text chunk with `arguments` values from the top of the
  // stack as its varargs: the Lua status, with the error message in *error.
  static int run(lua_State* L, const std::string& code, int arguments = 0, std::string* error = nullptr,
                 int results = 0) {
    if (luaL_loadbufferx(L, code.data(), code.size(), "snippet", "t") != LUA_OK) {
      if (error) *error = lua_tostring(L, -1);
      lua_pop(L, 1 + arguments);
      return LUA_ERRSYNTAX;
    }
    lua_insert(L, -1 - arguments);
    const int status = lua_pcall(L, arguments, results, 0);
    if (status != LUA_OK) {
      if (error) *error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
      lua_pop(L, 1);
    }
    return status;
  }

  memory_device_t* files_ = nullptr;
};
