// The effect section of the saved state: its exact bytes, a save, load and
// save round trip over every streamed pool, and the refusal of hostile
// sections with the game left as it was.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "core/hash.h"
#include "level/level_ids.h"
#include "input/input.h"
#include "shell/game_mode.h"
#include "sound/sound.h"
#include "state/game_serialize.h"
#include "state/state_sections.h"

#include "fx_fixture.h"
#include "fx_full_pools.h"

namespace {

using bytes_t = std::vector<u8>;

// The streamed pools in stream order, with their capacities.
const u32 k_capacities[] = {
    FX_TORNADO_POOL_CAPACITY,     FX_CIRCLE_PARTICLE_POOL_CAPACITY, FX_WARP_IN_POOL_CAPACITY,
    FX_DEBRIS_POOL_CAPACITY,      FX_TWEEN_POOL_CAPACITY,           FX_SPRITE_POOL_CAPACITY,
    FX_AREA_EMITTER_POOL_CAPACITY, FX_EMBER_POOL_CAPACITY,          FX_BONE_POOL_CAPACITY,
    FX_MISSILE_POOL_CAPACITY,     FX_TARGET_MARKER_POOL_CAPACITY,   FX_SHIELD_POOL_CAPACITY,
    FX_SPARK_EMITTER_POOL_CAPACITY,
};
const i32 k_sparkle_bytes = 21, k_warp_bytes = 16 + 36 + 8 + 22;
// Thirteen pool headers of five words take 260 bytes, the sparkle 21 and the warp block 82, so an
// empty section is 363 bytes. The size checks below count from this base.
const i32 k_empty_section = 13 * 20 + k_sparkle_bytes + k_warp_bytes;

// Writes the current effect state into a 4 MiB buffer and trims it to the bytes used. Since equal
// bytes stand for equal streamed state, the tests also use it to see whether a load changed
// anything.
bytes_t section() {
  bytes_t bytes(4u << 20);
  state_stream_t s = state_stream_writer(bytes.data(), (i32)bytes.size());
  fx_serialize(&s);
  EXPECT_FALSE(s.overflow);
  bytes.resize((size_t)s.position);
  return bytes;
}

// A load as the whole-state load runs it: a check pass over the whole
// section, then the read.
bool harness_state_load(const bytes_t& bytes) {
  // The check pass walks the same code as the read but stores nothing, so a section refused here
  // leaves the game as it was. Reading straight away would already have overwritten some pools
  // when a bad word turned up late.
  state_stream_t check = state_stream_reader(bytes.data(), (i32)bytes.size());
  check.mode = STATE_CHECK;
  fx_serialize(&check);
  // The position must also meet the end exactly, so bytes left over are refused as well as bytes
  // missing.
  if (check.overflow || check.position != (i32)bytes.size()) return false;
  // A second reader is needed because the first one now stands at the end of the section.
  state_stream_t read = state_stream_reader(bytes.data(), (i32)bytes.size());
  fx_serialize(&read);
  return !read.overflow;
}

// Copied byte by byte because offsets are not always multiples of 4: the 21-byte sparkle, for one,
// shifts all that follows it.
u32 word_at(const bytes_t& b, size_t at) {
  u32 w = 0;
  memcpy(&w, b.data() + at, 4);
  return w;
}
// Overwrites a word in place, so the section keeps its length and only the value is wrong.
void put_word(bytes_t* b, size_t at, u32 w) { memcpy(b->data() + at, &w, 4); }

// The first argument is the number of records per pool, so a fill of 0 leaves the streamed pools
// empty.
void empty_streamed_pools() { fx_fill_streamed_pools(0, 0); }

// Starts each test from empty streamed pools and zeroed blocks, the state that k_empty_section
// measures. The base set-up runs first, so whatever it leaves in the streamed pools is cleared
// after it.
class FxStream : public FxWorld {
 protected:
  void SetUp() override {
    FxWorld::SetUp();
    empty_streamed_pools();
    s_power_sparkle = {};
    s_warp_block = {};
  }
};

TEST_F(FxStream, EmptyPoolsWriteTheirFiveWordsAndNothingElse) {
  const bytes_t b = section();
  ASSERT_EQ((i32)b.size(), k_empty_section);
  for (u32 p = 0; p < 13; ++p) {
    // The header is capacity, high-water mark, live count, next generation and free head. The mark
    // is one past the highest slot ever taken, and 0xFFFF as a free head means that no slot below
    // the mark is free.
    const u32 expect[5] = {k_capacities[p], 0, 0, 1, 0xFFFF};
    // Pool 6 starts at 120, but pool 7 starts at 7 * 20 + 21 = 161.
    const size_t at = p * 20 + (p >= 7 ? k_sparkle_bytes : 0);  // the sparkle follows the seventh pool
    for (u32 k = 0; k < 5; ++k) EXPECT_EQ(word_at(b, at + k * 4), expect[k]) << "pool " << p << " word " << k;
  }
}

TEST_F(FxStream, APoolWithItsMiddleSlotFreedWritesItsExactBytes) {
  // Tweens: the fifth section, after four empty ones.
  fx_tween_t* t[3];
  // Distinct x values tell the records apart, so a record written from the wrong slot would fail
  // the comparison.
  for (u32 i = 0; i < 3; ++i) {
    t[i] = fx_fill_take(&s_tween_pool);
    t[i]->start_x = (f32)(i + 1);
    t[i]->sides = 3;
  }
  s_tween_pool.free(t[1]);
  const bytes_t b = section();
  const size_t at = 4 * 20;
  // The mark stays 3 although two records live. The generation went from 1 to 4 with the three
  // allocations and did not move with the free, and the free head names slot 1.
  const u32 header[5] = {FX_TWEEN_POOL_CAPACITY, 3, 2, 4, 1};
  for (u32 k = 0; k < 5; ++k) EXPECT_EQ(word_at(b, at + k * 4), header[k]) << k;
  const size_t record = 76;
  EXPECT_EQ(word_at(b, at + 20), 1u << 16 | 0);
  // The streamed fields lie together in memory from start_x on, so the 76 bytes can be compared
  // directly.
  EXPECT_EQ(0, memcmp(b.data() + at + 24, &t[0]->start_x, record));
  // The handle word carries generation 3 and slot 2. Freed slots get no record, so slot 2 follows
  // slot 0 directly.
  EXPECT_EQ(word_at(b, at + 24 + record), 3u << 16 | 2);
  EXPECT_EQ(0, memcmp(b.data() + at + 28 + record, &t[2]->start_x, record));
  EXPECT_EQ(word_at(b, at + 28 + 2 * record), 0xFFFFu);  // the free chain: slot 1, then its end
  // Two records of 4 + 76 bytes and one chain word add 164 bytes to the empty section.
  EXPECT_EQ((i32)b.size(), k_empty_section + 2 * (4 + (i32)record) + 4);
}

// One live record in one pool: the section grows by its handle word and its stream.
template <typename T>
i32 one_record_bytes(sparse_array<T>* pool, void (*fill)(T*)) {
  // All streamed pools are emptied first, so the growth belongs to this record. The 4 taken off
  // below is its handle word. With no slot freed there is no chain word to subtract.
  empty_streamed_pools();
  T* r = fx_fill_take(pool);
  fill(r);
  const i32 n = (i32)section().size() - k_empty_section - 4;
  fx_pool_empty(pool);
  return n;
}

TEST_F(FxStream, EachRecordStreamsItsFieldsAtTheirWidths) {
  // Sizes are written as sums of field groups, so a failing row points at the record whose layout
  // changed. A change in these numbers means that saved states no longer read the same way.
  const i32 entity_base = 81 + 300 + 8 + 97 + 2 * (8 + 112);
  // Of the player's 288 bytes the first 256 are its name.
  const i32 anim_player = 288, sprite = 74;
  struct row_t {
    const char* what;
    i32 bytes, expected;
  } rows[] = {
      {"tornado", one_record_bytes<fx_tornado_t>(&s_tornado_pool, [](fx_tornado_t* t) { t->anim = -1, t->slash_anim = -1; }),
       52 + 1},
      {"circle particle",
       one_record_bytes<fx_circle_particle_t>(&s_circle_particle_pool, [](fx_circle_particle_t* p) { p->anim = -1; }),
       40 + 4 + 60},
      {"warp-in, no crackles",
       one_record_bytes<fx_warp_in_t>(&s_warp_in_pool, [](fx_warp_in_t* w) { w->anim.anim = -1; }),
       anim_player + 12 + 8 + 12 + 4 + 17},
      {"warp-in, a crackle of no segments and one of three",
       one_record_bytes<fx_warp_in_t>(&s_warp_in_pool,
                                      [](fx_warp_in_t* w) {
                                        w->anim.anim = -1;
                                        // A crackle streams only the segments it uses. The empty
                                        // one takes 12 bytes and the one of three takes 4 + 4 + 48
                                        // + 4 = 60, so this record is 72 bytes longer than the one
                                        // without crackles.
                                        w->crackle_count = 2;
                                        w->crackles[1].segment_count = 3;
                                      }),
       anim_player + 12 + 8 + 12 + 4 + (4 + 4 + 4) + (4 + 4 + 4 * 3 * 4 + 4) + 17},
      {"debris",
       one_record_bytes<fx_debris_t>(&s_debris_pool,
                                     [](fx_debris_t* d) {
                                       // These fields are unsigned, so no animation is written as
                                       // 0xFFFFFFFF, the same bits as the -1 used elsewhere.
                                       d->actor.anim = 0xFFFFFFFF;
                                       for (u32& a : d->actor.state_anims) a = 0xFFFFFFFF;
                                       d->actor.overlay_anim = -1;
                                     }),
       entity_base + 17},
      {"tween", one_record_bytes<fx_tween_t>(&s_tween_pool, [](fx_tween_t*) {}), 76},
      {"sprite effect", one_record_bytes<sprite_fx_t>(&s_sprite_fx_pool, [](sprite_fx_t* f) { f->anim.anim = -1; }),
       anim_player + sprite + 12 + 8 + 8 + 2},
      {"area emitter", one_record_bytes<fx_area_emitter_t>(&s_area_emitter_pool, [](fx_area_emitter_t*) {}), 42},
      {"ember", one_record_bytes<fx_ember_t>(&s_ember_pool, [](fx_ember_t*) {}), 45},
      {"bone", one_record_bytes<fx_bone_t>(&s_bone_pool, [](fx_bone_t* b) { b->leader = b->handle_word; }),
       sprite + 69},
      {"missile", one_record_bytes<fx_missile_t>(&s_missile_pool, [](fx_missile_t* m) { m->trail_anim = -1; }),
       sprite + 64},
      {"target marker", one_record_bytes<fx_missile_target_t>(&s_target_marker_pool, [](fx_missile_target_t*) {}),
       56},
      {"shield", one_record_bytes<fx_shield_t>(&s_shield_pool, [](fx_shield_t* s) { s->rings = 2, s->segments = 1; }),
       49},
      {"spark emitter", one_record_bytes<fx_spark_emitter_t>(&s_spark_emitter_pool, [](fx_spark_emitter_t*) {}), 56},
  };
  for (const row_t& row : rows) EXPECT_EQ(row.bytes, row.expected) << row.what;
}

TEST_F(FxStream, TheWarpBlockWritesAMaterialOf43OrMoreAs0) {
  // 42 is the last value kept, and 43 and the largest u32 lie on the other side of the limit. The
  // warp block ends the section, so its material is found by counting 30 bytes back from the end.
  for (u32 material : {42u, 43u, 0xFFFFFFFFu}) {
    s_warp_block.material = material;
    const bytes_t b = section();
    EXPECT_EQ(word_at(b, b.size() - 30), material < 43 ? material : 0u) << material;
  }
}

TEST_F(FxStream, SaveLoadSaveGivesTheSameBytesAndTheSameNextAllocations) {
  fx_fill_streamed_pools(0xFFFFFFFF, 7);
  const bytes_t before = section();
  struct next_t {
    u32 head, generation;
  };
  // Free head and generation together decide the next handle a pool gives out. Both must survive
  // the load, or a replay would give new effects other handles than the first run did.
  const next_t tween = {s_tween_pool.free_head, s_tween_pool.generation};
  const next_t sprites = {s_sprite_fx_pool.free_head, s_sprite_fx_pool.generation};
  const fx_warp_block_t warp = s_warp_block;

  // Everything streamed is wiped first, so the state compared below can only have come from the
  // bytes.
  empty_streamed_pools();
  s_power_sparkle = {};
  s_warp_block = {};
  ASSERT_TRUE(harness_state_load(before));
  EXPECT_EQ(section(), before);
  EXPECT_EQ(0, memcmp(&s_warp_block, &warp, sizeof warp));
  // The sparkle was zeroed above, so the 600 was put back by the load.
  EXPECT_EQ(s_power_sparkle.limit, 600);

  const u32 t = s_tween_pool.try_alloc(), f = s_sprite_fx_pool.try_alloc();
  // For example, generation 9 and free head 4 must give 0x90004.
  EXPECT_EQ(t, tween.generation << 16 | tween.head);
  EXPECT_EQ(f, sprites.generation << 16 | sprites.head);
}

// Stands for a callback that is not in s_callback_registry, and so has no index to be written
// under.
void unregistered_done(fx_circle_particle_t*) {}

TEST_F(FxStream, AnUnregisteredCallbackComesBackAsEntryZero) {
  fx_circle_particle_t* p = fx_fill_take(&s_circle_particle_pool);
  p->anim = -1;
  p->on_done = unregistered_done;
  const bytes_t b = section();
  // The callback is a word after the first 40 bytes of the record. Before it come the empty
  // tornado header of 20 bytes, this pool's header of 20 and the handle of 4, which puts it at 84.
  EXPECT_EQ(word_at(b, 20 + 20 + 4 + 40), 0u);
  ASSERT_TRUE(harness_state_load(b));
  // The function itself is lost in the round trip: index 0 reads back as the registry's first
  // entry, whatever the record held when it was saved.
  EXPECT_EQ((void*)s_circle_particle_pool.items[0].on_done, (void*)s_callback_registry[0]);
}

TEST_F(FxStream, AWrongTornadoCapacityKeepsTheOverflowSetToTheEnd) {
  fx_fill_streamed_pools(3, 0);
  bytes_t b = section();
  const bytes_t good = b;
  put_word(&b, 0, FX_TORNADO_POOL_CAPACITY + 1);
  // This read skips the check pass on purpose. It shows that the reader itself stops storing at
  // the first refused word and does not clear the overflow again in the later pools.
  state_stream_t read = state_stream_reader(b.data(), (i32)b.size());
  fx_serialize(&read);
  EXPECT_TRUE(read.overflow);
  EXPECT_EQ(s_tornado_pool.capacity, (u32)FX_TORNADO_POOL_CAPACITY);
  EXPECT_EQ(section(), good);  // nothing after the refused word was read either
}

// A section holding three live tornadoes with slot 1 freed; where its words lie.
struct tornado_offsets_t {
  // A tornado record is 53 bytes after its handle word, so the second handle lies at 77 and the
  // free chain at 134. With slot 1 free, the second record is that of slot 2.
  size_t first_handle = 20, second_handle = 20 + 4 + 53, chain = 20 + 2 * (4 + 53);
};

TEST_F(FxStream, HostilePoolWordsAreRefusedAndChangeNothing) {
  fx_fill_streamed_pools(3, 0);
  s_tornado_pool.free(&s_tornado_pool.items[1]);
  const bytes_t good = section();
  const tornado_offsets_t at;
  // Proves the offsets before they are used: slot 1 is the only free slot, so its link is the end
  // mark.
  ASSERT_EQ(word_at(good, at.chain), 0xFFFFu);
  // Each row spoils one word of a header that holds mark 3, live count 2 and free head 1. A link
  // of 1 would lead the chain from slot 1 back to itself, and a walk along it would not end. The
  // repeated slot comes with another generation, so comparing whole handles would miss it.
  const struct {
    const char* what;
    size_t offset;
    u32 value;
  } rows[] = {
      {"a capacity other than the pool's", 0, FX_TORNADO_POOL_CAPACITY - 1},
      {"a high-water mark above capacity", 4, FX_TORNADO_POOL_CAPACITY + 1},
      {"a live count above the mark", 8, 4},
      {"a live count of 2^32 - 1", 8, 0xFFFFFFFF},
      {"generation 0", 12, 0},
      {"generation 65536", 12, 0x10000},
      {"a free head at the mark", 16, 3},
      {"a free head on a live slot", 16, 0},
      {"no free head though a slot is free", 16, 0xFFFF},
      {"a handle word of 65535 or less", at.first_handle, 0xFFFF},
      {"a slot at the high-water mark", at.first_handle, 1u << 16 | 3},
      {"a slot twice", at.second_handle, 5u << 16 | 0},
      {"a chain link out of range", at.chain, 9},
      {"a chain link on a live slot", at.chain, 2},
      {"a chain link on a visited slot", at.chain, 1},
  };
  for (const auto& row : rows) {
    // Each row works on a fresh copy, so a refusal can only be due to its own word.
    bytes_t bad = good;
    put_word(&bad, row.offset, row.value);
    EXPECT_FALSE(harness_state_load(bad)) << row.what;
    EXPECT_EQ(section(), good) << row.what;
  }
}

TEST_F(FxStream, HostileRecordValuesAreRefusedAndChangeNothing) {
  fx_fill_streamed_pools(3, 0);
  const bytes_t good = section();
  // The unspoiled section must load, or the refusals below would prove nothing.
  ASSERT_TRUE(harness_state_load(good));
  // The values are spoiled in the live records and then written out, so no byte offsets are
  // needed. Many rows sit one step outside a limit, such as 65 segments or a warp phase of 4. NaN
  // has its own row because every ordered comparison with it is false, so a test for being too
  // large would let it through.
  const struct {
    const char* what;
    void (*spoil)();
  } rows[] = {
      {"a marker launched 9", [] { s_target_marker_pool.items[1].launched = 9; }},
      {"a marker launched -1", [] { s_target_marker_pool.items[1].launched = -1; }},
      {"a bone leader naming no bone", [] { s_bone_pool.items[2].leader = 7u << 16 | 2; }},
      {"a shield of 1 ring", [] { s_shield_pool.items[0].rings = 1; }},
      {"a shield of 65 rings", [] { s_shield_pool.items[0].rings = 65; }},
      {"a shield of 0 segments", [] { s_shield_pool.items[0].segments = 0; }},
      {"a shield of 65 segments", [] { s_shield_pool.items[0].segments = 65; }},
      {"a tween ring of 65 sides", [] { s_tween_pool.items[0].sides = 65; }},
      {"a circle particle ending in an enemy's callback",
       [] { s_circle_particle_pool.items[0].on_done = (fx_circle_done_fn)s_callback_registry[STATE_CALLBACK_GREEN_ANIM_END]; }},
      {"an emitter lasting forever", [] { s_area_emitter_pool.items[0].duration = INFINITY; }},
      {"an emitter lasting no number", [] { s_area_emitter_pool.items[0].duration = NAN; }},
      {"an accumulator above 1", [] { s_area_emitter_pool.items[0].accumulator = 1.5f; }},
      {"an accumulator below 0", [] { s_area_emitter_pool.items[0].accumulator = -0.25f; }},
      {"2001 spawns a frame", [] { s_area_emitter_pool.items[0].duration = 1, s_area_emitter_pool.items[0].total_count = 2001; }},
      {"a tornado animation past the library", [] { s_tornado_pool.items[0].anim = 1 << 20; }},
      {"a tornado slash animation below -1", [] { s_tornado_pool.items[0].slash_anim = -2; }},
      {"a circle particle animation past the library", [] { s_circle_particle_pool.items[0].anim = 1 << 20; }},
      {"a missile trail animation past the library", [] { s_missile_pool.items[0].trail_anim = 1 << 20; }},
      {"a sprite effect animation past the library", [] { s_sprite_fx_pool.items[0].anim.anim = 1 << 20; }},
      {"a warp-in animation below -1", [] { s_warp_in_pool.items[0].anim.anim = -7; }},
      {"a debris animation past the library", [] { s_debris_pool.items[0].actor.anim = 1 << 20; }},
      {"a warp phase of 4", [] { s_warp_block.phase = 4; }},
      {"a warp next level past the brawler levels", [] { s_warp_block.next_level = LEVEL_BRAWLER_COUNT; }},
      {"a warp next level of -2", [] { s_warp_block.next_level = -2; }},
  };
  for (const auto& row : rows) {
    // The order matters: the spoiled state is written, the good one loaded back over it, and only
    // then the bad bytes are tried. Without the load between, the last comparison would see the
    // spoiled value still in the pool, and the next row would start from it.
    row.spoil();
    const bytes_t bad = section();  // a writer emits what it holds
    ASSERT_TRUE(harness_state_load(good));
    EXPECT_FALSE(harness_state_load(bad)) << row.what;
    EXPECT_EQ(section(), good) << row.what;
  }
  // Values no writer emits: a warp material of 43, 31 crackles, crackles of 7 and of -1 segments. The
  // first warp-in's crackle count follows three tornadoes, three circle particles, its header and handle,
  // its animation player, position, entity and three words; its first crackle has no segments.
  const size_t crackles = (20 + 3 * (4 + 53)) + (20 + 3 * (4 + 104)) + 20 + 4 + 288 + 12 + 8 + 12;
  // The sum above comes to 879. Both words are checked first, so that after a change of layout the
  // test stops here and does not spoil some other field. The segment count lies 8 bytes on: the
  // crackle count, then one word of the first crackle.
  ASSERT_EQ(word_at(good, crackles), (u32)FX_WARP_CRACKLES);
  ASSERT_EQ(word_at(good, crackles + 8), 0u);
  // These are patched into the bytes, as a writer would not produce them. For the material, the
  // writer turns 43 into 0 but the reader refuses it.
  const struct {
    const char* what;
    size_t offset;
    u32 value;
  } words[] = {
      {"a warp material of 43", good.size() - 30, 43},
      {"31 crackles", crackles, FX_WARP_CRACKLES + 1},
      {"a crackle of 7 segments", crackles + 8, FX_WARP_CRACKLE_SEGMENTS + 1},
      {"a crackle of -1 segments", crackles + 8, 0xFFFFFFFF},
  };
  for (const auto& row : words) {
    bytes_t bad = good;
    put_word(&bad, row.offset, row.value);
    EXPECT_FALSE(harness_state_load(bad)) << row.what;
    EXPECT_EQ(section(), good) << row.what;
  }
}

// A sprite effect streams a whole animation player, name first, though the
// record keeps no name: the name is written as zeros, a read refuses one
// without its end and drops one that ends.
TEST_F(FxStream, ASpriteEffectsNameIsWrittenAsZerosAndAReadOneIsDropped) {
  fx_fill_streamed_pools(3, 0);
  const bytes_t good = section();
  // Find the second sprite effect's player by a marked time, the fourth word after its name.
  const u32 time = s_sprite_fx_pool.items[1].anim.time;
  // Any value that occurs nowhere else in the section will do as a marker. The old time is put
  // back right after the write, so the pools match the good section again.
  s_sprite_fx_pool.items[1].anim.time = 0x5AA5C33Cu;
  const bytes_t marked = section();
  s_sprite_fx_pool.items[1].anim.time = time;
  size_t name = 0;
  // Goes byte by byte, since records of odd length leave the word unaligned. The start at 268
  // keeps the subtraction from going below zero, and the search ends at the first match.
  for (size_t at = 256 + 12; at + 4 <= marked.size() && !name; ++at) {
    if (word_at(marked, at) == 0x5AA5C33Cu) name = at - 12 - 256;
  }
  ASSERT_NE(name, 0u);
  EXPECT_EQ(word_at(good, name + 256), 0xFFFFFFFFu);  // the animation, -1
  EXPECT_TRUE(std::all_of(good.begin() + (i64)name, good.begin() + (i64)name + 256, [](u8 b) { return b == 0; }));

  bytes_t unended = good;
  // All 256 bytes are filled, leaving no terminating zero. Such a name would run on into the
  // animation index if it were read as a string.
  memset(unended.data() + name, 'a', 256);
  EXPECT_FALSE(harness_state_load(unended));
  EXPECT_EQ(section(), good);

  bytes_t named = good;
  // The 56 zeros left after the 200 letters end the name, so the load accepts it. The record has
  // nowhere to keep it, and the next save writes zeros again.
  memset(named.data() + name, 'a', 200);  // "aaa...", then zeros
  ASSERT_TRUE(harness_state_load(named));
  EXPECT_EQ(section(), good);
}

TEST_F(FxStream, NonStreamedPoolsAreLeftAloneByALoad) {
  // Taken before the particle is spawned. The later load therefore empties the streamed pools, and
  // a particle that is still there shows that its pool was not touched.
  const bytes_t empty = section();
  const fx_particle_desc_t d = {{100, 50, 150}, {1, 1, 0}, 0.9f, 1, 30, 1};
  fx_particle_spawn(2, 29000, &d);
  const u32 particles = s_small_particle_pool.count;
  ASSERT_GT(particles, 0u);
  ASSERT_TRUE(harness_state_load(empty));
  EXPECT_EQ(s_small_particle_pool.count, particles);
}

// A brawl on the tutorial stage with effects of every streamed kind spawned
// on a script: a hero walking, hit flashes, debris, explosions, tweens,
// circle particles, a shield and a tornado, and a full robot portal running
// with its lightning and particles, then closing.
void brawl_tick(u32 t) {
  // Everything here depends on t alone, so running the same t twice gives the same keys and the
  // same spawns. The portal opens at 20, runs from 40 and closes from 240, which leaves time for
  // its end before tick 300.
  if (t == 20) {
    const fx_warp_portal_desc_t d = {0, 1, 2, 21, 29900, vec3{240, 80, 123}, -1};
    fx_warp_portal_start(&d);
  }
  if (t == 40) fx_warp_beam_phase_set(FX_WARP_PHASE_RUNNING);
  if (t == 240) fx_warp_portal_close();
  // The direction changes every 40 ticks: right for 0 to 39, left for 40 to 79. Both keys are set
  // on each tick, so one is released as the other goes down.
  harness_key(INPUT_KEY_RIGHT, (t / 40) % 2 == 0);
  harness_key(INPUT_KEY_LEFT, (t / 40) % 2 == 1);
  // x runs from 100 to 399 and z from 160 to 199, which spreads the effects over the floor.
  const vec3 at = {(f32)(100 + t % 300), 20, 160 + (f32)(t % 40)}, push = {2, 4, 0.5f};
  if (t % 7 == 0) fx_sprite_spawn_kind(2, 1 + t % 5, &at, (u8)(t & 1), 29000, 0.0f);
  if (t % 11 == 0) fx_debris_spawn(&at, &push, "particle_glass_02", 40, (u8)(t & 1), 4.0f, 1);
  if (t % 50 == 0) fx_area_emitter_spawn(2, &at, 12, 60, 20.0f, 40.0f, 0, 0);
  // The spawn intervals are shorter than the lifetimes, 13 against 25 here and 17 against 45
  // below, so a save at any later tick of the script should find several of these alive.
  if (t % 13 == 0) {
    fx_tween_t tw = {};
    tw.start_x = at.x, tw.end_x = at.x + 30, tw.start_color = 0xFFFFFFFF, tw.end_radius = 30, tw.duration = 25;
    tw.render_queue = 2, tw.sides = 5;
    fx_tween_spawn(&tw);
  }
  if (t % 17 == 0) {
    fx_circle_particle_t c = {};
    c.start_x = at.x, c.end_x = at.x - 40, c.end_y = 60, c.start_color = 0xFFFFFFFF, c.start_scale = 1;
    c.anim = -1, c.render_queue = 2, c.duration = 45, c.ease = 2;
    fx_circle_particle_spawn(&c);
  }
  if (t == 30) {
    fx_shield_t sh = {};
    sh.x = 300, sh.z = 200, sh.height = 80, sh.bottom_radius = 60, sh.top_radius = 10, sh.segments = 6;
    sh.rings = 5, sh.visible = 1;
    fx_shield_spawn(&sh);
    fx_tornado_t to = {};
    to.angle_speed = 2, to.duration = 200;
    fx_tornado_spawn(&to);
  }
  // The tick comes last, so keys and spawns take effect in the tick they belong to.
  harness_ticks(1);
}

// Runs the ticks from up to but not including to. Releasing the keys at the end does not disturb a
// run in two halves, because the next brawl_tick sets both keys again before it ticks.
void brawl(u32 from, u32 to) {
  for (u32 t = from; t < to; ++t) brawl_tick(t);
  harness_key(INPUT_KEY_LEFT, false);
  harness_key(INPUT_KEY_RIGHT, false);
}

TEST(FxStreamReplay, ABrawlWithEffectsReplaysToOneHashAndALoadHalfwayRestoresTheEffects) {
  ASSERT_TRUE(harness_start(HARNESS_RECORDING));
  ASSERT_TRUE(harness_finish_startup());
  game_set_mode(GAME_MODE_BRAWLER, HERO_TUTORIAL_LEVEL, TRANSITION_INSTANT, 0);
  harness_ticks(2);
  const bytes_t start = harness_state_bytes();
  brawl(0, 300);
  const u32 first = harness_state_hash();
  // Guards against an empty proof: if the brawl left the state unchanged, the equal hashes below
  // would mean nothing.
  EXPECT_NE(first, hash_bytes(0, start.data(), (u32)start.size()));

  ASSERT_TRUE(game_state_load(start.data(), (i32)start.size()));
  // The second run stops at 150, while the portal is open and its sound plays. The checks make
  // sure that the state saved here really holds live effects.
  brawl(0, 150);
  EXPECT_GT(s_sprite_fx_pool.count + s_debris_pool.count + s_tween_pool.count, 0u);
  EXPECT_EQ(s_warp_block.phase, (u32)FX_WARP_PHASE_RUNNING);
  EXPECT_TRUE(sound_is_playing(s_warp_block.warp_voice));
  const bytes_t middle = harness_state_bytes();
  brawl(150, 300);
  // Also shows that taking the save halfway does not alter the run.
  EXPECT_EQ(harness_state_hash(), first);
  EXPECT_EQ(s_warp_block.enabled, 0) << "closed at 240, ended 45 frames later";

  // The effects scrambled before the load: the load puts every one back.
  fx_fill_streamed_pools(5, 2);
  // The third run starts from the saved middle and plays only the second half. Any streamed field
  // left over from the scrambled pools that affects the run could make the final hash differ.
  ASSERT_TRUE(game_state_load(middle.data(), (i32)middle.size()));
  brawl(150, 300);
  EXPECT_EQ(harness_state_hash(), first);
}

}  // namespace
