// Stand-ins for the enemies: none is left now; a call into an area not built yet would stand here.
#include "enemies/enemies.h"
