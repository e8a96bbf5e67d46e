/*
 * Turns changes in the running fight into spoken lines. hero_voice_update compares the encounter,
 * the bosses and the heroes with what s_hero_voices kept from the frame before, and
 * hero_voice_play makes a sound event out of the chosen kind and speaker. The shared cooldown in
 * that record is tested by the update and set by say, but it falls only through
 * hero_voices_cooldown_step, which has to be called separately.
 */
#include "heroes/hero_voices.h"

#include <stdio.h>
#include <string.h>

#include "actors/entity.h"
#include "enemies/enemies.h"
#include "heroes/hero.h"
#include "heroes/heroes.h"
#include "level/camera.h"
#include "level/level.h"
#include "players/players.h"
#include "sound/sound.h"
#include "sound/sound_table.h"
#include "state/game_state.h"
#include "state/state_sections.h"

hero_voice_state_t s_hero_voices = {0, 0, {}, {}, -1, -1, 0, 0};

namespace {

const u32 COOLDOWN_LONG = 600, COOLDOWN_ATTACK = 120, RALLY_BELOW = 300, FINISHING_COMBO = 25;

const char* const k_bases[] = {"vo_join",    "vo_morph",     "vo_attack",     "vo_winning",     "vo_losing",
                               "vo_generic", "vo_team_fail", "vo_team_rally", "vo_team_success"};
const char* const k_colour_words[PLAYER_COLOUR_COUNT] = {"red", "blue", "black", "pink", "yellow", "green"};

bool attacking(i32 state) { return state >= HERO_STATE_COMBO_1 && state <= HERO_STATE_COMBO_1 + 9; }

// A line that played sets the cooldown; one refused leaves it, so it may come on a later frame.
void say(i32 kind, i32 slot, u32 cooldown) {
  if (hero_voice_play(kind, slot)) s_hero_voices.cooldown = cooldown;
}

}  // namespace

// With one player the chance lies halfway between p and 1, and it falls in equal steps to p itself
// at six. For p = 0.4, m is 0.7, so one player gets 0.7, three get 0.7 - 2 * 0.3 / 5 = 0.58 and
// six get 0.4.
f32 hero_voice_probability(f32 p, u32 players) {
  if (p <= 0.0f) p = 1.0f;  // the event's "always" stays always
  f32 n = (f32)(players > 1 ? players : 1);
  f32 m = p + (1.0f - p) * 0.5f;
  return m + (n - 1.0f) * (p - m) / 5.0f;
}

u64 hero_voice_play(i32 kind, i32 slot) {
  if (slot >= (i32)PLAYER_COUNT) return 0;
  if (slot < 0) {
    i32 speakers[PLAYER_COUNT], count = 0;
    for (i32 s = 0; s < (i32)PLAYER_COUNT; ++s) {
      if (s_players[s].joined && !s_players[s].out) speakers[count++] = s;
    }
    if (count == 0) return 0;
    i32 frame = (i32)s_game.frame;
    // The frame is cast to signed, so its remainder can be negative; adding count and taking the
    // remainder again keeps the index in range.
    slot = speakers[((frame % count) + count) % count];
  }
  u32 colour = s_players[slot].colour;
  if (kind < 0 || kind >= (i32)(sizeof k_bases / sizeof *k_bases) || colour >= PLAYER_COLOUR_COUNT) return 0;
  char name[128];
  snprintf(name, sizeof name, "%s_%s", k_bases[kind], k_colour_words[colour]);
  const sound_event_t* event = sound_find(name);
  if (!event) return 0;

  sound_override_t o;
  sound_override_init(&o);
  o.probability = hero_voice_probability(event->probability, s_player_count);
  if (const hero_t* h = s_hero_pool.lookup(s_players[slot].hero)) {
    f32 left = 0.0f, right = 0.0f;
    camera_view_x_range(&left, &right);
    // Maps the view's left edge to -0.7 and its right edge to 0.7; a hero a quarter of the way
    // across gets -0.35. An empty range keeps the default pan and avoids a division by zero.
    if (right > left) o.pan = (h->actor.pos.x - left) * 1.4f / (right - left) - 0.7f;
    o.pad = player_get_pad_index(slot);
  }
  return sound_play(event, &o);
}

void hero_voice_update() {
  hero_voice_state_t& v = s_hero_voices;
  if (s_game.paused) return;
  i32 a = encounter_current();
  bool last_ended = a == -1 && v.prev_encounter > -1;
  v.prev_encounter = a;
  v.encounter_phase = a >= 0 ? encounter_phase(a) : -1;
  if (last_ended && !s_game.transition_active && !s_game.cutscene_active && v.cooldown == 0) {
    say(HERO_VOICE_WINNING, -1, COOLDOWN_LONG);
  }

  u32 bosses = 0, defeated = 0;
  s_enemy_pool.walk([&](enemy_t* e) {
    if (!e->actor.alive || !e->is_boss || e->fragile) return;
    if (bosses < HERO_VOICE_BOSSES) v.bosses[bosses] = hero_voice_boss_t{e->actor.type, e->state, 0};
    ++bosses;
    defeated += e->defeated ? 1 : 0;
    // A rally that plays raises the cooldown to 600, which shuts out a second stunned boss in this
    // walk and any repeat until fewer than 300 frames remain.
    if (!v.success_said && e->state == ENEMY_STUNNED && v.cooldown < RALLY_BELOW) {
      say(HERO_VOICE_TEAM_RALLY, -1, COOLDOWN_LONG);
    }
  });

  s_hero_pool.walk([&](hero_t* h) {
    i32 s = h->slot;
    if (!h->actor.alive || s < 0 || s >= (i32)PLAYER_COUNT) return;
    const player_t& p = s_players[s];
    if (!p.joined || p.out) return;
    hero_voice_slot_t& seen = v.slots[s];
    // The old counts must be read before the next line replaces them, or no rise could be seen.
    u32 combo_before = seen.combo, defeats_before = seen.defeats;
    seen = hero_voice_slot_t{h->state, p.stats_level.defeats, h->combo, p.health};
    if (attacking(h->state)) {
      if (p.stats_level.defeats > defeats_before && h->combo >= FINISHING_COMBO && v.cooldown == 0) {
        say(HERO_VOICE_GENERIC, s, COOLDOWN_LONG);
      }
      if (h->combo > combo_before && v.cooldown == 0) say(HERO_VOICE_ATTACK, s, COOLDOWN_ATTACK);
    } else if (h->state == HERO_STATE_RECOVER && v.cooldown == 0) {
      say(HERO_VOICE_LOSING, s, COOLDOWN_LONG);
    }
  });

  // Zero bosses would match zero defeated, hence the test for at least one. The cheer ignores the
  // cooldown, and its flag is set before the attempt, so a refused line is not tried again.
  if (!v.success_said && bosses >= 1 && defeated == bosses && s_game.time_scale >= 1.0f) {
    v.success_said = 1;
    hero_voice_play(HERO_VOICE_TEAM_SUCCESS, -1);
  }
}

void hero_voices_reset() {
  hero_voice_state_t& v = s_hero_voices;
  u8 said = v.success_said;
  v = hero_voice_state_t{};
  // Left at 0 this would read as encounter 0, and the next update with none running would take it
  // for an ending.
  v.prev_encounter = -1;
  v.encounter_phase = -1;
  v.success_said = said;
}

void hero_voices_cooldown_step() {
  if (s_hero_voices.cooldown > 0) --s_hero_voices.cooldown;
}

// Two words, six slots of four, two bosses of three, three words and the flag.
void voice_lines_serialize(state_stream_t* s) {
  hero_voice_state_t v = s_hero_voices;
  state_sync(s, &v.cooldown, 4);
  state_sync(s, &v.spare_a, 4);
  for (hero_voice_slot_t& slot : v.slots) {
    state_sync(s, &slot.state, 4);
    state_sync(s, &slot.defeats, 4);
    state_sync(s, &slot.combo, 4);
    state_sync(s, &slot.health, 4);
  }
  for (hero_voice_boss_t& boss : v.bosses) {
    state_sync(s, &boss.type, 4);
    state_sync(s, &boss.state, 4);
    state_sync(s, &boss.spare, 4);
  }
  state_sync(s, &v.prev_encounter, 4);
  state_sync(s, &v.encounter_phase, 4);
  state_sync(s, &v.spare_b, 4);
  state_sync(s, &v.success_said, 1);
  if (!state_check(s, v.prev_encounter >= -1 && v.success_said <= 1)) return;
  if (state_committing(s) && !s->overflow) s_hero_voices = v;
}
