// The boss portal block: its slots and count through openings and closes, the
// mask that follows a portal and falls back to the plain material, and the
// block's place in the whole-state stream.
#include <gtest/gtest.h>

#include <string.h>

#include "../enemies/foot_soldier_fixture.h"
#include "bosses/boss_common.h"
#include "bosses/boss_portals.h"
#include "render2d/material.h"
#include "render2d/render2d.h"
#include "shell/app.h"
#include "state/state_sections.h"

namespace {

// Drives the global portal block directly, through opens, closes, mask updates and streaming, and
// compares it with the props it refers to. A portal lives in two places: a slot holding its 64-bit
// entity handle, and a prop that outlasts its slot while the closing part plays. Tests pass the
// 32-bit upper half of that handle around, as the open call returns it. The open count, not the
// emptiness of a slot, decides whether a portal opens, so several tests check count and slots
// separately.
class Portals : public FootSoldierWorld {
 protected:
  void SetUp() override {
    FootSoldierWorld::SetUp();
    // The block is global and its count decides which opens succeed, so each test starts from
    // zero.
    boss_portals_clear();
  }

  static u32 open_at(f32 x, u8 facing = 0) { return boss_portal_open(vec3{x, 0.0f, 200.0f}, facing); }

  // A slot packs two values: the entity kind in the low 32 bits and the portal's handle in the
  // high 32.
  static u32 slot_handle(u32 slot) { return (u32)(s_boss_portals.portals[slot] >> 32); }

  // Ticks the props until the portal `handle` names has gone; whether it went.
  static bool until_gone(u32 handle) {
    // Looks before each tick, so the portal has to be gone within 199 ticks. Only props are
    // updated here; an enemy bound to the portal keeps its old handle meanwhile.
    for (u32 n = 0; n < 200; n++) {
      if (!boss_portal_prop(handle)) return true;
      props_update();
    }
    return false;
  }

  // Compares field by field, since a memcmp of the whole struct would also compare any padding.
  static bool same(const boss_portals_t& a, const boss_portals_t& b) {
    return memcmp(a.portals, b.portals, sizeof a.portals) == 0 && a.portal_count == b.portal_count &&
           a.exit_portal == b.exit_portal && a.entry_portal == b.entry_portal && a.in_transit == b.in_transit;
  }

  // The offset is in bytes; memcpy reads the float without relying on alignment.
  static f32 uniform(u32 material, u32 offset) {
    f32 v;
    memcpy(&v, material_get(s_app.renderer, material)->uniforms + offset, 4);
    return v;
  }
};

TEST_F(Portals, FiveAttemptsFillTheFourSlotsAndCountFive) {
  u32 opened[5];
  for (u32 i = 0; i < 5; i++) opened[i] = open_at(100.0f + 60.0f * (f32)i);
  for (u32 i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    ASSERT_NE(opened[i], 0u);
    EXPECT_EQ(slot_handle(i), opened[i]);
    EXPECT_EQ((u32)s_boss_portals.portals[i], (u32)ENTITY_PROP);
    EXPECT_NE(boss_portal_prop(opened[i]), nullptr);
  }
  EXPECT_EQ(opened[4], 0u);
  EXPECT_EQ(s_boss_portals.portal_count, 5);
  // The count drops from 5 to 4 while slot 3 empties. Four still means full, so the next open is
  // refused and counted again, back to 5.
  boss_portal_close(opened[3]);
  EXPECT_EQ(s_boss_portals.portal_count, 4);
  EXPECT_EQ(s_boss_portals.portals[3], 0u);
  EXPECT_EQ(open_at(400.0f), 0u);  // counted as open still: nothing opens
  EXPECT_EQ(s_boss_portals.portal_count, 5);
}

TEST_F(Portals, ClosesInReverseOrderFreeTheSlotsForTheNextTwo) {
  const u32 first = open_at(100.0f), second = open_at(200.0f);
  boss_portal_close(second);
  boss_portal_close(first);
  EXPECT_EQ(s_boss_portals.portal_count, 0);
  const u32 again[2] = {open_at(120.0f), open_at(220.0f)};
  EXPECT_EQ(slot_handle(0), again[0]);
  EXPECT_EQ(slot_handle(1), again[1]);
  EXPECT_EQ(s_boss_portals.portal_count, 2);
  // The closed ones play their closing part and go.
  EXPECT_EQ(boss_portal_prop(first)->behavior_state, 1u);
  EXPECT_TRUE(until_gone(first));
  EXPECT_TRUE(until_gone(second));
  EXPECT_NE(boss_portal_prop(again[0]), nullptr);
}

TEST_F(Portals, AForeignHandleOrNoneClosesNothing) {
  const u32 p = open_at(100.0f);
  entity_handle_t crate = prop_spawn(2, 1, "crate_00", vec3{300.0f, 0.0f, 200.0f}, 0);
  const boss_portals_t before = s_boss_portals;
  // In turn: no handle, a live prop that is no portal, and a number no slot holds.
  for (u32 foreign : {0u, (u32)(crate >> 32), p + 1u}) {
    SCOPED_TRACE(foreign);
    boss_portal_close(foreign);
    EXPECT_TRUE(same(before, s_boss_portals));
  }
  EXPECT_EQ(boss_portal_prop(p)->behavior_state, 0u);
}

TEST_F(Portals, CloseAllKeepsTheStaleHandlesOfPortalsGoneByOtherMeans) {
  const u32 a = open_at(100.0f), b = open_at(200.0f);
  // Destroys the prop behind the block's back, so slot 0 still names it when everything is closed.
  // The count goes to zero all the same.
  entity_destroy(s_boss_portals.portals[0]);
  boss_portals_close_all();
  EXPECT_EQ(slot_handle(0), a);  // stale, kept
  EXPECT_EQ(s_boss_portals.portals[1], 0u);
  EXPECT_EQ(boss_portal_prop(b)->behavior_state, 1u);
  EXPECT_EQ(s_boss_portals.portal_count, 0);
  // The hen's strike portal takes slot 0 over its stale handle.
  const u32 strike = boss_portal_open_first(vec3{300.0f, 0.0f, 200.0f}, 1);
  EXPECT_NE(strike, 0u);
  EXPECT_EQ(slot_handle(0), strike);
  EXPECT_EQ(s_boss_portals.portal_count, 1);
}

TEST_F(Portals, TheMaskFollowsItsPortalOnScreenAndDropsWhenItGoes) {
  ASSERT_NE(s_app.renderer, nullptr);
  s_camera.view_pos.x = 1000.0f;
  struct row_t {
    f32 x;
    u8 facing;
    f32 mask_x, dir;
  };
  // The expected mask x is the portal's x less the camera's 1000 plus 240, fraction dropped:
  // 1010.7 gives 250.7, hence 250. Facing 1 gives direction 1, facing 0 gives -1.
  const row_t rows[] = {{1010.0f, 1, 250.0f, 1.0f}, {1010.7f, 0, 250.0f, -1.0f}, {770.0f, 1, 10.0f, 1.0f}};
  enemy_t* e = spawn(21, 1000.0f, 200.0f);
  hand_controls(e);
  u32 last = 0;
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.x);
    boss_portals_clear();
    const u32 p = boss_portal_open(vec3{r.x, 0.0f, 200.0f}, r.facing);
    ASSERT_NE(p, 0u);
    boss_mask_portal(e) = p;
    boss_portal_mask_update(e);
    EXPECT_EQ(e->actor.material, 1u);  // the saved state keeps the plain layer
    EXPECT_EQ(boss_portal_prop(p)->actor.depth_bias, 1);
    const u32 m = boss_portal_draw_material(e);
    EXPECT_GE(m, s_app.renderer->materials.count);  // this frame's copy of the portal material
    EXPECT_EQ(uniform(m, 0), r.mask_x);
    EXPECT_EQ(uniform(m, 4), r.dir);
    EXPECT_EQ(uniform(m, 8), 10.0f);
    EXPECT_EQ(boss_portal_draw_material(e), 1u);  // not renewed: the world update held
    boss_portal_close(p);
    last = p;
  }
  ASSERT_TRUE(until_gone(last));  // its own closing animation removed it
  // The enemy still holds the dead handle until this update looks it up, finds no prop and clears
  // it.
  boss_portal_mask_update(e);
  EXPECT_EQ(boss_mask_portal(e), 0u);
  EXPECT_EQ(e->actor.material, 1u);
}

TEST_F(Portals, TheBlockStreamsIn45BytesAndRefusesAForeignKind) {
  open_at(100.0f);
  open_at(200.0f, 1);
  s_boss_portals.exit_portal = 7;
  s_boss_portals.entry_portal = 9;
  s_boss_portals.in_transit = 1;
  const boss_portals_t saved = s_boss_portals;
  u8 bytes[64] = {};
  state_stream_t w = state_stream_writer(bytes, sizeof bytes);
  boss_gobbler_serialize(&w);
  ASSERT_EQ(w.position, (i32)BOSS_PORTALS_STREAM_BYTES);
  boss_portals_clear();
  // The reader gets just the bytes written, not the whole buffer, so reading more than was saved
  // would show as overflow.
  state_stream_t r = state_stream_reader(bytes, w.position);
  boss_gobbler_serialize(&r);
  EXPECT_FALSE(r.overflow);
  EXPECT_TRUE(same(saved, s_boss_portals));

  // Each slot takes 8 bytes, so slot 1 starts at byte 8, with the low byte of its kind first.
  bytes[8] = 2;  // slot 1's kind: an enemy
  boss_portals_clear();
  state_stream_t bad = state_stream_reader(bytes, w.position);
  boss_gobbler_serialize(&bad);
  EXPECT_TRUE(bad.overflow);
  EXPECT_EQ(s_boss_portals.portal_count, 0);
}

}  // namespace
