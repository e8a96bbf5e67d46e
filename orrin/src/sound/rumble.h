// Pad rumble as the shell calls it.
#pragma once

void rumble_update();
void rumble_stop_all();
