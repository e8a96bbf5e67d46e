// The two full-screen sequences around the cockpit boss fight. The colossar's
// transformation (335) plays before the fight and hands over to it: the boss
// named by ss_boss_slot goes to state 3 and the start portrait and banner
// open. The power-sword sequence (336), spawned by the fight when the sword's
// storm has run, shows the sword drawn, then hands it over (kx_sword_phase 1)
// and lets the fight go on (kx_intermission 0). The transformation raises the
// objects' freeze (cutscene_active) every frame and runs on under it; both
// keep joining shut. A player holding a skip flag (back or the left stick's
// button) ends either once its hold has counted down.
//
// Their words: data7 (misc5) the sequence's frame, data8 (misc6) the frames
// before a skip counts, data9 (misc7) frames shown (336); data5, data6
// (fmisc2, fmisc3) the background's scale and the rings' size, vx the rings'
// growth.
#include "players/players.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/mobj.h"
#include "vehicle/screen_draw.h"
#include "vehicle/vehicle_state.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  QUEUE = 4,
  PLAIN = 1,
  MENUS_BANK = 1,
  SPECTRUM_FRAMES = 96,
  RUNNING = 2,
  RINGS = 3,
  BOSS_START = 3,
  TRANSFORM_HOLD = 60,
  TRANSFORM_RINGS = 204,
  TRANSFORM_LAST = 220,
  TRANSFORM_SHRINK = 160,
  // The placeholder transformation run holds fewer frames than the sequence
  // counts: its last one stands for the rest.
  TRANSFORM_ART_FRAMES = 40,
  SWORD_HOLD = 120,
  SWORD_RINGS = 170,
  SWORD_LAST = 210,
  STAGE_INDEX_SWORD_SKY = 31,
};

const u32 WHITE = 0xFFFFFFFFu;
const u32 HALF_BLACK = 0x80000000u;

i32& frame_of(mobj_t& m) { return m.misc5; }
i32& hold_of(mobj_t& m) { return m.misc6; }
i32& shown_of(mobj_t& m) { return m.misc7; }
f32& background_scale(mobj_t& m) { return m.fmisc2; }
f32& ring_size(mobj_t& m) { return m.fmisc3; }

void sprite(i32 bank, i32 index, u16 depth, f32 x, f32 y, f32 scale, u32 colour) {
  if (index >= 0) ss_draw_screen_sprite(QUEUE, bank, index, PLAIN, depth, x, y, 0, scale, scale, 0, 0, colour);
}

// The colour spectrum behind a sequence, one of its frames each game frame.
void spectrum(u16 depth, f32 scale) {
  const i32 first = ss_sprite_cached(MENUS_BANK, "colorspectrum/Sprites0001");
  if (first >= 0) sprite(MENUS_BANK, first + (i32)(s_game.frame % SPECTRUM_FRAMES), depth, 240, 135, scale, WHITE);
}

// The two rings that spread from the screen's centre as a sequence ends.
void rings(mobj_t& m) {
  ring_size(m) += m.vx;
  m.vx *= 0.94f;
  const i32 ring = ss_sprite_cached(ss_sprite_bank, "vfx/ring");
  sprite(ss_sprite_bank, ring, 81, 240, 135, ring_size(m), WHITE);
  sprite(ss_sprite_bank, ring, 81, 240, 135, 0.3f * ring_size(m) * ring_size(m), WHITE);
}

// Whether any joined player holds a skip flag this frame.
bool skip_held() {
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    const player_t* p = player_get(i);
    if (p && p->joined && (p->input & (INPUT_WORD_BACK | INPUT_WORD_LEFT_STICK)) != 0) return true;
  }
  return false;
}

// The hold before a skip counts, one frame less; true once it has run out.
bool hold_over(mobj_t& m) {
  if (hold_of(m) > 0) --hold_of(m);
  return hold_of(m) <= 0;
}

void stop_voices(i32 n) {
  for (i32 i = 0; i < n; ++i) {
    if (kx_sequence_voices[i] != 0) sound_stop(kx_sequence_voices[i]);
    kx_sequence_voices[i] = 0;
  }
}

struct cue_t {
  i32 frame;
  const char* name;
};
const cue_t k_transform_cues[KX_SEQUENCE_VOICES] = {
    {0, "sfx_kx_seq_intro"},    {32, "sfx_kx_seq_transform"}, {99, "sfx_kx_seq_roar"},
    {160, "sfx_kx_seq_whoosh"}, {205, "sfx_kx_seq_outro"},
};

// The transformation's end: the boss the fight names starts, with the start
// portrait of its kind and the banner.
void start_fight() {
  stop_voices(4);
  const i32 slot = ss_boss_slot;
  if (!mobj_slot_valid(slot) || s_mobj[slot].state <= 0 || s_mobj[slot].type != MOBJ_TYPE_BOSS_BLINKOR_V2) return;
  s_mobj[slot].state = BOSS_START;
  const i32 kind = kx_boss_kind() >= 0 && kx_boss_kind() <= 3 ? kx_boss_kind() : 0;
  ss_freeze = kind == 3 ? 4 : kind + 2;
  ss_freeze_timer = 100;
  ss_bolt_scale = 0.005f;
  ss_go_prompt_state = 1;
}

}  // namespace

bool mobj_colossar_intermission(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  players_set_join_allowed(0);
  s_game.cutscene_active = 1;
  if (m.state == 1) {
    m.state = RUNNING;
    background_scale(m) = 2;
    ring_size(m) = 0;
    m.vx = 0;
    hold_of(m) = TRANSFORM_HOLD;
    stop_voices(KX_SEQUENCE_VOICES);
  }
  const i32 k = frame_of(m);
  const i32 art = k < 0 ? 0 : k < TRANSFORM_ART_FRAMES ? k : TRANSFORM_ART_FRAMES - 1;
  const i32 run = ss_sprite_cached(ss_sprite_bank, "colossar/KX_transform/KX_transform_0001");
  if (run >= 0) {
    ss_draw_screen_sprite(QUEUE, ss_sprite_bank, run + art, PLAIN, 80, 240, 135, 0, 1, 1, 0, 0, WHITE);
    ss_draw_screen_sprite(QUEUE, ss_sprite_bank, run + art, 12, 82, 200, 155, 0, 1.2f, 1.2f, 0, 0, HALF_BLACK);
  }
  spectrum(83, background_scale(m) + 1);
  if (k > TRANSFORM_SHRINK) background_scale(m) *= 0.84f;
  if (k > TRANSFORM_RINGS) {
    if (m.state != RINGS) m.state = RINGS, m.vx = 0.13f;
    rings(m);
  }
  for (i32 i = 0; i < KX_SEQUENCE_VOICES; ++i) {
    if (k == k_transform_cues[i].frame && kx_sequence_voices[i] == 0) {
      kx_sequence_voices[i] = sound_play_by_name(k_transform_cues[i].name, nullptr);
    }
  }
  if (s_game.frame % 2 == 0) ++frame_of(m);
  const bool skipped = hold_over(m) && skip_held();
  if (frame_of(m) <= TRANSFORM_LAST && frame_of(m) >= 0 && !skipped) return true;  // a damaged frame ends it
  start_fight();
  s_game.cutscene_active = 0;
  mobj_clear(slot);
  return true;
}

bool mobj_colossword_intermission(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  mobj_t& m = s_mobj[slot];
  kx_intermission = 1;
  players_set_join_allowed(0);
  if (m.state == 1) {
    m.state = RUNNING;
    hold_of(m) = SWORD_HOLD;
    shown_of(m) = 0;
  }
  const i32 k = frame_of(m);
  sprite(ss_sprite_bank, ss_bank_sprite("colossar/KX_sword_cine/KX_swordA_0001", k), 80, 240, 135, 1, WHITE);
  if (shown_of(m) < 421) {
    const i32 shown = shown_of(m);
    const i32 step = (shown > 141 ? 1 : 0) + (shown > 270 ? 1 : 0) +
                     (shown > 141 && ss_level_index == STAGE_INDEX_SWORD_SKY ? 3 : 0);
    sprite(ss_sprite_bank, ss_bank_sprite("colossar/bkg_1", step), 85, 240, 135, 1, WHITE);
  } else {
    spectrum(85, background_scale(m) + 1);
  }
  if (shown_of(m) < 0x7FFFFFFF) ++shown_of(m);
  if (s_game.frame % 3 == 0) {
    sound_override_t o;
    sound_override_init(&o);
    if (k == 0) kx_sequence_voices[0] = sound_play_by_name("sfx_scaler_sword_cin_whoosh", nullptr);
    if (k == 60) kx_sequence_voices[1] = sound_play_by_name("sfx_scaler_sword_cin_stick", &o);
    if (k == 133) kx_sequence_voices[2] = sound_play_by_name("sfx_scaler_sword_cin_pull", &o);
    ++frame_of(m);
  }
  if (frame_of(m) > SWORD_RINGS) {
    if (m.state != RINGS) {
      m.state = RINGS;
      m.vx = 0.13f;
      kx_sequence_voices[3] = sound_play_by_name("sfx_scaler_sword_cin_pull", nullptr);
    }
    rings(m);
  }
  const bool skipped = hold_over(m) && skip_held();
  if (frame_of(m) <= SWORD_LAST && frame_of(m) >= 0 && !skipped) return true;
  mobj_clear(slot);
  kx_intermission = 0;
  kx_sword_phase() = 1;
  return true;
}
