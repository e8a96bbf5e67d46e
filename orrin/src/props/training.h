// The combat-training driver's lesson steps, as the driver, its cutscenes'
// completion callbacks and the tests call them (training_driver.cpp).
#pragma once

#include "math/vec2.h"
#include "props/props.h"

// Behaviour 18: the lesson's tick and the driver's own drawing.
void training_driver_update(prop_t* driver);

// Every live hero's training progress back to 0.
void training_reset_hero_progress();

// The dodge lesson's cutscene end: the looping danger sound on the driver, the sweep from the left edge.
void training_danger_zone_start();

// The zone's sound pan, its shape, its hits and its sweep; nothing while `sweep_x` is below 0.
void training_danger_zone_update(prop_t* driver);

// Two hologram enemies standing, or flying; every hologram broken.
void training_spawn_holograms();
void training_spawn_flying_holograms();
void training_remove_holograms();

// Every playing slot's super meter full.
void training_fill_super_meters();

// The cutscene completion callbacks of the hologram and super lessons (callback registry entries).
void training_spawn_holograms_on_done();
void training_fill_super_meters_on_done();

// The move of lesson `step` (0 to 7; nothing outside) with its button hint, and the check-box rows.
void training_draw_move_prompt(i32 step);
// The text key of lesson `step`'s move, as its prompt names it ("str_move_dash"); nullptr outside 0 to 7.
const char* training_move_key(i32 step);
void training_draw_checkboxes();

// The burst of a check box as it lands.
void tutorial_checkbox_effect(vec2 point);

// The hologram projector's view of the driver: its despawn and spawn timers
// (ticks since the training enemy started to vanish or to appear).
void training_hologram_timers(const prop_t* driver, i32* despawn, i32* spawn);
