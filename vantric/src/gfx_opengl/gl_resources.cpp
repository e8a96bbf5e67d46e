// OpenGL objects behind the front end's handles: buffers, shaders, programs
// with their reflection, samplers, textures, framebuffers, blend and
// depth-stencil states, clears and destroys.
#include <string.h>

#include "core/allocator.h"
#include "core/hash.h"
#include "core/log.h"
#include "gfx_opengl/gl_state.h"

// ---- value tables ---------------------------------------------------------------------
// Fields wider than their defined values index padded tables, so an undefined
// value still names a valid enum.

// Point (0 and 3), linear, anisotropic (falls back to linear).
static const GLint GL_FILTERS[4] = {GL_NEAREST, GL_LINEAR, GL_LINEAR, GL_NEAREST};
// Wrap, mirror, clamp, border (clamped to the edge).
static const GLint GL_ADDRESS_MODES[4] = {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
// The numbering differs from GL_DEPTH_COMPARES: 1 is equal here but less there, so the two tables
// cannot be exchanged.
static const GLint GL_SAMPLER_COMPARES[8] = {GL_NEVER,   GL_EQUAL,   GL_NOTEQUAL, GL_LESS,
                                             GL_LEQUAL,  GL_GREATER, GL_GEQUAL,   GL_ALWAYS};
// Serves depth compares and, through gl_stencil_face, stencil compares. Values 8 to 15 read as
// always.
static const GLenum GL_DEPTH_COMPARES[16] = {GL_NEVER,  GL_LESS,   GL_EQUAL,  GL_LEQUAL, GL_GREATER, GL_NOTEQUAL,
                                             GL_GEQUAL, GL_ALWAYS, GL_ALWAYS, GL_ALWAYS, GL_ALWAYS,  GL_ALWAYS,
                                             GL_ALWAYS, GL_ALWAYS, GL_ALWAYS, GL_ALWAYS};
// Values 3 and 4 stop at the ends of the stencil range, while 6 and 7 wrap around.
static const GLenum GL_STENCIL_OPS[8] = {GL_KEEP,   GL_ZERO,   GL_REPLACE,   GL_INCR,
                                         GL_DECR,   GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// Values 10 to 15 are padding and read as zero.
static const GLenum GL_BLEND_FACTORS[16] = {
    GL_ZERO,      GL_ONE,           GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
    GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_ZERO, GL_ZERO,
    GL_ZERO,      GL_ZERO,          GL_ZERO,      GL_ZERO};
// Values 5 to 7 are padding and read as add.
static const GLenum GL_BLEND_EQUATIONS[8] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN,
                                             GL_MAX,      GL_FUNC_ADD,      GL_FUNC_ADD,              GL_FUNC_ADD};

// Texture formats 0 and 1: the unsized format (also the pixel format) and the sized one.
struct gl_pixel_format_t {
  // glTexImage2D gets this one both as internal format and as the layout of the data.
  GLenum format;
  // Used by glTexStorage2D, which accepts only sized formats.
  GLenum sized;
};
// Luminance gives shaders the single byte in red, green and blue with alpha 1. It exists only in
// the compatibility profile, which is one reason the context must be of that kind.
static const gl_pixel_format_t GL_PIXEL_FORMATS[2] = {{GL_RGBA, GL_RGBA8}, {GL_LUMINANCE, GL_LUMINANCE8}};

// ---- buffers --------------------------------------------------------------------------

static const GLenum GL_BUFFER_TARGETS[3] = {GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER, GL_UNIFORM_BUFFER};

// The kind picks the table by position, as it does in GL_BUFFER_TARGETS, so the three buffer kinds
// must stay numbered 0 to 2 in this order. The handle is not checked here.
static gl_buffer_t* gl_buffer(u32 kind, u16 handle) {
  gl_state_t* st = gl_state();
  gl_buffer_t* records[3] = {st->vertex_buffers, st->index_buffers, st->constant_buffers};
  return &records[kind][handle];
}

static GLenum gl_buffer_usage(u32 flags) { return flags & GFX_BUFFER_DYNAMIC ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW; }

// Never reads past the data: a short data block fills the start of the buffer.
static void gl_create_buffer(u32 kind, u16 handle, u32 size, u32 flags, const void* data, u32 data_size) {
  GLenum target = GL_BUFFER_TARGETS[kind];
  GLuint name = 0;
  glGenBuffers(1, &name);
  glBindBuffer(target, name);
  // With enough data one call allocates and fills. Otherwise storage is allocated first and the
  // start is written after: 100 bytes for a 256-byte buffer set bytes 0 to 99 and leave the rest
  // undefined.
  if (data && data_size >= size) {
    glBufferData(target, size, data, gl_buffer_usage(flags));
  } else {
    glBufferData(target, size, nullptr, gl_buffer_usage(flags));
    if (data && data_size) glBufferSubData(target, 0, data_size, data);
  }
  *gl_buffer(kind, handle) = {size, flags, name};
}

void gl_create_vertex_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size) {
  gl_create_buffer(GFX_KIND_VERTEX_BUFFER, handle, size, flags, data, data_size);
}

void gl_create_index_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size) {
  gl_create_buffer(GFX_KIND_INDEX_BUFFER, handle, size, flags, data, data_size);
}

// Constant buffers hold whole 16-byte registers.
void gl_create_constant_buffer(u16 handle, u32 size, u32 flags, const void* data, u32 data_size) {
  // 20 bytes become 32. Sizes above 0xFFFFFFF0 are kept, since adding 15 would wrap them to a tiny
  // buffer. After rounding, data of the requested size can be shorter than the buffer and then
  // takes the partial upload in gl_create_buffer.
  u32 rounded = size > 0xFFFFFFF0u ? size : (size + 15) & ~15u;
  gl_create_buffer(GFX_KIND_CONSTANT_BUFFER, handle, rounded, flags, data, data_size);
}

// Writes are clamped to the buffer and to the data.
static void gl_update_buffer(u32 kind, u16 handle, u32 offset, u32 size, u32 discard, const void* data,
                             u32 data_size) {
  gl_buffer_t* b = gl_buffer(kind, handle);
  // A record without a GL object is left alone.
  if (!b->name) return;
  GLenum target = GL_BUFFER_TARGETS[kind];
  glBindBuffer(target, b->name);
  // Allocating again with the same size and usage lets the driver hand out new memory while
  // earlier draws still read the old. The previous contents are gone afterwards, including the
  // bytes this update does not write, and this happens even if no data follows.
  if (discard == 1) glBufferData(target, b->size, nullptr, gl_buffer_usage(b->flags));
  // Has to precede the subtraction below, which would wrap for an offset past the end.
  if (!data || offset >= b->size) return;
  // Comparing with the remaining room avoids the overflow that offset + size could have. For a
  // 1000-byte buffer, offset 900 and size 200 are cut to 100, and with only 60 bytes of data to
  // 60.
  if (size > b->size - offset) size = b->size - offset;
  if (size > data_size) size = data_size;
  if (size) glBufferSubData(target, offset, size, data);
}

void gl_update_vertex_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size) {
  gl_update_buffer(GFX_KIND_VERTEX_BUFFER, handle, offset, size, discard, data, data_size);
}

void gl_update_index_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size) {
  gl_update_buffer(GFX_KIND_INDEX_BUFFER, handle, offset, size, discard, data, data_size);
}

void gl_update_constant_buffer(u16 handle, u32 offset, u32 size, u32 discard, const void* data, u32 data_size) {
  gl_update_buffer(GFX_KIND_CONSTANT_BUFFER, handle, offset, size, discard, data, data_size);
}

// glDeleteBuffers ignores name 0, so an empty record may be destroyed too. Clearing the record
// makes later updates and draws skip the handle.
static void gl_destroy_buffer(u32 kind, u16 handle) {
  gl_buffer_t* b = gl_buffer(kind, handle);
  glDeleteBuffers(1, &b->name);
  *b = {};
}

void gl_destroy_vertex_buffer(u16 handle) { gl_destroy_buffer(GFX_KIND_VERTEX_BUFFER, handle); }
void gl_destroy_index_buffer(u16 handle) { gl_destroy_buffer(GFX_KIND_INDEX_BUFFER, handle); }
void gl_destroy_constant_buffer(u16 handle) { gl_destroy_buffer(GFX_KIND_CONSTANT_BUFFER, handle); }

// ---- vertex layouts -------------------------------------------------------------------

void gl_create_vertex_layout(u16 handle, const gfx_vertex_layout_desc_t* desc, u16 vertex_shader) {
  (void)vertex_shader;
  // The description is copied and no GL object is made: attribute locations belong to a program,
  // so gl_bind_attributes combines the two at draw time.
  gl_state()->layouts[handle].desc = *desc;
}

// ---- shaders --------------------------------------------------------------------------

enum { GL_INFO_LOG_CAPACITY = 1024 };

// The data is GLSL source with its terminating zero, optionally followed by
// the name of the file it came from and a zero. A compile error with a log
// stops the program, naming that file; one without a log leaves the shader
// for the link to fail.
static void gl_create_shader(gl_shader_t* shader, GLenum type, const char* what, const void* data, u32 data_size) {
  // Without data the record is left untouched; a shader whose name is 0 is simply not attached by
  // gl_create_program.
  if (!data || data_size == 0) return;
  GLuint name = glCreateShader(type);
  const GLchar* text = (const GLchar*)data;
  const char* end = (const char*)memchr(data, 0, data_size);
  // The length is passed explicitly, so GL stops at the first zero and does not take the file name
  // behind it for source.
  GLint length = end ? (GLint)(end - text) : (GLint)(data_size - 1);
  const char* file = nullptr;
  // The block must also end in a zero, so that printing the name cannot run past the data. In the
  // 9 bytes "src", zero, "a.vs", zero, the first zero is at index 3 and the name starts at 4; a
  // block that ends at its first zero has no name.
  if (end && end + 1 < text + data_size && text[data_size - 1] == '\0') file = end + 1;
  glShaderSource(name, 1, &text, &length);
  glCompileShader(name);
  GLint compiled = GL_FALSE;
  glGetShaderiv(name, GL_COMPILE_STATUS, &compiled);
  if (!compiled) {
    // Zeroed so that it is a valid empty string if GL writes nothing; longer logs are cut to the
    // capacity with their terminator.
    char log[GL_INFO_LOG_CAPACITY] = {};
    GLsizei log_length = 0;
    glGetShaderInfoLog(name, sizeof log, &log_length, log);
    if (log_length > 0) {
      glDeleteShader(name);
      LOG_FATAL(g_log_opengl, "%s shader%s%s failed to compile with error: %s", what, file ? " of " : "",
                file ? file : "", log);
    }
  }
  shader->name = name;
}

void gl_create_vertex_shader(u16 handle, const void* data, u32 data_size) {
  gl_create_shader(&gl_state()->vertex_shaders[handle], GL_VERTEX_SHADER, "vertex", data, data_size);
}

void gl_create_pixel_shader(u16 handle, const void* data, u32 data_size) {
  gl_create_shader(&gl_state()->pixel_shaders[handle], GL_FRAGMENT_SHADER, "pixel", data, data_size);
}

// Programs linked from this shader keep working, because gl_create_program detaches its shaders
// after linking. Name 0 is ignored by GL.
static void gl_destroy_shader(gl_shader_t* shader) {
  glDeleteShader(shader->name);
  shader->name = 0;
}

void gl_destroy_vertex_shader(u16 handle) { gl_destroy_shader(&gl_state()->vertex_shaders[handle]); }
void gl_destroy_pixel_shader(u16 handle) { gl_destroy_shader(&gl_state()->pixel_shaders[handle]); }

// ---- programs -------------------------------------------------------------------------

static const char* const GL_ATTRIBUTE_NAMES[GFX_SEMANTIC_COUNT] = {"_position", "_color", "_texcoord", "_normal"};

// Types without a code of their own, such as integers or 3x3 matrices, are reported as
// GFX_UNIFORM_OTHER.
static u8 gl_uniform_type_code(GLint type) {
  switch (type) {
    case GL_FLOAT: return GFX_UNIFORM_FLOAT;
    case GL_FLOAT_VEC2: return GFX_UNIFORM_FLOAT2;
    case GL_FLOAT_VEC3: return GFX_UNIFORM_FLOAT3;
    case GL_FLOAT_VEC4: return GFX_UNIFORM_FLOAT4;
    case GL_FLOAT_MAT4: return GFX_UNIFORM_FLOAT4X4;
    default: return GFX_UNIFORM_OTHER;
  }
}

// One uniform block's layout: its size and its first variables in index order.
// GL names an array "name[0]"; the variable is named without the subscript.
static void gl_reflect_block(GLuint program, GLuint block, gfx_cbuffer_layout_t* layout) {
  GLint size = 0, count = 0;
  glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
  glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_ACTIVE_UNIFORMS, &count);
  layout->size = (u32)size;
  // An empty block keeps its size and leaves the variable count as the caller set it, which is
  // zero.
  if (count <= 0) return;
  GLint* indices = (GLint*)allocator_alloc(nullptr, count * (i32)sizeof(GLint), alignof(GLint));
  // If the allocation fails, the layout still has its size but lists no variables.
  if (!indices) return;
  glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_ACTIVE_UNIFORM_INDICES, indices);
  // An insertion sort: 7, 3, 5 becomes 3, 7, 5 and then 3, 5, 7. Sorting before the cut below
  // means the variables with the lowest indices are the ones kept.
  for (GLint i = 1; i < count; ++i) {  // index order
    GLint v = indices[i], j = i;
    for (; j > 0 && indices[j - 1] > v; --j) indices[j] = indices[j - 1];
    indices[j] = v;
  }
  u32 kept = count < GFX_CBUFFER_VARS ? (u32)count : (u32)GFX_CBUFFER_VARS;
  for (u32 i = 0; i < kept; ++i) {
    GLuint index = (GLuint)indices[i];
    char name[256];
    GLsizei length = 0;
    glGetActiveUniformName(program, index, sizeof name, &length, name);
    // "bones[0]" has length 8 and is cut at 5, leaving "bones". The length test keeps the pointer
    // inside the buffer for shorter names.
    if (length >= 3 && strcmp(name + length - 3, "[0]") == 0) name[length - 3] = 0;
    GLint type = 0, elements = 0, offset = 0;
    glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_TYPE, &type);
    glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_SIZE, &elements);
    glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
    // The name survives only as its hash. The element count is stored in 8 bits and the byte
    // offset in 16.
    layout->vars[i] = {hash_name(name), gl_uniform_type_code(type), (u8)elements, (u16)offset};
  }
  layout->var_count = kept;
  allocator_free(nullptr, indices);
}

// Links, looks the attribute, sampler and block names up, ties each sampler
// "_textureN" to unit N and each block "cbufferN" to binding point N, and
// publishes the blocks' layouts in the front end's program record.
void gl_create_program(u16 handle, u16 vertex_shader, u16 pixel_shader) {
  gl_state_t* st = gl_state();
  // A handle outside the table counts as no shader, and the program is then linked without that
  // stage.
  GLuint vs = vertex_shader < GFX_MAX_VERTEX_SHADERS ? st->vertex_shaders[vertex_shader].name : 0;
  GLuint ps = pixel_shader < GFX_MAX_PIXEL_SHADERS ? st->pixel_shaders[pixel_shader].name : 0;
  GLuint name = glCreateProgram();
  if (vs) glAttachShader(name, vs);
  if (ps) glAttachShader(name, ps);
  glLinkProgram(name);
  // The linked program no longer needs the shader objects. Detached, they are freed as soon as
  // they are destroyed instead of living as long as the program.
  if (vs) glDetachShader(name, vs);
  if (ps) glDetachShader(name, ps);
  GLint linked = GL_FALSE;
  glGetProgramiv(name, GL_LINK_STATUS, &linked);
  // A failed link is logged but does not stop the program. The record is still filled in, and the
  // uniform setup and reflection below are skipped.
  if (!linked) {
    char log[GL_INFO_LOG_CAPACITY] = {};
    glGetProgramInfoLog(name, sizeof log, nullptr, log);
    LOG_ERROR(g_log_opengl, "program %u failed to link: %s", handle, log);
  }

  gl_program_t* p = &st->programs[handle];
  *p = {};
  // The GL name is stored after a failed link as well, so gl_destroy_program can delete it.
  p->name = name;
  p->vertex_shader = vertex_shader;
  p->pixel_shader = pixel_shader;
  // The linker chooses the locations, so they differ between programs and are kept with each one;
  // -1 marks a semantic this program does not use.
  for (u32 s = 0; s < GFX_SEMANTIC_COUNT; ++s) p->attributes[s] = glGetAttribLocation(name, GL_ATTRIBUTE_NAMES[s]);

  gfx_program_info_t info = {};
  // glUniform1i writes to the program in use, so this one must be current before the sampler units
  // are set.
  if (linked) glUseProgram(name);  // the next draw binds its own program
  for (u32 i = 0; i < GFX_BIND_SLOTS; ++i) {
    char sampler[] = "_texture0", block[] = "cbuffer0";
    // Index 8 and index 7 are the digits of the two names, so slot 3 asks for "_texture3" and
    // "cbuffer3". One character is replaced, which suits slot numbers up to 9.
    sampler[8] = block[7] = (char)('0' + i);
    p->samplers[i] = glGetUniformLocation(name, sampler);
    p->blocks[i] = glGetUniformBlockIndex(name, block);
    if (!linked) continue;
    if (p->samplers[i] >= 0) glUniform1i(p->samplers[i], (GLint)i);
    if (p->blocks[i] != GL_INVALID_INDEX) {
      // Binding point i is where gl_bind_constant_buffers puts the buffer of slot i.
      glUniformBlockBinding(name, p->blocks[i], i);
      gl_reflect_block(name, p->blocks[i], &info.slots[i]);
    }
  }
  // All GL queries are finished by now, so the lock covers only the copy and no other holder of it
  // sees a half-built layout. After a failed link the published record is all zero.
  std::lock_guard<std::mutex> lock(s_gfx->record_lock);
  s_gfx->programs[handle] = info;
}

// If the program is still in use, GL delays the deletion until another one is bound.
void gl_destroy_program(u16 handle) {
  gl_program_t* p = &gl_state()->programs[handle];
  glDeleteProgram(p->name);
  *p = {};
}

// ---- samplers -------------------------------------------------------------------------

// Also the update: textures that carry this sampler's old parameters take the
// new ones at their next draw.
void gl_create_sampler(u16 handle, u32 desc) {
  gl_state_t* st = gl_state();
  // The fields are positional and must follow gl_sampler_t. The 1 is the live mark that
  // gl_bind_textures tests before it uses the record.
  st->samplers[handle] = {desc,
                          1,
                          GL_FILTERS[gfx_sampler_min(desc)],
                          GL_FILTERS[gfx_sampler_mag(desc)],
                          GL_ADDRESS_MODES[gfx_sampler_address_u(desc)],
                          GL_ADDRESS_MODES[gfx_sampler_address_v(desc)],
                          GL_ADDRESS_MODES[gfx_sampler_address_w(desc)],
                          GL_SAMPLER_COMPARES[gfx_sampler_compare(desc)]};
  // Textures remember a sampler by handle only. Without this reset a redefined sampler would look
  // already applied, and its new filters would not reach them.
  for (gl_texture_t& t : st->textures) {
    if (t.applied_sampler == handle) t.applied_sampler = GFX_NONE;
  }
}

void gl_destroy_sampler(u16 handle) {
  gl_state_t* st = gl_state();
  st->samplers[handle] = {};
  // A later sampler may get the same handle, so no texture may still claim to carry it. The
  // parameters already in GL stay until another sampler is applied.
  for (gl_texture_t& t : st->textures) {
    if (t.applied_sampler == handle) t.applied_sampler = GFX_NONE;
  }
}

// ---- textures -------------------------------------------------------------------------

// Bytes of tightly packed data for width x height of `format`, counted in 64 bits.
static u64 gl_texture_bytes(u32 format, u64 width, u64 height) {
  // BC7 stores 4x4 blocks of 16 bytes, and partly covered blocks count whole: 10 x 6 pixels are 3
  // x 2 blocks, 96 bytes.
  if (format == GFX_FORMAT_BC7) return ((width + 3) / 4) * ((height + 3) / 4) * 16;
  return width * height * (format == GFX_FORMAT_R8 ? 1 : 4);
}

// Creation and updates bind through here so that unit_textures stays true. Unit 0 is left active,
// which makes the texture calls that follow act on this texture.
void gl_bind_unit0(GLuint name) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
  gl_state()->unit_textures[0] = name;
}

// GL unbinds a deleted texture and may give its name to a new one. A stale entry would then match
// the new texture, and gl_bind_textures would skip a bind it needs.
void gl_forget_unit_texture(GLuint name) {
  for (GLuint& unit : gl_state()->unit_textures) {
    if (unit == name) unit = 0;
  }
}

// Data shorter than the texture is not uploaded (the texture is made without contents).
void gl_create_texture(u16 handle, u32 width, u32 height, u32 format, u32 flags, u16 default_sampler,
                       const void* data, u32 data_size) {
  gl_texture_t* t = &gl_state()->textures[handle];
  *t = {(u16)width, (u16)height, format, flags, default_sampler, GFX_NONE, 0};
  // An unknown format keeps its record but gets no GL object; with name 0, draws and updates pass
  // over it.
  if (format > GFX_FORMAT_BC7) return;
  u64 bytes = gl_texture_bytes(format, width, height);
  // GL reads the full size from the pointer it is given, so short data must not reach it. A null
  // pointer allocates without contents.
  if (data_size < bytes) data = nullptr;

  glGenTextures(1, &t->name);
  gl_bind_unit0(t->name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);  // one level: complete under any filter
  if (format == GFX_FORMAT_BC7) {
    // Compressed textures take this path whether or not the immutable flag is set.
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_BPTC_UNORM, width, height, 0, (GLsizei)bytes, data);
  } else if (flags & GFX_TEXTURE_IMMUTABLE) {
    const gl_pixel_format_t& f = GL_PIXEL_FORMATS[format];
    // Immutable storage is allocated without contents, so the pixels need a call of their own,
    // unlike glTexImage2D below.
    glTexStorage2D(GL_TEXTURE_2D, 1, f.sized, width, height);
    if (data) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, f.format, GL_UNSIGNED_BYTE, data);
  } else {
    const gl_pixel_format_t& f = GL_PIXEL_FORMATS[format];
    glTexImage2D(GL_TEXTURE_2D, 0, (GLint)f.format, width, height, 0, f.format, GL_UNSIGNED_BYTE, data);
  }
}

// All zero means the whole texture. Data shorter than the rectangle writes nothing.
void gl_update_texture(u16 handle, i32 x, i32 y, i32 width, i32 height, const void* data, u32 data_size) {
  gl_texture_t* t = &gl_state()->textures[handle];
  if (!t->name || !data) return;
  // An empty rectangle at any other origin is not the whole texture and is dropped by the size
  // test below.
  if (x == 0 && y == 0 && width == 0 && height == 0) {
    width = t->width;
    height = t->height;
  }
  if (width <= 0 || height <= 0) return;
  u64 bytes = gl_texture_bytes(t->format, (u64)width, (u64)height);
  if (data_size < bytes) return;
  gl_bind_unit0(t->name);
  if (t->format == GFX_FORMAT_BC7) {
    // GL accepts a compressed rectangle only if it starts on a multiple of 4 and its sides are
    // multiples of 4 or reach the texture's edge.
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_COMPRESSED_RGBA_BPTC_UNORM,
                              (GLsizei)bytes, data);
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_PIXEL_FORMATS[t->format].format, GL_UNSIGNED_BYTE,
                    data);
  }
}

// Takes effect at a later draw that names no sampler of its own, when gl_bind_textures finds that
// it differs from the applied one.
void gl_set_texture_sampler(u16 texture, u16 sampler) { gl_state()->textures[texture].default_sampler = sampler; }

void gl_destroy_texture(u16 handle) {
  gl_texture_t* t = &gl_state()->textures[handle];
  if (t->name) {
    glDeleteTextures(1, &t->name);
    // The name is still needed here, so the record is cleared only afterwards.
    gl_forget_unit_texture(t->name);
  }
  *t = {};
}

// ---- framebuffers ---------------------------------------------------------------------

// Colour attachment i is texture i of the list; the size is the first texture's.
void gl_create_framebuffer(u16 handle, const u16* textures, u32 count) {
  gl_state_t* st = gl_state();
  gl_framebuffer_t* fb = &st->framebuffers[handle];
  *fb = {};
  // Set even with no textures: live, not the object name, tells the draw loop and
  // gl_clear_framebuffer that the record exists.
  fb->live = 1;
  for (u16& t : fb->textures) t = GFX_NONE;
  // Bounds the writes to fb->textures and draw_buffers below.
  if (count > GL_COLOUR_TARGETS) count = GL_COLOUR_TARGETS;
  fb->count = count;

  glGenFramebuffers(1, &fb->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fb->fbo);
  GLenum draw_buffers[GL_COLOUR_TARGETS];
  for (u32 i = 0; i < count; ++i) {
    u16 texture = textures[i];
    const gl_texture_t* t = texture < GFX_MAX_TEXTURES ? &st->textures[texture] : nullptr;
    fb->textures[i] = texture;
    // A handle outside the table attaches texture 0, which means nothing is attached at that
    // point.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, t ? t->name : 0, 0);
    draw_buffers[i] = GL_COLOR_ATTACHMENT0 + i;
    if (i == 0 && t) {
      fb->width = t->width;
      fb->height = t->height;
    }
  }
  if (count) glDrawBuffers((GLsizei)count, draw_buffers);

  glGenRenderbuffers(1, &fb->depth_stencil);
  glBindRenderbuffer(GL_RENDERBUFFER, fb->depth_stencil);
  // Without a usable first texture the size is 0, and the renderbuffer gets no storage.
  if (fb->width && fb->height) glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, fb->width, fb->height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fb->depth_stencil);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The framebuffer owns its depth-stencil renderbuffer but not its colour textures, which are
// destroyed through their own handles.
void gl_destroy_framebuffer(u16 handle) {
  gl_framebuffer_t* fb = &gl_state()->framebuffers[handle];
  if (fb->fbo) glDeleteFramebuffers(1, &fb->fbo);
  if (fb->depth_stencil) glDeleteRenderbuffers(1, &fb->depth_stencil);
  *fb = {};
}

// glClear obeys the scissor test and the write masks but ignores the viewport, so this clears the
// whole framebuffer. It leaves the framebuffer bound, the scissor test off and the masks of the
// cleared buffers open; a caller that draws next must apply its state again.
void gl_clear(GLuint fbo, u32 flags, u32 colour, f32 depth, u8 stencil) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glDisable(GL_SCISSOR_TEST);
  GLbitfield buffers = 0;
  if (flags & GFX_CLEAR_COLOR) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(gfx_colour_channel(colour, 0), gfx_colour_channel(colour, 1), gfx_colour_channel(colour, 2),
                 gfx_colour_channel(colour, 3));
    buffers |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & GFX_CLEAR_DEPTH) {
    glDepthMask(GL_TRUE);
    glClearDepth(depth);
    buffers |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & GFX_CLEAR_STENCIL) {
    // The stencil buffer has 8 bits, so this opens all of them.
    glStencilMask(0xFF);
    glClearStencil(stencil);
    buffers |= GL_STENCIL_BUFFER_BIT;
  }
  if (buffers) glClear(buffers);
}

void gl_clear_framebuffer(u16 handle, u32 flags, u32 colour, f32 depth, u8 stencil) {
  const gl_framebuffer_t* fb = &gl_state()->framebuffers[handle];
  if (fb->live) gl_clear(fb->fbo, flags, colour, depth, stencil);
}

// ---- blend and depth-stencil states ---------------------------------------------------

// Also the update.
void gl_create_blend_state(u16 handle, u32 desc) {
  // One switch covers red, green and blue, and alpha has its own. Only the record is written here;
  // GL sees it when gl_apply_blend runs.
  GLboolean rgb = gfx_blend_writes_rgb(desc), alpha = gfx_blend_writes_alpha(desc);
  gl_state()->blend_states[handle] = {desc,
                                      GL_BLEND_FACTORS[gfx_blend_color_src(desc)],
                                      GL_BLEND_FACTORS[gfx_blend_color_dst(desc)],
                                      GL_BLEND_EQUATIONS[gfx_blend_color_op(desc)],
                                      GL_BLEND_FACTORS[gfx_blend_alpha_src(desc)],
                                      GL_BLEND_FACTORS[gfx_blend_alpha_dst(desc)],
                                      GL_BLEND_EQUATIONS[gfx_blend_alpha_op(desc)],
                                      gfx_blend_enabled(desc),
                                      {rgb, rgb, rgb, alpha}};
}

// Translates one face of the description; the stencil compare uses the same numbering as the depth
// compare and shares its table.
static gl_stencil_face_t gl_stencil_face(u64 desc, bool back) {
  gfx_stencil_face_t f = gfx_depth_face(desc, back);
  return {GL_STENCIL_OPS[f.fail_op], GL_STENCIL_OPS[f.depth_fail_op], GL_STENCIL_OPS[f.pass_op],
          GL_DEPTH_COMPARES[f.compare]};
}

// Also the update.
void gl_create_depth_state(u16 handle, u64 desc) {
  // Descriptions are turned into GL enums once here, so gl_apply_depth can pass the fields
  // straight on at each change of state.
  gl_state()->depth_states[handle] = {desc,
                                      gfx_depth_test(desc),
                                      gfx_depth_write(desc),
                                      GL_DEPTH_COMPARES[gfx_depth_compare(desc)],
                                      gfx_depth_stencil_test(desc),
                                      gl_stencil_face(desc, false),
                                      gl_stencil_face(desc, true),
                                      (GLint)gfx_depth_ref(desc),
                                      gfx_depth_read_mask(desc),
                                      gfx_depth_write_mask(desc)};
}

// ---- records without objects, and shutdown --------------------------------------------

void gl_destroy_vertex_layout(u16 handle) { gl_state()->layouts[handle] = {}; }
void gl_destroy_blend_state(u16 handle) { gl_state()->blend_states[handle] = {}; }
void gl_destroy_depth_state(u16 handle) { gl_state()->depth_states[handle] = {}; }

// Destroy operations by kind, in pool order.
static void (*const GL_DESTROY[GFX_KIND_COUNT])(u16) = {
    gl_destroy_vertex_buffer, gl_destroy_index_buffer, gl_destroy_constant_buffer, gl_destroy_vertex_shader,
    gl_destroy_pixel_shader,  gl_destroy_program,      gl_destroy_sampler,         gl_destroy_texture,
    gl_destroy_framebuffer,   gl_destroy_vertex_layout, gl_destroy_blend_state,    gl_destroy_depth_state,
};

// Needs the context current, since most destroys call GL. The first count entries of a pool's
// dense list are taken as its handles in use; the destroy functions clear only backend records and
// leave the pools alone, so the list does not shift during the walk.
void gl_destroy_all() {
  for (u32 kind = 0; kind < GFX_KIND_COUNT; ++kind) {
    const gfx_handle_pool_t* pool = &s_gfx->pools[kind];
    for (u32 i = 0; i < pool->count; ++i) GL_DESTROY[kind](pool->dense[i]);
  }
}
