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
#include "heroes/super_attack.h"
#include "save/story.h"
#include "state/stage_flow.h"
#include "props/training.h"
#include "menus/save_slots.h"
#include "save/goals.h"

#include <string.h>

#include "render2d/render2d.h"
#include "render2d/sprite_file.h"
#include "shell/app.h"

void state_copy_long(void* to, const void* from, i32 n) { memcpy(to, from, (size_t)n); }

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

void state_sync_string(state_stream_t* s, char* field, u32 capacity) {
  u32 length = 0;
  if (s->mode == STATE_WRITE) length = (u32)strnlen(field, capacity - 1) + 1;
  state_sync(s, &length, 4);
  if (!state_check(s, length >= 1 && length <= capacity)) return;
  if (s->mode == STATE_WRITE) {
    // The terminator is written as a zero even when the field filled up.
    state_sync(s, field, (i32)length - 1);
    u8 zero = 0;
    state_sync(s, &zero, 1);
    return;
  }
  if (s->overflow || s->position > s->capacity - (i32)length) {
    s->overflow = 1;
    return;
  }
  const u8* bytes = s->data + s->position;
  if (!state_check(s, bytes[length - 1] == 0)) return;
  state_sync(s, field, (i32)length);
}

// ---- the callback registry --------------------------------------------------------

state_callback_t s_callback_registry[STATE_CALLBACK_COUNT];

void callback_registry_init() {
  s_callback_registry[STATE_CALLBACK_GRELL_BOMBER_ANIM_FRAME] = (state_callback_t)grell_bomber_on_anim_frame;
  s_callback_registry[STATE_CALLBACK_GRELL_AXE_ANIM_FRAME] = (state_callback_t)grell_axe_on_anim_frame;
  s_callback_registry[STATE_CALLBACK_GRELL_FOOTBALL_ANIM_FRAME] = (state_callback_t)grell_football_on_anim_frame;
  s_callback_registry[STATE_CALLBACK_GRELL_FOOTBALL_THINK] = (state_callback_t)grell_football_on_think;
  s_callback_registry[STATE_CALLBACK_THRENNIK_THINK] = (state_callback_t)thrennik_on_think;
  s_callback_registry[STATE_CALLBACK_THRENNIK_ANIM_FRAME] = (state_callback_t)thrennik_on_anim_frame;
  s_callback_registry[STATE_CALLBACK_TIME_GRELL_THINK] = (state_callback_t)grell_time_on_think;

  s_callback_registry[STATE_CALLBACK_GRELL_MEGA_DEFEAT] = (state_callback_t)grell_mega_on_defeat;
  s_callback_registry[STATE_CALLBACK_GRELL_MEGA_ANIM_FRAME] = (state_callback_t)grell_mega_on_anim_frame;
  s_callback_registry[STATE_CALLBACK_GRELL_MEGA_THINK] = (state_callback_t)grell_mega_on_think;
  s_callback_registry[STATE_CALLBACK_COMBAT_TRAINING_ANSWER] = (state_callback_t)combat_training_answer;
  s_callback_registry[STATE_CALLBACK_CONTINUE_ANSWER] = (state_callback_t)continue_answer;
  s_callback_registry[STATE_CALLBACK_SUPER_PINK_SPLASH] = (state_callback_t)super_pink_splash_spawn;
  s_callback_registry[STATE_CALLBACK_SAVE_SLOT_ERASE_CONFIRMED] = (state_callback_t)save_slot_erase_confirmed;
  s_callback_registry[STATE_CALLBACK_SPEEDRUN_ERASE] = (state_callback_t)speedrun_erase;

  s_callback_registry[STATE_CALLBACK_CLUKKA_THINK] = (state_callback_t)boss_clukka_on_think;
  s_callback_registry[STATE_CALLBACK_CLUKKA_ANIM_FRAME] = (state_callback_t)boss_clukka_on_anim_frame;
  s_callback_registry[STATE_CALLBACK_CLUKKA_DEFEAT] = (state_callback_t)boss_clukka_on_defeat;
  s_callback_registry[STATE_CALLBACK_CLUKKA_VO_ATTACK] = (state_callback_t)boss_clukka_vo_attack;
  s_callback_registry[STATE_CALLBACK_CLUKKA_VO_LAUGH] = (state_callback_t)boss_clukka_vo_laugh;
  s_callback_registry[STATE_CALLBACK_CLUKKA_VO_WINNING] = (state_callback_t)boss_clukka_vo_winning;
  s_callback_registry[STATE_CALLBACK_CLUKKA_ESCAPE_CUTSCENE] = boss_clukka_escape_cutscene;
  s_callback_registry[STATE_CALLBACK_WATTLOR_THINK] = (state_callback_t)boss_wattlor_on_think;
  s_callback_registry[STATE_CALLBACK_WATTLOR_ANIM_FRAME] = (state_callback_t)boss_wattlor_on_anim_frame;
  s_callback_registry[STATE_CALLBACK_WATTLOR_DEFEAT] = (state_callback_t)boss_wattlor_on_defeat;
  s_callback_registry[STATE_CALLBACK_WATTLOR_VO_ATTACK] = (state_callback_t)boss_wattlor_vo_attack;
  s_callback_registry[STATE_CALLBACK_WATTLOR_VO_LAUGH] = (state_callback_t)boss_wattlor_vo_laugh;
  s_callback_registry[STATE_CALLBACK_WATTLOR_VO_WINNING] = (state_callback_t)boss_wattlor_vo_winning;
  s_callback_registry[STATE_CALLBACK_DUO_DEFEAT_CUTSCENE] = boss_duo_defeat_cutscene;
  s_callback_registry[STATE_CALLBACK_DUO_DEFEAT_CUTSCENE_AGAIN] = boss_duo_defeat_cutscene;

  s_callback_registry[STATE_CALLBACK_BRANNOC_ANIM_END] = (state_callback_t)boss_brannoc_on_anim_end;
  s_callback_registry[STATE_CALLBACK_BRANNOC_THINK] = (state_callback_t)boss_brannoc_on_think;
  s_callback_registry[STATE_CALLBACK_BRANNOC_ANIM_FRAME] = (state_callback_t)boss_brannoc_on_anim_frame;
  s_callback_registry[STATE_CALLBACK_BRANNOC_DEFEAT] = (state_callback_t)boss_brannoc_on_defeat;
  s_callback_registry[STATE_CALLBACK_BRANNOC_FIRE_FIREBALL] = (state_callback_t)boss_brannoc_fire_fireball;
  s_callback_registry[STATE_CALLBACK_BRANNOC_VO_ATTACK] = (state_callback_t)boss_brannoc_vo_attack;
  s_callback_registry[STATE_CALLBACK_BRANNOC_VO_LAUGH] = (state_callback_t)boss_brannoc_vo_laugh;
  s_callback_registry[STATE_CALLBACK_BRANNOC_VO_WINNING] = (state_callback_t)boss_brannoc_vo_winning;
  s_callback_registry[STATE_CALLBACK_BRANNOC_DEFEAT_CUTSCENE] = boss_brannoc_defeat_cutscene;
  s_callback_registry[STATE_CALLBACK_QUESSA_ANIM_FRAME] = (state_callback_t)boss_robo_quessa_on_anim_frame;
  s_callback_registry[STATE_CALLBACK_QUESSA_THINK] = (state_callback_t)boss_robo_quessa_on_think;
  s_callback_registry[STATE_CALLBACK_QUESSA_DEFEAT] = (state_callback_t)boss_robo_quessa_on_defeat;
  s_callback_registry[STATE_CALLBACK_QUESSA_VO_ATTACK] = (state_callback_t)boss_robo_quessa_vo_attack;
  s_callback_registry[STATE_CALLBACK_QUESSA_VO_LAUGH] = (state_callback_t)boss_robo_quessa_vo_laugh;
  s_callback_registry[STATE_CALLBACK_QUESSA_VO_WINNING] = (state_callback_t)boss_robo_quessa_vo_winning;
  s_callback_registry[STATE_CALLBACK_QUESSA_PORTAL_CUTSCENE] = boss_robo_quessa_portal_cutscene;
  s_callback_registry[STATE_CALLBACK_OSSVEK_DEFEAT_PHASE] = (state_callback_t)boss_ossvek_on_defeat_phase;
  s_callback_registry[STATE_CALLBACK_OSSVEK_DEFEAT] = (state_callback_t)boss_ossvek_on_defeat;
  s_callback_registry[STATE_CALLBACK_OSSVEK_ANIM_END] = (state_callback_t)boss_ossvek_on_anim_end;
  s_callback_registry[STATE_CALLBACK_OSSVEK_THINK] = (state_callback_t)boss_ossvek_on_think;
  s_callback_registry[STATE_CALLBACK_OSSVEK_ANIM_FRAME] = (state_callback_t)boss_ossvek_on_anim_frame;
  s_callback_registry[STATE_CALLBACK_OSSVEK_VO_ATTACK] = (state_callback_t)boss_ossvek_vo_attack;
  s_callback_registry[STATE_CALLBACK_OSSVEK_VO_LAUGH] = (state_callback_t)boss_ossvek_vo_laugh;
  s_callback_registry[STATE_CALLBACK_OSSVEK_VO_WINNING] = (state_callback_t)boss_ossvek_vo_winning;
  s_callback_registry[STATE_CALLBACK_OSSVEK_DEFEAT_CUTSCENE] = boss_ossvek_defeat_cutscene;
  s_callback_registry[STATE_CALLBACK_BLINKOR_THINK] = (state_callback_t)boss_blinkor_on_think;
  s_callback_registry[STATE_CALLBACK_MURLA_THINK] = (state_callback_t)boss_murla_on_think;
  s_callback_registry[STATE_CALLBACK_MURLA_ANIM_FRAME] = (state_callback_t)boss_murla_on_anim_frame;
  s_callback_registry[STATE_CALLBACK_MURLA_DEFEAT] = (state_callback_t)boss_murla_on_defeat;
  s_callback_registry[STATE_CALLBACK_MURLA_VO_ATTACK] = (state_callback_t)boss_murla_vo_attack;
  s_callback_registry[STATE_CALLBACK_MURLA_VO_LAUGH] = (state_callback_t)boss_murla_vo_laugh;
  s_callback_registry[STATE_CALLBACK_MURLA_VO_WINNING] = (state_callback_t)boss_murla_vo_winning;
  s_callback_registry[STATE_CALLBACK_MURLA_DEFEAT_CUTSCENE] = boss_murla_defeat_cutscene;
  s_callback_registry[STATE_CALLBACK_GREEN_ANIM_FRAME] = (state_callback_t)boss_green_on_anim_frame;
  s_callback_registry[STATE_CALLBACK_GREEN_THINK] = (state_callback_t)boss_green_on_think;
  s_callback_registry[STATE_CALLBACK_GREEN_ANIM_END] = (state_callback_t)boss_green_on_anim_end;
  s_callback_registry[STATE_CALLBACK_GREEN_DEFEAT] = (state_callback_t)boss_green_on_defeat;
  s_callback_registry[STATE_CALLBACK_GREEN_VO_ATTACK] = (state_callback_t)boss_green_vo_attack;
  s_callback_registry[STATE_CALLBACK_GREEN_VO_LAUGH] = (state_callback_t)boss_green_vo_laugh;
  s_callback_registry[STATE_CALLBACK_GREEN_VO_WINNING] = (state_callback_t)boss_green_vo_winning;
  s_callback_registry[STATE_CALLBACK_GREEN_DEFEAT_CUTSCENE] = boss_green_defeat_cutscene;
  s_callback_registry[STATE_CALLBACK_TRAINING_DANGER_ZONE_START] = (state_callback_t)training_danger_zone_start;
  s_callback_registry[STATE_CALLBACK_TRAINING_SPAWN_HOLOGRAMS] = (state_callback_t)training_spawn_holograms_on_done;
  s_callback_registry[STATE_CALLBACK_TRAINING_FILL_SUPER_METERS] = (state_callback_t)training_fill_super_meters_on_done;
  s_callback_registry[STATE_CALLBACK_COASTER_EYE_MASH_DONE] = (state_callback_t)coaster_eye_mash_done;
  s_callback_registry[STATE_CALLBACK_COASTER_LEVEL_COMPLETE] = coaster_on_level_complete;
}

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

void callback_ptr_serialize(state_stream_t* s, state_callback_t* fn) {
  u32 index = s->mode == STATE_WRITE ? callback_index_of(*fn) : 0;
  state_sync(s, &index, 4);
  if (state_reading(s) && !s->overflow) *fn = callback_from_index((i32)index);
}

// ---- sprite references ------------------------------------------------------------

namespace {

// The name hash of the sprite `sprite` addresses in one of the renderer's banks, 0 for none.
u32 sprite_name_hash(const sprite_t* sprite) {
  render2d_t* renderer = s_app.renderer;
  if (!sprite || !renderer) return 0;
  for (sprite_bank_t* bank : renderer->sprite_banks) {
    if (!bank || sprite < bank->sprites || sprite >= bank->sprites + bank->sprite_count) continue;
    return bank->names[sprite - bank->sprites];
  }
  return 0;
}

}  // namespace

void state_sync_asset_ref(state_stream_t* s, sprite_t** sprite) {
  u32 hash = s->mode == STATE_WRITE ? sprite_name_hash(*sprite) : 0;
  state_sync(s, &hash, 4);
  if (!state_reading(s) || s->overflow) return;
  *sprite = hash && s_app.renderer ? sprite_find_by_hash(s_app.renderer, hash) : nullptr;
}
