// Level event texts: a command name followed by its arguments in parentheses,
// separated by commas and blanks, as level files, animation tags, cutscenes
// and props carry them:
//
//     level_event_run_text("music(mus_stage_1)");
//     u8 remove = 0;
//     level_event_run(&prop->actor, "replace(crate_broken)", &remove);   // remove is now 1
//
// Only the first 63 characters of a text are read; an unknown command does
// nothing, and a number that does not scan reads as 0. Commands that draw
// random numbers draw the game's, so a text runs alike on every machine.
#pragma once

#include "core/types.h"

struct actor_t;

enum : u32 {
  EVENT_TEXT_CAPACITY = 64,  // what is read of a text, the NUL included
};

// Runs one command on behalf of `actor` (null for none: commands that need
// one then do nothing or act without a position). A command that asks for the
// actor's removal sets *remove to 1; `remove` may be null.
void level_event_run(actor_t* actor, const char* text, u8* remove);

// The same with no actor and a removal request that is thrown away.
void level_event_run_text(const char* text);

// Runs the tags of the actor's current animation tick that hold "(" and ")",
// once per tick shown; a command asking for removal sets *remove (may be null).
void actor_run_frame_events(actor_t* a);
void actor_run_frame_events_ex(actor_t* a, u8* remove);

// Runs the action of every live prop subscribed to `event`, as that prop;
// the props whose action asked for their removal are then removed, each after
// its death script. A prop whose action or death script is running is skipped
// by any broadcast inside it, so a chain visits each prop at most once.
void props_broadcast_event(const char* event);

// The text's command name (before the first "(") into `name` of 64 bytes.
void event_name_get(const char* text, char name[EVENT_TEXT_CAPACITY]);

// The number of arguments: 0 without a "(" or with nothing after it.
i32 event_arg_count(const char* text);

// Copies argument `index` (0-based) into `out` of 64 bytes; `out` is left as
// it was when the text has no such argument, so callers clear it first.
void event_arg_get(const char* text, i32 index, char out[EVENT_TEXT_CAPACITY]);
