// The props' event broadcast: every live prop subscribed to an event runs its
// action as itself; those whose action asked for their removal go after the
// walk, each after its death script.
//
// An action or death script may broadcast again. The props whose action or
// death script is running are kept on a stack that nested broadcasts skip, so
// a chain visits each prop at most once and its depth stays within the pool's
// 210 props. The stack lives only while a broadcast runs and is no game state.
#include <string.h>

#include "actors/entity.h"
#include "level/level_events.h"
#include "props/props.h"

namespace {

struct running_t {
  u32 handles[PROP_POOL_CAPACITY];
  u32 count;
};
running_t s_running;

bool is_running(u32 handle) {
  for (u32 i = 0; i < s_running.count; ++i) {
    if (s_running.handles[i] == handle) return true;
  }
  return false;
}

// Runs `text` as prop `p` with the prop on the running stack; the removal request.
u8 run_as(prop_t* p, const char* text) {
  u8 remove = 0;
  if (s_running.count >= PROP_POOL_CAPACITY) return remove;  // every prop is running already
  s_running.handles[s_running.count++] = p->handle_word;
  level_event_run(&p->actor, text, &remove);
  --s_running.count;
  return remove;
}

}  // namespace

void props_broadcast_event(const char* event) {
  if (!event || !event[0]) return;
  u32 removed[PROP_POOL_CAPACITY];
  u32 count = 0;
  for (u32 slot = 0; slot < s_prop_pool.used; ++slot) {
    prop_t* p = &s_prop_pool.items[slot];
    if (!s_prop_pool.live(p) || !p->event_subscribed || strcmp(p->event_name, event) != 0) continue;
    if (is_running(p->handle_word)) continue;
    const u32 handle = p->handle_word;
    // A slot is visited once, so each prop is remembered at most once.
    if (run_as(p, p->event_action) && count < PROP_POOL_CAPACITY) removed[count++] = handle;
  }
  for (u32 i = 0; i < count; ++i) {
    // An inner broadcast may have removed the prop already.
    prop_t* p = s_prop_pool.lookup(removed[i]);
    if (!p) continue;
    handle_list_remove(&s_world_entities, actor_entity(&p->actor));
    run_as(p, p->instance_death_script);
    if ((p = s_prop_pool.lookup(removed[i])) == nullptr) continue;
    prop_emitters_stop(p);
    s_prop_pool.free(p);
  }
}
