// Pictures read back from the top-left PICTURE_SIZE x PICTURE_SIZE of a back
// buffer (RGBA8, red in the low byte, rows top first), the view that draws
// onto them one unit a pixel, and the comparisons the picture tests make on
// them: areas of one colour and whole pictures within a tolerance. Failures
// are GoogleTest failures of the calling test, the first few wrong pixels named.
#pragma once

#include <string>
#include <vector>

#include "render2d/draw_values.h"
#include "render2d/view.h"

const i32 PICTURE_SIZE = 64;

const u32 RED = color_rgba(255, 0, 0, 255), GREEN = color_rgba(0, 255, 0, 255), BLUE = color_rgba(0, 0, 255, 255),
          YELLOW = color_rgba(255, 255, 0, 255), WHITE = color_rgba(255, 255, 255, 255),
          BLACK = color_rgba(0, 0, 0, 255);

struct picture_t {
  std::vector<u32> pixels = std::vector<u32>(PICTURE_SIZE * PICTURE_SIZE);
  u32 at(i32 x, i32 y) const { return pixels[(size_t)y * PICTURE_SIZE + x]; }
};

// "(r, g, b, a)" in decimal.
std::string describe_color(u32 c);

// Channel `i` of a colour: 0 red, 1 green, 2 blue, 3 alpha.
inline u32 color_channel(u32 c, u32 i) { return c >> (8 * i) & 255; }

// True when each of the first `channels` channels of `a` is within
// `tolerance` of `b`'s (3: the colour without alpha).
bool colors_near(u32 a, u32 b, i32 tolerance, u32 channels = 4);

struct picture_rect_t {
  i32 x0, y0, x1, y1;
};

// Every pixel of [x0, x1) x [y0, y1), except those of `skip`, is `want`.
void expect_area(const picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1, u32 want, picture_rect_t skip = {});

// Every pixel of [x0, x1) x [y0, y1) has the colour channels of `want`
// within `tolerance`; alpha is not compared (what a back buffer keeps there
// differs between graphics interfaces). `what` names the area in failures.
void expect_area_near(const picture_t& p, const char* what, i32 x0, i32 y0, i32 x1, i32 y1, u32 want,
                      i32 tolerance);

// Every pixel of `got` is within `tolerance` per channel of `want`'s.
void expect_picture_near(const picture_t& got, const picture_t& want, i32 tolerance);

// A view of the picture through a camera over it, one unit a pixel, cleared to `clear` (RGBA).
view_desc_t picture_view(u32 clear);
