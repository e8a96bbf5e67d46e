// RGB and HSV colour conversions.
#include "draw/color.h"

u32 color_hsv_to_rgb(u32 c) {
  const u32 h = c & 255, s = c >> 8 & 255, v = c >> 16 & 255, alpha = c & 0xFF000000u;
  if (s == 0) return v | v << 8 | v << 16 | alpha;
  const u32 region = h / 43;
  const u32 remainder = ((h - 43 * region) * 6) & 255;
  const u32 p = v * (255 - s) >> 8;
  const u32 q = v * (255 - (s * remainder >> 8)) >> 8;
  const u32 t = v * (255 - (s * (255 - remainder) >> 8)) >> 8;
  // (r, g, b) of each sixth of the hue circle; h 255 lies in region 5.
  const u32 table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
  const u32* rgb = table[region];
  return rgb[0] | rgb[1] << 8 | rgb[2] << 16 | alpha;
}

u32 color_rgb_to_hsv(u32 c) {
  const i32 r = (i32)(c & 255), g = (i32)(c >> 8 & 255), b = (i32)(c >> 16 & 255);
  const u32 alpha = c & 0xFF000000u;
  const i32 max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const i32 min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const u32 v = (u32)max;
  if (max == 0) return v << 16 | alpha;
  const i32 delta = max - min;
  const u32 s = (u32)(255 * delta / max);
  if (s == 0) return v << 16 | alpha;
  // Ties pick red before green before blue; divisions truncate toward zero.
  i32 h = max == r ? 43 * (g - b) / delta : max == g ? 85 + 43 * (b - r) / delta : 171 + 43 * (r - g) / delta;
  return ((u32)h & 255) | s << 8 | v << 16 | alpha;
}
