// The football grell, a hazard rather than a fighter: it waits a second where
// it was placed, then runs straight across the screen in its facing direction,
// knocks down whoever it runs into, parries ordinary hits, and removes itself
// once it is past the view on the side it runs to. While one is still outside
// the view running in, the edge it comes from shows a flashing warning with a
// prompt sound.
//
// Its AI step (hold the facing direction) and its attack record are written
// in the core dispatchers; its behaviour lives in the two callbacks here.
#include <string.h>

#include "actors/entity.h"
#include "anim/anim.h"
#include "draw/draw_calls.h"
#include "enemies/enemies.h"
#include "fx/fx.h"
#include "level/camera.h"
#include "sound/sound.h"
#include "state/game_state.h"
#include "state/state_sections.h"

u8 s_warning_sound_played;

namespace {

enum : u32 {
  WAIT_TICKS = 60,     // the run starts on this tick of the run state
  TYPE_FOOTBALL = 11,
};
const f32 VIEW_HALF_WIDTH = 240.0f;
const f32 WARNING_INSET = 190.0f;  // the warning's x from the view's centre
const f32 WARNING_ROW = 135.0f;

// The x of the camera's centre, the locked one while an encounter holds the camera.
f32 locked_centre_x() { return s_camera.locked ? s_camera.lock_pos.x : s_camera.pos.x; }

// The first live football grell (pool order) running in from outside one edge.
enemy_t* incoming(bool from_right, f32 left, f32 right) {
  enemy_t* found = nullptr;
  s_enemy_pool.walk([&](enemy_t* e) {
    if (found || !e->actor.alive || e->actor.type != TYPE_FOOTBALL) return;
    const actor_t* a = &e->actor;
    bool in = from_right ? a->facing && a->pos.x > right : !a->facing && a->pos.x < left;
    if (in) found = e;
  });
  return found;
}

// The warning's picture at an edge, mirrored when the grell is right of the centre.
void push_warning(const sprite_t* picture, i32 anim, const enemy_t* e, f32 cx) {
  if (!picture) return;
  bool right = e->actor.pos.x > cx;
  i32 ox, oy;
  actor_anim_origin(anim, &ox, &oy);
  f32 x = right ? cx + WARNING_INSET : cx - WARNING_INSET;
  draw_sprite(2, picture, 1, 500, x, WARNING_ROW, (f32)ox, (f32)oy, 0.0f, 1.0f, 1.0f, right ? 1 : 0, 0, 0xFFFFFFFF);
}

void prompt() {
  if (s_warning_sound_played) return;
  s_warning_sound_played = 1;
  sound_play(sound_find("sfx_ui_warning_prompt"), nullptr);
}

}  // namespace

u32 grell_football_on_anim_frame(enemy_t* e) {
  const actor_t* a = &e->actor;
  if (e->state != ENEMY_RUN) return 0;
  u16 n = anim_count_markers((i32)a->anim, a->tick, ANIM_MARKER_TAG);
  for (u16 i = 0; i < n; i++) {
    const anim_tag_t* tag = anim_get_tag((i32)a->anim, a->tick, i);
    if (tag && strcmp(tag->name, "dust") == 0) fx_motion_running_spawn(&a->pos, a->facing);
  }
  return 0;
}

u32 grell_football_on_think(enemy_t* e) {
  if (e->state_frames < WAIT_TICKS) return 1;
  if (e->state_frames == WAIT_TICKS) sound_play(sound_find("sfx_grell_football_run"), nullptr);
  e->entering = 1;
  f32 cx = locked_centre_x();
  const actor_t* a = &e->actor;
  bool gone = a->facing ? a->pos.x < cx - VIEW_HALF_WIDTH : a->pos.x > cx + VIEW_HALF_WIDTH;
  if (gone) enemy_destroy(e);
  return 0;
}

void grell_football_draw_warning() {
  f32 cx = locked_centre_x();
  f32 left = cx - VIEW_HALF_WIDTH, right = cx + VIEW_HALF_WIDTH;
  i32 anim = anim_find("hud_warning");
  i64 length = anim_get_length(anim);
  // No picture without the animation, and none for an animation of no length.
  const sprite_t* picture = anim >= 0 && length > 0 ? anim_get_sprite(anim, (i64)(s_game.frame % (u64)length)) : nullptr;

  enemy_t* from_right = incoming(true, left, right);
  if (from_right) push_warning(picture, anim, from_right, cx);
  enemy_t* from_left = incoming(false, left, right);
  if (from_left) {
    push_warning(picture, anim, from_left, cx);
    prompt();
    return;
  }
  if (from_right) prompt();
  else s_warning_sound_played = 0;
}

void football_flag_serialize(state_stream_t* s) {
  u8 played = s_warning_sound_played;
  state_sync(s, &played, 1);
  if (state_committing(s) && !s->overflow) s_warning_sound_played = played;
}
