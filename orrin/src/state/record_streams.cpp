#include "state/record_streams.h"

#include <math.h>
#include <string.h>

#include <initializer_list>

#include "actors/entity.h"
#include "anim/anim.h"
#include "coaster/coaster.h"
#include "enemies/enemies.h"
#include "fx/fx_sprites.h"
#include "heroes/hero.h"
#include "players/players.h"
#include "online/rollback_sound.h"
#include "props/props.h"

STATE_RUN_BYTES(attack_info_t, source, explosive, 112);
STATE_RUN_BYTES(actor_t, kind, no_ground_probe, 81);
STATE_RUN_BYTES(actor_t, anim_length, outline_colour, 300 - 4 * ACTOR_STATE_ANIMS - 4);
STATE_RUN_BYTES(actor_t, draw_offset, pos, 68);
STATE_RUN_BYTES(actor_t, vel, pending, 29);
STATE_RUN_BYTES(hero_t, hit_spacing_frames, divekick_fx_anim, 80);
STATE_RUN_BYTES(hero_t, state, civilian, 86);
STATE_RUN_BYTES(enemy_t, partner, drifting, 4 + 20 + 8 + 5);
STATE_RUN_BYTES(enemy_action_t, target, started, 37);
STATE_RUN_BYTES(enemy_t, action_count, action_spare, 6);
STATE_RUN_BYTES(enemy_t, destination, pull_rate, 44);
STATE_RUN_BYTES(enemy_controls_t, input_prev, double_tap, 92);
STATE_RUN_BYTES(enemy_t, queued_state, queued_velocity, 16);
STATE_RUN_BYTES(enemy_t, boss_handle, entry_velocity, 36);
STATE_RUN_BYTES(enemy_t, walk_speed, juggle_hits, 15 * 4 + (10 + 8 + 8) * 4);
STATE_RUN_BYTES(enemy_t, blocked_by_prop, carry_throw, 20);
STATE_RUN_BYTES(prop_afterimage_t, start_colour, origin, 28);
STATE_RUN_BYTES(prop_afterimage_t, scale, enabled, 27);
STATE_RUN_BYTES(prop_sound_emitter_t, sound_id, range, 8);
STATE_RUN_BYTES(prop_sound_emitter_t, playing, camera_based_pan, 3);
STATE_RUN_BYTES(prop_t, amount_health, arcade_part, 26);
STATE_RUN_BYTES(prop_t, drop_food, drops_arcade_part, 24);
STATE_RUN_BYTES(prop_t, special_kind, destroy_on_world_collision, 76 + PROP_DEATH_SCRIPT_CAPACITY + 92);

namespace {

// An animation id the game may look up: none (-1, which wraps to 0 here), or one of the `count` loaded.
bool anim_id_bad(u32 anim, u32 count) { return anim + 1 > count; }

// The animation step and its carry: an advance runs one state update per
// whole step they add up to, so both stay finite and small (heroes run at
// 1 or 2, a carry stays below 1).
const f32 ANIM_RATE_MAX = 8.0f;
bool anim_rate_ok(f32 speed, f32 accum) {
  return speed >= 0.0f && speed <= ANIM_RATE_MAX && accum >= 0.0f && accum <= ANIM_RATE_MAX;
}

// The position, its drawing offset and the footprint are numbers: the
// update and the drawing turn them into whole pixels, so no infinity or NaN
// may come in with a state.
bool actor_extent_ok(const actor_t* a) {
  const f32 values[] = {a->pos.x,         a->pos.y,          a->pos.z,          a->draw_offset.x,
                        a->draw_offset.y, a->draw_offset.z,  a->width,          a->height,
                        a->depth_radius,  a->landing_height, a->scale};
  for (f32 v : values) {
    if (!isfinite(v)) return false;
  }
  return true;
}

// A drawing depth and its bias as play sets them: well inside the 24 bits a
// depth keeps, so that their sum stays a depth. And a scale as play makes it
// (1, or a boss growing at its end by a few hundredths a tick): a thousand
// times a sprite's size lies far past that, and the drawing's whole pixels hold it.
bool actor_depth_and_scale_ok(const actor_t* a) {
  const i32 limit = 1 << 24;
  const f32 scale_max = 1024.0f;
  return a->depth_override >= -limit && a->depth_override <= limit && a->depth_bias >= -limit &&
         a->depth_bias <= limit && a->scale >= -scale_max && a->scale <= scale_max;
}

// An enemy state the update dispatches on: one of the states, or none (a carried or unset enemy).
bool enemy_state_ok(u32 state) { return state < ENEMY_STATE_COUNT || state == ENEMY_STATE_NONE; }

}  // namespace

void attack_serialize(state_stream_t* s, attack_info_t* attack) {
  u32 listed = attack->hit_count < ATTACK_HITS_CAPACITY ? attack->hit_count : ATTACK_HITS_CAPACITY;
  u32 counts[2] = {listed, listed};
  state_sync(s, counts, 8);
  if (!state_check(s, counts[0] == counts[1] && counts[0] <= ATTACK_HITS_CAPACITY)) return;
  state_sync_plain(s, attack->hits, (i32)(counts[0] * sizeof(entity_handle_t)));
  // The entries past the list are never read; a loaded record holds zeros there.
  if (state_committing(s) && !s->overflow) {
    memset(attack->hits + counts[0], 0, (ATTACK_HITS_CAPACITY - counts[0]) * sizeof(entity_handle_t));
  }
  STATE_SYNC_RUN(s, attack, attack_info_t, source, explosive);
  const u32 count = attack->hit_count;
  state_check(s, counts[0] == (count < ATTACK_HITS_CAPACITY ? count : ATTACK_HITS_CAPACITY));
}

void state_sync_entity(state_stream_t* s, actor_t* a) {
  STATE_SYNC_RUN(s, a, actor_t, kind, no_ground_probe);
  // The animation lies after the place in the record; the stream keeps it
  // between the state animations and the animation's length.
  state_sync(s, a->state_anims, (i32)sizeof a->state_anims);
  state_sync(s, &a->anim, (i32)sizeof a->anim);
  STATE_SYNC_RUN(s, a, actor_t, anim_length, outline_colour);
  state_sync_asset_ref(s, &a->sprite);
  state_sync_asset_ref(s, &a->shadow_sprite);
  // Read in the check pass too: a cart's angle is checked with its prop, and
  // the position and the offset below.
  STATE_SYNC_RUN(s, a, actor_t, draw_offset, pos);
  STATE_SYNC_RUN(s, a, actor_t, vel, pending);
  attack_serialize(s, &a->hit_in);
  attack_serialize(s, &a->attack);
  if (!state_reading(s) || s->overflow) return;
  anim_library_t* lib = anims_library();
  const u32 count = lib ? lib->anim_count : 0;
  u32 bad = (u32)anim_id_bad(a->anim, count) | (u32)anim_id_bad((u32)a->overlay_anim, count);
  for (u32 anim : a->state_anims) bad |= (u32)anim_id_bad(anim, count);
  state_check(s, !bad && anim_rate_ok(a->anim_speed, a->anim_accum) && actor_extent_ok(a) &&
                     actor_depth_and_scale_ok(a));
}

void hero_serialize(state_stream_t* s, hero_t* h) {
  state_sync_entity(s, &h->actor);
  STATE_SYNC_PLAIN_RUN(s, h, hero_t, hit_spacing_frames, divekick_fx_anim);
  // The state group twice: both copies carry the same values, and a read refuses copies that differ.
  const i32 group = (i32)STATE_RUN_SIZE(hero_t, state, civilian);
  u8 first[STATE_RUN_SIZE(hero_t, state, civilian)];
  state_sync(s, s->mode == STATE_WRITE ? (void*)&h->state : (void*)first, group);
  STATE_SYNC_RUN(s, h, hero_t, state, civilian);
  if (state_reading(s) && !s->overflow) state_check(s, memcmp(first, &h->state, (size_t)group) == 0);
  state_sync(s, &h->reserved_pad, 4);
  if (!state_reading(s)) return;
  state_check(s, h->actor.kind == ENTITY_HERO && h->actor.handle == h->handle_word &&
                     h->actor.type < (u32)HERO_COLOUR_COUNT && h->state >= 0 && h->state < HERO_STATE_COUNT &&
                     h->slot >= 0 && h->slot < (i32)PLAYER_COUNT);
}

void actor_serialize(state_stream_t* s, enemy_t* e) {
  state_sync_entity(s, &e->actor);
  // Callbacks as their registry indices, then the record's fields in runs without padding.
  for (enemy_fn* fn : {&e->on_summon, &e->on_fire, &e->on_vo_attack, &e->on_vo_laugh, &e->on_vo_winning}) {
    callback_ptr_serialize(s, (state_callback_t*)fn, CALLBACK_KIND_ENEMY);
  }
  for (enemy_query_fn* fn : {&e->on_defeat, &e->on_think, &e->on_anim_frame}) {
    callback_ptr_serialize(s, (state_callback_t*)fn, CALLBACK_KIND_ENEMY_QUERY);
  }
  // The last voice line as a kept voice: an online virtual voice, identical on
  // every machine, as it is; the mixer's voice as 0, a read keeping the one the
  // record holds (a replay must not depend on the mixer).
  rollback_kept_voice_sync(s, &e->voice);
  STATE_SYNC_RUN(s, e, enemy_t, partner, drifting);
  for (enemy_action_t& action : e->actions) STATE_SYNC_RUN(s, &action, enemy_action_t, target, started);
  STATE_SYNC_RUN(s, e, enemy_t, action_count, action_spare);
  STATE_SYNC_RUN(s, e, enemy_t, destination, pull_rate);
  STATE_SYNC_RUN(s, &e->controls, enemy_controls_t, input_prev, double_tap);
  STATE_SYNC_RUN(s, &e->prev_controls, enemy_controls_t, input_prev, double_tap);
  STATE_SYNC_RUN(s, e, enemy_t, queued_state, queued_velocity);
  state_sync(s, &e->has_queued_state, 1);
  STATE_SYNC_RUN(s, e, enemy_t, boss_handle, entry_velocity);
  STATE_SYNC_RUN(s, e, enemy_t, walk_speed, juggle_hits);
  STATE_SYNC_RUN(s, e, enemy_t, blocked_by_prop, carry_throw);
  state_sync(s, &e->reserved_pad, 4);
  if (!state_reading(s)) return;
  state_check(s, e->actor.kind == ENTITY_ENEMY && e->actor.handle == e->handle_word &&
                     e->actor.type < ENEMY_TYPE_COUNT && enemy_state_ok(e->state) &&
                     e->queued_state < ENEMY_STATE_COUNT && e->has_queued_state <= 1 &&
                     e->action_count <= ENEMY_ACTIONS && e->action_index <= e->action_count);
}

// A prop's sound emitters up to its count, the count before and after them.
// The voice as a kept voice: an online virtual voice, identical everywhere, as
// it is; this machine's mixer voice as 0, a read keeping the one the record
// holds (prop_voices_carry settles the loops after the load).
static void prop_emitters_serialize(state_stream_t* s, prop_t* p) {
  i32 count = p->emitter_count;
  state_sync(s, &count, 4);
  if (!state_check(s, count >= 0 && count <= (i32)PROP_EMITTERS_CAPACITY)) return;
  for (i32 i = 0; i < count; ++i) {
    prop_sound_emitter_t* e = &p->emitters[i];
    STATE_SYNC_PLAIN_RUN(s, e, prop_sound_emitter_t, sound_id, range);
    state_sync_plain(s, &e->name_hash, 4);
    STATE_SYNC_PLAIN_RUN(s, e, prop_sound_emitter_t, playing, camera_based_pan);
    rollback_kept_voice_sync(s, &e->voice);
  }
  state_sync(s, &p->emitter_count, 4);
  if (state_reading(s)) state_check(s, p->emitter_count == count);
}

void prop_serialize(state_stream_t* s, prop_t* p) {
  state_sync_entity(s, &p->actor);
  prop_afterimage_t* ai = &p->afterimage;
  STATE_SYNC_PLAIN_RUN(s, ai, prop_afterimage_t, start_colour, origin);
  state_sync_asset_ref(s, &ai->sprite);
  STATE_SYNC_PLAIN_RUN(s, ai, prop_afterimage_t, scale, enabled);
  state_sync_plain(s, p->surface, (i32)sizeof p->surface);
  prop_emitters_serialize(s, p);
  STATE_SYNC_PLAIN_RUN(s, p, prop_t, amount_health, arcade_part);
  STATE_SYNC_PLAIN_RUN(s, p, prop_t, drop_food, drops_arcade_part);
  state_sync_string(s, p->event_name, PROP_EVENT_NAME_CAPACITY);
  state_sync_string(s, p->event_action, PROP_EVENT_ACTION_CAPACITY);
  state_sync_plain(s, &p->event_subscribed, 1);
  // Read in the check pass too: the type index and the death script are checked below.
  STATE_SYNC_RUN(s, p, prop_t, special_kind, destroy_on_world_collision);
  state_sync_string(s, p->hub_text, PROP_HUB_TEXT_CAPACITY);
  if (!state_reading(s)) return;
  state_check(s, p->actor.kind == ENTITY_PROP && p->actor.handle == p->handle_word && prop_record_valid(p) &&
                     (p->behavior != PROP_BEHAVIOUR_COASTER_CART || coaster_cart_angle_ok(p->actor.angle)));
  if (state_committing(s) && !s->overflow) prop_collider_slot_mark(p);
}

STATE_RUN_BYTES(sprite_desc_t, offset, flip_y, 54);
STATE_RUN_BYTES(sprite_desc_t, offset, queue, 28);
STATE_RUN_BYTES(sprite_desc_t, depth, flip_y, 22);
STATE_RUN_BYTES(sprite_desc_t, colour, actor_colours, 12);
STATE_RUN_BYTES(anim_player_t, name, actor_words, 288);
STATE_RUN_BYTES(fx_anim_t, anim, actor_words, 32);
static_assert(sizeof(anim_player_t) == sizeof ((anim_player_t*)nullptr)->name + sizeof(fx_anim_t),
              "a sprite effect's player streams as a whole player");

bool state_anim_id_ok(i32 anim) {
  anim_library_t* lib = anims_library();
  return !anim_id_bad((u32)anim, lib ? lib->anim_count : 0);
}

// The stream puts a player's first actor word before its length: the two
// words at `words` (unaligned in a stream) trade places.
static void swap_length_and_word_a(u8* words) {
  u32 length = 0, word_a = 0;
  memcpy(&length, words, 4);
  memcpy(&word_a, words + 4, 4);
  memcpy(words, &word_a, 4);
  memcpy(words + 4, &length, 4);
}

// The player is one run in memory; its length and first actor word trade
// places in the stream, so they are swapped in the bytes just copied.
void state_sync_anim_player(state_stream_t* s, anim_player_t* p) {
  const i32 at = s->position;
  STATE_SYNC_RUN(s, p, anim_player_t, name, actor_words);
  if (s->overflow) return;
  swap_length_and_word_a(state_reading(s) ? (u8*)&p->length : s->data + at + offsetof(anim_player_t, length));
  if (!state_reading(s)) return;
  const bool ended = p->name[sizeof p->name - 1] == 0 || memchr(p->name, 0, sizeof p->name);
  state_check(s, ended && state_anim_id_ok(p->anim));
}

// The name's bytes go straight into the stream as zeros; a read only looks
// for their end and steps over them.
void state_sync_fx_anim(state_stream_t* s, fx_anim_t* p) {
  const i32 name_bytes = (i32)sizeof ((anim_player_t*)nullptr)->name;
  if (s->overflow) return;
  if (s->position > s->capacity - name_bytes) {
    s->overflow = 1;
    return;
  }
  u8* name = s->data + s->position;
  const bool ended = !state_reading(s) || memchr(name, 0, (size_t)name_bytes);
  if (!state_reading(s)) memset(name, 0, (size_t)name_bytes);
  s->position += name_bytes;
  const i32 at = s->position;
  STATE_SYNC_RUN(s, p, fx_anim_t, anim, actor_words);
  if (s->overflow) return;
  swap_length_and_word_a(state_reading(s) ? (u8*)&p->length : s->data + at + offsetof(fx_anim_t, length));
  if (state_reading(s)) state_check(s, ended && state_anim_id_ok(p->anim));
}

// Two sprite references that are both none: written and read in one copy, the common case of effects.
static bool sync_no_sprites(state_stream_t* s, sprite_desc_t* d) {
  u32 none[2] = {0, 0};
  if (!state_reading(s)) {
    if (d->sprite || d->actor_sprite) return false;
  } else if (s->overflow || s->position > s->capacity - 8 || memcmp(s->data + s->position, none, 8) != 0) {
    return false;
  }
  state_sync(s, none, 8);
  if (state_reading(s)) d->sprite = d->actor_sprite = nullptr;
  return true;
}

void state_sync_sprite(state_stream_t* s, sprite_desc_t* d) {
  if (!sync_no_sprites(s, d)) {
    state_sync_asset_ref(s, &d->sprite);
    state_sync_asset_ref(s, &d->actor_sprite);
  }
  if (state_reading(s) || d->material < 43) {
    STATE_SYNC_RUN(s, d, sprite_desc_t, offset, flip_y);  // the reader stores the material it reads
  } else {
    STATE_SYNC_RUN(s, d, sprite_desc_t, offset, queue);
    u32 material = 0;
    state_sync(s, &material, 4);
    STATE_SYNC_RUN(s, d, sprite_desc_t, depth, flip_y);
  }
  STATE_SYNC_RUN(s, d, sprite_desc_t, colour, actor_colours);
}
