// Stand-ins for the time device's snapshots and the checkpoint: no snapshot is
// taken or restored yet, so nothing a player could see happens here.
#include "state/rewind.h"

void rewind_push_snapshot(u32 limit, bool forced) { (void)limit, (void)forced; }
bool rewind_restore(i32 back) {
  (void)back;
  return false;
}
void checkpoint_save() {}
bool checkpoint_load() { return false; }
