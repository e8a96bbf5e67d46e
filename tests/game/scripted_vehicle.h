// A scripted driver for the vehicle levels: each tick it looks at what a
// player sees (its machine, the track's sides and the objects a missile can
// lock on) and returns the pad buttons it holds, the caller sending them (as
// keys, say). It never writes a game record.
//
//     scripted_vehicle_t v;
//     scripted_vehicle_init(&v, 0);
//     for (;;) { hold(scripted_vehicle_think(&v)); harness_ticks(1); }
//
// Its policy: up held (on with the track), the attack tapped, and steering
// under the nearest lock target ahead whose aim point it can see, else toward
// the track's middle. It does not dodge: what threatens a machine differs
// from level to level (vehicle_stage_route.cpp's rows know their own).
#pragma once

#include "core/types.h"

struct scripted_vehicle_t {
  i32 slot;    // the vehicle (player slot) it drives
  u32 tick;
  i32 target;  // the object slot steered under, -1 none (for reports)
  const char* policy;
};

void scripted_vehicle_init(scripted_vehicle_t* v, i32 slot);

// This tick's pad buttons (1 << INPUT_BUTTON_*).
u32 scripted_vehicle_think(scripted_vehicle_t* v);

// The policies of the cockpit tutorial, the desert's cockpit fight and the
// wattlor-clukka stretch (scripted_vehicle_cockpit.cpp): whether the current
// level is one of them, and this tick's pad buttons there.
bool scripted_vehicle_cockpit_drives();
u32 scripted_vehicle_cockpit_think(scripted_vehicle_t* v);
// The driver on the motorbike city stages (levels 1 and 3), which
// scripted_vehicle_think hands those levels to: it aims, keeps clear of what
// crashes a bike and taps the attack (scripted_vehicle_bikes.cpp).
u32 scripted_vehicle_bikes_think(scripted_vehicle_t* v);
// The brannoc stages' policies (scripted_vehicle_machines.cpp): whether
// `level` is one of them, and this tick's pad buttons there.
bool scripted_vehicle_machines_level(i32 level);
u32 scripted_vehicle_machines_think(scripted_vehicle_t* v);

// The policies of the medium city's motorbikes, the battle machines' beach
// stretch and the moonshot (scripted_vehicle_medium.cpp): whether the current
// level is one of them, and this tick's pad buttons there.
bool scripted_vehicle_medium_drives();
u32 scripted_vehicle_medium_think(scripted_vehicle_t* v);

// The cockpit fights' boxer and the battle machines' gunner of those
// policies, for other levels' policies to hand a stretch to.
u32 scripted_vehicle_boxer_think(scripted_vehicle_t* v);
u32 scripted_vehicle_machine_think(scripted_vehicle_t* v);

// The policies of the serrakar's stages (scripted_vehicle_serrakar.cpp): the
// battle machines' run through the mines (level 17), the serrakar's
// beach and fight (level 21) and the dragon's cockpit fight (level 31).
bool scripted_vehicle_serrakar_drives();
u32 scripted_vehicle_serrakar_think(scripted_vehicle_t* v);

// The policy of every level no other policy drives (see the head of this file).
u32 scripted_vehicle_track_think(scripted_vehicle_t* v);

// The policies of the desert arch of the battle machines and the blinkor's
// cockpit fight (scripted_vehicle_arch.cpp): whether the current level is one
// of them, and this tick's pad buttons there.
bool scripted_vehicle_arch_drives();
u32 scripted_vehicle_arch_think(scripted_vehicle_t* v);
