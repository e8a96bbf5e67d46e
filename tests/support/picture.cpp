/*
 * Compares pictures read back from a frame and builds the view such a frame is drawn through. The
 * area checks share one loop that names the first wrong pixel and then counts the rest, while the
 * whole-picture check names up to four. Their failures are non-fatal, so a test runs on after a
 * mismatch and can report further areas.
 */
#include "picture.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include "gfx/gfx.h"
#include "render2d/camera2d.h"

std::string describe_color(u32 c) {
  char text[32];
  // Shifts bind tighter than the mask, so 0xFF600000 prints as (0, 0, 96, 255).
  snprintf(text, sizeof text, "(%u, %u, %u, %u)", c & 255, c >> 8 & 255, c >> 16 & 255, c >> 24);
  return text;
}

bool colors_near(u32 a, u32 b, i32 tolerance, u32 channels) {
  for (u32 i = 0; i < channels; ++i) {
    // Signed operands keep the difference from wrapping: 10 against 12 gives -2, which is 2 apart.
    if (abs((i32)color_channel(a, i) - (i32)color_channel(b, i)) > tolerance) return false;
  }
  return true;
}

// The area check: pixels outside `skip` whose first `channels` channels are
// not within `tolerance` of `want`'s are wrong; the first is named.
static void check_area(const picture_t& p, const char* what, i32 x0, i32 y0, i32 x1, i32 y1, u32 want,
                       picture_rect_t skip, i32 tolerance, u32 channels) {
  const char* space = what[0] ? " " : "";
  i32 wrong = 0;
  for (i32 y = y0; y < y1; ++y) {
    for (i32 x = x0; x < x1; ++x) {
      // A zeroed `skip` excludes nothing, since no x is both at least 0 and below 0.
      if (x >= skip.x0 && x < skip.x1 && y >= skip.y0 && y < skip.y1) continue;
      // The count rises only for pixels that are off, because && stops before it otherwise.
      if (!colors_near(p.at(x, y), want, tolerance, channels) && wrong++ == 0) {
        ADD_FAILURE() << what << space << "pixel (" << x << ", " << y << ") is " << describe_color(p.at(x, y))
                      << ", want " << describe_color(want);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what << space << "in [" << x0 << ", " << x1 << ") x [" << y0 << ", " << y1 << ")";
}

void expect_area(const picture_t& p, i32 x0, i32 y0, i32 x1, i32 y1, u32 want, picture_rect_t skip) {
  check_area(p, "", x0, y0, x1, y1, want, skip, 0, 4);
}

void expect_area_near(const picture_t& p, const char* what, i32 x0, i32 y0, i32 x1, i32 y1, u32 want,
                      i32 tolerance) {
  check_area(p, what, x0, y0, x1, y1, want, {}, tolerance, 3);
}

void expect_picture_near(const picture_t& got, const picture_t& want, i32 tolerance) {
  i32 wrong = 0;
  for (i32 y = 0; y < PICTURE_SIZE; ++y) {
    for (i32 x = 0; x < PICTURE_SIZE; ++x) {
      // The channel count defaults to 4, so alpha is compared here, unlike in expect_area_near.
      if (!colors_near(got.at(x, y), want.at(x, y), tolerance) && wrong++ < 4) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << describe_color(got.at(x, y)) << ", want "
                      << describe_color(want.at(x, y));
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels more than " << tolerance << " from the expected picture";
}

view_desc_t picture_view(u32 clear) {
  camera2d_t cam = {};
  cam.x = PICTURE_SIZE / 2, cam.y = PICTURE_SIZE / 2, cam.width = PICTURE_SIZE, cam.height = PICTURE_SIZE;
  cam.zoom = 1;
  camera2d_compute(&cam);
  view_desc_t v;
  view_from_camera(&v, &cam, 0);
  v.clear_flags = GFX_CLEAR_COLOR;
  v.clear_colour = clear;
  return v;
}
