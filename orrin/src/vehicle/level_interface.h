// The level interface: the 24 global functions a level script calls, from
// its main chunk, level.config or level.load, to query the game, define
// waypoints, sets and map nodes, spawn objects, scenery and models, look
// names up and draw the game's random numbers. Each acts at once on the
// mode's pools.
//
// A spawner takes one table and reads its keys in list order, so that the
// first bad value raises the Lua error, which names the function and the key:
// a missing required key or a value of the wrong kind, an id outside its
// table (waypoints 0..1999, sets 0..199, map nodes 0..49), an object type
// outside 0..381, a set word outside -1..1999, a map-node link of 50 or more,
// an integer outside 32 bits or a number that is not finite as a float. An
// object's health beyond +-1000000 (play gives at most a few thousand) is no
// error either: it is held at the nearer end with one line naming the script,
// the function and the key. A full object pool is no error: the spawner
// answers -1 or false.
#pragma once

#include <lua.hpp>

// Registers the 24 functions as globals of `L`.
void level_interface_register(lua_State* L);
