// The first-person fights' shared pieces: the boss record, the requests, the
// vote count and the cockpit HUD with its distance bars and dodge hints.
#include <math.h>

#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/fp_fight.h"
#include "vehicle/mcam.h"
#include "vehicle/screen_draw.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"

namespace {

// Turns the players' votes, the boss position and the lane threats into the cockpit overlays and
// the final one-frame requests. A fight block clears the requests, gathers votes into them, then
// draws the bars, counts the votes, draws the HUD and folds the requests last. That order matters:
// the HUD reads the raw dodge counts, which folding reduces to 0 or 1. The colours from the bars
// and the tally from the vote count are passed on to the HUD by value.
const u32 WHITE = 0xFFFFFFFFu;

i32 frame_i() { return (i32)s_game.frame; }

i32 hud_sprite(const char* name) { return (i32)sprite_bank_find(ss_sprite_bank, name); }

void hud_sprite_at(const char* name, u16 depth, f32 x, u32 colour) {
  ss_draw_screen_sprite_ex(FP_HUD_QUEUE, ss_sprite_bank, hud_sprite(name), FP_HUD_MATERIAL, depth, x, 0, 0, 0, 0, 1,
                           1, 0, 0, colour);
}

u32 channel(u32 c, u32 i) { return c >> (8 * i) & 255; }

// Each channel eased from `from` toward `to` by t, truncated.
u32 ease_colour(u32 base, bool toward_white, f32 t) {
  u32 out = 0;
  // Alpha is eased like the other three channels, so a base alpha of 45 also pulses between 45 and
  // 255.
  for (u32 i = 0; i < 4; ++i) {
    const f32 b = (f32)channel(base, i);
    const f32 v = toward_white ? ss_ease_out(b, 255, t) : ss_ease_out(255, b, t);
    out |= ((u32)(i32)v & 255) << (8 * i);
  }
  return out;
}

}  // namespace

const mobj_t* fp_boss() {
  return ss_boss_slot >= 0 && ss_boss_slot < MOBJ_CAPACITY ? &s_mobj[ss_boss_slot] : nullptr;
}

bool fp_boss_attacking(const mobj_t* boss) { return boss && (boss->state == 8 || boss->state == 9); }

void fp_requests_clear() {
  // ss_fp_force_up and ss_punch_toggle are left alone: the first waits for the fold to use it up,
  // the second must last from one punch to the next.
  ss_punch_left = ss_punch_right = 0;
  ss_dodge_left = ss_dodge_right = 0;
  ss_fp_up = ss_fp_down = 0;
  ss_fp_any_left = ss_fp_any_right = 0;
}

fp_votes_t fp_votes_count(i32 n) {
  fp_votes_t v = {};
  v.n = n;
  // Starting at 1 makes full agreement equal n. Left, left, right has one matching pair and gives
  // 2 of 3; left, right, left gives 1, as just neighbours are compared. Players who all vote none
  // also stay at 1.
  v.agree = 1;
  for (i32 k = 0; k < n; ++k) {
    const i32 c = ss_fp_commands[k].command;
    if (k + 1 < n && c != FP_COMMAND_NONE && c == ss_fp_commands[k + 1].command) ++v.agree;
    v.idle += c == FP_COMMAND_NONE || c == FP_COMMAND_ATTACK;
    v.left_n += c == FP_COMMAND_LEFT;
    v.right_n += c == FP_COMMAND_RIGHT;
  }
  // With n = 0 the tally is still 1, so having no voters counts as disagreement and clears the
  // command too.
  if (v.agree != n && !fp_boss_attacking(fp_boss())) ss_fp_last_command = 0;
  v.agree_all = v.agree;
  if (n == 1) v.agree = 0;  // a lone player never counts as agreeing
  return v;
}

fp_colours_t fp_distance_bars(bool warn, u32 flash) {
  const i32 frame = frame_i();
  const trovak_t& t0 = s_trovak[0];
  f32 level = 0;
  // A boss level with the player gives 105, one 600 ahead gives 52.5, and from 1200 on, or with
  // the boss behind, the level is 0.
  if (!(t0.y < ss_boss_y)) level = (300 - fminf(300, (t0.y - ss_boss_y) * 0.25f)) * 0.35f;

  fp_colours_t c = {};
  c.base = warn ? fp_rgba(255, 90, 0, 45) : fp_rgba(90, 255, 0, 45);
  u32 bar = c.base;
  f32 height = 12;
  // Above 80 means the boss is nearer than about 286; the flash then alternates, three frames on
  // and three off.
  if (level > 80 && (frame / 3) % 2 == 0 && !results_active()) bar = flash, height = 16;
  // At level 105 k runs 0 to 9, ten bars a side; at 52.5 there are five.
  for (i32 k = 0; k < 15 && (f32)(10 * k) <= level - 10; ++k) {
    const f32 y = (f32)(i32)(135 - height / 2);
    draw_rect_outline(FP_HUD_QUEUE, FP_HUD_MATERIAL, 10, (f32)(133 + 10 * k), y, 4, height, 1, bar);
    draw_rect_outline(FP_HUD_QUEUE, FP_HUD_MATERIAL, 10, (f32)(343 - 10 * k), y, 4, height, 1, bar);
  }

  const f32 t = (f32)((frame * 3) % 60) / 60;  // a saw wave of 20 frames
  c.c1 = ease_colour(c.base, true, t);
  c.c2 = ease_colour(c.base, false, t);
  c.off = ss_ease_out(0, 60, t);
  return c;
}

void fp_hud_draw(const fp_votes_t& v, const fp_colours_t& c, bool team, bool frame_shown) {
  const i32 frame = frame_i();
  const trovak_t& t0 = s_trovak[0];
  const mobj_t* boss = fp_boss();
  const i32 left = ss_lane_threat[0], mid = ss_lane_threat[1], right = ss_lane_threat[2];
  const bool all_agree = v.agree == v.n;

  if (frame_shown) hud_sprite_at("HUD/kx_hud", 15, 0, c.base);
  // Ahead means a smaller y. Leaving here also skips the camera roll below, which then keeps its
  // last value.
  if (!boss || !(boss->y < t0.y - 100)) return;  // the overlays need the boss ahead

  const bool close = boss->y > t0.y - 500 && fabsf(boss->x - t0.x) < 200;
  // A larger lane value is the better way out. With 3000, 500, 3000 both hints come on, and a
  // single right vote switches the left one off, or the reverse.
  bool hint_left = left > mid && (left > right || (mid < right && ss_dodge_right == 0));
  bool hint_right = (right > mid && right > left) || (mid < left && mid < right && ss_dodge_left == 0);
  if (!close && boss->state == 8) {
    // A player at a larger x than the boss keeps at most the left hint, one at a smaller x the
    // right; at equal x both stand.
    if (t0.x > boss->x) hint_right = false;
    if (boss->x > t0.x) hint_left = false;
  }
  // Attack counts as idle, so a mix of attack and none is no split, while one left against one
  // none is.
  const bool split = v.n > 1 && !all_agree && v.idle != v.n;
  mcam_t& cam = s_mcam[mcam_active_index()];
  // A split rocks the roll by up to 0.1, stepping every three frames; otherwise it fades by 2
  // percent a frame, halving in about 34.
  cam.offset_r = split ? 0.1f * cosf((f32)(frame / 3)) : cam.offset_r * 0.98f;
  if (v.left_n > v.right_n && left == FP_NO_THREAT) hint_left = true, hint_right = false;
  if (v.right_n > v.left_n && right == FP_NO_THREAT) hint_right = true, hint_left = false;
  // The order of these overrides decides the result. Full agreement clears both hints, but the two
  // lines after it can set one again when the middle and one side are threatened and the other
  // side is free.
  if (all_agree) hint_left = hint_right = false;
  if (left < FP_NO_THREAT && mid < FP_NO_THREAT && right == FP_NO_THREAT) hint_right = true, hint_left = false;
  if (left == FP_NO_THREAT && mid < FP_NO_THREAT && right < FP_NO_THREAT) hint_left = true, hint_right = false;
  const bool two = (left < FP_NO_THREAT && mid < FP_NO_THREAT) ||
                   (left >= FP_NO_THREAT && mid < FP_NO_THREAT && right < FP_NO_THREAT);

  if (close) {
    if (team) hud_sprite_at("HUD/kx_hud_a", 14, 0, WHITE);
    // Shrinks from 1 to 0.55 over ten frames around the screen centre, then jumps back.
    const f32 s = 1 - (f32)(frame % 10) / 10 * 0.5f;
    ss_draw_screen_sprite_ex(FP_HUD_QUEUE, ss_sprite_bank, hud_sprite("HUD/kx_hud_e"), FP_HUD_MATERIAL, 15, 240, 135,
                             240, 135, 0, s, s, 0, 0, c.c2);
  }
  if (team && split) {
    const u32 wash = (c.c2 & 0x00FFFFFFu) | (channel(c.c2, 3) / 2) << 24;
    draw_rect_outline(FP_HUD_QUEUE, FP_HUD_MATERIAL, 4, 0, 0, 480, 270, 1, wash);
    if ((frame / 4) % 2 == 0) hud_sprite_at("HUD/kx_hud_8", 14, 0, WHITE);
  }
  if (v.left_n > v.right_n && left == FP_NO_THREAT) hud_sprite_at("HUD/kx_hud_4", 14, 0, c.c2);
  if (v.right_n > v.left_n && right == FP_NO_THREAT) hud_sprite_at("HUD/kx_hud_5", 14, 0, c.c2);
  if (hint_left) {
    hud_sprite_at("HUD/kx_hud_2", 14, 0, c.c2);
    if (!all_agree) hud_sprite_at("HUD/kx_hud_6", 14, 12 - c.off, c.c1);
  }
  if (hint_right) {
    hud_sprite_at("HUD/kx_hud_3", 14, 0, c.c2);
    if (!all_agree) hud_sprite_at("HUD/kx_hud_7", 14, c.off - 12, c.c1);
  }
  if (!team) return;
  if (hint_left != hint_right && !split && !all_agree) {
    hud_sprite_at(hint_left ? "HUD/kx_hud_b" : "HUD/kx_hud_c", 14, 0, WHITE);
  }
  if (!close && ss_boss_fight_stage != 2 && !two && ss_dodge_left == 0 && ss_dodge_right == 0 && hint_left &&
      hint_right && !all_agree && !split) {
    hud_sprite_at("HUD/kx_hud_d", 14, 0, WHITE);
  }
}

void fp_requests_fold(i32 n) {
  // ss_punch_left holds the punch votes for both fists until here; the toggle then picks the fist,
  // 0 meaning the right. The n > 0 test keeps a frame without voters from matching a count of 0.
  if (ss_punch_left == n && n > 0 && lstate[0] == 0 && lstate[1] == 0 && ss_punch_hits == 0) {
    const bool right_fist = ss_punch_toggle == 0;
    ss_punch_toggle = right_fist ? 1 : 0;
    ss_punch_right = right_fist ? 1 : 0;
    ss_punch_left = right_fist ? 0 : 1;
  } else {
    ss_punch_left = ss_punch_right = 0;
  }
  // Must run before the counts are folded, as a single vote is enough here. Left wins when both
  // sides have votes.
  if (ss_dodge_left > 0) {
    ss_fp_any_left = 1;
  } else if (ss_dodge_right > 0) {
    ss_fp_any_right = 1;
  }
  // Two votes of three become 0, three of three become 1.
  ss_dodge_right = ss_dodge_right == n && n > 0 ? 1 : 0;
  ss_dodge_left = ss_dodge_left == n && n > 0 ? 1 : 0;
  // A forced up is used up in one frame and works even with no voters.
  const bool forced = ss_fp_force_up > 0;
  if (forced) ss_fp_force_up = 0;
  ss_fp_up = (ss_fp_up == n && n > 0) || forced ? 1 : 0;
  ss_fp_down = ss_fp_down == n && n > 0 ? 1 : 0;
}

void fp_play_shot_sound(const char* name) { ss_loop_voices[SS_SHOT_VOICE] = sound_play_by_name(name, nullptr); }
