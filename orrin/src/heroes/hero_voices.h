// The heroes' voice lines in a brawler fight: a line when the last encounter
// ends, when a hero gets up, when a combo grows or finishes an enemy, a rally
// while a boss is stunned and a cheer when every boss is beaten. One shared
// cooldown keeps them apart, and the chance that a line plays falls as more
// people play. The record is part of the whole game state; no game random
// number is drawn here. Main thread only.
#pragma once

#include "core/types.h"

enum : i32 {
  HERO_VOICE_JOIN = 0,
  HERO_VOICE_MORPH = 1,
  HERO_VOICE_ATTACK = 2,
  HERO_VOICE_WINNING = 3,
  HERO_VOICE_LOSING = 4,
  HERO_VOICE_GENERIC = 5,
  HERO_VOICE_TEAM_FAIL = 6,
  HERO_VOICE_TEAM_RALLY = 7,
  HERO_VOICE_TEAM_SUCCESS = 8,
  HERO_VOICE_BOSSES = 2,
};

struct hero_voice_slot_t {
  i32 state;     // the hero's state when last watched
  u32 defeats;   // the slot's level defeats
  u32 combo;     // the hero's combo
  f32 health;    // the slot's health; recorded, not read
};

struct hero_voice_boss_t {
  u32 type;
  u32 state;
  u32 spare;
};

struct hero_voice_state_t {
  u32 cooldown;  // frames before the next line may start
  u32 spare_a;
  hero_voice_slot_t slots[6];
  hero_voice_boss_t bosses[HERO_VOICE_BOSSES];  // the first live bosses of the last frame; recorded, not read
  i32 prev_encounter;   // -1 none
  i32 encounter_phase;  // -1 none; recorded, not read
  u32 spare_b;
  u8 success_said;  // the cheer has been played
};

extern hero_voice_state_t s_hero_voices;

// Plays the line of `kind` by slot `slot`'s hero (a negative slot: the game
// picks the speaker by the frame counter); its voice handle, 0 when nothing plays.
u64 hero_voice_play(i32 kind, i32 slot);

// The chance that a line of the event's own probability `p` plays with `players` people.
f32 hero_voice_probability(f32 p, u32 players);

// Lowers the cooldown by one frame, not below 0.
void hero_voices_cooldown_step();
