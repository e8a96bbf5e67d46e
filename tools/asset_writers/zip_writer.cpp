// Stored-member ZIP: local header and data per member, then the central
// directory and its end record; the keystream goes over the finished bytes.
#include "asset_writers/zip_writer.h"

#include <string.h>
#include <zlib.h>

#include "fs/archive_scramble.h"

enum : u32 {
  ZIP_LOCAL_SIGNATURE = 0x04034B50,
  ZIP_CENTRAL_SIGNATURE = 0x02014B50,
  ZIP_END_SIGNATURE = 0x06054B50,
  ZIP_VERSION = 20,            // 2.0, made on MS-DOS (so the external attributes are DOS bits)
  ZIP_FLAG_UTF8 = 1u << 11,    // the name is UTF-8
  ZIP_DOS_DATE_1980 = 0x0021,  // 1980-01-01, the earliest DOS date
  ZIP_DOS_DIRECTORY = 0x10,    // external attribute of a directory member
  ZIP_LIMIT = 0xFFFFFFFFu,     // 32-bit offsets and sizes; the all-ones value would mean zip64
};

static void zip_put16(std::vector<u8>* out, u32 v) {
  out->push_back((u8)v);
  out->push_back((u8)(v >> 8));
}

static void zip_put32(std::vector<u8>* out, u32 v) {
  zip_put16(out, v & 0xFFFF);
  zip_put16(out, v >> 16);
}

static u32 zip_crc32(const void* data, u64 size) {
  uLong crc = crc32(0, nullptr, 0);
  const u8* p = (const u8*)data;
  while (size) {
    uInt n = size > 0x40000000 ? 0x40000000 : (uInt)size;
    crc = crc32(crc, p, n);
    p += n;
    size -= n;
  }
  return (u32)crc;
}

// The fields that the local header and the central record share, from "version needed" to "extra length".
static void zip_put_common(std::vector<u8>* out, u32 flags, u32 crc, u32 size, u32 name_length) {
  zip_put16(out, ZIP_VERSION);
  zip_put16(out, flags);
  zip_put16(out, 0);  // stored
  zip_put16(out, 0);  // time 00:00:00
  zip_put16(out, ZIP_DOS_DATE_1980);
  zip_put32(out, crc);
  zip_put32(out, size);  // compressed
  zip_put32(out, size);  // uncompressed
  zip_put16(out, name_length);
  zip_put16(out, 0);  // no extra field
}

bool zip_writer_write(const zip_member_t* members, u32 count, u32 key, std::vector<u8>* out) {
  out->clear();
  if (count > ZIP_WRITER_MAX_MEMBERS) return false;

  std::vector<u8> central;
  for (u32 i = 0; i < count; ++i) {
    const zip_member_t* m = &members[i];
    u64 name_length = m->name ? strlen(m->name) : 0;
    bool is_dir = name_length && m->name[name_length - 1] == '/';
    u64 size = is_dir ? 0 : m->size;
    if (name_length == 0 || name_length > ZIP_WRITER_MAX_NAME || size >= ZIP_LIMIT ||
        out->size() + central.size() + 30 + 46 + 2 * name_length + size + 22 >= ZIP_LIMIT) {
      out->clear();
      return false;
    }

    u32 flags = 0;
    for (u64 c = 0; c < name_length; ++c) {
      if ((u8)m->name[c] >= 0x80) flags = ZIP_FLAG_UTF8;
    }
    u32 crc = size ? zip_crc32(m->data, size) : 0;
    u32 offset = (u32)out->size();

    zip_put32(out, ZIP_LOCAL_SIGNATURE);
    zip_put_common(out, flags, crc, (u32)size, (u32)name_length);
    out->insert(out->end(), m->name, m->name + name_length);
    if (size) out->insert(out->end(), (const u8*)m->data, (const u8*)m->data + size);

    zip_put32(&central, ZIP_CENTRAL_SIGNATURE);
    zip_put16(&central, ZIP_VERSION);  // made by
    zip_put_common(&central, flags, crc, (u32)size, (u32)name_length);
    zip_put16(&central, 0);  // comment length
    zip_put16(&central, 0);  // disk
    zip_put16(&central, 0);  // internal attributes
    zip_put32(&central, is_dir ? (u32)ZIP_DOS_DIRECTORY : 0u);
    zip_put32(&central, offset);
    central.insert(central.end(), m->name, m->name + name_length);
  }

  u32 central_offset = (u32)out->size();
  out->insert(out->end(), central.begin(), central.end());
  zip_put32(out, ZIP_END_SIGNATURE);
  zip_put16(out, 0);  // this disk
  zip_put16(out, 0);  // disk of the central directory
  zip_put16(out, count);
  zip_put16(out, count);
  zip_put32(out, (u32)central.size());
  zip_put32(out, central_offset);
  zip_put16(out, 0);  // comment length

  if (key) archive_descramble(out->data(), key, 0, out->size());
  return true;
}
