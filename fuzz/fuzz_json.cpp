// Feeds arbitrary bytes, as a JSON file behind an in-memory device, to the
// document loader with a small block, then writes the document back (whole,
// and into a buffer too small for it) and reads the text again. A read or
// write outside a buffer shows under AddressSanitizer. Whatever the input, a
// document read without failure must write a text that reads back with the
// same number of nodes, and from there on writing and reading must be stable.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../tests/support/memory_device.h"
#include "data/json.h"
#include "fs/fs.h"

static memory_device_t* s_fuzz_memory;

enum {
  FUZZ_SMALL_BLOCK = 64 * 1024,        // the document the input is read into
  FUZZ_LARGE_BLOCK = 4 * 1024 * 1024,  // re-reads: the written text may be several times longer
  FUZZ_TEXT_CAPACITY = 1024 * 1024,
};

static void fuzz_setup() {
  if (s_fuzz_memory) return;
  if (!fs_init()) abort();
  s_fuzz_memory = memory_device_create();
  if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
}

// The document's whole text, or an empty string when it did not fit.
static std::string fuzz_write(const json_doc_t* doc) {
  static std::vector<char> buffer(FUZZ_TEXT_CAPACITY);
  i32 n = json_doc_write(doc, buffer.data(), (i32)buffer.size());
  if (n <= 0 || n > (i32)buffer.size()) abort();
  if (buffer[(size_t)n - 1] != '\0') return std::string();
  return std::string(buffer.data(), (size_t)n - 1);
}

// True when a member lost its name because the heap could not copy it: such a
// document is written with empty names, which merge when read back.
static bool fuzz_lost_a_name(const json_doc_t* doc) {
  for (i32 i = 1; i < doc->used; ++i) {
    const json_node_t* parent = json_doc_node(doc, doc->nodes[i].parent);
    if (doc->nodes[i].kind != 0 && parent && parent->kind == JSON_OBJECT && !doc->nodes[i].name) return true;
  }
  return false;
}

// Reads `text` into a fresh large document; aborts when it does not read back.
static json_ref_t fuzz_reread(const std::string& text) {
  json_ref_t holder = json_ref_create(FUZZ_LARGE_BLOCK);
  if (json_doc_parse(holder.doc, text.c_str(), (i32)text.size()) != 0) abort();
  return holder;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  fuzz_setup();
  memory_device_add(s_fuzz_memory, "input.json", data, size, true);

  json_ref_t first = json_ref_create(FUZZ_SMALL_BLOCK);
  i32 result = json_doc_load_file(&first, "input.json");
  if (result < -1 || result > 1) abort();

  // A cut write into an exact-size buffer never passes it.
  if (size > 0) {
    i32 capacity = 1 + (i32)(data[0] % 64);
    char* small = (char*)malloc((size_t)capacity);
    if (json_doc_write(first.doc, small, capacity) > capacity) abort();
    free(small);
  }

  if (result == 0 && !fuzz_lost_a_name(first.doc)) {
    std::string text1 = fuzz_write(first.doc);
    if (!text1.empty()) {
      json_ref_t second = fuzz_reread(text1);
      if (second.doc->count != first.doc->count) abort();
      std::string text2 = fuzz_write(second.doc);
      json_ref_t third = fuzz_reread(text2);
      if (fuzz_write(third.doc) != text2) abort();
      json_ref_destroy(&third);
      json_ref_destroy(&second);
    }
  }
  json_ref_destroy(&first);
  return 0;
}
