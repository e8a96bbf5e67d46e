// JSON documents: a node tree on a private heap, a handle layer with typed
// getters, and the text reader and writer.
//
// A document keeps its nodes in one growable array and addresses them by
// index; node 0 is the root object. Everything it owns (its own record, the
// nodes, names, strings, and the temporary buffers of reading and writing)
// comes from a heap laid on one block that the creator sizes, so the block
// size is the document's whole memory budget. Indices stay valid while the
// array grows; node pointers do not survive an allocation.
//
//     json_ref_t settings = json_ref_create_default();
//     json_ref_set_float(settings, "volume", 0.8f);
//     json_doc_save_file(&settings, "settings.json");
//     ...
//     if (json_doc_load_file(&settings, "settings.json") == 0)
//       volume = json_ref_as_float(json_ref_at_key(settings, "volume"), 1.0f);
//     json_ref_destroy(&settings);
//
// The reader turns every number into a float, keeping a plain integer's exact
// value beside it (floats are exact only up to 2^24), drops null members and skips
// true, false and null array elements; it decodes the simple escapes of member
// strings but keeps a string with a \u escape exactly as written, and keeps
// array strings and member names as written. The writer prints a fixed
// tab-indented layout (no trailing line break) and escapes member strings
// only. Members are matched by the 32-bit hash of their name alone. Nothing
// here logs, and a document belongs to one thread at a time.
#pragma once

#include "core/allocator.h"
#include "core/types.h"

// ---- document -------------------------------------------------------------------

// Node kinds; 0 marks a released node.
enum : u32 {
  JSON_OBJECT = 1,
  JSON_ARRAY = 2,
  JSON_FLOAT = 3,
  JSON_INT = 4,
  JSON_STRING = 5,
  JSON_BOOL = 6,
};

enum {
  JSON_INITIAL_NODES = 32,              // the node array grows by half from here: 32, 48, 72, ...
  JSON_DEFAULT_BLOCK_SIZE = 32 * 1024,  // json_ref_create_default's block
  JSON_SAVE_BUFFER_SIZE = 1024 * 1024,  // the largest text json_doc_save_file writes
  JSON_MAX_DEPTH = 512,                 // deeper nesting is refused by the reader, which recurses per level
};

struct json_container_t {
  i32 count;  // direct children
  i32 first;  // -1 when empty
  i32 last;
};

// Both fields are always filled: a float keeps its value truncated toward zero
// as the integer (the lowest i64 when out of range), an int its value as a
// float. A number read from text that is a plain integer within i64 (no
// fraction, no exponent) keeps its exact value as the integer and its nearest
// float; the writer prints the integer whenever it converts exactly to the float.
struct json_number_t {
  i64 integer;
  f32 value;
};

struct json_string_t {
  i32 length;  // bytes, without the NUL
  char* text;  // NUL-terminated copy on the document heap
};

struct json_node_t {
  i32 index;  // own index
  i32 next;   // sibling links and parent, -1 for none; a released node's next links the free list
  i32 prev;
  i32 parent;
  u32 kind;
  u32 hash;    // hash_bytes(0, name) of a member, 0 when unnamed
  char* name;  // heap copy; null for array elements, the root, or when the copy could not be had
  union {
    json_container_t container;  // JSON_OBJECT, JSON_ARRAY
    json_number_t number;        // JSON_FLOAT, JSON_INT
    json_string_t string;        // JSON_STRING
    u8 boolean;                  // JSON_BOOL: 0 or 1
  };
};

// A block on the document heap that many names and strings are cut from (see
// json_doc_open_text); its texts follow this header.
struct json_text_block_t {
  json_text_block_t* next;
  char* end;
  i32 live;  // texts cut from it and not yet released
};

struct json_doc_t {
  allocator_t* allocator;  // supplied the block
  void* block;
  u32 block_size;
  heap_t* heap;                // on the whole block; this record lives on it
  allocator_t heap_allocator;  // over `heap`, for the reader's temporary buffers
  json_node_t* nodes;
  i32 capacity;
  i32 count;      // live nodes
  i32 used;       // slots ever used (high-water mark)
  i32 free_head;  // -1 when empty
  json_text_block_t* text_blocks;  // newest first; the first is open while text_next is set
  char* text_next;                 // the open block's free room, null when none is open
  char* text_end;
};

// A document on a fresh block of `block_size` bytes (alignment 8) from
// `allocator` (null: the default allocator), holding only an empty root.
// Null when the block cannot be had or is 1,024 bytes or less.
json_doc_t* json_doc_create(u32 block_size, allocator_t* allocator);

// Destroys the heap and returns the block to its allocator.
void json_doc_destroy(json_doc_t* doc);

// The live node at `index`, or null when out of range or released.
json_node_t* json_doc_node(const json_doc_t* doc, i32 index);

// A reset, unattached node with no kind (reused from the free list first), or
// -1 when the array cannot grow. The payload is the caller's to fill.
i32 json_doc_alloc_node(json_doc_t* doc);

// Releases a node and its subtree. Unless `inside_released_parent`, the node
// is first unlinked from its parent. Node 0 is never released.
void json_doc_free_node(json_doc_t* doc, i32 index, bool inside_released_parent);

// An unattached node of `kind` (containers start empty); -1 when the heap is full.
i32 json_doc_new_node(json_doc_t* doc, u32 kind);

// Unattached nodes; -1 when the heap is full.
i32 json_doc_new_int(json_doc_t* doc, i32 value);
i32 json_doc_new_float(json_doc_t* doc, f32 value);  // its integer: the value truncated toward zero
i32 json_doc_new_string(json_doc_t* doc, const char* text);
i32 json_doc_new_array(json_doc_t* doc);

// A NUL-terminated copy of `length` bytes of `text` (0: its own length) on
// the document heap, or null.
char* json_doc_strdup(json_doc_t* doc, const char* text, i32 length);

// Room for a text of `length` bytes and its NUL, for a node's name or string:
// cut from the open text block while it has the room, else taken from the
// heap on its own. Null when the heap is full.
char* json_doc_alloc_text(json_doc_t* doc, i32 length);

// Releases a text from json_doc_alloc_text (or json_doc_strdup); null is ignored.
void json_doc_free_text(json_doc_t* doc, char* text);

// Opens a text block of `size` bytes, so that a reader making many names and
// strings takes one allocation for all of them; a block goes back to the heap
// once every text cut from it is released. False, with nothing open, when the
// heap has no room for it. Closing gives back the room not cut.
bool json_doc_open_text(json_doc_t* doc, u64 size);
void json_doc_close_text(json_doc_t* doc);

// Attaches `node` under `name`, replacing the member of the same name hash in
// its place (the old subtree is released). Node or -1 (no document, name or
// node, node 0, or `object` not an object). When the name cannot be copied the
// member is attached without one.
i32 json_doc_object_set(json_doc_t* doc, i32 object, const char* name, i32 node);

// The same with a name of `length` bytes (no NUL needed) whose hash_bytes(0, ...)
// hash the caller already has.
i32 json_doc_object_set_name(json_doc_t* doc, i32 object, const char* name, i32 length, u32 hash, i32 node);

// A new member set as by json_doc_object_set; -1, with nothing created, when
// `object` is not an object or the heap is full. Floats store their integer
// value truncated toward zero.
i32 json_doc_object_set_bool(json_doc_t* doc, i32 object, const char* name, u8 value);
i32 json_doc_object_set_float(json_doc_t* doc, i32 object, const char* name, f32 value);
i32 json_doc_object_set_string(json_doc_t* doc, i32 object, const char* name, const char* text);
i32 json_doc_object_add_object(json_doc_t* doc, i32 object, const char* name);
i32 json_doc_object_add_array(json_doc_t* doc, i32 object, const char* name);

// The first member with the name's hash, or -1 (also when `object` is not an object).
i32 json_doc_object_get(const json_doc_t* doc, i32 object, const char* name);
i32 json_doc_object_get_hash(const json_doc_t* doc, i32 object, u32 hash);

// A new last element; -1, with nothing created, when `array` is not an array.
i32 json_doc_array_push_float(json_doc_t* doc, i32 array, f32 value);
i32 json_doc_array_add_object(json_doc_t* doc, i32 array);

// Inserts `node` before the child at `position` (negative: 0), or appends it
// when `position` is not below the child count. Node or -1.
i32 json_doc_array_insert(json_doc_t* doc, i32 array, i32 position, i32 node);

// Links `node` under the object or array `parent` directly after its child
// `sibling` (-1: as the first child). Node or -1.
i32 json_doc_insert_after(json_doc_t* doc, i32 parent, i32 sibling, i32 node);

// Grows the node array to at least `capacity` nodes; the capacity in force afterwards.
i32 json_doc_reserve(json_doc_t* doc, i32 capacity);

// ---- handles --------------------------------------------------------------------

// A document and a node index (-1: refers to nothing). A zeroed handle is a
// null document at node 0; every getter answers its default there.
struct json_ref_t {
  json_doc_t* doc;
  i32 node;
};

void json_ref_init(json_ref_t* ref);

// A holder: owns a new document on a block from the default allocator and
// refers to its root (a null document when creation fails).
json_ref_t json_ref_create_default();  // JSON_DEFAULT_BLOCK_SIZE bytes
json_ref_t json_ref_create(u32 block_size);

// Destroys the holder's document and zeroes the holder.
void json_ref_destroy(json_ref_t* holder);

// Drops every node: the holder refers to a new empty root on the same block.
void json_ref_clear(json_ref_t* holder);

// The member `name` of an object; node -1 when absent or `ref` is no object.
json_ref_t json_ref_at_key(json_ref_t ref, const char* name);

// The i-th child of an array or object (a negative i gives the first);
// node -1 when i is not below the child count.
json_ref_t json_ref_at_index(json_ref_t ref, i32 i);

// The child count of an object or array, else 0.
i32 json_ref_size(json_ref_t ref);

// The new member; node -1 when `ref` is not an object or the heap is full.
json_ref_t json_ref_set_bool(json_ref_t ref, const char* name, u8 value);
json_ref_t json_ref_set_string(json_ref_t ref, const char* name, const char* text);
json_ref_t json_ref_set_int(json_ref_t ref, const char* name, i32 value);
json_ref_t json_ref_set_float(json_ref_t ref, const char* name, f32 value);
json_ref_t json_ref_add_array(json_ref_t ref, const char* name);

// The member name, or null for node -1, the root, or an array element.
const char* json_ref_key(json_ref_t ref);

// The value, or the default for node -1 or another kind. as_int gives the low
// 32 bits of either number kind's integer value, as_float the f32 value of
// either; as_bool converts no numbers.
const char* json_ref_as_string(json_ref_t ref, const char* default_value);
i32 json_ref_as_int(json_ref_t ref, i32 default_value);
f32 json_ref_as_float(json_ref_t ref, f32 default_value);
u8 json_ref_as_bool(json_ref_t ref, u8 default_value);

// ---- text -----------------------------------------------------------------------

// Token kinds, as the tokenizer numbers them.
enum : i32 {
  JSON_TOKEN_OBJECT = 1,
  JSON_TOKEN_ARRAY = 2,
  JSON_TOKEN_STRING = 3,
  JSON_TOKEN_PRIMITIVE = 4,
};

// A string or primitive spans text[start, end) (a string without its quotes),
// a container its brackets. A member name is a string token whose first child
// is its value.
struct json_token_t {
  i32 kind;
  i32 start;
  i32 end;
  i32 size;    // direct children
  i32 parent;  // token index, -1 for none
};

// What json_parse fills: one block holding the token array. The text is the
// caller's, read in place: it must outlive the tokens.
struct json_token_doc_t {
  allocator_t* allocator;  // set by the caller; null: the default allocator
  void* block;
  const char* text;
  u32 length;  // bytes tokenized: the given length, or less at a NUL
  json_token_t* tokens;
  i32 count;
};

// Tokenizes `length` bytes of `text` (up to its first NUL) in one pass,
// releasing the block of an earlier parse. 0; -1 when the block (sized for as
// many tokens as the text has bytes) cannot be had; -2 when the text is
// malformed, nested deeper than JSON_MAX_DEPTH, empty or absent.
i32 json_parse(json_token_doc_t* tokens, const char* text, u32 length);

// Returns the block to the token document's allocator.
void json_token_doc_release(json_token_doc_t* tokens);

// Reads `length` bytes of `text` (0 or less: up to its first NUL) into the
// root, merging with its members. The top level must be an object, or a name
// followed by an object. 0; -1 when the text is rejected (nothing changes);
// 1 when the heap ran out part way (the nodes built so far stay).
i32 json_doc_parse(json_doc_t* doc, const char* text, i32 length);

// `text` with its escapes decoded, in a copy from the runtime heap (free it),
// when every escape is one of \" \/ \\ \b \f \n \r \t; else `text` itself.
const char* json_unescape(const char* text);

// Output of the writer. Once a piece does not fit, the rest is dropped:
// `overflowed` is set and the position stays at the capacity.
struct json_writer_t {
  char* buffer;
  i32 position;
  i32 capacity;
  i32 indent;  // tabs
  u8 overflowed;
};

// Writes the root into `buffer`. When the position ends below `capacity`, a
// NUL follows and the answer counts it; else the answer is the position (the
// text was cut, or exactly filled the buffer without its NUL).
i32 json_doc_write(const json_doc_t* doc, char* buffer, i32 capacity);

// Writes an object or array node and its subtree at the writer's indent;
// other kinds write nothing.
void json_doc_write_node(const json_doc_t* doc, json_writer_t* writer, i32 node);

// Load and save the holder's document root through the file system. A load
// answers json_doc_parse's result (-1 when the file cannot be read); a save
// answers 0, or -1 when the text does not fit in JSON_SAVE_BUFFER_SIZE bytes
// (the file is then not touched) or cannot be written whole.
i32 json_doc_load_file(json_ref_t* holder, const char* path);
i32 json_doc_save_file(json_ref_t* holder, const char* path);
