/*
 * Carries the values that need more than a plain copy: checked counts, strings, and pointers that
 * mean nothing outside the running process. Each serializer here goes through state_sync, so one
 * call writes or reads by the stream's mode. Callback pointers pass through two parallel tables,
 * the functions and their kinds, which callback_registry_init must fill before a stream is walked;
 * with empty tables callbacks are written as 0 and read as null. Sprite pointers are looked up in
 * the renderer's banks instead.
 */
#include "state/state_stream.h"

#include "bosses/boss_blinkor.h"
#include "bosses/boss_brannoc.h"
#include "bosses/boss_murla.h"
#include "bosses/boss_clukka.h"
#include "bosses/boss_duo.h"
#include "bosses/boss_green.h"
#include "bosses/boss_quessa.h"
#include "bosses/boss_ossvek.h"
#include "bosses/boss_wattlor.h"
#include "coaster/coaster.h"
#include "enemies/enemies.h"
#include "fx/fx_shapes.h"
#include "hud/mash_prompt.h"
#include "heroes/super_attack.h"
#include "save/story.h"
#include "state/stage_flow.h"
#include "props/training.h"
#include "menus/menus.h"
#include "menus/save_slots.h"
#include "save/goals.h"
#include "vehicle/vehicle.h"

#include <string.h>

#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "shell/app.h"

void state_copy_long(void* to, const void* from, i32 n) { memcpy(to, from, (size_t)n); }

// A writer gets true even when ok is false, so an early return on a failed check is taken by a
// writer only after an overflow. In both reading modes the first failure sets overflow, and later
// checks then fail as well.
bool state_check(state_stream_t* s, bool ok) {
  if (s->overflow) return false;
  if (!ok && s->mode != STATE_WRITE) s->overflow = 1;
  return ok || s->mode == STATE_WRITE;
}

void state_sync_count(state_stream_t* s, u32 count) {
  u32 word = count;
  state_sync(s, &word, 4);
  state_check(s, word == count);
}

// Capacity must be at least 1, because capacity - 1 is unsigned and would wrap at 0. With capacity
// 8, "abc" gives length 4 and takes 8 bytes of stream, four for the length and four for the text;
// a field of eight non-zero bytes gives length 8 and loses its last character.
void state_sync_string(state_stream_t* s, char* field, u32 capacity) {
  u32 length = 0;
  if (s->mode == STATE_WRITE) length = (u32)strnlen(field, capacity - 1) + 1;
  state_sync(s, &length, 4);
  // The length has to be proven before it serves as an index and a copy size: 0 would make
  // bytes[length - 1] read far outside the data, and a length above capacity would run over the
  // field.
  if (!state_check(s, length >= 1 && length <= capacity)) return;
  if (s->mode == STATE_WRITE) {
    // The terminator is written as a zero even when the field filled up.
    state_sync(s, field, (i32)length - 1);
    u8 zero = 0;
    state_sync(s, &zero, 1);
    return;
  }
  // The terminator is read from the stream directly, without state_sync's own bound, so the same
  // bound is tested here first. At position 96 of 100 a length of 5 is refused, since 96 is above
  // 95.
  if (s->overflow || s->position > s->capacity - (i32)length) {
    s->overflow = 1;
    return;
  }
  const u8* bytes = s->data + s->position;
  // Only the last byte is tested; an earlier zero is accepted and ends the text sooner. Testing
  // before the copy leaves the field untouched on a refusal.
  if (!state_check(s, bytes[length - 1] == 0)) return;
  // This copy also runs in the check mode, so the check pass must hand in a scratch field. Bytes
  // of the field after the terminator keep their old values.
  state_sync(s, field, (i32)length);
}

// ---- the callback registry --------------------------------------------------------

state_callback_t s_callback_registry[STATE_CALLBACK_COUNT];
callback_kind_t s_callback_kinds[STATE_CALLBACK_COUNT];

namespace {

// One entry with the kind its function's type gives it: a function of a type
// no kind names does not compile.
void put(u32 index, state_callback_t fn, callback_kind_t kind) {
  s_callback_registry[index] = fn;
  s_callback_kinds[index] = kind;
}
void put(u32 index, state_callback_t fn) { put(index, fn, CALLBACK_KIND_PLAIN); }
void put(u32 index, enemy_fn fn) { put(index, (state_callback_t)fn, CALLBACK_KIND_ENEMY); }
void put(u32 index, enemy_query_fn fn) { put(index, (state_callback_t)fn, CALLBACK_KIND_ENEMY_QUERY); }
void put(u32 index, popup_result_fn fn) { put(index, (state_callback_t)fn, CALLBACK_KIND_ANSWER); }
void put(u32 index, fx_circle_done_fn fn) { put(index, (state_callback_t)fn, CALLBACK_KIND_CIRCLE_DONE); }
void put(u32 index, mash_callback_t fn) { put(index, (state_callback_t)fn, CALLBACK_KIND_MASH_DONE); }

}  // namespace

// The order of the calls does not matter, as each names its index. Those indexes are what a stream
// stores, so renumbering an entry changes the meaning of streams already written.
void callback_registry_init() {
  put(STATE_CALLBACK_GRELL_BOMBER_ANIM_FRAME, grell_bomber_on_anim_frame);
  put(STATE_CALLBACK_GRELL_AXE_ANIM_FRAME, grell_axe_on_anim_frame);
  put(STATE_CALLBACK_GRELL_FOOTBALL_ANIM_FRAME, grell_football_on_anim_frame);
  put(STATE_CALLBACK_GRELL_FOOTBALL_THINK, grell_football_on_think);
  put(STATE_CALLBACK_THRENNIK_THINK, thrennik_on_think);
  put(STATE_CALLBACK_THRENNIK_ANIM_FRAME, thrennik_on_anim_frame);
  put(STATE_CALLBACK_TIME_GRELL_THINK, grell_time_on_think);

  put(STATE_CALLBACK_GRELL_MEGA_DEFEAT, grell_mega_on_defeat);
  put(STATE_CALLBACK_GRELL_MEGA_ANIM_FRAME, grell_mega_on_anim_frame);
  put(STATE_CALLBACK_GRELL_MEGA_THINK, grell_mega_on_think);
  put(STATE_CALLBACK_COMBAT_TRAINING_ANSWER, combat_training_answer);
  put(STATE_CALLBACK_CONTINUE_ANSWER, continue_answer);
  put(STATE_CALLBACK_SUPER_PINK_SPLASH, super_pink_splash_spawn);
  put(STATE_CALLBACK_SAVE_SLOT_ERASE_CONFIRMED, save_slot_erase_confirmed);
  put(STATE_CALLBACK_SPEEDRUN_ERASE, speedrun_erase);

  put(STATE_CALLBACK_CLUKKA_THINK, boss_clukka_on_think);
  put(STATE_CALLBACK_CLUKKA_ANIM_FRAME, boss_clukka_on_anim_frame);
  put(STATE_CALLBACK_CLUKKA_DEFEAT, boss_clukka_on_defeat);
  put(STATE_CALLBACK_CLUKKA_VO_ATTACK, boss_clukka_vo_attack);
  put(STATE_CALLBACK_CLUKKA_VO_LAUGH, boss_clukka_vo_laugh);
  put(STATE_CALLBACK_CLUKKA_VO_WINNING, boss_clukka_vo_winning);
  put(STATE_CALLBACK_CLUKKA_ESCAPE_CUTSCENE, boss_clukka_escape_cutscene);
  put(STATE_CALLBACK_WATTLOR_THINK, boss_wattlor_on_think);
  put(STATE_CALLBACK_WATTLOR_ANIM_FRAME, boss_wattlor_on_anim_frame);
  put(STATE_CALLBACK_WATTLOR_DEFEAT, boss_wattlor_on_defeat);
  put(STATE_CALLBACK_WATTLOR_VO_ATTACK, boss_wattlor_vo_attack);
  put(STATE_CALLBACK_WATTLOR_VO_LAUGH, boss_wattlor_vo_laugh);
  put(STATE_CALLBACK_WATTLOR_VO_WINNING, boss_wattlor_vo_winning);
  put(STATE_CALLBACK_DUO_DEFEAT_CUTSCENE, boss_duo_defeat_cutscene);
  put(STATE_CALLBACK_DUO_DEFEAT_CUTSCENE_AGAIN, boss_duo_defeat_cutscene);

  put(STATE_CALLBACK_BRANNOC_ANIM_END, boss_brannoc_on_anim_end);
  put(STATE_CALLBACK_BRANNOC_THINK, boss_brannoc_on_think);
  put(STATE_CALLBACK_BRANNOC_ANIM_FRAME, boss_brannoc_on_anim_frame);
  put(STATE_CALLBACK_BRANNOC_DEFEAT, boss_brannoc_on_defeat);
  put(STATE_CALLBACK_BRANNOC_FIRE_FIREBALL, boss_brannoc_fire_fireball);
  put(STATE_CALLBACK_BRANNOC_VO_ATTACK, boss_brannoc_vo_attack);
  put(STATE_CALLBACK_BRANNOC_VO_LAUGH, boss_brannoc_vo_laugh);
  put(STATE_CALLBACK_BRANNOC_VO_WINNING, boss_brannoc_vo_winning);
  put(STATE_CALLBACK_BRANNOC_DEFEAT_CUTSCENE, boss_brannoc_defeat_cutscene);
  put(STATE_CALLBACK_QUESSA_ANIM_FRAME, boss_robo_quessa_on_anim_frame);
  put(STATE_CALLBACK_QUESSA_THINK, boss_robo_quessa_on_think);
  put(STATE_CALLBACK_QUESSA_DEFEAT, boss_robo_quessa_on_defeat);
  put(STATE_CALLBACK_QUESSA_VO_ATTACK, boss_robo_quessa_vo_attack);
  put(STATE_CALLBACK_QUESSA_VO_LAUGH, boss_robo_quessa_vo_laugh);
  put(STATE_CALLBACK_QUESSA_VO_WINNING, boss_robo_quessa_vo_winning);
  put(STATE_CALLBACK_QUESSA_PORTAL_CUTSCENE, boss_robo_quessa_portal_cutscene);
  put(STATE_CALLBACK_OSSVEK_DEFEAT_PHASE, boss_ossvek_on_defeat_phase);
  put(STATE_CALLBACK_OSSVEK_DEFEAT, boss_ossvek_on_defeat);
  put(STATE_CALLBACK_OSSVEK_ANIM_END, boss_ossvek_on_anim_end);
  put(STATE_CALLBACK_OSSVEK_THINK, boss_ossvek_on_think);
  put(STATE_CALLBACK_OSSVEK_ANIM_FRAME, boss_ossvek_on_anim_frame);
  put(STATE_CALLBACK_OSSVEK_VO_ATTACK, boss_ossvek_vo_attack);
  put(STATE_CALLBACK_OSSVEK_VO_LAUGH, boss_ossvek_vo_laugh);
  put(STATE_CALLBACK_OSSVEK_VO_WINNING, boss_ossvek_vo_winning);
  put(STATE_CALLBACK_OSSVEK_DEFEAT_CUTSCENE, boss_ossvek_defeat_cutscene);
  put(STATE_CALLBACK_BLINKOR_THINK, boss_blinkor_on_think);
  put(STATE_CALLBACK_MURLA_THINK, boss_murla_on_think);
  put(STATE_CALLBACK_MURLA_ANIM_FRAME, boss_murla_on_anim_frame);
  put(STATE_CALLBACK_MURLA_DEFEAT, boss_murla_on_defeat);
  put(STATE_CALLBACK_MURLA_VO_ATTACK, boss_murla_vo_attack);
  put(STATE_CALLBACK_MURLA_VO_LAUGH, boss_murla_vo_laugh);
  put(STATE_CALLBACK_MURLA_VO_WINNING, boss_murla_vo_winning);
  put(STATE_CALLBACK_MURLA_DEFEAT_CUTSCENE, boss_murla_defeat_cutscene);
  put(STATE_CALLBACK_GREEN_ANIM_FRAME, boss_green_on_anim_frame);
  put(STATE_CALLBACK_GREEN_THINK, boss_green_on_think);
  put(STATE_CALLBACK_GREEN_ANIM_END, boss_green_on_anim_end);
  put(STATE_CALLBACK_GREEN_DEFEAT, boss_green_on_defeat);
  put(STATE_CALLBACK_GREEN_VO_ATTACK, boss_green_vo_attack);
  put(STATE_CALLBACK_GREEN_VO_LAUGH, boss_green_vo_laugh);
  put(STATE_CALLBACK_GREEN_VO_WINNING, boss_green_vo_winning);
  put(STATE_CALLBACK_GREEN_DEFEAT_CUTSCENE, boss_green_defeat_cutscene);
  put(STATE_CALLBACK_TRAINING_DANGER_ZONE_START, training_danger_zone_start);
  put(STATE_CALLBACK_TRAINING_SPAWN_HOLOGRAMS, training_spawn_holograms_on_done);
  put(STATE_CALLBACK_TRAINING_FILL_SUPER_METERS, training_fill_super_meters_on_done);
  put(STATE_CALLBACK_COASTER_EYE_MASH_DONE, coaster_eye_mash_done);
  put(STATE_CALLBACK_COASTER_LEVEL_COMPLETE, coaster_on_level_complete);
  put(STATE_CALLBACK_SS_TALLY_CONTINUE, ss_tally_continue);
  put(STATE_CALLBACK_SS_MASH_ATTACK_RESULT, ss_mash_attack_result);
  put(STATE_CALLBACK_CREDITS_FINISHED, credits_finished);
}

// The search begins at 1 because 0 stands for null. A function that was never put also gives 0, so
// such a pointer comes back from a stream as null.
u32 callback_index_of(state_callback_t fn) {
  if (!fn) return 0;
  for (u32 i = 1; i < STATE_CALLBACK_COUNT; ++i) {
    if (s_callback_registry[i] == fn) return i;
  }
  return 0;
}

state_callback_t callback_from_index(i32 index) {
  if (index < 0 || index >= (i32)STATE_CALLBACK_COUNT) return nullptr;
  return s_callback_registry[index];
}

// The kind is tested only when reading; a writer stores the index of whatever the field holds.
// Both reading modes assign *fn on success, so the check pass must give a scratch pointer.
void callback_ptr_serialize(state_stream_t* s, state_callback_t* fn, callback_kind_t kind) {
  u32 index = s->mode == STATE_WRITE ? callback_index_of(*fn) : 0;
  state_sync(s, &index, 4);
  if (!state_reading(s) || s->overflow) return;
  // The index is raw stream data, so it is compared with the table size before it selects a kind.
  // An index of 200 gives CALLBACK_KIND_NONE, passes the next check and resolves to null.
  const callback_kind_t found = index < STATE_CALLBACK_COUNT ? s_callback_kinds[index] : CALLBACK_KIND_NONE;
  if (state_check(s, found == CALLBACK_KIND_NONE || found == kind)) *fn = callback_from_index((i32)index);
}

// ---- sprite references ------------------------------------------------------------

namespace {

// The name hash of the sprite `sprite` addresses in one of the renderer's banks, 0 for none.
u32 sprite_name_hash(const sprite_t* sprite) {
  render2d_t* renderer = s_app.renderer;
  if (!sprite || !renderer) return 0;
  for (sprite_bank_t* bank : renderer->sprite_banks) {
    // A sprite belongs to the bank whose array spans its address. The names run parallel to the
    // sprites, so the distance from the array's start finds the hash: the sixth sprite gives
    // names[5].
    if (!bank || sprite < bank->sprites || sprite >= bank->sprites + bank->sprite_count) continue;
    return bank->names[sprite - bank->sprites];
  }
  return 0;
}

}  // namespace

// The pointer is assigned in the check mode too, so that pass needs a scratch pointer. Without a
// renderer both directions give none.
void state_sync_asset_ref(state_stream_t* s, sprite_t** sprite) {
  u32 hash = s->mode == STATE_WRITE ? sprite_name_hash(*sprite) : 0;
  state_sync(s, &hash, 4);
  if (!state_reading(s) || s->overflow) return;
  *sprite = hash && s_app.renderer ? sprite_find_by_hash(s_app.renderer, hash) : nullptr;
}
