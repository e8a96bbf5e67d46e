// Values scripts hand to the UI world that reach memory or conversions: a
// video destroyed while a built frame still shows it, element corners far
// outside the i32 range in pointer events, and times passed to the mixer and
// the video players.
#include <gtest/gtest.h>
#include <limits.h>

#include <string>

#include "lua_fixture.h"
#include "ui_script/ui_script.h"
#include "ui_script/ui_script_lua.h"
#include "video/video.h"

namespace {

// A video that records its draws and its destruction; drawing it once it is
// destroyed counts as a fault.
struct fake_video_t {
  video_t head;
  int draws, draws_after_destroy;
  bool destroyed;
};

void fake_destroy(video_t* v) { ((fake_video_t*)v)->destroyed = true; }
void fake_draw(video_t* v, const video_draw_params_t*) {
  auto* f = (fake_video_t*)v;
  f->draws += 1;
  if (f->destroyed) f->draws_after_destroy += 1;
}
void fake_update(video_t*, f32) {}
void fake_flag(video_t*, u8) {}
void fake_seek(video_t*, f32) {}

class UiScriptLimits : public LuaFiles {
 protected:
  void SetUp() override {
    LuaFiles::SetUp();
    ui_world_desc_t desc = {};
    desc.size = {480, 270};
    world_ = ui_world_create(&desc);
    ASSERT_NE(world_, nullptr);
    L_ = world_->lua;
  }
  void TearDown() override {
    ui_world_destroy(world_);
    LuaFiles::TearDown();
  }

  ui_document_t* show(const char* name, const char* script) {
    const std::string path = std::string("ui/") + name + ".lua";
    add(path.c_str(), script);
    ui_document_t* d = ui_world_load_document(world_, name, path.c_str());
    if (d) ui_document_show(d);
    return d;
  }

  // "" or the error message of `code`, run with (world) as its varargs.
  std::string lua(const std::string& code) {
    lua_getfield(L_, LUA_REGISTRYINDEX, "g_world");
    std::string error;
    return run(L_, code, 1, &error) == LUA_OK ? "" : error;
  }

  std::string global(const char* name) {
    lua_getglobal(L_, name);
    std::string s = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "nil";
    lua_pop(L_, 1);
    return s;
  }

  ui_world_t* world_ = nullptr;
  lua_State* L_ = nullptr;
};

// The draw handler shows the video and then destroys it: ui_draw runs after
// the handler, and must find the element without its video.
TEST_F(UiScriptLimits, AVideoDestroyedDuringTheFrameIsNotDrawn) {
  fake_video_t fake = {};
  fake.head.ops = {fake_destroy, fake_update, fake_draw, fake_flag, fake_flag, fake_seek};
  fake.head.width = 16;
  fake.head.height = 9;
  ui_lua_push_video(L_, &fake.head, 1);
  lua_setglobal(L_, "clip");
  ASSERT_NE(show("player", "return {draw = function(w, d, ui) ui:video(clip) if drop then video.destroy(clip) end end}"),
            nullptr);

  ui_world_draw(world_);
  EXPECT_EQ(fake.draws, 1);
  ASSERT_EQ(lua("drop = true"), "");
  ui_world_draw(world_);
  EXPECT_TRUE(fake.destroyed);
  EXPECT_EQ(fake.draws, 1);
  EXPECT_EQ(fake.draws_after_destroy, 0);
  // Later frames show the null video, which draws nothing either.
  ui_world_draw(world_);
  EXPECT_EQ(fake.draws_after_destroy, 0);
}

// Offsets are the pointer minus the element's corner in whole pixels; a
// corner beyond the i32 range gives the nearest i32 instead of an overflow.
TEST_F(UiScriptLimits, PointerOffsetsFromFarCornersSaturate) {
  ASSERT_NE(show("pointer", R"(
    return {
      draw = function(w, d, ui)
        ui:group{x = far and -3e9 or 5, y = 2, w = far and 1e10 or 100, h = 100} ui:set_tag("wide")
      end,
      mouse_event = function(w, d, type, e) offsets = e.tag .. " " .. e.offset_x .. "," .. e.offset_y end,
    })"),
            nullptr);
  ui_world_draw(world_);
  ui_world_pointer(world_, "mousemove", 10, 12, 0);
  EXPECT_EQ(global("offsets"), "wide 5,10");

  ASSERT_EQ(lua("far = true"), "");
  ui_world_draw(world_);
  ui_world_pointer(world_, "mousemove", 10, 12, 0);
  EXPECT_EQ(global("offsets"), "wide " + std::to_string(INT_MAX) + ",10");
}

// Times become sample and timestamp counts in the mixer and the players, and
// volumes scale every mixed sample: values that are not finite or too large
// for those are argument errors.
TEST_F(UiScriptLimits, TimesAndVolumesMustBeFiniteAndInRange) {
  ASSERT_EQ(lua("sample = sound.create_sample('none.wav') voice = sound.play_sample(sample) "
                "clip = video.create{filename = 'none'}"),
            "");
  const struct {
    const char* code;
    const char* error;  // "" when the call is accepted
  } CASES[] = {
      {"sound.seek(voice, 0 / 0)", "time out of range"},
      {"sound.seek(voice, 2e9)", "time out of range"},
      {"video.seek(clip, math.huge)", "time out of range"},
      {"video.update(clip, -math.huge)", "time out of range"},
      {"video.update(clip, 0 / 0)", "time out of range"},
      {"sound.play_sample(sample, 0 / 0)", "volume out of range"},
      {"sound.play_sample(sample, 1e300)", "volume out of range"},
      {"sound.play_sample(sample, 0.5)", ""},
      {"sound.seek(voice, 1.5)", ""},
      {"video.seek(clip, -1)", ""},
      {"video.update(clip, 1 / 60)", ""},
  };
  for (const auto& c : CASES) {
    const std::string error = lua(c.code);
    if (c.error[0]) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    } else {
      EXPECT_EQ(error, "") << c.code;
    }
  }
}

}  // namespace
