// The node array's small steps, inline for the document and the text reader,
// which makes tens of thousands of nodes in one read. Only json_doc.cpp and
// json_text.cpp include this; everyone else goes through data/json.h.
#pragma once

#include <string.h>

#include "data/json.h"

// The integer a float truncates to; NaN and values outside i64 give the lowest
// i64, as the processor's conversion does.
static inline i64 json_node_truncate(f32 value) {
  if (value >= -9223372036854775808.0f && value < 9223372036854775808.0f) return (i64)value;
  return INT64_MIN;
}

// Resets the slot `index` into an unattached node of `kind` (containers start empty).
static inline void json_node_reset(json_doc_t* doc, i32 index, u32 kind) {
  json_node_t* node = &doc->nodes[index];
  memset(node, 0, sizeof *node);
  node->index = index;
  node->next = node->prev = node->parent = -1;
  node->kind = kind;
  if (kind == JSON_OBJECT || kind == JSON_ARRAY) node->container = {0, -1, -1};
}

// json_doc_new_node, with the common case (no released node to reuse, room
// in the array) taken here.
static inline i32 json_node_new(json_doc_t* doc, u32 kind) {
  if (doc->free_head >= 0 || doc->used >= doc->capacity) return json_doc_new_node(doc, kind);
  const i32 index = doc->used++;
  doc->count++;
  json_node_reset(doc, index, kind);
  return index;
}

// Links the unattached `index` under the container `parent` directly after
// its child `sibling` (-1: as the first child). Nothing is checked.
static inline void json_node_link_after(json_doc_t* doc, i32 parent, i32 sibling, i32 index) {
  json_container_t* c = &doc->nodes[parent].container;
  json_node_t* node = &doc->nodes[index];
  const i32 next = sibling >= 0 ? doc->nodes[sibling].next : c->first;
  node->parent = parent;
  node->prev = sibling;
  node->next = next;
  if (sibling >= 0) {
    doc->nodes[sibling].next = index;
  } else {
    c->first = index;
  }
  if (next >= 0) {
    doc->nodes[next].prev = index;
  } else {
    c->last = index;
  }
  c->count++;
}

// Links the unattached `index` under the container `parent` as its last child.
static inline void json_node_append(json_doc_t* doc, i32 parent, i32 index) {
  json_container_t* c = &doc->nodes[parent].container;
  json_node_t* node = &doc->nodes[index];
  const i32 last = c->last;
  node->parent = parent;
  node->prev = last;
  node->next = -1;
  if (last >= 0) {
    doc->nodes[last].next = index;
  } else {
    c->first = index;
  }
  c->last = index;
  c->count++;
}

// Room for a text of `length` bytes and its NUL cut from the open text block;
// null when no block is open or it lacks the room.
static inline char* json_node_cut_text(json_doc_t* doc, i32 length) {
  if (!doc->text_next || doc->text_end - doc->text_next <= length) return nullptr;
  char* text = doc->text_next;
  doc->text_next += length + 1;
  doc->text_blocks->live++;
  return text;
}

// json_doc_alloc_text, with the cut from the open block taken here.
static inline char* json_node_alloc_text(json_doc_t* doc, i32 length) {
  char* text = json_node_cut_text(doc, length);
  return text ? text : json_doc_alloc_text(doc, length);
}
