// The particle system in the running game: noise, colour text, the pools and
// lookups, emission and motion, option overrides, and the loader's refusals.
#include <gtest/gtest.h>
#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "asset_writers/particle_effect_writer.h"
#include "asset_writers/xbd_writer.h"
#include "data/json.h"
#include "draw/draw.h"
#include "draw/draw_calls.h"
#include "fatal_trap.h"
#include "draw/draw_lookup.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "game_common/particle_effect_format.h"
#include "math/math_routines.h"
#include "particle_fixtures.h"
#include "particles/noise.h"
#include "particles/particles.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"
#include "state/game_state.h"
#include "temp_dir.h"

namespace {

// Runs effects through the live particle system and checks its pools, emission, motion, drawing
// and file loading. Most tests build effect files from short emitter texts, load them, spawn an
// instance by name, advance ticks and read results back through handles or the live particle list.
// Files must be written before the reload and the reload done before the spawn, and the tests read
// an instance's emitters only after its first tick. Pools, noise field, effect table and render
// queue 3 are shared global state, so tests reset or clear them between cases.
class Particles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(particle_test_start()); }

  // Runs n ticks of the particle system alone; the live particle count after each.
  std::vector<u32> ticks(u32 n) {
    // One entry per tick, in order, so a caller gets births as the difference of neighbouring
    // entries as long as no particle dies in between.
    std::vector<u32> counts;
    for (u32 i = 0; i < n; ++i) {
      particles_update();
      counts.push_back(particles_live_count());
    }
    return counts;
  }
};

// ---- noise ---------------------------------------------------------------------------

TEST_F(Particles, NoiseIsOneFieldSeededByTheRuntimesFirstRand) {
  // Copied by value, because the global pointer may lead to the same memory after the second init.
  simplex_noise_t before = *s_simplex_noise;
  simplex_noise_init();
  EXPECT_EQ(memcmp(&before, s_simplex_noise, sizeof before), 0) << "a second init gives the same field";

  // Building a field from this one number and comparing permutations shows which seed the running
  // field came from; a seed drawn later in the rand sequence would give another table.
  simplex_noise_t glibc;
  simplex_noise_build(&glibc, 1804289383u);  // glibc's first rand() before any srand
  EXPECT_EQ(memcmp(glibc.perm, s_simplex_noise->perm, sizeof glibc.perm), 0);

  // A set drops duplicates, so 256 distinct entries with smallest 0 and largest 255 prove that the
  // table holds each value from 0 to 255 exactly once.
  std::set<i32> values(s_simplex_noise->perm, s_simplex_noise->perm + 256);
  EXPECT_EQ(values.size(), 256u);
  EXPECT_EQ(*values.begin(), 0);
  EXPECT_EQ(*values.rbegin(), 255);
  // The index selects one of 24 gradients of three components each, so it is a multiple of 3 from
  // 0 to 69. An entry of 100 gives 100 % 24 = 4, then 4 * 3 = 12.
  for (i32 i = 0; i < 256; ++i) EXPECT_EQ(s_simplex_noise->perm_grad_index_3d[i], (s_simplex_noise->perm[i] % 24) * 3);

  // Remainder and integer division walk a 200 by 200 grid, x up to about 27 and y up to about 34,
  // while the third coordinate climbs with every sample to about 284. That is wide enough for the
  // extremes to come near the ends of the range.
  f64 low = 0, high = 0;
  for (i32 i = 0; i < 40000; ++i) {
    f64 n = simplex_noise3(s_simplex_noise, (i % 200) * 0.137, (i / 200) * 0.173, i * 0.0071);
    low = fmin(low, n);
    high = fmax(high, n);
  }
  EXPECT_GE(low, -1.0);
  EXPECT_LE(high, 1.0);
  EXPECT_LT(low, -0.5) << "the field spans its range";
  EXPECT_GT(high, 0.5);
  // Far-off and non-finite points stay defined.
  EXPECT_TRUE(isfinite(simplex_noise3(s_simplex_noise, 1e300, -1e300, 3)));
  // Every comparison with NaN is false, so a NaN result passes here as well as an ordinary one.
  // The line mainly shows that a NaN coordinate returns at all instead of indexing the tables with
  // nonsense.
  EXPECT_FALSE(simplex_noise3(s_simplex_noise, NAN, 0, 0) > 2);
}

// ---- colour text ----------------------------------------------------------------------

TEST(ParticleColourText, HexDigitsMostSignificantFirstOthersSkipped) {
  // The rows fit a 32-bit word that moves up four bits for each hex digit. In "1ff0000ff" the
  // ninth digit pushes the leading 1 out of the top, and in "0xff0000ff" the 0 is pushed out the
  // same way while the x is passed over.
  const struct {
    const char* text;
    u32 colour;
  } rows[] = {
      {"ff0000ff", 0xFF0000FF}, {"#ff0000ff", 0xFF0000FF}, {"FF0000FF", 0xFF0000FF}, {"0xff0000ff", 0xFF0000FF},
      {"", 0},                  {"00ffffff", 0x00FFFFFF}, {"1ff0000ff", 0xFF0000FF}, {"g-1", 1},
  };
  for (const auto& r : rows) EXPECT_EQ(particle_color_parse(r.text), r.colour) << r.text;
}

// ---- lookups and pools ----------------------------------------------------------------

TEST_F(Particles, UnknownNameGivesAnInstanceFreedOnTheNextTick) {
  // A spawn succeeds even when no effect has the name: the instance simply has no emitters, and
  // the next update finds nothing left to run and frees it.
  u32 h = spawn_at("no_such_effect", 0, 0);
  // The low 16 bits of a handle are the slot and the bits above them the generation. A live handle
  // is therefore above 0xFFFF, and 0 and 0xFFFF, whose generation is zero, resolve to null below.
  ASSERT_GT(h, 0xFFFFu);
  ASSERT_NE(get_particle_manager(h), nullptr);
  EXPECT_EQ(get_particle_manager(h)->num_emitters, 0);
  ticks(1);
  EXPECT_EQ(get_particle_manager(h), nullptr);
  EXPECT_EQ(get_particle_manager(0), nullptr);
  EXPECT_EQ(get_particle_manager(0xFFFF), nullptr);
}

TEST_F(Particles, The301stInstanceGivesZeroAndTheOthersLiveOn) {
  std::vector<u32> handles;
  // No tick may run while the pool fills, since an instance without emitters is freed on the next
  // tick and its slot would come free again.
  for (u32 i = 0; i < PARTICLE_MAN_CAPACITY; ++i) handles.push_back(spawn_at("no_such_effect", 0, 0));
  EXPECT_EQ(spawn_at("no_such_effect", 0, 0), 0u);
  for (u32 h : handles) EXPECT_NE(get_particle_manager(h), nullptr);
  // Equal sizes mean that no two instances share a handle.
  EXPECT_EQ(std::set<u32>(handles.begin(), handles.end()).size(), handles.size());
}

TEST_F(Particles, AHandleKeptAcrossAResetNeverResolves) {
  u32 man = spawn_at("demo", 100, 100);
  ticks(2);
  ASSERT_NE(get_particle_manager(man), nullptr);
  // The emitter and particle handles are taken while both are alive, so all three pools have an
  // old handle to try after the reset.
  u32 emitter = get_particle_manager(man)->emitters[0];
  u32 particle = live_particles().at(0)->handle_word;
  particles_reset();
  EXPECT_EQ(particles_live_count() + particle_mans_live_count() + particle_emitters_live_count(), 0u);
  // The same slots are handed out again, under new generations.
  u32 again = spawn_at("demo", 100, 100);
  // The ticks fill emitter and particle slots again. Without them the old handles would meet empty
  // slots, and the generation check would not be exercised.
  ticks(2);
  // Same slot but a different word: the difference lies wholly in the generation bits, and that is
  // what makes the old handle fail.
  EXPECT_EQ(again & 0xFFFF, man & 0xFFFF);
  EXPECT_NE(again, man);
  EXPECT_EQ(get_particle_manager(man), nullptr);
  EXPECT_EQ(particle_emitter_get(emitter), nullptr);
  EXPECT_EQ(particle_get(particle), nullptr);
}

TEST_F(Particles, TheFirstListedOfTwoSameNamedFilesWins) {
  write_effect("twin_a.xbd", one_emitter("twin", R"("particles_per_second": 60, "life": 3)"));
  reload_effects();
  // A second mount, listed after the first: its file of the same effect name loses.
  static temp_dir_t second;  // mounted once, until the program ends
  // The two files differ only in rate, 60 against 120, so the emitter's rate tells which of them
  // was played.
  std::vector<u8> loser = pack_effect(one_emitter("twin", R"("particles_per_second": 120, "life": 3)"));
  FILE* f = fopen(second.path("twin_b.xbd").c_str(), "wb");
  fwrite(loser.data(), 1, loser.size(), f);
  fclose(f);
  // Static like the directory, so a repeated run in the same process does not mount it a second
  // time.
  static const i32 mounted =
      fs_mount(fs_mount_directory(second.root.c_str(), nullptr), "second", "particles", FS_MOUNT_READ);
  ASSERT_EQ(mounted, 0);
  reload_effects();
  i32 twins = 0;
  // Both files stay in the effect table. The duplicate is settled at lookup, where the first match
  // is taken, and not by dropping one at load.
  for (i32 i = 0; i < particle_effects_loaded(); ++i) twins += strcmp(particle_effect_name(i), "twin") == 0;
  EXPECT_EQ(twins, 2);
  u32 h = spawn_at("twin", 0, 0);
  ticks(1);
  EXPECT_EQ(particle_emitter_get(get_particle_manager(h)->emitters[0])->particles_per_second, 60.0f);
}

TEST_F(Particles, TryAllocGivesNullAtTheCapacityAndEmittersStopThere) {
  // These particles never get their defaults, so they stay zeroed and have no life left when the
  // tick below updates them.
  for (u32 i = 0; i < PARTICLE_CAPACITY; ++i) ASSERT_NE(particle_try_alloc(), nullptr);
  EXPECT_EQ(particle_try_alloc(), nullptr);
  // The two allocators differ only at the limit: this one stops the program with the message, the
  // other returns null for the caller to handle.
  EXPECT_FATAL(particle_alloc(), "sparse_array<T>::alloc() : out of items! [capacity = 10000]");
  // This rate asks for about 33 million particles in one tick, far beyond the 10000 slots, so the
  // emitter has to end its loop at the first null.
  write_effect("flood.xbd", one_emitter("flood", R"("particles_per_second": 2000000000)"));
  reload_effects();
  spawn_at("flood", 0, 0);
  ticks(1);  // the zeroed particles die on their first update; the flood fills the pool again
  EXPECT_EQ(particles_live_count(), (u32)PARTICLE_CAPACITY);
}

// ---- emission -------------------------------------------------------------------------

TEST_F(Particles, RatesGiveWholeParticlesPerTick) {
  // The fraction of a particle is carried to the next tick. At 30 per second each tick adds 0.5,
  // giving 0 then 1; at 90 it adds 1.5, giving 1 with 0.5 kept, then 2.
  const struct {
    const char* name;
    i32 rate;
    std::vector<u32> births;
  } rows[] = {{"rate30", 30, {0, 1, 0, 1, 0, 1}}, {"rate90", 90, {1, 2, 1, 2, 1, 2}}, {"rate60", 60, {1, 1, 1, 1, 1, 1}}};
  for (const auto& r : rows) {
    write_effect((std::string(r.name) + ".xbd").c_str(),
                 one_emitter(r.name, "\"life\": 10, \"particles_per_second\": " + std::to_string(r.rate)));
  }
  reload_effects();
  for (const auto& r : rows) {
    particles_reset();
    spawn_at(r.name, 0, 0);
    // A life of 10 seconds outlasts six ticks, so nothing dies and each rise in the count is that
    // tick's births. The first tick is measured from 0 because the pools were just reset.
    std::vector<u32> births, counts = ticks(6);
    for (u32 i = 0; i < counts.size(); ++i) births.push_back(counts[i] - (i ? counts[i - 1] : 0));
    EXPECT_EQ(births, r.births) << r.name;
  }
}

TEST_F(Particles, AnEmitterOfLifeFiveIsFreedAfterItsFifthTickAndItsInstanceOnTheNext) {
  // Emitter life is counted in ticks while particle life is in seconds. At the default 60
  // particles per second, five ticks leave five particles, which live on for 10 seconds.
  write_effect("five.xbd", one_emitter("five", R"("continuous": false, "emitter_life": 5, "life": 10)"));
  write_effect("never.xbd", one_emitter("never", R"("continuous": false, "emitter_life": 0, "life": 10)"));
  reload_effects();
  u32 h = spawn_at("five", 0, 0);
  ticks(1);
  // The handle is kept here because the instance may be gone by the time the emitter is looked up
  // again.
  u32 emitter = get_particle_manager(h)->emitters[0];
  ticks(3);
  EXPECT_NE(particle_emitter_get(emitter), nullptr);
  ticks(1);
  EXPECT_EQ(particle_emitter_get(emitter), nullptr);
  // The instance outlasts its last emitter by one tick: the fifth tick frees the emitter, and the
  // sixth finds none left and frees the instance.
  EXPECT_NE(get_particle_manager(h), nullptr);
  EXPECT_EQ(particles_live_count(), 5u);
  ticks(1);
  EXPECT_EQ(get_particle_manager(h), nullptr);
  EXPECT_EQ(particles_live_count(), 5u) << "particles outlive their emitter";

  // A life that was never positive emits once and finishes rather than waiting for ever.
  u32 never = spawn_at("never", 0, 0);
  // One tick to emit and finish, one more to free the instance, the same two steps as at the end
  // of the longer life above.
  ticks(2);
  EXPECT_EQ(get_particle_manager(never), nullptr);
}

TEST_F(Particles, ShapesPlaceTheirParticles) {
  write_effect("edge.xbd", one_emitter("edge", R"("shape": 1, "shape_width": 100, "shape_height": 0,
                                                  "shape_edge_spawn": true, "life": 10)"));
  write_effect("ring.xbd", one_emitter("ring", R"("shape": 2, "shape_radius": 20, "shape_edge_spawn": true, "life": 10)"));
  write_effect("box.xbd", one_emitter("box", R"("shape": 1, "shape_width": 40, "shape_height": 10, "life": 10)"));
  reload_effects();
  spawn_at("edge", 200, 100);
  // No speed is set and particles live 10 seconds, so after 40 ticks all of them are still where
  // they were born and their positions show the shape itself.
  ticks(40);
  for (particle_t* p : live_particles()) {
    EXPECT_EQ(p->y, 100.0f) << "only the top and bottom sides";
    // The shape is centred on the spawn point, so a width of 100 round x = 200 runs from 150 to
    // 250.
    EXPECT_GE(p->x, 150.0f);
    EXPECT_LE(p->x, 250.0f);
  }
  particles_reset();
  spawn_at("ring", 200, 100);
  ticks(40);
  // The distance goes through floating-point trigonometry or roots, so it is compared with a small
  // tolerance and not exactly.
  for (particle_t* p : live_particles()) EXPECT_NEAR(math_distance_2d(p->x, p->y, 200, 100), 20.0f, 0.01f);
  particles_reset();
  spawn_at("box", 200, 100);
  ticks(40);
  EXPECT_EQ(live_particles().size(), 40u);
  for (particle_t* p : live_particles()) {
    // Half the width and half the height: a 40 by 10 box reaches 20 to each side and 5 up and
    // down.
    EXPECT_LE(fabsf(p->x - 200), 20.0f);
    EXPECT_LE(fabsf(p->y - 100), 5.0f);
  }
}

TEST_F(Particles, TheSpriteMapEmitsEachGreyLevelOnceFromItsPixels) {
  // 4.25 s makes the map's level equal the ticks left: 255 at the start, one lower each tick.
  write_effect("map.xbd", one_emitter("map", R"("shape": 3, "sprite_map_string": "rawdata_map_rings",
                                                "sprite_map_life": 4.25, "continuous": false, "life": 100)"));
  write_effect("nopixels.xbd", one_emitter("nopixels", R"("shape": 3, "sprite_map_string": "particle_circle",
                                                          "continuous": false, "life": 100)"));
  reload_effects();
  const sprite_t* s = sprite_find_by_name("rawdata_map_rings");
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->pixels, nullptr) << "the rawdata bank keeps its pixels";
  // The expected births, worked out from the sprite: how many sampled pixels have each grey level.
  u32 per_level[256] = {};
  for (i32 row = 0; row < s->height; row += 2) {
    // Every second pixel in both directions is sampled, reading the first of its four bytes. Rows
    // are atlas_width pixels apart and not width, because the sprite is a part of a larger atlas
    // image.
    for (i32 col = 0; col < s->width; col += 2) ++per_level[s->pixels[(u64)row * s->atlas_width * 4 + (u64)col * 4]];
  }
  spawn_at("map", 200, 100);
  // The 100 second life keeps every particle alive for all 256 ticks, so the counts only grow and
  // each rise is one level's births.
  std::vector<u32> counts = ticks(256);
  for (i32 tick = 0; tick < 255; ++tick) {
    // 4.25 seconds are 255 ticks, so the level falls from 255 on the first tick to 1 on the last
    // one checked.
    i32 level = 255 - tick;
    u32 born = counts[tick] - (tick ? counts[tick - 1] : 0);
    EXPECT_EQ(born, level == 0 ? 0 : per_level[level]) << "level " << level;
  }
  // Keeps the loop above from passing on an empty map, where every expected and every actual count
  // would be zero.
  EXPECT_GT(per_level[250] + per_level[190] + per_level[130] + per_level[70], 0u);
  for (particle_t* p : live_particles()) {
    // Undoes the centring to get back from a position to its pixel. In a sprite 64 wide, a
    // particle at x = 210 would come from column 10 + 32 = 42.
    i32 col = (i32)(p->x - 200) + s->width / 2, row = (i32)(p->y - 100) + s->height / 2;
    // Both remainders must be zero, which ties each birth to the same every-second-pixel grid that
    // was counted above.
    ASSERT_EQ(col % 2 + row % 2, 0);
    EXPECT_NE(s->pixels[(u64)row * s->atlas_width * 4 + (u64)col * 4], 0);
  }
  // A sprite without kept pixels turns the map off.
  particles_reset();
  // The emitter keeps running but has no pixels to read, so thirty ticks bring no particle at all.
  spawn_at("nopixels", 200, 100);
  EXPECT_EQ(ticks(30).back(), 0u);
}

// ---- motion ---------------------------------------------------------------------------

TEST_F(Particles, ABounceWithDeathOnBounceDiesThereAndSpawnsItsDeathEffect) {
  write_effect("faller.xbd", one_emitter("faller", R"("speed": 5, "direction": 90, "bounces": true, "y_max": 192,
      "x_max": 1000, "death_on_bounce": 1, "death_effect": "splash", "continuous": false, "life": 5)"));
  write_effect("splash.xbd", one_emitter("splash", R"("life": 5, "continuous": false)"));
  write_effect("bouncer.xbd", one_emitter("bouncer", R"("speed": 5, "direction": 90, "bounces": true, "y_max": 192,
      "x_max": 1000, "bounce_decay": 0.5, "continuous": false, "life": 5)"));
  reload_effects();
  // Direction 90 points down the screen, so one step of 5 takes the particle from 190 to 195, past
  // the floor at 192. The wide x_max keeps the side wall out of it.
  spawn_at("faller", 100, 190);
  ticks(1);
  // Birth, movement, bounce and death all fall within one tick, so nothing is left alive when it
  // ends.
  EXPECT_EQ(particles_live_count(), 0u);
  particle_man_t* splash = particle_man_find("splash");
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->options.x, 100.0f);
  // The death effect starts at the floor, 192, and not at the overshot 195: the position is
  // clamped before the effect is spawned.
  EXPECT_EQ(splash->options.y, 192.0f);
  EXPECT_EQ(splash->options.depth, 0);
  // The splash instance was created during the previous tick and emits its own particle only in
  // this one.
  ticks(1);
  ASSERT_EQ(live_particles().size(), 1u);
  EXPECT_EQ(live_particles()[0]->y, 192.0f);

  particles_reset();
  spawn_at("bouncer", 100, 190);
  ticks(1);
  particle_t* p = live_particles().at(0);
  // The particle is put back on the floor in the tick of the bounce and moves up only from the
  // next tick on.
  EXPECT_EQ(p->y, 192.0f);
  EXPECT_FLOAT_EQ(p->vy, -2.5f) << "reversed and scaled by 1 - bounce_decay";
  EXPECT_EQ(p->bounce_count, 1);
  EXPECT_GT(p->life, 0.0f);
}

TEST_F(Particles, SpawnFreezeHoldsThenTheParticleLivesOneSecond) {
  write_effect("frozen.xbd", one_emitter("frozen", R"("speed": 1, "spawn_freeze": 30, "continuous": false, "life": 1)"));
  write_effect("forever.xbd", one_emitter("forever", R"("speed": 1, "spawn_freeze": -5, "continuous": false, "life": 1)"));
  reload_effects();
  spawn_at("frozen", 50, 50);
  ticks(30);
  particle_t* p = live_particles().at(0);
  EXPECT_EQ(p->x, 50.0f);
  // Life is untouched while frozen, so the full second is still ahead when the particle starts to
  // move, even though its age has already counted 30.
  EXPECT_EQ(p->life, 1.0f);
  EXPECT_EQ(p->age, 30) << "a frozen tick ages by one";
  ticks(1);
  EXPECT_EQ(p->x, 51.0f);
  // Now 89 ticks in all, 59 of them moving, one short of a full second. The three ticks that
  // follow go past the 60th and leave room for rounding in the summed time steps.
  ticks(58);
  EXPECT_EQ(particles_live_count(), 1u);
  ticks(3);
  EXPECT_EQ(particles_live_count(), 0u);

  // A negative freeze counts as none: the particle moves at once and dies on time.
  spawn_at("forever", 50, 50);
  ticks(1);
  EXPECT_EQ(live_particles().at(0)->x, 51.0f);
  ticks(62);
  EXPECT_EQ(particles_live_count(), 0u);
}

TEST_F(Particles, AStripWithTenTicksPerFrameChangesEveryFifthTick) {
  // A particle needs no emitter: take a slot, fill in the defaults, then set fields. The defaults
  // must come first, or they would overwrite what was set.
  particle_t* p = particle_try_alloc();
  particle_set_defaults(p);
  p->num_frames = 3;
  p->life = 10;
  p->render_queue = 3;
  std::vector<i32> frames;
  for (i32 i = 0; i < 12; ++i) {
    particles_update();
    frames.push_back(p->frame);
  }
  // The first update already moves the strip on to frame 1, then each frame holds for five ticks,
  // and after frame 2 the strip wraps to 0.
  EXPECT_EQ(frames, (std::vector<i32>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0, 0}));

  particle_t* held = particle_try_alloc();
  particle_set_defaults(held);
  held->num_frames = 3;
  // Zero is a case of its own, not the fastest speed, and must not end up as a divisor.
  held->ticks_per_frame = 0;
  held->life = 10;
  particles_update();
  particles_update();
  EXPECT_EQ(held->frame, 0) << "no frame time holds the first frame";
}

TEST_F(Particles, AHandFilledParticleDrawsAtScaleOneInBlendTwoAndDiesOnTime) {
  render_list_t* list = render_queue_get(3);
  ASSERT_NE(list, nullptr);
  particle_t* p = particle_try_alloc();
  particle_set_defaults(p);
  p->x = 30;
  p->y = 40;
  p->image = 0;
  p->life = 0.5f;
  p->render_queue = 3;
  u32 before = list->count;
  particles_update();
  ASSERT_EQ(list->count, before + 1);
  // A key carries the offset of its record in the list's data, and the sprite command starts 8
  // bytes into the record. The newest record belongs to the last key, as the list is still in the
  // order of recording.
  const sprite_cmd_t* c = (const sprite_cmd_t*)(list->data + render_key_offset(list->keys[list->count - 1]) + 8);
  // With no blend mode set by hand, the default mode 2 becomes the command's material.
  EXPECT_EQ(render_key_material(list->keys[list->count - 1]), 2u);
  EXPECT_EQ(c->scale.x, 1.0f);
  EXPECT_EQ(c->scale.y, 1.0f);
  EXPECT_EQ(c->position.x, 30.0f);
  EXPECT_EQ(c->position.y, 40.0f);
  // Starts at 1 because the update that drew the particle also used up a tick. The limit of 100
  // ends the loop if the particle never dies.
  u32 ticks_lived = 1;
  while (particles_live_count() && ticks_lived < 100) {
    particles_update();
    ++ticks_lived;
  }
  EXPECT_NEAR(ticks_lived, 30u, 1u);
}

TEST_F(Particles, BlendModesTwoToFourPremultiplyTheColour) {
  render_list_t* list = render_queue_get(3);
  ASSERT_NE(list, nullptr);
  // The colour halfway through life. The particle below must be drawn with exactly this, so it is
  // drawn at life 0.5, before the tick takes its share.
  const u32 mid = math_color_lerp(0xFF0000FF, 0x00FF0000, 0.5f);
  for (i32 blend = 0; blend <= 4; ++blend) {
    particle_t* p = particle_try_alloc();
    particle_set_defaults(p);
    p->started = 1;  // mid-life: half of one second left
    p->life_start = 1;
    p->life = 0.5f;
    p->speed_decay = 1;
    p->color_1 = 0xFF0000FF;
    p->color_2 = 0x00FF0000;
    p->blend_mode = blend;
    p->render_queue = 3;
    u32 before = list->count;
    // Updates this particle alone. The ones from earlier passes are still in the pool, and an
    // update of the whole system would draw them too and break the count.
    particle_update(p);
    ASSERT_EQ(list->count, before + 1);
    const sprite_cmd_t* c = (const sprite_cmd_t*)(list->data + render_key_offset(list->keys[list->count - 1]) + 8);
    u32 a = mid >> 24, expect = mid;
    // Red, green and blue are each multiplied by alpha and divided by 255, rounding down, while
    // alpha stays as it is. With 127 for both alpha and red, 127 * 127 / 255 gives 63.
    if (blend >= 2) expect = a << 24 | ((mid >> 16 & 255) * a / 255) << 16 | ((mid >> 8 & 255) * a / 255) << 8 | (mid & 255) * a / 255;
    EXPECT_EQ(c->colour, expect) << "blend mode " << blend;
  }
}

// A particle records exactly the command draw_sprite_pivot_norm records for
// its sprite, place, pivot fraction, turn, scale, flips, depth, material and
// colour: several sprites, fractions that floor, lie outside 0 to 1 or are
// negative, turns both ways, negative scales and every flip.
TEST_F(Particles, ASpriteCommandIsTheOneThePivotFractionDrawCallRecords) {
  render_list_t* list = render_queue_get(3);
  ASSERT_NE(list, nullptr);
  const struct {
    i32 image;
    f32 x, y, origin_x, origin_y, angle, scale_x, scale_y;
    u8 hflip, vflip;
    i32 blend, depth;
  } rows[] = {
      {0, 30, 40, 0.5f, 0.5f, 0, 1, 1, 0, 0, 2, 100},
      {1, -12.25f, 7.5f, 0.33f, 0.9f, 37.5f, 2, 0.5f, 1, 0, 1, 30000},
      {2, 480, 192, 1, 0, -90, -1, 3, 0, 1, 0, 0},
      {3, 0.1f, -0.1f, -0.25f, 1.75f, 1e-3f, 0.25f, 0.25f, 1, 1, 4, 65535},
      {4, 100, 100, 0.5f, 0.5f, 720, 1, 1, 0, 0, 3, 5},
  };
  for (const auto& r : rows) {
    const sprite_t* sprite = sprite_lookup(0, r.image);
    ASSERT_NE(sprite, nullptr) << r.image;
    // The particle lives on the stack and not in the pool, which works because the update takes it
    // by pointer and nothing else refers to it.
    particle_t p = {};
    particle_set_defaults(&p);
    p.started = 1;  // still and unchanging: the draw sees the fields as set
    p.speed_decay = 1;
    // Equal start and end values, here and for the scales, take life out of the result: blending
    // between them gives the same value at any moment.
    p.color_1 = p.color_2 = 0xC0804020;
    p.x = r.x, p.y = r.y;
    p.image = r.image;
    p.image_origin_x = r.origin_x, p.image_origin_y = r.origin_y;
    p.angle = r.angle;
    p.scale_x1 = p.scale_x2 = r.scale_x, p.scale_y1 = p.scale_y2 = r.scale_y;
    p.hflip = r.hflip, p.vflip = r.vflip;
    p.blend_mode = r.blend;
    p.depth = r.depth;
    p.render_queue = 3;
    p.life = 10;
    // Alpha 0xC0 is 192, so 0x80 becomes 128 * 192 / 255 = 96 or 0x60, 0x40 becomes 48 or 0x30,
    // and 0x20 becomes 24 or 0x18.
    const u32 colour = r.blend >= 2 ? 0xC0603018 : 0xC0804020;  // the premultiplied colour for blends 2 to 4

    // With the list emptied, key 0 is the particle's and key 1 the direct call's.
    render_list_clear(list);
    particle_update(&p);
    draw_sprite_pivot_norm(3, sprite, (u16)r.blend, (u16)r.depth, p.x, p.y, r.origin_x, r.origin_y, p.angle,
                           r.scale_x, r.scale_y, r.hflip, r.vflip, colour);
    ASSERT_EQ(list->count, 2u) << r.image;
    // The two records lie at different places in the data, so the low 20 bits of their keys differ
    // by nature and are left out of the comparison.
    const u64 mask = ~(u64)0xFFFFF;  // all but the command's offset
    EXPECT_EQ(list->keys[0] & mask, list->keys[1] & mask) << r.image;
    const u8* particle_cmd = list->data + render_key_offset(list->keys[0]);
    const u8* call_cmd = list->data + render_key_offset(list->keys[1]);
    EXPECT_EQ(memcmp(particle_cmd, call_cmd, render_cmd_size<sprite_cmd_t>()), 0) << r.image;
  }
  // Leaves the shared queue empty, without the commands of the last row.
  render_list_clear(list);
}

TEST_F(Particles, NoiseRotationTurnsByItsPercentageOfTheShorterWay) {
  for (f32 amount : {100.0f, 50.0f}) {
    particle_t p = {};
    particle_set_defaults(&p);
    p.x = 123;
    p.y = 45;
    p.noise_frequency = 1;
    p.noise_rotation_amount = amount;
    p.render_queue = 3;
    particle_update(&p);
    // The noise is sampled at the position divided by 64, with time from the frame counter. The
    // step is 0.01f widened to double, not the double 0.01, because the slight difference would
    // grow with the frame number.
    f64 n = simplex_noise3(s_simplex_noise, 123.0 / 64, 45.0 / 64, (f64)s_game.frame * (f64)0.01f);
    // Maps noise from -0.75 to 0.75 onto 0 to 360 degrees and drops the fraction: noise 0 gives
    // 180. Values outside that span go a little below 0 or above 360.
    f32 target = (f32)(i32)((n + 0.75) * 360.0 / 1.5);
    // The angle starts at 0, so dividing by the percentage gives back the whole turn. For a target
    // of 270 the shorter way is -90; half of it is -45, and -45 * 100 / 50 is -90 again.
    f32 turned = p.angle * 100 / amount;  // where a full turn would have gone
    // Adding 720 keeps the value positive for fmodf, which keeps the sign of its first argument.
    // Equal directions can still land just above 0 or just below 360, so both ends are accepted.
    f32 off = fmodf(turned - target + 720, 360);
    EXPECT_TRUE(off < 0.01f || off > 359.99f) << amount << ": angle " << p.angle << " target " << target;
    EXPECT_LE(fabsf(turned), 180.0f);
  }
}

TEST_F(Particles, BakeAnimationLifeIsOneRunOfIt) {
  particle_t* p = particle_try_alloc();
  particle_set_defaults(p);
  p->use_bake_anim = 1;
  p->bake_anim_life = 1;
  strcpy(p->bake_anim, "particle_bake");
  p->render_queue = 3;
  particles_update();
  // The life comes from the animation and not from the life field: 12 frames at two ticks each are
  // 24 ticks, or 0.4 seconds.
  EXPECT_FLOAT_EQ(p->life_start, 24 / 60.0f) << "12 frames at 30 per second";
  EXPECT_EQ(p->frame, 1) << "the bake animation advances one tick per drawn tick";
}

// ---- options --------------------------------------------------------------------------

TEST_F(Particles, OptionsOverrideOnlyWhatTheySet) {
  write_effect("styled.xbd", one_emitter("styled", R"("direction": 45, "angle": 30, "scale_x1": 0.7, "scale_y2": 2,
      "grav_xy_amount": 0.5, "bounces": true, "blend_mode": 3, "color_2": "ff00ff00", "life": 10)"));
  reload_effects();
  u32 kept = spawn_at("styled", 10, 20);
  particle_options_t o;
  particle_options_set_defaults(&o);
  o.render_queue = 3;
  // Zero is a valid colour, transparent black, so it cannot also mean "not set"; a separate flag
  // says that the option counts.
  o.override_color_2 = 1;
  o.color_2 = 0;
  o.scale_x1 = 0.25f;
  o.blend_mode = 1;
  // The file turns bouncing on, so a 0 here must win over it, which means that an untouched option
  // has to hold something other than 0.
  o.bounces = 0;
  o.depth = 7;
  u32 changed = spawn_at("styled", 10, 20, &o);
  ticks(1);
  particle_emitter_t* a = particle_emitter_get(get_particle_manager(kept)->emitters[0]);
  particle_emitter_t* b = particle_emitter_get(get_particle_manager(changed)->emitters[0]);
  EXPECT_EQ(a->direction, 45.0f);
  EXPECT_EQ(a->angle, 30.0f);
  EXPECT_EQ(a->scale_x1, 0.7f);
  EXPECT_EQ(a->scale_y2, 2.0f);
  EXPECT_EQ(a->grav_xy_amount, 0.5f);
  EXPECT_EQ(a->bounces, 1);
  EXPECT_EQ(a->blend_mode, 3);
  EXPECT_EQ(a->color_2, 0xFF00FF00u);
  EXPECT_EQ(a->x, 10.0f);
  EXPECT_EQ(a->render_queue, 3);
  EXPECT_EQ(b->scale_x1, 0.25f);
  // Each field is decided on its own: this scale was not set in the options and keeps the file's
  // 2, though its neighbour scale_x1 was replaced.
  EXPECT_EQ(b->scale_y2, 2.0f);
  EXPECT_EQ(b->blend_mode, 1);
  EXPECT_EQ(b->bounces, 0);
  EXPECT_EQ(b->depth, 7);
  EXPECT_EQ(b->color_2, 0u);
  // Every particle of the overridden instance fades to transparent black.
  for (particle_t* p : live_particles()) {
    // A particle names its emitter by handle, which is how the particles of the two instances are
    // told apart in the shared pool.
    if (p->emitter == b->handle_word) { EXPECT_EQ(p->color_2, 0u); }
  }
  // Moving the instance moves where new particles are born, from the next tick.
  get_particle_manager(kept)->options.x = 300;
  ticks(1);
  u32 at_300 = 0;
  for (particle_t* p : live_particles()) at_300 += p->emitter == a->handle_word && p->x == 300.0f;
  // One particle is born per tick at the default rate, so exactly one is at the new place; those
  // born earlier do not follow the instance.
  EXPECT_EQ(at_300, 1u);
}

TEST_F(Particles, DestroyingTheHoverMistLeavesItsParticlesToFade) {
  // The file name differs from the effect name on purpose of the lookup: instances are found by
  // the name stored inside the effect.
  write_effect("mist.xbd", one_emitter("ossvek_hover_mist", R"("life": 10)"));
  reload_effects();
  u32 a = spawn_at("ossvek_hover_mist", 0, 0), b = spawn_at("ossvek_hover_mist", 5, 0), other = spawn_at("demo", 0, 0);
  ticks(3);
  u32 live = particles_live_count();
  particle_destroy_hover_mist();
  // No tick lies between the call and these checks, so the instances are gone at once and not at
  // the next update.
  EXPECT_EQ(get_particle_manager(a), nullptr);
  EXPECT_EQ(get_particle_manager(b), nullptr);
  EXPECT_NE(get_particle_manager(other), nullptr);
  EXPECT_EQ(particles_live_count(), live);
}

// ---- the packed demo and the loader ---------------------------------------------------

i32 effect_index(const char* name) {
  // Stops at the first match, the same one a spawn by name plays when two files share it.
  for (i32 i = 0; i < particle_effects_loaded(); ++i) {
    if (strcmp(particle_effect_name(i), name) == 0) return i;
  }
  return -1;
}

TEST_F(Particles, TheDemoSourceIsPackedByTheEditorsReadingRules) {
  std::string path = std::string(ORRIN_ASSETS_DIR) + "/particles/demo.json";
  json_ref_t source = json_ref_create(1 << 20);
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  fclose(f);
  ASSERT_EQ(json_doc_parse(source.doc, text.c_str(), (i32)text.size()), 0);

  i32 index = effect_index("demo");
  ASSERT_GE(index, 0);
  const u8* payload = particle_effect_payload(index);
  ASSERT_EQ(particle_read_i32(payload + PFX_HEAD_NUM_EMITTERS), 2);
  // The stored offset counts from its own field and not from the start of the payload, so the
  // field's position is added as well.
  const u8* records = payload + PFX_HEAD_EMITTERS + particle_read_i32(payload + PFX_HEAD_EMITTERS);
  json_ref_t emitters = json_ref_at_key(source, "emitters");
  for (i32 e = 0; e < 2; ++e) {
    json_ref_t object = json_ref_at_index(emitters, e);
    const u8* r = records + e * PARTICLE_EMITTER_RECORD_SIZE;
    for (const particle_emitter_key_t& k : k_particle_emitter_keys) {
      // Keys that have no place in the record, or that are not read, have nothing to compare.
      if (k.offset == PFX_NO_OFFSET || !k.read) continue;
      json_ref_t member = json_ref_at_key(object, k.key);
      switch (k.kind) {
        case PFX_KEY_INT:
          EXPECT_EQ(particle_read_i32(r + k.offset), json_ref_as_int(member, (i32)k.number)) << k.key;
          // A key absent from the source must have been packed as the table's default, which the
          // reader returns here for a missing member.
          break;
        case PFX_KEY_FLOAT:
          EXPECT_EQ(particle_read_f32(r + k.offset), json_ref_as_float(member, k.number)) << k.key;
          break;
        case PFX_KEY_BOOL:
          EXPECT_EQ(r[k.offset], json_ref_as_bool(member, k.number != 0)) << k.key;
          break;
        case PFX_KEY_STRING:
          EXPECT_STREQ(particle_read_text(r + k.offset), json_ref_as_string(member, "")) << k.key;
          break;
        case PFX_KEY_COLOUR:
          // Colours are compared as parsed values, since differently written texts can stand for
          // the same colour.
          EXPECT_EQ(particle_color_parse(particle_read_text(r + k.offset)),
                    particle_color_parse(json_ref_as_string(member, k.text)))
              << k.key;
          break;
      }
    }
  }
  json_ref_destroy(&source);

  // Built into an instance: the named sprite's index, the colours, the rate and the defaults of absent keys.
  u32 h = spawn_at("demo", 240, 135);
  ticks(1);
  particle_emitter_t* sparks = particle_emitter_get(get_particle_manager(h)->emitters[0]);
  particle_emitter_t* mist = particle_emitter_get(get_particle_manager(h)->emitters[1]);
  ASSERT_TRUE(sparks && mist);
  EXPECT_STREQ(sparks->emitter_name, "sparks");
  EXPECT_EQ(sparks->image, (i32)sprite_bank_find(2, "particle_circle_gradient"));
  // The line above follows whatever order the bank has; this fixed number also fails when the bank
  // is reordered.
  EXPECT_EQ(sparks->image, 1) << "the particle bank's order";
  EXPECT_EQ(mist->image, (i32)sprite_bank_find(2, "particle_smoke"));
  EXPECT_EQ(sparks->color_1, 0xFF40E0FFu);
  EXPECT_EQ(sparks->particles_per_second, 40.0f);
  EXPECT_EQ(sparks->mod_speed.mode, PARTICLE_MOD_RANDOM);
  EXPECT_EQ(mist->shape, PARTICLE_SHAPE_CIRCLE);
  EXPECT_EQ(mist->bounce_decay, 0.0f);
  EXPECT_EQ(mist->grav_xy_direction, 90.0f);
  EXPECT_EQ(mist->color_3, 0xFFFFFFFFu);
  EXPECT_EQ(mist->editor_direction_spread, 6.2831898f);
  EXPECT_EQ(mist->mod_bounce_decay.min_2, 0.5f);
  EXPECT_EQ(sparks->render_queue, 3) << "the options' queue";
}

TEST(ParticlePacker, RefusesWhatTheGameWouldRefuseAndNamesUnknownKeys) {
  const struct {
    const char* json;
    const char* reason;
  } rows[] = {
      {R"({"effect_name": "a", "num_emitters": 10})", "num_emitters 10"},
      {R"({"effect_name": "a", "num_emitters": -1})", "num_emitters -1"},
      {R"({"effect_name": "a", "num_emitters": 1, "emitters": [{"blend_mode": 99}]})", "blend_mode"},
      {R"({"effect_name": "a", "num_emitters": 1, "emitters": [{"sped": 2, "lief": 1}]})", "\"sped\", \"lief\""},
      {R"({"effect_name": "a", "emiters": []})", "\"emiters\""},
  };
  for (const auto& r : rows) {
    std::vector<u8> file;
    std::string error;
    // One refusal lists all the unknown keys it met, as the row with two misspelt keys expects,
    // and leaves the output file empty.
    EXPECT_FALSE(particle_effect_from_text(r.json, &file, &error)) << r.json;
    EXPECT_NE(error.find(r.reason), std::string::npos) << error;
    EXPECT_TRUE(file.empty());
  }
  // Long texts keep 31 characters; an emitter past the array's end takes every default.
  std::vector<u8> file;
  std::string error;
  ASSERT_TRUE(particle_effect_from_text(
      R"({"effect_name": "a_name_that_is_longer_than_thirty_one", "num_emitters": 2, "emitters": [{}]})", &file, &error));
  // The payload starts after the file's 8-byte header.
  const u8* payload = file.data() + 8;
  EXPECT_STREQ(particle_read_text(payload + PFX_HEAD_EFFECT_NAME), "a_name_that_is_longer_than_thir");
  // One record is 568 bytes, so this is the second emitter, for which the array of one object has
  // no entry.
  const u8* second = payload + PFX_HEAD_EMITTERS + particle_read_i32(payload + PFX_HEAD_EMITTERS) + 568;
  EXPECT_STREQ(particle_read_text(second + PFX_COLOR_2), "00ffffff");
  EXPECT_EQ(particle_read_i32(second + PFX_PARTICLES_PER_SECOND), 60);
  EXPECT_EQ(particle_read_i32(second + PFX_RENDER_QUEUE), 3);
}

// A damaged copy of a good file, its hash made right again so that only the effect check can refuse it.
std::vector<u8> damaged(const std::vector<u8>& file, void (*damage)(std::vector<u8>& payload)) {
  // Drops the old 8-byte header; writing the changed payload out again gives it a new one with a
  // matching hash.
  std::vector<u8> payload(file.begin() + 8, file.end());
  damage(payload);
  std::vector<u8> out;
  EXPECT_TRUE(xbd_writer_write(XBD_TAG_PARTICLE_EFFECT, payload.data(), payload.size(), &out));
  return out;
}

// Copies bytes because the position need not be aligned for an i32. The caller must leave four
// bytes from that position inside the vector.
void put_i32(std::vector<u8>& p, u32 at, i32 v) { memcpy(&p[at], &v, 4); }

TEST_F(Particles, DamagedFilesAreRefusedWithOneLineEachWhileTheOthersLoad) {
  // Must stay a compile-time constant: the lambdas below read it without a capture, and only
  // lambdas without captures convert to the plain function pointers in the table.
  const u32 rec = 40;  // where the writer puts the first record
  const struct {
    const char* file;
    void (*damage)(std::vector<u8>& payload);
  } rows[] = {
      {"bad_offset.xbd", [](std::vector<u8>& p) { put_i32(p, PFX_HEAD_EFFECT_NAME, 0x7FFFFF00); }},
      {"bad_unterminated.xbd",
       [](std::vector<u8>& p) {
         // The last byte is no longer a terminator and the name is made to start there, so the
         // text would run past the end of the payload.
         p.back() = 'x';
         put_i32(p, PFX_HEAD_EFFECT_NAME, (i32)p.size() - 1);
       }},
      {"bad_ten.xbd", [](std::vector<u8>& p) { put_i32(p, PFX_HEAD_NUM_EMITTERS, 10); }},
      {"bad_negative.xbd", [](std::vector<u8>& p) { put_i32(p, PFX_HEAD_NUM_EMITTERS, -1); }},
      {"bad_records.xbd", [](std::vector<u8>& p) { put_i32(p, PFX_HEAD_EMITTERS, (i32)p.size() - 28 - 100); }},
      {"bad_nan.xbd",
       [](std::vector<u8>& p) {
         // JSON has no way to write NaN, so the value is put straight into the packed record.
         f32 nan = NAN;
         memcpy(&p[rec + PFX_SPEED], &nan, 4);
       }},
      {"bad_blend.xbd", [](std::vector<u8>& p) { put_i32(p, rec + PFX_BLEND_MODE, 99); }},
  };
  std::vector<u8> good = pack_effect(one_emitter("good", R"("life": 2)"));
  std::vector<u8> bad = pack_effect(one_emitter("bad", R"("life": 2)"));
  write_file("good.xbd", good);
  // Every damaged file starts from the same valid one and carries the effect name "bad", so a
  // single lookup of that name shows whether any of them got in.
  for (const auto& r : rows) write_file(r.file, damaged(bad, r.damage));
  std::vector<u8> wrong_hash = bad;
  // Changes one bit after the hash was made, so this file fails on its hash, unlike the rows
  // above, whose hashes match.
  wrong_hash.back() ^= 1;
  write_file("bad_hash.xbd", wrong_hash);
  // A loadable file at the table's edge: the largest legal float survives the check.
  write_file("edge.xbd", damaged(pack_effect(one_emitter("edge", "")), [](std::vector<u8>& p) {
               f32 big = -FLT_MAX;
               memcpy(&p[40 + PFX_X_MIN], &big, 4);
             }));

  ::testing::internal::CaptureStderr();
  reload_effects();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_GE(effect_index("good"), 0);
  EXPECT_GE(effect_index("demo"), 0);
  EXPECT_GE(effect_index("edge"), 0);
  EXPECT_EQ(effect_index("bad"), -1);
  auto lines_naming = [&](const std::string& what) {
    u32 n = 0;
    // Moves past each hit by the length of the text, so an occurrence is counted once.
    for (size_t at = 0; (at = log.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
  };
  for (const auto& r : rows) EXPECT_EQ(lines_naming(std::string("particles/") + r.file + " refused"), 1u) << log;
  EXPECT_EQ(lines_naming("particles/bad_hash.xbd refused"), 1u) << log;
  // One line for each row plus one for the wrong hash, 8 in all. The total also shows that no
  // valid file was refused.
  EXPECT_EQ(lines_naming(" refused"), std::size(rows) + 1) << log;
  // Refused files take no place: an effect of that name plays nothing.
  u32 h = spawn_at("bad", 0, 0);
  ticks(1);
  // The name behaves exactly like one that was never there: an instance without emitters, freed on
  // the next tick.
  EXPECT_EQ(get_particle_manager(h), nullptr);
}

}  // namespace
