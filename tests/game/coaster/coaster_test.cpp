// The rollercoaster stage: the track's segments and its point look-up, the
// carts' pace and angle, the seating of riders by hero colour, the crosshair
// words of the vehicle mode, and level 7 ridden through the running game.
#include <math.h>
#include <string.h>

#include <vector>

#include "../level/level_fixture.h"
#include "coaster/coaster.h"
#include "draw/draw.h"
#include "render2d/render_list.h"
#include "input/input.h"
#include "sound/sound.h"
#include "state/game_serialize.h"
#include "state/record_streams.h"
#include "state/state_sections.h"
#include "state/state_stream.h"
#include "coaster_section.h"

namespace {

// Gives the tests two starting points. track_at builds bare track geometry with known numbers and
// runs no tick, so expected points can be worked out by hand. enter_coaster goes through the real
// mode change, so the carts, camera, pools and sounds exist as well. Both write to the global
// s_coaster, so each test calls the one it needs first.
class Coaster : public LevelFile {
 public:
  // The block as the set-up leaves the track, with 16 x 8 pieces from `origin`.
  static void track_at(f32 x, f32 y) {
    coaster_track_tables_init();
    coaster_segments_build();
    s_coaster.piece_w = 16.0f;
    s_coaster.piece_h = 8.0f;
    s_coaster.origin[0] = x;
    s_coaster.origin[1] = y;
    // Distance along the track is counted from the origin. With 16 pixel pieces, the start
    // segment's 20 pieces cover 0 to 320 in slot 0, and segment 0's 580 pieces cover 320 to 9600
    // in slot 1.
    s_coaster.base_distance = s_coaster.next_base_distance = 0.0f;
    s_coaster.active[0] = COASTER_SEGMENT_START;
    s_coaster.active[1] = 0;
    s_coaster.active_count = 2;
    s_coaster.final_segment = 0;
  }

  // The player joins before the mode change, so the level's set-up finds someone to seat. Colour 1
  // means this player's rider state is s_coaster.riders[1], although the player slot is 0; later
  // tests depend on that difference.
  static void enter_coaster() {
    players_reset();
    join(0, PLAYER_DEVICE_KEYBOARD, 1);  // blue: cart 0
    s_game.player_input_active = 1;
    game_set_mode(GAME_MODE_BRAWLER, COASTER_LEVEL, TRANSITION_INSTANT, 0);
    harness_ticks(2);
  }
};

TEST_F(Coaster, TheSevenSegmentsCountTheirPieces) {
  track_at(0.0f, 0.0f);
  const u32 expected[COASTER_SEGMENTS_BUILT] = {580, 330, 230, 280, 100, 135, 20};
  ASSERT_EQ(s_coaster.segment_count, COASTER_SEGMENTS_BUILT);
  for (u32 i = 0; i < COASTER_SEGMENTS_BUILT; ++i) {
    EXPECT_EQ(coaster_segment_length(&s_coaster.segments[i]), expected[i]) << "segment " << i;
    EXPECT_EQ(s_coaster.segments[i].piece_count, expected[i]);
  }
  // Every piece code by its pieces and turn.
  const i32 pieces[11] = {15, 15, 120, 45, 45, 360, 9, 9, 72, 10, 10};
  // The turn is in degrees for each piece, so a code's total is pieces times turn. Code -2 gives
  // 15 * 3 = 45 degrees, code -3 gives 120 * -3 = -360, a full loop, and codes -10 and -11 run
  // straight. A code maps to index -code - 1, so -1 reads entry 0 and -11 entry 10.
  const i32 turns[11] = {-3, 3, -3, -1, 1, -1, -5, 5, -5, 0, 0};
  for (i32 code = -1; code >= -11; --code) {
    EXPECT_EQ(coaster_entry_pieces(code), (u32)pieces[-code - 1]) << code;
    EXPECT_EQ(coaster_entry_turn(code), turns[-code - 1]) << code;
  }
}

TEST_F(Coaster, APointBehindTheOriginLiesOnTheFirstPiecesExtension) {
  track_at(100.0f, 235.0f);
  // A negative distance extends the first piece backwards instead of failing. The expected x is
  // 100 - 16 - 480 = -396, one piece width further back than the distance alone gives. The level
  // heading comes back as 360, not 0, so callers must not compare it with 0.
  const coaster_point_t p = coaster_track_point_at(-480.0f);
  EXPECT_EQ(p.slot, 0u);
  EXPECT_FLOAT_EQ(p.angle, 360.0f);
  EXPECT_NEAR(p.x, 100.0f - 16.0f - 480.0f, 1e-3f);
  EXPECT_NEAR(p.y, 235.0f, 1e-3f);
  // The start segment's 20 pieces, then segment 0: distance 400 lies in the second slot.
  const coaster_point_t q = coaster_track_point_at(400.0f);
  EXPECT_EQ(q.slot, 1u);
  // The look-up also leaves the second slot's start in the shared state: track_at set
  // next_base_distance to 0, and here it is 20 * 16 = 320. Distance 400 is therefore 80 pixels, or
  // five pieces, into segment 0.
  EXPECT_NEAR(s_coaster.next_origin[0], 100.0f + 20.0f * 16.0f, 1e-3f);
  EXPECT_FLOAT_EQ(s_coaster.next_base_distance, 320.0f);
  // Beyond both segments: slot 2 at (0, 0).
  const coaster_point_t far = coaster_track_point_at(1e7f);
  // Past the end, the coordinates are plain zeros, so only the slot tells a caller that no point
  // was found.
  EXPECT_EQ(far.slot, (u32)COASTER_SLOT_NONE);
  EXPECT_EQ(far.x, 0.0f);
  EXPECT_EQ(far.y, 0.0f);
}

TEST_F(Coaster, APiecePointingDownTheScreenHasDirectionNinety) {
  track_at(0.0f, 0.0f);
  // The built segments use indices 0 to 6, so 7 is free for a hand-made one. Negative entries are
  // piece codes and positive ones are runs of straight pieces. The two curves take 15 pieces each,
  // so piece 32 falls in the straight run of five, after 45 + 45 = 90 degrees of turning.
  coaster_segment_t& s = s_coaster.segments[7];
  s = {};
  s.entries[0] = -2, s.entries[1] = -2, s.entries[2] = 5;  // two +45 curves, then down the screen
  s.entry_count = 3;
  s_coaster.active[0] = 7;
  s_coaster.active_count = 1;
  const coaster_point_t p = coaster_track_point_at(16.0f * 32.0f);
  EXPECT_EQ(p.slot, 0u);
  EXPECT_NEAR(p.angle, 90.0f, 1e-3f);
}

TEST_F(Coaster, DroppingTheFirstSegmentMovesNoPoint) {
  track_at(0.0f, 235.0f);
  const f32 d = 5000.0f;  // inside segment 0, the second slot
  const coaster_point_t before = coaster_track_point_at(d);
  ASSERT_EQ(before.slot, 1u);
  // A final segment of 1 makes the supply step append the tunnel, so the new second slot is known
  // in advance.
  s_coaster.final_segment = 1;
  // Supplying drops slot 0, moves slot 1 down and fills the free slot. The origin and base
  // distance must move on together with the slots: the carts keep their distance along the whole
  // ride, and a mismatch would make them jump on the track.
  coaster_track_supply();
  EXPECT_EQ(s_coaster.active[0], 0u);
  EXPECT_EQ(s_coaster.active[1], (u32)COASTER_SEGMENT_TUNNEL);
  const coaster_point_t after = coaster_track_point_at(d);
  EXPECT_EQ(after.slot, 0u);
  EXPECT_NEAR(after.x, before.x, 1e-2f);
  EXPECT_NEAR(after.y, before.y, 1e-2f);
  EXPECT_NEAR(after.angle, before.angle, 1e-3f);
}

// Negative angles climb and positive ones descend. At 45 degrees, climbing costs 0.1 * sin(45) =
// 0.0707 and descending gains 0.15 * sin(45) = 0.1061. The gentle 10 degree climb costs only half
// the usual rate. The result is held between 2 and 10, so 2.01 going straight up stops at 2
// instead of 1.91.
TEST_F(Coaster, ThePaceClampsAtTenAndFollowsTheSlope) {
  EXPECT_EQ(coaster_pace(15.0f, 0.0f), 10.0f) << "the spawn speed clamps on the first tick";
  EXPECT_EQ(coaster_pace(10.0f, 0.0f), 10.0f);
  EXPECT_NEAR(coaster_pace(10.0f, -45.0f), 10.0f - 0.0707107f, 1e-5f) << "uphill";
  EXPECT_NEAR(coaster_pace(5.0f, 45.0f), 5.0f + 0.1060660f, 1e-5f) << "downhill";
  EXPECT_NEAR(coaster_pace(5.0f, -10.0f), 5.0f - 0.5f * 0.1f * sinf(10.0f * 0.017453292f), 1e-6f) << "gentle uphill";
  EXPECT_EQ(coaster_pace(2.01f, -90.0f), 2.0f);
}

TEST_F(Coaster, TheAngleEasesTheShortWayAndSnaps) {
  // Each step covers a quarter of the remaining turn, here 40 / 4 = 10. From 10 to 350 the short
  // way is -20, so the step is -5.
  EXPECT_EQ(coaster_ease_angle(0.0f, 40.0f), 10.0f);
  EXPECT_EQ(coaster_ease_angle(10.0f, 350.0f), 5.0f) << "through zero, not round the circle";
  EXPECT_EQ(coaster_ease_angle(0.7f, 0.2f), 0.2f) << "within the same whole degree it snaps";
  // The gap is measured between whole degrees: 359 to 0 is one degree across the wrap, so the step
  // is 0.25. The exact gap of 0.7 would have given 359.675.
  EXPECT_EQ(coaster_ease_angle(359.5f, 0.2f), 359.75f) << "a whole degree apart it still eases";
  EXPECT_FALSE(coaster_upside_down(90.0f));
  EXPECT_TRUE(coaster_upside_down(180.0f));
  // Negative angles wrap before the test: -120 is 240 and counts as upside down, while -300 is 60
  // and does not.
  EXPECT_TRUE(coaster_upside_down(-120.0f));
  EXPECT_FALSE(coaster_upside_down(-300.0f));
}

TEST_F(Coaster, TheQuotaGrowsWithThePlayers) {
  // The figures lie on a straight line from 16 for one player to 50 for six, rounded to the
  // nearest whole number: two players give 16 + 6.8 = 22.8, so 23. Entry 0 only fills the array,
  // as the loop starts at 1.
  const i32 quota[7] = {0, 16, 23, 30, 36, 43, 50};
  for (u32 n = 1; n <= 6; ++n) EXPECT_EQ(coaster_grell_quota(n), quota[n]) << n << " players";
}

TEST_F(Coaster, PlayersAreSeatedByColour) {
  players_reset();
  join(0, PLAYER_DEVICE_KEYBOARD, 1);  // blue
  join(1, 0, 0);                       // red
  join(2, 1, 3);                       // pink, out of health
  s_players[2].health = 0.0f;
  s_coaster.seated_count = 0;
  // seat_slot is indexed by colour and holds a player slot. Slot 0 is a real player, so an empty
  // seat has to be -1.
  for (i32& seat : s_coaster.seat_slot) seat = -1;
  coaster_seat_players();
  EXPECT_EQ(s_players[0].hero, 1u);
  EXPECT_EQ(s_players[1].hero, 3u);
  // A player without health is passed over: hero stays 0, which means not riding, and the pink
  // seat stays empty. For those seated, hero is not simply the cart plus one: blue in cart 0 gets
  // 1 and red in cart 1 gets 3.
  EXPECT_EQ(s_players[2].hero, 0u);
  EXPECT_EQ(s_coaster.seat_slot[1], 0);
  EXPECT_EQ(s_coaster.seat_slot[0], 1);
  EXPECT_EQ(s_coaster.seat_slot[3], -1);
  EXPECT_EQ(s_coaster.seated_count, 2u);
  EXPECT_EQ(coaster_cart_of_colour(1), 0u);
  EXPECT_EQ(coaster_cart_of_colour(0), 1u);
  EXPECT_EQ(coaster_cart_of_colour(5), 2u);
  // The argument is a player slot, not a colour: releasing slot 1 empties seat_slot[0], the red
  // seat.
  coaster_seat_release(1);
  EXPECT_EQ(s_coaster.seat_slot[0], -1);
  EXPECT_EQ(s_coaster.seated_count, 1u);
}

TEST_F(Coaster, CrosshairWordsOutsideTheSlotsAreTheCentre) {
  players_reset();
  join(0, PLAYER_DEVICE_KEYBOARD, 4);
  s_coaster.riders[4].crosshair[0] = 100.0f;
  s_coaster.riders[4].crosshair[1] = 50.0f;
  const u64 w = coaster_rider_get(0);
  f32 x, y;
  // The word packs two floats by their bits, x in the low half and y in the high half. They are
  // copied with memcpy because a numeric cast would convert the bits as an integer instead of
  // reinterpreting them.
  const u32 lo = (u32)w, hi = (u32)(w >> 32);
  memcpy(&x, &lo, 4);
  memcpy(&y, &hi, 4);
  EXPECT_EQ(x, 100.0f);
  EXPECT_EQ(y, 50.0f);
  const u64 centre = coaster_rider_get(9);
  const u32 clo = (u32)centre, chi = (u32)(centre >> 32);
  memcpy(&x, &clo, 4);
  memcpy(&y, &chi, 4);
  EXPECT_EQ(x, 240.0f);
  EXPECT_EQ(y, 135.0f);
  // The whole block is compared, so a set with a bad slot that wrote anywhere in it would show,
  // not just one that touched a crosshair.
  const coaster_t before = s_coaster;
  coaster_rider_set(9, w);
  coaster_rider_set(-1, w);
  EXPECT_EQ(memcmp(&before, &s_coaster, sizeof before), 0);
  coaster_rider_set(0, centre);
  EXPECT_EQ(s_coaster.riders[4].crosshair[0], 240.0f);
  EXPECT_NE(coaster_mega_shot_sprite(0), nullptr);
  EXPECT_EQ(coaster_mega_shot_sprite(6), nullptr);
}

TEST_F(Coaster, LevelSevenSetsTheStageUpAndTheTrainRuns) {
  enter_coaster();
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  ASSERT_EQ(s_game.brawler_level, COASTER_LEVEL);
  ASSERT_TRUE(s_coaster_active);
  EXPECT_EQ(s_hero_pool.count, 0u) << "no hero walks on this stage";
  EXPECT_EQ(s_players[0].hero, 1u) << "blue's seat";
  EXPECT_EQ(s_coaster.seated_count, 1u);
  EXPECT_EQ(s_coaster.phase.grell_quota, 16);
  EXPECT_TRUE(s_camera.coaster && s_camera.scroll_back);
  for (u32 i = 0; i < COASTER_CARTS; ++i) ASSERT_NE(coaster_cart(i), nullptr) << "cart " << i;
  const coaster_cart_data_t d0 = coaster_cart_data(coaster_cart(0));
  EXPECT_EQ(d0.speed, 10.0f) << "the first tick clamps the spawn speed";
  const f32 camera_x = s_camera.pos.x;
  harness_ticks(60);
  const coaster_cart_data_t d1 = coaster_cart_data(coaster_cart(0));
  EXPECT_GT(d1.distance, d0.distance + 60.0f * 2.7f);
  // The gaps are compared exactly: the train must stay rigid at 125 between carts, even where the
  // carts are on different slopes.
  EXPECT_EQ(coaster_cart_data(coaster_cart(1)).distance, d1.distance + 125.0f);
  EXPECT_EQ(coaster_cart_data(coaster_cart(2)).distance, d1.distance + 250.0f);
  EXPECT_GT(s_camera.pos.x, camera_x) << "cart 0 drives the camera";
  // The crosshair follows the direction keys and stays in its box.
  harness_key(INPUT_KEY_LEFT, true);
  // These 100 ticks serve two checks. They hold the crosshair against its left limit of 20, and
  // together with the 62 ticks already run they carry the stage past its 120 tick intro.
  harness_ticks(100);
  harness_key(INPUT_KEY_LEFT, false);
  EXPECT_EQ(s_coaster.riders[1].crosshair[0], 20.0f);
  EXPECT_EQ(s_coaster.phase.phase, (u32)COASTER_PHASE_BALLOONS) << "the intro ends after 120 ticks";
}

TEST_F(Coaster, TheTrainRidesThroughLoopsAndNewSegments) {
  enter_coaster();
  ASSERT_TRUE(s_coaster_active);
  bool upside_down = false, supplied = false;
  const u32 first = s_coaster.active[0];
  for (i32 t = 0; t < 2400; ++t) {
    harness_ticks(1);
    // Both flags only ever turn on, because a cart is upside down for just part of a loop and a
    // check after the last tick could miss it.
    for (u32 i = 0; i < COASTER_CARTS; ++i) upside_down |= coaster_cart_data(coaster_cart(i)).upside_down != 0;
    supplied |= s_coaster.active[0] != first;
  }
  EXPECT_TRUE(upside_down) << "segment 0's loop turns the carts over";
  EXPECT_TRUE(supplied);
  EXPECT_EQ(s_coaster.active_count, 2u);
  EXPECT_GE(s_coaster.active[1], 2u);
  EXPECT_LE(s_coaster.active[1], 4u) << "before the eye fight, segments 2 to 4";
}

TEST_F(Coaster, TheTunnelSwitchesToTheVehicleModeSixtyTicksLater) {
  enter_coaster();
  ASSERT_TRUE(s_coaster_active);
  s_coaster.final_segment = 1;
  i32 reached = 0;
  while (s_coaster.end_state != 1 && reached < 6000) harness_ticks(1), ++reached;
  ASSERT_EQ(s_coaster.end_state, 1u);
  EXPECT_FALSE(s_coaster.camera_follows);
  // Each check comes before its tick, so it covers the states from 0 to 59 ticks after the tunnel
  // is reached. The transition must then be active once 61 ticks have run.
  for (i32 t = 0; t < 60; ++t) {
    EXPECT_FALSE(s_game.transition_active) << "tick " << t;
    harness_ticks(1);
  }
  harness_ticks(1);
  EXPECT_TRUE(s_game.transition_active);
  EXPECT_EQ(s_game.transition_to_mode, (u32)GAME_MODE_VEHICLE);
  EXPECT_EQ(s_game.transition_to_arg, 28);
}

TEST_F(Coaster, ALevelSevenWithoutATrackIsRefused) {
  write_level(COASTER_LEVEL, R"({"players": {"enabled": false}})");
  enter_coaster();
  EXPECT_FALSE(s_coaster_active);
  EXPECT_EQ(s_coaster.seated_count, 0u);
  harness_ticks(80);
  EXPECT_TRUE(s_game.mode == GAME_MODE_MAIN_MENU || s_game.transition_to_mode == GAME_MODE_MAIN_MENU);
  // The checks above are EXPECTs, which carry on after a failure, so this removal still runs. A
  // failed ASSERT would return from the test first and leave the file behind.
  remove(overlay().path("levels/level_rollercoaster.json").c_str());
}

u32 live_bullets() {
  const i32 type = prop_type_find("vigilor_bullet");
  u32 n = 0;
  s_prop_pool.walk([&](prop_t* p) { n += p->type_index == type; });
  return n;
}

// One rider tick of slot 0 with attack held (pressed on the first), outside the game tick.
void hold_attack(u32 tick) {
  s_players[0].held[PLAYER_ACTION_X] = 1;
  // Only the first tick counts as a press, so the later shots must come from the button being
  // held. Calling the rider update directly leaves out the rest of the game tick, so bullets
  // already fired do not age and a rise in the count marks a new shot.
  s_players[0].pressed[PLAYER_ACTION_X] = tick == 0;
  s_players[0].pressed[PLAYER_ACTION_Y] = 0;
  coaster_rider_update(0);
}

TEST_F(Coaster, HoldingAttackFiresEveryElevenTicks) {
  enter_coaster();
  ASSERT_TRUE(s_coaster_active);
  std::vector<u32> shots;
  for (u32 t = 0; t < 40; ++t) {
    const u32 before = live_bullets();
    hold_attack(t);
    if (live_bullets() > before) shots.push_back(t);
  }
  EXPECT_EQ(shots, (std::vector<u32>{0, 11, 22, 33}));
  EXPECT_EQ(s_coaster.riders[1].laser_ticks, 0);
}

TEST_F(Coaster, TheLaserNeedsAFullMeterAndFiresEveryFifthFrame) {
  enter_coaster();
  ASSERT_TRUE(s_coaster_active);
  s_players[0].super = 199.0f;
  s_players[0].pressed[PLAYER_ACTION_Y] = 1;
  coaster_rider_update(0);
  EXPECT_EQ(s_coaster.riders[1].laser_ticks, 0) << "199 is not enough";
  EXPECT_EQ(s_players[0].super, 199.0f);
  s_players[0].super = 200.0f;
  const u32 used = s_players[0].stats_level.supers_used;
  coaster_rider_update(0);
  // The laser starts at 360 ticks and loses one in the same update. Starting it spends the whole
  // meter, and 199 a moment earlier changed nothing.
  EXPECT_EQ(s_coaster.riders[1].laser_ticks, 359) << "started, and counted down in the same tick";
  EXPECT_EQ(s_players[0].super, 0.0f);
  EXPECT_EQ(s_players[0].stats_level.supers_used, used + 1);
  s_players[0].pressed[PLAYER_ACTION_Y] = 0;
  u32 instant = 0;
  for (u32 t = 0; t < 20; ++t) {
    // The frame counter is advanced by hand because the rider update is called outside the game
    // tick. The instant bullets follow every fifth frame, and 20 frames in a row hold exactly four
    // of those wherever the count begins.
    ++s_game.frame;
    const u32 before = live_bullets();
    coaster_rider_update(0);
    instant += live_bullets() - before;
  }
  EXPECT_EQ(instant, 4u) << "one instant bullet every fifth frame";
  harness_ticks(1);
  EXPECT_NE(s_coaster.laser_voice, 0u) << "the laser's loop plays while it runs";
}

TEST_F(Coaster, ABulletFliesTowardsTheCrosshairAndGoesOnItsTenthTick) {
  enter_coaster();
  ASSERT_TRUE(s_coaster_active);
  const u32 before = live_bullets();
  coaster_bullet_spawn(100.0f, 200.0f, 1, 0, 1.0f, 0.4f, 0);
  ASSERT_EQ(live_bullets(), before + 1);
  prop_t* bullet = nullptr;
  const i32 type = prop_type_find("vigilor_bullet");
  // Bullets of the same type may already be alive, so the new one is picked out by its age of
  // zero.
  s_prop_pool.walk([&](prop_t* p) { if (p->type_index == type && p->frames_alive == 0) bullet = p; });
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(bullet->actor.queue, 3u);
  EXPECT_EQ(bullet->special_kind, 3u);
  // The handle is kept because the pointer must not be used once the bullet is removed; looking up
  // the handle then gives null.
  const u32 handle = bullet->handle_word;
  harness_ticks(9);
  ASSERT_NE(s_prop_pool.lookup(handle), nullptr) << "in flight for nine ticks";
  harness_ticks(1);
  EXPECT_EQ(s_prop_pool.lookup(handle), nullptr) << "resolved and removed on its tenth";
  // An instant bullet goes on its first tick.
  coaster_bullet_spawn(240.0f, 135.0f, 1, 0, 0.0f, 0.0f, 1);
  EXPECT_EQ(live_bullets(), before + 1);
  harness_ticks(1);
  EXPECT_EQ(live_bullets(), before);
}

TEST_F(Coaster, AHitPaysItsPointsAndMeterAndShowsItsScore) {
  enter_coaster();
  ASSERT_TRUE(s_coaster_active);
  ASSERT_EQ(s_coaster.scores.capacity, (u32)COASTER_SCORE_CAPACITY);
  const u32 score = player_get_level_score(0);
  // A hit adds 4 to the meter: 198 + 4 = 202, held to 200.
  s_players[0].super = 198.0f;
  coaster_award(100.0f, 80.0f, 0, 1, 50, 0);
  EXPECT_EQ(player_get_level_score(0), score + 50);
  EXPECT_EQ(s_players[0].super, 200.0f) << "4 more, held to 200";
  EXPECT_EQ(s_coaster.scores.count, 1u);
  s_players[0].super = 10.0f;
  s_coaster.riders[1].laser_ticks = 5;
  coaster_award(100.0f, 80.0f, 0, 1, 10, 0);
  EXPECT_EQ(s_players[0].super, 10.0f) << "no meter while the laser runs";
  s_coaster.riders[1].laser_ticks = 0;
  // At most 127 scores at a time; a further hit still pays.
  while (s_coaster.scores.count < 127) coaster_score_popup_spawn(1.0f, 1.0f, 1, 0, 0xFFFFFFFF, 1);
  const u32 paid = player_get_level_score(0);
  // With 127 scores on show, the hit gets no new one, but the points are still added. Payment must
  // not depend on finding room in the pool.
  coaster_award(100.0f, 80.0f, 0, 1, 100, 0);
  EXPECT_EQ(s_coaster.scores.count, 127u);
  EXPECT_EQ(player_get_level_score(0), paid + 100);
  // A score is shown 61 times, rising a pixel each.
  s_coaster.scores.clear();
  coaster_score_popup_spawn(50.0f, 100.0f, 10, 0, 0xFF0000FF, 0);
  u32 shown = 0;
  while (s_coaster.scores.count > 0 && shown < 100) coaster_score_popups_update(), ++shown;
  EXPECT_EQ(shown, 61u);
}

TEST_F(Coaster, DamageReachesEveryRiderAndTheLastLifeLeavesTheRide) {
  enter_coaster();
  join(1, 0, 0);
  // The second player joined after the stage was set up, so the riders have to be assigned again
  // before damage can reach both.
  coaster_assign_riders();
  ASSERT_EQ(s_coaster.seated_count, 2u);
  s_players[0].health = 4.0f;
  s_players[1].lives = 0;
  // Five points of damage take this player to exactly 0, which already counts as dead. With no
  // lives left the player is out, while slot 0 goes below zero, pays a life and starts again with
  // full health and an empty meter.
  s_players[1].health = 5.0f;
  s_players[0].super = 50.0f;
  const i32 lives = s_players[0].lives;
  coaster_riders_damage(5.0f);
  EXPECT_EQ(s_players[0].lives, lives - 1) << "a life lost";
  EXPECT_EQ(s_players[0].health, 100.0f);
  EXPECT_EQ(s_players[0].super, 0.0f);
  EXPECT_EQ(s_players[0].hero, 1u) << "still riding";
  EXPECT_TRUE(s_players[1].out) << "no lives left: out of the ride";
  EXPECT_EQ(s_players[1].hero, 0u);
  EXPECT_EQ(s_coaster.seated_count, 1u);
  // Leaving through damage lowers the count and clears hero but keeps the seat entry, unlike
  // coaster_seat_release. A filled seat_slot therefore does not prove that its player is still
  // riding.
  EXPECT_EQ(s_coaster.seat_slot[0], 1) << "the seat entry stays";
}

TEST_F(Coaster, PointsTurnAboutACentre) {
  // A positive angle turns x towards y, which is clockwise on a screen whose y grows downwards.
  // The results are whole numbers, so the tiny remainder of cos(90) must not show.
  const coaster_ipoint_t r = coaster_rotate_point({10, 0}, {0, 0}, 90.0f);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 10);
  const coaster_ipoint_t same = coaster_rotate_point({5, 5}, {5, 5}, 45.0f);
  EXPECT_EQ(same.x, 5);
  EXPECT_EQ(same.y, 5);
}

TEST_F(Coaster, TheBackgroundStripsFollowTheRideAndDrift) {
  enter_coaster();
  ASSERT_TRUE(s_coaster_active);
  ASSERT_EQ(s_background.layer_count, 2);
  render_list_t* backdrop = render_queue_get(1);
  ASSERT_NE(backdrop, nullptr);
  // The list is emptied first so that the count holds only this call's sprites: 1 + 1 + 2 layers *
  // 4 = 10.
  render_list_clear(backdrop);
  const f32 drift = s_background.layers[1].offset[0];
  coaster_backgrounds_draw();
  EXPECT_EQ(backdrop->count, 10u) << "the backdrop, the sky stretched over it and four sprites a layer";
  // Drawing itself moves the sky by half a pixel, with no game tick in between. fmodf keeps the
  // sign of its first argument, so the offset runs from 0 down towards -240 and then starts again
  // at 0.
  EXPECT_FLOAT_EQ(s_background.layers[1].offset[0], fmodf(drift - 0.5f, 240.0f)) << "the sky drifts";
  EXPECT_EQ(s_background.layers[1].offset[1], -210.0f) << "and keeps its height";
  EXPECT_EQ(s_background.layers[0].offset[0], 0.0f) << "the hills in front have no motion";
}

TEST_F(Coaster, SaveLoadSaveGivesTheSameBytesAlongTheRide) {
  enter_coaster();
  ASSERT_TRUE(s_coaster_active);
  // The ticks add up within one ride, so the states are saved 0, 200 and 1,100 ticks after entry.
  for (i32 ticks : {0, 200, 900}) {
    harness_ticks((u32)ticks);
    const std::vector<u8> saved = harness_state_bytes();
    ASSERT_TRUE(game_state_load(saved.data(), (i32)saved.size())) << "after " << ticks;
    EXPECT_EQ(harness_state_bytes(), saved) << "after " << ticks;
  }
}

TEST_F(Coaster, AMidRideLoadEndsWithTheSameHash) {
  enter_coaster();
  harness_key(INPUT_KEY_UP, true);
  harness_ticks(300);
  const std::vector<u8> middle = harness_state_bytes();
  harness_ticks(400);
  const u32 straight = harness_state_hash();
  ASSERT_TRUE(game_state_load(middle.data(), (i32)middle.size()));
  // The up key is still held, so the replay gets the same input as the straight run; releasing it
  // earlier would make the two hashes differ for reasons unrelated to loading.
  harness_ticks(400);
  EXPECT_EQ(harness_state_hash(), straight);
  harness_key(INPUT_KEY_UP, false);
}

// A cart's angle is turned into 0 to 360 by whole turns each tick: one that
// no whole turn changes (huge or infinite) would hold the tick for ever, so
// a state holding one is refused; a cart a turn off loads and rides on.
TEST_F(Coaster, ACartAngleThatWouldTurnForEverIsRefused) {
  enter_coaster();
  ASSERT_TRUE(s_coaster_active);
  harness_ticks(120);
  ASSERT_NE(coaster_cart(2), nullptr);
  const std::vector<u8> good = harness_state_bytes();
  // Near 1e10 neighbouring floats are 1,024 apart, so taking 360 away rounds back to the same
  // value. 721 is an ordinary number that whole turns could bring back, yet it is refused too: the
  // reader keeps a range and does not just ask for a finite angle.
  for (f32 angle : {1e10f, -1e10f, INFINITY, NAN, 721.0f}) {
    SCOPED_TRACE(angle);
    coaster_cart(2)->actor.angle = angle;
    const std::vector<u8> bad = harness_state_bytes();
    ASSERT_TRUE(game_state_load(good.data(), (i32)good.size()));
    // Moving the frame on makes the live state differ from both saved ones. A refused load that
    // had already written something would then show in the comparison below.
    s_game.frame += 1;
    const std::vector<u8> before = harness_state_bytes();
    EXPECT_FALSE(game_state_load(bad.data(), (i32)bad.size()));
    EXPECT_EQ(harness_state_bytes(), before);
  }
  ASSERT_TRUE(game_state_load(good.data(), (i32)good.size()));
  coaster_cart(2)->actor.angle += 360.0f;
  const std::vector<u8> turned = harness_state_bytes();
  ASSERT_TRUE(game_state_load(turned.data(), (i32)turned.size()));
  harness_ticks(240);
  for (u32 i = 0; i < COASTER_CARTS; ++i) {
    const f32 angle = coaster_cart(i)->actor.angle;
    EXPECT_TRUE(angle > -180.0f && angle < 540.0f) << "cart " << i << " at " << angle;
  }
}

TEST_F(Coaster, TheReaderRefusesWhatWouldBreakTheWalk) {
  enter_coaster();
  ASSERT_TRUE(s_coaster_active);
  const std::vector<u8> good = section();
  ASSERT_TRUE(section_reads(good));
  // Offsets in the section: the flag, the score pool, the phase record, the grell, balloon and pie pools
  // (empty), the track prop, twelve sprite hashes, the riders, the finisher (a sprite record and four words), the
  // eyeball pool (empty), the eye as an enemy record with its tendrils, six hit records and eight wave words, then
  // the segments and the walk state.
  ASSERT_EQ(s_coaster.scores.used, 0u) << "the score pool streams its header alone";
  // The sizes of the eye and finisher records are measured by writing them to scratch buffers, so
  // the offsets follow changes to those records. The constants added by hand must be kept in step
  // with the section: the eye's six hit records of 5 bytes and eight words of 4 add 62.
  static u8 eye_bytes[1 << 14];
  state_stream_t eye_stream = state_stream_writer(eye_bytes, (i32)sizeof eye_bytes);
  actor_serialize(&eye_stream, &s_coaster.eye);
  state_sync_anim_player(&eye_stream, &s_coaster.tendrils);
  const size_t eye = (size_t)eye_stream.position + 6 * 5 + 8 * 4;
  static u8 finisher_bytes[256];
  state_stream_t finisher_stream = state_stream_writer(finisher_bytes, (i32)sizeof finisher_bytes);
  state_sync_sprite(&finisher_stream, &s_coaster.finisher_desc);
  const size_t finisher = (size_t)finisher_stream.position + 4 + 4 + 1 + 4;
  // The flag byte and the score pool's 20 byte header put the phase at 21. The segments come after
  // the phase record, three empty pool headers, 8 bytes of track prop, twelve 4 byte hashes, the
  // riders, the finisher, one more pool header and the eye.
  const size_t phase = 1 + 20,
               segments = phase + 20 + 3 * 20 + 8 + 48 + sizeof s_coaster.riders + finisher + 20 + eye;
  // Each of the 16 segments takes 48 bytes: ten 4 byte entries, the entry count at offset 40, and
  // one more word. The two active slots sit in the 8 bytes just before active_count, which is how
  // the last damage below finds them.
  const size_t segment_count = segments + 16 * 48, active_count = segment_count + 4 + 24 + 24 + 8;
  const size_t piece_lengths = segment_count + 4 + 24;
  struct damage_t {
    size_t at;
    i32 value;
    const char* what;
  };
  // Most values are the first one outside their range, so a limit that is off by one is caught. An
  // entry must lie in -11 to -1 or 1 to 1,000, and active slot 7 is one past the seven built
  // segments.
  const damage_t damages[] = {
      {phase, 6, "a phase past the finisher"},
      {segments + 40, 11, "an entry count above 10"},
      {segments, 0, "an entry of 0"},
      {segments, -12, "a piece code below -11"},
      {segments, 1001, "a straight run above 1,000"},
      {segment_count, 17, "a segment count above 16"},
      {piece_lengths, 0, "a piece length of 0"},
      {piece_lengths + 4, 100000, "a piece length that would hang the walk"},
      {active_count, 3, "an active count above 2"},
      {active_count - 8, 7, "an active slot past the segment count"},
  };
  for (const damage_t& d : damages) {
    // Each damage starts from a fresh copy, so a refusal can only come from that one field.
    std::vector<u8> bad = good;
    memcpy(&bad[d.at], &d.value, 4);
    EXPECT_FALSE(section_reads(bad)) << d.what;
  }
  std::vector<u8> bad = good;
  bad[0] = 2;
  EXPECT_FALSE(section_reads(bad)) << "a flag byte above 1";
  bad = good;
  const i32 seat = 6;
  memcpy(&bad[active_count + 4 + 12 + 12], &seat, 4);
  EXPECT_FALSE(section_reads(bad)) << "a seat slot past 5";
}

// The loops' voices end the section as kept voices: an online session's
// virtual voice travels as it is and a load takes it in place of what this
// machine holds (its mixer loop stops; another history's virtual voice is
// forgotten); a mixer voice travels as 0 and a load keeps the one playing
// here. A read refuses anything but 0 or a virtual voice inside the table.
TEST_F(Coaster, TheLoopsVirtualVoicesTravelInTheSectionAndALoadTakesThem) {
  enter_coaster();
  ASSERT_TRUE(s_coaster_active);
  const u64 ride = s_coaster.ride_voice;
  ASSERT_TRUE(sound_is_playing(ride));
  ASSERT_EQ(ride & SOUND_VIRTUAL_VOICE, 0u);
  const std::vector<u8> offline = section();
  // The section ends with three 8 byte voice words, in the order ride, squeak, laser.
  const size_t tail = offline.size() - 24;
  for (size_t i = tail; i < offline.size(); ++i) EXPECT_EQ(offline[i], 0) << "a mixer voice travels as 0";

  // Three different indices, so that words read back in the wrong order would show.
  const u64 carried[3] = {SOUND_VIRTUAL_VOICE | 3, SOUND_VIRTUAL_VOICE | 4, SOUND_VIRTUAL_VOICE | 5};
  std::vector<u8> online = offline;
  memcpy(&online[tail], carried, sizeof carried);
  const u64 squeak = s_coaster.squeak_voice;
  s_coaster.laser_voice = SOUND_VIRTUAL_VOICE | 200;  // of a history the load leaves
  ASSERT_TRUE(section_reads(online));
  state_stream_t s = state_stream_reader(online.data(), (i32)online.size());
  coaster_state_serialize(&s);
  ASSERT_FALSE(s.overflow);
  EXPECT_EQ(s_coaster.ride_voice, carried[0]);
  EXPECT_EQ(s_coaster.squeak_voice, carried[1]);
  EXPECT_EQ(s_coaster.laser_voice, carried[2]);
  EXPECT_FALSE(sound_is_playing(ride)) << "this machine's loops stop";
  EXPECT_FALSE(sound_is_playing(squeak));
  EXPECT_EQ(section(), online);

  // 256 is the first index past the virtual table, and the other two words are neither 0 nor
  // virtual. They are written at tail + 16, the laser's word.
  for (u64 word : {SOUND_VIRTUAL_VOICE | 256, (u64)1, (u64)ride}) {
    std::vector<u8> bad = online;
    memcpy(&bad[tail + 16], &word, 8);
    EXPECT_FALSE(section_reads(bad)) << word;
  }
  // Offline again: a state carrying no voice starts the loops afresh.
  s_coaster.ride_voice = s_coaster.squeak_voice = s_coaster.laser_voice = 0;
  state_stream_t back = state_stream_reader(offline.data(), (i32)offline.size());
  coaster_state_serialize(&back);
  ASSERT_FALSE(back.overflow);
  EXPECT_TRUE(sound_is_playing(s_coaster.ride_voice));
  EXPECT_TRUE(sound_is_playing(s_coaster.squeak_voice));
  EXPECT_EQ(s_coaster.laser_voice, 0u);
}

}  // namespace
