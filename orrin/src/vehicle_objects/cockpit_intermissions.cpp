// The two short scenes around the cockpit boss fight. The colossar's intro
// (335) shows the transformation and then starts the fight: it sets the boss
// named by ss_boss_slot to state 3. The sword scene (336), spawned by the
// fight when the power sword's storm has run, shows the sword drawn, then
// hands it over (kx_sword_phase 1) and lets the fight go on (kx_intermission
// 0). Both raise the objects' freeze (cutscene_active) every frame they run
// and run on under it. Their words: misc6 the frame counter.
#include "state/game_state.h"
#include "vehicle/bank_sprites.h"
#include "vehicle/mobj.h"
#include "vehicle/screen_draw.h"
#include "vehicle_objects/behaviours.h"
#include "vehicle_objects/fight_values.h"
#include "vehicle_objects/object_kit.h"
#include "vehicle_objects/object_types.h"

namespace {

enum : i32 {
  HUD_QUEUE = 4,
  PLAIN = 1,
  SCENE_FRAMES = 120,
  TRANSFORM_FRAMES = 40,
  SWORD_CINE_FRAMES = 40,
  BOSS_START = 3,
};

// One frame of a scene's picture, its run held to its length.
void scene_frame(const char* run, i32 frames, i32 counter) {
  const i32 k = counter / 3 < frames ? counter / 3 : frames - 1;
  ss_draw_screen_sprite(HUD_QUEUE, ss_sprite_bank, ss_bank_sprite(run, k), PLAIN, 40, 240, 135, 0, 1, 1, 0, 0,
                        0xFFFFFFFFu);
}

// Counts one frame of a scene; true on the frame it ends (the record is cleared).
bool scene_step(i32 slot, const char* run, i32 frames) {
  mobj_t& m = s_mobj[slot];
  s_game.cutscene_active = 1;
  m.misc6 = m.misc6 < 0 || m.misc6 >= SCENE_FRAMES ? SCENE_FRAMES : m.misc6 + 1;  // a damaged count ends the scene
  scene_frame(run, frames, m.misc6);
  if (m.misc6 < SCENE_FRAMES) return false;
  s_game.cutscene_active = 0;
  mobj_clear(slot);
  return true;
}

}  // namespace

bool mobj_colossar_intermission(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  if (!scene_step(slot, "colossar/KX_transform/KX_transform_0001", TRANSFORM_FRAMES)) return true;
  mobj_t& boss = *mobj_at(ss_boss_slot);
  if (boss.state > 0 && boss.type == MOBJ_TYPE_BOSS_BLINKOR_V2) boss.state = BOSS_START;
  return true;
}

bool mobj_colossword_intermission(i32 slot, i32 camera, i32 difficulty, f32 player_scale) {
  (void)camera, (void)difficulty, (void)player_scale;
  if (!scene_step(slot, "colossar/KX_sword_cine/KX_sword_cine_0001", SWORD_CINE_FRAMES)) return true;
  kx_intermission = 0;
  kx_sword_phase() = 1;
  return true;
}
