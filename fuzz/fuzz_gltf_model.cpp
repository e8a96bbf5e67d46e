// Feeds arbitrary bytes to the model cache: a little-endian u16 length, that
// many bytes of buffer file ("gltf/fuzz.bin"), then the payload of
// "gltf/fuzz.xbd" behind a valid head and checksum. A model the load accepts
// is then posed at a few frames, its nodes hidden and shown, placed on its
// nodes and its marked nodes parsed, so that each of them reads only inside
// payload and buffer (AddressSanitizer) with sound arithmetic
// (UndefinedBehaviorSanitizer).
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "../tests/support/memory_device.h"
#include "core/hash.h"
#include "data/xbd.h"
#include "fs/fs.h"
#include "vehicle/gltf_model.h"
#include "vehicle/mobj.h"
#include "vehicle/vehicle_state.h"

static memory_device_t* s_fuzz_memory;

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!s_fuzz_memory) {
    if (!fs_init()) abort();
    s_fuzz_memory = memory_device_create();
    if (fs_mount(&s_fuzz_memory->base, "mem", "/", FS_MOUNT_READ) != 0) abort();
  }
  if (size < 2 || size > 1 << 20) return 0;
  const size_t buffer_size = (size_t)(data[0] | data[1] << 8);
  if (buffer_size > size - 2) return 0;
  const u8* payload = data + 2 + buffer_size;
  const size_t payload_size = size - 2 - buffer_size;

  std::vector<u8> file(sizeof(xbd_header_t) + payload_size);
  xbd_header_t header = {GLTF_MODEL_TAG, hash_bytes(0, payload, (u32)payload_size)};
  memcpy(file.data(), &header, sizeof header);
  if (payload_size) memcpy(file.data() + sizeof header, payload, payload_size);
  memory_device_add(s_fuzz_memory, "gltf/fuzz.xbd", file.data(), file.size());
  memory_device_add(s_fuzz_memory, "gltf/fuzz.bin", data + 2, buffer_size);

  vehicle_state_init();
  gltf_model_cache_reset();
  const i32 model = gltf_model_load("fuzz", "backgrounds");
  const gltf_model_t* m = gltf_model_get(model);
  if (m && m->usable) {
    const u32 frames[] = {0, 1, m->nframes / 2, m->nframes - 1, m->nframes};
    const i32 slot = mobj_spawn(53, 0, 0, 0, 0, 4, 4, 4, 0);
    const i32 nodes = m->node_count < 64 ? m->node_count : 64;
    for (i32 n = -1; n <= nodes; ++n) {
      for (u32 f : frames) gltf_model_node_to_mobj(slot, m, n, f, {1, 2, 3}, {1, 1, 1});
      gltf_model_node_show(model, n, false);
      gltf_model_node_material(model, n);
      gltf_model_node_show(model, n, true);
    }
    const i32 placed = mobj_spawn(207, model, 0, 0, 0, 1, 1, 0, 0);
    s_mobj[placed].tx = s_mobj[placed].ty = s_mobj[placed].tz = 1;
    gltf_node_properties_parse(placed, model);
  }
  vehicle_models_free();
  return 0;
}
