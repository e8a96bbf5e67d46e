# What both builds of the engine share: every source but the platform layer,
# the graphics backends' contexts and the file device (and, in the mixer, the
# sound outputs), the libraries of our own they use and the build's settings.
# vantric/CMakeLists.txt (Linux) and vantric/windows.cmake add their own
# platform modules and link the libraries the shared modules use, each its
# own build of them.

set(VANTRIC_SHARED_SOURCES
  src/achievement/achievement.cpp
  src/anim/anim.cpp
  src/audio/audio.cpp
  src/audio/audio_stream.cpp
  src/audio/wavebank.cpp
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
  src/draw/color.cpp
  src/draw/draw.cpp
  src/draw/draw_lookup.cpp
  src/draw/draw_quad.cpp
  src/draw/draw_shapes.cpp
  src/draw/draw_sprite.cpp
  src/draw/draw_video.cpp
  src/fs/archive_device.cpp
  src/fs/archive_scramble.cpp
  src/fs/fs.cpp
  src/gfx/dds_ktx.cpp
  src/gfx/gfx.cpp
  src/gfx/gfx_backend_choice.cpp
  src/gfx/gfx_draw_state.cpp
  src/gfx/gfx_recording_backend.cpp
  src/gfx/gfx_render_thread.cpp
  src/gfx/texture_file.cpp
  src/gfx_opengl/gl_backend.cpp
  src/gfx_opengl/gl_draw.cpp
  src/gfx_opengl/gl_resources.cpp
  src/ime/ime.cpp
  src/imgui_impl/imgui_impl.cpp
  src/imgui_impl/imgui_impl_input.cpp
  src/imgui_impl/imgui_impl_render.cpp
  src/input/input.cpp
  src/input/input_devices.cpp
  src/input/pad_mappings.cpp
  src/math/collision2d.cpp
  src/math/mat3.cpp
  src/math/mat4.cpp
  src/math/math_routines.cpp
  src/math/path_grid.cpp
  src/net/net.cpp
  src/net/net_events.cpp
  src/net/net_id.cpp
  src/net/net_offline.cpp
  src/net/net_steam.cpp
  src/net/net_steam_keys.cpp
  src/net/net_steam_update.cpp
  src/opt/locale/locale.cpp
  src/opt/steam/steam.cpp
  src/platform/platform_loop.cpp
  src/render2d/batch.cpp
  src/render2d/camera2d.cpp
  src/render2d/material.cpp
  src/render2d/render2d.cpp
  src/render2d/render_list.cpp
  src/render2d/render_target.cpp
  src/render2d/shader_file.cpp
  src/render2d/sprite_draw.cpp
  src/render2d/sprite_file.cpp
  src/render2d/view.cpp
  src/save_data/save_data.cpp
  src/services/service_queue.cpp
  src/text/font.cpp
  src/text/rich_text.cpp
  src/ui/ui.cpp
  src/ui/ui_cache.cpp
  src/ui/ui_inspector.cpp
  src/ui/ui_kinds.cpp
  src/ui/ui_text.cpp
  src/ui/ui_video.cpp
  src/ui/ui_world.cpp
  src/user/user.cpp
  src/video/mpeg_decoder.cpp
  src/video/video.cpp
  src/video/video_mpeg.cpp
  src/video/video_workers.cpp
  src/video/webm_player.cpp
  src/video/webm_segment.cpp
  src/video/webm_video_decoder.cpp
)

# The mixing library but its sound outputs: voices, buses, queue, filters,
# wave streams decoded by libvorbisfile (Ogg Vorbis) and libsndfile (the other
# kinds), and the null output.
set(VANTRIC_MIXER_SOURCES
  deps/mixer/mixer_alloc.cpp
  deps/mixer/mixer_bus.cpp
  deps/mixer/mixer_engine.cpp
  deps/mixer/mixer_filters.cpp
  deps/mixer/mixer_output_null.cpp
  deps/mixer/mixer_queue.cpp
  deps/mixer/mixer_source.cpp
  deps/mixer/mixer_wav_stream.cpp
)

# Lua scripting: the host glue and the UI world's script documents, a library
# apart so that only what runs scripts links Lua.
set(VANTRIC_SCRIPT_SOURCES
  src/script/script.cpp
  src/ui_script/ui_script_ctx.cpp
  src/ui_script/ui_script_media.cpp
  src/ui_script/ui_script_world.cpp
)

add_library(vantric_mspace STATIC deps/mspace/mspace.c)
target_include_directories(vantric_mspace PUBLIC deps/mspace)

# The Steam stand-in; the language it reports is a setting of the build.
set(ORRIN_STEAM_LANGUAGE "english" CACHE STRING "The game language the Steam stand-in reports")
add_library(vantric_steam_standin STATIC deps/steam_standin/steam_standin.cpp deps/steam_standin/stats_file.cpp
            deps/steam_standin/lobby_client.cpp deps/steam_standin/lobby_core.cpp deps/steam_standin/lobby_wire.cpp)
target_include_directories(vantric_steam_standin PUBLIC deps/steam_standin)
target_compile_definitions(vantric_steam_standin PUBLIC STEAM_STANDIN_DEFAULT_LANGUAGE="${ORRIN_STEAM_LANGUAGE}")

# The rollback session library and its engine glue. It builds on the engine's
# core (log, hash) and platform (clock, sleep, quit flag) and never on the game;
# every operating-system call it makes is in platform_vantric.
add_library(vantric_rollnet STATIC
  deps/rollnet/rollnet.cpp
  deps/rollnet/src/lib/rollnet/backends/p2p_vantric.cpp
  deps/rollnet/src/lib/rollnet/backends/synctest.cpp
  deps/rollnet/src/lib/rollnet/bitvector.cpp
  deps/rollnet/src/lib/rollnet/game_input.cpp
  deps/rollnet/src/lib/rollnet/input_queue.cpp
  deps/rollnet/src/lib/rollnet/network/connection.cpp
  deps/rollnet/src/lib/rollnet/network/udp_msg.cpp
  deps/rollnet/src/lib/rollnet/platform_vantric.cpp
  deps/rollnet/src/lib/rollnet/sync.cpp
  deps/rollnet/src/lib/rollnet/timesync.cpp
)
target_include_directories(vantric_rollnet PUBLIC deps deps/rollnet/src/lib)
target_link_libraries(vantric_rollnet PUBLIC vantric)

# The build's settings of the engine library `target`: the key that scrambles
# the asset archive (0 stores it plain; the engine's reader and the packer both
# take it from here) and the game's Steam application id, which the stand-in
# reports as the running game.
set(ORRIN_ARCHIVE_KEY "0x6F7272B1" CACHE STRING "32-bit key of the asset archive's keystream")
set(ORRIN_STEAM_APP_ID "700010" CACHE STRING "The game's Steam application id")
function(vantric_apply_settings target)
  target_compile_definitions(${target} PUBLIC VANTRIC_ARCHIVE_KEY=${ORRIN_ARCHIVE_KEY}
                                              VANTRIC_STEAM_APP_ID=${ORRIN_STEAM_APP_ID})
endfunction()
