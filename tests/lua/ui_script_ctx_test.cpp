// The methods of "ui_ctx_t": the values they read, what they write into the
// current element, scopes, queries, and a table of wrong calls that each
// raise a Lua error and change nothing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/hash.h"
#include "lua_fixture.h"
#include "render2d/render2d.h"
#include "ui/ui.h"
#include "ui/ui_kinds.h"
#include "ui_script/ui_script.h"

namespace {

// Runs short Lua snippets against a UI context and then inspects the C++ element array they leave
// behind. SetUp builds a zeroed renderer with a few lookup entries, creates a world on it, loads a
// document and opens a frame with ui_begin, so the snippets of a test append to one growing frame.
// lua() runs code and returns its error text, eval() returns script results as text, and last()
// reaches the newest element, whose kind-specific data the tests cast by hand. Queries about
// positions and hits need ui_end first, because they read resolved elements.
class UiScriptCtx : public LuaFiles {
 protected:
  void SetUp() override {
    LuaFiles::SetUp();
    // A renderer whose tables only serve lookups: materials, fonts, one sprite bank.
    r_ = (render2d_t*)calloc(1, sizeof(render2d_t));
    // A count of 3 makes index 2 the last entry, so a test that expects material 2 for "glow" also
    // shows that the search reaches the end of the table.
    r_->materials.count = 3;
    r_->materials.name_hashes[2] = hash_name("glow");
    r_->font_hashes[4] = hash_name("title");
    sprite_ = {};
    sprite_.width = sprite_.source_width = 12;
    sprite_.height = sprite_.source_height = 6;
    sprite_.atlas_width = sprite_.atlas_height = 64;
    bank_hash_ = hash_name("cursor");
    bank_index_ = 0;
    bank_ = {};
    bank_.name_capacity = 1;
    bank_.sprite_count = 1;
    // The bank borrows its arrays from fixture members, each one entry long: the one hash leads to
    // index 0, which leads to sprite_. Freeing r_ therefore releases nothing here.
    bank_.name_hashes = &bank_hash_;
    bank_.sprite_indices = &bank_index_;
    bank_.sprites = &sprite_;
    // Banks 0 to 2 stay null from calloc, so "cursor" is found only if the lookup gets past empty
    // slots.
    r_->sprite_banks[3] = &bank_;

    ui_world_desc_t desc = {};
    desc.renderer = r_;
    desc.size = {200, 100};
    world_ = ui_world_create(&desc);
    ASSERT_NE(world_, nullptr);
    L_ = world_->lua;
    // The document returns a table with no handlers, so the elements come from the snippets the
    // tests run, not from a draw function.
    add("ui/empty.lua", "return {}");
    document_ = ui_world_load_document(world_, "doc", "ui/empty.lua");
    ASSERT_NE(document_, nullptr);
    ctx_ = document_->ui;
    // The frame must be open before a snippet adds elements. It starts with the root at index 0,
    // which is why the first element a test pushes has index 1.
    ui_begin(ctx_);
  }
  void TearDown() override {
    // The world was given r_ in its description, so it goes first and the renderer memory after
    // it.
    ui_world_destroy(world_);
    free(r_);
    LuaFiles::TearDown();
  }

  // Runs `code` with (ui, world) as its varargs; "" or the error message.
  std::string lua(const std::string& code) {
    // The push leaves the world beneath the document. The "ui" field then overwrites the
    // document's slot, the uservalue is popped, and the final insert swaps the two that remain,
    // giving the order the chunk's varargs expect.
    ui_document_push(document_);
    lua_getuservalue(L_, -1);
    lua_getfield(L_, -1, "ui");
    lua_replace(L_, -3);
    lua_pop(L_, 1);
    lua_insert(L_, -2);  // ui, world
    std::string error;
    const int status = run(L_, "local ui, world = ... " + code, 2, &error);
    // Holds after failures too: an error message or argument left behind would shift the stack for
    // the next snippet.
    EXPECT_EQ(lua_gettop(L_), 0);
    return status == LUA_OK ? "" : error;
  }

  // The results of `expression` as text, comma separated.
  std::string eval(const std::string& expression) {
    // table.concat takes strings and numbers but raises an error on a boolean. Floats keep their
    // fraction in the text, so "12.0" and "12" tell a float result from an integer one.
    std::string code = "result = table.concat({" + expression + "}, ',')";
    std::string error = lua(code);
    if (!error.empty()) return "error: " + error;
    lua_getglobal(L_, "result");
    // The text is copied before the pop, since Lua may collect the string once nothing refers to
    // it.
    std::string out = lua_tostring(L_, -1);
    lua_pop(L_, 1);
    return out;
  }

  // Picks by index, not through ctx_->current. The root keeps count at 1 or more in an open frame,
  // so the subtraction does not wrap.
  ui_element_t& last() { return ctx_->elements[ctx_->count - 1]; }

  render2d_t* r_ = nullptr;
  sprite_t sprite_;
  u32 bank_hash_ = 0, bank_index_ = 0;
  sprite_bank_t bank_;
  ui_world_t* world_ = nullptr;
  lua_State* L_ = nullptr;
  ui_document_t* document_ = nullptr;
  ui_ctx_t* ctx_ = nullptr;
};

TEST_F(UiScriptCtx, WidthsHeightsAndFractions) {
  // The string '50%' and the number 0.5 must both store 0.5 with the relative flag, while
  // set_width(50) stores 50 without it.
  ASSERT_EQ(lua("ui:group() ui:set_width_percent('50%')"), "");
  EXPECT_FLOAT_EQ(last().size.x, 0.5f);
  EXPECT_TRUE(last().flags & UI_FLAG_RELATIVE_WIDTH);
  ASSERT_EQ(lua("ui:group() ui:set_width_percent(0.5)"), "");
  EXPECT_FLOAT_EQ(last().size.x, 0.5f);
  EXPECT_TRUE(last().flags & UI_FLAG_RELATIVE_WIDTH);
  ASSERT_EQ(lua("ui:group() ui:set_width(50)"), "");
  EXPECT_FLOAT_EQ(last().size.x, 50);
  EXPECT_FALSE(last().flags & UI_FLAG_RELATIVE_WIDTH);
  // The unit is chosen per axis: '25%' makes the width a fraction of 0.25, and the plain 40 leaves
  // the height absolute.
  ASSERT_EQ(lua("ui:group{w = '25%', h = 40}"), "");
  EXPECT_FLOAT_EQ(last().size.x, 0.25f);
  EXPECT_FLOAT_EQ(last().size.y, 40);
  EXPECT_TRUE(last().flags & UI_FLAG_RELATIVE_WIDTH);
  EXPECT_FALSE(last().flags & UI_FLAG_RELATIVE_HEIGHT);
  ASSERT_EQ(lua("ui:group{w = '30'} ui:set_height_percent('none')"), "");
  EXPECT_FLOAT_EQ(last().size.x, 30) << "a numeric string is a number";
  EXPECT_FLOAT_EQ(last().size.y, 1) << "an unreadable fraction gives the default";
  ASSERT_EQ(lua("ui:group() ui:set_size_percent({'10%', 0.2})"), "");
  EXPECT_FLOAT_EQ(last().size.x, 0.1f);
  EXPECT_FLOAT_EQ(last().size.y, 0.2f);
  // Mask 3 takes the two lowest flag bits. Both are set after the percent form, and neither after
  // the plain set_size below.
  EXPECT_EQ(last().flags & 3u, 3u);
  ASSERT_EQ(lua("ui:group() ui:set_size(3, 4)"), "");
  EXPECT_EQ(last().flags & 3u, 0u);
  EXPECT_FLOAT_EQ(last().size.y, 4);
}

TEST_F(UiScriptCtx, PlacesScalesRotationsAndLayers) {
  ASSERT_EQ(lua("ui:group() ui:set_align('right', 'bottom')"), "");
  EXPECT_FLOAT_EQ(last().align.x, 1);
  EXPECT_FLOAT_EQ(last().align.y, 1);
  ASSERT_EQ(lua("ui:group() ui:set_align({'right', 'bottom'})"), "");
  EXPECT_FLOAT_EQ(last().align.x, 1);
  EXPECT_FLOAT_EQ(last().align.y, 0) << "the table form reads both as horizontal places";
  // The fallback for an unknown place depends on the property: 'x' gives the origin 0.5, while
  // 'middle', which is not read as a vertical place, gives the anchor 0.
  ASSERT_EQ(lua("ui:group() ui:set_origin({'x', '50%'}) ui:set_anchor('center', 'middle')"), "");
  EXPECT_FLOAT_EQ(last().origin.x, 0.5f);
  EXPECT_FLOAT_EQ(last().origin.y, 0.5f);
  EXPECT_FLOAT_EQ(last().anchor.x, 0.5f);
  EXPECT_FLOAT_EQ(last().anchor.y, 0);
  // One number fills both axes, a pair or a table sets them separately, percent strings become
  // fractions ('200%' is 2), and an unreadable value such as 'x' gives 1.
  const struct {
    const char* call;
    f32 x, y;
  } SCALES[] = {{"ui:set_scale(2)", 2, 2}, {"ui:set_scale(2, 3)", 2, 3}, {"ui:set_scale({0.5, 0.5})", 0.5f, 0.5f},
                {"ui:set_scale('50%', '200%')", 0.5f, 2}, {"ui:set_scale_x(4) ui:set_scale_y('x')", 4, 1}};
  for (const auto& c : SCALES) {
    // A new group per row keeps the scale of one row from hiding a missing write in the next.
    ASSERT_EQ(lua(std::string("ui:group() ") + c.call), "") << c.call;
    EXPECT_FLOAT_EQ(last().scale.x, c.x) << c.call;
    EXPECT_FLOAT_EQ(last().scale.y, c.y) << c.call;
  }
  // The property table takes degrees, so 90 is stored as about 1.5708 radians. The anchor's second
  // entry, 'right', is read as a horizontal place, and so y becomes 1.
  ASSERT_EQ(lua("ui:group{rot = 90, layer = 3, x = 5, y = '6', scale_x = '50%', anchor = {1, 'right'}}"), "");
  EXPECT_NEAR(last().rotation, 1.5707963f, 1e-6f);
  EXPECT_EQ(last().layer, 3);
  EXPECT_FLOAT_EQ(last().position.x, 5);
  EXPECT_FLOAT_EQ(last().position.y, 6);
  EXPECT_FLOAT_EQ(last().scale.x, 0.5f);
  EXPECT_FLOAT_EQ(last().anchor.y, 1);
  // A float with a whole value, 2.0, passes as an integer layer; 1.5 is refused in the table of
  // wrong calls. The offset call then replaces the 2 with -2 and marks it as an offset.
  ASSERT_EQ(lua("ui:group{layer = 2.0} ui:set_layer_offset(-2)"), "");
  EXPECT_EQ(last().layer, -2);
  EXPECT_TRUE(last().flags & UI_FLAG_LAYER_OFFSET);
  ASSERT_EQ(lua("ui:group() ui:set_rotation_degrees(180) ui:set_nav(1) ui:set_render_queue()"), "");
  EXPECT_NEAR(last().rotation, 3.1415926f, 1e-6f);
  EXPECT_TRUE(last().flags & UI_FLAG_NAVIGABLE);
  EXPECT_FALSE(last().flags & UI_FLAG_OWN_RENDER_QUEUE) << "the context has no render queue";
}

TEST_F(UiScriptCtx, ColoursAndGradients) {
  // Colours are packed with red in the lowest byte and alpha in the highest. Missing colour
  // channels are 0 and a missing alpha is 255, so {r = 255} becomes 0xFF0000FF.
  ASSERT_EQ(lua("ui:rect({r = 255})"), "");
  EXPECT_EQ(((ui_quad_data_t*)last().data)->corners[0].colour, 0xFF0000FFu);
  ASSERT_EQ(lua("ui:rect({r = 255.0}, {w = 7})"), "");
  EXPECT_EQ(((ui_quad_data_t*)last().data)->corners[0].colour, 0xFFFFFFFFu) << "a float is no colour";
  EXPECT_FLOAT_EQ(last().size.x, 7) << "so the table is a property table";
  // The first table fills the corners: alpha 2 and green 1 give 0x02000100. The color property
  // goes to the element's own colour and leaves the corners alone.
  ASSERT_EQ(lua("ui:rect({g = 1, a = 2}, {color = {b = 3}})"), "");
  EXPECT_EQ(((ui_quad_data_t*)last().data)->corners[3].colour, 0x02000100u);
  EXPECT_EQ(last().color, 0xFF030000u);

  // With two colours, corners 0 and 1 take the first, and corners 2 and 3 the second. The third
  // table has no colour channel, so it is read as properties.
  ASSERT_EQ(lua("ui:rect_gradient({r = 1}, {r = 2}, {w = 9})"), "");
  const auto* q = (const ui_quad_data_t*)last().data;
  const u32 two[4] = {0xFF000001u, 0xFF000001u, 0xFF000002u, 0xFF000002u};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q->corners[i].colour, two[i]) << i;
  EXPECT_FLOAT_EQ(last().size.x, 9);
  EXPECT_FLOAT_EQ(q->corners[3].x, 1);
  EXPECT_FLOAT_EQ(q->corners[2].v, 1);
  // The corners take the first four colours in order; the fifth and sixth must not end up in them.
  ASSERT_EQ(lua("ui:rect_gradient({r = 1}, {r = 2}, {r = 3}, {r = 4}, {r = 5}, {r = 6}, {w = 9})"), "");
  q = (const ui_quad_data_t*)last().data;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q->corners[i].colour, 0xFF000000u | (u32)(i + 1)) << i;
  EXPECT_FLOAT_EQ(last().size.x, 9) << "the property table after the sixth colour";
  // With three colours the last one is repeated, so corner 3 gets red 3.
  ASSERT_EQ(lua("ui:rect_gradient({r = 1}, {r = 2}, {r = 3})"), "");
  EXPECT_EQ(((ui_quad_data_t*)last().data)->corners[3].colour, 0xFF000003u);
  // The later call wins: the offset -4 replaces 'outside' and is stored as the inside setting.
  ASSERT_EQ(lua("ui:rect() ui:rect_set_border({a = 255}, 2, 'outside') ui:rect_set_border_offset(-4)"), "");
  q = (const ui_quad_data_t*)last().data;
  EXPECT_EQ(q->border_color, 0xFF000000u);
  EXPECT_FLOAT_EQ(q->border_thickness, 2);
  EXPECT_EQ(q->border_offset, UI_BORDER_INSIDE);
}

TEST_F(UiScriptCtx, TextSpritesAndMaterials) {
  // The names 'left' and 'bottom' are stored as 1 and 3. The property table reads its second entry
  // as a vertical place, unlike the table form of set_align.
  ASSERT_EQ(lua("ui:text('%d %s', 'title', {text_align = {'left', 'bottom'}, wrap = true})"), "");
  auto* t = (const ui_text_data_t*)last().data;
  EXPECT_STREQ(t->text, "%d %s") << "the text is never a format";
  EXPECT_EQ(t->halign, 1u);
  EXPECT_EQ(t->valign, 3u);
  EXPECT_EQ(t->wrap, 1);
  // The number 0 is stored as 2 on both axes and must replace the 1 and 3 that the named places
  // have just written.
  ASSERT_EQ(lua("ui:text('a', 4) ui:text_set_align('left', 'bottom') ui:text_set_align(0, 0)"), "");
  t = (const ui_text_data_t*)last().data;
  EXPECT_EQ(t->halign, 2u);
  EXPECT_EQ(t->valign, 2u);
  // An unknown font name raises no error. The text element is still pushed, so the measuring call
  // below has a text to work on.
  ASSERT_EQ(lua("ui:text('a', 'nope')"), "");
  EXPECT_EQ(eval("ui:text_fit_width()"), "0.0") << "no font: nothing to measure";
  ASSERT_EQ(lua("ui:text('a', 0) ui:text_set_effect('glow')"), "");
  EXPECT_EQ(((const ui_text_data_t*)last().data)->material, 2);

  const u32 before = ctx_->count;
  // None of the three may raise: a missing name, a boolean and an empty string all count as not
  // found.
  ASSERT_EQ(lua("ui:sprite('missing') ui:sprite(true) ui:sprite('')"), "");
  EXPECT_EQ(ctx_->count, before) << "a sprite that is not found pushes nothing";
  ASSERT_EQ(lua("ui:sprite('cursor', {effect = 'glow'})"), "");
  auto* s = (const ui_sprite_data_t*)last().data;
  EXPECT_EQ(s->sprite.width, 12);
  EXPECT_EQ(s->material, 2);
  EXPECT_FLOAT_EQ(last().size.x, 12);
  // A handle from find_sprite works in place of a name. The numeric effect is stored as given,
  // whereas 'glow' above had to be looked up and became 2.
  ASSERT_EQ(lua("ui:sprite(world:find_sprite('cursor')) ui:sprite_set_crop(1, 2, 3, 4) ui:sprite_set_hflip(true) "
                "ui:sprite_set_effect(7)"),
            "");
  s = (const ui_sprite_data_t*)last().data;
  EXPECT_EQ(s->crop[3], 4);
  EXPECT_EQ(s->flags & UI_SPRITE_CROP, (u32)UI_SPRITE_CROP);
  EXPECT_EQ(s->flip_x, 1);
  EXPECT_EQ(s->material, 7);
  // Both slices come from one snippet, so the nine-slice is the element before the last.
  ASSERT_EQ(lua("ui:nine_slice('cursor', 2, 10, 2, 4, {effect = 'glow'}) ui:three_slice('cursor', 1, 11)"), "");
  EXPECT_EQ(ctx_->elements[ctx_->count - 2].kind, (u32)UI_KIND_NINESLICE);
  EXPECT_EQ(((const ui_nine_slice_data_t*)ctx_->elements[ctx_->count - 2].data)->material, 2);
  EXPECT_EQ(last().kind, (u32)UI_KIND_THREESLICE);
  // A missing sprite is an error here, while ui:sprite quietly pushes nothing.
  EXPECT_NE(lua("ui:three_slice('missing', 1, 2)").find("three_slice: no such sprite"), std::string::npos);
  EXPECT_EQ(eval("image.size(world:find_sprite('cursor'))"), "12.0,6.0");
  EXPECT_EQ(eval("image.size(nil)"), "1.0,1.0");
}

TEST_F(UiScriptCtx, ScopesAndCanvases) {
  ctx_->renderer = nullptr;  // a canvas without an offscreen pass
  ASSERT_EQ(lua("ui:canvas({40, 30}) ui:canvas_children_begin() ui:rect() ui:canvas_children_end() ui:group()"), "");
  // The five are the root, the canvas, a group that canvas_children_begin adds by itself, the rect
  // inside that group, and the last group, which is back under the root.
  ASSERT_EQ(ctx_->count, 5u);
  const ui_element_t* group = &ctx_->elements[2];
  EXPECT_EQ(group->parent, 1);
  EXPECT_EQ(group->kind, (u32)UI_KIND_GROUP);
  EXPECT_FLOAT_EQ(group->size.x, 40);
  EXPECT_FALSE(group->flags & (UI_FLAG_OWN_RENDER_QUEUE | UI_FLAG_RELATIVE_WIDTH));
  EXPECT_EQ(ctx_->elements[3].parent, 2);
  EXPECT_EQ(ctx_->elements[4].parent, 0);
  // Only the root's scope is still open, so the end call has closed what the begin call opened.
  EXPECT_EQ(ctx_->depth, 1u);
  // Canvas sizes are clamped: 1e30 comes down to 4096 and -5 goes up to 0.
  ASSERT_EQ(lua("ui:canvas(1e30, -5)"), "");
  EXPECT_FLOAT_EQ(last().size.x, 4096);
  EXPECT_FLOAT_EQ(last().size.y, 0);
}

TEST_F(UiScriptCtx, QueriesReadTheLastResolvedFrame) {
  // These become elements 1, 2 and 3 after the root. The rect has no tag on purpose, for the
  // search with an empty name.
  ASSERT_EQ(lua(R"(
    ui:group{w = 20, h = 10, x = 10, y = 10} ui:set_tag('left') ui:set_nav(true)
    ui:group{w = 20, h = 10, x = 60, y = 10} ui:set_tag('right_button_with_a_name_longer_than_31') ui:set_nav(true)
    ui:rect())"),
            "");
  // Closing the frame resolves the layout; the sizes, transforms and hits below depend on it.
  ui_end(ctx_);
  EXPECT_EQ(eval("ui:find_element('root'), ui:find_element('left'), ui:find_element('')"), "0,1,3");
  // The stored tag is cut to 31 characters, yet a search with the full name must still find
  // element 2.
  EXPECT_EQ(eval("ui:find_element('right_button_with_a_name_longer_than_31'), ui:get_tag(2)"),
            "2,right_button_with_a_name_longer");
  // Indexes outside 0 to 3 give an empty string instead of an error. The expected text ",0" is
  // that empty string, a comma and the length 0.
  EXPECT_EQ(eval("ui:get_tag(-1), #ui:get_tag(4)"), ",0");
  EXPECT_EQ(eval("ui:get_size(1)"), "20.0,10.0");
  EXPECT_EQ(eval("ui:get_size(4)"), "0.0,0.0");
  // rfind with position 0 is a prefix test, so the values after position and scale are left
  // unchecked.
  EXPECT_EQ(eval("ui:get_transform(2)").rfind("60.0,10.0,1.0,1.0,", 0), 0u) << eval("ui:get_transform(2)");
  // The point (65, 15) lies in the second group, which spans 60 to 80 and 10 to 20. The point (5,
  // 90) is outside both groups and gives -1.
  EXPECT_EQ(eval("ui:find_element_at_point(65, 15), ui:find_element_at_point(5, 90)"), "2,-1");
  // The integer 9 finds the same neighbour as 'right', so a direction that is too large is not an
  // error.
  EXPECT_EQ(eval("ui:navigate(1, 9), ui:navigate(1, 'right'), ui:navigate(2, 'left')"), "2,2,1");
  EXPECT_EQ(eval("ui:navigate(1, -5), ui:navigate(1, 3.0), ui:navigate(1, 'sideways')"), "-1,-1,-1")
      << "up, up and up find nothing";
}

// Each wrong call raises a Lua error and leaves the context as it was.
TEST_F(UiScriptCtx, WrongCallsRaiseAndChangeNothing) {
  ctx_->renderer = nullptr;
  // The rect comes last so that the current element is a quad, which the cases with text, sprite
  // and canvas setters rely on.
  ASSERT_EQ(lua("ui:text('a', 1) ui:set_tag('text') ui:group() ui:rect()"), "");
  // Messages are matched as substrings. A trailing "()" is an argument error with empty detail,
  // and in method calls Lua does not count self, so #1 is the first value in the parentheses.
  const struct {
    const char* code;
    const char* message;
  } CASES[] = {
      // Wrong types and missing arguments.
      {"ui:set_width()", "number expected, got no value"},
      {"ui:set_width({})", "number expected, got table"},
      {"ui:set_size(1)", "number expected, got no value"},
      {"ui:set_position({1, 'a'})", "number expected, got table"},
      {"ui:set_size_percent(true, 1)", "bad argument #1 to 'set_size_percent' ()"},
      {"ui:set_align(0)", "bad argument #2 to 'set_align' ()"},
      {"ui:set_scale({})", "bad argument #1 to 'set_scale' ()"},
      {"ui:set_layer(1.5)", "number has no integer representation"},
      {"ui:set_tag()", "string expected, got no value"},
      {"ui:set_color(5)", "bad argument #1 to 'set_color' ()"},
      {"ui:set_color({r = 1.5})", "bad argument #1 to 'set_color' ()"},
      {"ui:set_color({r = 1, g = 2.5})", "number has no integer representation"},
      {"ui:text('a', {})", "bad argument #2 to 'text' ()"},
      {"ui:text()", "string expected, got no value"},
      {"ui:nine_slice('cursor', 1, 2, 3)", "number expected, got no value"},
      {"ui:video(5)", "video_t expected, got number"},
      {"ui:video(world)", "video_t expected, got ui_world_t"},
      {"ui:sprite_set_crop(1, 2, 3)", "number expected, got no value"},
      {"ui:rect_set_border(5, 1, 0)", "bad argument #1 to 'rect_set_border' ()"},
      {"ui:rect_set_border({a = 1}, 'x', 0)", "number expected, got string"},
      {"ui:text_set_wrap(1)", "boolean expected, got number"},
      {"ui:quad_set_effect({})", "bad argument #1 to 'quad_set_effect' ()"},
      {"ui:navigate(1, {})", "bad argument #2 to 'navigate' ()"},
      {"ui:get_tag('x')", "number expected, got string"},
      {"ui:canvas({1, 'x'})", "number expected, got table"},
      // Not a context.
      {"ui.group(world)", "ui_ctx_t expected, got ui_world_t"},
      {"ui.rect(nil)", "ui_ctx_t expected, got nil"},
      {"ui.set_width({}, 5)", "ui_ctx_t expected, got table"},
      // Kind setters on an element of another kind (the current one is a quad).
      {"ui:text_set_wrap(true)", "the current element is a quad, not a text"},
      {"ui:text_set_effect(1)", "not a text"},
      {"ui:text_fit_width()", "not a text"},
      {"ui:sprite_set_hflip(true)", "not a sprite"},
      {"ui:sprite_set_crop(1, 2, 3, 4)", "not a sprite"},
      {"ui:canvas_set_effect(1)", "not a canvas"},
      {"ui:canvas_children_begin()", "not a canvas"},
      // Scopes that do not match.
      {"ui:children_end()", "children_end without children_begin"},
      {"ui:canvas_children_end()", "canvas_children_end without canvas_children_begin"},
      {"ui:children_begin() ui:children_begin()", "children_begin: no element to open"},
      {"ui:children_begin() ui:set_width(5)", "no current element to set"},
      {"ui:children_begin() ui:rect_set_border_thickness(1)", "no current element to set"},
  };
  // Copies the whole element array, including the one slot beyond capacity, and the whole data
  // buffer, so a stray write past the used part is noticed as well.
  auto snapshot = [this] {
    std::vector<u8> bytes((const u8*)ctx_->elements, (const u8*)(ctx_->elements + ctx_->capacity + 1));
    bytes.insert(bytes.end(), ctx_->data, ctx_->data + ctx_->data_capacity);
    return bytes;
  };
  for (const auto& c : CASES) {
    const std::vector<u8> before = snapshot();
    // These counters and indexes lie outside the two copied buffers, so they are saved separately.
    // Taking them anew for each case keeps one failure from spreading to the next.
    const u32 count = ctx_->count, used = ctx_->data_used, depth = ctx_->depth;
    const i32 current = ctx_->current, parent = ctx_->parent;
    const std::string error = lua(c.code);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.code << " -> " << error;
    // Undo the scope a case opened before its wrong call.
    if (ctx_->depth == depth + 1) ui_children_end(ctx_);
    EXPECT_TRUE(snapshot() == before) << c.code;
    EXPECT_EQ(ctx_->count, count) << c.code;
    EXPECT_EQ(ctx_->data_used, used) << c.code;
    EXPECT_EQ(ctx_->current, current) << c.code;
    EXPECT_EQ(ctx_->parent, parent) << c.code;
  }
}

}  // namespace
