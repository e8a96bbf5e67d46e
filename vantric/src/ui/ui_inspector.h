// The element tree's developer inspector over Dear ImGui: one tree node per
// element of the last completed frame (a leaf when it has no children; the
// children of a closed node are skipped); right-clicking a node opens a popup
// with the element as pushed and its resolved transform. Call it after
// ui_end, inside a Dear ImGui frame, while the developer overlay is on.
#pragma once

struct ui_ctx_t;

void ui_debug_window(ui_ctx_t* ctx);
