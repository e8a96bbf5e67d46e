// The particle effect editor in the running game: F10 and Ctrl+F through the
// harness's keys, the emitter list, saving and the "Overwrite?" question, the
// working copies and Sync, and the call snippet.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <string.h>

#include <filesystem>
#include <set>
#include <string>

#include "game_common/particle_effect_format.h"
#include "harness.h"
#include "input/input.h"
#include "particle_fixtures.h"
#include "particles/particle_editor.h"

namespace {

// Function keys are numbered in a row from F1 and letters from A, so F10 is nine past F1 and F is
// five past A.
constexpr u32 k_f10 = INPUT_KEY_F1 + 9;
constexpr u32 k_f = INPUT_KEY_A + 5;

class ParticleEditor : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(particle_test_start()); }

  // Holds the key for one tick and leaves it up for another, so a second press of the same key
  // counts as new and not as the first still held.
  static void press(u32 key) {
    harness_key(key, true);
    harness_ticks(1);
    harness_key(key, false);
    harness_ticks(1);
  }

  // The editor shown, with the demo effect loaded by its first tick.
  static void show() {
    press(k_f10);
    // A failed ASSERT returns from this helper only; the calling test still goes on to its own
    // checks.
    ASSERT_TRUE(s_particle_editor.shown);
  }

  // The editor's list holds handles, so each call looks the set up in the pool again and gives
  // null once the handle no longer resolves. The index is not checked against num_emitters.
  static particle_emitter_t* emitter(i32 i) { return particle_emitter_get(s_particle_editor.emitters[i]); }

  // Finds a name by exact match and gives its place in the list, the same numbering that
  // selected_file and loaded_file use; -1 when the name is not listed.
  static i32 file_index(const char* name) {
    for (i32 i = 0; i < s_particle_editor.files.count; ++i) {
      if (strcmp(s_particle_editor.files.names[i], name) == 0) return i;
    }
    return -1;
  }

  // A window that ImGui has never seen also gives false, so only a true result proves that the
  // window exists.
  static bool collapsed(const char* window) {
    ImGuiWindow* w = ImGui::FindWindowByName(window);
    return w && w->Collapsed;
  }
};

TEST_F(ParticleEditor, F10ShowsTheDemoEffectAndASecondPressClearsTheParticles) {
  show();
  particle_editor_t* ed = &s_particle_editor;
  EXPECT_STREQ(ed->effect_name, "demo");
  EXPECT_EQ(ed->loaded_file, file_index("demo"));
  EXPECT_EQ(ed->x, 240.0f);
  EXPECT_EQ(ed->y, 135.0f);
  ASSERT_EQ(ed->num_emitters, 2);
  harness_ticks(30);
  // Each particle records the handle of the set that emitted it, so membership in this set
  // separates the editor's particles from those of other effects.
  std::set<u32> editor_sets(ed->emitters, ed->emitters + ed->num_emitters);
  std::vector<particle_t*> before = live_particles();
  ASSERT_FALSE(before.empty());
  u32 from_editor = 0;
  for (particle_t* p : before) from_editor += editor_sets.count(p->emitter);
  EXPECT_GT(from_editor, 0u);

  // Handle words are kept because particle_get can still be asked about them after the particles
  // are gone; the pointers themselves would not show whether a particle lives.
  std::vector<u32> handles;
  for (particle_t* p : before) handles.push_back(p->handle_word);
  // Not press(): the checks come straight after the tick that hides the editor, without the
  // further tick that press() runs for the release.
  harness_key(k_f10, true);
  harness_ticks(1);
  harness_key(k_f10, false);
  EXPECT_FALSE(ed->shown);
  for (u32 h : handles) EXPECT_FALSE(particle_get(h)) << "a particle of before the hiding lives on";
  EXPECT_EQ(ed->num_emitters, 2) << "the editor's sets stay and keep emitting";
  EXPECT_TRUE(emitter(0));
}

TEST_F(ParticleEditor, LeftCtrlFFoldsAndUnfoldsBothWindowsRightCtrlDoesNothing) {
  show();
  EXPECT_FALSE(collapsed("EFFECT EDITOR"));
  // Left Ctrl stays down across both presses, and each F flips the fold: the first collapses the
  // two windows, the second opens them again.
  harness_key(INPUT_KEY_LEFT_CTRL, true);
  press(k_f);
  EXPECT_TRUE(collapsed("EFFECT EDITOR"));
  EXPECT_TRUE(collapsed("PARTICLE EDITOR"));
  press(k_f);
  EXPECT_FALSE(collapsed("EFFECT EDITOR"));
  EXPECT_FALSE(collapsed("PARTICLE EDITOR"));
  harness_key(INPUT_KEY_LEFT_CTRL, false);

  harness_key(INPUT_KEY_RIGHT_CTRL, true);
  press(k_f);
  harness_key(INPUT_KEY_RIGHT_CTRL, false);
  EXPECT_FALSE(collapsed("EFFECT EDITOR"));
  // The editor's own fold state is checked beside the window, since a Right Ctrl press that
  // counted could change it before the window showed anything.
  EXPECT_EQ(s_particle_editor.fold_next, 1);
}

TEST_F(ParticleEditor, TheEmitterListKeepsOneToEightAndAltAddCopiesTheSelected) {
  show();
  particle_editor_t* ed = &s_particle_editor;
  particle_editor_new_effect();
  harness_ticks(1);
  ASSERT_EQ(ed->num_emitters, 1);
  // Kept so that the refused delete is seen to leave this very set alive, and not a new one put in
  // its place to hold the count at one.
  const u32 only = ed->emitters[0];
  particle_editor_delete_emitter(0);
  EXPECT_EQ(ed->num_emitters, 1);
  EXPECT_TRUE(particle_emitter_get(only));

  // Speed and name are moved off the defaults, so a true copy can be told from a fresh set.
  emitter(0)->speed = 4.5f;
  strcpy(emitter(0)->emitter_name, "source");
  particle_editor_add_emitter(true);
  ASSERT_EQ(ed->num_emitters, 2);
  EXPECT_EQ(ed->selected_emitter, 1);
  particle_emitter_t copy = *emitter(0);
  // The handle is the one member that must differ between the two sets. With it made equal, memcmp
  // covers every other byte of the set, so a member added later is checked too.
  copy.handle_word = emitter(1)->handle_word;
  EXPECT_EQ(memcmp(&copy, emitter(1), sizeof copy), 0);

  // Without the copy flag the new set has default values, whatever the emitters before it hold.
  particle_editor_add_emitter(false);
  EXPECT_STREQ(emitter(2)->emitter_name, "untitled");
  EXPECT_EQ(emitter(2)->speed, 1.0f);
  while (ed->num_emitters < 8) particle_editor_add_emitter(false);
  // The pool is counted as well as the list: an add refused at eight must not leave behind an
  // allocated set that no list entry refers to.
  const u32 live = particle_emitters_live_count();
  particle_editor_add_emitter(false);
  EXPECT_EQ(ed->num_emitters, 8);
  EXPECT_EQ(particle_emitters_live_count(), live);

  // The selection stands on the last entry when that entry goes, so it has to step back from 7 to
  // 6, the new last index. The live count falling by one shows that the set is freed, not just
  // dropped from the list.
  particle_editor_select(7);
  particle_editor_delete_emitter(7);
  EXPECT_EQ(ed->num_emitters, 7);
  EXPECT_EQ(ed->selected_emitter, 6);
  EXPECT_EQ(particle_emitters_live_count(), live - 1);
}

TEST_F(ParticleEditor, SaveAsksBeforeOverwritingAnotherLoadedEffectsFile) {
  show();
  particle_editor_t* ed = &s_particle_editor;
  // New Effect before each save means no effect is loaded, so both files are written without a
  // question.
  for (const char* name : {"a", "b"}) {
    particle_editor_new_effect();
    strcpy(ed->effect_name, name);
    EXPECT_EQ(particle_editor_save(), PARTICLE_SAVE_WRITTEN) << name;
  }
  // The file b exists by now, yet this save does not ask. An existing file is not enough to raise
  // the question; an effect loaded under another name is needed too, as in the next step.
  particle_editor_new_effect();
  strcpy(ed->effect_name, "b");
  EXPECT_EQ(particle_editor_save(), PARTICLE_SAVE_WRITTEN) << "after New Effect nothing is loaded";

  ASSERT_GE(file_index("a"), 0);
  particle_editor_load(file_index("a"));
  EXPECT_STREQ(ed->loaded_name, "a");
  strcpy(ed->effect_name, "b");
  EXPECT_EQ(particle_editor_save(), PARTICLE_SAVE_ASKS);
  EXPECT_TRUE(ed->overwrite_open);
  // The save only sets overwrite_open; the popup itself is opened when the next tick draws the
  // windows.
  harness_ticks(1);
  // With AnyPopupId ImGui ignores the given name, whose id would depend on the window current at
  // the call, and reports any popup open at this level.
  EXPECT_TRUE(ImGui::IsPopupOpen("Overwrite?", ImGuiPopupFlags_AnyPopupId));
  // Confirming performs the write that the question held back and makes b the loaded name, which
  // is why the plain save that follows no longer asks.
  EXPECT_EQ(particle_editor_overwrite_ok(), PARTICLE_SAVE_WRITTEN);
  EXPECT_STREQ(ed->loaded_name, "b");
  EXPECT_EQ(ed->selected_file, file_index("b"));
  EXPECT_EQ(particle_editor_save(), PARTICLE_SAVE_WRITTEN) << "b is the loaded name now";
}

TEST_F(ParticleEditor, AFailedOrRefusedSaveShowsWhyAndChangesNothing) {
  show();
  particle_editor_t* ed = &s_particle_editor;
  // A climb out of the folder, a subfolder and an empty name are turned down for the name itself
  // (REFUSED); FAILED is the result for a good name that cannot be written.
  const char* names[] = {"../escape", "sub/dir", ""};
  for (const char* name : names) {
    strcpy(ed->effect_name, name);
    EXPECT_EQ(particle_editor_save(), PARTICLE_SAVE_REFUSED) << name;
    EXPECT_TRUE(ed->status_failed);
    EXPECT_NE(strstr(ed->status, "Save refused"), nullptr);
  }
  // A folder where the file would go (another test may have made it already).
  const std::string blocked = harness_save_folder() + "/editor/particles/blocked.json";
  // Creates the parent folders as well and accepts a folder that exists already. Opening a
  // directory as a file to write fails, so the save gets past the name check and breaks at the
  // write.
  std::filesystem::create_directories(blocked);
  ASSERT_TRUE(std::filesystem::is_directory(blocked));
  strcpy(ed->effect_name, "blocked");
  const std::string loaded = ed->loaded_name;
  const i32 selected = ed->selected_file;
  EXPECT_EQ(particle_editor_save(), PARTICLE_SAVE_FAILED);
  EXPECT_STREQ(ed->status, "Save failed: editor/particles/blocked.json");
  EXPECT_EQ(ed->loaded_name, loaded);
  EXPECT_EQ(ed->selected_file, selected);
  harness_ticks(1);
  EXPECT_TRUE(ed->status_failed) << "shown until the next save";
  strcpy(ed->effect_name, "unblocked");
  EXPECT_EQ(particle_editor_save(), PARTICLE_SAVE_WRITTEN);
  EXPECT_FALSE(ed->status_failed);
}

TEST_F(ParticleEditor, WorkingCopiesFollowTheSelectionAndSyncKeepsScalesEqual) {
  show();
  particle_editor_t* ed = &s_particle_editor;
  ASSERT_EQ(ed->num_emitters, 2);
  // The tick after a selection copies the set into the edit_ fields. Colours become fractions with
  // red in the lowest byte and alpha in the highest; the direction goes from degrees to radians,
  // so 90 becomes about 1.5708.
  for (i32 k = 0; k < 2; ++k) {
    particle_editor_select(k);
    harness_ticks(1);
    const particle_emitter_t* e = emitter(k);
    EXPECT_EQ(ed->last_seen_emitter, ed->emitters[k]);
    EXPECT_FLOAT_EQ(ed->edit_color_1[0], (f32)(e->color_1 & 255) / 255.0f) << k;
    EXPECT_FLOAT_EQ(ed->edit_color_1[3], (f32)(e->color_1 >> 24) / 255.0f) << k;
    EXPECT_NEAR(ed->edit_direction, e->direction * 0.017453292f, 1e-5f) << k;
    EXPECT_EQ(ed->edit_scale_x1, e->scale_x1) << k;
  }
  particle_emitter_t* e = emitter(1);
  // With Sync on, an edit of x is carried to y before both are written to the set: 0.7 typed into
  // x1 alone ends up in all four values within one tick.
  e->editor_scale_1_sync = 1;
  ed->edit_scale_x1 = 0.7f;
  harness_ticks(1);
  EXPECT_EQ(ed->edit_scale_y1, 0.7f);
  EXPECT_EQ(e->scale_x1, 0.7f);
  EXPECT_EQ(e->scale_y1, 0.7f);
  // With Sync off only the edited axis may change, so x2 is remembered from before the edit.
  e->editor_scale_2_sync = 0;
  const f32 x2 = e->scale_x2;
  ed->edit_scale_y2 = 2.5f;
  harness_ticks(1);
  EXPECT_EQ(e->scale_x2, x2);
  EXPECT_EQ(e->scale_y2, 2.5f);

  ed->edit_color_2[1] = 0.5f;  // a working copy, written back at the end of the tick
  harness_ticks(1);
  // The fraction is scaled and cut, not rounded: 0.5 * 255 = 127.5 is stored as 127. Green is the
  // second lowest byte, hence the shift by 8.
  EXPECT_EQ(e->color_2 >> 8 & 255, 127u);
}

TEST_F(ParticleEditor, TheSnippetIsTheCallCodeForTheEffectsName) {
  char snippet[PARTICLE_EDITOR_SNIPPET_CAPACITY];
  particle_editor_build_snippet("sparks", snippet, sizeof snippet);
  // The comparison is exact down to the \r\n line ends and tabs; the effect's name lands between
  // the quotes of the spawn_particle_effect call.
  const char* expected =
      "// particle effect\r\n// initialize the effect once\r\n// configure options\r\n"
      "particle_options_t particle_options;\r\nparticle_options_set_defaults(&particle_options);\r\n"
      "particle_options.render_queue = RQ_GAME;\r\nparticle_options.x = x;\r\nparticle_options.y = y;\r\n"
      "particle_options.z = z;\r\nuint32_t man_handle = spawn_particle_effect(\"sparks\", &particle_options);\r\n\r\n"
      "// use the following to update the position later (if necessary)\r\n"
      "particle_man_t* particle_man = get_particle_manager(man_handle);\r\nif (particle_man)\r\n{\r\n"
      "\tparticle_man->options.x = x;\r\n\tparticle_man->options.y = y;\r\n\tparticle_man->options.z = z;\r\n"
      "}\r\n\r\n// destroy the instance to stop the effect\r\n"
      "// particle_man_t* particle_man = get_particle_manager(man_handle);\r\n"
      "// if (particle_man) destroy_particle_man(particle_man);\r\n";
  EXPECT_STREQ(snippet, expected);

  show();
  particle_editor_build_snippet(s_particle_editor.effect_name, snippet, sizeof snippet);
  EXPECT_STREQ(s_particle_editor.snippet, snippet) << "built every tick for the effect's name";
}

TEST_F(ParticleEditor, AHarnessRunSavesAnEffectThatTheLoadListOffers) {
  show();
  particle_editor_t* ed = &s_particle_editor;
  harness_ticks(10);
  particle_editor_burst();
  // The flag is read before any tick runs, so it shows what the burst call itself sets on every
  // emitter of the list.
  for (i32 i = 0; i < ed->num_emitters; ++i) EXPECT_TRUE(emitter(i)->burst);
  harness_ticks(1);
  // A third emitter beside the demo's two makes the saved effect differ in count from the demo, so
  // the 3 after loading cannot come from that.
  particle_editor_add_emitter(false);
  harness_ticks(5);
  EXPECT_EQ(ed->num_emitters, 3);
  strcpy(ed->effect_name, "harness_fx");
  ASSERT_EQ(particle_editor_save(), PARTICLE_SAVE_WRITTEN);
  EXPECT_EQ(ed->selected_file, file_index("harness_fx"));

  // A new start lists it, and loading it gives the three emitters back.
  particle_editor_init();
  ed->shown = 1;
  const i32 index = file_index("harness_fx");
  ASSERT_GE(index, 0);
  // Picking a row in the list amounts to this assignment: the next tick finds selected_file
  // different from loaded_file and loads the file.
  ed->selected_file = index;
  harness_ticks(1);
  EXPECT_EQ(ed->loaded_file, index);
  EXPECT_STREQ(ed->effect_name, "harness_fx");
  EXPECT_EQ(ed->num_emitters, 3);
}

TEST_F(ParticleEditor, TheSpriteRowsKeepImageNameAndBlendModeTogether) {
  show();
  particle_emitter_t* e = emitter(0);
  // In bank 2, with the baked animation off, the image number leads: the tick copies the row's
  // sprite name into sprite_name. Blend modes are clamped in the same tick, -5 up to 0 and 99 down
  // to the last material.
  e->use_bake_anim = 0;
  e->sprite_bank = 2;
  e->image = 11;  // the "Smoke" row
  e->custom_blend_mode = 1;
  e->blend_mode = -5;
  harness_ticks(1);
  EXPECT_STREQ(e->sprite_name, "particle_smoke");
  EXPECT_EQ(e->blend_mode, 0);
  e->blend_mode = 99;  // no such material
  harness_ticks(1);
  EXPECT_EQ(e->blend_mode, (i32)PARTICLE_MATERIAL_LAST);

  // In bank 0 the name leads instead: it is looked up and the image set from the result, -1 when
  // no sprite has that name.
  e->sprite_bank = 0;
  strcpy(e->sprite_name, "no_such_sprite");
  harness_ticks(1);
  EXPECT_EQ(e->image, -1);
  e->sprite_bank = 2;
  e->image = 40;  // past the rows: the name stays
  harness_ticks(1);
  EXPECT_STREQ(e->sprite_name, "no_such_sprite");
}

TEST_F(ParticleEditor, HandlesLeftByAPoolResetLeaveTheList) {
  show();
  particle_editor_t* ed = &s_particle_editor;
  // Selecting the second entry gives the selection something to fall back from once the list is
  // empty.
  particle_editor_select(1);
  // The reset frees the sets behind the editor's back, so its list holds dead handles until the
  // next tick drops them. Adding to the emptied list must then work as usual.
  particles_reset();
  harness_ticks(1);
  EXPECT_EQ(ed->num_emitters, 0);
  EXPECT_EQ(ed->selected_emitter, 0);
  particle_editor_add_emitter(false);
  harness_ticks(1);
  EXPECT_EQ(ed->num_emitters, 1);
  EXPECT_TRUE(emitter(0));
}

}  // namespace
