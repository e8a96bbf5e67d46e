// The world-effect pools as the shell calls them.
#pragma once

// Creates the 24 world-effect pools; empties them; updates every pool once per frame.
void fx_pools_init();
void fx_pools_reset();
void fx_update_all();
