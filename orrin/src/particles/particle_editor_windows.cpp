// The particle effect editor's two debug-UI windows: "EFFECT EDITOR" (the
// effect, its files and the list of emitters) and "PARTICLE EDITOR" (every
// setting of the selected emitter). The actions behind the buttons are in
// particle_editor.cpp; the windows only call them.
#include <float.h>
#include <stdio.h>
#include <string.h>

#include <imgui.h>

#include "draw/draw_lookup.h"
#include "game_common/particle_effect_format.h"
#include "input/input.h"
#include "particles/particle_editor.h"

namespace {

const ImVec4 k_orange(0.8627451f, 0.37727273f, 0, 1);
const ImVec4 k_grey_text(0.39215687f, 0.39215687f, 0.39215687f, 1);
const ImVec4 k_red_text(1, 0.25f, 0.25f, 1);

// Combo writes the chosen row number straight into e->shape, and emitter_row compares that number
// with the PARTICLE_SHAPE_ constants, so the order of these entries is part of the data. The count
// passed to Combo is a literal 4 and has to change with the list.
const char* const k_shapes[] = {"Point", "Box", "Circle", "Sprite"};
const char* const k_blend_modes[] = {"None", "Alpha", "Premultiply", "Additive", "Burn"};
// The row number is stored as e->sprite_bank. sprite_section tests for row 2, SPR_PARTICLE, by
// number, so moving that entry would break the choice between the sprite list and the typed name.
const char* const k_banks[] = {"SPR_GLOBAL", "SPR_MENUS", "SPR_PARTICLE", "SPR_RAWDATA"};

// The particle bank's first 13 sprites, in its order: the image index is the row.
const char* const k_sprite_items[] = {"Circle", "Circle Gradient", "Explosion", "Flame", "Flare",
                                      "Hexagon", "Line", "Line Gradient 1", "Line Gradient 2", "Pixel",
                                      "Ring", "Smoke", "Square"};
// Runs parallel to k_sprite_items: the label's row is also the row of the bank name, so row 4
// shows "Flare" and stores "particle_flare".
const char* const k_sprite_names[] = {"particle_circle", "particle_circle_gradient", "particle_explosion",
                                      "particle_flame", "particle_flare", "particle_hexagon",
                                      "particle_line", "particle_line_gradient_1x", "particle_line_gradient_2x",
                                      "particle_pixel", "particle_ring", "particle_smoke",
                                      "particle_square"};
// Counted from the labels alone. k_sprite_names is indexed under the same limit, so a label added
// without its name would lead to a read past the end of the names.
constexpr i32 k_sprite_rows = (i32)(sizeof k_sprite_items / sizeof k_sprite_items[0]);

const char k_help_modifiers[] =
    "Click and drag to edit value.\nHold SHIFT/ALT for faster/slower edit.\nDouble-click or CTRL+click to input "
    "value.\n\nClick > to change property modifier.\nConstant = [CONSTANT VALUE]\n  Random = [LOWER LIMIT] [UPPER "
    "LIMIT]\n    Wave = [LOWER LIMIT] [UPPER LIMIT] [DURATION]\n";
const char k_help_size_by_speed[] =
    "This one is cool but a little weird.\nIt makes particles slide between the \nabove scales based on "
    "velocity.\nA velocity of zero is Scale 1.\nSet this value to a velocity in pixels\nwhere the particle should "
    "be Scale 2,\nor set it to zero to turn it off.\n";

void header(const char* text) {
  ImGui::Separator();
  ImGui::TextColored(k_orange, "%s", text);
}

// Has to run before the window's Begin, because the collapsed state applies to the next window
// begun. Both windows read the same fold_next, which changes only after the second of them has
// used it.
void fold_if_asked() {
  const particle_editor_t* ed = &s_particle_editor;
  if (ed->fold_request) ImGui::SetNextWindowCollapsed(ed->fold_next != 0, ImGuiCond_Always);
}

// One value that may be Constant, Random or Wave: the widget of the mode, the
// button that opens the mode popup, and the mode's symbol.
void modifier_row(const char* label, i32* mode, f32* constant, f32* random_pair, f32* wave_triple, f32 speed,
                  const char* button, const char* popup, bool angle_constant = false) {
  // The widget is drawn for the mode as it was when the row began. A mode picked in the popup
  // below changes the symbol at once and the widget in the next frame.
  switch (*mode) {
    case PARTICLE_MOD_CONSTANT:
      if (angle_constant) {
        // SliderAngle shows degrees but keeps radians in the variable: a setting of 180 stores
        // about 3.14.
        ImGui::SliderAngle(label, constant, 0, 360, "%.0f deg");
      } else {
        ImGui::DragFloat(label, constant, speed);
      }
      break;
    case PARTICLE_MOD_RANDOM:
      ImGui::DragFloat2(label, random_pair, speed);
      break;
    case PARTICLE_MOD_WAVE:
      ImGui::DragFloat3(label, wave_triple, speed);
      break;
    // An unknown mode gets no value widget, but the button and popup still follow, so a valid mode
    // can be picked; until then the symbol is "!".
    default:
      break;
  }
  ImGui::SameLine();
  // OpenPopup and BeginPopup find each other by the same string in the same id scope, so each row
  // in a window needs its own popup name. The buttons all show ">" and are told apart by the part
  // after "###".
  if (ImGui::Button(button)) ImGui::OpenPopup(popup);
  if (ImGui::BeginPopup(popup)) {
    if (ImGui::Selectable("Constant")) *mode = PARTICLE_MOD_CONSTANT;
    if (ImGui::Selectable("Random")) *mode = PARTICLE_MOD_RANDOM;
    if (ImGui::Selectable("Wave")) *mode = PARTICLE_MOD_WAVE;
    ImGui::EndPopup();
  }
  ImGui::SameLine();
  static const char* const k_symbols[] = {"1", "?", "~"};
  ImGui::TextUnformatted(*mode >= 0 && *mode <= 2 ? k_symbols[*mode] : "!");
}

// DragFloat2 and DragFloat3 write through the address of the first float into those that follow
// it. The struct must therefore keep the upper limit right after min_2, and the upper limit and
// duration right after min_3. The constant is passed separately because it lies outside the
// modifier and may be one of the editor's working copies.
void modifier_row(const char* label, particle_modifier_t* m, f32* constant, f32 speed, const char* button,
                  const char* popup, bool angle_constant = false) {
  modifier_row(label, &m->mode, constant, &m->min_2, &m->min_3, speed, button, popup, angle_constant);
}

// Unlike the other modifiers, a hue modifier holds its own constant, `shift`, so the row needs no
// separate pointer for it.
void hue_row(const char* label, particle_hue_modifier_t* m, const char* button, const char* popup) {
  modifier_row(label, &m->mode, &m->shift, &m->min_2, &m->min_3, 0.01f, button, popup);
}

// The button jumps to the extreme value given in set_to, which would be awkward to type and in
// practice lifts that bound.
void bound_row(const char* label, f32* value, const char* button, f32 set_to) {
  ImGui::InputFloat(label, value);
  ImGui::SameLine();
  if (ImGui::Button(button)) *value = set_to;
}

// One emitter's row; true when it asks to be deleted.
bool emitter_row(i32 k, particle_emitter_t* e) {
  particle_editor_t* ed = &s_particle_editor;
  // One buffer serves all the labels in turn, since each widget has finished with its label when
  // the call returns. The row number after "###" keeps equal controls of different emitters apart.
  char id[48];
  snprintf(id, sizeof id, "test###test%d", k);
  ImGui::BeginChild(id, ImVec2(0, 145));
  const bool selected = ed->selected_emitter == k;
  if (selected) {
    ImVec2 at = ImGui::GetCursorScreenPos();
    // Drawn before the row's widgets, because the draw list paints in order and a later rectangle
    // would cover them.
    ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + 410, at.y + 130), IM_COL32(0, 30, 0, 255));
  }
  snprintf(id, sizeof id, "###selected_ident%d", k);
  ImVec4 bar = selected ? ImVec4(0, 0.75f, 0, 1) : ImVec4(0.25f, 0.25f, 0.25f, 1);
  if (ImGui::ColorButton(id, bar, ImGuiColorEditFlags_NoTooltip, ImVec2(400, 10))) particle_editor_select(k);

  snprintf(id, sizeof id, "Name###name%d", k);
  ImGui::InputText(id, e->emitter_name, sizeof e->emitter_name);
  ImGui::SameLine();
  // Checkbox needs a real bool, so the flag goes through a local and is written back only when the
  // box was clicked.
  bool show = e->show != 0;
  snprintf(id, sizeof id, "Show###show%d", k);
  if (ImGui::Checkbox(id, &show)) e->show = show;
  ImGui::SameLine();
  ImGui::PushStyleColor(ImGuiCol_Button, (ImVec4)ImColor::HSV(0, 0.6f, 0.6f));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, (ImVec4)ImColor::HSV(0, 0.8f, 0.8f));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, (ImVec4)ImColor::HSV(0, 1, 1));
  snprintf(id, sizeof id, "X###delete%d", k);
  // The press is only remembered here. The row still has to pop its three colours and end its
  // child window, and the caller deletes after its loop.
  const bool remove = ImGui::Button(id);
  ImGui::PopStyleColor(3);

  ImGui::PushItemWidth(100);
  snprintf(id, sizeof id, "Particles Per Second###pps%d", k);
  ImGui::DragFloat(id, &e->particles_per_second, 0.1f);
  snprintf(id, sizeof id, "Emitter Life (frames)###emitter_life%d", k);
  ImGui::DragInt(id, &e->emitter_life, 1);
  ImGui::SameLine();
  bool continuous = e->continuous != 0;
  snprintf(id, sizeof id, "Infinite###cont%d", k);
  if (ImGui::Checkbox(id, &continuous)) e->continuous = continuous;
  snprintf(id, sizeof id, "Shape###shape%d", k);
  ImGui::Combo(id, &e->shape, k_shapes, 4);
  ImGui::SameLine();
  bool show_shape = e->show_shape != 0;
  snprintf(id, sizeof id, "Show###show_shape%d", k);
  if (ImGui::Checkbox(id, &show_shape)) e->show_shape = show_shape;
  ImGui::PopItemWidth();

  bool edge = e->shape_edge_spawn != 0;
  snprintf(id, sizeof id, "Edge###edge_spawn%d", k);
  // Each shape shows only its own settings; Point, or a value that matches no branch, adds none.
  // The "Edge" label built above must be used before `id` is overwritten for the next widget.
  if (e->shape == PARTICLE_SHAPE_BOX) {
    ImGui::SameLine();
    if (ImGui::Checkbox(id, &edge)) e->shape_edge_spawn = edge;
    snprintf(id, sizeof id, "Width/Height###width_height%d", k);
    // Edits two floats starting at shape_width, so the height has to be the field directly after
    // it.
    ImGui::DragFloat2(id, &e->shape_width, 1);
  } else if (e->shape == PARTICLE_SHAPE_CIRCLE) {
    ImGui::SameLine();
    if (ImGui::Checkbox(id, &edge)) e->shape_edge_spawn = edge;
    snprintf(id, sizeof id, "Radius###radius%d", k);
    ImGui::DragFloat(id, &e->shape_radius, 1);
  } else if (e->shape == PARTICLE_SHAPE_SPRITE) {
    ImGui::PushItemWidth(100);
    snprintf(id, sizeof id, "Sprite Map###sprite_map%d", k);
    ImGui::InputText(id, e->sprite_map_string, sizeof e->sprite_map_string);
    ImGui::PopItemWidth();
    ImGui::SameLine();
    ImGui::PushItemWidth(75);
    snprintf(id, sizeof id, "Life (secs)###sprite_map_life%d", k);
    ImGui::DragFloat(id, &e->sprite_map_life, 1);
    ImGui::PopItemWidth();
  }
  // A left press over the row also selects it, not just one on the bar. The test asks about the
  // current window, so it must come before EndChild.
  if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && ImGui::IsMouseClicked(0)) particle_editor_select(k);
  ImGui::EndChild();
  return remove;
}

// Bridges the u8 flags to the bool that Checkbox wants. The flag is written, as 0 or 1, only on a
// click; the result tells whether that happened.
bool checkbox(const char* label, u8* value) {
  bool b = *value != 0;
  bool changed = ImGui::Checkbox(label, &b);
  if (changed) *value = b ? 1 : 0;
  return changed;
}

void sprite_section(particle_emitter_t* e) {
  header("Sprite");
  checkbox("Bake Anim", &e->use_bake_anim);
  ImGui::SameLine();
  checkbox("Custom Blend", &e->custom_blend_mode);
  // Both branches edit the same blend_mode: as a free number clamped to the materials, or as a row
  // of the five named modes.
  if (e->custom_blend_mode) {
    // Held to the materials that exist, as the loader holds packed effects.
    ImGui::InputInt("Blend Mode", &e->blend_mode);
    // InputInt takes any typed number, so the clamp runs every frame after it: -3 becomes 0 before
    // anything else here reads it.
    if (e->blend_mode < 0) e->blend_mode = 0;
    if (e->blend_mode > (i32)PARTICLE_MATERIAL_LAST) e->blend_mode = PARTICLE_MATERIAL_LAST;
  } else {
    ImGui::Combo("Blend Mode", &e->blend_mode, k_blend_modes, 5);
  }
  if (e->use_bake_anim) {
    ImGui::InputText("Anim JSON", e->bake_anim, sizeof e->bake_anim);
  } else {
    ImGui::Combo("Sprite Bank", &e->sprite_bank, k_banks, 4);
    // In the particle bank the image leads and the name follows it; in the other banks the typed
    // name leads and the image is looked up from it. Either way the dependent field is refreshed
    // in every frame the section is drawn with Bake Anim off.
    if (e->sprite_bank == 2) {
      ImGui::Combo("Sprite", &e->image, k_sprite_items, k_sprite_rows, k_sprite_rows);
      // Image 3 gives "particle_flame". An image outside the 13 rows, such as one left from
      // another bank, keeps the present name until a row is chosen.
      if (e->image >= 0 && e->image < k_sprite_rows) particle_copy_text(e->sprite_name, k_sprite_names[e->image]);
    } else {
      ImGui::InputText("Sprite Name", e->sprite_name, sizeof e->sprite_name);
      // An empty name skips the lookup and gives image -1.
      e->image = e->sprite_name[0] ? (i32)sprite_bank_find(e->sprite_bank, e->sprite_name) : -1;
    }
    ImGui::PushItemWidth(82);
    ImGui::InputInt("Num Frames", &e->num_frames);
    ImGui::SameLine();
    ImGui::InputInt("Ticks/Frame", &e->ticks_per_frame);
    ImGui::PopItemWidth();
  }
  checkbox("H Flip", &e->hflip);
  ImGui::SameLine();
  checkbox("V Flip", &e->vflip);
  particle_editor_t* ed = &s_particle_editor;
  ImGui::PushItemWidth(150);
  // The scales are edited in the editor's working copies, not in the emitter; the write-back at
  // the end of the tick carries them over and applies Sync. x and y must stay adjacent in
  // particle_editor_t.
  ImGui::DragFloat2("Scale 1 [x, y]", &ed->edit_scale_x1, 0.005f);
  ImGui::SameLine();
  checkbox("Sync###sync_1", &e->editor_scale_1_sync);
  ImGui::DragFloat2("Scale 2 [x, y]", &ed->edit_scale_x2, 0.005f);
  ImGui::SameLine();
  checkbox("Sync###sync_2", &e->editor_scale_2_sync);
  ImGui::DragFloat("Size by Speed", &e->size_by_speed, 0.01f);
  ImGui::PopItemWidth();
  ImGui::SameLine();
  imgui_help_marker(k_help_size_by_speed);
}

}  // namespace

void imgui_help_marker(const char* text) {
  ImGui::TextDisabled("(?)");
  // Asks about the item drawn last, so nothing may come between the marker and this test.
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 35.0f);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }
}

bool particle_editor_ui_active() { return ImGui::GetCurrentContext() != nullptr; }
// The context is tested first because GetIO needs one; without a debug UI the answer is false.
bool particle_editor_ui_wants_mouse() { return ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse; }

void particle_editor_effect_window() {
  particle_editor_t* ed = &s_particle_editor;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // Pinned every frame beside the other window: on a display 1920 wide this one spans 1128 to 1508
  // and "PARTICLE EDITOR" 1524 to 1904, a gap of 16. A height of 0 fits the window to its content.
  ImGui::SetNextWindowPos(ImVec2(display.x - 792, 32), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(380, 0), ImGuiCond_Always);
  fold_if_asked();
  ImGui::Begin("EFFECT EDITOR");

  ImGui::SliderFloat("Background", &ed->background, 0, 1);
  ImGui::InputText("Effect Name", ed->effect_name, sizeof ed->effect_name);
  if (ImGui::Button("New Effect")) particle_editor_new_effect();
  ImGui::SameLine();
  // The result is not needed here: the outcome shows through `status` and `overwrite_open`, both
  // read just below.
  if (ImGui::Button("Save Effect")) particle_editor_save();
  if (ed->status[0]) {
    ImGui::TextColored(ed->status_failed ? k_red_text : k_grey_text, "%s", ed->status);
  }
  // The save only raises a flag; the popup is opened here, in the id scope where BeginPopupModal
  // looks for it. The IsPopupOpen test keeps it from being opened anew each frame.
  if (ed->overwrite_open && !ImGui::IsPopupOpen("Overwrite?")) ImGui::OpenPopup("Overwrite?");
  if (ImGui::BeginPopupModal("Overwrite?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::Text("You are about to overwrite \"%s.json\"\n\n", ed->effect_name);
    ImGui::Separator();
    if (ImGui::Button("OK", ImVec2(120, 0))) {
      particle_editor_overwrite_ok();
      ImGui::CloseCurrentPopup();
    }
    ImGui::SetItemDefaultFocus();
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(120, 0))) {
      // The flag must be cleared along with closing the popup, or the test above would ask again
      // in the next frame.
      ed->overwrite_open = 0;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  if (ImGui::Button("Copy Effect to Clipboard")) {
    // Text logged between these calls is gathered and put on the clipboard by LogFinish. A widget
    // drawn in between would add its own text to the snippet.
    ImGui::LogToClipboard();
    ImGui::LogText("%s", ed->snippet);
    ImGui::LogFinish();
  }
  ImGui::Combo("Load Effect", &ed->selected_file, particle_editor_file_item, &ed->files, ed->files.count,
               ed->files.count);
  // Runs every frame but loads only when the selection differs from the entry last loaded, so
  // picking the same entry again does nothing. It comes before the emitter rows, so they already
  // show the new effect.
  particle_editor_load_if_changed();

  ImGui::DragFloat3("Position X/Y/Z", &ed->x, 1);
  checkbox("Draw Isometric", &ed->draw_isometric);
  ImGui::SameLine();
  checkbox("Draw Brawler", &ed->draw_brawler);
  if (ImGui::Button("Burst")) particle_editor_burst();
  // Both counts are cast to f32, since an integer division would give 0 until the budget was full.
  ImGui::ProgressBar((f32)particles_live_count() / (f32)PARTICLE_CAPACITY, ImVec2(250, 0));
  ImGui::SameLine(0, ImGui::GetStyle().ItemInnerSpacing.x);
  ImGui::Text("Budget");

  char text[48];
  snprintf(text, sizeof text, "Particle Emitters (%u)", particle_emitters_live_count());
  header(text);
  // Deleting inside the loop would change the list while it is being walked, so the row is noted
  // and removed afterwards. An id whose set is no longer found draws no row.
  i32 remove = -1;
  for (i32 k = 0; k < ed->num_emitters; ++k) {
    particle_emitter_t* e = particle_emitter_get(ed->emitters[k]);
    if (e && emitter_row(k, e)) remove = k;
  }
  if (remove >= 0) particle_editor_delete_emitter(remove);
  if (ImGui::Button("Add Emitter###add_emitter")) {
    // Either ALT key asks for a copy; without input state the new emitter is a defaulted one.
    particle_editor_add_emitter(s_input && (s_input->keys[INPUT_KEY_LEFT_ALT] || s_input->keys[INPUT_KEY_RIGHT_ALT]));
  }
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Hold ALT to copy selected");
  ImGui::SameLine(ImGui::GetWindowWidth() - 155);
  ImGui::TextColored(k_grey_text, "Ctrl-F to Fold Editor");
  ImGui::End();
}

void particle_editor_particle_window(particle_emitter_t* e) {
  particle_editor_t* ed = &s_particle_editor;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x - 396, 32), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(380, display.y - 64), ImGuiCond_Always);
  fold_if_asked();
  ImGui::Begin("PARTICLE EDITOR");
  // Flipped only after both windows have taken the value, which requires this window to be drawn
  // second. With fold_next at 1, Ctrl+F collapses both and leaves 0, so the next one opens them.
  if (ed->fold_request) ed->fold_next = !ed->fold_next;
  // Begin needs its End even when no emitter is selected.
  if (!e) {
    ImGui::End();
    return;
  }

  ImGui::TextColored(k_orange, "General (%s)", e->emitter_name);
  ImGui::SameLine();
  imgui_help_marker(k_help_modifiers);
  modifier_row("Life", &e->mod_life, &e->life, 0.01f, ">###mod_life", "life_modifier");
  modifier_row("Speed", &e->mod_speed, &e->speed, 0.01f, ">###mod_spd", "speed_modifier");
  modifier_row("Dampen", &e->mod_speed_decay, &e->speed_decay, 0.001f, ">###mod_spd_decay", "speed_decay_modifier");
  modifier_row("Thrust", &e->mod_thrust, &e->thrust, 0.01f, ">###mod_thrust", "thrust_modifier");
  // Direction, like the constant angle, scales, colours and gravity direction, edits a working
  // copy. A change made to the emitter's own field instead would be lost at the write-back.
  ImGui::SliderAngle("Direction", &ed->edit_direction, 0, 360, "%.0f deg");
  if (ed->draw_3d) ImGui::SliderAngle("Direction_Z", &ed->edit_direction_z, 0, 360, "%.0f deg");
  ImGui::SliderAngle("Spread", &e->editor_direction_spread, 0, 360, "%.0f deg");
  checkbox("Face Direction (Init)", &e->face_direction);
  ImGui::SameLine();
  checkbox("Always", &e->face_direction_always);
  // Only the Constant mode becomes a slider in degrees; Random and Wave keep plain number drags.
  modifier_row("Angle", &e->mod_angle, &ed->edit_angle, 0.01f, ">###mod_angle", "angle_modifier", true);
  modifier_row("Angle +", &e->mod_angle_incr, &e->angle_incr, 0.01f, ">###mod_angle_inc", "angle_inc_modifier");
  ImGui::InputText("Death Effect", e->death_effect, sizeof e->death_effect);

  sprite_section(e);

  header("Position");
  ImGui::SliderFloat("Origin X", &e->image_origin_x, 0, 1);
  ImGui::SliderFloat("Origin Y", &e->image_origin_y, 0, 1);
  ImGui::InputFloat("Offset X", &e->screenspace_offset_x);
  ImGui::InputFloat("Offset Y", &e->screenspace_offset_y);
  ImGui::InputInt("Spawn Freeze", &e->spawn_freeze);
  ImGui::PushItemWidth(180);
  ImGui::InputInt("Depth", &e->depth);
  ImGui::PopItemWidth();
  ImGui::SameLine();
  checkbox("Auto", &e->auto_depth);

  header("Color");
  checkbox("Use Color 3", &e->use_color_3);
  ImGui::SliderFloat("Color 3 Start", &e->color_3_start, 0, 1);
  ImGui::ColorEdit4("Color 1", ed->edit_color_1);
  ImGui::ColorEdit4("Color 2", ed->edit_color_2);
  ImGui::ColorEdit4("Color 3", ed->edit_color_3);
  // An open tree node adds its own id, so the labels "Color 1" to "Color 3" can repeat those of
  // the colour editors above. TreePop belongs only to the open case.
  if (ImGui::TreeNode("Spawn Hue Shift")) {
    ImGui::PushItemWidth(225);
    hue_row("Color 1", &e->mod_hue_c1, ">###mod_hue_shift_c1", "hue_shift_c1_modifier");
    hue_row("Color 2", &e->mod_hue_c2, ">###mod_hue_shift_c2", "hue_shift_c2_modifier");
    hue_row("Color 3", &e->mod_hue_c3, ">###mod_hue_shift_c3", "hue_shift_c3_modifier");
    ImGui::PopItemWidth();
    ImGui::TreePop();
  }

  header("Noise");
  ImGui::PushItemWidth(151);
  ImGui::DragFloat("Frequency", &e->noise_frequency, 0.01f);
  ImGui::SameLine();
  checkbox("Preview", &ed->noise_preview);
  // The id after "###" keeps this apart from the "Speed" row under General, which shares the
  // window.
  ImGui::DragFloat("Speed###noise_speed", &e->noise_speed, 0.001f);
  ImGui::DragFloat("Position Amt", &e->noise_position_amount, 0.001f);
  ImGui::DragFloat("Rotation Amt", &e->noise_rotation_amount, 0.001f);
  ImGui::DragFloat("Size Amt", &e->noise_size_amount, 0.001f);
  ImGui::PopItemWidth();

  header("Gravity & Bounce");
  ImGui::PushItemWidth(200);
  ImGui::DragFloat("Gravity XY Amt", &e->grav_xy_amount, 0.001f);
  ImGui::SliderAngle("Gravity XY Dir", &ed->edit_grav_xy_direction, 0, 360, "%.0f deg");
  ImGui::DragFloat("Gravity Delay", &e->grav_delay, 0.1f);
  ImGui::DragFloat("Gravity Z", &e->gravity_z, 0.001f);
  ImGui::DragFloat("Initial Z Velocity", &e->velocity_z, 0.01f);
  checkbox("Bounces", &e->bounces);
  modifier_row("Bounce Decay", &e->mod_bounce_decay, &e->bounce_decay, 0.01f, ">###mod_bounce_decay",
               "bounce_decay_modifier");
  ImGui::SliderInt("Death On Bounce", &e->death_on_bounce, 0, 5);
  // The lowest float is -FLT_MAX; FLT_MIN is the smallest positive normal value and would put the
  // bound practically at zero.
  bound_row("X Min", &e->x_min, "MIN###x_min", -FLT_MAX);
  bound_row("X Max", &e->x_max, "MAX###x_max", FLT_MAX);
  bound_row("Y Min", &e->y_min, "MIN###y_min", -FLT_MAX);
  bound_row("Y Max", &e->y_max, "MAX###y_max", FLT_MAX);
  bound_row("Z Min", &e->z_min, "MIN###z_min", -FLT_MAX);
  bound_row("Z Max", &e->z_max, "MAX###z_max", FLT_MAX);
  ImGui::PopItemWidth();
  ImGui::Separator();
  ImGui::End();
}
