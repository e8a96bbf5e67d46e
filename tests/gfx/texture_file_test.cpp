// Texture files: images decoded through the virtual file system, and the
// DDS/KTX header parser with what it accepts and refuses, on the recording
// backend.
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fs/dir_device.h"
#include "fs/fs.h"
#include "gfx/dds_ktx.h"
#include "gfx/gfx.h"
#include "gfx/gfx_context.h"
#include "gfx/gfx_recording_backend.h"
#include "gfx/texture_file.h"
#include "temp_dir.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// Builds small picture files in memory and checks what the container parser and the two texture
// loaders make of them. make_dds and make_ktx lay out a header from a struct of fields, and
// container_cases turns edits of those fields into one table that both the parser test and the
// refusal test walk. Ordinary images go into a temporary directory that the fixture mounts as the
// root, so texture_load finds them by bare name. Results are read back from the recording backend,
// which needs a frame submitted and waited for first.
typedef std::vector<u8> bytes_t;

// Stores v little-endian and grows the buffer with zeros when the field ends past it, so passing
// b.size() as the offset appends. 0x20534444 becomes the bytes 44 44 53 20, which read "DDS ".
void put_u32(bytes_t& b, size_t at, u32 v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = (u8)(v >> (8 * i));
}

// PNG chunk lengths, PNG checksums and the zlib checksum are big-endian, unlike the DDS and KTX
// fields that put_u32 writes.
void append_be32(bytes_t& b, u32 v) {
  for (int i = 3; i >= 0; --i) b.push_back((u8)(v >> (8 * i)));
}

// A block covers 4x4 pixels in 16 bytes and partial blocks count whole: 8x8 gives 2 * 2 * 16 = 64
// bytes, and 5x3 gives 2 * 1 * 16 = 32.
u64 bc7_size(u32 w, u32 h) { return (u64)((w + 3) / 4) * ((h + 3) / 4) * 16; }

// Mip level `level`'s blocks: level 0 counts up from 1, later levels are 0xEE.
void append_level(bytes_t& b, u32 level, u64 size) {
  // The largest level 0 built here is 64 bytes, so its values run from 1 to 64 and never reach
  // 0xEE. A parser that returned a later level, or started a few bytes off, would show up in the
  // comparison.
  for (u64 i = 0; i < size; ++i) b.push_back(level == 0 ? (u8)(i + 1) : 0xEE);
}

// Halves once per level and stops at 1, so 8 gives 8, 4, 2, 1. A declared width or height of 0
// also becomes 1, which means those cases still carry block data and are refused for their header,
// not for a short file.
u32 level_dim(u32 d, u32 level) { return d >> level ? d >> level : 1; }

// ---- DDS and KTX containers built field by field ----------------------------------------

struct dds_fields_t {
  // The defaults describe an accepted 8x8 BC7 picture with one level, so a case that edits one
  // field is judged on that field.
  u32 header_size = 124, flags = 0x1007, width = 8, height = 8, depth = 0, mips = 1;
  u32 pf_size = 32, pf_flags = 4, fourcc = 0x30315844;  // "DX10"
  u32 caps2 = 0, dxgi = 98, dimension = 3, misc = 0, array = 1;
  u32 levels_written = ~0u;  // levels whose data follows (default: all declared)
  i64 extra = 0;             // bytes added (or, negative, cut) at the end
};

// The first 148 bytes are the 4-byte magic, the 124-byte header and the 20-byte DX10 header;
// offsets count from the start of the file. The DX10 part is written whatever the fourcc says, and
// fields that are not set stay zero.
bytes_t make_dds(const dds_fields_t& f) {
  bytes_t b(148, 0);
  put_u32(b, 0, 0x20534444);
  put_u32(b, 4, f.header_size);
  put_u32(b, 8, f.flags);
  put_u32(b, 12, f.height);
  put_u32(b, 16, f.width);
  put_u32(b, 24, f.depth);
  put_u32(b, 28, f.mips);
  put_u32(b, 76, f.pf_size);
  put_u32(b, 80, f.pf_flags);
  put_u32(b, 84, f.fourcc);
  put_u32(b, 108, 0x1000);
  put_u32(b, 112, f.caps2);
  put_u32(b, 128, f.dxgi);
  put_u32(b, 132, f.dimension);
  put_u32(b, 136, f.misc);
  put_u32(b, 140, f.array);
  // A mip count of 0 still gets one level of data, because the parser is expected to read it as
  // one. Setting levels_written to 0 leaves the headers alone in the file.
  u32 levels = f.levels_written == ~0u ? (f.mips ? f.mips : 1) : f.levels_written;
  for (u32 l = 0; l < levels; ++l) append_level(b, l, bc7_size(level_dim(f.width, l), level_dim(f.height, l)));
  // Trimming comes last, so a negative extra cuts the end of whatever was written. With no levels
  // and extra -10 the file is 138 bytes long and stops inside the DX10 header, which spans bytes
  // 128 to 147.
  b.resize((size_t)((i64)b.size() + f.extra));
  return b;
}

// As with dds_fields_t, the untouched defaults make an accepted 8x8 single-level picture.
// Endianness is stored little-endian, so the default appears in the file as 01 02 03 04.
struct ktx_fields_t {
  u32 endianness = 0x04030201, internal_format = 0x8E8C, width = 8, height = 8, depth = 0, array = 0, faces = 1;
  u32 mips = 1, key_value_bytes = 0;
  i64 image_size_delta = 0;  // added to level 0's stored image size
  i64 extra = 0;
};

// Lays out a 64-byte header, the key-value block, then for each level a 32-bit size followed by
// its blocks. Block data is a multiple of 16 bytes, so no padding is needed to keep the next size
// field on a 4-byte boundary.
bytes_t make_ktx(const ktx_fields_t& f) {
  static const u8 id[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
  bytes_t b(id, id + 12);
  b.resize(64, 0);
  put_u32(b, 12, f.endianness);
  put_u32(b, 28, f.internal_format);
  put_u32(b, 32, 0x1908);  // base internal format RGBA
  put_u32(b, 36, f.width);
  put_u32(b, 40, f.height);
  put_u32(b, 44, f.depth);
  put_u32(b, 48, f.array);
  put_u32(b, 52, f.faces);
  put_u32(b, 56, f.mips);
  put_u32(b, 60, f.key_value_bytes);
  // The filler 0x55 lies outside the counting pattern of level 0, so a parser that did not skip
  // the key-value bytes would read 0x55555555 as the image size.
  b.resize(64 + f.key_value_bytes, 0x55);
  for (u32 l = 0; l < (f.mips ? f.mips : 1); ++l) {
    u64 size = bc7_size(level_dim(f.width, l), level_dim(f.height, l));
    // The delta changes the stored number and not the data: with 16 the file claims 80 bytes for
    // an 8x8 level that has 64.
    put_u32(b, b.size(), (u32)(size + (l == 0 ? f.image_size_delta : 0)));
    append_level(b, l, size);
  }
  b.resize((size_t)((i64)b.size() + f.extra));
  return b;
}

// `b` with the u32 at `at` replaced, or cut to `size` bytes.
bytes_t with_u32(bytes_t b, size_t at, u32 v) {
  put_u32(b, at, v);
  return b;
}
bytes_t cut_to(bytes_t b, size_t size) {
  b.resize(size);
  return b;
}

// Refused cases leave width, height and mips at 0, and the parser test does not look at them.
struct container_case_t {
  const char* name;
  bytes_t bytes;
  i32 result;
  u32 width = 0, height = 0, mips = 0;  // when accepted
};

// One table serves the parser test and the loader test, so a new case added here is checked in
// both. The two lambdas start from default fields, apply the edit and build the bytes.
std::vector<container_case_t> container_cases() {
  auto dds = [](std::function<void(dds_fields_t&)> edit) {
    dds_fields_t f;
    edit(f);
    return make_dds(f);
  };
  auto ktx = [](std::function<void(ktx_fields_t&)> edit) {
    ktx_fields_t f;
    edit(f);
    return make_ktx(f);
  };
  // Several cases also pin the order of checks. "dds too wide" has no block data yet must be
  // unsupported and not truncated, so the size limit comes before the length check. An 8x8 picture
  // has four levels (8, 4, 2, 1), which makes a count of 5 malformed. The key-value length
  // 0xFFFFFFF0 plus the 64-byte header would wrap to 48 in 32 bits and look as if it fitted, so
  // the parser has to survive that sum.
  return {
      {"dds 8x8", dds([](dds_fields_t&) {}), DDS_KTX_OK, 8, 8, 1},
      {"dds 5x3 rounds up to whole blocks", dds([](dds_fields_t& f) { f.width = 5, f.height = 3; }), DDS_KTX_OK, 5, 3,
       1},
      {"dds full mip chain", dds([](dds_fields_t& f) { f.mips = 4; }), DDS_KTX_OK, 8, 8, 4},
      {"dds mip count 0 is one level", dds([](dds_fields_t& f) { f.mips = 0; }), DDS_KTX_OK, 8, 8, 1},
      {"dds bc7 srgb", dds([](dds_fields_t& f) { f.dxgi = 99; }), DDS_KTX_OK, 8, 8, 1},
      {"dds trailing bytes", dds([](dds_fields_t& f) { f.extra = 7; }), DDS_KTX_OK, 8, 8, 1},
      {"dds depth 1 volume flag", dds([](dds_fields_t& f) { f.flags |= 0x800000, f.depth = 1; }), DDS_KTX_OK, 8, 8, 1},
      {"dds bc3 by fourcc", dds([](dds_fields_t& f) { f.fourcc = 0x35545844; }), DDS_KTX_UNSUPPORTED},  // "DXT5"
      {"dds bc3 by dxgi", dds([](dds_fields_t& f) { f.dxgi = 77; }), DDS_KTX_UNSUPPORTED},
      {"dds uncompressed rgba", dds([](dds_fields_t& f) { f.pf_flags = 0x41; }), DDS_KTX_UNSUPPORTED},
      {"dds cube map by caps", dds([](dds_fields_t& f) { f.caps2 = 0xFE00; }), DDS_KTX_UNSUPPORTED},
      {"dds cube map by dx10 flag", dds([](dds_fields_t& f) { f.misc = 4; }), DDS_KTX_UNSUPPORTED},
      {"dds array of two", dds([](dds_fields_t& f) { f.array = 2; }), DDS_KTX_UNSUPPORTED},
      {"dds array size 0", dds([](dds_fields_t& f) { f.array = 0; }), DDS_KTX_UNSUPPORTED},
      {"dds volume", dds([](dds_fields_t& f) { f.flags |= 0x800000, f.depth = 4; }), DDS_KTX_UNSUPPORTED},
      {"dds 3d dimension", dds([](dds_fields_t& f) { f.dimension = 4; }), DDS_KTX_UNSUPPORTED},
      {"dds too wide", dds([](dds_fields_t& f) { f.width = 16388, f.levels_written = 0; }), DDS_KTX_UNSUPPORTED},
      {"dds header size", dds([](dds_fields_t& f) { f.header_size = 123; }), DDS_KTX_MALFORMED},
      {"dds pixel format size", dds([](dds_fields_t& f) { f.pf_size = 0; }), DDS_KTX_MALFORMED},
      {"dds width 0", dds([](dds_fields_t& f) { f.width = 0; }), DDS_KTX_MALFORMED},
      {"dds more mips than the chain", dds([](dds_fields_t& f) { f.mips = 5, f.levels_written = 4; }),
       DDS_KTX_MALFORMED},
      {"dds level 0 cut", dds([](dds_fields_t& f) { f.extra = -1; }), DDS_KTX_TRUNCATED},
      {"dds last level cut", dds([](dds_fields_t& f) { f.mips = 4, f.extra = -1; }), DDS_KTX_TRUNCATED},
      {"dds cut in the dx10 header", dds([](dds_fields_t& f) { f.levels_written = 0, f.extra = -10; }),
       DDS_KTX_TRUNCATED},
      {"dds magic only", bytes_t{'D', 'D', 'S', ' '}, DDS_KTX_TRUNCATED},
      {"ktx 8x8", ktx([](ktx_fields_t&) {}), DDS_KTX_OK, 8, 8, 1},
      {"ktx full chain after key-value data", ktx([](ktx_fields_t& f) { f.mips = 4, f.key_value_bytes = 8; }),
       DDS_KTX_OK, 8, 8, 4},
      {"ktx 5x3, array count 1", ktx([](ktx_fields_t& f) { f.width = 5, f.height = 3, f.array = 1; }), DDS_KTX_OK, 5,
       3, 1},
      {"ktx identifier", with_u32(make_ktx({}), 4, 0xBB313220), DDS_KTX_MALFORMED},  // "KTX 21"
      {"ktx big-endian", ktx([](ktx_fields_t& f) { f.endianness = 0x01020304; }), DDS_KTX_UNSUPPORTED},
      {"ktx bad endianness", ktx([](ktx_fields_t& f) { f.endianness = 7; }), DDS_KTX_MALFORMED},
      {"ktx bc3", ktx([](ktx_fields_t& f) { f.internal_format = 0x83F3; }), DDS_KTX_UNSUPPORTED},
      {"ktx cube map", ktx([](ktx_fields_t& f) { f.faces = 6; }), DDS_KTX_UNSUPPORTED},
      {"ktx array", ktx([](ktx_fields_t& f) { f.array = 2; }), DDS_KTX_UNSUPPORTED},
      {"ktx volume", ktx([](ktx_fields_t& f) { f.depth = 2; }), DDS_KTX_UNSUPPORTED},
      {"ktx one-dimensional", ktx([](ktx_fields_t& f) { f.height = 0; }), DDS_KTX_UNSUPPORTED},
      {"ktx image size disagrees", ktx([](ktx_fields_t& f) { f.image_size_delta = 16; }), DDS_KTX_MALFORMED},
      {"ktx key-value data past the end", with_u32(make_ktx({}), 60, 0xFFFFFFF0), DDS_KTX_TRUNCATED},
      {"ktx level cut", ktx([](ktx_fields_t& f) { f.mips = 2, f.extra = -1; }), DDS_KTX_TRUNCATED},
      {"ktx header cut", cut_to(make_ktx({}), 63), DDS_KTX_TRUNCATED},
      {"unknown magic", bytes_t{'P', 'N', 'G', ' ', 0, 0, 0, 0}, DDS_KTX_MALFORMED},
      {"three bytes", bytes_t{'D', 'D', 'S'}, DDS_KTX_TRUNCATED},
  };
}

// ---- images -----------------------------------------------------------------------------

u32 crc32(const u8* p, size_t n) {
  // The usual reflected CRC-32 that PNG uses, starting from all ones and inverted at the end. Each
  // inner step shifts out the low bit and applies the polynomial if that bit was set. Empty input
  // gives 0.
  u32 c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

// The length counts the data alone, while the checksum covers the four type letters as well. An
// empty IEND therefore has length 0, a checksum over "IEND", and takes 12 bytes.
void append_png_chunk(bytes_t& png, const char* type, const bytes_t& data) {
  append_be32(png, (u32)data.size());
  bytes_t body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  append_be32(png, crc32(body.data(), body.size()));
}

// A one-pixel PNG of 16-bit RGBA channels, stored uncompressed inside zlib.
bytes_t png16_rgba(u16 r, u16 g, u16 b, u16 a) {
  bytes_t png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  bytes_t ihdr;
  append_be32(ihdr, 1);
  append_be32(ihdr, 1);
  // Bit depth 16 and colour type 6 (RGBA), then default compression and filtering and no
  // interlacing.
  ihdr.insert(ihdr.end(), {16, 6, 0, 0, 0});
  append_png_chunk(png, "IHDR", ihdr);
  bytes_t raw = {0};  // filter: none
  for (u16 v : {r, g, b, a}) raw.insert(raw.end(), {(u8)(v >> 8), (u8)v});
  u32 s1 = 1, s2 = 0;
  // Adler-32 over the uncompressed bytes. The second sum has to use the first one after its
  // update, so the order of the two assignments matters.
  for (u8 x : raw) s1 = (s1 + x) % 65521, s2 = (s2 + s1) % 65521;
  // Two zlib header bytes, a marker for a final stored block, then the length and its complement,
  // low byte first. The row is 9 bytes (a filter byte and four 16-bit samples), giving 09 00 F6
  // FF; the fixed high bytes hold for rows under 256 bytes.
  bytes_t zlib = {0x78, 0x01, 0x01, (u8)raw.size(), 0, (u8)~raw.size(), 0xFF};
  zlib.insert(zlib.end(), raw.begin(), raw.end());
  append_be32(zlib, s2 << 16 | s1);
  append_png_chunk(png, "IDAT", zlib);
  append_png_chunk(png, "IEND", {});
  return png;
}

// An 8x8 baseline JPEG with one (grey) component, every pixel 140: a lone DC
// coefficient of 96 under an all-ones quantisation table, one-code Huffman tables.
bytes_t jpeg_grey_140() {
  // The quantisation segment's length 0x43 is 67: two bytes for the length itself, one for the
  // table id and the 64 ones appended next.
  bytes_t j = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
  j.insert(j.end(), 64, 1);
  j.insert(j.end(), {0xFF, 0xC0, 0x00, 0x0B, 8, 0, 8, 0, 8, 1, 1, 0x11, 0});
  for (u8 table : {0x00, 0x10}) {
    // The segment length 20 is 2 for itself, 1 for the table id, 16 for the code counts and 1 for
    // the single symbol. One code of one bit means that symbol is written as "0".
    j.insert(j.end(), {0xFF, 0xC4, 0x00, 20, table, 1});
    j.insert(j.end(), 15, 0);
    j.push_back(table == 0 ? 7 : 0);  // DC: category 7; AC: end of block
  }
  j.insert(j.end(), {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, 63, 0});
  // The bits 0 1100000 0 1111111 pack into 60 7F. The seven value bits are 96; a lone DC
  // coefficient adds an eighth of itself to each pixel, so the result is 96 / 8 + 128 = 140.
  j.insert(j.end(), {0x60, 0x7F});  // "0" 1100000 "0", padded with ones
  j.insert(j.end(), {0xFF, 0xD9});
  return j;
}

// Binary mode keeps newline bytes as they are. The temporary stream closes at the end of the
// statement, so the file is complete before a loader opens it, and an empty vector leaves an empty
// file.
void write_file(const std::string& path, const bytes_t& bytes) {
  std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

}  // namespace

// ---- the parser -------------------------------------------------------------------------

TEST(TextureDdsKtx, AcceptsExactlySingleFlatBc7Pictures) {
  for (const container_case_t& c : container_cases()) {
    dds_ktx_image_t image;
    i32 result = dds_ktx_parse(c.bytes.data(), c.bytes.size(), &image);
    EXPECT_EQ(result, c.result) << c.name;
    if (result != DDS_KTX_OK) {
      // A refusal must leave no data pointer behind, so a caller that misses the result code
      // cannot read stale blocks.
      EXPECT_EQ(image.data, nullptr) << c.name;
      continue;
    }
    EXPECT_EQ(image.width, c.width) << c.name;
    EXPECT_EQ(image.height, c.height) << c.name;
    EXPECT_EQ(image.mip_count, c.mips) << c.name;
    // Level 0 lies inside the buffer and is the counting pattern.
    ASSERT_EQ(image.size, bc7_size(c.width, c.height)) << c.name;
    ASSERT_GE(image.data, c.bytes.data());
    ASSERT_LE(image.data + image.size, c.bytes.data() + c.bytes.size()) << c.name;
    for (u32 i = 0; i < image.size; ++i) ASSERT_EQ(image.data[i], (u8)(i + 1)) << c.name << " byte " << i;
  }
  dds_ktx_image_t image;
  EXPECT_EQ(dds_ktx_parse(nullptr, 100, &image), DDS_KTX_TRUNCATED);
}

// ---- loading through the front end ------------------------------------------------------

class TextureFile : public testing::Test {
 protected:
  // The recorder is configured before the graphics layer starts on it. Mounting the temporary
  // directory at "/" makes the file at temp_.path("rgba.png") load as "rgba.png".
  void SetUp() override {
    gfx_recording_configure(GFX_REC_KEEP_ALL, 1280, 720);
    gfx_init_with_backend(GFX_BACKEND_RECORDING, &g_gfx_recording);
    ASSERT_TRUE(fs_init());
    ASSERT_EQ(fs_mount(fs_mount_directory(temp_.root.c_str(), nullptr), "root", "/", FS_MOUNT_READ), 0);
  }
  void TearDown() override {
    fs_shutdown();
    // TearDown runs even when a fatal assertion stopped SetUp, hence the check that there is a
    // context to shut down.
    if (s_gfx) gfx_shutdown();
  }

  // Runs the frame and returns the texture's creation as the backend got it.
  static const gfx_rec_op_t* created(u16 texture) {
    // Creation is recorded into the frame, so the backend has the call only after the submit and
    // the wait. The loop then matches by handle, since the recorder also keeps the white texture
    // and those created by earlier cases.
    gfx_submit_frame();
    gfx_wait_idle();
    for (u32 n = 0; const gfx_rec_op_t* op = gfx_recording_find(GFX_SLOT_CREATE_TEXTURE, n); ++n) {
      if (op->handle == texture) return op;
    }
    return nullptr;
  }

  // A call recorded without data gives an empty vector, which fails the comparison in the test and
  // avoids reading a null pointer.
  static bytes_t pixels(const gfx_rec_op_t* op) {
    const u8* data = gfx_recording_data(op);
    return data ? bytes_t(data, data + op->data_size) : bytes_t();
  }

  // As a member it exists before SetUp mounts it and outlives the unmount in TearDown.
  temp_dir_t temp_;
};

TEST_F(TextureFile, ImagesBecomeRgba8WithGreyReplicatedAndAlphaFilled) {
  const u8 rgba[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40};
  const u8 grey_alpha[2 * 2] = {200, 100, 7, 0};
  const u8 rgb[1 * 3] = {1, 2, 3};
  ASSERT_TRUE(stbi_write_png(temp_.path("rgba.png").c_str(), 2, 2, 4, rgba, 8));
  ASSERT_TRUE(stbi_write_png(temp_.path("grey_alpha.png").c_str(), 2, 1, 2, grey_alpha, 4));
  ASSERT_TRUE(stbi_write_bmp(temp_.path("rgb.bmp").c_str(), 1, 1, 3, rgb));
  write_file(temp_.path("deep.png"), png16_rgba(0xAB00, 0x12FF, 0x7F80, 0xC000));

  struct image_case_t {
    const char* path;
    u32 width, height;
    bytes_t expected;
  } cases[] = {
      {"rgba.png", 2, 2, bytes_t(rgba, rgba + sizeof rgba)},
      {"grey_alpha.png", 2, 1, {200, 200, 200, 100, 7, 7, 7, 0}},
      {"rgb.bmp", 1, 1, {1, 2, 3, 255}},
      {"deep.png", 1, 1, {0xAB, 0x12, 0x7F, 0xC0}},  // 16-bit channels keep their high byte
  };
  for (const image_case_t& c : cases) {
    u16 texture = texture_load(c.path);
    ASSERT_NE(texture, GFX_NONE) << c.path;
    const gfx_rec_op_t* op = created(texture);
    ASSERT_NE(op, nullptr) << c.path;
    EXPECT_EQ((std::vector<u32>{op->arg[0], op->arg[1], op->arg[2], op->arg[3], op->handle2}),
              (std::vector<u32>{c.width, c.height, GFX_FORMAT_RGBA8, 0, 0}))
        << c.path;
    EXPECT_EQ(pixels(op), c.expected) << c.path;
    // The size packs height into the upper 32 bits and width into the lower, so 2x1 is
    // 0x100000002. The cast has to come before the shift, or the height would be shifted out of a
    // 32-bit value.
    EXPECT_EQ(gfx_texture_size(texture), (u64)c.height << 32 | c.width) << c.path;
  }
}

TEST_F(TextureFile, GreyJpegBecomesOpaqueGreyRgba) {
  write_file(temp_.path("grey.jpg"), jpeg_grey_140());
  u16 texture = texture_load("grey.jpg");
  ASSERT_NE(texture, GFX_NONE);
  const gfx_rec_op_t* op = created(texture);
  ASSERT_NE(op, nullptr);
  ASSERT_EQ(op->arg[0], 8u);
  ASSERT_EQ(op->arg[1], 8u);
  bytes_t p = pixels(op);
  ASSERT_EQ(p.size(), 8u * 8 * 4);
  for (size_t i = 0; i < p.size(); i += 4) {
    // Decoders may round the inverse transform differently, so the grey level gets a tolerance of
    // 1, while the copies in green and blue must match red exactly.
    EXPECT_NEAR(p[i], 140, 1) << "pixel " << i / 4;
    EXPECT_EQ(p[i + 1], p[i]);
    EXPECT_EQ(p[i + 2], p[i]);
    EXPECT_EQ(p[i + 3], 255);
  }
}

TEST_F(TextureFile, MissingEmptyOrUndecodableFilesGiveNone) {
  write_file(temp_.path("empty.png"), {});
  write_file(temp_.path("text.png"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  bytes_t cut = png16_rgba(1, 2, 3, 4);
  // The PNG is 77 bytes long, so 57 remain: the cut takes the 12-byte IEND, the IDAT checksum and
  // the last 4 of the 20 bytes that IDAT declares.
  cut.resize(cut.size() - 20);
  write_file(temp_.path("cut.png"), cut);
  EXPECT_EQ(texture_load(nullptr), GFX_NONE);
  for (const char* path : {"missing.png", "empty.png", "text.png", "cut.png"}) {
    EXPECT_EQ(texture_load(path), GFX_NONE) << path;
  }
  // Runs a frame before counting, so a texture created by mistake would have reached the recorder.
  gfx_submit_frame();
  gfx_wait_idle();
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_CREATE_TEXTURE), 1u);  // only the white texture 0
}

// Pictures stb_image would mishandle, or that ask for a huge decode in a few
// bytes, are refused before it decodes them; their well-formed neighbours load.
TEST_F(TextureFile, PicturesTheDecoderMustNotSeeGiveNone) {
  const u8 rgb[4 * 4 * 3] = {};
  bytes_t jpeg;
  // The writer may deliver the file in several pieces, so each is appended. A lambda that captures
  // nothing is needed for the C callback, which is why the vector travels through the user
  // pointer.
  stbi_write_jpg_to_func([](void* user, void* data, int size) {
    bytes_t* out = (bytes_t*)user;
    out->insert(out->end(), (u8*)data, (u8*)data + size);
  }, &jpeg, 4, 4, 3, rgb, 90);
  write_file(temp_.path("fine.jpg"), jpeg);
  size_t dht = 0;
  // Offset 0 doubles as "not found", which works because a JPEG starts with FF D8 and the table
  // marker cannot be there.
  for (size_t i = 0; i + 1 < jpeg.size() && !dht; ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC4) dht = i;
  }
  ASSERT_NE(dht, 0u);
  bytes_t crowded = jpeg;
  crowded[dht + 5] = 255;  // the table's count of one-bit codes: 255 more symbols than it holds
  crowded[dht + 6] = 255;
  write_file(temp_.path("crowded.jpg"), crowded);
  bytes_t padded = {0xFF, 0xFF, 0xFF};  // fill bytes before the start marker: still a JPEG to the decoder
  padded.insert(padded.end(), crowded.begin() + 1, crowded.end());
  write_file(temp_.path("padded.jpg"), padded);
  const char deep_grey[] = "P5\n1 1\n65535\n\x12\x34";
  // The array's size includes the terminating zero, and the 1 taken off keeps it out of the file.
  write_file(temp_.path("deep.pgm"), bytes_t(deep_grey, deep_grey + sizeof deep_grey - 1));
  const char long_side[] = "P5\n1 # a comment\n111111111111111 255\n\x12";  // a number no int holds
  write_file(temp_.path("long.pgm"), bytes_t(long_side, long_side + sizeof long_side - 1));
  const char grey[] = "P5\n1 1\n255\n\x12";
  write_file(temp_.path("grey.pgm"), bytes_t(grey, grey + sizeof grey - 1));
  // A run-length TGA header asking for 5000 x 5000 pixels, with one packet.
  bytes_t huge = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x88, 0x13, 0x88, 0x13, 32, 8, 0xFF, 1, 2, 3, 4};
  // The sides are 88 13, low byte first, which is 0x1388 or 5000. These 23 bytes would ask for
  // 5000 * 5000 * 4 = 100,000,000 bytes of pixels.
  write_file(temp_.path("huge.tga"), huge);

  for (const char* path : {"crowded.jpg", "padded.jpg", "deep.pgm", "long.pgm", "huge.tga"}) EXPECT_EQ(texture_load(path), GFX_NONE) << path;
  for (const char* path : {"fine.jpg", "grey.pgm"}) EXPECT_NE(texture_load(path), GFX_NONE) << path;
}

TEST_F(TextureFile, ContainersBecomeImmutableBc7OfTheLargestLevel) {
  dds_fields_t chain;
  chain.mips = 4;
  ktx_fields_t odd;
  odd.width = 5;
  odd.height = 3;
  struct accepted_t {
    bytes_t bytes;
    u32 width, height;
  } accepted[] = {{make_dds(chain), 8, 8}, {make_ktx(odd), 5, 3}};
  for (const accepted_t& c : accepted) {
    u16 texture = texture_load_dds_ktx(c.bytes.data(), c.bytes.size());
    ASSERT_NE(texture, GFX_NONE);
    const gfx_rec_op_t* op = created(texture);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ((std::vector<u32>{op->arg[0], op->arg[1], op->arg[2], op->arg[3], op->handle2}),
              (std::vector<u32>{c.width, c.height, GFX_FORMAT_BC7, GFX_TEXTURE_IMMUTABLE, 0}));
    bytes_t level0;
    // The chain has four levels, 64 + 16 + 16 + 16 bytes, but the texture receives just the first
    // 64. Rebuilding the pattern gives the exact bytes expected.
    append_level(level0, 0, bc7_size(c.width, c.height));
    EXPECT_EQ(pixels(op), level0);
  }
}

TEST_F(TextureFile, RefusedContainersGiveNoneAndRecordNothing) {
  EXPECT_EQ(texture_load_dds_ktx(nullptr, 64), GFX_NONE);
  bytes_t good = make_dds(dds_fields_t{});
  // A valid pointer with size 0 must be refused just like a null pointer with a size.
  EXPECT_EQ(texture_load_dds_ktx(good.data(), 0), GFX_NONE);
  for (const container_case_t& c : container_cases()) {
    if (c.result == DDS_KTX_OK) continue;
    EXPECT_EQ(texture_load_dds_ktx(c.bytes.data(), c.bytes.size()), GFX_NONE) << c.name;
  }
  gfx_submit_frame();
  gfx_wait_idle();
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_CREATE_TEXTURE), 1u);
}

// With the pool full nothing is recorded; the decoded pixels and the copied
// blocks must still be freed (the leak checker watches this test).
TEST_F(TextureFile, FullTexturePoolGivesNoneWithoutLeaking) {
  // Creates 1x1 textures until the pool refuses one, so both loads below get past decoding or
  // parsing and fail at the creation step.
  while (gfx_create_texture(1, 1, GFX_FORMAT_R8, 0, 0, nullptr) != GFX_NONE) {
  }
  const u8 rgba[4] = {1, 2, 3, 4};
  ASSERT_TRUE(stbi_write_png(temp_.path("one.png").c_str(), 1, 1, 4, rgba, 4));
  EXPECT_EQ(texture_load("one.png"), GFX_NONE);
  bytes_t dds = make_dds(dds_fields_t{});
  EXPECT_EQ(texture_load_dds_ktx(dds.data(), dds.size()), GFX_NONE);
}
