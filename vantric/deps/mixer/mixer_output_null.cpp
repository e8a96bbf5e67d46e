// The null output: no device and no thread. Voices play silently as far as
// anyone hears, and whoever wants the samples (a test) calls engine::mix.
#include "mixer/mixer.h"

namespace mixer {

namespace {

int32_t null_start(engine*, uint32_t, uint32_t, uint32_t) { return RESULT_OK; }
void null_stop(engine*) {}

const output_ops_t s_null_output = {"null driver", OUTPUT_ID_NOSOUND, null_start, null_stop, nullptr, nullptr};

}  // namespace

const output_ops_t* output_null() { return &s_null_output; }

}  // namespace mixer
