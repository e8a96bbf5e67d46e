// The debug UI's start-up and shutdown: its heap, the Dear ImGui context and
// the graphics objects every frame draws with.
#include "imgui_impl/imgui_impl.h"

#include <imgui.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "core/log.h"
#include "platform/platform.h"

imgui_impl_t* s_imgui_impl = nullptr;

// The record sits at the start of the block; the heap takes the rest from here.
static constexpr u32 k_imgui_impl_record_size = (sizeof(imgui_impl_t) + 63) & ~63u;

// ---- shader sources -------------------------------------------------------------

static const char k_hlsl_vertex_shader[] =
    "cbuffer imguiViewBuffer \t{\tfloat4x4 viewProjectionMatrix; \t};\tstruct VS_INPUT\t{\tfloat2 pos : "
    "POSITION;\tfloat4 col : COLOR0;\tfloat2 uv  : TEXCOORD0;\t};\t\tstruct PS_INPUT\t{\tfloat4 pos : "
    "SV_POSITION;\tfloat4 col : COLOR0;\tfloat2 uv  : TEXCOORD0;\t};\t\tPS_INPUT main(VS_INPUT input)\t{\tPS_INPUT "
    "output;\toutput.pos = mul( viewProjectionMatrix, float4(input.pos.xy, 0.f, 1.f));\toutput.col = "
    "input.col;\toutput.uv  = input.uv;\treturn output;\t}";

static const char k_hlsl_pixel_shader[] =
    "struct PS_INPUT\t{\tfloat4 pos : SV_POSITION;\tfloat4 col : COLOR0;\tfloat2 uv  : TEXCOORD0;\t};\tsampler "
    "sampler0;\tTexture2D texture0;\t\tfloat4 main(PS_INPUT input) : SV_Target\t{\tfloat4 out_col = input.col * "
    "texture0.Sample(sampler0, input.uv); \treturn out_col; \t}";

static const char k_glsl_vertex_shader[] =
    "#version 150\nlayout (std140) uniform cbuffer0\n{\n    mat4 view_projection_matrix;\n};\nin vec2 _position;\n"
    "in vec2 _texcoord;\nin vec4 _color;\nout vec2 texcoord;\nout vec4 color;\nvoid main()\n{\n\tgl_Position = "
    "view_projection_matrix * vec4(_position, 0.0, 1.0);\n\ttexcoord = _texcoord;\n\tcolor = _color;\n}\n";

static const char k_glsl_pixel_shader[] =
    "#version 150\nprecision highp float;\nuniform sampler2D tex;\nin vec2 texcoord;\nin vec4 color;\nout vec4 "
    "frag_color;\nvoid main()\n{\n\tvec4 tex_color = texture(tex, texcoord);\n\tfrag_color = tex_color * "
    "color;\n}\n";

// A blob over a static source text, its terminating zero included.
#define IMGUI_IMPL_TEXT_BLOB(text) gfx_blob_wrap((void*)(text), sizeof(text), nullptr, 0)

// ---- allocation -----------------------------------------------------------------

void* imgui_impl_alloc(size_t size, void*) {
  void* block = heap_alloc(s_imgui_impl->heap, size, 16);
  if (!block) LOG_FATAL(g_log_default, "Out of memory in the debug UI's heap! Asked for [%zu]", size);
  return block;
}

void imgui_impl_free(void* pointer, void*) {
  if (pointer) heap_free(s_imgui_impl->heap, pointer);
}

// ---- start-up and shutdown ------------------------------------------------------

static void* imgui_impl_c_alloc(size_t size, void* user) {
  (void)user;
  return malloc(size);
}

static void imgui_impl_c_free(void* pointer, void* user) {
  (void)user;
  free(pointer);
}

static void imgui_impl_create_context(imgui_impl_t* im) {
  ImGui::SetAllocatorFunctions(imgui_impl_alloc, imgui_impl_free, nullptr);
  im->context = ImGui::CreateContext();
  ImGui::StyleColorsDark();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(1280, 720);
  io.IniFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
  // Draws carry a base vertex, so one list may hold more than 16-bit indices reach.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  // Dear ImGui's own clipboard is private to the program here: the platform's reaches the desktop.
  io.SetClipboardTextFn = [](void*, const char* text) { platform_set_clipboard_text(text); };
  io.GetClipboardTextFn = [](void*) { return platform_clipboard_text(); };
  io.BackendPlatformName = "vantric";
  io.BackendRendererName = "vantric";
}

static void imgui_impl_create_objects(imgui_impl_t* im) {
  ImGuiIO& io = ImGui::GetIO();
  u8* pixels = nullptr;
  i32 width = 0, height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  // The atlas keeps its pixels for the context's life, so the blob needs no release.
  gfx_blob_t* atlas = gfx_blob_wrap(pixels, (u32)(width * height * 4), nullptr, 0);
  im->font_texture = gfx_create_texture((u32)width, (u32)height, GFX_FORMAT_RGBA8, 0, 0, atlas);
  io.Fonts->SetTexID((ImTextureID)(uintptr_t)im->font_texture);

  im->vertex_buffer = gfx_create_vertex_buffer(IMGUI_IMPL_VERTEX_BYTES);
  im->index_buffer = gfx_create_index_buffer(IMGUI_IMPL_INDEX_BYTES);
  im->constant_buffer = gfx_create_constant_buffer(sizeof im->view_projection, nullptr);

  const bool d3d = gfx_backend_id() == GFX_BACKEND_DX12 || gfx_backend_id() == GFX_BACKEND_DX11;
  im->vertex_shader = gfx_create_vertex_shader(d3d ? IMGUI_IMPL_TEXT_BLOB(k_hlsl_vertex_shader)
                                                   : IMGUI_IMPL_TEXT_BLOB(k_glsl_vertex_shader));
  im->pixel_shader = gfx_create_pixel_shader(d3d ? IMGUI_IMPL_TEXT_BLOB(k_hlsl_pixel_shader)
                                                 : IMGUI_IMPL_TEXT_BLOB(k_glsl_pixel_shader));
  im->program = gfx_create_program(im->vertex_shader, im->pixel_shader);

  // Dear ImGui's vertex: position, texture coordinate, colour; 20 bytes.
  static_assert(sizeof(ImDrawVert) == 20 && sizeof(ImDrawIdx) == 2, "Dear ImGui's vertex and index layout");
  const gfx_vertex_element_t elements[3] = {
      {GFX_SEMANTIC_POSITION, GFX_COMPONENT_FLOAT, 2, 0},
      {GFX_SEMANTIC_TEXCOORD, GFX_COMPONENT_FLOAT, 2, 8},
      {GFX_SEMANTIC_COLOR, GFX_COMPONENT_UNORM8, 4, 16},
  };
  const gfx_vertex_layout_desc_t layout = gfx_vertex_layout_make(elements, 3);
  im->vertex_layout = gfx_create_vertex_layout(&layout, im->vertex_shader);

  // Blend state 0 and depth-stencil state 0 are the defaults: key fields left at 0.
  gfx_draw_t* t = &im->draw_template;
  *t = {};
  t->key = gfx_key_set(t->key, GFX_KEY_SCISSOR, 1);
  t->key = gfx_key_set(t->key, GFX_KEY_FILL, 1);
  t->key = gfx_key_set(t->key, GFX_KEY_CULL, GFX_CULL_NONE);
  t->key = gfx_key_set(t->key, GFX_KEY_TOPOLOGY, GFX_TOPOLOGY_TRIANGLES);
  t->key = gfx_key_set(t->key, GFX_KEY_LAYOUT, im->vertex_layout);
  t->key = gfx_key_set(t->key, GFX_KEY_VERTEX_BUFFER, im->vertex_buffer);
  t->key = gfx_key_set(t->key, GFX_KEY_INDEX_BUFFER, im->index_buffer);
  t->key = gfx_key_set(t->key, GFX_KEY_PROGRAM, im->program);
  gfx_binding_set(&t->bindings, GFX_BIND_TEXTURE, 0, im->font_texture);
  gfx_binding_set_sampler(&t->bindings, 0, 0);
  gfx_binding_set_cbuffer(&t->bindings, 0, im->constant_buffer, 0);
}

void imgui_impl_init() {
  if (s_imgui_impl) return;
  u8* block = (u8*)malloc(IMGUI_IMPL_BLOCK_SIZE);
  if (!block) LOG_FATAL(g_log_default, "Out of memory! Could not allocate the debug UI's heap");
  imgui_impl_t* im = new (block) imgui_impl_t();
  im->heap = heap_create(block + k_imgui_impl_record_size, IMGUI_IMPL_BLOCK_SIZE - k_imgui_impl_record_size);
  im->view = IMGUI_IMPL_VIEW;
  s_imgui_impl = im;

  imgui_impl_create_context(im);
  imgui_impl_create_objects(im);
}

void imgui_impl_shutdown() {
  imgui_impl_t* im = s_imgui_impl;
  if (!im) return;
  // A frame still on the render thread may read the atlas pixels the context owns.
  gfx_wait_idle();
  gfx_destroy_vertex_layout(im->vertex_layout);
  gfx_destroy_program(im->program);
  gfx_destroy_pixel_shader(im->pixel_shader);
  gfx_destroy_vertex_shader(im->vertex_shader);
  gfx_destroy_constant_buffer(im->constant_buffer);
  gfx_destroy_index_buffer(im->index_buffer);
  gfx_destroy_vertex_buffer(im->vertex_buffer);
  gfx_destroy_texture(im->font_texture);
  ImGui::DestroyContext(im->context);
  // The allocator functions are the library's globals: hand later contexts
  // the C heap rather than the heap about to go.
  ImGui::SetAllocatorFunctions(imgui_impl_c_alloc, imgui_impl_c_free, nullptr);
  heap_destroy(im->heap);
  im->~imgui_impl_t();
  s_imgui_impl = nullptr;
  free(im);
}

void imgui_impl_set_display_size(u64 packed) {
  s_imgui_impl->display_width = (u32)packed;
  s_imgui_impl->display_height = (u32)(packed >> 32);
}
