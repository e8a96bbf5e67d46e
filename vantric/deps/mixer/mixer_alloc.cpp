// The library's two allocation hooks and the operators that route `new` of its
// classes through them.
#include "mixer/mixer.h"

#include <stdlib.h>

namespace mixer {

namespace {

void* default_alloc(size_t size, void*) { return malloc(size); }
void default_free(void* ptr, void*) { ::free(ptr); }

struct hooks_t {
  alloc_fn alloc = default_alloc;
  free_fn free = default_free;
  void* user = nullptr;
};

hooks_t s_hooks;

}  // namespace

void set_alloc_hooks(alloc_fn alloc, free_fn free, void* user) {
  if (!alloc || !free) {
    s_hooks = hooks_t{};
    return;
  }
  s_hooks.alloc = alloc;
  s_hooks.free = free;
  s_hooks.user = user;
}

void* mem_alloc(size_t size) { return s_hooks.alloc(size ? size : 1, s_hooks.user); }

void mem_free(void* ptr) {
  if (ptr) s_hooks.free(ptr, s_hooks.user);
}

void* hooked_new::operator new(size_t size) noexcept { return mem_alloc(size); }
void hooked_new::operator delete(void* ptr) noexcept { mem_free(ptr); }

}  // namespace mixer
