// Actors against collider props: standing and pushing, hazards, projectiles, range.
#include "stage_fixture.h"

#include "enemies/enemies.h"
#include "players/players.h"

namespace {

prop_t* spawn(const char* type, f32 x, f32 z) {
  prop_t* p = (prop_t*)entity_from_handle(prop_spawn(PROP_RENDER_QUEUE_WORLD, 1, type, vec3{x, 0, z}, 0));
  EXPECT_NE(p, nullptr) << type;
  return p;
}

struct met_t {
  i32 pushes;
  f32 ground, top;
  u32 surface;
  u8 shadow;
};

met_t collide(actor_t* a) {
  met_t m = {};
  m.pushes = actor_collide_props(a, &m.ground, &m.surface, &m.top, &m.shadow);
  return m;
}

// An actor whose 20-wide box overlaps the prop's left side by `overlap` pixels, at mid depth.
actor_t* beside(actor_t* a, const prop_t* p, i32 overlap, f32 height) {
  collider_corner_t c[4];
  prop_collider_corners(c, p);
  a->pos = vec3{(f32)(c[0].x - 10 + overlap), height, (f32)(c[0].z + c[2].z) / 2.0f + 3.0f};
  return a;
}

}  // namespace

TEST_F(StageFloor, AnActorStandsOnATopWithinAStepAndIsPushedOutBelowIt) {
  prop_t* crate = spawn("crate_00", 300, 200);
  for (prop_point_t& s : crate->surface) s.height = 30;
  collider_corner_t c[4];
  prop_collider_corners(c, crate);
  actor_t* a = actor_at(ENTITY_HERO, 0, 0, 0);

  met_t m = collide(beside(a, crate, 3, 20));
  EXPECT_EQ(m.ground, 30.0f);  // 20 is above the step of 15
  EXPECT_EQ(m.top, 30.0f);
  EXPECT_EQ(m.surface, crate->actor.handle);
  EXPECT_EQ(m.shadow, 1);  // the crate captures shadows
  EXPECT_EQ(a->pos.x, (f32)(c[0].x - 7));

  m = collide(beside(a, crate, 3, 10));
  EXPECT_EQ(m.ground, 0.0f);
  EXPECT_EQ(a->pos.x, (f32)(c[0].x - 10));  // out by the overlap
  EXPECT_EQ(m.pushes, 0);                    // the crate obstructs paths: the grid sees it

  // The enemies' form and a fractional position: the move is floored.
  beside(a, crate, 3, 10);
  a->pos.x += 0.5f;
  f32 out[4];
  EXPECT_EQ(actor_collide_props_into(a, out), 0u);
  EXPECT_EQ(a->pos.x, (f32)(c[0].x - 10));
  EXPECT_EQ(out[1], (f32)crate->actor.handle);
}

TEST_F(StageFloor, HazardsSpareActorsAtZeroHealthAndAThrownPropFliesThrough) {
  prop_t* tires = spawn("tires", 300, 200);
  ASSERT_TRUE(tires->deals_damage);
  tires->only_when_airborne = 0;  // hurts on the ground too
  enemy_t* e = (enemy_t*)actor_at(ENTITY_ENEMY, 0, 0, 0);
  e->health = 0;
  met_t m = collide(beside(&e->actor, tires, 2, 0));
  EXPECT_EQ(e->actor.hit_in.active, 0);  // immune
  EXPECT_EQ(m.pushes, 1);                // the tires do not obstruct paths
  e->health = 5;
  collide(beside(&e->actor, tires, 2, 0));
  EXPECT_EQ(e->actor.hit_in.active, 1);
  EXPECT_EQ(e->actor.hit_in.source, entity_handle_of(&tires->actor));

  hero_t* h = hero_at(0, 0);
  h->slot = 2;
  s_players[2].health = 0;
  collide(beside(&h->actor, tires, 2, 0));
  EXPECT_EQ(h->actor.hit_in.active, 0);

  // Airborne with a weight: a harmless prop is passed through, a hazard still hurts.
  prop_t* ball = spawn("ball", 600, 200);
  ball->weight = 1.0f;
  ball->actor.pos.y = 5.0f;
  actor_t* a = actor_at(ENTITY_HERO, 0, 0, 0);
  m = collide(beside(a, ball, 3, 0));
  EXPECT_EQ(m.surface, 0u);
  tires->weight = 1.0f;
  tires->only_when_airborne = 1;
  tires->actor.pos.y = 5.0f;
  e->actor.hit_in = {};
  collide(beside(&e->actor, tires, 2, 10));
  EXPECT_EQ(e->actor.hit_in.active, 1);
}

TEST_F(StageFloor, AProjectileHitsAPropOnceAndFarPropsAreIgnored) {
  prop_t* crate = spawn("crate_00", 300, 200);
  actor_t* a = actor_at(ENTITY_ENEMY, 0, 0, 0);
  a->thrown = 1;
  collide(beside(a, crate, 3, 5));
  EXPECT_EQ(crate->actor.hit_in.active, 1);
  EXPECT_EQ(crate->actor.hit_in.damage, 1.0f);
  EXPECT_EQ(a->attack.hit_count, 1u);
  crate->actor.hit_in = {};
  collide(beside(a, crate, 3, 5));
  EXPECT_EQ(crate->actor.hit_in.active, 0);  // already in the hit list
  a->attack.hit_count = ATTACK_HITS_CAPACITY;  // a full list counts as holding it
  a->attack.hits[0] = 0;
  collide(beside(a, crate, 3, 5));
  EXPECT_EQ(crate->actor.hit_in.active, 0);
  EXPECT_EQ(a->attack.hit_count, ATTACK_HITS_CAPACITY);

  crate->actor.pos.x = 240.0f + 960.0f;  // 960 from the camera's x
  a->thrown = 0;
  EXPECT_EQ(collide(beside(a, crate, 3, 0)).surface, 0u);
  crate->actor.pos.x -= 1.0f;
  EXPECT_EQ(collide(beside(a, crate, 3, 0)).surface, crate->actor.handle);
}

TEST_F(StageFloor, TheProbeToTheRightFindsTheFirstColliderInPoolOrder) {
  actor_t* a = actor_at(ENTITY_HERO, 100, 0, 200);
  EXPECT_EQ(actor_probe_props_right(a), -1.0f);
  prop_t* far = spawn("crate_00", 380, 200);
  prop_t* near = spawn("crate_00", 200, 200);
  collider_corner_t c[4];
  prop_collider_corners(c, far);
  a->pos.z = (f32)(c[0].z + c[2].z) / 2.0f;
  EXPECT_FLOAT_EQ(actor_probe_props_right(a), (f32)c[0].x + 25.0f);  // the first in pool order, not the nearest
  (void)near;
}

// The collision keeps each prop's footprint between calls: a prop moved, a
// slot made anew elsewhere and a prop actor moved are all met where they
// stand now, never where they stood at the last call.
TEST_F(StageFloor, PropsAreMetWhereTheyStandNowAfterMovesAndASlotMadeAnew) {
  prop_t* crate = spawn("crate_00", 300, 200);
  actor_t* a = actor_at(ENTITY_HERO, 0, 0, 0);
  const vec3 old_place = beside(a, crate, 3, 0)->pos;  // each meeting pushes the actor out: it goes back
  EXPECT_EQ(collide(a).surface, crate->actor.handle);

  crate->actor.pos.x += 120.0f;
  a->pos = old_place;
  EXPECT_EQ(collide(a).surface, 0u);
  EXPECT_EQ(collide(beside(a, crate, 3, 0)).surface, crate->actor.handle);

  crate->actor.pos.x -= 120.0f;  // back: the footprint of the first call again
  a->pos = old_place;
  EXPECT_EQ(collide(a).surface, crate->actor.handle);

  entity_destroy(entity_handle_of(&crate->actor));
  prop_t* tires = spawn("tires", 100, 150);
  ASSERT_EQ(tires, crate);  // the same slot, made anew
  a->pos = old_place;
  EXPECT_EQ(collide(a).surface, 0u);
  EXPECT_EQ(collide(beside(a, tires, 3, 0)).surface, tires->actor.handle);

  // A prop as the actor: its own footprint follows it too.
  prop_t* rider = spawn("crate_00", 400, 120);
  for (prop_point_t& s : tires->surface) s.height = 30;
  EXPECT_EQ(collide(&rider->actor).surface, 0u);
  const vec3 t = tires->actor.pos;
  rider->actor.pos = vec3{t.x, 30.0f, t.z + 6.0f};  // the footprints overlap by 6 of depth
  f32 ground = 0, top = 0;
  u32 surface = 0;
  u8 shadow = 0;
  actor_collide_props(&rider->actor, &ground, &surface, &top, &shadow);
  EXPECT_EQ(surface, tires->actor.handle);
  EXPECT_EQ(ground, 30.0f);
  rider->actor.pos.x += 200.0f;
  EXPECT_EQ(collide(&rider->actor).surface, 0u);
}

// A prop meeting another keeps the pair's manifold while neither footprint
// changes; when the met prop moves, the meeting is made afresh. A hazard
// stamps the manifold's contact on the prop standing on it, and a copy of
// that prop outside the pool, which meets without the kept manifolds, gives
// the contact a fresh meeting has.
TEST_F(StageFloor, APropOnAHazardTakesTheContactWhereTheHazardStandsNow) {
  prop_t* hazard = spawn("tires", 200, 150);
  prop_t* rider = spawn("crate_00", 400, 120);
  for (prop_point_t& s : hazard->surface) s.height = 30;
  prop_collider_slot_mark(hazard);  // its surface changed
  hazard->deals_damage = 1;
  hazard->explosive = 0;
  hazard->only_when_airborne = 0;
  hazard->takes_damage = 0;
  hazard->actor.attack.target_kinds = ENTITY_PROP;
  rider->takes_damage = 1;
  const vec3 t = hazard->actor.pos;
  const vec3 on = {t.x, 20.0f, t.z + 6.0f};  // within a step of the top: it stands, not pushed
  const auto contact = [&](actor_t* a) {
    a->hit_in = {};
    collide(a);
    EXPECT_EQ(a->pos.x, on.x);
    EXPECT_EQ(a->pos.z, on.z);
    return a->hit_in.active ? vec2{a->hit_in.contact.x, a->hit_in.contact.z} : vec2{-1, -1};
  };
  rider->actor.pos = on;
  const vec2 first = contact(&rider->actor);
  ASSERT_NE(first.x, -1.0f);
  const vec2 again = contact(&rider->actor);
  EXPECT_EQ(again.x, first.x);
  EXPECT_EQ(again.y, first.y);

  hazard->actor.pos.x += 4.0f;
  hazard->actor.pos.z -= 3.0f;
  const vec2 moved = contact(&rider->actor);
  EXPECT_TRUE(moved.x != first.x || moved.y != first.y);

  prop_t copy = *rider;
  rider->actor.pos = vec3{t.x + 300.0f, 0, t.z};
  const vec2 fresh = contact(&copy.actor);
  EXPECT_EQ(moved.x, fresh.x);
  EXPECT_EQ(moved.y, fresh.y);
}

// An actor's floor box against a crate keeps the manifold while both stay;
// when the crate moves or the box does, the push is made afresh. A slot
// marked (made anew, or its surface changed) at the same place and animation
// is met by its new footprint, never screened out by the one kept before.
TEST_F(StageFloor, ABoxIsPushedOutOfACrateWhereBothStandNow) {
  prop_t* crate = spawn("crate_00", 300, 200);
  collider_corner_t c[4];
  prop_collider_corners(c, crate);
  actor_t* a = actor_at(ENTITY_HERO, 0, 0, 0);
  for (i32 round = 0; round < 2; ++round) {  // the second from the kept manifold
    collide(beside(a, crate, 3, 10));
    EXPECT_EQ(a->pos.x, (f32)(c[0].x - 10));
  }
  const f32 place = beside(a, crate, 3, 10)->pos.x;

  crate->actor.pos.x += 2.0f;  // the same box now overlaps it by 1
  collide(a);
  EXPECT_EQ(a->pos.x, (f32)(c[0].x + 2 - 10));
  a->pos.x = place + 2.0f;  // and this one by 3 again
  collide(a);
  EXPECT_EQ(a->pos.x, (f32)(c[0].x + 2 - 10));
  crate->actor.pos.x -= 2.0f;
  a->pos.x = place;
  collide(a);
  EXPECT_EQ(a->pos.x, (f32)(c[0].x - 10));

  // 30 to the left of the crate's face: apart from it, until the crate is made
  // anew in its slot at the same place, 40 wider to the left.
  a->pos.x = place - 30.0f;
  EXPECT_EQ(collide(a).surface, 0u);
  entity_destroy(entity_handle_of(&crate->actor));
  prop_t* wide = spawn("crate_00", 300, 200);
  ASSERT_EQ(wide, crate);
  for (i32 k : {0, 3}) wide->surface[k].x -= 40;
  prop_collider_slot_mark(wide);  // its surface changed
  a->pos.x = place - 30.0f;
  EXPECT_EQ(collide(a).surface, wide->actor.handle);
}
