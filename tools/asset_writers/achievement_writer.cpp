// The achievement table writer.
#include "asset_writers/achievement_writer.h"

#include <string.h>

#include <set>

#include "asset_writers/xbd_writer.h"

enum : u32 { ACHIEVEMENT_WRITER_RECORD_SIZE = 40 };

// *out is emptied before any check, so a table refused here leaves no old file image behind.
bool achievement_table_write(const achievement_row_t* rows, u32 count, std::vector<u8>* out) {
  out->clear();
  if (count == 0) return false;
  std::set<std::string> seen;
  for (u32 i = 0; i < count; ++i) {
    // The order matters: null is ruled out before the name becomes a std::string. insert reports
    // false in `second` for a name already present.
    if (!rows[i].name || !rows[i].name[0] || !seen.insert(rows[i].name).second) return false;
  }
  // Multiplying in 64 bits keeps a huge count from wrapping past the limit. Only the records are
  // measured here; the names are measured as they are added.
  if ((u64)count * ACHIEVEMENT_WRITER_RECORD_SIZE > XBD_MAX_PAYLOAD) return false;

  xbd_payload_t p;
  xbd_payload_u32(&p, 8);  // the records follow the head
  xbd_payload_u32(&p, count);
  // All records are laid down as zeros first, because the name positions are not known yet. With
  // two records the names start at 8 + 2 * 40 = 88.
  std::vector<u8> zero(ACHIEVEMENT_WRITER_RECORD_SIZE, 0);
  for (u32 i = 0; i < count; ++i) xbd_payload_bytes(&p, zero.data(), (u32)zero.size());
  for (u32 i = 0; i < count; ++i) {
    u32 record = 8 + i * ACHIEVEMENT_WRITER_RECORD_SIZE;
    u32 name = xbd_payload_bytes(&p, rows[i].name, (u32)strlen(rows[i].name) + 1);
    // For the first record at 8 with its name at 88, the stored offset is 80.
    xbd_payload_patch_self(&p, record, name);
    const char* steam = rows[i].steam_name;
    if (steam && steam[0]) {
      u32 steam_name = xbd_payload_bytes(&p, steam, (u32)strlen(steam) + 1);
      xbd_payload_patch_self(&p, record + 16, steam_name);
    }
    if (p.bytes.size() > XBD_MAX_PAYLOAD) return false;
  }
  return xbd_writer_write(XBD_TAG_ACHIEVEMENTS, p.bytes.data(), p.bytes.size(), out);
}

bool achievement_table_from_json(json_ref_t root, std::vector<u8>* out, std::string* error) {
  json_ref_t list = json_ref_at_key(root, "achievements");
  i32 count = json_ref_size(list);
  // The node index is tested before it is used to look up the node, and count is relied on only
  // once the kind is known to be an array.
  if (list.node < 0 || json_doc_node(list.doc, list.node)->kind != JSON_ARRAY || count == 0) {
    *error = "\"achievements\" must be an array with at least one achievement";
    return false;
  }
  std::vector<achievement_row_t> rows((u64)count);
  for (i32 i = 0; i < count; ++i) {
    json_ref_t item = json_ref_at_index(list, i);
    rows[(u64)i] = {json_ref_as_string(json_ref_at_key(item, "name"), nullptr),
                    json_ref_as_string(json_ref_at_key(item, "steam"), nullptr)};
    // The writer would refuse such a name too, but checking here lets the message give the
    // achievement's index, counted from 0.
    if (!rows[(u64)i].name || !rows[(u64)i].name[0]) {
      *error = "achievement " + std::to_string(i) + " has no \"name\"";
      return false;
    }
  }
  if (!achievement_table_write(rows.data(), (u32)count, out)) {
    *error = "two achievements have the same name, or the table is too large";
    return false;
  }
  return true;
}
