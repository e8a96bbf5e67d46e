// Stand-in for the vehicle mode: the menus' enter command, which still
// carries a new or continued story on into the game (below).
#include "vehicle/frame_phases.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

#include "menus/save_slots.h"

// Stand-in: no backdrop scene flies the camera on into the game yet; the enter
// command is an object whose next update carries the story on instead (the
// object update does that), remembering whether the chosen slot was empty.
void mobj_spawn_enter_command() {
  const save_slot_menu_t& m = s_save_slot_menu;
  const i32 slot = mobj_spawn(MOBJ_TYPE_ENTER_COMMAND, 0, 0, 0, 0, 0, 0, 0, 0);
  if (slot >= 0) s_mobj[slot].misc1 = m.cursor >= 0 && m.cursor < (i32)SAVE_SLOTS_SHOWN && m.slots[m.cursor].empty;
}
