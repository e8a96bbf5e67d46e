// The game's effect shaders on OpenGL (Mesa's llvmpipe): every source packs,
// loads, links, and lays its uniforms out where its uniform table says; and
// pictures of the ones whose effect is plain, drawn through their materials
// and compared by pixels. The clock that fills the frame block's time is held
// still, so the time-driven shaders draw the same picture every run.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/hash.h"
#include "gfx/gfx.h"
#include "picture_fixture.h"
#include "platform/platform.h"
#include "render2d/batch.h"

namespace {

// In the order the game loads them.
const char* const k_effect_shaders[] = {
    "colormap", "alphamap", "dither", "dither_solid_color", "dither_sprite", "solid_color", "color_overlay",
    "outline", "outline_grayscale", "outline_only", "grayscale", "static", "static_480", "static_console",
    "circle_mask", "rect_mask", "clukka_portal", "hue_shift", "crt", "crt_bloom_bezel", "blur_dual_kawase_down",
    "blur_dual_kawase_up", "water", "noise_mask", "noise_displacement", "noise_disolve_edges", "palette_swap",
    "ps_blend_color", "ps_blend_overlay", "rainbow", "sprite_add_color", "pixelate", "color_dip", "highlight",
    "wavy", "radial_wipe_mask"};
// A forgotten comma would silently join two neighbouring literals into one name, such as "wavy"
// and "radial_wipe_mask", and leave 35 entries. The count turns that, or a name added without
// updating it, into a compile error.
static_assert(sizeof k_effect_shaders / sizeof k_effect_shaders[0] == 36, "the game's 36 effect shaders");

// Read through fixed_clock whenever the platform asks for the time. A test sets it before it
// draws, and SetUp puts it back to 0 so that one test's moment does not carry into the next.
f64 s_clock_seconds = 0;
f64 fixed_clock() { return s_clock_seconds; }
void no_sleep(u32) {}

// A quad over (x0, y0)-(x1, y1) with the whole of its textures, texture
// slots 1 and 2 bound beside the key's slot 0 (0: left as they are).
struct effect_quad_cmd_t {
  f32 x0, y0, x1, y1;
  u32 colour;
  u16 texture1, texture2;
};

// Runs when the list is drawn, not when the command is pushed. The batch is flushed first because
// the pending bindings are about to change, and quads gathered earlier must still be drawn with
// the old ones.
void exec_effect_quad(render_batch_t* b, const void* payload) {
  const effect_quad_cmd_t* c = (const effect_quad_cmd_t*)payload;
  render2d_flush(b);
  const u16 extra[2] = {c->texture1, c->texture2};
  // The payload's array starts at slot 1, hence the index slot - 1. Slot 0 is left out because its
  // texture comes from the render key.
  for (u32 slot = 1; slot <= 2; ++slot) {
    if (!extra[slot - 1]) continue;
    gfx_binding_set(&b->pending.bindings, GFX_BIND_TEXTURE, slot, extra[slot - 1]);
    gfx_binding_set_sampler(&b->pending.bindings, slot, GFX_NONE);
  }
  // Corners go left to right, then top to bottom. Texture coordinates run from 0 to 1 whatever the
  // rectangle, so a 32 x 32 quad shows a 64 x 64 texture at half size.
  const vertex2d_t corners[4] = {{c->x0, c->y0, 0, 0, 0, c->colour},
                                 {c->x1, c->y0, 0, 1, 0, c->colour},
                                 {c->x0, c->y1, 0, 0, 1, c->colour},
                                 {c->x1, c->y1, 0, 1, 1, c->colour}};
  render2d_emit_quad(b, corners);
}

// A picture of one colour per pixel: red 4x, green 4y, blue 128.
u32 pattern_at(i32 x, i32 y) { return color_rgba((u8)(4 * x), (u8)(4 * y), 128, 255); }

// A file that cannot be opened gives an empty string rather than an error, so a search in the
// result then finds nothing.
std::string engine_source(const char* name) {
  std::ifstream in(std::string(ORRIN_ASSETS_DIR) + "/shaders/" + name + ".shader.src");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Gives each test a running renderer with one material per effect shader, both under the same
// name. A test sets uniforms on a material, draws one quad with it and compares the picture read
// back. Uniform values stay on the material between draws of one test, so a later step starts from
// what the earlier ones left, while the next test gets a new fixture.
class EffectShadersGl : public PictureFixture {
 protected:
  // The order matters: sources are copied before the assets are mounted, the renderer runs before
  // anything is loaded into it, and the "alpha" state exists before the materials that name it.
  // The helpers are wrapped because a fatal failure inside one returns from that helper alone and
  // SetUp would otherwise carry on.
  void SetUp() override {
    platform_set_time_source(fixed_clock, no_sleep);
    s_clock_seconds = 0;
    ASSERT_NO_FATAL_FAILURE(open_assets({"sprite"}));
    for (const char* name : k_effect_shaders) {
      ASSERT_NO_FATAL_FAILURE(copy_engine_asset(std::string("shaders/") + name + ".shader.src"));
    }
    ASSERT_NO_FATAL_FAILURE(mount_assets());
    ASSERT_NO_FATAL_FAILURE(start_renderer());
    // Source colour times its alpha plus what is there times the rest. A pixel the shader gives
    // alpha 0 keeps the background, which is why the tests expect BLACK wherever something is
    // hidden.
    const render_state_t alpha = render_state_make(1, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA);
    ASSERT_EQ(render_state_add(r_, "alpha", &alpha), 0);
    for (const char* name : k_effect_shaders) {
      ASSERT_NE(shader_load(&r_->shaders, name, (std::string("shaders/") + name + ".shader").c_str()), nullptr) << name;
      ASSERT_NE(material_create(r_, name, {name, "alpha"}), nullptr) << name;
    }
    list_ = render_list_create(64, 4096, nullptr);
    // Point sampling gives exact texel colours, so an undistorted draw can be compared with
    // pattern_at at tolerance 0.
    pattern_ = texture(PICTURE_SIZE, PICTURE_SIZE, pattern_at, 2);
  }

  // The list goes before the base fixture is torn down, and the clock is handed back last, so the
  // teardown still runs on the fixed time.
  void TearDown() override {
    render_list_destroy(list_);
    PictureFixture::TearDown();
    platform_set_time_source(nullptr, nullptr);
  }

  // A w x h texture of colour(x, y) with sampler preset `preset` (0 linear, 2 point; both clamping).
  u16 texture(i32 w, i32 h, const std::function<u32(i32, i32)>& colour, u32 preset) {
    // Four bytes a pixel, filled row by row from y = 0. The blob is handed to gfx_create_texture
    // and is not freed here.
    gfx_blob_t* blob = gfx_blob_alloc((u32)(w * h * 4));
    u32* px = (u32*)blob->data;
    for (i32 y = 0; y < h; ++y) {
      for (i32 x = 0; x < w; ++x) px[y * w + x] = colour(x, y);
    }
    return gfx_create_texture((u32)w, (u32)h, GFX_FORMAT_RGBA8, GFX_TEXTURE_IMMUTABLE, r_->samplers[preset], blob);
  }
  u16 flat(u32 colour, i32 size = 4) {
    return texture(
        size, size, [colour](i32, i32) { return colour; }, 2);
  }

  // Uses EXPECT because a fatal gtest assertion cannot be used in a function that returns a value.
  // A missing name is recorded as a failure and null is still returned.
  material_t* material(const char* name) {
    material_t* m = material_find(r_, name);
    EXPECT_NE(m, nullptr) << name;
    return m;
  }

  // One frame of one quad through material `name` over (x0, y0)-(x1, y1) of the picture.
  picture_t draw(const char* name, u16 texture0, f32 x0 = 0, f32 y0 = 0, f32 x1 = PICTURE_SIZE, f32 y1 = PICTURE_SIZE,
                 u32 colour = WHITE, u16 texture1 = 0, u16 texture2 = 0) {
    // Material and first texture travel in the sort key, the rest in the payload. The push returns
    // room inside the list, which is filled in afterwards and read when draw_list executes the
    // command.
    auto* c = (effect_quad_cmd_t*)render_list_push(list_, exec_effect_quad, render_cmd_size<effect_quad_cmd_t>(),
                                                   render_key_make(0, material(name)->index, texture0, 0));
    EXPECT_NE(c, nullptr);
    if (c) *c = {x0, y0, x1, y1, colour, texture1, texture2};
    return draw_list(list_);
  }

  // Describes the first three wrong pixels and then gives the total, so a picture that is wrong
  // throughout produces four failures instead of thousands.
  void expect_pattern(const picture_t& p, const std::function<u32(i32, i32)>& want, i32 tolerance, const char* what) {
    i32 wrong = 0;
    for (i32 y = 0; y < PICTURE_SIZE; ++y) {
      for (i32 x = 0; x < PICTURE_SIZE; ++x) {
        if (colors_near(p.at(x, y), want(x, y), tolerance, 3)) continue;
        if (++wrong <= 3) {
          ADD_FAILURE() << what << ": (" << x << ", " << y << ") is " << describe_color(p.at(x, y)) << ", not "
                        << describe_color(want(x, y));
        }
      }
    }
    EXPECT_EQ(wrong, 0) << what;
  }

  render_list_t* list_ = nullptr;
  u16 pattern_ = 0;
};

// Every shader links (its vertex shader's view block is reflected, which
// happens only for a linked program), its material block has the size of its
// uniform table, every reflected member of it sits at the offset the table
// gives, and a shader that reads the frame block's time finds it there.
TEST_F(EffectShadersGl, EveryShaderLinksWithTheUniformLayoutItsSourceDeclares) {
  // The programs were requested in SetUp. Submitting a frame and waiting for the device lets that
  // work finish before the reflected info is read.
  gfx_submit_frame();
  gfx_wait_idle();
  for (const char* name : k_effect_shaders) {
    SCOPED_TRACE(name);
    const i32 index = shader_find(&r_->shaders, name);
    ASSERT_GE(index, 0);
    const shader_t* s = &r_->shaders.shaders[index];
    const gfx_program_info_t* info = gfx_program_info(s->program);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->slots[1].size, 80u) << "the view block: the program did not link";
    EXPECT_EQ(info->slots[2].size, shader_uniform_block_size(s));
    u32 matched = 0;
    for (u32 v = 0; v < info->slots[2].var_count; ++v) {
      const gfx_cbuffer_var_t& var = info->slots[2].vars[v];
      const i32 offset = shader_uniform_offset(s, var.name);
      if (offset < 0) continue;  // a padding member
      EXPECT_EQ(var.offset, (u32)offset) << "member " << v;
      ++matched;
    }
    // Guards the loop above against passing without checking anything: if a shader has uniforms in
    // its table, at least one reflected name must have matched.
    EXPECT_EQ(matched > 0, shader_uniform_count(s) > 0);
    // The source text decides what to expect: a shader that does not declare the block must
    // reflect it with size 0.
    const bool reads_time = engine_source(name).find("uniform cbuffer0") != std::string::npos;
    EXPECT_EQ(info->slots[0].size, reads_time ? 16u : 0u) << "the frame block";
  }
}

TEST_F(EffectShadersGl, BlurDownKeepsAFlatColourAndAveragesFourSourceTexels) {
  const u32 brick = color_rgba(200, 100, 50, 255);
  const u16 flat_brick = texture(
      PICTURE_SIZE, PICTURE_SIZE, [brick](i32, i32) { return brick; }, 0);
  expect_pattern(
      draw("blur_dual_kawase_down", flat_brick), [brick](i32, i32) { return brick; }, 1, "flat");

  // A one-texel checkerboard of red and blue halved: every pixel (away from
  // the clamped border) is the even mix of the two.
  const u16 checker = texture(
      PICTURE_SIZE, PICTURE_SIZE, [](i32 x, i32 y) { return (x + y) % 2 ? RED : BLUE; }, 0);
  // Each output pixel covers 2 x 2 texels, two red and two blue, so red and blue both come to
  // 127.5. The tolerance of 2 takes up the rounding to 128.
  picture_t half = draw("blur_dual_kawase_down", checker, 0, 0, 32, 32);
  expect_area_near(half, "the halved checkerboard", 1, 1, 31, 31, color_rgba(128, 0, 128, 255), 2);
}

TEST_F(EffectShadersGl, PixelateShowsBlocksOfThePixelSize) {
  material_set_float(material("pixelate"), "u_pixel_size", 8);
  // Integer division finds the block's top left texel: pixel (13, 21) shows the pattern at (8,
  // 16).
  expect_pattern(
      draw("pixelate", pattern_), [](i32 x, i32 y) { return pattern_at(x / 8 * 8, y / 8 * 8); }, 0, "blocks of 8");
  for (f32 size : {1.0f, 0.0f}) {
    material_set_float(material("pixelate"), "u_pixel_size", size);
    expect_pattern(draw("pixelate", pattern_), pattern_at, 0, "one texel a block");
  }
}

TEST_F(EffectShadersGl, WavyLeavesThePictureWithoutAmplitudeAndPushesRowsWithIt) {
  material_t* wavy = material("wavy");
  material_set_float(wavy, "u_frequency", 0.05f);
  material_set_float(wavy, "u_speed", 20);
  material_set_float(wavy, "u_amplitude", 0);
  // Time and speed are both nonzero here, so an unchanged picture shows that the amplitude alone
  // scales the push.
  s_clock_seconds = 12.5;
  expect_pattern(draw("wavy", pattern_), pattern_at, 0, "amplitude 0");

  // Frequency 0 and time x speed = pi / 2: every row pushed by the whole amplitude.
  material_set_float(wavy, "u_frequency", 0);
  material_set_float(wavy, "u_speed", 1);
  material_set_float(wavy, "u_amplitude", 4);
  // The sine of pi / 2 is 1, so the push is 1 x 4 texels and pixel x shows texel x + 4.
  s_clock_seconds = M_PI / 2;
  picture_t p = draw("wavy", pattern_);
  for (i32 y = 0; y < PICTURE_SIZE; y += 7) {
    // The last four columns are left out because x + 4 would lie past the texture's right edge,
    // where sampling clamps.
    for (i32 x = 0; x < PICTURE_SIZE - 4; ++x) ASSERT_EQ(p.at(x, y), pattern_at(x + 4, y)) << x << ", " << y;
  }
}

TEST_F(EffectShadersGl, CrtWithoutItsStrengthsShowsThePictureAndWithThemMasksIt) {
  material_t* crt = material("crt");
  const u16 noise = texture(
      16, 16, [](i32 x, i32 y) { return (x * 7 + y * 13) % 3 ? WHITE : BLACK; }, 2);
  material_set_vec2(crt, "SCREEN_OVERSCAN", 1, 1);
  material_set_float(crt, "MASK_ROWS", 270);
  material_set_float(crt, "MASK_BASE", 0.75f);
  material_set_float(crt, "MASK_SCANLINES_SCALE", 1);
  material_set_float(crt, "ABERRATION_CURVE", 1);
  material_set_float(crt, "PULSE_WIDTH", 60);
  material_set_float(crt, "PULSE_RATE", 5);
  material_set_float(crt, "VHS_EXP", 20);
  material_set_vec2(crt, "VHS_FREQ", 0.05f, 0.031f);
  material_set_float(crt, "VHS_RATE", 3);
  // None of the strengths has been set yet, so this first draw relies on a new material's uniforms
  // being 0. The nonzero time would expose a time-driven term that ignores its strength.
  s_clock_seconds = 3.25;
  expect_pattern(draw("crt", pattern_, 0, 0, PICTURE_SIZE, PICTURE_SIZE, WHITE, noise), pattern_at, 1,
                 "all strengths 0");

  // Scanlines: 8 over the picture, dark at their edges and bright in their middles.
  const u16 white = flat(WHITE);
  material_set_float(crt, "MASK_ROWS", 8);
  material_set_float(crt, "MASK_SCANLINES", 1);
  picture_t lines = draw("crt", white, 0, 0, PICTURE_SIZE, PICTURE_SIZE, WHITE, noise);
  // 64 rows hold 8 scanlines of 8 rows each. Row y starts a line and is dark; y + 3 lies next to
  // its middle and is bright.
  for (i32 y = 0; y < PICTURE_SIZE; y += 8) {
    EXPECT_LT(color_channel(lines.at(20, y), 0), 80u) << "edge row " << y;
    EXPECT_GT(color_channel(lines.at(20, y + 3), 0), 240u) << "middle row " << y + 3;
  }

  // An aperture grille of 3-pixel cells at full strength: red, green and blue stripes.
  const u64 size = gfx_framebuffer_size(0);
  // The scanlines from the previous draw are still set on the material and would darken the
  // stripes.
  material_set_float(crt, "MASK_SCANLINES", 0);
  // The upper half of the size is the width. It becomes a float before the division to keep the
  // fraction: a width of 64 gives 21.33 cells, each exactly 3 pixels wide.
  material_set_float(crt, "MASK_ROWS", (f32)(u32)(size >> 32) / 3);
  material_set_float(crt, "MASK_STYLE", 0);
  material_set_float(crt, "MASK_BASE", 0);
  material_set_float(crt, "MASK_INTENSITY", 1);
  picture_t grille = draw("crt", white, 0, 0, PICTURE_SIZE, PICTURE_SIZE, WHITE, noise);
  const u32 stripes[3] = {RED, GREEN, BLUE};
  expect_pattern(
      grille, [&](i32 x, i32) { return stripes[x % 3]; }, 2, "the grille");
}

TEST_F(EffectShadersGl, BloomBezelComposesTheScreenItsGlowAndTheBezel) {
  material_t* bezel = material("crt_bloom_bezel");
  // Flat colours tell the three inputs apart in the result: the pattern is the screen, blue the
  // glow and yellow the bezel.
  const u16 blue = flat(BLUE), yellow = flat(YELLOW);
  material_set_vec2(bezel, "SCREEN_SIZE", 1, 1);
  material_set_vec2(bezel, "SCREEN_CENTER", 0.5f, 0.5f);
  material_set_float(bezel, "SCREEN_BRIGHTNESS", 0.5f);
  material_set_float(bezel, "SCREEN_CONTRAST", 1);
  material_set_float(bezel, "BLOOM_BASE", 1);
  auto composite = [&]() {
    return draw("crt_bloom_bezel", pattern_, 0, 0, PICTURE_SIZE, PICTURE_SIZE, WHITE, blue, yellow);
  };
  expect_pattern(composite(), pattern_at, 1, "the sharp picture alone");

  material_set_float(bezel, "BLOOM_BASE", 0);
  material_set_float(bezel, "BLOOM_GLOW", 1);
  expect_pattern(
      composite(), [](i32, i32) { return BLUE; }, 1, "the glow alone");

  // A screen of half the quad's size: the bezel around it, the picture inside.
  material_set_float(bezel, "BLOOM_BASE", 1);
  material_set_float(bezel, "BLOOM_GLOW", 0);
  material_set_vec2(bezel, "SCREEN_SIZE", 0.5f, 0.5f);
  picture_t framed = composite();
  expect_area(framed, 0, 0, PICTURE_SIZE, 16, YELLOW);
  expect_area(framed, 0, 48, PICTURE_SIZE, PICTURE_SIZE, YELLOW);
  expect_area(framed, 0, 16, 16, 48, YELLOW);
  expect_area(framed, 48, 16, PICTURE_SIZE, 48, YELLOW);
  expect_pattern(
      framed,
      [](i32 x, i32 y) {
        // The half-size screen spans 64 x 0.5 = 32 pixels, from 16 to 48. Pixel 20 has its centre
        // at 20.5, which maps to 9.0, right between texels 8 and 9. Either may be picked and they
        // differ by 4 in a channel, hence the tolerance.
        return x >= 16 && x < 48 && y >= 16 && y < 48 ? pattern_at(2 * (x - 16), 2 * (y - 16)) : YELLOW;
      },
      4, "the half-size screen");

  // Within the lip the screen's mirror image adds to the bezel (blue 128 over yellow's 0).
  material_set_vec2(bezel, "SCREEN_BEZEL_THICKNESS", 0.5f, 0.5f);
  material_set_float(bezel, "REFLECTION_BASE_INTENSITY", 1);
  picture_t lip = composite();
  // The pattern's blue is 128 everywhere, so the bound holds wherever the mirror image is sampled.
  // Green is already full in yellow and has to stay at 255.
  EXPECT_GT(color_channel(lip.at(10, 32), 2), 100u) << describe_color(lip.at(10, 32));
  EXPECT_EQ(color_channel(lip.at(10, 32), 1), 255u);
}

TEST_F(EffectShadersGl, SolidColorFillsTheShapeWithTheDrawColour) {
  // The right half is transparent but still red, so the test fails if the shader takes its colour
  // from the texture or ignores the texture's alpha.
  const u16 half = texture(
      PICTURE_SIZE, PICTURE_SIZE, [](i32 x, i32) { return x < 32 ? RED : color_rgba(255, 0, 0, 0); }, 2);
  expect_pattern(
      draw("solid_color", half, 0, 0, PICTURE_SIZE, PICTURE_SIZE, GREEN),
      [](i32 x, i32) { return x < 32 ? GREEN : BLACK; }, 0, "the shape in green");
}

TEST_F(EffectShadersGl, GrayscaleShowsTheLuma) {
  expect_pattern(
      draw("grayscale", pattern_),
      [](i32 x, i32 y) {
        const u32 c = pattern_at(x, y);
        // For pixel (10, 20), with red 40, green 80 and blue 128, the sum is 11.96 + 46.96 + 14.59
        // = 73.51, which rounds to 74.
        const u8 grey = (u8)lroundf(0.299f * (f32)color_channel(c, 0) + 0.587f * (f32)color_channel(c, 1) +
                                    0.114f * (f32)color_channel(c, 2));
        return color_rgba(grey, grey, grey, 255);
      },
      1, "the luma");
}

TEST_F(EffectShadersGl, CircleMaskShowsTheInsideOrWithInvertTheOutside) {
  material_t* mask = material("circle_mask");
  material_set_vec2(mask, "u_center", 32, 32);
  material_set_float(mask, "u_radius", 16);
  const u16 white = flat(WHITE);
  for (f32 invert : {0.0f, 1.0f}) {
    SCOPED_TRACE(invert);
    material_set_float(mask, "u_invert", invert);
    picture_t p = draw("circle_mask", white);
    for (i32 y = 0; y < PICTURE_SIZE; ++y) {
      for (i32 x = 0; x < PICTURE_SIZE; ++x) {
        const f32 d = hypotf((f32)x + 0.5f - 32, (f32)y + 0.5f - 32);
        if (fabsf(d - 16) < 1) continue;  // the rim itself
        // The comparison flips the result when invert is 1: a pixel inside gives true != true, so
        // it is hidden, and one outside is shown.
        const bool shown = (d < 16) != (invert > 0);
        ASSERT_EQ(p.at(x, y), shown ? WHITE : BLACK) << x << ", " << y;
      }
    }
  }
}

// The kept pixels take the output opacity; the draw colour's opacity picks how
// many of each 4 x 4 cell of the ordered pattern are kept.
TEST_F(EffectShadersGl, DitherKeepsAPatternOfPixelsAtTheOutputOpacity) {
  material_t* dither = material("dither");
  const u16 white = flat(WHITE);
  material_set_float(dither, "u_output_alpha", 0.5f);
  expect_pattern(
      draw("dither", white), [](i32, i32) { return color_rgba(128, 128, 128, 255); }, 1, "half the output opacity");

  material_set_float(dither, "u_output_alpha", 1);
  // 127 of 255 is just under half, and 16 x 127 / 255 = 7.97, so 8 of the 16 pixels in a cell are
  // kept. They must be fully white: this opacity selects pixels and does not fade them.
  picture_t p = draw("dither", white, 0, 0, PICTURE_SIZE, PICTURE_SIZE, color_rgba(255, 255, 255, 127));
  for (i32 cy = 0; cy < PICTURE_SIZE; cy += 4) {
    for (i32 cx = 0; cx < PICTURE_SIZE; cx += 4) {
      i32 kept = 0;
      for (i32 y = cy; y < cy + 4; ++y) {
        for (i32 x = cx; x < cx + 4; ++x) {
          ASSERT_TRUE(p.at(x, y) == WHITE || p.at(x, y) == BLACK) << describe_color(p.at(x, y));
          kept += p.at(x, y) == WHITE;
        }
      }
      ASSERT_EQ(kept, 8) << "the cell at " << cx << ", " << cy;
    }
  }
  material_set_float(dither, "u_output_alpha", 1);
  expect_pattern(
      draw("dither", white, 0, 0, PICTURE_SIZE, PICTURE_SIZE, color_rgba(255, 255, 255, 0)),
      [](i32, i32) { return BLACK; }, 0, "opacity 0 keeps nothing");
}

// The other masks in game pixels, on an opaque white quad: what each shows,
// away from its edges (where a pixel may fall either way).
TEST_F(EffectShadersGl, ScreenMasksShowWhatTheirUniformsSay) {
  struct uniform_t {
    const char* name;
    f32 x, y, z;
    // How many of x, y and z belong to the uniform; the others are filler and are not passed on.
    u32 count;
  };
  struct case_t {
    const char* what;
    const char* material;
    std::vector<uniform_t> uniforms;
    std::function<i32(f32 x, f32 y)> want;  // at a pixel centre: 0 hidden, 1 white, 2 red, -1 an edge
  };
  auto edge = [](f32 d) { return fabsf(d) < 1; };
  // Cases on the same shader share one material, so each sets the uniforms it depends on, even
  // those that are 0. Without its own u_invert, a case placed after the inverted rectangle would
  // inherit 1.
  const case_t cases[] = {
      {"a rectangle",
       "rect_mask",
       {{"u_invert", 0, 0, 0, 1}, {"u_top_left", 8, 8, 0, 2}, {"u_lower_right", 40, 24, 0, 2}},
       [&](f32 x, f32 y) {
         // Skips whole rows and columns along the four edge lines, also beyond the corners, which
         // loses a few checks but keeps the test simple.
         if (edge(x - 8) || edge(x - 40) || edge(y - 8) || edge(y - 24)) return -1;
         return x > 8 && x < 40 && y > 8 && y < 24 ? 1 : 0;
       }},
      {"outside a rectangle",
       "rect_mask",
       {{"u_invert", 1, 0, 0, 1}, {"u_top_left", 8, 8, 0, 2}, {"u_lower_right", 40, 24, 0, 2}},
       [&](f32 x, f32 y) {
         if (edge(x - 8) || edge(x - 40) || edge(y - 8) || edge(y - 24)) return -1;
         return x > 8 && x < 40 && y > 8 && y < 24 ? 0 : 1;
       }},
      {"a quarter of the clock",
       "radial_wipe_mask",
       {{"u_center", 32, 32, 0, 2},
        {"u_radius", 100, 0, 0, 1},
        {"u_invert", 0, 0, 0, 1},
        {"u_angle", 1.5707964f, 0, 0, 1}},
       [&](f32 x, f32 y) {
         if (edge(x - 32) || edge(y - 32)) return -1;
         // The wipe starts at twelve o'clock and turns clockwise. With y growing downwards, a
         // quarter turn is the upper right quadrant. The radius of 100 reaches past the corners,
         // which are about 45 away.
         return x > 32 && y < 32 ? 1 : 0;
       }},
      {"three quarters of the clock, within the radius",
       "radial_wipe_mask",
       {{"u_center", 32, 32, 0, 2},
        {"u_radius", 20, 0, 0, 1},
        {"u_invert", 0, 0, 0, 1},
        {"u_angle", 4.712389f, 0, 0, 1}},
       [&](f32 x, f32 y) {
         const f32 d = hypotf(x - 32, y - 32);
         if (edge(x - 32) || edge(y - 32) || edge(d - 20)) return -1;
         // Three quarters of a turn leaves out the upper left quadrant alone.
         return d < 20 && !(x < 32 && y < 32) ? 1 : 0;
       }},
      {"a portal facing left",
       "clukka_portal",
       {{"u_mask_x", 20, 0, 0, 1}, {"u_mask_dir", 1, 0, 0, 1}, {"u_threshold", 0, 0, 0, 1}},
       [&](f32 x, f32) { return edge(x - 20) ? -1
                                : x < 20     ? 1
                                             : 0; }},
      {"a portal facing right",
       "clukka_portal",
       {{"u_mask_x", 20, 0, 0, 1}, {"u_mask_dir", -1, 0, 0, 1}, {"u_threshold", 0, 0, 0, 1}},
       [&](f32 x, f32) { return edge(x - 20) ? -1
                                : x > 20     ? 1
                                             : 0; }},
      {"a colour dip below a slanted line",
       "color_dip",
       {{"u_point_left", 0, 40, 0, 2}, {"u_point_right", 64, 24, 0, 2}, {"u_dip_color", 1, 0, 0, 3}},
       [&](f32 x, f32 y) {
         // The line falls from 40 at the left edge to 24 at x = 64, passing 32 in the middle. A
         // larger y is lower in the picture, and that side takes the dip colour red.
         const f32 line = 40 - 16 * x / 64;
         return edge(y - line) ? -1 : y > line ? 2 : 1;
       }},
  };
  const u16 white = flat(WHITE);
  const u32 colours[3] = {BLACK, WHITE, RED};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    material_t* m = material(c.material);
    for (const uniform_t& u : c.uniforms) {
      const f32 v[3] = {u.x, u.y, u.z};
      // The size is in bytes, 4 per float: u_center passes 8 and u_dip_color 12.
      material_set_uniform(m, u.name, v, 4 * u.count);
    }
    picture_t p = draw(c.material, white);
    for (i32 y = 0; y < PICTURE_SIZE; ++y) {
      for (i32 x = 0; x < PICTURE_SIZE; ++x) {
        const i32 want = c.want((f32)x + 0.5f, (f32)y + 0.5f);
        // Must come before the lookup below, since -1 is no index into colours.
        if (want < 0) continue;
        ASSERT_EQ(p.at(x, y), colours[want]) << x << ", " << y;
      }
    }
  }
}
