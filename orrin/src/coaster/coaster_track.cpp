// The coaster's track: the segment table, the walk of the two active
// segments that maps a distance to a point and a direction, the supply of new
// segments, and the track prop (behaviour 4), which sets the stage up on its
// first tick and draws the rails and tunnels every tick.
#include <math.h>
#include <string.h>

#include "actors/entity.h"
#include "coaster/coaster.h"
#include "draw/draw_calls.h"
#include "draw/draw_lookup.h"
#include "level/camera.h"
#include "props/props.h"
#include "render2d/batch.h"
#include "render2d/sprite_file.h"
#include "shell/game_log.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

const f32 DEG = 0.017453292f;  // radians per degree
const u32 QUEUE_WORLD = 2;
const u16 MATERIAL = 1;
// The tunnel's back picture gets 59500 and its front 900, with the rails at 30000 and 30001
// between them, so that the track runs through the tunnel.
const u16 DEPTH_RAIL = 30000, DEPTH_REAR_RAIL = 30001, DEPTH_TUNNEL_BACK = 59500, DEPTH_TUNNEL_FRONT = 900;
const f32 REAR_OFFSET = 30.0f;
const f32 TUNNEL_ENTRANCE_X = 264.0f, TUNNEL_Y = 270.0f;

// Sprite slots in `track_sprites`.
enum { TRACK_0, TRACK_REAR_0, TRACK_1, TRACK_2, TRACK_REAR_1, TRACK_REAR_2 };

// The turns of a row add up to 0 or to whole loops: with the built-in tables, row 0 turns -45,
// +45, +45, -45 and -360 degrees. A new row must do the same, because once coaster_track_supply
// drops the first segment the walk enters the next one at angle 0, and a leftover heading would
// bend the track at that moment. Row order matters too, since the supply picks segments by index.
const i32 k_built[COASTER_SEGMENTS_BUILT][COASTER_SEGMENT_ENTRIES + 1] = {
    // entry count, then the entries
    {10, 25, -1, 150, -2, -2, 150, -1, 50, -3, 25},
    {8, 25, -4, 80, -2, -2, 80, -4, 25},
    {6, 25, -4, -5, -5, -4, 25},
    {9, 25, -4, 10, -5, 30, -5, 10, -4, 25},
    {1, 100},
    {3, 25, -10, 100},  // the tunnel segment
    {2, -11, 10},       // the start segment
};

// The walk's running point and direction.
struct walker_t {
  f32 x, y;
  f32 angle;  // degrees
};

void piece_end(const walker_t* w, f32 length, f32* ex, f32* ey) {
  *ex = w->x + length * cosf(w->angle * DEG);
  *ey = w->y + length * sinf(w->angle * DEG);
}

}  // namespace

// The lengths are pairs per group, a short turn and a full loop, and must fit the steps: 15 * 3,
// 45 * 1 and 9 * 5 give 45 degrees, while 120 * 3, 360 * 1 and 72 * 5 give 360. Changing a length
// or a step alone leaves the track off its heading.
void coaster_track_tables_init() {
  static const i32 lengths[6] = {15, 120, 45, 360, 9, 72};
  static const i32 steps[3] = {3, 1, 5};
  memcpy(s_coaster.piece_lengths, lengths, sizeof lengths);
  memcpy(s_coaster.turn_steps, steps, sizeof steps);
  // At 270 degrees the rear rail lies REAR_OFFSET away along minus y, since the cosine is 0 and
  // the sine -1.
  s_coaster.rear_angle = 270.0f;
}

// The lengths table has to be filled first, because coaster_segment_length reads it; with a zeroed
// table the turns would count as 0 pieces. Segments past the built ones stay zeroed and so have no
// entries.
void coaster_segments_build() {
  memset(s_coaster.segments, 0, sizeof s_coaster.segments);
  for (u32 i = 0; i < COASTER_SEGMENTS_BUILT; ++i) {
    coaster_segment_t* seg = &s_coaster.segments[i];
    seg->entry_count = (u32)k_built[i][0];
    memcpy(seg->entries, &k_built[i][1], seg->entry_count * sizeof(i32));
    seg->piece_count = coaster_segment_length(seg);
  }
  s_coaster.segment_count = COASTER_SEGMENTS_BUILT;
}

// Codes -1 to -9 come in three groups of three: the first and third of a
// group turn by minus the group's step, the middle one by plus it; the third
// is the group's full loop.
u32 coaster_entry_pieces(i32 entry) {
  if (entry > 0) return (u32)entry;
  if (entry == COASTER_CODE_TUNNEL_ENTRANCE || entry == COASTER_CODE_TUNNEL_EXIT) return COASTER_TUNNEL_PIECES;
  if (entry < -9 || entry == 0) return 0;
  // For -6 the group is 5 / 3 = 1 and the member 5 % 3 = 2, so the count is piece_lengths[3],
  // which is 360 with the built-in table.
  const i32 group = (-entry - 1) / 3, member = (-entry - 1) % 3;
  const i32 n = s_coaster.piece_lengths[group * 2 + (member == 2 ? 1 : 0)];
  return n > 0 ? (u32)n : 0;
}

// The result is in degrees per piece, not for the whole entry: -5 gives +1, and its 45 pieces
// together turn the track by +45.
i32 coaster_entry_turn(i32 entry) {
  if (entry >= 0 || entry < -9) return 0;
  const i32 group = (-entry - 1) / 3, member = (-entry - 1) % 3;
  const i32 step = s_coaster.turn_steps[group];
  return member == 1 ? step : -step;
}

u32 coaster_segment_length(const coaster_segment_t* segment) {
  u32 n = 0;
  const u32 count = segment->entry_count < COASTER_SEGMENT_ENTRIES ? segment->entry_count : COASTER_SEGMENT_ENTRIES;
  for (u32 i = 0; i < count; ++i) n += coaster_entry_pieces(segment->entries[i]);
  return n;
}

namespace {

// The pieces of the two active segments as the walk lays them out: rebuilt
// whenever what the walk reads has changed, so that a look-up is a binary
// search over the same points the walk computes, bit for bit.
struct piece_cache_t {
  // What the pieces were built from.
  coaster_segment_t segments[2];
  i32 piece_lengths[6];
  i32 turn_steps[3];
  f32 origin[2];
  f32 base_distance;
  f32 w;
  u32 active[2];
  u32 active_count;
  // Stays 0 until the first build, so that a zeroed cache does not pass for a current one.
  u8 built;

  u32 count;
  u32 second_first;         // the first piece of the second slot
  f32 second_start[3];      // where the walk enters the second slot: x, y and the distance there
  u8 has_second;
  f32 start[2 * COASTER_PIECES_MAX][2];
  f32 end[2 * COASTER_PIECES_MAX][2];
  f32 reached[2 * COASTER_PIECES_MAX];  // the running distance at the piece's end
};
piece_cache_t s_pieces;

// Compares the inputs themselves instead of keeping a dirty flag, so a write to s_coaster is
// noticed at the next look-up wherever it was made. A new input to the walk has to be added both
// here and in cache_build, or look-ups go on using old points.
bool cache_current() {
  const piece_cache_t& c = s_pieces;
  if (!c.built || c.w != s_coaster.piece_w || c.base_distance != s_coaster.base_distance ||
      c.origin[0] != s_coaster.origin[0] || c.origin[1] != s_coaster.origin[1] ||
      c.active_count != s_coaster.active_count || memcmp(c.active, s_coaster.active, sizeof c.active) != 0 ||
      memcmp(c.piece_lengths, s_coaster.piece_lengths, sizeof c.piece_lengths) != 0 ||
      memcmp(c.turn_steps, s_coaster.turn_steps, sizeof c.turn_steps) != 0) {
    return false;
  }
  const u32 slots = c.active_count < 2 ? c.active_count : 2;
  for (u32 i = 0; i < slots; ++i) {
    const u32 index = c.active[i];
    // An index out of range has no segment to compare. cache_build skips it as well, and the index
    // itself was compared above.
    if (index < COASTER_SEGMENT_CAPACITY &&
        memcmp(&c.segments[i], &s_coaster.segments[index], sizeof(coaster_segment_t)) != 0) {
      return false;
    }
  }
  return true;
}

// Does the same walk as track_draw with the same arithmetic. If one changes the other must follow,
// or the points looked up leave the drawn rails.
void cache_build() {
  piece_cache_t& c = s_pieces;
  memcpy(c.piece_lengths, s_coaster.piece_lengths, sizeof c.piece_lengths);
  memcpy(c.turn_steps, s_coaster.turn_steps, sizeof c.turn_steps);
  memcpy(c.origin, s_coaster.origin, sizeof c.origin);
  memcpy(c.active, s_coaster.active, sizeof c.active);
  c.base_distance = s_coaster.base_distance;
  c.w = s_coaster.piece_w;
  c.active_count = s_coaster.active_count;
  c.count = 0;
  c.has_second = 0;
  c.built = 1;
  const f32 w = s_coaster.piece_w;
  walker_t k = {s_coaster.origin[0], s_coaster.origin[1], 0.0f};
  f32 s = s_coaster.base_distance;
  const u32 slots = s_coaster.active_count < 2 ? s_coaster.active_count : 2;
  for (u32 slot = 0; slot < slots; ++slot) {
    // Taken before the slot's index is tested, so the entry point is recorded even if the second
    // slot turns out to hold no valid segment.
    if (slot == 1) {
      c.second_first = c.count;
      c.second_start[0] = k.x, c.second_start[1] = k.y, c.second_start[2] = s;
      c.has_second = 1;
    }
    const u32 index = s_coaster.active[slot];
    if (index >= COASTER_SEGMENT_CAPACITY) continue;
    const coaster_segment_t* seg = &s_coaster.segments[index];
    c.segments[slot] = *seg;
    const u32 entries = seg->entry_count < COASTER_SEGMENT_ENTRIES ? seg->entry_count : COASTER_SEGMENT_ENTRIES;
    for (u32 e = 0; e < entries; ++e) {
      const i32 entry = seg->entries[e];
      const u32 pieces = coaster_entry_pieces(entry);
      const f32 turn = (f32)coaster_entry_turn(entry);
      // At the cap the remaining pieces are dropped and the walker stays put, which keeps the
      // arrays in bounds.
      for (u32 j = 0; j < pieces && c.count < 2 * COASTER_PIECES_MAX; ++j) {
        f32 ex, ey;
        piece_end(&k, w, &ex, &ey);
        s += w;
        c.start[c.count][0] = k.x, c.start[c.count][1] = k.y;
        c.end[c.count][0] = ex, c.end[c.count][1] = ey;
        c.reached[c.count] = s;
        ++c.count;
        k.x = ex;
        k.y = ey;
        // The turn comes after the piece, so the first piece of a curve still runs along the old
        // heading.
        k.angle += turn;
      }
    }
  }
}

}  // namespace

// A look-up also has a side effect: it stores the start of the second slot, which
// coaster_track_supply later takes as the new origin. One must therefore happen after the second
// slot is filled and before the next shift. A distance past the last piece returns zeros with
// COASTER_SLOT_NONE.
coaster_point_t coaster_track_point_at(f32 d) {
  coaster_point_t out = {0.0f, 0.0f, 0.0f, COASTER_SLOT_NONE};
  if (!cache_current()) cache_build();
  const piece_cache_t& c = s_pieces;
  // The first piece whose end reaches d: the running distance only grows.
  u32 lo = 0, hi = c.count;
  // With ends at 10, 20 and 30, a d of 20 stops at index 1 and 20.5 at index 2; 31 leaves lo at 3,
  // the count, which means not found.
  while (lo < hi) {
    const u32 mid = lo + (hi - lo) / 2;
    if (c.reached[mid] >= d) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  const bool found = lo < c.count;
  // The walk records where it entered the second slot whenever it got that far.
  if (c.has_second && (!found || lo >= c.second_first)) {
    s_coaster.next_origin[0] = c.second_start[0];
    s_coaster.next_origin[1] = c.second_start[1];
    s_coaster.next_base_distance = c.second_start[2];
  }
  if (!found) return out;
  const f32 sx = c.start[lo][0], sy = c.start[lo][1];
  // atan2f looks back from the piece's end to its start, and adding 180 makes that the travel
  // direction in 0 to 360. Level track gives 180 + 180 = 360, not 0; a heading of -45 gives 135 +
  // 180 = 315.
  const f32 dir = atan2f(sy - c.end[lo][1], sx - c.end[lo][0]) * 57.295776f + 180.0f;
  const f32 back = (dir + 180.0f) * DEG;
  const f32 s = c.reached[lo];
  out.x = sx + (s - d) * cosf(back);
  out.y = sy + (s - d) * sinf(back);
  out.angle = dir;
  out.slot = c.has_second && lo >= c.second_first ? 1 : 0;
  return out;
}

void coaster_track_supply() {
  u32 index;
  if (s_coaster.final_segment) {
    index = COASTER_SEGMENT_TUNNEL;
  } else {
    const u32 r = (u32)game_rand() & GAME_RNG_MASK;
    // Before the eye phase only segments 2 to 4 can come; afterwards 0 and 1, which hold the
    // sharper 3-degree turns, join them. An r of 7 gives 2 + 1 = 3 before and 2 after. The tunnel
    // and start segments are outside both ranges.
    index = s_coaster.phase.phase < COASTER_PHASE_EYE ? 2 + r % 3 : r % 5;
  }
  if (s_coaster.active_count < 2) {
    s_coaster.active[s_coaster.active_count++] = index;
    return;
  }
  // The old second segment becomes the first, so the walk must now begin where it used to enter
  // that segment, at the same running distance. Distances already handed out then keep their
  // meaning.
  s_coaster.active[0] = s_coaster.active[1];
  s_coaster.active[1] = index;
  s_coaster.origin[0] = s_coaster.next_origin[0];
  s_coaster.origin[1] = s_coaster.next_origin[1];
  s_coaster.base_distance = s_coaster.next_base_distance;
}

// Only track_0 is checked here. draw_piece leaves out a rail whose sprite slot is null.
bool coaster_track_sprite_usable() {
  const sprite_t* s = sprite_find_by_name("props/rollercoaster/track_0");
  if (s && s->source_width > 0 && s->source_height > 0) return true;
  LOG_ERROR(g_log_game, "level %d: the track sprite \"props/rollercoaster/track_0\" is missing or empty; the level is "
                        "refused", COASTER_LEVEL);
  return false;
}

namespace {

// The tunnel entrance ends the ride once the camera reaches it.
void tunnel_entrance(f32 x) {
  // Clearing camera_follows below makes this happen once, although the draw calls it each tick
  // while the tunnel is in an active slot.
  if (s_coaster.camera_follows && s_camera.pos.x >= x) {
    for (coaster_rider_t& r : s_coaster.riders) r.laser_ticks = 0;
    if (s_coaster.laser_voice) sound_stop(s_coaster.laser_voice);
    s_coaster.laser_voice = 0;
    s_coaster.camera_follows = 0;
    s_coaster.end_state = 1;
    s_coaster.end_timer = 0;
  }
}

void draw_tunnel(f32 x, bool mirrored) {
  static const char* const names[2] = {"props/rollercoaster/tunnel_background",
                                       "props/rollercoaster/tunnel_foreground"};
  static const u16 depths[2] = {DEPTH_TUNNEL_BACK, DEPTH_TUNNEL_FRONT};
  for (u32 i = 0; i < 2; ++i) {
    const sprite_t* s = sprite_find_by_name(names[i]);
    if (!s) continue;
    const f32 w = floorf((f32)s->source_width), h = floorf((f32)s->source_height);
    if (mirrored) {
      // The mirrored picture is placed by its own width and ignores x, while the plain one moves
      // with the walk, 264 beyond it.
      draw_sprite(QUEUE_WORLD, s, MATERIAL, depths[i], (f32)s->source_width, TUNNEL_Y, 0.0f, h, 0.0f, 1.0f, 1.0f, 1, 0,
                  0xFFFFFFFF);
    } else {
      draw_sprite(QUEUE_WORLD, s, MATERIAL, depths[i], x + TUNNEL_ENTRANCE_X, TUNNEL_Y, w, h, 0.0f, 1.0f, 1.0f, 0, 0,
                  0xFFFFFFFF);
    }
  }
}

void draw_piece(u32 j, const f32 prev_outer[2], const f32 outer[2], const f32 rail[2], const f32 prev_rail[2],
                u32 colour) {
  // j starts again at 0 for each entry, so pieces 0 to 8 take TRACK_0, then 2, 1, 2, 1, 2, 1, 2
  // and TRACK_0 again.
  const u32 front = j % 8 == 0 ? TRACK_0 : j % 2 == 0 ? TRACK_1 : TRACK_2;
  const u32 rear = front == TRACK_0 ? TRACK_REAR_0 : front == TRACK_1 ? TRACK_REAR_1 : TRACK_REAR_2;
  // The left edge reuses the two corners the previous piece ended on, so that pieces meet without
  // a gap in curves.
  vertex2d_t v[4] = {
      {prev_outer[0], prev_outer[1], 0.0f, 0.0f, 1.0f, colour},
      {outer[0], outer[1], 0.0f, 1.0f, 1.0f, colour},
      {rail[0], rail[1], 0.0f, 1.0f, 0.0f, colour},
      {prev_rail[0], prev_rail[1], 0.0f, 0.0f, 0.0f, colour},
  };
  if (s_coaster.track_sprites[front]) draw_sprite_vertices(QUEUE_WORLD, s_coaster.track_sprites[front], MATERIAL,
                                                           DEPTH_RAIL, v);
  const f32 ox = REAR_OFFSET * cosf(s_coaster.rear_angle * DEG), oy = REAR_OFFSET * sinf(s_coaster.rear_angle * DEG);
  for (vertex2d_t& x : v) x.x += ox, x.y += oy;
  if (s_coaster.track_sprites[rear]) draw_sprite_vertices(QUEUE_WORLD, s_coaster.track_sprites[rear], MATERIAL,
                                                          DEPTH_REAR_RAIL, v);
}

// More than a drawing routine: the end of the ride is detected in this walk, through
// tunnel_entrance, so leaving out the draw for a tick also leaves out that test.
void track_draw(u32 colour) {
  if (s_coaster.active_count == 0) return;
  const f32 w = s_coaster.piece_w, h = s_coaster.piece_h;
  walker_t k = {s_coaster.origin[0], s_coaster.origin[1], 0.0f};
  f32 prev_outer[2] = {s_coaster.origin[0], s_coaster.origin[1] + h};
  bool first = true;
  const u32 slots = s_coaster.active_count < 2 ? s_coaster.active_count : 2;
  for (u32 slot = 0; slot < slots; ++slot) {
    const u32 index = s_coaster.active[slot];
    if (index >= COASTER_SEGMENT_CAPACITY) continue;
    const coaster_segment_t* seg = &s_coaster.segments[index];
    const u32 entries = seg->entry_count < COASTER_SEGMENT_ENTRIES ? seg->entry_count : COASTER_SEGMENT_ENTRIES;
    for (u32 e = 0; e < entries; ++e) {
      const i32 entry = seg->entries[e];
      // Handled before the entry's own pieces are walked, so k.x is still the point where the
      // tunnel entry begins.
      if (entry == COASTER_CODE_TUNNEL_ENTRANCE) {
        tunnel_entrance(k.x);
        draw_tunnel(k.x, false);
      } else if (entry == COASTER_CODE_TUNNEL_EXIT) {
        draw_tunnel(k.x, true);
      }
      const u32 pieces = coaster_entry_pieces(entry);
      const f32 turn = (f32)coaster_entry_turn(entry);
      for (u32 j = 0; j < pieces; ++j) {
        f32 rail[2];
        piece_end(&k, w, &rail[0], &rail[1]);
        f32 outer[2];
        // The first piece lies at angle 0, where the general formula below gives this same corner
        // apart from rounding.
        if (first) {
          outer[0] = s_coaster.origin[0] + w;
          outer[1] = s_coaster.origin[1] + h;
          first = false;
        } else {
          // The outer corner lies h away at a right angle to the piece, using the angle before the
          // piece's turn is added.
          outer[0] = rail[0] + h * cosf((k.angle + 90.0f) * DEG);
          outer[1] = rail[1] + h * sinf((k.angle + 90.0f) * DEG);
        }
        const f32 prev_rail[2] = {k.x, k.y};
        draw_piece(j, prev_outer, outer, rail, prev_rail, colour);
        prev_outer[0] = outer[0];
        prev_outer[1] = outer[1];
        k.x = rail[0];
        k.y = rail[1];
        k.angle += turn;
      }
    }
  }
}

}  // namespace

void coaster_track_update(prop_t* p) {
  if (p->frames_alive == 0) {
    s_coaster.track_prop = p->handle_word;
    coaster_stage_init();
  }
  if (!s_coaster_active) return;  // a refused track sets nothing up
  // The prop's colour reaches the rails only; the tunnel pictures are drawn with 0xFFFFFFFF.
  track_draw(p->actor.colour);
}
