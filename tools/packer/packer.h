// The asset packer's commands: pack a folder into a scrambled archive, list
// and unpack an archive, print a JSON file the way the engine writes it,
// build a wave bank from sound files and write a placeholder tone.
//
//     packer_run(argc, argv, stdout, stderr);         // the program's whole main
//     packer_pack("assets", "build/assets.pie", FS_ARCHIVE_KEY, stderr);
//
// The archive commands read through the engine itself: a directory device on
// the archive's folder, the archive device over the archive, the file
// system's handles and the JSON reader, so what the packer shows is what the
// game will see. Such a command brings the engine's file system up for its
// own duration (fs_init ... fs_shutdown), so none may run while the caller
// has one up. The sound commands read and write host files directly.
//
// Each command answers an exit code: 0 on success, 1 on failure after one
// line on `err` naming what failed. packer_run answers 2 for a usage error.
#pragma once

#include <stdio.h>

#include "core/types.h"

enum : i32 { PACKER_EXIT_OK = 0, PACKER_EXIT_FAILED = 1, PACKER_EXIT_USAGE = 2 };

// The text of `packer --help`.
extern const char* const PACKER_USAGE_TEXT;

// Parses a command line (argv[0] is the program's name) and runs it.
i32 packer_run(i32 argc, const char* const* argv, FILE* out, FILE* err);

// Packs every file below `folder`, in byte order of their paths, with a
// directory member per subfolder. A table source "<name>.xbd.json" is packed
// as the table "<name>.xbd" (asset_writers/xbd_source.h), and refused when its
// kind's writer refuses it; so is a sprite list "<name>.sprites.json" as the
// sprite file "<name>.sprite" (asset_writers/sprite_source.h), its images
// packed as they are besides. A model "gltf/<name>.gltf" (glTF 2.0 text) is
// packed as "gltf/<name>.xbd" and its buffer file "gltf/<name>.bin"
// (asset_writers/gltf_model_writer.h), and refused when the converter refuses
// it (a buffer or image file outside the model's folder among its refusals).
// The language sources "strings/<language>.strings.txt" are packed together, in path order, as "strings/locale.strings"
// (asset_writers/locale_writer.h). Names starting with "." (.DS_Store, .git)
// are left out, and so are the images a sprite list packs into its atlases
// (and folders that held only those). A UTF-8 byte-order mark at the start of
// a JSON file or a language source is dropped. Refuses a JSON file (".json",
// any letter case, table sources and sprite lists too) that RapidJSON's strict
// reader or the engine's lenient one rejects, naming its line and column; a
// name the engine's paths cannot express (':', '\\'); and two names that
// differ only in letter case (the engine finds members without regard to
// case), saying which one the packer makes from a source. Nothing is left at
// `archive_path` on failure.
i32 packer_pack(const char* folder, const char* archive_path, u32 key, FILE* err);

// One line per member in directory order: its size (or "dir") and its path.
// A member whose stored name is not normalised ("a//b.txt"), which the engine
// cannot open, gets a line on `err` instead; the command still succeeds.
i32 packer_list(const char* archive_path, u32 key, FILE* out, FILE* err);

// Writes every member below `folder`, creating subfolders; each member is read
// by its place in the directory, not by name. Refuses the whole archive,
// before writing anything, when a member name is absolute or holds a "." or
// ".." component or a ':' (it could write outside `folder`), when two members
// have one name, or when a file to be written exists. A member the engine
// cannot open (its name is not normalised) is named on `err` and left out,
// and the command then fails once the rest is written.
i32 packer_unpack(const char* archive_path, const char* folder, u32 key, FILE* err);

// Reads `member_path` with the engine's JSON reader from an archive or a
// folder (`source`) and writes it to `out` the way the engine writes JSON,
// followed by a line break.
i32 packer_print_json(const char* source, const char* member_path, u32 key, FILE* out, FILE* err);

// Writes a wave bank of the sound files `paths` (host paths), in the order
// given: each is found in the bank by its file name without the extension
// ("sfx/engineBuzz.ogg" is "engineBuzz"). Refuses a missing or empty file, a
// file the game's decoder cannot read as a sound, and two files of the same
// name (or name hash). Nothing is left at `bank_path`
// on failure.
i32 packer_wavebank(const char* bank_path, const char* const* paths, u32 count, FILE* err);

// Writes a placeholder sound: a WAV file of `milliseconds` of a 48 kHz mono
// sine at `frequency` Hz.
i32 packer_tone(const char* wav_path, f32 frequency, u32 milliseconds, FILE* err);

// Writes the placeholder bitmap font <folder>/<name>.fnt and its page image
// <folder>/<name>_0.png, made from the PSF console font at `console_font`
// (asset_writers/psf_font_source.h).
i32 packer_font_placeholder(const char* console_font, const char* folder, const char* name, FILE* err);

// Writes the placeholder hero animations (asset_writers/hero_anim_writer.h) into `folder`.
i32 packer_hero_anims(const char* folder, FILE* err);
