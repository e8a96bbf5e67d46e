// How the cutscene player reads a step's keys: a missing key, or one whose
// value has the wrong kind, counts as absent.
#pragma once

#include "core/types.h"
#include "data/json.h"

static inline json_ref_t cutscene_key(json_ref_t object, const char* name) {
  if (object.node < 0) return object;
  return json_ref_at_key(object, name);
}

static inline u32 cutscene_kind(json_ref_t ref) {
  if (!ref.doc || ref.node < 0) return 0;
  const json_node_t* node = json_doc_node(ref.doc, ref.node);
  return node ? node->kind : 0;
}

static inline bool cutscene_is_number(json_ref_t ref) {
  return cutscene_kind(ref) == JSON_INT || cutscene_kind(ref) == JSON_FLOAT;
}

static inline bool cutscene_bool_key(json_ref_t step, const char* name) {
  json_ref_t v = cutscene_key(step, name);
  return cutscene_kind(v) == JSON_BOOL && json_ref_as_bool(v, 0);
}

// Present only as a string; null otherwise.
static inline const char* cutscene_string_key(json_ref_t step, const char* name) {
  json_ref_t v = cutscene_key(step, name);
  return cutscene_kind(v) == JSON_STRING ? json_ref_as_string(v, nullptr) : nullptr;
}

// A number's integer part, truncated toward zero; `otherwise` for another kind
// or for a number no i32 holds.
static inline i32 cutscene_int_key(json_ref_t object, const char* name, i32 otherwise) {
  json_ref_t v = cutscene_key(object, name);
  if (cutscene_kind(v) == JSON_INT) return json_ref_as_int(v, otherwise);
  if (cutscene_kind(v) == JSON_FLOAT) {
    f32 f = json_ref_as_float(v, 0.0f);
    if (f != f || f >= 2147483647.0f || f <= -2147483648.0f) return otherwise;
    return (i32)f;
  }
  return otherwise;
}

static inline f32 cutscene_float_key(json_ref_t object, const char* name) {
  json_ref_t v = cutscene_key(object, name);
  return cutscene_is_number(v) ? json_ref_as_float(v, 0.0f) : 0.0f;
}
