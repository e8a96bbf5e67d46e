# The engine for Windows, cross-compiled with mingw-w64 (preset "windows").
#
# The library holds the sources that need nothing but the C++ runtime and the
# Windows libraries mingw-w64 provides, plus the Win32 platform layer and the
# Direct3D 11, Direct3D 12 and OpenGL (WGL) backends. Modules built on
# libraries this machine has only for Linux stay out: audio and the mixer
# (SDL2, libsndfile), the archive device (minizip), the directory device (its
# POSIX files), sprite files (LZ4), video (FFmpeg, libvpx), the input devices
# (SDL; input_devices_none.cpp stands in) and the IME, whose message hook
# reads the composition records that only the SDL layer makes (a Win32
# WM_IME_COMPOSITION carries flags where they expect a pointer).

find_package(Threads REQUIRED)

add_library(vantric_mspace STATIC deps/mspace/mspace.c)
target_include_directories(vantric_mspace PUBLIC deps/mspace)

# The Steam stand-in; the language it reports is a setting of the build.
set(ORRIN_STEAM_LANGUAGE "english" CACHE STRING "The game language the Steam stand-in reports")
add_library(vantric_steam_standin STATIC deps/steam_standin/steam_standin.cpp deps/steam_standin/stats_file.cpp)
target_include_directories(vantric_steam_standin PUBLIC deps/steam_standin)
target_compile_definitions(vantric_steam_standin PUBLIC STEAM_STANDIN_DEFAULT_LANGUAGE="${ORRIN_STEAM_LANGUAGE}")

# Header-only Debian packages (stb, jsmn), seen through a folder of links so
# that no other header of the host reaches the cross compiler.
set(VANTRIC_HOST_HEADERS "${CMAKE_CURRENT_BINARY_DIR}/host_headers")
file(MAKE_DIRECTORY "${VANTRIC_HOST_HEADERS}")
file(CREATE_LINK /usr/include/stb "${VANTRIC_HOST_HEADERS}/stb" SYMBOLIC)
file(CREATE_LINK /usr/include/jsmn.h "${VANTRIC_HOST_HEADERS}/jsmn.h" SYMBOLIC)
add_library(vantric_host_headers INTERFACE)
target_include_directories(vantric_host_headers SYSTEM INTERFACE "${VANTRIC_HOST_HEADERS}")

add_library(vantric STATIC
  src/achievement/achievement.cpp
  src/core/allocator.cpp
  src/core/handle_pool.cpp
  src/core/hash.cpp
  src/core/log.cpp
  src/core/registry.cpp
  src/core/str.cpp
  src/core/thread.cpp
  src/core/thread_pool.cpp
  src/data/json_doc.cpp
  src/data/json_text.cpp
  src/data/riff.cpp
  src/data/xbd.cpp
  src/fs/archive_scramble.cpp
  src/fs/fs.cpp
  src/gfx/dds_ktx.cpp
  src/gfx/gfx.cpp
  src/gfx/gfx_backend_choice.cpp
  src/gfx/gfx_draw_state.cpp
  src/gfx/gfx_recording_backend.cpp
  src/gfx/gfx_render_thread.cpp
  src/gfx/texture_file.cpp
  src/gfx_d3d_common/d3d_common.cpp
  src/gfx_d3d11/d3d11_backend.cpp
  src/gfx_d3d11/d3d11_draw.cpp
  src/gfx_d3d11/d3d11_resources.cpp
  src/gfx_d3d12/d3d12_backend.cpp
  src/gfx_d3d12/d3d12_draw.cpp
  src/gfx_d3d12/d3d12_resources.cpp
  src/gfx_opengl/gl_backend.cpp
  src/gfx_opengl/gl_context_wgl.cpp
  src/gfx_opengl/gl_draw.cpp
  src/gfx_opengl/gl_loader_wgl.cpp
  src/gfx_opengl/gl_resources.cpp
  src/input/input.cpp
  src/input/input_devices_none.cpp
  src/input/pad_mappings.cpp
  src/math/collision2d.cpp
  src/math/mat3.cpp
  src/math/mat4.cpp
  src/math/math_routines.cpp
  src/math/path_grid.cpp
  src/opt/locale/locale.cpp
  src/opt/steam/steam.cpp
  src/platform/platform_loop.cpp
  src/platform_win32/win32_platform.cpp
  src/platform_win32/win32_platform_main.cpp
  src/platform_win32/win32_system_query.cpp
  src/platform_win32/win32_window_modes.cpp
  src/render2d/batch.cpp
  src/render2d/camera2d.cpp
  src/render2d/material.cpp
  src/render2d/render2d.cpp
  src/render2d/render_list.cpp
  src/render2d/render_target.cpp
  src/render2d/shader_file.cpp
  src/render2d/view.cpp
  src/save_data/save_data.cpp
  src/services/service_queue.cpp
  src/text/font.cpp
  src/text/rich_text.cpp
  src/ui/ui.cpp
  src/user/user.cpp
)
target_include_directories(vantric PUBLIC src)
target_link_libraries(vantric PRIVATE vantric_host_headers)
target_link_libraries(vantric PUBLIC vantric_mspace vantric_steam_standin Threads::Threads
                      d3d11 d3d12 dxgi d3dcompiler_47 dxguid opengl32 gdi32 user32 shell32 ws2_32 psapi)

# The settings the Linux build takes from its cache (vantric/CMakeLists.txt).
set(ORRIN_ARCHIVE_KEY "0x6F7272B1" CACHE STRING "32-bit key of the asset archive's keystream")
target_compile_definitions(vantric PUBLIC VANTRIC_ARCHIVE_KEY=${ORRIN_ARCHIVE_KEY})
set(ORRIN_STEAM_APP_ID "700010" CACHE STRING "The game's Steam application id")
target_compile_definitions(vantric PUBLIC VANTRIC_STEAM_APP_ID=${ORRIN_STEAM_APP_ID})
