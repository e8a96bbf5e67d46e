// Shader files: what the loader accepts and creates, and every malformed file
// it refuses, on the recording backend with real files in a temporary folder.
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "asset_writers/file_out.h"
#include "asset_writers/riff_writer.h"
#include "asset_writers/shader_writer.h"
#include "packer/packer.h"
#include "core/hash.h"
#include "fs/dir_device.h"
#include "fs/fs.h"
#include "gfx/gfx.h"
#include "gfx/gfx_context.h"
#include "gfx/gfx_recording_backend.h"
#include "render2d/shader_file.h"
#include "temp_dir.h"

namespace {

// Stands for raw file contents throughout: the helpers below append to it or patch it, and the
// finished vector is written to disk unchanged.
typedef std::vector<u8> bytes_t;

// Appends v low byte first, whatever the byte order of the machine running the test: 253 becomes
// FD 00 00 00.
void put_u32(bytes_t* b, u32 v) {
  for (int i = 0; i < 4; ++i) b->push_back((u8)(v >> (8 * i)));
}

// Overwrites four bytes in place, in the order put_u32 writes them. The vector must already reach
// at + 3, because operator[] does not check; a case that needs more room resizes first.
void set_u32(bytes_t* b, size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = (u8)(v >> (8 * i));
}

// The + 1 takes in the terminating zero, so "gl vs" gives 6 bytes. op_text depends on that zero to
// find where the program text ends.
bytes_t text_bytes(const char* s) { return bytes_t(s, s + strlen(s) + 1); }

// A code chunk from four variants (an empty one gets size 0).
bytes_t code_chunk(const bytes_t& vs, const bytes_t& vs2, const bytes_t& ps, const bytes_t& ps2) {
  bytes_t c;
  // Offsets count from the start of the chunk. Four offset and size pairs of 4 bytes each fill the
  // first 32 bytes, so the first variant begins at 32.
  u32 at = 32;
  for (const bytes_t* v : {&vs, &vs2, &ps, &ps2}) {
    // With two 6-byte texts and no second variants the pairs are 32,6 then 0,0 then 38,6 then 0,0,
    // and the chunk is 44 bytes long. An empty variant leaves `at` where it was, so the texts stay
    // packed without gaps.
    put_u32(&c, v->empty() ? 0 : at);
    put_u32(&c, (u32)v->size());
    at += (u32)v->size();
  }
  for (const bytes_t* v : {&vs, &vs2, &ps, &ps2}) c.insert(c.end(), v->begin(), v->end());
  return c;
}

// The chunks of one shader file, each changeable before the file is built.
struct shader_parts_t {
  u32 form = riff_fourcc("SHDR");
  bytes_t head = bytes_t(32, 7);
  bytes_t unif, vtxl, gl, dx11;
  // An absent unif chunk and an empty one are different cases: the first loads, the second is
  // refused. That is why presence is a flag here, while gl and dx11 are simply left out when
  // empty.
  bool has_unif = true, has_head = true, has_vtxl = true;

  shader_parts_t() {
    // Two uniforms: "tint" at 0, "time" at 16, in a 32-byte block.
    put_u32(&unif, 2);
    put_u32(&unif, 32);
    // The name hashes stand together before the records, in the same order. They end at byte 16,
    // so the two 48-byte records start at 16 and 64.
    put_u32(&unif, hash_name("tint"));
    put_u32(&unif, hash_name("time"));
    for (u32 offset : {0u, 16u}) {
      // The offset sits at byte 40 of the record. The 0xAB filler makes an offset read from
      // another place differ from the expected 0 or 16.
      bytes_t record(48, 0xAB);
      set_u32(&record, 40, offset);
      unif.insert(unif.end(), record.begin(), record.end());
    }
    // position f32 x2, colour unorm8 x4, texcoord f32 x2: stride 8 + 4 + 8.
    put_u32(&vtxl, 3);
    // Three words per element: semantic, component type, component count. The colour is 1, 3, 4.
    // With the leading count the chunk is 4 + 3 * 12 = 40 bytes.
    for (u32 v : {0u, 0u, 2u, 1u, 3u, 4u, 2u, 0u, 2u}) put_u32(&vtxl, v);
    // The two backends get different texts, so a test can tell from the recorded shader which
    // chunk was chosen.
    gl = code_chunk(text_bytes("gl vs"), {}, text_bytes("gl ps"), {});
    dx11 = code_chunk(text_bytes("dx vs"), {}, text_bytes("dx ps"), {});
  }

  bytes_t build() const {
    riff_writer_t w;
    riff_writer_begin_riff(&w, form);
    if (has_head) riff_writer_chunk(&w, riff_fourcc("head"), head.data(), (u32)head.size());
    if (has_unif) riff_writer_chunk(&w, riff_fourcc("unif"), unif.data(), (u32)unif.size());
    if (has_vtxl) riff_writer_chunk(&w, riff_fourcc("vtxl"), vtxl.data(), (u32)vtxl.size());
    if (!gl.empty()) riff_writer_chunk(&w, riff_fourcc("gl  "), gl.data(), (u32)gl.size());
    if (!dx11.empty()) riff_writer_chunk(&w, riff_fourcc("dx11"), dx11.data(), (u32)dx11.size());
    riff_writer_end(&w);
    return w.bytes;
  }
};

class ShaderFile : public testing::Test {
 protected:
  // The backend id is what the loader sees, while the functions behind it are the recording ones
  // in both fixtures, so the choice of code chunk can be tested without a real graphics API. The
  // temporary folder is mounted at the root, which lets a bare "sprite.shader" resolve.
  void start(u32 backend_id) {
    gfx_recording_configure(GFX_REC_KEEP_ALL, 1280, 720);
    gfx_init_with_backend(backend_id, &g_gfx_recording);
    ASSERT_TRUE(fs_init());
    ASSERT_EQ(fs_mount(fs_mount_directory(temp_.root.c_str(), nullptr), "root", "/", FS_MOUNT_READ), 0);
  }
  void SetUp() override { start(GFX_BACKEND_OPENGL); }
  void TearDown() override {
    // The records hold graphics handles, so the table is emptied while the graphics context still
    // exists.
    shader_table_clear(&table_);
    fs_shutdown();
    if (s_gfx) gfx_shutdown();
  }

  // Writes the file into the mounted folder, then loads it back under `name`. A second call with
  // the same name overwrites the file on disk. The write is checked with EXPECT because ASSERT
  // macros cannot be used in a function that returns a value.
  shader_t* load(const bytes_t& file, const char* name = "sprite") {
    std::string path = std::string(name) + ".shader";
    EXPECT_TRUE(file_out_write(temp_.path(path).c_str(), file));
    return shader_load(&table_, name, path.c_str());
  }

  // The data the backend got with the nth operation of `slot`, as text.
  static std::string op_text(u32 slot, u32 nth = 0) {
    // Operations are recorded when the backend executes them, so the tests call run_frame before
    // asking. A missing operation yields "(none)", which fails the comparison with a readable
    // message.
    const gfx_rec_op_t* op = gfx_recording_find(slot, nth);
    if (!op || !op->has_data) return "(none)";
    return std::string((const char*)s_gfx_recording->data + op->data_offset);  // up to its zero
  }

  // What follows the text's zero in that data.
  static std::string op_label(u32 slot, u32 nth = 0) {
    const gfx_rec_op_t* op = gfx_recording_find(slot, nth);
    if (!op || !op->has_data) return "(none)";
    const char* data = (const char*)s_gfx_recording->data + op->data_offset;
    const size_t text = strlen(data) + 1;
    // For "gl vs" with "sprite.shader" behind it the data is 6 + 14 = 20 bytes, so the label is 20
    // - 6 - 1 = 13 characters, without its own zero. Data that ends with the text's zero has no
    // label and gives an empty string.
    return text < op->data_size ? std::string(data + text, op->data_size - text - 1) : "";
  }

  // Waiting after the submit matters: the recording is read directly from the test's thread, and
  // must be complete by then.
  static void run_frame() {
    gfx_submit_frame();
    gfx_wait_idle();
  }

  temp_dir_t temp_;
  shader_table_t table_ = {};
};

TEST_F(ShaderFile, LoadsEveryPartAndEntersTheTable) {
  shader_t* s = load(shader_parts_t().build());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(shader_find(&table_, "sprite"), 0);
  EXPECT_EQ(shader_find(&table_, "video"), -1);
  EXPECT_EQ(s->topology, 0);
  EXPECT_EQ(shader_uniform_count(s), 2u);
  EXPECT_EQ(shader_uniform_block_size(s), 32u);
  // Looking up the second uniform first shows that the offset follows the hash and not the order
  // of the calls.
  EXPECT_EQ(shader_uniform_offset(s, hash_name("time")), 16);
  EXPECT_EQ(shader_uniform_offset(s, hash_name("tint")), 0);
  EXPECT_EQ(shader_uniform_offset(s, hash_name("none")), -1);

  run_frame();
  EXPECT_EQ(op_text(GFX_SLOT_CREATE_VERTEX_SHADER), "gl vs");
  EXPECT_EQ(op_text(GFX_SLOT_CREATE_PIXEL_SHADER), "gl ps");
  // Behind each GLSL text, the file's path, for a compile error to name.
  EXPECT_EQ(op_label(GFX_SLOT_CREATE_VERTEX_SHADER), "sprite.shader");
  EXPECT_EQ(op_label(GFX_SLOT_CREATE_PIXEL_SHADER), "sprite.shader");
  const gfx_rec_op_t* program = gfx_recording_find(GFX_SLOT_CREATE_PROGRAM, 0);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->handle, s->program);
  EXPECT_EQ(program->handle2, s->vertex_shader);
  EXPECT_EQ(program->handle3, s->pixel_shader);
  const gfx_rec_op_t* layout_op = gfx_recording_find(GFX_SLOT_CREATE_VERTEX_LAYOUT, 0);
  ASSERT_NE(layout_op, nullptr);
  EXPECT_EQ(layout_op->handle2, s->vertex_shader);
  gfx_vertex_layout_desc_t layout;
  // Copied out because the description lies at an arbitrary byte offset in the recorded data,
  // which need not suit the struct's alignment.
  memcpy(&layout, s_gfx_recording->data + layout_op->data_offset, sizeof layout);
  EXPECT_EQ(layout.count, 3);
  EXPECT_EQ(layout.stride, 20);
  // Four bytes per element: semantic, type, count and byte offset. The offsets add up from the
  // sizes: 0, then 2 * 4 = 8, then 8 + 4 = 12, and the last two floats bring the stride to 20.
  const u8 expected[12] = {0, 0, 2, 0, 1, 3, 4, 8, 2, 0, 2, 12};
  EXPECT_EQ(memcmp(layout.elements, expected, sizeof expected), 0);
  EXPECT_EQ(layout.hash, hash_bytes(0, expected, sizeof expected));
}

TEST_F(ShaderFile, SameNameTwiceKeepsTheFirstRecord) {
  shader_t* first = load(shader_parts_t().build());
  ASSERT_NE(first, nullptr);
  // Taken before the second load, so the comparison below shows that a refused duplicate leaves
  // the existing record as it was.
  shader_t copy = *first;
  EXPECT_EQ(load(shader_parts_t().build()), nullptr);
  EXPECT_EQ(table_.count, 1);
  EXPECT_EQ(memcmp(&copy, first, sizeof copy), 0);
}

TEST_F(ShaderFile, FileWithoutUniformsLoads) {
  shader_parts_t parts;
  parts.has_unif = false;
  shader_t* s = load(parts.build());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->uniforms, nullptr);
  EXPECT_EQ(shader_uniform_count(s), 0u);
  EXPECT_EQ(shader_uniform_offset(s, hash_name("tint")), -1);
}

TEST_F(ShaderFile, SecondVariantWinsWhenItHasASize) {
  shader_parts_t parts;
  // The vertex program has just its first variant and the pixel program has both, so one file
  // covers the fallback and the preference.
  parts.gl = code_chunk(text_bytes("vs one"), {}, text_bytes("ps one"), text_bytes("ps two"));
  ASSERT_NE(load(parts.build()), nullptr);
  run_frame();
  EXPECT_EQ(op_text(GFX_SLOT_CREATE_VERTEX_SHADER), "vs one");
  EXPECT_EQ(op_text(GFX_SLOT_CREATE_PIXEL_SHADER), "ps two");
}

TEST_F(ShaderFile, TableFullRefusesTheNextShader) {
  bytes_t file = shader_parts_t().build();
  for (i32 i = 0; i < SHADER_TABLE_CAPACITY; ++i) {
    std::string name = "s";
    name += std::to_string(i);
    ASSERT_NE(load(file, name.c_str()), nullptr) << i;
    run_frame();  // keeps the frame arena from filling
  }
  // The name is new and the file is one that loaded before, which leaves the full table as the
  // reason for the refusal.
  EXPECT_EQ(load(file, "one_more"), nullptr);
  EXPECT_EQ(table_.count, SHADER_TABLE_CAPACITY);
}

// Changes just the backend id; the tear-down and helpers are inherited. The file under test holds
// both code chunks, so the id alone decides.
class ShaderFileDx12 : public ShaderFile {
 protected:
  void SetUp() override { start(GFX_BACKEND_DX12); }
};

TEST_F(ShaderFileDx12, TakesTheDx11Chunk) {
  ASSERT_NE(load(shader_parts_t().build()), nullptr);
  run_frame();
  EXPECT_EQ(op_text(GFX_SLOT_CREATE_VERTEX_SHADER), "dx vs");
  EXPECT_EQ(op_text(GFX_SLOT_CREATE_PIXEL_SHADER), "dx ps");
  EXPECT_EQ(op_label(GFX_SLOT_CREATE_VERTEX_SHADER), "");  // compiled programs go as they stand
}

// `spoil` is a plain function pointer, which lambdas without captures convert to, so the table
// needs no objects of its own.
struct bad_case_t {
  const char* what;
  void (*spoil)(shader_parts_t* p);
};

// Byte positions used below: in vtxl the first element's semantic, type and count are at 4, 8 and
// 12; in unif the record offsets are at 16 + 40 and 64 + 40; in gl the vertex size is at 4 and the
// pixel offset and size at 16 and 20. The nine-element case is resized to hold its nine elements,
// so the count itself is what gets refused.
const bad_case_t BAD_CASES[] = {
    {"form type not SHDR", [](shader_parts_t* p) { p->form = riff_fourcc("WAVE"); }},
    {"no head", [](shader_parts_t* p) { p->has_head = false; }},
    {"head under 32 bytes", [](shader_parts_t* p) { p->head.resize(31); }},
    {"no vtxl", [](shader_parts_t* p) { p->has_vtxl = false; }},
    {"vtxl of 389 bytes", [](shader_parts_t* p) { p->vtxl.resize(389); }},
    {"vtxl with 9 elements", [](shader_parts_t* p) { p->vtxl.resize(4 + 9 * 12, 1), set_u32(&p->vtxl, 0, 9); }},
    {"vtxl count past its chunk", [](shader_parts_t* p) { set_u32(&p->vtxl, 0, 4); }},
    {"vtxl shorter than its count", [](shader_parts_t* p) { p->vtxl.resize(2); }},
    {"vtxl unknown semantic", [](shader_parts_t* p) { set_u32(&p->vtxl, 4, 4); }},
    {"vtxl unknown component type", [](shader_parts_t* p) { set_u32(&p->vtxl, 8, 4); }},
    {"vtxl five components", [](shader_parts_t* p) { set_u32(&p->vtxl, 12, 5); }},
    {"empty unif", [](shader_parts_t* p) { p->unif.clear(); }},
    {"unif count past its chunk", [](shader_parts_t* p) { set_u32(&p->unif, 0, 3); }},
    {"unif huge count", [](shader_parts_t* p) { set_u32(&p->unif, 0, 0xFFFFFFFFu); }},
    {"uniform offset past the block", [](shader_parts_t* p) { set_u32(&p->unif, 16 + 48 + 40, 253); }},
    {"negative uniform offset", [](shader_parts_t* p) { set_u32(&p->unif, 16 + 40, 0xFFFFFFFCu); }},
    {"no gl chunk", [](shader_parts_t* p) { p->gl.clear(); }},
    {"gl chunk under 32 bytes", [](shader_parts_t* p) { p->gl.resize(31); }},
    {"vertex variant past the chunk", [](shader_parts_t* p) { set_u32(&p->gl, 4, (u32)p->gl.size()); }},
    {"variant offset wraps", [](shader_parts_t* p) { set_u32(&p->gl, 16, 0xFFFFFFF0u); }},
    {"chosen pixel size 0", [](shader_parts_t* p) { set_u32(&p->gl, 20, 0); }},
    {"negative vertex size", [](shader_parts_t* p) { set_u32(&p->gl, 4, 0x80000000u); }},
};

TEST_F(ShaderFile, RefusesMalformedFiles) {
  for (const bad_case_t& c : BAD_CASES) {
    // Fresh parts per case keep the damage from adding up. The cases share one table name, so the
    // zero count also proves that a later refusal is not merely a duplicate name.
    shader_parts_t parts;
    c.spoil(&parts);
    EXPECT_EQ(load(parts.build()), nullptr) << c.what;
    EXPECT_EQ(table_.count, 0) << c.what;
    run_frame();
  }
  EXPECT_TRUE(file_out_write(temp_.path("plain.shader").c_str(), text_bytes("not a riff file at all")));
  EXPECT_EQ(shader_load(&table_, "plain", "plain.shader"), nullptr);
  EXPECT_EQ(shader_load(&table_, "missing", "missing.shader"), nullptr);
  EXPECT_EQ(shader_load(&table_, "x", nullptr), nullptr);
  EXPECT_EQ(shader_load(nullptr, "x", "sprite.shader"), nullptr);
  // Nothing was created for any refused file.
  EXPECT_EQ(gfx_recording_count(GFX_SLOT_CREATE_PROGRAM), 0u);
}

TEST(ShaderSource, ParsesAndWritesWhatTheLoaderReads) {
  const char* source =
      "element position float 2  # where\n"
      "element color unorm8 4\n"
      "uniform tint 0 16\n"
      "uniform time 16 4\n"
      "@glsl vertex\n#version 150\nvoid main() {}\n"
      "@glsl pixel\n#version 150\n\nvoid main() {}\n"
      "@hlsl vertex\nvs\n@hlsl pixel\nps\n";
  shader_writer_desc_t d;
  std::string error;
  ASSERT_TRUE(shader_source_parse(source, "sprite", &d, &error)) << error;
  EXPECT_EQ(d.elements.size(), 2u);
  // The block ends where its last uniform ends, 16 + 4 = 20, with no rounding up.
  EXPECT_EQ(d.block_size, 20u);
  // A "#" starts a comment in the description lines but is kept inside a program, as are blank
  // lines; otherwise the version line would be lost.
  EXPECT_EQ(d.programs[SHADER_WRITER_GL].pixel, "#version 150\n\nvoid main() {}\n");
  EXPECT_EQ(d.programs[SHADER_WRITER_DX11].vertex, "vs\n");

  const char* bad[] = {
      "element position double 2\n",
      "element position float 5\n",
      "uniform tint 250 16\n",
      "frobnicate\n",
      "element position float 2\n@glsl vertex\nx\n@glsl pixel\ny\n",  // no HLSL
  };
  for (const char* b : bad) EXPECT_FALSE(shader_source_parse(b, "bad", &d, &error)) << b;
  EXPECT_TRUE(shader_source_is_source("shaders/sprite.shader.src"));
  EXPECT_EQ(shader_source_packed_path("shaders/sprite.shader.src"), "shaders/sprite.shader");
}

// The engine's own shaders: every source parses, and the file it makes loads
// with a uniform table that matches the source.
TEST_F(ShaderFile, EngineShadersLoad) {
  for (const char* name : {"sprite", "video", "crt", "monitor", "lcd"}) {
    std::ifstream in(std::string(ORRIN_ASSETS_DIR) + "/shaders/" + name + ".shader.src");
    ASSERT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    shader_writer_desc_t d;
    std::string error;
    ASSERT_TRUE(shader_source_parse(text.str(), name, &d, &error)) << name << ": " << error;
    // rfind with position 0 can match at the very start only, so this is a "begins with" check.
    EXPECT_EQ(d.programs[SHADER_WRITER_GL].vertex.rfind("#version 150\n", 0), 0u) << name;
    EXPECT_EQ(d.programs[SHADER_WRITER_GL].pixel.rfind("#version 150\n", 0), 0u) << name;
    EXPECT_NE(d.programs[SHADER_WRITER_GL].pixel.find("uniform sampler2D _texture0;"), std::string::npos) << name;
    bytes_t file;
    // The file goes through the real writer and then the real loader, so a change of layout in one
    // of them alone fails here.
    ASSERT_TRUE(shader_writer_write(d, &file));
    shader_t* s = load(file, name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(shader_uniform_count(s), (u32)d.uniforms.size()) << name;
    for (const shader_writer_uniform_t& u : d.uniforms) {
      EXPECT_EQ(shader_uniform_offset(s, hash_name(u.name.c_str())), u.offset) << name << " " << u.name;
    }
    run_frame();
  }
}

TEST(ShaderPacker, PacksSourcesAsShaderFiles) {
  temp_dir_t temp;
  ASSERT_TRUE(fs_make_dirs(temp.path("in/shaders").c_str()));
  std::string source = "element position float 2\n@glsl vertex\nv\n@glsl pixel\np\n@hlsl vertex\nv\n@hlsl pixel\np\n";
  ASSERT_TRUE(file_out_write(temp.path("in/shaders/flat.shader.src").c_str(), source.data(), source.size()));
  std::string archive = temp.path("out.pie");
  ASSERT_EQ(packer_pack(temp.path("in").c_str(), archive.c_str(), 0, stderr), 0);
  char listing[4096] = {};
  // The stream gets one byte less than the zeroed array, so the listing stays terminated for
  // strstr. The fclose below flushes it into the array and has to come before the search.
  FILE* out = fmemopen(listing, sizeof listing - 1, "w");
  ASSERT_EQ(packer_list(archive.c_str(), 0, out, stderr), 0);
  fclose(out);
  // The newline in the pattern makes the name end there; "flat.shader.src" would not match.
  EXPECT_NE(strstr(listing, "shaders/flat.shader\n"), nullptr) << listing;
  EXPECT_EQ(strstr(listing, ".src"), nullptr) << listing;

  std::string bad = "element position float 2\n";  // no programs
  // Replaces the good source at the same path, so the second run fails on this file. Its
  // complaints go to the null device to keep the test output short.
  ASSERT_TRUE(file_out_write(temp.path("in/shaders/flat.shader.src").c_str(), bad.data(), bad.size()));
  FILE* quiet = fopen("/dev/null", "w");
  EXPECT_EQ(packer_pack(temp.path("in").c_str(), temp.path("bad.pie").c_str(), 0, quiet), 1);
  fclose(quiet);
}

}  // namespace
