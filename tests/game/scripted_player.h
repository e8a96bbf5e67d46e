// A scripted player for the headless game: each tick it looks at what a
// person at the screen could see (the heroes, enemies and props where they
// stand, their states and health, the HUD's prompts, the stage's scroll) and
// holds the buttons and stick of one pad, nothing else. It never writes a
// game record; its own random choices come from its own seeded generator.
//
//     scripted_player_t p;
//     scripted_player_init(&p, slot, pad, 7);
//     for (;;) { scripted_player_think(&p); harness_ticks(1); }
//
// Its policies, in order: answer a mash prompt; leave the results screen
// alone (the run's end); in the combat training, each lesson's move
// (scripted_training.h); what a boss asks for beyond the general fight
// (scripted_bosses.cpp); step out of a bomb's or boulder's landing area;
// fetch health when low; at a hub, walk to the exit and accept; return an
// energy ball on its way at the heroes with a blow (under a lobbed one where
// it comes down); break a device the boss guards (at a depth inside its base);
// else fight the nearest enemy: the super attack once the meter is full; a
// flip past (or away from) a blow about to land, striking the back of one it
// flipped past, a flip out of a knockdown or a reeling hit, a step off a
// charge's line (none of these in the sea witch's and the skeleton's fights,
// whose own policies step off their attacks) and a jump over a spinning
// beam; then walk to its depth line,
// face it and strike in reach (jumping at one that flies or that keeps beyond
// a blow's reach, punching and throwing one it grabbed, turning its back on a
// blade grell to draw it in); with no enemy about, walk on with the stage's
// scroll. A walk that a prop blocks steps round it.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "scripted_training.h"
#include "scripted_vehicle.h"

struct scripted_player_t {
  i32 slot;  // the player slot whose hero it plays
  i32 pad;   // the harness pad it holds
  u64 rng;   // its own generator (xorshift64)
  u32 tick;
  u32 held;  // the buttons held last tick
  i32 jitter_frames;  // ticks left of a random side-step out of a crowd
  f32 jitter_z;
  const void* target;  // the enemy struck at, only compared
  f32 target_health;   // its health when last seen
  i32 stale_frames;    // ticks of blows that took none of it
  i32 jump_frames;     // ticks left of jump attacks
  i32 back_frames;     // ticks left of a step back
  f32 walk_x, walk_z;  // where the hero stood when its walk was last seen to move
  i32 blocked_frames;  // ticks of a held walk that took the hero nowhere
  i32 detour_frames;   // ticks left of a step round what blocks the way
  u32 detour;          // the up or down held on it
  u32 dodged_at;       // the tick of its last dodge (a dodge waits a second after the last)
  u32 dodge_stick;     // the way it flipped, held through the flip
  bool dodge_through;  // the flip goes past the enemy
  f32 beam_angle;      // a spinning beam's angle when last seen
  f32 beam_speed;      // and how fast it turns, in degrees a tick
  i32 wave_jump;       // over a wave of heads: 1 the jump's button held, 2 and a second jump at its top
  bool beside_copy;    // it stands beside the skeleton's copy it goes for (`target`)
  const char* policy;  // what it did last tick, for reports
  scripted_training_t training;  // its place in the combat training's lessons
};

// With `pad` -1 it holds no harness pad: the caller sends `held` on itself (as keys, say).
void scripted_player_init(scripted_player_t* p, i32 slot, i32 pad, u64 seed);

// Looks at the game and holds this tick's buttons on the player's pad.
void scripted_player_think(scripted_player_t* p);

// The policy of a boss that asks for more than the general fight (scripted_bosses.cpp): true when it
// chose this tick's buttons.
struct hero_t;
bool scripted_boss_think(scripted_player_t* p, const hero_t* h, u32* buttons);

// Whether the general fight's dodges suit the boss fought now (scripted_bosses.cpp).
bool scripted_boss_lets_dodge();

// Lets go of every button.
void scripted_player_release(scripted_player_t* p);

// ---- a level played to its end ---------------------------------------------------------

enum scripted_end_t : i32 {
  SCRIPTED_RUNNING = 0,
  SCRIPTED_RESULTS = 1,    // the stage's results screen opened (a boss stage's once the boss fell)
  SCRIPTED_EXIT = 2,       // the level's exit took the game to another mode or level
  SCRIPTED_GAME_OVER = 3,  // every player ran out of lives
};

struct scripted_stage_t {
  i32 level = -1;
  u32 mode = 0;  // the play mode the level runs in (brawler or vehicle)
  i32 players = 0;
  scripted_player_t slots[4] = {};     // the brawler's players
  scripted_vehicle_t drivers[4] = {};  // the vehicle mode's
  i32 pads[4] = {-1, -1, -1, -1};
  u32 ticks = 0;
  i32 lives_seen[4] = {};  // each player's lives (the one playing among them) last tick
  i32 lives_lost = 0;      // lives lost so far (a life won back does not undo one)
  f32 boss_max = 0.0f;     // the largest boss health seen
  std::string boss_curve;  // boss health each 600 ticks
  scripted_end_t end = SCRIPTED_RUNNING;
  std::vector<u32> inputs;  // the buttons held, `players` words a tick
};

// Enters brawler level `level` with `players` pad players (1 to 4) joined in
// slots 0 up, from the main menu (whatever an earlier run left) with the
// game's random numbers where a fresh game starts them; false when the level
// does not start.
bool scripted_stage_enter(scripted_stage_t* s, i32 level, i32 players, u64 seed);

// As scripted_stage_enter, for vehicle level `level`: each player drives its
// machine through the vehicle driver (scripted_vehicle.h).
bool scripted_stage_enter_vehicle(scripted_stage_t* s, i32 level, i32 players, u64 seed);

// One tick: every player thinks, then the game runs one tick. Returns the end once it is reached.
scripted_end_t scripted_stage_tick(scripted_stage_t* s);

// Plays tick `t` of a recorded run again: the recorded buttons on the pads, one game tick.
void scripted_stage_replay_tick(const scripted_stage_t* s, u32 t);

// Whether the game stands at the end the run reached.
bool scripted_stage_at_end(const scripted_stage_t* s);

// Ticks until the end or `budget` ticks in all.
scripted_end_t scripted_stage_run(scripted_stage_t* s, u32 budget);

// Lives lost so far, over all players.
i32 scripted_stage_lives_lost(const scripted_stage_t* s);

// A line telling where the run stands: mode, camera, heroes, live enemies and bosses.
std::string scripted_stage_describe(const scripted_stage_t* s);

// Unplugs the pads and lets go of their buttons.
void scripted_stage_leave(scripted_stage_t* s);
