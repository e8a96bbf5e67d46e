// Stand-ins for the player slots' work that the slots' own module will do:
// none of them changes anything a player could see yet.
#include "players/players.h"

player_t s_players[PLAYER_COUNT];

void players_reset() {
  for (player_t& p : s_players) p = player_t{-1, 0, 0};
}

void players_reset_stage_stats() {}

void player_input_update(i32 slot) { s_players[slot].edges = 0; }

// The slot fields the actor core reads and writes, until the slots hold them:
// the slot's device as it stands, colour red, never out, nothing held, and
// no gain kept.
i32 player_get_colour(i32 slot) { (void)slot; return 0; }
i32 player_get_device(i32 slot) { return s_players[slot].device; }
i32 player_get_pad_index(i32 slot) { return s_players[slot].device; }
bool player_is_out(i32 slot) { (void)slot; return false; }
bool player_holds_left_or_right(i32 slot) { (void)slot; return false; }
void player_clear_buffered_move(i32 slot) { (void)slot; }
void player_clear_move_buffers(i32 slot) { (void)slot; }
void player_clear_presses(i32 slot) { (void)slot; }
void player_pickup_health(i32 slot, f32 amount) { (void)slot, (void)amount; }
void player_add_super(i32 slot, f32 amount) { (void)slot, (void)amount; }
void player_add_points(i32 slot, u32 points) { (void)slot, (void)points; }
