// The combat-training driver (behaviour 18): one invisible prop that runs the
// eight lessons of the training stage. It waits for every present player,
// shows the current move with its button hint and a row of three check boxes
// over each player's panel, and once every playing hero has three checks it
// waits 61 ticks, plays the lesson's cutscene and moves on. Along the way it
// sweeps the red danger zone over the screen (the dodge lesson), brings out
// hologram enemies to hit, keeps the super meters empty until the last
// lesson fills them, and at the end returns the players to the story or to
// the main menu.
//
// The stage is one screen wide with the camera at rest, so the zone's screen
// corners are compared directly with world x and z.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "anim/anim.h"
#include "core/hash.h"
#include "cutscene/cutscene.h"
#include "draw/draw_calls.h"
#include "fx/fx_shapes.h"
#include "actors/entity.h"
#include "heroes/hero.h"
#include "hud/hud.h"
#include "hud/hud_state.h"
#include "level/camera.h"
#include "level/level_events.h"
#include "math/collision2d.h"
#include "math/math_routines.h"
#include "opt/locale/locale.h"
#include "players/players.h"
#include "props/props.h"
#include "props/training.h"
#include "render2d/material.h"
#include "save/settings.h"
#include "save/story.h"
#include "shell/app.h"
#include "shell/game_init.h"
#include "shell/game_mode.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "state/achievements.h"
#include "state/game_state.h"

namespace {

// The first three values are the driver's behaviour states, entered in that order by the update
// and next_step; the others are sizes, tick counts and the full meter value.
enum : i32 {
  TRAINING_INTRO = 0,
  TRAINING_LESSONS = 1,
  TRAINING_FINISHED = 2,
  TRAINING_STEPS = 8,
  TRAINING_CHECKS = 3,
  TRAINING_DONE_TICKS = 60,  // ticks counted past the completion before the step changes
  TRAINING_SHOW_TICKS = 60,  // the zone's unfolding
  TRAINING_DOWN_GRACE = 60,  // ticks a hero knocked down by the zone ignores further hits
  TRAINING_INTRO_TICK = 60,
  TRAINING_PROMPT_CAPACITY = 1024,
  TRAINING_FULL_SUPER = 200,
};

// The same text starts the loop and, hashed, finds its emitter again when the zone pans it, so
// both uses must go through this one constant.
const char k_danger_loop[] = "sfx_ui_tutorial_danger_loop";
const char k_hologram[] = "tutorial_enemy_hologram";

struct lesson_t {
  const char* key;
  const char* hint;
};
// A row's index is its step number, and next_step switches on the same numbers: moving the dodge
// row away from index 2 would start the danger zone in the wrong lesson.
const lesson_t k_lessons[TRAINING_STEPS] = {
    {"str_move_double_jump", "{game_jump}{game_jump}"},
    {"str_move_dash", "{game_right}{game_right} or {game_left}{game_left}"},
    {"str_move_dodge", "{game_dodge}"},
    {"str_move_attack", "{game_attack}"},
    {"str_move_dash_kick", "{game_right}{game_right}{game_attack} or {game_left}{game_left}{game_attack}"},
    {"str_move_rising_attack", "{game_up}+{game_attack}"},
    {"str_move_down_smash", "{game_jump}{game_jump}{game_attack}"},
    {"str_move_super_attack", "{game_super}"},
};

u32 name_hash(const char* name) { return hash_bytes(0, name, (u32)strlen(name)); }

// A slot that takes part in the lesson: joined, not out, alive or with lives, with a live hero.
hero_t* playing_hero(i32 slot) {
  const player_t& p = s_players[slot];
  if (!p.joined || p.out || (p.lives <= 0 && p.health <= 0.0f)) return nullptr;
  return s_hero_pool.lookup(p.hero);
}

// Some slot owns an input device but has not joined yet.
bool someone_waiting_to_join() {
  for (i32 i = 0; i < (i32)PLAYER_COUNT; ++i) {
    if (s_players[i].device != PLAYER_DEVICE_NONE && !s_players[i].joined) return true;
  }
  return false;
}

void shimmer_setup() {
  // With no renderer or no such material the setup is skipped, and the lessons run without it.
  material_t* m = s_app.renderer ? material_find(s_app.renderer, "noise_displacement") : nullptr;
  if (!m) return;
  const f32 zoom = 60.0f, speed = 10.0f, amount = 0.0022f;
  material_set_uniform(m, "u_zoom", &zoom, sizeof zoom);
  material_set_uniform(m, "u_speed", &speed, sizeof speed);
  material_set_uniform(m, "u_amount", &amount, sizeof amount);
}

void spawn_hologram(vec3 at, u8 mirrored, bool flying) {
  const entity_handle_t h = prop_try_spawn(PROP_RENDER_QUEUE_WORLD, 34, k_hologram, at, mirrored);
  prop_t* p = (prop_t*)entity_from_handle(h);
  if (!p) return;
  p->actor.colour = 0xFFCE769Bu;
  // A flying hologram swaps the animation the prop was spawned with. Length, tick and sprite are
  // changed along with it, so the actor does not mix the flight with a frame or length of the
  // former animation.
  if (flying) {
    const i32 anim = anim_find("thrennik_fly");
    p->actor.anim = (u32)anim;
    p->actor.anim_length = (u32)anim_get_length(anim);
    p->actor.tick = 0;
    p->actor.sprite = anim_get_sprite(anim, 0);
  }
}

// Every playing hero has its three checks.
bool every_player_done(prop_training_data_t* t) {
  // Returns at the first hero still short of three checks, so the show timer rises by at most one
  // a tick however many heroes are unfinished, and stays at 60. Slots without a playing hero are
  // passed over; if no slot has one, the answer is true.
  for (i32 i = 0; i < (i32)PLAYER_COUNT; ++i) {
    const hero_t* h = playing_hero(i);
    if (h && h->tutorial_checks < TRAINING_CHECKS) {
      if (t->show_timer < TRAINING_SHOW_TICKS) ++t->show_timer;
      return false;
    }
  }
  return true;
}

void next_step(prop_t* driver) {
  prop_training_data_t* t = &driver->behavior_data.training;
  // Step 7 is the last. Its completion leaves the step and the checks as they are and only changes
  // the state, so no ninth row of the lesson table is ever asked for.
  if (t->step >= TRAINING_STEPS - 1) {
    achievement_add_command("combat_training_complete");
    driver->behavior_state = TRAINING_FINISHED;
    cutscene_start("cs_training_4", nullptr);
    return;
  }
  // The checks must go back to 0 before the next lesson is judged, or every_player_done would find
  // the old three and count the new lesson as done at once.
  training_reset_hero_progress();
  t->show_timer = 0;
  ++t->step;
  switch (t->step) {
    // The zone stays off while this cutscene plays: sweep_x is still -1 until the completion
    // callback sets it to 0.
    case 2: cutscene_start("cs_training_1", training_danger_zone_start); break;
    case 3:
      // A negative sweep_x turns the zone off. Its sound has been stopped by then, when the done
      // timer stood at 60.
      t->sweep_x = -1.0f;
      cutscene_start("cs_training_2", training_spawn_holograms_on_done);
      training_remove_holograms();
      break;
    case 5:
      // Remove before spawning: the removal breaks every prop of the hologram type, so in the
      // other order it would take the new pair as well. Step 4 has no case of its own and keeps
      // the pair brought out for step 3.
      training_remove_holograms();
      training_spawn_flying_holograms();
      break;
    case 6:
      training_remove_holograms();
      training_spawn_holograms();
      break;
    case 7:
      // The meters are filled by the callback once the step is already 7, where lessons_tick no
      // longer empties them.
      cutscene_start("cs_training_3", training_fill_super_meters_on_done);
      training_remove_holograms();
      break;
    default: break;
  }
}

void lessons_tick(prop_t* driver) {
  prop_training_data_t* t = &driver->behavior_data.training;
  training_draw_move_prompt(t->step);
  training_draw_checkboxes();
  // Runs before the done timer is raised below, so the zone gets to see the value 60, at which it
  // stops its sound.
  training_danger_zone_update(driver);
  // Emptied again on each tick, so whatever a hero gains by fighting is gone before it adds up to
  // a super attack.
  if (t->step != TRAINING_STEPS - 1) {
    for (i32 i = 0; i < (i32)PLAYER_COUNT; ++i) {
      if (s_hero_pool.lookup(s_players[i].hero)) player_set_super(i, 0.0f);
    }
  }
  // Health is put back each tick, so blows do not wear the holograms down. They are taken away
  // through break_now instead.
  s_prop_pool.walk([](prop_t* p) { p->health = 2147483648.0f; });
  if (!every_player_done(t)) return;
  // The timer goes from 0 to 61 in 61 ticks, and the next completed tick changes the step. If a
  // hero without its checks turns up during the count, the timer holds its value and is not set
  // back.
  if (t->done_timer <= TRAINING_DONE_TICKS) {
    ++t->done_timer;
    return;
  }
  t->done_timer = 0;
  next_step(driver);
}

void finish() {
  // The state stays TRAINING_FINISHED, so this is called again on later ticks; the test keeps a
  // running transition from being asked for a second time.
  if (s_game.transition_active) return;
  s_game.show_tutorial_prompt = 0;
  s_game.progress = 0;
  settings_store();
  hud_set_visible(0);
  // Training entered from the bonus mode leads back to the main menu; from elsewhere the story
  // goes on with its next level.
  if (s_game.transition_from_mode != GAME_MODE_BONUS) {
    story_load_next_level(-1);
  } else {
    game_set_mode(GAME_MODE_MAIN_MENU, 0, 5, 60);
  }
}

// A corner's height eased over a 60-tick timer.
f32 ease(i32 timer, f32 from, f32 to, i32 mode) { return math_ease_clamped((f32)timer, 0.0f, 60.0f, from, to, mode); }

}  // namespace

void training_reset_hero_progress() {
  // Covers the heroes of the whole pool, not just the playing ones, so a hero that is out for the
  // moment does not come back with checks from an earlier lesson.
  s_hero_pool.walk([](hero_t* h) { h->tutorial_checks = 0; });
}

// Called once a tick. The first call sets the driver up, later ones run the state machine. Frozen
// time stops the lessons, the zone and the prompts, which are drawn from the lesson tick, but not
// the prop's own drawing and frame events at the end.
void training_driver_update(prop_t* driver) {
  prop_training_data_t* t = &driver->behavior_data.training;
  if (driver->frames_alive == 0) {
    driver->behavior_state = TRAINING_INTRO;
    // The attack's hit list serves the danger zone as its memory of heroes already struck, so it
    // has to start empty.
    memset(&driver->actor.attack, 0, sizeof driver->actor.attack);
    driver->special_kind = PROP_SPECIAL_TRAINING_DRIVER;
    t->step = t->done_timer = t->show_timer = 0;
    t->checkbox_anim = anim_find("tutorial_checkbox");
    t->sweep_x = -1.0f;
    shimmer_setup();
    training_reset_hero_progress();
  } else if (s_hero_pool.count > 0 && someone_waiting_to_join()) {
    // Holds the intro back while a player has yet to join: from 1 the count needs 59 more ticks to
    // reach 60. It is not put back to 0, as that would repeat the setup above and wipe the step.
    // In the later states the count is not read, so a late joiner does not restart the lessons.
    driver->frames_alive = 1;
  }
  if (!driver->actor.alive) return;
  if (!props_timer_frozen() && !s_game.cutscene_freeze) {
    switch (driver->behavior_state) {
      case TRAINING_INTRO:
        // The equality starts the cutscene on tick 60 alone; a later tick moves on to the lessons.
        if (driver->frames_alive == TRAINING_INTRO_TICK) {
          cutscene_start("cs_training_0", nullptr);
        } else if (driver->frames_alive > TRAINING_INTRO_TICK) {
          driver->behavior_state = TRAINING_LESSONS;
        }
        break;
      case TRAINING_LESSONS: lessons_tick(driver); break;
      case TRAINING_FINISHED: finish(); break;
      default: break;
    }
  }
  prop_draw(driver);
  actor_run_frame_events(&driver->actor);
}

const char* training_move_key(i32 step) { return step >= 0 && step < TRAINING_STEPS ? k_lessons[step].key : nullptr; }

void training_draw_move_prompt(i32 step) {
  const char* key = training_move_key(step);
  // A null key also means the step is outside the table, so this return guards the read of the
  // hint below.
  if (!key) return;
  const char* name = locale_get(key);
  char text[TRAINING_PROMPT_CAPACITY];
  // A move without a translation shows its key instead. Text longer than the buffer is cut off,
  // still with its end mark.
  snprintf(text, sizeof text, "%s: %s", name ? name : key, k_lessons[step].hint);
  draw_text_params_t p;
  draw_text_params_init(&p);
  p.position = vec2{240.0f, 255.0f};
  p.box = vec2{0.0f, 0.0f};
  p.pivot = vec2{0.5f, 0.5f};
  p.halign = RENDER_ALIGN_CENTRE;
  p.valign = RENDER_ALIGN_CENTRE;
  p.text = text;
  p.colour = 0xFFFFFFFFu;
  draw_text(HUD_QUEUE, HUD_MATERIAL, 480, &p);
}

void training_draw_checkboxes() {
  const prop_t* driver = prop_find_training_driver();
  // The frame count is the divisor for the column width below, so zero must not get past here.
  if (!driver || s_hud.hud_frame_count <= 0) return;  // no panels: no boxes
  const i32 anim = driver->behavior_data.training.checkbox_anim;
  const sprite_t* empty = anim_get_sprite(anim, 0);
  const sprite_t* ticked = anim_get_sprite(anim, 1);
  const i32 w = 480 / s_hud.hud_frame_count;
  for (i32 i = 0; i < (i32)PLAYER_COUNT; ++i) {
    const hero_t* h = playing_hero(i);
    if (!h) continue;
    // Centres three boxes, 15 apart, in the slot's column. With four panels w is 120, so slot 1
    // starts at 120 + 60 - 15 = 165 and its boxes stand at 165, 180 and 195, around the column's
    // middle at 180.
    const f32 x = (f32)(i * w + w / 2 - 15);
    const f32 y = s_hud.y + 39.0f;
    for (i32 k = 0; k < TRAINING_CHECKS; ++k) {
      const f32 bx = x + 15.0f * (f32)k;
      draw_sprite_centered(HUD_QUEUE, empty, HUD_MATERIAL, 490, bx, y, 0.0f, 1.0f, 1.0f, 0, 0, 0xFFFFFFFFu);
      if (k >= h->tutorial_checks) continue;
      f32 scale = 1.0f, by = y;
      const i32 pop = h->tutorial_flash;
      // Only the newest check is animated; earlier ones lie at rest. As the flash value falls from
      // 20 to 0, the tick shrinks from 3.5 times its size to 1 and rises from 50 below the box
      // into place.
      if (k == h->tutorial_checks - 1 && pop > 0) {
        scale = math_ease_clamped((f32)pop, 20.0f, 0.0f, 3.5f, 1.0f, 10);
        by = math_ease_clamped((f32)pop, 20.0f, 0.0f, y + 50.0f, y, 10);
        // At 1 the tick has all but landed; at 0 this branch is no longer entered, so this is the
        // last value that can set off the burst.
        if (pop == 1) tutorial_checkbox_effect(vec2{bx, by});
      }
      draw_sprite_centered(HUD_QUEUE, ticked, HUD_MATERIAL, 480, bx, by, 0.0f, scale, scale, 0, 0, 0xFFFFFFFFu);
    }
  }
}

void tutorial_checkbox_effect(vec2 point) {
  fx_circle_particle_t c = {};
  // Start and end points are equal, so the burst stays where it is and only grows, from 1 to 5
  // times its size.
  c.start_x = c.end_x = point.x;
  c.start_y = c.end_y = point.y - 1.0f;
  c.anim = anim_find("tutorial_checkbox_box");
  c.mask_radius = 7.5f;
  c.start_scale = 1.0f;
  c.end_scale = 5.0f;
  c.duration = 60;
  c.render_queue = 3;
  c.depth = 490;
  c.ease = 9;
  c.material = FX_MATERIAL_CIRCLE_MASK;
  c.start_color = c.end_color = 0xFFFFFFFFu;
  fx_circle_particle_spawn(&c);
}

void training_danger_zone_start() {
  prop_t* driver = prop_find_training_driver();
  // This runs as a cutscene's callback, when the driver may no longer be there.
  if (!driver) return;
  const u32 id = sound_id(k_danger_loop);
  if (prop_emitter_append(driver, id, 0.0f, 0, 0)) {
    // The emitter just appended is the last in the list. Its name hash is what the zone update
    // searches for, and its voice is what gets panned. If there was no room for it, the zone still
    // sweeps, without sound.
    prop_sound_emitter_t* e = &driver->emitters[driver->emitter_count - 1];
    e->name_hash = name_hash(k_danger_loop);
    e->voice = sound_play(sound_find_id(id), nullptr);
    e->playing = 1;
  }
  driver->behavior_data.training.sweep_x = 0.0f;
}

void training_danger_zone_update(prop_t* driver) {
  prop_training_data_t* t = &driver->behavior_data.training;
  const f32 s = t->sweep_x;
  // Written as a negated comparison so that a NaN ends here too, along with the -1 of a zone that
  // is off.
  if (!(s >= 0.0f)) return;

  // The loop pans with the sweep line.
  const u32 hash = name_hash(k_danger_loop);
  // The count is held between 0 and the array's capacity, so the search below stays inside the
  // emitters.
  const i32 emitters = driver->emitter_count < 0 ? 0 : driver->emitter_count > (i32)PROP_EMITTERS_CAPACITY
                                                             ? (i32)PROP_EMITTERS_CAPACITY
                                                             : driver->emitter_count;
  for (i32 i = 0; i < emitters; ++i) {
    if (driver->emitters[i].name_hash != hash) continue;
    f32 left, right;
    camera_view_x_range(&left, &right);
    if (right != left) {
      // The view's left edge gives -0.75, its middle 0 and its right edge 0.75. With a view from 0
      // to 480 and the line at 360 the pan is 360 * 1.5 / 480 - 0.75 = 0.375. The limits of -1 and
      // 1 matter only when the line is outside the view.
      f32 pan = (s - left) * 1.5f / (right - left) - 0.75f;
      voice_set_pan(driver->emitters[i].voice, pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan);
    }
    break;
  }

  // The shape: the sweep line from T down to B0, the far edge from F1 down to F0.
  const f32 d = s * 980.0f / 480.0f - 250.0f;
  // The far edge d moves faster than the line: it is at -250 when s is 0, at 240 when s is 240 and
  // at 730 when s is 480, so the zone leans left, closes to a line in the middle, then leans
  // right. Both upper corners rest at height 60 unless a timer moves them.
  f32 ty = 60.0f, fy = 60.0f;
  if (t->done_timer > 0) {
    // Folds the zone down onto its floor line: the upper corners reach 155 and 270, the heights of
    // the lower ones. The unfolding below runs the same way back.
    ty = ease(t->done_timer, 60.0f, 155.0f, 5);
    fy = ease(t->done_timer, 60.0f, 270.0f, 5);
    if (t->done_timer == TRAINING_DONE_TICKS) prop_emitters_stop(driver);
  } else if (t->show_timer < TRAINING_SHOW_TICKS) {
    ty = ease(t->show_timer, 155.0f, 60.0f, 4);
    fy = ease(t->show_timer, 270.0f, 60.0f, 4);
  }
  const vec2 b0 = {s, 155.0f}, top = {s, ty}, f1 = {d, fy}, f0 = {d, 270.0f};
  const u32 red = 0xFF0000FFu;
  draw_line_vec2(PROP_RENDER_QUEUE_WORLD, 9, b0, top, 1.0f, red);
  draw_line_vec2(PROP_RENDER_QUEUE_WORLD, 9, top, f1, 1.0f, red);
  draw_line_vec2(PROP_RENDER_QUEUE_WORLD, 9, f1, f0, 1.0f, red);
  draw_line_vec2(PROP_RENDER_QUEUE_WORLD, 9, f0, b0, 1.0f, red);
  // A new random brightness from 128 to 255 on each tick makes the fill flicker, at a constant
  // alpha of 128.
  const u32 intensity = (u32)(128 + 127 * (game_rand() % 32768) / 32767);
  const u32 fill = 128u << 24 | (intensity & 0xFFu);
  // The far edge changes from the left of the sweep line to its right at 240, which would turn the
  // quad's winding round. Reversing the corners there keeps it the same.
  const vec2 order_left[4] = {b0, top, f1, f0}, order_right[4] = {f0, f1, top, b0};
  const vec2* corners = s <= 240.0f ? order_left : order_right;
  vertex2d_t quad[4] = {};
  for (i32 i = 0; i < 4; ++i) quad[i] = vertex2d_t{corners[i].x, corners[i].y, 0.0f, 0.0f, 0.0f, fill};
  draw_quad_corners(PROP_RENDER_QUEUE_WORLD, MATERIAL_SPRITE_ALPHA, 10, quad, 4, fill);

  // The zone's trace on the floor knocks each hero down once a sweep, without hurting it.
  const f32 ex = f0.x - b0.x, ez = f0.y - b0.y;
  // The floor line always spans 270 - 155 = 115 in depth, so the length is never below 115 and the
  // ray direction can be divided by it. At s = 0 it is about 275.
  const f32 length = sqrtf(ex * ex + ez * ez);
  attack_info_t* struck = &driver->actor.attack;
  s_hero_pool.walk([&](hero_t* h) {
    actor_t* a = &h->actor;
    if (!a->alive || length <= 0.0f) return;
    const entity_handle_t e = actor_entity(a);
    const u32 n = struck->hit_count < ATTACK_HITS_CAPACITY ? struck->hit_count : ATTACK_HITS_CAPACITY;
    for (u32 i = 0; i < n; ++i) {
      if (struck->hits[i] == e) return;
    }
    const collide_ray_t ray = {b0, vec2{ex / length, ez / length}, length};
    const collide_circle_t circle = {vec2{a->pos.x, a->pos.z}, 20.0f};
    collide_raycast_t out;
    if (!collide_ray_circle(&ray, &circle, &out)) return;
    if (n >= ATTACK_HITS_CAPACITY) return;  // full list: the hero is spared this sweep
    // Noted by handle, so the hero is passed over on the following ticks although the line still
    // touches it.
    struck->hits[n] = e;
    struck->hit_count = n + 1;
    attack_info_t* in = &a->hit_in;
    // Clears what an earlier hit left behind, so the blow consists of the fields set here and
    // nothing else.
    memset(in, 0, sizeof *in);
    in->source = actor_entity(&driver->actor);
    in->target_kinds = 1;
    in->hit_stop = 12;
    in->hit_fx = 2;
    in->knockback = vec3{3.0f, 5.0f, 0.0f};
    in->knockdown = 1;
    // A box of 40 by 40 around the hero: at x 100 and z 200 it starts at 80 and 180.
    in->overlap[0] = (i32)(a->pos.x - 20.0f), in->overlap[1] = (i32)(a->pos.z - 20.0f);
    in->overlap[2] = in->overlap[3] = 40;
    in->damage = 0.0f;
    in->contact = vec3{a->pos.x, a->pos.y + 20.0f, a->pos.z};
    in->direction = 1;
    in->invuln_ticks = TRAINING_DOWN_GRACE;
    in->active = 1;
  });

  t->sweep_x = s + 2.0f;
  // The line moves 2 a tick and is still drawn at 480; at 482 it starts over. Clearing the hit
  // list at that point lets the next sweep strike the same heroes again.
  if (t->sweep_x > 480.0f) {
    t->sweep_x = 0.0f;
    memset(struck, 0, sizeof *struck);
  }
}

void training_spawn_holograms() {
  // The pair stands 140 to either side of the screen's middle at 240, with the right one mirrored.
  spawn_hologram(vec3{100.0f, 0.0f, 210.0f}, 0, false);
  spawn_hologram(vec3{380.0f, 0.0f, 210.0f}, 1, false);
}

void training_spawn_flying_holograms() {
  spawn_hologram(vec3{100.0f, 80.0f, 210.0f}, 0, true);
  spawn_hologram(vec3{380.0f, 80.0f, 210.0f}, 1, true);
}

void training_remove_holograms() {
  const i32 type = prop_type_find(k_hologram);
  s_prop_pool.walk([type](prop_t* p) {
    // An unknown type is negative and matches no prop, so nothing is broken by accident.
    if (type < 0 || p->type_index != type) return;
    // Drops a blow still waiting on the hologram, so that it goes by the break flag alone.
    memset(&p->actor.hit_in, 0, sizeof p->actor.hit_in);
    p->break_now = 1;
  });
}

void training_spawn_holograms_on_done() { training_spawn_holograms(); }
void training_fill_super_meters_on_done() { training_fill_super_meters(); }

void training_fill_super_meters() {
  for (i32 i = 0; i < (i32)PLAYER_COUNT; ++i) {
    // Lasts only in step 7: in an earlier step the next lesson tick would empty the meters again.
    if (playing_hero(i)) player_set_super(i, (f32)TRAINING_FULL_SUPER);
  }
}

// The projected enemy vanishes while the finished lesson counts down and
// appears while a new lesson waits for its first completion.
void training_hologram_timers(const prop_t* driver, i32* despawn, i32* spawn) {
  // The done timer runs up to 61 and falls back to 0 when the step changes; the show timer
  // restarts with each new step and then rests at 60.
  const prop_training_data_t& t = driver->behavior_data.training;
  *despawn = t.done_timer;
  *spawn = t.show_timer;
}
