// Level flow, placement and test controllers: small invisible objects that
// leave the stage, latch the level change, show the game-over message, start
// cutscenes, put the vehicles back on a start line, cap the monster trucks,
// kill a player at a line, shake the screen, lift the stop line, fade in,
// remove scenery, and the developer's measuring objects.
//
// The record's per-type words data0..data10 are misc1..misc4, fmisc1..fmisc3
// and misc5..misc8 in that order (data7 is misc5, data8 misc6, data9 misc7).
#include <math.h>
#include <string.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "cutscene/cutscene.h"
#include "draw/draw_calls.h"
#include "game_common/fx_trunc.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "vehicle/bullets.h"
#include "vehicle/lock_on.h"
#include "vehicle/mcam.h"
#include "vehicle/mobj.h"
#include "vehicle/scenery.h"
#include "vehicle/trovak.h"
#include "vehicle/trovak_damage.h"
#include "vehicle/vehicle_math.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/level_flow.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

// A peak of 0 marks an empty row: the profiler's first run zeroes the table, the window skips such
// rows, and an insertion pushes them down first.
ss_profiler_peak_t ss_profiler_peaks[SS_PROFILER_PEAKS];
ss_profiler_counts_t ss_profiler_counts;

namespace {

enum : i32 {
  SCREEN_QUEUE = 4,
  TEXT_FONT = 13,
  SS_LEVEL_CITY = 1,  // the bike city with landmarks: its vehicles keep their track position
};

const u32 BLACK = 0xFF000000u;
const u32 WHITE = 0xFFFFFFFFu;

// Swaps the top byte of `colour` and keeps the other three: white with alpha 155 gives 0x9BFFFFFF.
// Alpha is cut to eight bits, so 256 wraps round to 0.
u32 with_alpha(u32 colour, u32 alpha) { return (colour & 0x00FFFFFFu) | (alpha & 255) << 24; }

// Whether a developer window may be recorded: the windows exist only inside the tick's interface frame.
bool developer_ui() { return ImGui::GetCurrentContext() && ImGui::GetCurrentContext()->WithinFrameScope; }

// The mode's debug keys are not wired to any input: every key answers no.
bool debug_key_pressed(i32 key) {
  (void)key;
  return false;
}

// Counts down the latch's frames while no tally, results screen or cutscene holds the stage.
void latch_count_down(i32 slot) {
  mobj_t& m = s_mobj[slot];
  // Any one of the three holds freezes the count where it stands, so the frames they take do not
  // use up the latch.
  if (mobj_type_count(MOBJ_TYPE_TALLY_SCREEN) >= 1 || s_game.cutscene_freeze != 0 || results_active()) return;
  m.misc5 -= 1;
  // The record goes when the count drops below zero, not at zero: a start of 10 lasts until the
  // eleventh counted call, a start of 0 only until the first.
  if (m.misc5 < 0) mobj_clear(slot);
}

// The active vehicles in slot order from their start line: 0, -100, +100, -200, ... times `spacing`.
f32 line_offset(i32 n, f32 spacing) { return (n % 2 == 0 ? 1.0f : -1.0f) * (f32)((n + 1) / 2) * spacing; }

// The shared timing of the two start-line objects: true on the frame their delay has run out.
bool start_line_due(mobj_t& m, i32 camera) {
  // `state` doubles as the frame counter and `health` is the delay. From a state of 1 and a health
  // of 5, five calls bring the state to 6, and the fifth returns true.
  m.state += 1;
  // From here on `m.y` holds the camera's y at the start of the delay, no longer the placed
  // position, so a caller can measure how far the camera has moved since.
  if (m.state == 2) m.y = s_mcam[camera == 1 ? 1 : 0].y;
  if (!(m.health < m.state)) return false;
  // Slot 0 supplies the line's y and z whether or not it is active, and takes only its x from the
  // object. The three go into the respawn globals before the callers move any vehicle, so the
  // whole field is placed from one base.
  trovak_t& lead = s_trovak[0];
  lead.x = m.x;
  ss_respawn_x = m.x;
  ss_respawn_y = lead.y;
  ss_respawn_z = lead.z > 0 ? 0 : lead.z;
  return true;
}

}  // namespace

void ss_copy_utf8(char* out, size_t size, const char* text) {
  // Without this, `size - 1` below would wrap round to a huge length.
  if (size == 0) return;
  size_t n = text ? strlen(text) : 0;
  // The cut steps back over continuation bytes. With size 4, "abé" takes four bytes, n falls to 3,
  // byte 3 is the second half of the é, so n becomes 2 and the result is "ab".
  if (n > size - 1) {
    n = size - 1;
    while (n > 0 && ((u8)text[n] & 0xC0) == 0x80) --n;  // never end inside a character
  }
  // A null `text` leaves n at 0, so the copy is skipped and only the terminator is written.
  if (n > 0) memcpy(out, text, n);
  out[n] = 0;
}

void ss_weapon_values_clear(i32 player) {
  if (player < 0 || player >= TROVAK_SLOTS) return;
  ss_trovak_ammo[player] = 0;
  ss_lock_target[player] = -1;
  ss_bike_spawn_a[player] = 0;
  ss_bike_spawn_b[player] = 0;
}

// ---- leaving the stage ------------------------------------------------------------------

bool mobj_load_next_level(i32 slot, i32, i32, f32) {
  // The record survives a freeze and tries again on the next call; clearing it after the request
  // keeps the stage from being left twice.
  if (s_game.cutscene_freeze != 0) return true;
  ss_leave_stage_unlatched();
  mobj_clear(slot);
  return true;
}

// Does nothing but keep its record alive for a count of ten that starts on its first run.
bool mobj_dont_load_next_level(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = 10;
  }
  latch_count_down(slot);
  return true;
}

// The count starts at zero, so the record goes on its first call unless something holds the stage,
// and then on the first call after the hold ends.
bool mobj_shot_combo_tracker(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = m.misc6 = m.misc7 = m.misc8 = 0;
    m.misc3 = m.misc1 = 0;
  }
  latch_count_down(slot);
  return true;
}

bool mobj_game_over(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = 2.0f;
  }
  if (m.health > 0) m.health -= 1;
  // Darkening starts on the frame the delay reaches zero and adds one alpha step a frame, so full
  // black takes 255 frames. The record is not cleared here.
  if (m.health == 0 && m.misc5 < 255) m.misc5 += 1;
  if (m.misc5 > 0) draw_rect_outline(SCREEN_QUEUE, 1, 30, 0, 0, 480, 270, 1, with_alpha(BLACK, (u32)m.misc5));
  char text[100];
  ss_copy_utf8(text, sizeof text, locale_get("g_msg_3"));
  // The extra scale starts at 2 and shrinks by 0.7% a frame, so the text opens at three times its
  // size, is near twice after 100 frames, and settles towards 1.
  const f32 scale = 1 + m.fmisc2;
  ss_draw_centred_text(TEXT_FONT, text, 240, 135, scale, scale, ss_gold_color, 1, 19);
  ss_draw_centred_text(TEXT_FONT, text, 242, 137, scale, scale, BLACK, 1, 20);
  m.fmisc2 *= 0.993f;
  return true;
}

// ---- stage controllers -------------------------------------------------------------------

bool mobj_set_max_trucks(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  // A y of zero applies the cap at once; otherwise it waits until the leader's y has fallen below
  // the line. `health` carries the cap itself.
  if (m.y == 0 || m.y > trovak_leader_pos().y) {
    ss_max_trucks = m.health;
    mobj_clear(slot);
  }
  return true;
}

bool mobj_ss_cutscene(i32 slot, i32, i32, f32) {
  const mobj_t& m = s_mobj[slot];
  const f32 f = trovak_front_pos().y;
  // In state 1 the scene starts only in a narrow window. With the object at y 1000 it waits while
  // the front is above 600, starts from 600 down to 590, and below 590 the record goes without a
  // scene. In any other state it starts at once.
  if (m.state == 1 && f > m.y - 400) return true;
  if (!(m.state == 1 && f < m.y - 410)) cutscene_start("cs_ep4_dromble_0", nullptr);
  mobj_clear(slot);
  return true;
}

const char* ss_moon_cutscene(i32 level) {
  static const struct {
    i32 level;
    const char* name;
  } k_rows[] = {{6, "cs_ep1_quessas_0"},  {7, "cs_ep2_quessas_0"}, {8, "cs_ep3_quessas_0"},
                {9, "cs_ep3_quessas_1"},  {10, "cs_ep5_quessas_1"}, {36, "cs_ep1_setup_0"},
                {37, "cs_ep2_bikes_0"},   {42, "cs_ep1_setup_0"}};
  for (const auto& r : k_rows) {
    if (r.level == level) return r.name;
  }
  return nullptr;
}

bool mobj_ss_cutscene_moon(i32 slot, i32, i32, f32) {
  if (s_mobj[slot].state != 1) return true;
  const char* name = ss_moon_cutscene(s_game.vehicle_level);
  if (name) cutscene_start(name, nullptr);
  // A level with no row in the table still uses up the record, so the lookup is not repeated.
  mobj_clear(slot);
  return true;
}

bool mobj_bike_spawn(i32 slot, i32 camera, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (!start_line_due(m, camera)) return true;
  f32 d = 200;
  i32 n = 0;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    if (!t.active) continue;
    // Each active bike gets a larger value than the one before, 300 plus a random share of 100
    // apart: with draws of 0.5 the first three get 200, 550 and 900. One random number is drawn
    // per active vehicle, so the count of draws follows the number of players.
    t.fmisc1 = d;
    d = (f32)fx_trunc(d + 300 + 100 * game_randf());
    t.fmisc2 = 20.0f;
    // `n` counts active vehicles, not slots, so an empty slot leaves no gap in the line.
    t.x = ss_respawn_x + line_offset(n, 100);
    // The bracket is the camera's travel during the delay. If it went from 5000 to 4900, the bikes
    // stand at the respawn y plus 700 instead of 800.
    if (ss_level_index != SS_LEVEL_CITY) t.y = ss_respawn_y + 800 + (s_mcam[camera == 1 ? 1 : 0].y - m.y);
    t.z = ss_respawn_z > 0 ? 0 : ss_respawn_z;
    t.pit = 0;
    t.weapon = 0;
    t.vz = 0;  // the hold timer
    t.vx = t.vy = 0;
    t.mj = 0;
    t.y_offset = 0;
    t.inv = 0;
    ss_weapon_values_clear(k);
    ++n;
  }
  ss_no_hit = 0;
  mobj_clear(slot);
  return true;
}

// Unlike the bike version this leaves each vehicle's y, speed and weapon alone; it only spreads
// them sideways, 160 apart, and limits z to zero or less.
bool mobj_trovak_spawn(i32 slot, i32 camera, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (!start_line_due(m, camera)) return true;
  i32 n = 0;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    trovak_t& t = s_trovak[k];
    if (!t.active) continue;
    t.x = ss_respawn_x + line_offset(n, 160);
    t.z = ss_respawn_z > 0 ? 0 : ss_respawn_z;
    t.pit = 0;
    ++n;
  }
  mobj_clear(slot);
  return true;
}

bool mobj_kill_line(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  // The first run gives every active player full health and two lives, so the kill at the line
  // starts from a known state.
  if (m.state == 1) {
    m.state = 2;
    for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
      if (!s_trovak[k].active) continue;
      player_set_health(k, 100.0f);
      player_set_lives(k, 2);
    }
  }
  bool killed = false;
  for (i32 k = 0; k < TROVAK_SLOTS; ++k) {
    // `health` is the slot number of the player to kill here, not hit points. The record stays
    // until that vehicle is active and its y is below the line.
    if (s_trovak[k].active && s_trovak[k].y < m.y && k == m.health) {
      player_set_health(k, 0);
      killed = true;
    }
  }
  if (killed) mobj_clear(slot);
  return true;
}

bool mobj_remove_y_stop(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  // A health of N holds the stop for N calls and lifts it on the next.
  if (m.health >= 1) {
    m.health -= 1;
    return true;
  }
  ss_y_stop = 0;
  mobj_clear(slot);
  return true;
}

bool mobj_earthshake(i32 slot, i32 camera, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.health < 1) {
    mobj_clear(slot);
    return true;
  }
  m.health -= 1;
  const f32 d = fabsf((s_mcam[camera == 1 ? 1 : 0].y - 180) - m.y);
  // Strength falls from `vx` at the centre to nothing at radius `r`: with r 400 and a distance of
  // 100 the ease gets 0.75. The test also keeps a zero radius from reaching the division. The
  // shake is assigned, not added, so of several quakes in a frame the last one to run counts.
  if (d < m.r) ss_shake = ss_ease_out(0, 1, 1 - d / m.r) * m.vx;
  return true;
}

bool mobj_fade_in(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = 255;
  }
  draw_rect_outline(SCREEN_QUEUE, 1, 4, 0, 0, 480, 270, 1, with_alpha(BLACK, (u32)m.misc5 & 255));
  // The overlay is drawn before the step, at 255, 251 and so on down to 3, so it shows for 64
  // frames; the next value, -1, ends the record.
  m.misc5 -= 4;
  if (m.misc5 < 0) mobj_clear(slot);
  return true;
}

namespace {

// Frees the permanent records of one scenery list lying strictly between far and near, 500 from `*at` on.
void remove_sprites_sweep(msprite_t* list, i32* at, f32 far_y, f32 near_y) {
  // A cursor outside the list is set to the end, which the caller reads as a finished sweep, so it
  // never indexes the list.
  if (*at < 0 || *at >= MSPRITE_CAPACITY) {
    *at = MSPRITE_CAPACITY;
    return;
  }
  // Each call looks at no more than 500 records, which spreads the work over several frames.
  const i32 end = *at + 500 < MSPRITE_CAPACITY ? *at + 500 : MSPRITE_CAPACITY;
  for (i32 i = *at; i < end; ++i) {
    msprite_t& s = list[i];
    // Records with a nonzero lifecycle are left alone, and so is one lying exactly on either
    // limit.
    if (s.state > 0 && s.lifecycle == 0 && s.y > far_y && s.y < near_y) s.state = 0;
  }
  *at = end;
}

}  // namespace

bool mobj_remove_sprites(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = m.misc6 = m.misc7 = 0;
  }
  if (m.misc5 < MSPRITE_CAPACITY) remove_sprites_sweep(s_msprite_active, &m.misc5, m.vy, m.y);
  if (m.misc6 < MSPRITE_CAPACITY) remove_sprites_sweep(s_msprite_inactive, &m.misc6, m.vy, m.y);
  if (m.misc5 >= MSPRITE_CAPACITY && m.misc6 >= MSPRITE_CAPACITY) {
    // After the first pass both lists are swept three more times, four in all, so a record that
    // appears behind the cursor in one pass can be caught by a later one. `vy` holds the far
    // limit, not a speed.
    if (m.misc7 < 3) {
      m.misc5 = m.misc6 = 0;
      m.misc7 += 1;
    } else {
      mobj_clear(slot);
    }
  }
  return true;
}

bool mobj_mobj_list(i32 slot, i32, i32, f32) {
  mobj_clear(slot);
  return true;
}

// ---- developer objects ---------------------------------------------------------------------

bool mobj_kill_test(i32, i32, i32, f32) {
  if (!debug_key_pressed(35)) return true;
  if (debug_key_pressed(92)) {
    player_set_super(0, 200.0f);
  } else {
    trovak_destroy(0);
    player_set_lives(0, 3);
  }
  return true;
}

i32 ss_profiler_mean_ms() {
  i32 sum = 0;
  // Truncating at each step drops every sample's fraction: samples of 2.7 ms add 2 each, so their
  // mean comes out as 2.
  for (f32 ms : s_frame_time_history) sum = fx_trunc((f32)sum + ms);
  return sum / (i32)GAME_FRAME_TIME_SAMPLES;
}

// An equal peak goes below those already there: 7 put into 9, 7, 5 lands in the third row. One no
// higher than any row of a full table is dropped.
void ss_profiler_record_peak(i32 peak, f32 camera_y) {
  i32 r = 0;
  while (r < SS_PROFILER_PEAKS && ss_profiler_peaks[r].peak >= peak) ++r;
  if (r >= SS_PROFILER_PEAKS) return;
  // Shifting from the bottom up copies each row before it is overwritten.
  for (i32 i = SS_PROFILER_PEAKS - 1; i > r; --i) ss_profiler_peaks[i] = ss_profiler_peaks[i - 1];
  ss_profiler_peaks[r] = {camera_y, peak};
}

bool mobj_ss_profiler(i32 slot, i32 camera, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.fmisc2 = (f32)s_game.frame;
    memset(ss_profiler_peaks, 0, sizeof ss_profiler_peaks);
    ss_profiler_counts = ss_profiler_counts_t{};
  }
  ss_profiler_counts_t& c = ss_profiler_counts;
  const i32 a = ss_profiler_mean_ms();
  const f32 n = (f32)s_game.frame - m.fmisc2;
  // On the first run no frames have passed, so the guard shows 0 instead of dividing by zero.
  const auto percent = [n](f32 counter) { return n > 0 ? fx_trunc(counter / n * 100) : 0; };
  if (developer_ui()) {
    ImGui::SetNextWindowPos(ImVec2(-1, -1), ImGuiCond_FirstUseEver);
    ImGui::Begin("SS_Profiler Tool");
    ImGui::Text("Update (MS):%d", a);
    ImGui::Text("0-1:%d%%", percent(c.bands[0]));
    ImGui::Text("2-3:%d%%", percent(c.bands[1]));
    ImGui::Text("4-5:%d%%", percent(c.bands[2]));
    ImGui::Text("6-7:%d%%", percent(c.bands[3]));
    ImGui::Text(" >8:%d%%", percent(c.bands[4]));
    ImGui::Text(" ");
    for (i32 i = 0; i < SS_PROFILER_PEAKS; ++i) {
      if (ss_profiler_peaks[i].peak != 0)
        ImGui::Text("%d. Peak:%d Y:%f", i, ss_profiler_peaks[i].peak, ss_profiler_peaks[i].camera_y);
    }
    ImGui::End();
  }
  // Counted after the window is drawn, so the percentages shown leave out the current frame. A
  // mean of 5 falls in the third band, 8 or more in the last.
  c.bands[a < 2 ? 0 : a < 4 ? 1 : a < 6 ? 2 : a < 8 ? 3 : 4] += 1;
  // `health` is the threshold in milliseconds. After a peak the next 240 calls only count down, so
  // one long slowdown does not fill the table at once.
  if (c.cooldown == 0 && a > m.health) {
    ss_profiler_record_peak(a, s_mcam[camera == 1 ? 1 : 0].y);
    c.cooldown = 240;
  } else if (c.cooldown > 0) {
    c.cooldown -= 1;
  }
  return true;
}

namespace {

// The sound stress test's two sliders, kept outside the saved state as the developer's settings.
struct audio_bomb_settings_t {
  bool set;
  i32 interval, per_trigger;
};
audio_bomb_settings_t s_audio_bomb;

}  // namespace

bool mobj_audio_bomb(i32 slot, i32 camera, i32, f32) {
  mobj_t& m = s_mobj[slot];
  const mcam_t& cam = s_mcam[camera == 1 ? 1 : 0];
  ss_y_stop = m.y + 100;
  // The record's values are read only once; later records of this type start with whatever the
  // sliders were left at.
  if (!s_audio_bomb.set) {
    // Held to the sliders' ranges: the start values come from the record, which a state may bring.
    const auto held = [](f32 v, i32 hi) { return fx_trunc(v) < 0 ? 0 : fx_trunc(v) > hi ? hi : fx_trunc(v); };
    s_audio_bomb = {true, held(m.vy, 60), held(m.vx, 100)};
  }
  if (developer_ui()) {
    ImGui::Begin("DEBUG-SupScal");
    ImGui::SliderInt("trigger every nth frame: ", &s_audio_bomb.interval, 0, 60);
    ImGui::SliderInt("sounds per trigger: ", &s_audio_bomb.per_trigger, 0, 100);
    ImGui::End();
  }
  ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "blank"), 1, 0, m.x, m.y, m.z, 100, 100, 200,
                        200, with_alpha(WHITE, 155), SS_EFFECT_FOG, 0, 0, 0);
  m.misc5 += 1;
  // An interval of 30 fires on every thirtieth call. Zero fires at once, and the check at the end
  // then clears the record, giving a single burst.
  if (m.misc5 >= s_audio_bomb.interval || s_audio_bomb.interval == 0) {
    m.misc5 = 0;
    for (i32 i = 0; i < s_audio_bomb.per_trigger; ++i) {
      const f32 y = cam.y - ss_draw_distance + game_randf() * 2 * ss_draw_distance;
      // Volume falls in a straight line with distance from the camera: 500 away gives 0.75, and
      // 2000 or more gives 0. Below the object's y plus 100 it is put back to full.
      f32 v = 1 - fminf(fmaxf(fabsf(cam.y - y) / 2000, 0), 1);
      if (y - 100 < m.y) v = 1;
      // A new blast plays only if it would be louder than the explosion voice started last, so
      // quieter ones are skipped along with their two companion sounds.
      if (voice_get_volume(ss_explosion_voice) >= v) continue;
      sound_override_t o;
      sound_override_init(&o);
      const f32 db = ss_linear_db(v);
      // The level is floored at -19 dB, so a distant blast that gets this far is still audible.
      o.volume_db = db > -19.0f ? db : -19.0f;
      ss_explosion_voice = sound_play(sound_find("sfx_explosion_a"), &o);
      ss_loop_voices[SS_SHOT_VOICE] = sound_play(sound_find("sfx_kx_small_explosion"), nullptr);
      sound_play(sound_find("vo_mentor_bomb_test"), nullptr);
    }
  }
  if (s_audio_bomb.interval == 0) mobj_clear(slot);
  return true;
}

bool mobj_trovak_bike_safe_cam(i32, i32 camera, i32, f32) {
  const mcam_t& cam = s_mcam[camera == 1 ? 1 : 0];
  if (developer_ui()) {
    ImGui::Begin("BikeDebug");
    ImGui::Text("Mcam Y: %f LdrY:%f", cam.y, trovak_leader_pos().y);
    for (i32 k = 0; k < TROVAK_COUNT; ++k) {
      const trovak_t& t = s_trovak[k];
      if (t.active) ImGui::Text("%d: y %f vy %f ride-in %f", k, t.y, t.vy, t.fmisc1);
    }
    ImGui::End();
  }
  // The marker sprites are drawn even when no developer window can be recorded; only the text
  // depends on the interface frame.
  for (i32 k = 0; k < TROVAK_COUNT; ++k) {
    const trovak_t& t = s_trovak[k];
    if (!t.active) continue;
    ss_draw_scaled_sprite(ss_sprite_bank, ss_sprite_cached(ss_sprite_bank, "blank"), 1, 0, t.x, t.y, t.z, 25, 50, 50,
                          50, with_alpha(WHITE, 45), SS_EFFECT_FOG, 0, 0, 0);
  }
  return true;
}

bool mobj_test_object(i32 slot, i32, i32, f32) {
  mobj_t& m = s_mobj[slot];
  if (m.state == 1) {
    m.state = 2;
    m.misc5 = ss_sprite_cached(ss_sprite_bank, "blank");
  }
  ss_draw_scaled_sprite(4, ss_sprite_cached(4, "grells/clown/balloon_05"), 1, 0, m.x, m.y, m.z, 160, 160, 320, 320,
                        WHITE, SS_EFFECT_FOG, 0, 0, 0);
  // Projects a point 32 units from the object at an angle of 0.1 radians, about 31.8 along x and
  // 3.2 along z, to check the projection against the sprite drawn above.
  const mcam_projection_t p =
      mcam_project(ss_active_cam_index, m.x + 32 * cosf(0.1f), m.y, m.z + 32 * sinf(0.1f), 0);
  if (mcam_scale_drawable(p.scale)) {
    // Multiplying by the projected scale makes the box shrink with distance like an object 8 units
    // wide.
    const f32 side = 8 * p.scale;
    draw_rect_outline_centered(SCREEN_QUEUE, 1, mcam_depth_key((f32)p.depth - 1), p.sx, p.sy, side, side, 1, WHITE);
  }
  return true;
}
