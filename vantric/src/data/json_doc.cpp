// The JSON document: the node array on a heap laid on the creator's block,
// members and elements, and the handle layer over them.
#include <stdint.h>
#include <string.h>

#include "core/hash.h"
#include "data/json.h"
#include "data/json_nodes.h"

// ---- heap and nodes -----------------------------------------------------------------

static void* json_heap_alloc(void* user, i32 size, i32 alignment) {
  // The user pointer is the document itself, as json_doc_lay fills it into heap_allocator, so
  // blocks taken through that allocator count against the document's own block.
  json_doc_t* doc = (json_doc_t*)user;
  if (size < 0) return nullptr;
  // An alignment of 0 or less falls back to 8.
  return heap_alloc(doc->heap, (u64)size, (u64)(alignment > 0 ? alignment : 8));
}

static void json_heap_free(void* user, void* block) { heap_free(((json_doc_t*)user)->heap, block); }

// The bound is used, not capacity, because slots past the high-water mark have never been filled
// in. It takes a null document and any index, including -1, so callers can pass a failed lookup
// straight in.
json_node_t* json_doc_node(const json_doc_t* doc, i32 index) {
  if (!doc || index < 0 || index >= doc->used || doc->nodes[index].kind == 0) return nullptr;
  return &doc->nodes[index];
}

static json_node_t* json_container_of(const json_doc_t* doc, i32 index, u32 kind) {
  json_node_t* node = json_doc_node(doc, index);
  return node && node->kind == kind ? node : nullptr;
}

// Accepts null, so the result of json_doc_node can be tested directly.
static bool json_is_container(const json_node_t* node) {
  return node && (node->kind == JSON_OBJECT || node->kind == JSON_ARRAY);
}

// The old array is freed after the copy, so the heap must hold both for a moment: going from 32 to
// 48 nodes needs room for 48 more while the 32 are still there. Nodes link by index, so a plain
// memcpy keeps the tree intact, but every json_node_t pointer held by a caller goes stale. On
// failure the old array stays in force.
static bool json_grow(json_doc_t* doc, i32 capacity) {
  json_node_t* nodes = (json_node_t*)heap_alloc(doc->heap, (u64)capacity * sizeof(json_node_t), 8);
  if (!nodes) return false;
  memcpy(nodes, doc->nodes, (size_t)doc->used * sizeof(json_node_t));
  heap_free(doc->heap, doc->nodes);
  doc->nodes = nodes;
  doc->capacity = capacity;
  return true;
}

i32 json_doc_alloc_node(json_doc_t* doc) {
  if (!doc) return -1;
  i32 index;
  if (doc->free_head >= 0) {
    index = doc->free_head;
    // The free list runs through next, so it must be read before the reset below overwrites the
    // node.
    doc->free_head = doc->nodes[index].next;
  } else {
    if (doc->used >= doc->capacity) {
      // Computed in 64 bits so that the growth by half cannot overflow before it is checked
      // against INT32_MAX.
      i64 grown = (i64)doc->capacity + doc->capacity / 2;
      if (grown > INT32_MAX || !json_grow(doc, (i32)grown)) return -1;
    }
    index = doc->used++;
  }
  json_node_reset(doc, index, 0);
  doc->count++;
  return index;
}

// A node straight from json_doc_alloc_node has kind 0 and so counts as released for json_doc_node;
// the second reset gives it its kind and makes it visible to lookups.
i32 json_doc_new_node(json_doc_t* doc, u32 kind) {
  i32 index = json_doc_alloc_node(doc);
  if (index < 0) return -1;
  json_node_reset(doc, index, kind);
  return index;
}

// Recurses through the subtree, then unlinks the node if asked, then puts its slot on the free
// list. Indices below 1 are ignored, which protects the root.
void json_doc_free_node(json_doc_t* doc, i32 index, bool inside_released_parent) {
  json_node_t* node = index > 0 ? json_doc_node(doc, index) : nullptr;
  if (!node) return;
  if (json_is_container(node)) {
    for (i32 child = node->container.first; child >= 0;) {
      // Saved first, because releasing the child turns its next into a free list link.
      i32 next = doc->nodes[child].next;
      // The children skip unlinking: their parent and siblings are going too, so repairing those
      // links would be wasted work.
      json_doc_free_node(doc, child, true);
      child = next;
    }
  } else if (node->kind == JSON_STRING) {
    json_doc_free_text(doc, node->string.text);
  }
  // Must come before next and prev are overwritten below. With children 4, 7, 9, releasing 7 sets
  // the next of 4 to 9 and the prev of 9 to 4; releasing 4 instead moves the parent's first to 7.
  if (!inside_released_parent) {
    if (node->prev >= 0) doc->nodes[node->prev].next = node->next;
    if (node->next >= 0) doc->nodes[node->next].prev = node->prev;
    json_node_t* parent = json_doc_node(doc, node->parent);
    if (json_is_container(parent)) {
      if (parent->container.first == index) parent->container.first = node->next;
      if (parent->container.last == index) parent->container.last = node->prev;
      parent->container.count--;
    }
  }
  json_doc_free_text(doc, node->name);
  node->name = nullptr;
  node->prev = node->parent = -1;
  node->kind = 0;
  node->hash = 0;
  node->next = doc->free_head;
  doc->free_head = index;
  doc->count--;
}

// ---- creation -----------------------------------------------------------------------

// Lays the heap, the document record, the node array and the root on `block`.
static json_doc_t* json_doc_lay(void* block, u32 block_size, allocator_t* allocator) {
  // On failure the heap is torn down but the block is left alone; returning it to the allocator is
  // the caller's part, as json_doc_create and json_ref_clear do.
  heap_t* heap = heap_create(block, block_size);
  if (!heap) return nullptr;
  json_doc_t* doc = (json_doc_t*)heap_alloc(heap, sizeof(json_doc_t), 8);
  json_node_t* nodes = (json_node_t*)heap_alloc(heap, JSON_INITIAL_NODES * sizeof(json_node_t), 8);
  if (!doc || !nodes) {
    heap_destroy(heap);
    return nullptr;
  }
  *doc = {};
  doc->allocator = allocator;
  doc->block = block;
  doc->block_size = block_size;
  doc->heap = heap;
  doc->heap_allocator = {doc, json_heap_alloc, json_heap_free};
  doc->nodes = nodes;
  doc->capacity = JSON_INITIAL_NODES;
  // Needed before the first node is made: the cleared record holds 0 here, which
  // json_doc_alloc_node would take for a free slot.
  doc->free_head = -1;
  // With used at 0 and the free list empty, this node gets index 0, which is what makes it the
  // root.
  json_doc_new_node(doc, JSON_OBJECT);
  return doc;
}

json_doc_t* json_doc_create(u32 block_size, allocator_t* allocator) {
  allocator = allocator_or_default(allocator);
  // The allocator takes a signed 32-bit size, so a larger block size would turn negative in the
  // cast.
  if (block_size > INT32_MAX) return nullptr;
  void* block = allocator_alloc(allocator, (i32)block_size, 8);
  if (!block) return nullptr;
  json_doc_t* doc = json_doc_lay(block, block_size, allocator);
  if (!doc) allocator_free(allocator, block);
  return doc;
}

void json_doc_destroy(json_doc_t* doc) {
  if (!doc) return;
  // Copied out first, since the document record lies inside the block that is being given back.
  allocator_t* allocator = doc->allocator;
  void* block = doc->block;
  heap_destroy(doc->heap);
  allocator_free(allocator, block);
}

// A failed growth is not reported separately; the caller sees it as an answer below the capacity
// it asked for. It never shrinks the array.
i32 json_doc_reserve(json_doc_t* doc, i32 capacity) {
  if (!doc) return 0;
  if (capacity > doc->capacity) json_grow(doc, capacity);
  return doc->capacity;
}

char* json_doc_strdup(json_doc_t* doc, const char* text, i32 length) {
  if (!doc || !text || length < 0) return nullptr;
  size_t size = length ? (size_t)length : strlen(text);
  if (size > INT32_MAX) return nullptr;
  char* copy = json_doc_alloc_text(doc, (i32)size);
  if (!copy) return nullptr;
  memcpy(copy, text, size);
  copy[size] = '\0';
  return copy;
}

// ---- text blocks --------------------------------------------------------------------

char* json_doc_alloc_text(json_doc_t* doc, i32 length) {
  if (!doc || length < 0) return nullptr;
  char* text = json_node_cut_text(doc, length);
  // The length is widened before the NUL is added, so a length of INT32_MAX does not overflow.
  return text ? text : (char*)heap_alloc(doc->heap, (u64)length + 1, 1);
}

// A text does not record where it came from, so its address is compared with the range of each
// text block. One that falls in no block was a heap allocation of its own and is freed as such.
// The cost grows with the number of live blocks.
void json_doc_free_text(json_doc_t* doc, char* text) {
  if (!doc || !text) return;
  for (json_text_block_t** link = &doc->text_blocks; *link; link = &(*link)->next) {
    json_text_block_t* block = *link;
    if (text < (char*)(block + 1) || text >= block->end) continue;
    // The open block is kept even when its last text goes, because text_next still points into it
    // and more texts may be cut. json_doc_close_text frees it if it is still empty then.
    const bool open = block == doc->text_blocks && doc->text_next;
    if (--block->live == 0 && !open) {
      *link = block->next;
      heap_free(doc->heap, block);
    }
    return;
  }
  heap_free(doc->heap, text);
}

bool json_doc_open_text(json_doc_t* doc, u64 size) {
  // One block can be open at a time; a second open is refused until the first is closed.
  if (!doc || doc->text_next) return false;
  json_text_block_t* block = (json_text_block_t*)heap_alloc(doc->heap, sizeof(json_text_block_t) + size, 8);
  if (!block) return false;
  block->next = doc->text_blocks;
  block->end = (char*)(block + 1) + size;
  block->live = 0;
  doc->text_blocks = block;
  doc->text_next = (char*)(block + 1);
  doc->text_end = block->end;
  return true;
}

void json_doc_close_text(json_doc_t* doc) {
  if (!doc || !doc->text_next) return;
  json_text_block_t* block = doc->text_blocks;
  char* used = doc->text_next;
  doc->text_next = doc->text_end = nullptr;
  // With no live text left there will be no later release to free this block, so it has to go now.
  if (block->live == 0) {
    doc->text_blocks = block->next;
    heap_free(doc->heap, block);
    return;
  }
  // The kept size runs from the block header to the first uncut byte, so it includes the header:
  // with 40 bytes cut, the header plus 40.
  heap_shrink(doc->heap, block, (u64)(used - (char*)block));
  // The heap may hand the returned tail to something else, and json_doc_free_text would mistake an
  // address there for a text of this block if the end stayed where it was.
  block->end = used;
}

i32 json_doc_new_int(json_doc_t* doc, i32 value) {
  i32 index = json_doc_new_node(doc, JSON_INT);
  // The integer stays exact while the float may round: 16777217 is stored beside 16777216.0. The
  // node is reached through doc->nodes after the allocation, as that may have moved the array.
  if (index >= 0) doc->nodes[index].number = {value, (f32)value};
  return index;
}

i32 json_doc_new_float(json_doc_t* doc, f32 value) {
  i32 index = json_doc_new_node(doc, JSON_FLOAT);
  // For -2.7 the integer is -2.
  if (index >= 0) doc->nodes[index].number = {json_node_truncate(value), value};
  return index;
}

i32 json_doc_new_string(json_doc_t* doc, const char* text) {
  if (!text) return -1;
  size_t length = strlen(text);
  if (length > INT32_MAX) return -1;
  // The text is copied before the node is made, so a full heap at this step leaves no node behind;
  // if the node then fails, the copy is released.
  char* copy = json_doc_strdup(doc, text, (i32)length);
  if (!copy) return -1;
  i32 index = json_doc_new_node(doc, JSON_STRING);
  if (index < 0) {
    json_doc_free_text(doc, copy);
    return -1;
  }
  doc->nodes[index].string = {(i32)length, copy};
  return index;
}

i32 json_doc_new_array(json_doc_t* doc) { return json_doc_new_node(doc, JSON_ARRAY); }

// ---- links --------------------------------------------------------------------------

i32 json_doc_insert_after(json_doc_t* doc, i32 parent, i32 sibling, i32 node) {
  json_node_t* p = json_doc_node(doc, parent);
  // Node 0 is refused because the root must stay without a parent.
  if (!json_is_container(p) || node <= 0 || !json_doc_node(doc, node)) return -1;
  if (sibling >= 0) {
    json_node_t* s = json_doc_node(doc, sibling);
    // A sibling under another parent would splice two child lists together.
    if (!s || s->parent != parent) return -1;
  }
  json_node_link_after(doc, parent, sibling, node);
  return node;
}

// Finds the child now at the position and links after its predecessor. With children A, B, C,
// position 1 walks to B and links after A; position 0 finds a predecessor of -1, which links the
// node first; position 3 keeps the last child and appends.
i32 json_doc_array_insert(json_doc_t* doc, i32 array, i32 position, i32 node) {
  json_node_t* a = json_container_of(doc, array, JSON_ARRAY);
  if (!a || node <= 0 || !json_doc_node(doc, node)) return -1;
  if (position < 0) position = 0;
  i32 after = a->container.last;
  if (position < a->container.count) {
    i32 child = a->container.first;
    for (i32 i = 0; i < position; ++i) child = doc->nodes[child].next;
    after = doc->nodes[child].prev;
  }
  json_node_link_after(doc, array, after, node);
  return node;
}

// ---- objects ------------------------------------------------------------------------

i32 json_doc_object_get_hash(const json_doc_t* doc, i32 object, u32 hash) {
  const json_node_t* o = json_container_of(doc, object, JSON_OBJECT);
  if (!o) return -1;
  for (i32 child = o->container.first; child >= 0; child = doc->nodes[child].next) {
    if (doc->nodes[child].hash == hash) return child;
  }
  return -1;
}

i32 json_doc_object_get(const json_doc_t* doc, i32 object, const char* name) {
  if (!name) return -1;
  return json_doc_object_get_hash(doc, object, hash_bytes(0, name, (u32)strlen(name)));
}

i32 json_doc_object_set_name(json_doc_t* doc, i32 object, const char* name, i32 length, u32 hash, i32 node) {
  if (!doc || !name || length < 0 || node <= 0 || !json_container_of(doc, object, JSON_OBJECT)) return -1;
  json_node_t* n = json_doc_node(doc, node);
  if (!n) return -1;
  // Set whether or not the name copy below succeeds, so the member can still be found by its hash
  // when it has no name text.
  n->hash = hash;
  // A copy even of an empty name; made before the old name goes, as it may be `name`.
  char* copy = json_doc_alloc_text(doc, length);
  if (copy) {
    memcpy(copy, name, (size_t)length);
    copy[length] = '\0';
  }
  json_doc_free_text(doc, n->name);
  n->name = copy;

  // Looked up before linking, so an unattached node that already carries this hash does not find
  // itself.
  i32 old = json_doc_object_get_hash(doc, object, hash);
  if (old >= 0) {
    // The old member serves as the anchor for its position and so is released after the new one is
    // linked: a, b, c becomes a, b, new b, c and then a, new b, c.
    json_node_link_after(doc, object, old, node);
    json_doc_free_node(doc, old, false);
  } else {
    json_node_link_after(doc, object, doc->nodes[object].container.last, node);
  }
  return node;
}

i32 json_doc_object_set(json_doc_t* doc, i32 object, const char* name, i32 node) {
  if (!name) return -1;
  size_t length = strlen(name);
  if (length > INT32_MAX) return -1;
  return json_doc_object_set_name(doc, object, name, (i32)length, hash_bytes(0, name, (u32)length), node);
}

// A new node of `kind` for a member of `object`; -1, creating nothing, when
// `object` is not an object or no name is given.
static i32 json_new_member(json_doc_t* doc, i32 object, const char* name, u32 kind) {
  if (!name || !json_container_of(doc, object, JSON_OBJECT)) return -1;
  return json_doc_new_node(doc, kind);
}

// Attaches a filled member node, releasing it when that fails.
static i32 json_attach_member(json_doc_t* doc, i32 object, const char* name, i32 node) {
  // Passes on a failed creation, so the setters can hand over their node without checking it
  // first.
  if (node < 0) return -1;
  if (json_doc_object_set(doc, object, name, node) < 0) {
    // The node is linked nowhere at this point, so the release is told to skip unlinking.
    json_doc_free_node(doc, node, true);
    return -1;
  }
  return node;
}

i32 json_doc_object_set_bool(json_doc_t* doc, i32 object, const char* name, u8 value) {
  i32 node = json_new_member(doc, object, name, JSON_BOOL);
  // Any nonzero value is stored as 1.
  if (node >= 0) doc->nodes[node].boolean = value ? 1 : 0;
  return json_attach_member(doc, object, name, node);
}

i32 json_doc_object_set_float(json_doc_t* doc, i32 object, const char* name, f32 value) {
  i32 node = json_new_member(doc, object, name, JSON_FLOAT);
  if (node >= 0) doc->nodes[node].number = {json_node_truncate(value), value};
  return json_attach_member(doc, object, name, node);
}

i32 json_doc_object_set_string(json_doc_t* doc, i32 object, const char* name, const char* text) {
  // Checked before the text is copied, so a refused call takes nothing from the heap.
  if (!text || !name || !json_container_of(doc, object, JSON_OBJECT)) return -1;
  return json_attach_member(doc, object, name, json_doc_new_string(doc, text));
}

i32 json_doc_object_add_object(json_doc_t* doc, i32 object, const char* name) {
  return json_attach_member(doc, object, name, json_new_member(doc, object, name, JSON_OBJECT));
}

i32 json_doc_object_add_array(json_doc_t* doc, i32 object, const char* name) {
  return json_attach_member(doc, object, name, json_new_member(doc, object, name, JSON_ARRAY));
}

// ---- arrays -------------------------------------------------------------------------

// Appends a new node of `kind` to `array`; -1, creating nothing, when it is not an array.
static i32 json_append_new(json_doc_t* doc, i32 array, u32 kind) {
  json_node_t* a = json_container_of(doc, array, JSON_ARRAY);
  if (!a) return -1;
  i32 node = json_doc_new_node(doc, kind);
  // The last child is read through doc->nodes again, not through a, because creating the node may
  // have moved the array.
  if (node >= 0) json_node_link_after(doc, array, doc->nodes[array].container.last, node);
  return node;
}

i32 json_doc_array_push_float(json_doc_t* doc, i32 array, f32 value) {
  i32 node = json_append_new(doc, array, JSON_FLOAT);
  if (node >= 0) doc->nodes[node].number = {json_node_truncate(value), value};
  return node;
}

i32 json_doc_array_add_object(json_doc_t* doc, i32 array) { return json_append_new(doc, array, JSON_OBJECT); }

// ---- handles ------------------------------------------------------------------------

void json_ref_init(json_ref_t* ref) { *ref = {nullptr, 0}; }

json_ref_t json_ref_create(u32 block_size) { return {json_doc_create(block_size, nullptr), 0}; }

json_ref_t json_ref_create_default() { return json_ref_create(JSON_DEFAULT_BLOCK_SIZE); }

void json_ref_destroy(json_ref_t* holder) {
  // A null document is ignored there, so destroying a holder twice in a row does nothing the
  // second time.
  json_doc_destroy(holder->doc);
  json_ref_init(holder);
}

void json_ref_clear(json_ref_t* holder) {
  json_doc_t* doc = holder->doc;
  if (!doc) return;
  // These three live in the record on the heap that is about to be destroyed, and are needed to
  // lay a new document on the same block. Handles taken earlier must be fetched again, as their
  // nodes are gone.
  allocator_t* allocator = doc->allocator;
  void* block = doc->block;
  u32 block_size = doc->block_size;
  heap_destroy(doc->heap);
  holder->doc = json_doc_lay(block, block_size, allocator);
  holder->node = 0;
  // The holder is left with a null document in this case, on which the getters give their
  // defaults.
  if (!holder->doc) allocator_free(allocator, block);
}

json_ref_t json_ref_at_key(json_ref_t ref, const char* name) {
  // A missing member gives node -1, on which a further lookup also gives -1, so calls can be
  // nested without a check at each level.
  return {ref.doc, json_doc_object_get(ref.doc, ref.node, name)};
}

json_ref_t json_ref_at_index(json_ref_t ref, i32 i) {
  const json_node_t* node = json_doc_node(ref.doc, ref.node);
  // This also covers index 0 of an empty container. The walk below starts at the first child each
  // time, so visiting all children by index costs quadratic time.
  if (!json_is_container(node) || i >= node->container.count) return {ref.doc, -1};
  i32 child = node->container.first;
  for (i32 k = 0; k < i; ++k) child = ref.doc->nodes[child].next;
  return {ref.doc, child};
}

i32 json_ref_size(json_ref_t ref) {
  const json_node_t* node = json_doc_node(ref.doc, ref.node);
  return json_is_container(node) ? node->container.count : 0;
}

json_ref_t json_ref_set_bool(json_ref_t ref, const char* name, u8 value) {
  return {ref.doc, json_doc_object_set_bool(ref.doc, ref.node, name, value)};
}

json_ref_t json_ref_set_string(json_ref_t ref, const char* name, const char* text) {
  return {ref.doc, json_doc_object_set_string(ref.doc, ref.node, name, text)};
}

json_ref_t json_ref_set_int(json_ref_t ref, const char* name, i32 value) {
  // Built here rather than through a document setter, with both number fields filled as
  // json_doc_new_int does.
  i32 node = json_new_member(ref.doc, ref.node, name, JSON_INT);
  if (node >= 0) ref.doc->nodes[node].number = {value, (f32)value};
  return {ref.doc, json_attach_member(ref.doc, ref.node, name, node)};
}

json_ref_t json_ref_set_float(json_ref_t ref, const char* name, f32 value) {
  return {ref.doc, json_doc_object_set_float(ref.doc, ref.node, name, value)};
}

json_ref_t json_ref_add_array(json_ref_t ref, const char* name) {
  return {ref.doc, json_doc_object_add_array(ref.doc, ref.node, name)};
}

const char* json_ref_key(json_ref_t ref) {
  const json_node_t* node = json_doc_node(ref.doc, ref.node);
  // An unattached node has no parent either, so it gives null even if it carries a name.
  return node && node->parent >= 0 ? node->name : nullptr;
}

const char* json_ref_as_string(json_ref_t ref, const char* default_value) {
  const json_node_t* node = json_doc_node(ref.doc, ref.node);
  // The pointer leads into the document heap and is good until the node is released or replaced,
  // or the document is cleared or destroyed.
  return node && node->kind == JSON_STRING ? node->string.text : default_value;
}

i32 json_ref_as_int(json_ref_t ref, i32 default_value) {
  const json_node_t* node = json_doc_node(ref.doc, ref.node);
  if (!node || (node->kind != JSON_FLOAT && node->kind != JSON_INT)) return default_value;
  // Going through unsigned types keeps the low 32 bits: 4294967297 gives 1 and 3000000000 gives
  // -1294967296.
  return (i32)(u32)(u64)node->number.integer;
}

f32 json_ref_as_float(json_ref_t ref, f32 default_value) {
  const json_node_t* node = json_doc_node(ref.doc, ref.node);
  if (!node || (node->kind != JSON_FLOAT && node->kind != JSON_INT)) return default_value;
  return node->number.value;
}

u8 json_ref_as_bool(json_ref_t ref, u8 default_value) {
  const json_node_t* node = json_doc_node(ref.doc, ref.node);
  return node && node->kind == JSON_BOOL ? node->boolean : default_value;
}
