// Stand-in: the balloon grells, their pies and the eye fight are not built
// yet, so a bullet's flight ends on no target and pays nothing.
#include "coaster/coaster.h"

void coaster_bullet_hit(prop_t* p) { (void)p; }
