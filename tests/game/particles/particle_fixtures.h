// Particle effect fixtures: effects written by the packer's writer from JSON
// in test code into a temporary folder mounted over "particles", then loaded
// by the game's own particles_init beside the packed archive's effects.
//
//     write_effect("fall.xbd", one_emitter("fall", R"("speed": 2, "direction": 90)"));
//     reload_effects();
//     u32 h = spawn_at("fall", 100, 50);
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "particles/particles.h"

// The harness started (recording backend), start-up done, pools emptied and
// the effects' generator seeded; false when the game cannot start.
bool particle_test_start();

// A fresh temporary folder mounted over "particles" (after the archive, so it lists last).
std::string fixture_folder();

// The packed file of an effect source; fails the test when the writer refuses it.
std::vector<u8> pack_effect(const std::string& json);
void write_effect(const char* file, const std::string& json);
void write_file(const char* file, const std::vector<u8>& bytes);

// An effect of one emitter with these extra members (a JSON fragment); a
// still point emitter, speed 0, no spread, queue 3 unless the fragment says otherwise.
std::string one_emitter(const char* name, const std::string& members);

// Loads every effect file again.
void reload_effects();

// spawn_particle_effect with default options at (x, y), render queue 3.
u32 spawn_at(const char* name, f32 x, f32 y, particle_options_t* options = nullptr);

// The live particles in slot order.
std::vector<particle_t*> live_particles();
