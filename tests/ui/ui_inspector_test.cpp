// The element tree's inspector in a Dear ImGui context of the test's own
// (no rendering): which nodes it shows as the tree opens, and the popup a
// right click opens.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stdlib.h>

#include "core/allocator.h"
#include "ui/ui.h"
#include "ui/ui_inspector.h"

namespace {

void* test_alloc(size_t size, void*) { return malloc(size); }
void test_free(void* block, void*) { free(block); }

class UiInspector : public testing::Test {
 protected:
  void SetUp() override {
    // The context is the test's own, on the runtime heap (not the debug UI's heap).
    ImGui::SetAllocatorFunctions(test_alloc, test_free, nullptr);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {400, 400};
    io.DeltaTime = 1.0f / 60;
    io.IniFilename = nullptr;
    unsigned char* pixels;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ui_ctx_desc_t desc = {};
    desc.size = {100, 100};
    ui_ = ui_create(&desc);
    // root -> group (quad, text -> sprite), group
    ui_begin(ui_);
    ui_push(ui_, nullptr, UI_KIND_GROUP);
    ui_children_begin(ui_);
    ui_push(ui_, nullptr, UI_KIND_QUAD);
    ui_push(ui_, nullptr, UI_KIND_TEXT);
    ui_children_begin(ui_);
    ui_push(ui_, nullptr, UI_KIND_SPRITE);
    ui_children_end(ui_);
    ui_children_end(ui_);
    ui_push(ui_, nullptr, UI_KIND_GROUP);
    ui_end(ui_);
  }
  void TearDown() override {
    ImGui::DestroyContext();
    allocator_free(nullptr, ui_);
  }

  // One ImGui frame with the inspector in a window; returns the lines it took.
  // `before` runs inside the window first.
  i32 frame(void (*before)() = nullptr) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({400, 400});
    ImGui::Begin("inspector");
    if (before) before();
    const f32 top = ImGui::GetCursorPosY();
    ui_debug_window(ui_);
    const f32 lines = (ImGui::GetCursorPosY() - top) / ImGui::GetTextLineHeightWithSpacing();
    ImGui::End();
    ImGui::EndFrame();
    return (i32)(lines + 0.5f);
  }

  ui_ctx_t* ui_ = nullptr;
};

TEST_F(UiInspector, ShowsTheChildrenOfOpenNodesOnly) {
  EXPECT_EQ(frame(), 2);  // both groups, closed
  // Open the first group: its two children appear, the text still closed.
  EXPECT_EQ(frame([] { ImGui::GetStateStorage()->SetInt(ImGui::GetID("group##0-1"), 1); }), 4);
  // Open the text too (its node number is 2, inside the group's ID scope).
  EXPECT_EQ(frame([] {
              ImGui::PushID("group##0-1");
              ImGui::GetStateStorage()->SetInt(ImGui::GetID("text##2-2"), 1);
              ImGui::PopID();
            }),
            5);
  // Every tree push was popped again: the window's ID stack is back to its own.
  EXPECT_EQ(frame(), 5);
}

TEST_F(UiInspector, RightClickOpensTheNodesPopup) {
  frame();
  ImGuiIO& io = ImGui::GetIO();
  const ImGuiStyle& style = ImGui::GetStyle();
  // Over the first node's label.
  io.MousePos = {style.WindowPadding.x + 30, ImGui::GetFrameHeight() + style.WindowPadding.y + 4};
  frame();
  io.MouseDown[1] = true;
  frame();
  io.MouseDown[1] = false;
  frame();
  ImGuiContext* g = ImGui::GetCurrentContext();
  ASSERT_EQ(g->OpenPopupStack.Size, 1);
  EXPECT_TRUE(g->OpenPopupStack[0].Window != nullptr);
}

}  // namespace
