# The engine for Windows, cross-compiled with mingw-w64 (preset "windows").
#
# The library holds the sources both builds share (shared.cmake), plus the
# Win32 platform layer and the Direct3D 11, Direct3D 12 and OpenGL (WGL)
# backends, linking only the Windows libraries mingw-w64 provides. Modules built on
# libraries this machine has only for Linux stay out: audio and the mixer
# (SDL2, libsndfile), the archive device (minizip), the directory device (its
# POSIX files), sprite files (LZ4), video (FFmpeg), the input devices
# (SDL; input_devices_none.cpp stands in) and the IME, whose message hook
# reads the composition records that only the SDL layer makes (a Win32
# WM_IME_COMPOSITION carries flags where they expect a pointer).

find_package(Threads REQUIRED)

include(shared.cmake)

# Header-only Debian packages (stb, jsmn), seen through a folder of links so
# that no other header of the host reaches the cross compiler.
set(VANTRIC_HOST_HEADERS "${CMAKE_CURRENT_BINARY_DIR}/host_headers")
file(MAKE_DIRECTORY "${VANTRIC_HOST_HEADERS}")
file(CREATE_LINK /usr/include/stb "${VANTRIC_HOST_HEADERS}/stb" SYMBOLIC)
file(CREATE_LINK /usr/include/jsmn.h "${VANTRIC_HOST_HEADERS}/jsmn.h" SYMBOLIC)
add_library(vantric_host_headers INTERFACE)
target_include_directories(vantric_host_headers SYSTEM INTERFACE "${VANTRIC_HOST_HEADERS}")

add_library(vantric STATIC
  ${VANTRIC_SHARED_SOURCES}
  src/gfx_d3d_common/d3d_common.cpp
  src/gfx_d3d11/d3d11_backend.cpp
  src/gfx_d3d11/d3d11_draw.cpp
  src/gfx_d3d11/d3d11_resources.cpp
  src/gfx_d3d12/d3d12_backend.cpp
  src/gfx_d3d12/d3d12_draw.cpp
  src/gfx_d3d12/d3d12_resources.cpp
  src/gfx_opengl/gl_context_wgl.cpp
  src/gfx_opengl/gl_loader_wgl.cpp
  src/input/input_devices_none.cpp
  src/platform_win32/win32_platform.cpp
  src/platform_win32/win32_platform_main.cpp
  src/platform_win32/win32_platform_memory.cpp
  src/platform_win32/win32_system_query.cpp
  src/platform_win32/win32_window_modes.cpp
)
target_include_directories(vantric PUBLIC src)
target_link_libraries(vantric PRIVATE vantric_host_headers)
target_link_libraries(vantric PUBLIC vantric_mspace vantric_steam_standin Threads::Threads
                      d3d11 d3d12 dxgi d3dcompiler_47 dxguid opengl32 gdi32 user32 shell32 ws2_32 psapi)

vantric_apply_settings(vantric)
