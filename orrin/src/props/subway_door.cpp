// The train's doors: props whose animation runs from closed (tick 0) to open
// (the last tick). They open during the first `depart_ticks` ticks of a stop
// and close backwards during as many ticks of a departure, so the train's door
// time drives them; between the two they hold the tick they reached.
#include "anim/anim.h"
#include "props/props.h"
#include "props/subway.h"

u32 subway_door_tick(u32 ticks, u32 duration, u32 length, bool opening) {
  if (length < 1) return 0;
  const f32 last = (f32)(length - 1);
  // A door time under one tick has nothing to spread the frames over: the doors stand at their end.
  if (duration < 1) return opening ? length - 1 : 0;
  const f32 from = opening ? 0.0f : last, to = opening ? last : 0.0f;
  return (u32)(i32)(from + (to - from) * (f32)ticks / (f32)duration);
}

void subway_door_update(prop_t* p) {
  const subway_t& t = s_subway;
  actor_t* a = &p->actor;
  const bool closing = t.state == SUBWAY_ACCELERATING, opening = t.state == SUBWAY_STOPPED;
  // Past the door time the doors hold; a door time under one tick keeps them at their end.
  if ((closing || opening) && (t.ticks <= t.depart_ticks || t.depart_ticks < 1)) {
    a->tick = subway_door_tick(t.ticks, t.depart_ticks, a->anim_length, opening);
    a->sprite = anim_get_sprite((i32)a->anim, a->tick);
  }
  prop_draw(p);
}
