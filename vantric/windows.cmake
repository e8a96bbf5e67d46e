# The engine for Windows, cross-compiled with mingw-w64 (preset "windows").
#
# The library holds the sources both builds share (shared.cmake), plus the
# Win32 platform layer, its file, input and sound-output modules and the
# Direct3D 11, Direct3D 12 and OpenGL (WGL) backends. The libraries Debian ships
# only for Linux (zlib, minizip, LZ4, Ogg, Vorbis, libsndfile, FFmpeg, libwebm,
# Lua, Dear ImGui) come from scripts/windows_deps.sh, which builds them from
# Debian's source packages into a cache folder; ORRIN_WINDOWS_DEPS names
# another folder, and left empty each configure runs the script and takes its
# answer.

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

set(ORRIN_WINDOWS_DEPS "" CACHE PATH "The Windows libraries' folder (empty: the one scripts/windows_deps.sh makes)")
set(VANTRIC_WINDOWS_DEPS "${ORRIN_WINDOWS_DEPS}")
if(NOT VANTRIC_WINDOWS_DEPS)
  # Quick once the folder exists: the script then only prints it.
  execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/windows_deps.sh"
                  OUTPUT_VARIABLE VANTRIC_WINDOWS_DEPS OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _deps_result)
  if(NOT _deps_result EQUAL 0)
    message(FATAL_ERROR "scripts/windows_deps.sh failed")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/scripts/windows_deps.sh")
endif()
message(STATUS "Windows libraries: ${VANTRIC_WINDOWS_DEPS}")

# windows_dep(<name> <library file> [include folders below include/...]):
# one static library of the folder as an imported target.
function(windows_dep name file)
  set(includes "${VANTRIC_WINDOWS_DEPS}/include")
  foreach(sub IN LISTS ARGN)
    list(APPEND includes "${VANTRIC_WINDOWS_DEPS}/include/${sub}")
  endforeach()
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${VANTRIC_WINDOWS_DEPS}/lib/${file}"
                                           INTERFACE_INCLUDE_DIRECTORIES "${includes}")
endfunction()
windows_dep(win_zlib libz.a)
windows_dep(win_minizip libminizip.a minizip)
set_property(TARGET win_minizip PROPERTY INTERFACE_LINK_LIBRARIES win_zlib)
windows_dep(win_lz4 liblz4.a)
windows_dep(win_ogg libogg.a)
windows_dep(win_vorbis libvorbis.a)
set_property(TARGET win_vorbis PROPERTY INTERFACE_LINK_LIBRARIES win_ogg)
windows_dep(win_vorbisfile libvorbisfile.a)
set_property(TARGET win_vorbisfile PROPERTY INTERFACE_LINK_LIBRARIES win_vorbis)
windows_dep(win_sndfile libsndfile.a)
windows_dep(win_avutil libavutil.a)
set_property(TARGET win_avutil PROPERTY INTERFACE_LINK_LIBRARIES bcrypt)
windows_dep(win_swresample libswresample.a)
set_property(TARGET win_swresample PROPERTY INTERFACE_LINK_LIBRARIES win_avutil)
windows_dep(win_avcodec libavcodec.a)
set_property(TARGET win_avcodec PROPERTY INTERFACE_LINK_LIBRARIES win_swresample win_avutil)
windows_dep(win_avformat libavformat.a)
set_property(TARGET win_avformat PROPERTY INTERFACE_LINK_LIBRARIES win_avcodec win_avutil)
windows_dep(win_webm libwebm.a)
windows_dep(win_lua liblua5.3.a lua5.3)
windows_dep(win_imgui libimgui.a imgui)

add_library(vantric_mixer STATIC ${VANTRIC_MIXER_SOURCES} deps/mixer/mixer_output_xaudio2.cpp)
target_include_directories(vantric_mixer PUBLIC deps)
target_link_libraries(vantric_mixer PUBLIC Threads::Threads PRIVATE win_sndfile win_vorbisfile ole32 xaudio2_8)

add_library(vantric STATIC
  ${VANTRIC_SHARED_SOURCES}
  src/fs/dir_device_win32.cpp
  src/gfx_d3d_common/d3d_common.cpp
  src/gfx_d3d11/d3d11_backend.cpp
  src/gfx_d3d11/d3d11_draw.cpp
  src/gfx_d3d11/d3d11_resources.cpp
  src/gfx_d3d12/d3d12_backend.cpp
  src/gfx_d3d12/d3d12_draw.cpp
  src/gfx_d3d12/d3d12_resources.cpp
  src/gfx_opengl/gl_context_wgl.cpp
  src/gfx_opengl/gl_loader_wgl.cpp
  src/platform_win32/win32_input_messages.cpp
  src/platform_win32/win32_pad_device.cpp
  src/platform_win32/win32_platform.cpp
  src/platform_win32/win32_platform_main.cpp
  src/platform_win32/win32_platform_memory.cpp
  src/platform_win32/win32_system_query.cpp
  src/platform_win32/win32_window_modes.cpp
)
target_include_directories(vantric PUBLIC src)
# stb_textedit for the IME's editor, as the Linux build finds it.
target_include_directories(vantric SYSTEM PRIVATE "${VANTRIC_HOST_HEADERS}/stb")
target_link_libraries(vantric PRIVATE vantric_host_headers win_zlib win_minizip win_lz4 win_avformat win_webm
                      win_vorbis xinput1_4 dinput8 imm32)
target_link_libraries(vantric PUBLIC win_imgui vantric_mspace vantric_mixer vantric_steam_standin Threads::Threads
                      d3d11 d3d12 dxgi d3dcompiler_47 dxguid opengl32 gdi32 user32 shell32 ws2_32 psapi)

add_library(vantric_script STATIC ${VANTRIC_SCRIPT_SOURCES})
target_link_libraries(vantric_script PUBLIC vantric win_lua)

vantric_apply_settings(vantric)
