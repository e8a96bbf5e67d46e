// Stand-ins for the world-effect pools not built yet: no afterimage exists,
// so nothing a player could see happens here.
#include "fx/fx.h"

// No afterimage pool exists yet: afterimages asked for by the actors are not made.
void fx_afterimage_spawn(u32 queue, u32 material, u32 depth, const fx_afterimage_t* desc) {
  (void)queue, (void)material, (void)depth, (void)desc;
}

// Their places in the whole-state stream: nothing of this area is streamed yet.
#include "state/state_sections.h"

void fx_serialize(state_stream_t* s) { (void)s; }

// No debris or impact particles exist yet: nothing is shown.
void fx_debris_spawn(const char* name, vec3 pos, vec3 vel, i32 life) { (void)name, (void)pos, (void)vel, (void)life; }
void fx_particles_emit(u32 queue, vec3 pos, vec3 vel, u32 count, f32 speed, u32 life) {
  (void)queue, (void)pos, (void)vel, (void)count, (void)speed, (void)life;
}

// No running dust or ice debris is drawn yet.
void fx_motion_running_spawn(vec3 pos, u8 flip) { (void)pos, (void)flip; }
void fx_ice_debris_spawn(vec3 pos) { (void)pos; }

// No area emitters, rings or depth-sorted sprites exist yet: nothing is shown.
void fx_area_emitter_spawn(u32 queue, vec3 centre, u32 count, u32 duration, f32 spread, f32 half_width, u8 flag_a,
                           u8 flag_b) {
  (void)queue, (void)centre, (void)count, (void)duration, (void)spread, (void)half_width, (void)flag_a, (void)flag_b;
}
void fx_tween_spawn(const fx_tween_t* t) { (void)t; }
void fx_depth_sprite_spawn(u32 queue, u64 owner, vec3 pos, const char* anim, u32 life, u32 fade, u8 flip) {
  (void)queue, (void)owner, (void)pos, (void)anim, (void)life, (void)fade, (void)flip;
}

// No checkbox burst is drawn yet.
void fx_checkbox_burst_spawn(f32 x, f32 y) { (void)x, (void)y; }
