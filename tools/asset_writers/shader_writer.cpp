// Shader files: the RIFF writer and the source parser.
#include "asset_writers/shader_writer.h"

#include <stdlib.h>
#include <string.h>

#include <sstream>

#include "asset_writers/riff_writer.h"
#include "core/hash.h"

// Turns a shader description into a RIFF file, and a line-based text source into such a
// description. The parser fills the description and checks that it is complete; the writer then
// serializes it as a head, the optional uniforms, the vertex elements and one code chunk per
// graphics interface. Each chunk's payload is built in its own vector first, because its size has
// to be known when the chunk is appended.
static void shader_put_u32(std::vector<u8>* b, u32 v) {
  for (int i = 0; i < 4; ++i) b->push_back((u8)(v >> (8 * i)));
}

static void shader_put_name(std::vector<u8>* b, const std::string& name, size_t field) {
  // One byte of the field is kept for a terminating zero. With a field of 32, "tint" gives 4
  // characters and 28 zeros, and a 40-character name is cut to 31 and one zero.
  size_t n = name.size() < field - 1 ? name.size() : field - 1;
  b->insert(b->end(), name.begin(), name.begin() + (long)n);
  b->resize(b->size() + field - n, 0);
}

// A code chunk: the four {offset, size} pairs, then the vertex and pixel text.
static bool shader_code_chunk(const shader_writer_program_t& p, std::vector<u8>* chunk) {
  // The sizes count the terminating zero, which c_str() supplies when the text is copied below.
  u64 vs = p.vertex.size() + 1, ps = p.pixel.size() + 1;
  if (32 + vs + ps > UINT32_MAX) return false;
  chunk->clear();
  // Offsets count from the start of the chunk, and the eight words themselves take 32 bytes. A
  // 10-character vertex text and a 20-character pixel text give {32, 11, 0, 0, 43, 21, 0, 0}.
  u32 pairs[8] = {32, (u32)vs, 0, 0, (u32)(32 + vs), (u32)ps, 0, 0};
  for (u32 v : pairs) shader_put_u32(chunk, v);
  chunk->insert(chunk->end(), p.vertex.c_str(), p.vertex.c_str() + vs);
  chunk->insert(chunk->end(), p.pixel.c_str(), p.pixel.c_str() + ps);
  return true;
}

// *out is assigned only after the outer container has closed, so a failure leaves the caller's
// vector as it was.
bool shader_writer_write(const shader_writer_desc_t& desc, std::vector<u8>* out) {
  riff_writer_t w;
  riff_writer_begin_riff(&w, riff_fourcc("SHDR"));
  std::vector<u8> head;
  shader_put_name(&head, desc.name, 32);
  riff_writer_chunk(&w, riff_fourcc("head"), head.data(), (u32)head.size());
  if (!desc.uniforms.empty()) {
    std::vector<u8> unif;
    shader_put_u32(&unif, (u32)desc.uniforms.size());
    shader_put_u32(&unif, desc.block_size);
    // The name hashes form an array of their own ahead of the records, in the same order, so hash
    // i belongs to record i.
    for (const shader_writer_uniform_t& u : desc.uniforms) shader_put_u32(&unif, hash_name(u.name.c_str()));
    for (const shader_writer_uniform_t& u : desc.uniforms) {
      // A record is 48 bytes: the name at 0, the size at 32, a zero word at 36, the offset at 40
      // and a zero word at 44.
      shader_put_name(&unif, u.name, 32);
      shader_put_u32(&unif, u.size);
      shader_put_u32(&unif, 0);
      shader_put_u32(&unif, (u32)u.offset);
      shader_put_u32(&unif, 0);
    }
    if (unif.size() > UINT32_MAX) return false;
    riff_writer_chunk(&w, riff_fourcc("unif"), unif.data(), (u32)unif.size());
  }
  std::vector<u8> vtxl;
  shader_put_u32(&vtxl, (u32)desc.elements.size());
  for (const shader_writer_element_t& e : desc.elements) {
    shader_put_u32(&vtxl, e.semantic);
    shader_put_u32(&vtxl, e.type);
    shader_put_u32(&vtxl, e.count);
  }
  riff_writer_chunk(&w, riff_fourcc("vtxl"), vtxl.data(), (u32)vtxl.size());
  static const char* const CODE_CHUNKS[SHADER_WRITER_INTERFACES] = {"gl  ", "dx11"};
  for (u32 i = 0; i < SHADER_WRITER_INTERFACES; ++i) {
    const shader_writer_program_t& p = desc.programs[i];
    if (p.vertex.empty() && p.pixel.empty()) continue;
    std::vector<u8> chunk;
    if (!shader_code_chunk(p, &chunk)) return false;
    riff_writer_chunk(&w, riff_fourcc(CODE_CHUNKS[i]), chunk.data(), (u32)chunk.size());
  }
  if (!riff_writer_end(&w)) return false;
  *out = std::move(w.bytes);
  return true;
}

// ---- sources ----------------------------------------------------------------------------

static bool shader_ends_with(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool shader_source_is_source(const std::string& path) { return shader_ends_with(path, ".shader.src"); }

std::string shader_source_packed_path(const std::string& source_path) {
  // Expects a path that shader_source_is_source accepts: "a.shader.src" becomes "a.shader".
  return source_path.substr(0, source_path.size() - 4);
}

// The position in the list is the number stored in the description, so the order of the word lists
// in shader_source_parse is part of the file format.
static i32 shader_word_index(const std::string& word, const char* const* words, i32 count) {
  for (i32 i = 0; i < count; ++i) {
    if (word == words[i]) return i;
  }
  return -1;
}

static bool shader_number(const std::string& word, i64 low, i64 high, i64* value) {
  char* end = nullptr;
  long long v = strtoll(word.c_str(), &end, 10);
  // The whole word must be a number, so "12x" fails at its 'x'. An overflowing number is clamped
  // by strtoll to the end of its range, which the limits used here refuse.
  if (word.empty() || *end || v < low || v > high) return false;
  *value = v;
  return true;
}

bool shader_source_parse(const std::string& text, const std::string& name, shader_writer_desc_t* desc,
                         std::string* error) {
  static const char* const SEMANTICS[] = {"position", "color", "texcoord", "normal"};
  static const char* const TYPES[] = {"float", "int", "uint", "unorm8"};
  static const char* const INTERFACES[] = {"@glsl", "@hlsl"};
  static const char* const STAGES[] = {"vertex", "pixel"};
  *desc = shader_writer_desc_t{};
  desc->name = name;
  bool block_given = false;
  std::string* program = nullptr;  // the program being read, or null outside programs
  std::istringstream lines(text);
  std::string line;
  for (i32 number = 1; std::getline(lines, line); ++number) {
    auto fail = [&](const char* what) {
      *error = "line " + std::to_string(number) + ": " + what;
      return false;
    };
    // Inside a program every line is kept, blank ones and those with '#' included, until one has
    // '@' in its first column. Elements, uniforms and the block line must therefore come before
    // the first program.
    if (program && (line.empty() || line[0] != '@')) {
      *program += line + "\n";
      continue;
    }
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    if (w.empty()) continue;
    i64 a = 0, b = 0;
    if (w[0][0] == '@') {
      i32 api = shader_word_index(w[0], INTERFACES, 2);
      i32 stage = w.size() == 2 ? shader_word_index(w[1], STAGES, 2) : -1;
      if (api < 0 || stage < 0) return fail("expected @glsl or @hlsl, then vertex or pixel");
      shader_writer_program_t& p = desc->programs[api];
      // Points into the fixed array in *desc, so it stays valid while later lines are appended.
      program = stage == 0 ? &p.vertex : &p.pixel;
      if (!program->empty()) return fail("program given twice");
    } else if (w[0] == "element" && w.size() == 4) {
      i32 semantic = shader_word_index(w[1], SEMANTICS, 4), type = shader_word_index(w[2], TYPES, 4);
      if (semantic < 0 || type < 0 || !shader_number(w[3], 1, 4, &a)) return fail("bad element");
      if (desc->elements.size() == 8) return fail("more than 8 elements");
      desc->elements.push_back({(u32)semantic, (u32)type, (u32)a});
    } else if (w[0] == "uniform" && w.size() == 4) {
      // The offset is read first because it limits the size: at offset 240 a size from 4 to 16 is
      // accepted.
      if (!shader_number(w[2], 0, 252, &a) || !shader_number(w[3], 4, 256 - a, &b)) {
        return fail("bad uniform: the offset and size must lie inside 256 bytes");
      }
      desc->uniforms.push_back({w[1], (i32)a, (u32)b});
      // Without a block line the size grows to the furthest uniform end: uniforms at 0 with size
      // 16 and at 16 with size 4 give 20. A block line replaces that value, whether it stands
      // before or after the uniforms.
      if (!block_given && (u32)(a + b) > desc->block_size) desc->block_size = (u32)(a + b);
    } else if (w[0] == "block" && w.size() == 2) {
      if (!shader_number(w[1], 0, 256, &a)) return fail("bad block size");
      desc->block_size = (u32)a;
      block_given = true;
    } else {
      return fail("unknown line");
    }
  }
  // A source must give all four programs, although the writer itself accepts a description with an
  // interface left empty.
  for (const shader_writer_program_t& p : desc->programs) {
    if (p.vertex.empty() || p.pixel.empty()) {
      *error = "a vertex or pixel program is missing";
      return false;
    }
  }
  if (desc->elements.empty()) {
    *error = "no vertex elements";
    return false;
  }
  return true;
}
