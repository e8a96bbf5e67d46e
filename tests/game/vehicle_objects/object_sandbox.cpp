// The vehicle objects' sandbox (object_sandbox.h).
#include "object_sandbox.h"

#include <math.h>
#include <string.h>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <map>

#include "cutscene/cutscene.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "harness.h"
#include "input/input.h"
#include "players/players.h"
#include "render2d/batch.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"
#include "shell/game_mode.h"
#include "state/game_state.h"
#include "state/stage_flow.h"
#include "text/rich_text.h"
#include "vehicle/bullets.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_state.h"

namespace {

// Sets up a vehicle scene, runs it tick by tick through the harness and keeps what each tick did
// for tests to query. sandbox_enter replaces the whole shared s_sandbox, so it comes first;
// sandbox_add and sandbox_at then place objects and queue events. sandbox_run fires the events
// due, snapshots the game, runs one harness tick, and turns the differences and the filled render
// queues into the record. The draw queries filter that record, while sandbox_project uses the
// cameras saved before the last tick and sandbox_window_lines reads the interface's current draw
// list.
struct sandbox_t {
  u32 tick = 0;
  std::vector<std::pair<u32, std::function<void()>>> events;
  sandbox_record_t record;
  mcam_t cameras[MCAM_COUNT] = {};  // as they stood when the last tick began
};
sandbox_t s_sandbox;

// ---- the draw recorder ------------------------------------------------------------------

void record_sprite(sandbox_draw_t& d, const sprite_cmd_t& c) {
  d.kind = SANDBOX_DRAW_SPRITE;
  d.x = c.position.x, d.y = c.position.y;
  d.scale_x = c.scale.x, d.scale_y = c.scale.y, d.angle = c.angle;
  d.colour = c.colour;
  d.atlas_x = (i32)c.atlas_position.x, d.atlas_y = (i32)c.atlas_position.y;
  d.atlas_w = (i32)c.rect_size.x, d.atlas_h = (i32)c.rect_size.y;
}

// What tick `tick` recorded: the tick starts by emptying the queues, so
// each holds that tick's commands, in push order.
void record_draws(u32 tick, std::vector<sandbox_draw_t>* out) {
  for (u32 q = 0; q < DRAW_QUEUE_COUNT; ++q) {
    const render_list_t* list = render_queue_get(q);
    if (!list) continue;
    for (u32 k = 0; k < list->count; ++k) {
      const u64 key = list->keys[k];
      // The key locates its command in the list's data. A command starts with its executor's
      // function pointer, and the payload follows 8 bytes in; the executor's address is the only
      // sign of which struct the payload holds.
      const u8* command = list->data + render_key_offset(key);
      render_cmd_fn executor;
      memcpy(&executor, command, sizeof executor);
      const u8* payload = command + 8;
      sandbox_draw_t d = {};
      d.tick = tick;
      d.queue = q;
      // The top 16 bits of the key hold the depth inverted: 0xFFF0 there reads back as depth 15.
      d.depth = (u16)(0xFFFF - (key >> 48));
      d.material = (u16)render_key_material(key);
      d.texture = (u16)render_key_texture(key);
      if (executor == render2d_exec_sprite) {
        record_sprite(d, *(const sprite_cmd_t*)payload);
      } else if (executor == render2d_exec_sprite_tex2) {
        record_sprite(d, ((const sprite_tex2_cmd_t*)payload)->sprite);
      } else if (executor == text_draw_execute) {
        const text_draw_cmd_t& c = *(const text_draw_cmd_t*)payload;
        d.kind = SANDBOX_DRAW_TEXT;
        d.x = c.position.x, d.y = c.position.y;
        d.scale_x = c.scale.x, d.scale_y = c.scale.y, d.angle = c.rotation;
        d.colour = c.color;
        // Copied by length, so the text needs no terminator and outlives the queue's next refill.
        d.text.assign(c.text, c.length);
      } else if (executor == render2d_exec_text) {
        const render_text_cmd_t& c = *(const render_text_cmd_t*)payload;
        d.kind = SANDBOX_DRAW_TEXT;
        d.x = c.x, d.y = c.y;
        d.scale_x = c.scale_x, d.scale_y = c.scale_y, d.angle = c.angle;
        d.colour = c.colour;
        d.text.assign(c.text, c.length);
      } else if (executor == render2d_exec_rect) {
        const render_rect_cmd_t& c = *(const render_rect_cmd_t*)payload;
        d.kind = SANDBOX_DRAW_RECT;
        // In 64 bits: a damaged record may put a rectangle's corners at the ends of the range.
        d.x = 0.5f * (f32)((i64)c.x0 + c.x1), d.y = 0.5f * (f32)((i64)c.y0 + c.y1);
        // Corners 10 and 30 give centre 20 and width 20.
        d.x2 = (f32)((i64)c.x1 - c.x0), d.y2 = (f32)((i64)c.y1 - c.y0);
        d.colour = c.colour;
      } else if (executor == render2d_exec_line) {
        const render_line_cmd_t& c = *(const render_line_cmd_t*)payload;
        d.kind = SANDBOX_DRAW_LINE;
        d.x = c.x0, d.y = c.y0, d.x2 = c.x1, d.y2 = c.y1;
        d.colour = c.colour;
      } else {
        // A command with another executor leaves no entry, so no query can count it.
        continue;
      }
      out->push_back(std::move(d));
    }
  }
}

// A negative tick matches every draw. The comparison is in 64 bits, so no u32 tick can turn
// negative and pass for that wildcard.
bool in_tick(const sandbox_draw_t& d, i64 tick) { return tick < 0 || (i64)d.tick == tick; }

}  // namespace

std::vector<sandbox_draw_t> sandbox_sprite_draws(const char* name, i64 tick, f32 x, f32 y, f32 within, i32 bank) {
  // An unknown name fails the running test and yields an empty list, so a check that expects no
  // draws can't pass quietly on a misspelt name.
  const sprite_t* s = bank < 0 ? sprite_find_by_name(name) : sprite_lookup(bank, (i32)sprite_bank_find(bank, name));
  EXPECT_NE(s, nullptr) << "no sprite " << name;
  std::vector<sandbox_draw_t> found;
  if (!s) return found;
  for (const sandbox_draw_t& d : s_sandbox.record.draws) {
    // Draws carry no sprite name, so a match means the same texture and exactly the same atlas
    // rectangle. Two names that share a rectangle can't be told apart.
    if (d.kind != SANDBOX_DRAW_SPRITE || !in_tick(d, tick) || d.texture != s->texture) continue;
    if (d.atlas_x != s->x || d.atlas_y != s->y || d.atlas_w != s->width || d.atlas_h != s->height) continue;
    // The region is a square, borders included: with `within` 0.5, a draw off by 0.5 on both axes
    // still counts. Written as a negation, the test also drops a draw whose position is NaN.
    if (within >= 0 && !(fabsf(d.x - x) <= within && fabsf(d.y - y) <= within)) continue;
    found.push_back(d);
  }
  return found;
}

std::vector<sandbox_draw_t> sandbox_text_draws(const char* text, i64 tick) {
  std::vector<sandbox_draw_t> found;
  for (const sandbox_draw_t& d : s_sandbox.record.draws) {
    if (d.kind == SANDBOX_DRAW_TEXT && in_tick(d, tick) && d.text == text) found.push_back(d);
  }
  return found;
}

std::vector<sandbox_draw_t> sandbox_shape_draws(sandbox_draw_kind_t kind, i64 tick, u32 colour) {
  std::vector<sandbox_draw_t> found;
  for (const sandbox_draw_t& d : s_sandbox.record.draws) {
    if (d.kind == kind && in_tick(d, tick) && d.colour == colour) found.push_back(d);
  }
  return found;
}

namespace {

// Each interface frame, once the frame has set itself up: the 1280 x 720
// screen the windows lay out on and the size of the next window begun.
void developer_screen(ImGuiContext*, ImGuiContextHook*) {
  ImGuiViewport* v = ImGui::GetMainViewport();
  v->Size = v->WorkSize = ImVec2(1280, 720);
  ImGui::SetNextWindowSize(ImVec2(640, 400), ImGuiCond_Always);
}

// 0 while no hook is installed.
ImGuiID s_developer_screen_hook;

}  // namespace

void sandbox_developer_screen(bool on) {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (!context) return;
  // The old hook goes first, so switching on twice still leaves one callback per frame.
  if (s_developer_screen_hook != 0) ImGui::RemoveContextHook(context, s_developer_screen_hook);
  s_developer_screen_hook = 0;
  if (!on) return;
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_NewFramePost;
  hook.Callback = developer_screen;
  s_developer_screen_hook = ImGui::AddContextHook(context, &hook);
}

std::vector<std::string> sandbox_window_lines(const char* title) {
  std::vector<std::string> lines;
  const ImGuiWindow* w = ImGui::FindWindowByName(title);
  const ImFont* font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
  // ImGui keeps a window it no longer shows, so finding it by name isn't enough: it must have been
  // active in the current frame.
  if (!w || !font || w->LastFrameActive != ImGui::GetFrameCount()) return lines;
  // A glyph is a quad whose first corner has the glyph's top-left texture
  // point and whose third its bottom-right one.
  std::map<std::pair<f32, f32>, const ImFontGlyph*> by_uv;
  for (const ImFontGlyph& g : font->Glyphs) {
    if (g.Visible && g.Codepoint > ' ' && g.Codepoint < 127) by_uv[{g.U0, g.V0}] = &g;
  }
  std::map<f32, std::map<f32, char>> rows;  // line top, then glyph x
  const ImVector<ImDrawVert>& v = w->DrawList->VtxBuffer;
  for (i32 i = 0; i + 2 < v.Size; ++i) {
    const auto found = by_uv.find({v[i].uv.x, v[i].uv.y});
    if (found == by_uv.end()) continue;
    const ImFontGlyph& g = *found->second;
    if (v[i + 2].uv.x != g.U1 || v[i + 2].uv.y != g.V1) continue;
    // Taking off the glyph's own offset gives the line's top and the pen position, so tall and
    // short letters share a row: offsets 3 and 5 drawn at y 103 and 105 both give 100. The maps
    // then sort lines downwards and letters left to right.
    rows[v[i].pos.y - g.Y0][v[i].pos.x - g.X0] = (char)g.Codepoint;
  }
  for (const auto& row : rows) {
    std::string line;
    for (const auto& glyph : row.second) line += glyph.second;
    lines.push_back(line);
  }
  return lines;
}

mcam_projection_t sandbox_project(f32 x, f32 y, f32 z) {
  // The saved cameras stand in for the global ones during the projection, including the choice of
  // the active one, and the current ones are put back before returning. Until the first
  // sandbox_run after sandbox_enter the saved set is all zero.
  mcam_t now[MCAM_COUNT];
  memcpy(now, s_mcam, sizeof now);
  memcpy(s_mcam, s_sandbox.cameras, sizeof now);
  const mcam_projection_t p = mcam_project(mcam_active_index(), x, y, z, 0);
  memcpy(s_mcam, now, sizeof now);
  return p;
}

// Game random steps from `from` to `to`, counted on a copy of the generator.
u32 sandbox_random_steps(u32 from, u32 to) {
  // Equal states give 0. The limit ends the search when `to` can't be reached going forward, as
  // after the generator was set back.
  u32 state = from;
  for (u32 n = 0; n < 1000000; ++n) {
    if (state == to) return n;
    rng_next(&state);
  }
  ADD_FAILURE() << "the generator moved by more than a million steps";
  return 0;
}

bool sandbox_enter(const sandbox_scene_t& scene) {
  s_sandbox = sandbox_t{};
  harness_reset_game();  // no transition or level change of an earlier scene goes on
  players_reset();
  // Players, difficulty and progress are set before game_set_mode, so the mode starts with them in
  // place.
  for (i32 i = 0; i < scene.vehicles && i < TROVAK_SLOTS; ++i) {
    s_players[i].joined = 1;
    s_players[i].device = PLAYER_DEVICE_KEYBOARD;
    s_players[i].lives = 2;
    s_players[i].health = 100;
  }
  s_game.difficulty = scene.difficulty;
  s_game.progress = scene.story_position;
  game_set_mode(GAME_MODE_VEHICLE, scene.level, TRANSITION_INSTANT, 0);
  // This tick is neither numbered nor recorded: the first tick of sandbox_run is tick 0.
  harness_ticks(1);
  if (s_game.mode != (u32)GAME_MODE_VEHICLE || super_scaler_current_level() != scene.level) return false;
  if (!scene.script_objects) {
    mobj_clear_all();
    memset(s_mobj_census, 0, sizeof s_mobj_census);
    ss_last_mobj = 0;
  }
  ss_freeze = 0;
  ss_y_stop = 0;
  ss_player_type = scene.player_type;
  if (scene.draw_distance > 0) ss_draw_distance = scene.draw_distance;
  ss_xlimit_min = -100000;  // no side limits: what the objects place stays where they put it
  ss_xlimit_max = 100000;
  for (mcam_t& c : s_mcam) c.y = scene.camera_y;
  // Each slot is wiped, then the first `vehicles` are lined up 100 apart: x is -250 for slot 0 and
  // -150 for slot 1. Slots past the count stay inactive.
  for (i32 i = 0; i < TROVAK_SLOTS; ++i) {
    trovak_t& t = s_trovak[i];
    t = trovak_t{};
    if (i >= scene.vehicles) continue;
    t.active = 1;
    t.type = i;
    t.x = -250.0f + 100.0f * (f32)i;
    t.y = scene.camera_y - 300;
  }
  return true;
}

i32 sandbox_add(const sandbox_object_t& o) {
  // mobj_spawn takes only part of the fields, so the rest are written into the slot afterwards. A
  // negative slot is passed back untouched.
  const i32 slot = mobj_spawn(o.type, o.health, o.x, o.y, o.z, o.vx, o.vy, o.vz, o.r);
  if (slot >= 0) {
    mobj_t& m = s_mobj[slot];
    m.vr = o.vr, m.tr = o.tr, m.tx = o.tx, m.ty = o.ty, m.tz = o.tz;
  }
  return slot;
}

// Events stay in the list after firing, so a replay over the same ticks fires them again. Those of
// one tick run in the order added, and one set for a tick already past waits for such a replay.
void sandbox_at(u32 tick, std::function<void()> event) { s_sandbox.events.emplace_back(tick, std::move(event)); }

void sandbox_run(u32 n) {
  sandbox_record_t& r = s_sandbox.record;
  for (u32 k = 0; k < n; ++k) {
    // Events run before the snapshot, so a record that an event itself clears is not among the
    // tick's clears. An event must not call sandbox_at, which could move the vector under this
    // loop.
    for (auto& e : s_sandbox.events) {
      if (e.first == s_sandbox.tick) e.second();
    }
    static mobj_t before[MOBJ_CAPACITY];
    memcpy(before, s_mobj, sizeof before);
    const u32 rng = s_game.rng_state;
    const u32 results = s_results.state;
    const i32 progress = s_game.progress;
    const u64 shot_voice = ss_loop_voices[3];
    const u8 cutscene_was_active = s_cutscene.active;
    const std::string cutscene_was = s_cutscene.name;
    memcpy(s_sandbox.cameras, s_mcam, sizeof s_sandbox.cameras);
    // Read before the tick, which may itself use up the last rewind frame.
    const bool rewinding = ss_rewind_frames > 0;  // a tick of the rewind takes the generator back
    harness_ticks(1);
    record_draws(s_sandbox.tick, &r.draws);
    // Counting forward across a rewind would run into the step limit and fail the test.
    if (!rewinding && ss_rewind_tick == 0) r.random_draws += sandbox_random_steps(rng, s_game.rng_state);
    for (i32 i = 0; i < MOBJ_CAPACITY; ++i) {
      const mobj_t& b = before[i];
      const mobj_t& a = s_mobj[i];
      const bool was = b.state > 0, is = a.state > 0;
      // Slots are compared one by one, so a slot that goes from type 66 to type 105 within a tick
      // gives a clear of 66 and a spawn of 105.
      if (was && (!is || a.type != b.type)) r.clears.push_back({s_sandbox.tick, i, b.type});
      // A state back at 1 shows a new record of the same type in the slot. It counts as a spawn
      // without a clear.
      if (is && (!was || a.type != b.type || (a.state == 1 && b.state != 1))) r.spawns.push_back({s_sandbox.tick, i, a.type});
    }
    if (results == RESULTS_OFF && s_results.state != RESULTS_OFF) r.results_opened += 1;
    if (s_game.progress != progress) r.levels_started += 1;
    if (ss_loop_voices[3] != shot_voice) r.shot_voice_changes += 1;
    // The name is compared as well, so a cutscene that follows another within one tick is still
    // noted.
    if (s_cutscene.active && (!cutscene_was_active || cutscene_was != s_cutscene.name)) {
      r.cutscenes.push_back(s_cutscene.name);
    }
    s_sandbox.tick += 1;
  }
}

u32 sandbox_tick() { return s_sandbox.tick; }

// `from` must not exceed `to`, as the unsigned difference would wrap to a huge count. The record
// is not emptied, so replayed ticks add further draws under the same tick numbers.
void sandbox_play(u32 from, u32 to) {
  s_sandbox.tick = from;
  sandbox_run(to - from);
}
const sandbox_record_t& sandbox_record() { return s_sandbox.record; }

i32 sandbox_count(const std::vector<sandbox_change_t>& changes, i32 type) {
  i32 n = 0;
  for (const sandbox_change_t& c : changes) n += c.type == type;
  return n;
}

// Any filter but 23 fires the plain shot and ignores `target`.
void sandbox_shot(i32 filter, f32 x, f32 y, f32 z, i32 target) {
  const i32 type = filter == 23 ? BULLET_LOCK_MISSILE : BULLET_SHOT;
  // A missile at the end of its flight (progress 1) strikes its target's aim point.
  bullet_fire(type, filter == 23 ? (f32)target : 0.0f, x, y, z, filter == 23 ? 1.0f : 0.0f, 0, 0, 0, 0);
}

bool sandbox_close_results(u32 limit) {
  for (u32 k = 0; k < limit && results_active(); ++k) {
    // The key is held for one tick and then released, so that each tap is a fresh press: a limit
    // of 50 allows taps at k = 0, 20 and 40. With a limit of 0 nothing runs and only the present
    // state is reported.
    const bool tap = k % 20 == 0;
    if (tap) harness_key(INPUT_KEY_SPACE, true);
    sandbox_run(1);
    if (tap) harness_key(INPUT_KEY_SPACE, false);
  }
  return !results_active();
}

// Calls the object update directly, so the sandbox tick stays put and no queued event fires.
void sandbox_walk(u32 n) {
  for (u32 k = 0; k < n; ++k) {
    mobj_update_all(0);
    s_game.frame += 1;
  }
}

i32 sandbox_live(i32 type) {
  i32 n = 0;
  // The state is tested too, since a type left in an ended slot must not count.
  for (const mobj_t& m : s_mobj) n += m.state > 0 && m.type == type;
  return n;
}
