// The vehicle records' read-only queries: which vehicles are in play, where
// the leading, front and rear ones are, and the per-player counts. Slot
// queries answer "not in play" for a slot outside 0..5.
#pragma once

#include "core/types.h"
#include "vehicle/mcam.h"
#include "vehicle/vehicle_state.h"

enum ss_player_type_t : i32 {
  SS_PLAYER_VIGILOR = 0,
  SS_PLAYER_TROVAK = 1,
  SS_PLAYER_COLOSSAR = 2,
  SS_PLAYER_COCKPIT = 3,
  SS_PLAYER_FIRST_PERSON = 4,
  SS_PLAYER_VOLTRIKE = 5,
  SS_PLAYER_NO_CHARACTER = 6,
  SS_PLAYER_FIRST_PERSON_V2 = 7,
  SS_PLAYER_TYPE_COUNT = 8,
};

bool ss_player_is_out(i32 slot);
i32 ss_scale_by_missing_players(i32 value);
i32 ss_next_active_player(i32 slot);
bool trovak_in_play(i32 i);
bool trovak_ahead_of_camera(i32 i);
bool trovak_is_untouchable(i32 i);
// A random active vehicle with x in xmin..xmax on the ground (one random step), -1 when none is.
i32 trovak_random_in_x_range(f32 xmin, f32 xmax);
// A copy of that vehicle's record; all zeros when none is.
trovak_t trovak_copy_random_in_x_range(f32 xmin, f32 xmax);
bool trovak_not_all_respawning();
void ss_add_score(i32 slot, i32 points);
i32 trovak_count_active();
i32 ss_count_players_out();
f32 trovak_average_x();
ss_point3_t trovak_front_pos();
ss_point3_t trovak_rear_pos();
ss_point3_t trovak_leader_pos();
i32 trovak_leader_index();
i32 trovak_total_missile_ammo();
f32 trovak_adjust_target_y(trovak_t record, f32 value);
// The leftmost and rightmost screen x of the grounded vehicles in play into
// ss_trovak_extent_left and ss_trovak_extent_right, both starting at the
// camera's own x at the leader's depth, through camera ss_active_cam_index.
void trovak_update_extents();

// The points the extents span: [0] the camera's own x (whatever it is when
// projected) at the leader's depth, then the grounded vehicles in play ahead
// of the camera, in slot order. They hold while only the x of camera
// ss_active_cam_index moves, as long as that does not turn camera 1 on or off
// (`active` no longer mcam_active_index()). The rows, with `rows` only, are
// what bounds on their screen x need.
struct trovak_extent_points_t {
  i32 active;
  i32 count;
  f32 x[1 + TROVAK_SLOTS], y[1 + TROVAK_SLOTS], z[1 + TROVAK_SLOTS];
  mcam_row_t row[1 + TROVAK_SLOTS];
};
void trovak_extent_points(trovak_extent_points_t* p, bool rows);
// Their extents at the camera's x now, as trovak_update_extents finds them.
void trovak_extents_of(const trovak_extent_points_t& p, f32* left, f32* right);
// Bounds on them, cheaper than finding them: the left one within
// [lo[0], hi[0]], the right one within [lo[1], hi[1]]. False where a point
// has no finite bound.
bool trovak_extents_bounds(const trovak_extent_points_t& p, double lo[2], double hi[2]);
