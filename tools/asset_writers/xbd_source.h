// Table sources: .xbd tables written by hand as JSON, turned into their
// packed form by the writer of their kind. The packer packs a source
// "<name>.xbd.json" as the table "<name>.xbd".
//
//     // properties/achievements.xbd.json
//     {"kind": "achievements", "achievements": [{"name": "first_blood", "steam": "ACH_FIRST_BLOOD"}]}
//
//     std::string error;
//     if (!xbd_source_convert(root, &file, &error)) fprintf(stderr, "%s\n", error.c_str());
//
// Each kind's writer says what else its source holds; new kinds join the
// table in xbd_source.cpp.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "data/json.h"

// True for a path that names a table source (ends in ".xbd.json", any letter case).
bool xbd_source_is_source(const std::string& path);

// The table's path for a source path: the ".json" dropped.
std::string xbd_source_table_path(const std::string& source_path);

// Replaces *out with the .xbd file of the source document's root; false with
// a one-line reason in *error for an unknown "kind" or a source its writer refuses.
bool xbd_source_convert(json_ref_t root, std::vector<u8>* out, std::string* error);

// Folder sources carry no "kind": every JSON file directly in the folder of a
// rule ("particles/<name>.json") is packed by that folder's writer as
// "<folder>/<name>.xbd", and shipped as it stands too.
bool xbd_source_is_folder_source(const std::string& path);
std::string xbd_source_folder_table_path(const std::string& source_path);
bool xbd_source_convert_folder(const std::string& source_path, json_ref_t root, std::vector<u8>* out,
                               std::string* error);
