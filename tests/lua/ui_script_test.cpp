// The UI world and its script documents: creation, the handlers the
// callbacks reach, the events, the error path (logged, hidden, the program
// goes on) and the functions of the world and document types.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "core/hash.h"
#include "lua_fixture.h"
#include "platform/platform.h"
#include "render2d/render2d.h"
#include "ui/ui.h"
#include "ui_script/ui_script.h"

namespace {

// A document script that records in the global `seen` what reached it.
const char* const RECORDER = R"(
local world, document = ...
seen = seen or ""
local function note(s) seen = seen .. s .. ";" end
return {
  update = function(w, d, dt) note("update " .. dt) end,
  draw = function(w, d, ui) note("draw " .. tostring_ui(ui)) end,
  mouse_event = function(w, d, type, e)
    note(type .. " " .. (e.tag or "-") .. " " .. e.page_x .. "," .. e.page_y .. " " .. e.buttons ..
         " " .. (e.ctrl_key and "ctrl" or "-"))
  end,
  event = {
    visibility = function(w, d, arg) note("visibility " .. arg) end,
    ping = function(w, d, arg) note("ping " .. (arg or "nil") .. " " .. (d == document and "self" or "other")) end,
  },
}
)";

// Each test gets its own world with room for four documents, and the helpers run Lua inside that
// world's state. The capacity matters: the test of failing scripts fills all four slots to reach
// the refusal of a fifth.
class UiScript : public LuaFiles {
 protected:
  void SetUp() override {
    LuaFiles::SetUp();
    ui_world_desc_t desc = {};
    desc.size = {480, 270};
    desc.document_capacity = 4;
    world_ = ui_world_create(&desc);
    ASSERT_NE(world_, nullptr);
    // The state comes from the world, and the fixture never closes it itself. Whatever a test
    // leaves in its globals, such as `seen` or `count`, is visible to the later scripts of the
    // same test.
    L_ = world_->lua;
    // The scripts name the context they are given.
    lua_pushcfunction(L_, [](lua_State* L) {
      // luaL_testudata gives null for another type instead of raising, so a wrong argument is
      // recorded as "?" and the test fails on the text. Seeing "draw ctx" therefore proves that
      // the draw handler got a real context.
      lua_pushstring(L, luaL_testudata(L, 1, "ui_ctx_t") ? "ctx" : "?");
      return 1;
    });
    lua_setglobal(L_, "tostring_ui");
    add("ui/recorder.lua", RECORDER);
  }
  void TearDown() override {
    // Runs in the reverse order of SetUp: the world goes first, while the fixture base it was
    // created on is still set up.
    ui_world_destroy(world_);
    LuaFiles::TearDown();
  }

  // Reads the record and clears it, so each call returns just what was noted since the previous
  // one. Calling it a second time in a row gives "". It also works when no script has set `seen`
  // yet, since lua_tostring then gives null.
  std::string seen() {
    lua_getglobal(L_, "seen");
    // Copied into a std::string before the pop, because Lua may free the characters once the value
    // has left the stack.
    std::string s = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "";
    lua_pop(L_, 1);
    lua_pushstring(L_, "");
    lua_setglobal(L_, "seen");
    return s;
  }

  // Runs `code` with (world) as its varargs; "" or the error message.
  std::string lua(const std::string& code) {
    // The world's userdata is pushed first and passed as the one argument, so `...` in the code is
    // the world. Tests written as `(...):find_document('rec')` rely on that.
    lua_getfield(L_, LUA_REGISTRYINDEX, "g_world");
    std::string error;
    return run(L_, code, 1, &error) == LUA_OK ? "" : error;
  }

  // The value `expression` gives with (world) as varargs, as text.
  std::string eval(const std::string& expression) {
    // Pushed before the chunk runs, as in lua() above; here the prefix also binds it to the local
    // `world`, which the expressions use by name.
    lua_getfield(L_, LUA_REGISTRYINDEX, "g_world");
    std::string error;
    // The expression becomes the body of a return statement: "runs" is run as "local world = ...
    // return runs". A failure comes back as text with "error: " in front, so a failed comparison
    // prints the Lua message instead of a bare mismatch.
    if (run(L_, "local world = ... return " + expression, 1, &error, 1) != LUA_OK) return "error: " + error;
    // luaL_tolstring converts values of other types too, so true reads as "true" and the integer 1
    // as "1". Expected values are therefore written as strings throughout.
    std::string out = lua_isnil(L_, -1) ? "nil" : luaL_tolstring(L_, -1, nullptr);
    // Clears the whole stack, which removes both the result and the extra string luaL_tolstring
    // pushed. Anything a test had left on the stack before calling eval is dropped as well.
    lua_settop(L_, 0);
    return out;
  }

  ui_world_t* world_ = nullptr;
  lua_State* L_ = nullptr;
};

TEST_F(UiScript, ADocumentRunsItsScriptOnceAndIsFoundByName) {
  // The global `runs` grows with each execution of the chunk, so reading 1 after the load and the
  // lookups shows that the file ran a single time. `assert_args` records whether both varargs were
  // there while the chunk itself was running.
  add("ui/count.lua", "runs = (runs or 0) + 1 local world, doc = ... assert_args = (world ~= nil and doc ~= nil) return {}");
  ui_document_t* d = ui_world_load_document(world_, "menu", "ui/count.lua");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(world_->document_count, 1u);
  EXPECT_EQ(world_->documents[0], d);
  // A freshly loaded document starts hidden, and a caller has to show it before its update and
  // draw handlers are reached.
  EXPECT_EQ(d->visible, 0);
  EXPECT_EQ(d->update, ui_script_update);
  EXPECT_EQ(eval("runs"), "1");
  EXPECT_EQ(eval("assert_args"), "true");
  EXPECT_EQ(eval("world:find_document('menu') ~= nil"), "true");
  EXPECT_EQ(eval("world:find_document('other')"), "nil");
  EXPECT_EQ(eval("world:find_document('menu'):table() ~= nil"), "true");
  EXPECT_EQ(lua_gettop(L_), 0);
}

// Names are cut to 15 characters, for storing and for looking up alike.
TEST_F(UiScript, LongNamesAreCutTheSameWayEverywhere) {
  add("ui/empty.lua", "return {}");
  ui_document_t* d = ui_world_load_document(world_, "a_very_long_document_name", "ui/empty.lua");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, "a_very_long_doc");
  // Both spellings must lead to the same document: the long one is cut to "a_very_long_doc" before
  // it is compared with the stored name. If only the stored name were cut, looking up by the name
  // given at creation would find nothing.
  EXPECT_EQ(eval("world:find_document('a_very_long_document_name') == world:find_document('a_very_long_doc')"),
            "true");
  EXPECT_EQ(eval("world:find_document('a_very_long_doc'):table() ~= nil"), "true");
}

TEST_F(UiScript, CallbacksCallTheHandlersWithTheirArguments) {
  ui_document_t* d = ui_world_load_document(world_, "rec", "ui/recorder.lua");
  ASSERT_NE(d, nullptr);
  // Runs update and draw once while the document is still hidden, so that the empty record below
  // is evidence and not just the starting state.
  ui_world_update(world_, 0.5f);
  ui_world_draw(world_);
  EXPECT_EQ(seen(), "") << "hidden documents are not driven";
  // The event is sent during the call itself; no update is needed before the script hears of it.
  ui_document_show(d);
  EXPECT_EQ(seen(), "visibility visible;");
  ui_world_update(world_, 0.5f);
  ui_world_draw(world_);
  ui_mouse_event_t e = {};
  e.tag = "button";
  // The rest of the event is zero from its initialiser. The handler joins the fields as tag, page
  // position, buttons and ctrl, giving "click button 3,-4 5 ctrl": the negative coordinate keeps
  // its sign, and the integer flag 1 selects "ctrl".
  e.page_x = 3, e.page_y = -4, e.buttons = 5, e.ctrl_key = 1;
  ui_world_mouse_event(world_, "click", &e);
  EXPECT_EQ(seen(), "update 0.5;draw ctx;click button 3,-4 5 ctrl;");
  // A null argument must arrive in Lua as nil, which the script writes as "nil". The "self" after
  // it shows that the handler gets the same document value the chunk received when it was loaded.
  ui_script_event(world_, d, "ping", nullptr);
  // The recorder has no handler by this name. The call must pass silently: it adds nothing to the
  // record and leaves the document visible, so the hide that follows still sends its event.
  ui_script_event(world_, d, "unknown", "x");
  ui_document_hide(d);
  EXPECT_EQ(seen(), "ping nil self;visibility hidden;");
  EXPECT_EQ(lua_gettop(L_), 0);
}

TEST_F(UiScript, EventsReachEveryDocumentInCreationOrder) {
  // The global `count` numbers the instances at load time and each closure keeps its own name.
  // Document "a" becomes n0 and "c" becomes n1, because "b" uses another script and does not
  // advance the count.
  add("ui/named.lua", R"(
local world, document = ...
local name = "n" .. (count or 0)
count = (count or 0) + 1
return {event = {ping = function(w, d, arg) seen = (seen or "") .. name .. ":" .. arg .. ";" end}})");
  add("ui/no_events.lua", "return {}");
  ASSERT_NE(ui_world_load_document(world_, "a", "ui/named.lua"), nullptr);
  ASSERT_NE(ui_world_load_document(world_, "b", "ui/no_events.lua"), nullptr);
  ASSERT_NE(ui_world_load_document(world_, "c", "ui/named.lua"), nullptr);
  // The world's trigger goes to the documents in turn and passes over "b", which has no event
  // table. The document's own trigger reaches "c" alone, so n1 appears twice in the result and n0
  // once.
  EXPECT_EQ(lua("local world = ... world:trigger_event('ping', 'x') world:find_document('c'):trigger_event('ping', 2)"),
            "");
  EXPECT_EQ(seen(), "n0:x;n1:x;n1:2;");
}

// Show, hide and set_visibility send "visibility"; the layer is the context's base layer.
TEST_F(UiScript, DocumentMethods) {
  ASSERT_NE(ui_world_load_document(world_, "rec", "ui/recorder.lua"), nullptr);
  // Three calls give three events: show and set_visibility(true) both send "visible", and
  // set_visibility(false) sends "hidden".
  EXPECT_EQ(lua("local d = (...):find_document('rec') d:show() d:set_visibility(false) d:set_visibility(true)"), "");
  EXPECT_EQ(seen(), "visibility visible;visibility hidden;visibility visible;");
  EXPECT_EQ(eval("world:find_document('rec'):is_visible()"), "true");
  // The layer is kept as an unsigned 32-bit number, so -1 wraps round to 4294967295 (2^32 - 1),
  // and get_layer hands back that positive value instead of -1.
  EXPECT_EQ(lua("(...):find_document('rec'):set_layer(-1)"), "");
  EXPECT_EQ(eval("world:find_document('rec'):get_layer()"), "4294967295");
  EXPECT_EQ(lua("(...):find_document('rec'):set_layer(7)"), "");
  EXPECT_EQ(world_->documents[0]->ui->base_layer, 7u);
  EXPECT_EQ(eval("world:find_document('rec'):ui() == world:find_document('rec'):ui()"), "true");
  // Without a window the client area cannot be read.
  EXPECT_EQ(eval("table.concat({world:find_document('rec'):mouse_pos()}, ',')"), "0,0");
}

TEST_F(UiScript, ScriptsThatFailAreReportedAndTheDocumentIsNotShown) {
  add("ui/number.lua", "return 5");
  add("ui/syntax.lua", "return {");
  // This script shows its document before it raises, so the check further down that it is hidden
  // can only pass if the failed load hides it again.
  add("ui/raises.lua", "local world, doc = ... doc:show() local x = nil; x.field = 1");
  const struct {
    const char* file;
    const char* message;
  } CASES[] = {
      {"ui/number.lua", "(table expected, got number)"},
      {"ui/syntax.lua", "[string \"ui/syntax.lua\"]:1:"},
      {"ui/raises.lua", "[string \"ui/raises.lua\"]:1: attempt to index a nil value (local 'x')"},
      {"ui/missing.lua", "script 'ui/missing.lua' cannot be read"},
  };
  // All four loads use the name "broken": a duplicate name is not refused, and each attempt takes
  // a slot of its own even though the call returns null.
  for (const auto& c : CASES) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ui_world_load_document(world_, "broken", c.file), nullptr) << c.file;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.message), std::string::npos) << c.file << ": " << log;
  }
  // The documents exist, without handlers, and stay hidden; the world goes on.
  EXPECT_EQ(world_->document_count, 4u);
  for (u32 i = 0; i < world_->document_count; ++i) EXPECT_EQ(world_->documents[i]->visible, 0) << i;
  ui_world_update(world_, 1);
  ui_world_draw(world_);
  // No handler table is kept for a failed script, so table() gives nil although the document
  // itself is found.
  EXPECT_EQ(eval("world:find_document('broken'):table()"), "nil");
  testing::internal::CaptureStderr();
  // The recorder script is sound and loads in other tests; this load fails only because the four
  // failed documents still occupy the whole capacity.
  EXPECT_EQ(ui_world_load_document(world_, "more", "ui/recorder.lua"), nullptr) << "the array is full";
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no room for document 'more'"), std::string::npos);
}

TEST_F(UiScript, AHandlerErrorIsLoggedAndHidesItsDocumentOnly) {
  // The error comes partway through the handler, after a first call on the context has gone
  // through.
  add("ui/bad_draw.lua", "return {draw = function(w, d, ui) ui:rect() ui:nonsense() end}");
  ui_document_t* bad = ui_world_load_document(world_, "bad", "ui/bad_draw.lua");
  ui_document_t* good = ui_world_load_document(world_, "rec", "ui/recorder.lua");
  ASSERT_NE(bad, nullptr);
  ASSERT_NE(good, nullptr);
  // The flags are set directly instead of through ui_document_show, which would send "visibility"
  // and put an extra entry in the record checked below.
  bad->visible = good->visible = 1;
  testing::internal::CaptureStderr();
  ui_world_draw(world_);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("document 'bad' draw:"), std::string::npos) << log;
  EXPECT_NE(log.find("attempt to call a nil value (method 'nonsense')"), std::string::npos) << log;
  EXPECT_EQ(bad->visible, 0);
  EXPECT_EQ(good->visible, 1);
  // "bad" was created first and fails first, so this entry shows that the loop went on to the next
  // document after the error.
  EXPECT_EQ(seen(), "draw ctx;");
  // The failing call must leave nothing behind, neither the message nor its arguments; leftovers
  // would pile up with each failing draw.
  EXPECT_EQ(lua_gettop(L_), 0);
}

TEST_F(UiScript, ArgumentsAreChecked) {
  ASSERT_NE(ui_world_load_document(world_, "rec", "ui/recorder.lua"), nullptr);
  // A call with a dot passes self explicitly, which lets a row supply a wrong first argument. With
  // a colon, Lua leaves self out of the numbering, so the missing name in `world:find_document()`
  // is reported as argument #1.
  const struct {
    const char* code;
    // Searched for as a part of the error, since Lua puts the chunk's name and line in front of
    // it.
    const char* message;
  } CASES[] = {
      {"world.find_document(1, 'rec')", "bad argument #1 to 'find_document' (ui_world_t expected, got number)"},
      {"world.find_document(world:find_document('rec'), 'x')", "(ui_world_t expected, got ui_document_t)"},
      {"world:find_document()", "bad argument #1 to 'find_document' (string expected, got no value)"},
      {"world:create_document('x', 'ui/recorder.lua', 1.5)", "number has no integer representation"},
      {"world:create_document('x', 'ui/recorder.lua', -1)", "element capacity out of range"},
      {"world:trigger_event('x')", "(string expected, got no value)"},
      {"world:log({})", "(string expected, got table)"},
      {"local d = world:find_document('rec') d.show(world)", "(ui_document_t expected, got ui_world_t)"},
      {"world:find_document('rec'):set_visibility(1)", "(boolean expected, got number)"},
      {"world:find_document('rec'):set_layer('a')", "(number expected, got string)"},
  };
  for (const auto& c : CASES) {
    const std::string error = lua(std::string("local world = ... ") + c.code);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.code << " -> " << error;
  }
  // The refused create_document rows must not take a slot, so the count stays at the one document
  // loaded at the start.
  EXPECT_EQ(world_->document_count, 1u);
}

TEST_F(UiScript, LoadScriptGivesTheResultTheMessageOrThePath) {
  add("ui/value.lua", "return 40 + 2");
  add("ui/raises.lua", "error_here()");
  EXPECT_EQ(eval("world:load_script('ui/value.lua')"), "42");
  // A missing file yields its own path. The exact comparison also shows that no Lua error was
  // raised, as eval would have put "error: " in front.
  EXPECT_EQ(eval("world:load_script('ui/missing.lua')"), "ui/missing.lua");
  EXPECT_NE(eval("world:load_script('ui/raises.lua')").find("attempt to call a nil value"), std::string::npos);
}

// The lookups search the renderer's tables by name identifier.
TEST_F(UiScript, RendererLookups) {
  auto* r = (render2d_t*)calloc(1, sizeof(render2d_t));
  // The world only borrows this zeroed renderer, and the test fills just the tables that the
  // lookups search. The pointer is taken out again at the end before the memory is freed, so the
  // teardown never sees it.
  world_->renderer = r;
  r->materials.count = 2;
  r->materials.name_hashes[0] = hash_name("sprite_none");
  r->materials.name_hashes[1] = hash_name("glow");
  // Every slot gets a value of its own, counted up from one hash, so that slot 5, overwritten
  // next, is the one that 'title' can match.
  for (u32 i = 0; i < RENDER_FONT_SLOTS; ++i) r->font_hashes[i] = hash_name("font") + i + 1;
  r->font_hashes[5] = hash_name("title");
  EXPECT_EQ(eval("world:find_effect_id('glow')"), "1");
  EXPECT_EQ(eval("world:find_effect_id('other')"), "-1");
  EXPECT_EQ(eval("world:find_font_id('title')"), "5");
  EXPECT_EQ(eval("world:find_font_id('')"), "-1") << "every slot is named";
  r->font_hashes[9] = 0;
  EXPECT_EQ(eval("world:find_font_id('')"), "9") << "the first unnamed slot";
  // The table constructor collects whatever the call returns, so a length of 0 covers both no
  // value and a lone nil.
  EXPECT_EQ(eval("#{world:find_sprite('nothing')}"), "0");
  // A key without a translation comes back unchanged.
  EXPECT_EQ(eval("world:localize('str_title')"), "str_title");
  world_->renderer = nullptr;
  free(r);
}

TEST_F(UiScript, ImagesAreQueuedAndUnloaded) {
  platform_set_time_source([] { return 2.0; }, nullptr);  // the cache stamps its entries
  ASSERT_NE(ui_world_load_document(world_, "rec", "ui/recorder.lua"), nullptr);
  // This second document listens for the event that queueing an image sends, so the record shows
  // the name under which it was queued.
  add("ui/events.lua", "return {event = {sprite_queued = function(w, d, name) seen = (seen or '') .. 'q ' .. name .. ';' end}}");
  ASSERT_NE(ui_world_load_document(world_, "ev", "ui/events.lua"), nullptr);
  EXPECT_EQ(eval("world:find_image('portraits/red')"), "nil") << "queued, no fallback sprite";
  EXPECT_EQ(seen(), "q portraits/red;");
  EXPECT_EQ(world_->image_cache.entries[0].state, (u32)UI_ENTRY_QUEUED);
  // Unloading an entry that is still queued must move it from one list to the other: it leaves the
  // queue, whose head becomes UI_ENTRY_NONE, and becomes the head of the unload list at index 0.
  // Index 0 is a real entry, which is why the end of a list needs its own mark.
  EXPECT_EQ(lua("(...):unload_image('portraits/red')"), "");
  EXPECT_EQ(world_->image_cache.entries[0].state, (u32)UI_ENTRY_UNLOAD);
  EXPECT_EQ(world_->image_cache.queued_head, (u32)UI_ENTRY_NONE);
  EXPECT_EQ(world_->image_cache.unload_head, 0u);
  // Videos go through the same steps in a cache with its own entries and lists, so this one also
  // starts at entry 0.
  EXPECT_EQ(eval("world:find_video('video/intro')"), "nil");
  EXPECT_EQ(world_->video_cache.entries[0].state, (u32)UI_ENTRY_QUEUED);
  EXPECT_EQ(lua("(...):unload_video('video/intro')"), "");
  EXPECT_EQ(world_->video_cache.entries[0].state, (u32)UI_ENTRY_UNLOAD);
  EXPECT_EQ(world_->video_cache.queued_head, (u32)UI_ENTRY_NONE);
  EXPECT_EQ(world_->video_cache.unload_head, 0u);
  EXPECT_EQ(world_->video_cache.entries[0].next, (u32)UI_ENTRY_NONE);
  // A second one goes in front of it; unloading it again links nothing twice.
  EXPECT_EQ(eval("world:find_video('video/outro')"), "nil");
  EXPECT_EQ(lua("(...):unload_video('video/outro'); (...):unload_video('video/outro')"), "");
  EXPECT_EQ(world_->video_cache.unload_head, 1u);
  // The new head, entry 1, points at entry 0. Had the second unload linked it again, its next
  // would be 1, and a walk along the list would never end.
  EXPECT_EQ(world_->video_cache.entries[1].next, 0u);
  // Puts the time source back, since it is set for the whole program and not for this fixture.
  platform_set_time_source(nullptr, nullptr);
}

}  // namespace
