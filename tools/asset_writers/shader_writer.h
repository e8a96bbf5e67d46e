// Shader files written from a description: the "RIFF"/"SHDR" file that
// shader_load reads, and the text source the packer builds it from.
//
//     shader_writer_desc_t d;
//     d.elements = {{GFX_SEMANTIC_POSITION, GFX_COMPONENT_FLOAT, 2}};
//     d.uniforms = {{"tint", 0, 16}};
//     d.programs[SHADER_WRITER_GL] = {glsl_vertex, glsl_pixel};
//     std::vector<u8> file;
//     shader_writer_write(d, &file);
//
// Program text is stored with its terminating zero (the backends take the
// size less one as the text's length), as the first variant of each program;
// the second variants are left empty. "head" holds the name (cut to 31 bytes);
// each uniform record holds the name (cut to 31 bytes) at 0, the size at 32
// and the offset at 40.
//
// A source ("<name>.shader.src", packed as "<name>.shader") is a text of lines:
//
//     element position float 2      # semantic: position color texcoord normal;
//     element color unorm8 4        # type: float int uint unorm8; count 1-4
//     uniform tint 0 16             # name, byte offset, size
//     block 16                      # the constant block's size (default: the uniforms' end)
//     @glsl vertex                  # the text up to the next '@' line is a program:
//     ...                           #   @glsl or @hlsl, vertex or pixel
//
// '#' starts a comment outside programs. The parser refuses unknown words,
// bad numbers, uniforms outside a 256-byte block and a missing program.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

enum : u32 { SHADER_WRITER_GL = 0, SHADER_WRITER_DX11 = 1, SHADER_WRITER_INTERFACES = 2 };

struct shader_writer_element_t {
  u32 semantic, type, count;
};

struct shader_writer_uniform_t {
  std::string name;
  i32 offset;
  u32 size;
};

struct shader_writer_program_t {
  std::string vertex, pixel;
};

struct shader_writer_desc_t {
  std::string name;
  std::vector<shader_writer_element_t> elements;
  std::vector<shader_writer_uniform_t> uniforms;  // no "unif" chunk when empty
  u32 block_size = 0;
  shader_writer_program_t programs[SHADER_WRITER_INTERFACES];  // an empty program leaves its chunk out
};

// Replaces *out with the shader file; false when a size does not fit the format.
bool shader_writer_write(const shader_writer_desc_t& desc, std::vector<u8>* out);

// True for a path that names a shader source (ends in ".shader.src").
bool shader_source_is_source(const std::string& path);
// The packed file's path: ".src" dropped.
std::string shader_source_packed_path(const std::string& source_path);

// Parses a source into *desc (named `name`); false with a one-line reason in *error.
bool shader_source_parse(const std::string& text, const std::string& name, shader_writer_desc_t* desc,
                         std::string* error);
