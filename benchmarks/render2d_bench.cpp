// Textured quads per frame at 480x270, on Mesa's llvmpipe under SDL's
// offscreen driver, three ways in the same program: through the 2D renderer
// (render lists, sort, batches, the front end, the render thread and the
// OpenGL backend), through SDL's own renderer (SDL_RenderGeometry), and
// through raw OpenGL with one buffer upload and one draw call (the limit of
// the driver). Each iteration draws one frame of range(0) quads with each, in
// turn, and times each until its picture is finished: every side reads one
// pixel back, which waits for the driver to draw. The manual time is the 2D
// renderer's; the counters give the other sides' times per frame and the 2D
// renderer's time over each ("ratio_sdl", "ratio_gl"; below 1: faster), the
// median of those ratios frame by frame, which other work on a shared
// machine disturbs less ("median_ratio_sdl", "median_ratio_gl"), and
// "lp_threads" llvmpipe's rasterizer threads.
// All three do the same work: they clear the colour alone, sample the
// texture at its nearest texel with its coordinates clamped to its edge (the
// only addressing SDL's renderer has; llvmpipe's sampler spends less on a
// repeating texture) and blend by alpha.
//
//     build/release/benchmarks/render2d_bench                    # 1 and 6 threads
//     LP_NUM_THREADS=6 build/release/benchmarks/render2d_bench   # 6 alone
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/allocator.h"
#include "core/hash.h"
#include "gfx/gfx.h"
#include "gfx_opengl/gl_api.h"
#include "gfx_opengl/gl_backend.h"
#include "platform/platform.h"
#include "render2d/render2d.h"

namespace {

const char VS_SOURCE[] = R"(#version 150
layout(std140) uniform cbuffer1 {
  mat4 view_proj;
  vec2 target_size;
};
in vec3 _position;
in vec2 _texcoord;
in vec4 _color;
out vec2 uv;
out vec4 colour;
void main() {
  uv = _texcoord;
  colour = _color;
  gl_Position = view_proj * vec4(_position, 1.0);
}
)";

const char PS_SOURCE[] = R"(#version 150
uniform sampler2D _texture0;
in vec2 uv;
in vec4 colour;
out vec4 frag;
void main() { frag = colour * texture(_texture0, uv); }
)";

const i32 WIDTH = 480, HEIGHT = 270, QUAD = 16;

gfx_blob_t* text_blob(const char* text) {
  gfx_blob_t* blob = gfx_blob_alloc((u32)strlen(text) + 1);
  memcpy(blob->data, text, blob->size);
  return blob;
}

// A 16x16 texture of two colours in both renderers.
std::vector<u32> texels() {
  std::vector<u32> t(QUAD * QUAD);
  for (i32 i = 0; i < QUAD * QUAD; ++i) t[i] = ((i / QUAD + i) & 1) ? 0xFF2080FF : 0xFFFFFFFF;
  return t;
}

struct renderer_side_t {
  render2d_t* r = nullptr;
  render_list_t* list = nullptr;
  u16 texture = GFX_NONE;
  view_desc_t view = {};

  renderer_side_t() {
    gfx_init(GFX_BACKEND_OPENGL);
    r = render2d_init();
    u16 vs = gfx_create_vertex_shader(text_blob(VS_SOURCE));
    u16 ps = gfx_create_pixel_shader(text_blob(PS_SOURCE));
    const gfx_vertex_element_t elements[3] = {{GFX_SEMANTIC_POSITION, GFX_COMPONENT_FLOAT, 3, 0},
                                              {GFX_SEMANTIC_TEXCOORD, GFX_COMPONENT_FLOAT, 2, 0},
                                              {GFX_SEMANTIC_COLOR, GFX_COMPONENT_UNORM8, 4, 0}};
    gfx_vertex_layout_desc_t layout = gfx_vertex_layout_make(elements, 3);
    shader_table_t* t = &r->shaders;
    t->name_hashes[t->count] = hash_name("sprite");
    t->shaders[t->count++] = {gfx_create_program(vs, ps), vs, ps, gfx_create_vertex_layout(&layout, vs), 0, nullptr};
    render_state_t alpha = render_state_make(1, GFX_BLEND_SRC_ALPHA, GFX_BLEND_INV_SRC_ALPHA);
    render_state_add(r, "alpha", &alpha);
    material_create(r, "sprite_alpha", {"sprite", "alpha"});
    std::vector<u32> t16 = texels();
    gfx_blob_t* blob = gfx_blob_alloc((u32)(t16.size() * 4));
    memcpy(blob->data, t16.data(), blob->size);
    const u16 point_clamp = r->samplers[2];
    texture = gfx_create_texture(QUAD, QUAD, GFX_FORMAT_RGBA8, GFX_TEXTURE_IMMUTABLE, point_clamp, blob);
    list = render_list_create(20000, 20000 * 32, nullptr);
    camera2d_t cam = {};
    cam.x = WIDTH / 2.f, cam.y = HEIGHT / 2.f, cam.width = WIDTH, cam.height = HEIGHT, cam.zoom = 1;
    camera2d_compute(&cam);
    view_from_camera(&view, &cam, 0);
    view.clear_flags = GFX_CLEAR_COLOR;
    r->frame_hook = hook;
    r->frame_hook_user = 0;
    s_side = this;
  }
  ~renderer_side_t() {
    render_list_destroy(list);
    gfx_shutdown();
    render2d_destroy(r);
  }

  static renderer_side_t* s_side;
  static void hook(render2d_t* r, u32) {
    render2d_set_view(r, &s_side->view, 0);
    render_list_sort(s_side->list);
    render2d_execute_list(r, s_side->list, 0);
  }

  void frame(i32 quads) {
    u32 pixel = 0;
    gl_backend_read_at_end_frame(0, 0, 0, 1, 1,
                                 (u8*)&pixel);  // waits for the picture
    render_list_clear(list);
    for (i32 i = 0; i < quads; ++i) {
      i32 x = (i * 37) % (WIDTH - QUAD), y = (i * 53) % (HEIGHT - QUAD);
      auto* c = (render_rect_cmd_t*)render_list_push(list, render2d_exec_rect, render_cmd_size<render_rect_cmd_t>(),
                                                     render_key_make((u32)i & 0xFF, 0, texture, 0));
      *c = {x, y, x + QUAD, y + QUAD, 0, 0xFFFFFFFF};
    }
    render2d_submit(r);
    gfx_submit_frame();
    gfx_wait_idle();
  }
};
renderer_side_t* renderer_side_t::s_side = nullptr;

struct sdl_side_t {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;

  sdl_side_t() {
    window = SDL_CreateWindow("sdl renderer", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) return;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, QUAD, QUAD);
    std::vector<u32> t16 = texels();
    SDL_UpdateTexture(texture, nullptr, t16.data(), QUAD * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  }
  ~sdl_side_t() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  void frame(i32 quads) {
    vertices.clear();
    indices.clear();
    for (i32 i = 0; i < quads; ++i) {
      f32 x = (f32)((i * 37) % (WIDTH - QUAD)), y = (f32)((i * 53) % (HEIGHT - QUAD));
      int base = (int)vertices.size();
      const SDL_Color white = {255, 255, 255, 255};
      vertices.push_back({{x, y}, white, {0, 0}});
      vertices.push_back({{x + QUAD, y}, white, {1, 0}});
      vertices.push_back({{x, y + QUAD}, white, {0, 1}});
      vertices.push_back({{x + QUAD, y + QUAD}, white, {1, 1}});
      for (int k : {0, 1, 2, 1, 3, 2}) indices.push_back(base + k);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderGeometry(renderer, texture, vertices.data(), (int)vertices.size(), indices.data(), (int)indices.size());
    u32 pixel = 0;
    const SDL_Rect one = {0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);  // waits for the picture
    SDL_RenderPresent(renderer);
  }
};

// The same quads with raw OpenGL on a context of its own: one upload of the
// frame's vertices, one indexed draw of them all, a one-pixel read-back.
const char RAW_VS[] = R"(#version 150
in vec2 position;
in vec2 texcoord;
in vec4 color;
out vec2 uv;
out vec4 colour;
uniform vec2 target_size;
void main() {
  uv = texcoord;
  colour = color;
  gl_Position = vec4(position / target_size * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";

struct raw_vertex_t {
  f32 x, y, u, v;
  u32 colour;
};

struct raw_gl_side_t {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0, texture = 0;
  std::vector<raw_vertex_t> vertices;

  static GLuint shader(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
  }

  raw_gl_side_t() {
    window = SDL_CreateWindow("raw gl", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) return;
    SDL_GL_MakeCurrent(window, context);
    glewExperimental = GL_TRUE;
    glewInit();  // reports the missing GLX display on EGL after loading the
                 // entry points
    program = glCreateProgram();
    GLuint vs = shader(GL_VERTEX_SHADER, RAW_VS), ps = shader(GL_FRAGMENT_SHADER, PS_SOURCE);
    glAttachShader(program, vs);
    glAttachShader(program, ps);
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "texcoord");
    glBindAttribLocation(program, 2, "color");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(ps);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
      SDL_GL_DeleteContext(context);
      context = nullptr;
      return;
    }
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "target_size"), (f32)WIDTH, (f32)HEIGHT);
    glUniform1i(glGetUniformLocation(program, "_texture0"), 0);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(raw_vertex_t), (void*)0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(raw_vertex_t), (void*)8);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(raw_vertex_t), (void*)16);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    std::vector<u32> index;  // made once: the same six per quad
    for (u32 q = 0; q < 20000; ++q) {
      for (u32 k : {0u, 1u, 2u, 1u, 3u, 2u}) index.push_back(q * 4 + k);
    }
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(index.size() * 4), index.data(), GL_STATIC_DRAW);
    std::vector<u32> t16 = texels();
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, QUAD, QUAD, 0, GL_RGBA, GL_UNSIGNED_BYTE, t16.data());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, WIDTH, HEIGHT);
  }
  ~raw_gl_side_t() {
    if (context) {
      SDL_GL_MakeCurrent(window, context);
      glDeleteTextures(1, &texture);
      glDeleteBuffers(1, &vbo);
      glDeleteBuffers(1, &ibo);
      glDeleteVertexArrays(1, &vao);
      glDeleteProgram(program);
      SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
  }

  void frame(i32 quads) {
    SDL_GL_MakeCurrent(window,
                       context);  // SDL's renderer takes its own context back when it draws
    vertices.clear();
    for (i32 i = 0; i < quads; ++i) {
      f32 x = (f32)((i * 37) % (WIDTH - QUAD)), y = (f32)((i * 53) % (HEIGHT - QUAD));
      vertices.push_back({x, y, 0, 0, 0xFFFFFFFF});
      vertices.push_back({x + QUAD, y, 1, 0, 0xFFFFFFFF});
      vertices.push_back({x, y + QUAD, 0, 1, 0xFFFFFFFF});
      vertices.push_back({x + QUAD, y + QUAD, 1, 1, 0xFFFFFFFF});
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(raw_vertex_t)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
    u32 pixel = 0;
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                 &pixel);  // waits for the picture
    SDL_GL_SwapWindow(window);
  }
};

f64 median(std::vector<f64>& values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + (i64)values.size() / 2, values.end());
  return values[values.size() / 2];
}

bool bench_window() {
  static bool made = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform_init();
    return platform_create_window_sized("render2d bench", WIDTH, HEIGHT);  // the other sides' size
  }();
  return made;
}

void BM_TexturedQuadsPerFrame(benchmark::State& state) {
  if (!bench_window()) {
    state.SkipWithError("no window");
    return;
  }
  const i32 quads = (i32)state.range(0);
  renderer_side_t ours;
  sdl_side_t sdl;
  if (!sdl.renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  raw_gl_side_t gl;
  if (!gl.context) {
    state.SkipWithError("no raw OpenGL context");
    return;
  }
  f64 ours_seconds = 0, sdl_seconds = 0, gl_seconds = 0;
  std::vector<f64> over_sdl, over_gl;  // per frame
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    ours.frame(quads);
    auto t1 = std::chrono::steady_clock::now();
    sdl.frame(quads);
    auto t2 = std::chrono::steady_clock::now();
    gl.frame(quads);
    auto t3 = std::chrono::steady_clock::now();
    f64 a = std::chrono::duration<f64>(t1 - t0).count();
    ours_seconds += a;
    sdl_seconds += std::chrono::duration<f64>(t2 - t1).count();
    gl_seconds += std::chrono::duration<f64>(t3 - t2).count();
    over_sdl.push_back(a / std::chrono::duration<f64>(t2 - t1).count());
    over_gl.push_back(a / std::chrono::duration<f64>(t3 - t2).count());
    state.SetIterationTime(a);
  }
  state.counters["sdl_ms_per_frame"] = sdl_seconds * 1000 / (f64)state.iterations();
  state.counters["gl_ms_per_frame"] = gl_seconds * 1000 / (f64)state.iterations();
  state.counters["ratio_sdl"] = sdl_seconds > 0 ? ours_seconds / sdl_seconds : 0;
  state.counters["ratio_gl"] = gl_seconds > 0 ? ours_seconds / gl_seconds : 0;
  state.counters["median_ratio_sdl"] = median(over_sdl);
  state.counters["median_ratio_gl"] = median(over_gl);
  state.counters["lp_threads"] = atoi(getenv("LP_NUM_THREADS"));
  state.SetItemsProcessed((i64)state.iterations() * quads);
}
BENCHMARK(BM_TexturedQuadsPerFrame)
    ->Arg(1000)
    ->Arg(20000)
    ->ArgName("quads")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// llvmpipe reads LP_NUM_THREADS once, when the process opens its display: run
// without it, the program runs itself once with each count of rasterizer
// threads, fixed in each run for all three sides.
int main(int argc, char** argv) {
  if (!getenv("LP_NUM_THREADS")) {
    int failed = 0;
    for (const char* threads : {"1", "6"}) {
      fflush(stdout);
      const pid_t child = fork();
      if (child == 0) {
        setenv("LP_NUM_THREADS", threads, 1);
        execv("/proc/self/exe", argv);
        _exit(127);
      }
      int status = 0;
      if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failed = 1;
      }
    }
    return failed;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
