// The element tree's developer inspector, drawn with Dear ImGui into the
// window the caller has open (ImGui's default window when none is).
#include <imgui.h>
#include <stdio.h>

#include "ui/ui.h"
#include "ui/ui_inspector.h"

namespace {

constexpr f32 RAD_TO_DEG = 57.29577951f;

void show_pair(const char* label, vec2 v) { ImGui::Text("%s: [%4.2f, %4.2f]", label, v.x, v.y); }

void show_rotation(f32 radians) { ImGui::Text("rotation : [%2.2f] [%4.2f degrees]", radians, radians * RAD_TO_DEG); }

// The popup of one node: the element as pushed and its resolved transform.
void show_details(const ui_element_t* e, const ui_transform_t* t, i32 node, u32 depth) {
  char header[64];
  snprintf(header, sizeof header, "Element##%d-%u-header", node, depth);
  if (ImGui::CollapsingHeader(header)) {
    ImGui::Text("type     : %s", ui_kind_name(e->kind));
    show_pair("size     ", e->size);
    show_pair("position ", e->position);
    show_rotation(e->rotation);
    show_pair("scale    ", e->scale);
    show_pair("align    ", e->align);
    show_pair("anchor   ", e->anchor);
    show_pair("origin   ", e->origin);
    ImGui::Text("layer    : [%4d]", e->layer);
  }
  snprintf(header, sizeof header, "Draw##%d-%u-header", node, depth);
  if (ImGui::CollapsingHeader(header)) {
    ImGui::Text("type     : %s", ui_kind_name(t->kind));
    show_pair("size     ", t->size);
    show_pair("position ", t->position);
    show_rotation(t->rotation);
    show_pair("scale    ", t->world_scale);
    ImGui::Text("layer    : [%4d]", (i32)t->layer);
  }
}

}  // namespace

void ui_debug_window(ui_ctx_t* ctx) {
  u32 open = 0;  // levels of open nodes: elements of depth open + 1 are shown
  i32 node = 0;
  char label[64];
  for (u32 i = 1; i < ctx->count; ++i) {
    const ui_element_t* e = &ctx->elements[i];
    const u32 depth = e->depth;
    while (open >= depth) {
      ImGui::TreePop();
      open -= 1;
    }
    if (depth > open + 1) continue;  // inside a closed node
    const i32 number = node++;
    snprintf(label, sizeof label, "%s##%d-%u", ui_kind_name(e->kind), number, depth);
    const bool is_open = ImGui::TreeNodeEx(label, e->first_child < 0 ? ImGuiTreeNodeFlags_Leaf : 0);
    snprintf(label, sizeof label, "%s##%d-%u-popup", ui_kind_name(e->kind), number, depth);
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) ImGui::OpenPopup(label);
    if (ImGui::BeginPopup(label)) {
      show_details(e, &ctx->transforms[i], number, depth);
      ImGui::EndPopup();
    }
    if (is_open) open = depth;
  }
  while (open > 0) {
    ImGui::TreePop();
    open -= 1;
  }
}
