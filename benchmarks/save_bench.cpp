// The settings document's main-thread cost with the fullest document the game
// writes (four slots with the goals of 24 stages, 50 level times, a speed
// run's 24 splits, 38 CRT parameters, the arcade scores): one save (the
// document validated and written as text into the settings buffer; the file
// itself is written on the save-data worker) and one sign-in (the file's text
// parsed into a cleared document, validated, taken, and applied).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fullest_document.h"
#include "harness.h"
#include "save/settings.h"
#include "state/game_state.h"

namespace {

void start() {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
  static bool filled = false;
  if (!filled) {
    fullest_document_fill();
    filled = true;
  }
}

std::vector<char>& text_buffer() {
  static std::vector<char> text(SETTINGS_TEXT_CAPACITY);
  return text;
}

void BM_SaveFullestDocument(benchmark::State& state) {
  start();
  std::vector<char>& text = text_buffer();
  i32 n = 0;
  for (auto _ : state) {
    if (!settings_validate()) abort();
    n = json_doc_write(s_settings_doc, text.data(), (i32)text.size());
    benchmark::DoNotOptimize(text.data());
  }
  if (n <= 1 || n >= (i32)text.size()) abort();
  state.counters["text_bytes"] = (double)(n - 1);
  s_save_countdown = 0;
}
BENCHMARK(BM_SaveFullestDocument)->Unit(benchmark::kMicrosecond);

void BM_SignInFullestDocument(benchmark::State& state) {
  start();
  std::vector<char>& buffer = text_buffer();
  const i32 n = json_doc_write(s_settings_doc, buffer.data(), (i32)buffer.size());
  const std::string text(buffer.data(), (size_t)(n - 1));
  for (auto _ : state) {
    if (!settings_take(text.data(), (u32)text.size())) abort();
    settings_apply();
  }
  state.counters["nodes"] = (double)s_settings_doc->count;
  s_save_countdown = 0;
}
BENCHMARK(BM_SignInFullestDocument)->Unit(benchmark::kMicrosecond);

}  // namespace
