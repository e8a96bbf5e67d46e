// The navigation grid's search storage, made once at start-up.
#pragma once

// The path search context over the grid and the path result record with its point buffer.
void nav_storage_init();
void nav_storage_free();

// Builds the navigation grid of the loaded level.
void nav_grid_build();
