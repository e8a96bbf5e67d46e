// The Direct3D 11 backend under Wine (wined3d over Mesa's llvmpipe): the
// shared scene, the back buffer following the window's size, and the engine's
// shader sources compiled and reflected at run time.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "asset_writers/shader_writer.h"
#include "gfx/gfx.h"
#include "gfx_d3d11/d3d11_backend.h"
#include "gfx_d3d_common/d3d_common.h"
#include "platform/platform.h"
#include "platform/platform_msg.h"
#include "scene_test.h"
#include "win32_test_window.h"

namespace {

// The engine's shader source `name`, parsed as the packer parses it.
bool load_shader_source(const char* name, shader_writer_desc_t* desc) {
  std::string path = std::string(ORRIN_ASSETS_DIR) + "/shaders/" + name + ".shader.src";
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
  fclose(f);
  std::string error;
  return shader_source_parse(text, name, desc, &error);
}

// Source text with its terminating zero, as shader files carry it.
gfx_blob_t* text_blob(const std::string& text) {
  gfx_blob_t* blob = gfx_blob_alloc((u32)text.size() + 1);
  memcpy(blob->data, text.c_str(), text.size() + 1);
  return blob;
}

// A WM_SIZE record as the window would send it.
void send_size(u32 width, u32 height) {
  platform_msg_t msg = {};
  msg.message = PLATFORM_WM_SIZE;
  msg.lparam = (i64)(width | height << 16);
  platform_send_to_hooks(PLATFORM_HOOK_MESSAGE, &msg);
}

std::pair<u32, u32> back_buffer_size() {
  u64 size = gfx_framebuffer_size(0);
  return {(u32)size, (u32)(size >> 32)};
}

}  // namespace

TEST(SceneD3d11, TheSharedSceneMatchesItsExpectations) {
  ASSERT_TRUE(win32_test_window());
  const scene_backend_t dx11 = {GFX_BACKEND_DX11, d3d11_backend_read_at_end_frame};
  scene_test_run(&dx11);
}

// The device comes at the first feature level of the list the driver offers
// (11_1 here), with a back buffer of the window's client size that follows
// the size messages from the next frame on; a minimised window (0 x 0) asks
// for 1 x 1.
TEST(D3d11Backend, TheBackBufferFollowsTheWindowsSizeMessages) {
  ASSERT_TRUE(win32_test_window());
  gfx_init(GFX_BACKEND_DX11);
  EXPECT_EQ(d3d11_backend_device_result(), 0);
  EXPECT_EQ(d3d11_backend_feature_level(), 0xb100u) << "feature level 11_1";
  u64 client = platform_client_size();
  EXPECT_EQ(back_buffer_size(), std::make_pair((u32)client, (u32)(client >> 32)));

  struct step_t {
    u32 width, height;        // sent with WM_SIZE
    u32 want_w, want_h;       // the back buffer after the next frame
  };
  const step_t steps[] = {{640, 360, 640, 360}, {0, 0, 1, 1}, {320, 0, 320, 1}, {1280, 720, 1280, 720}};
  for (const step_t& s : steps) {
    send_size(s.width, s.height);
    gfx_submit_frame();
    gfx_wait_idle();
    EXPECT_EQ(back_buffer_size(), std::make_pair(s.want_w, s.want_h)) << "after WM_SIZE " << s.width << " x " << s.height;
  }
  gfx_shutdown();
}

// Every shader the game packs compiles with this system's HLSL compiler for
// shader model 5, and reflection finds its constant buffers: the view's in
// slot 1 (a float4x4 and a float2: 80 bytes), and the material's in slot 2
// for the shaders that have one.
TEST(D3d11Backend, TheEngineShadersCompileAndTheirConstantBuffersAreReflected) {
  ASSERT_TRUE(win32_test_window());
  gfx_init(GFX_BACKEND_DX11);
  struct case_t {
    const char* name;
    bool material;  // reads constant-buffer slot 2
  };
  const case_t cases[] = {{"sprite", false}, {"video", false}, {"crt", true}, {"lcd", true}, {"monitor", true}};
  u16 programs[5];
  for (u32 i = 0; i < 5; ++i) {
    shader_writer_desc_t desc;
    ASSERT_TRUE(load_shader_source(cases[i].name, &desc)) << cases[i].name;
    const shader_writer_program_t& hlsl = desc.programs[SHADER_WRITER_DX11];
    u16 vs = gfx_create_vertex_shader(text_blob(hlsl.vertex));
    u16 ps = gfx_create_pixel_shader(text_blob(hlsl.pixel));
    programs[i] = gfx_create_program(vs, ps);
  }
  gfx_submit_frame();
  gfx_wait_idle();
  for (u32 i = 0; i < 5; ++i) {
    const gfx_program_info_t* info = gfx_program_info(programs[i]);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->slots[1].size, 80u) << cases[i].name << ": the vertex shader's view constants";
    EXPECT_EQ(info->slots[1].vars[0].name, hash_name("view_projection")) << cases[i].name;
    EXPECT_EQ(info->slots[1].vars[0].type, GFX_UNIFORM_FLOAT4X4) << cases[i].name;
    EXPECT_EQ(info->slots[2].size > 0, cases[i].material) << cases[i].name << ": the pixel shader's material constants";
  }
  gfx_shutdown();
}

// True under Wine, whose ntdll exports wine_get_version.
bool running_under_wine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Wine's HLSL compiler (vkd3d-shader in d3dcompiler_47) has no frac, step or
// any intrinsic and no ?: operator, all valid HLSL: under Wine a shader using
// one does not compile (on Windows it does). A pixel shader that does not
// compile is dropped without a message and leaves the handle without a
// shader, so the program has no pixel-shader constants.
TEST(D3d11Backend, AShaderThatDoesNotCompileIsDroppedSilently) {
  const char* const LACKING[] = {
      "float4 main(float4 p : SV_POSITION) : SV_Target { return float4(frac(p.x), 0, 0, 1); }",
      "float4 main(float4 p : SV_POSITION) : SV_Target { return float4(step(0.5, p.x), 0, 0, 1); }",
      "float4 main(float4 p : SV_POSITION) : SV_Target { return float4(any(p.xy < 0.0) ? 1 : 0, 0, 0, 1); }",
  };
  const bool wine = running_under_wine();
  for (const char* source : LACKING) {
    ID3DBlob* code = d3d_compile_hlsl(source, (u32)strlen(source), D3D_SHADER_PIXEL, true);
    EXPECT_EQ(code == nullptr, wine) << source;
    d3d_release(code);
  }

  ASSERT_TRUE(win32_test_window());
  gfx_init(GFX_BACKEND_DX11);
  shader_writer_desc_t sprite;
  ASSERT_TRUE(load_shader_source("sprite", &sprite));
  const std::string broken = std::string("cbuffer material : register(b2) { float4 tint; };\n") +
                             "float4 main(float4 p : SV_POSITION) : SV_Target { return tint * ; }\n";
  const std::string fine = "cbuffer material : register(b2) { float4 tint; };\n"
                           "float4 main(float4 p : SV_POSITION) : SV_Target { return tint * (p.x - floor(p.x)); }\n";
  u16 vs = gfx_create_vertex_shader(text_blob(sprite.programs[SHADER_WRITER_DX11].vertex));
  u16 dropped = gfx_create_program(vs, gfx_create_pixel_shader(text_blob(broken)));
  u16 kept = gfx_create_program(vs, gfx_create_pixel_shader(text_blob(fine)));
  gfx_submit_frame();
  gfx_wait_idle();
  EXPECT_EQ(gfx_program_info(dropped)->slots[2].size, 0u) << "no pixel shader behind the handle";
  EXPECT_EQ(gfx_program_info(dropped)->slots[1].size, 80u) << "the vertex shader is unaffected";
  EXPECT_EQ(gfx_program_info(kept)->slots[2].size, 16u);
  gfx_shutdown();
}

// A layout made without a vertex shader is checked against a generated stub
// whose parameters name each element's HLSL type and semantic.
TEST(D3d11Backend, TheLayoutStubDeclaresEveryElement) {
  const gfx_vertex_element_t elements[2] = {{GFX_SEMANTIC_POSITION, GFX_COMPONENT_FLOAT, 2, 0},
                                            {GFX_SEMANTIC_COLOR, GFX_COMPONENT_UNORM8, 4, 0}};
  gfx_vertex_layout_desc_t desc = gfx_vertex_layout_make(elements, 2);
  char source[1024];
  ASSERT_TRUE(d3d_layout_stub_source(&desc, source, sizeof source));
  EXPECT_STREQ(source,
               "struct VSOut{float4 position : SV_POSITION;};VSOut main(float2 var0 : POSITION, float4 var1 : COLOR)"
               "{VSOut output;output.position = float4( 0.0, 0.0, 0.0, 0.0 );return output;}");
  ID3DBlob* stub = d3d_compile_hlsl(source, (u32)strlen(source), D3D_SHADER_VERTEX, true);
  ASSERT_NE(stub, nullptr) << "the stub compiles";
  stub->Release();
  char small[64];
  EXPECT_FALSE(d3d_layout_stub_source(&desc, small, sizeof small)) << "a text longer than the room is refused";
}
