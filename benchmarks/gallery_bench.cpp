// One frame of the collectables gallery on the recording graphics backend:
// the twenty framed pictures (half of them found), the description panel of
// a found item and the texts around them, built, resolved and recorded into
// queue 3, which is emptied after each frame as the renderer does.
#include <benchmark/benchmark.h>

#include "draw/draw.h"
#include "harness.h"
#include "menus/gallery.h"
#include "menus/menus.h"
#include "render2d/render_list.h"
#include "shell/game_mode.h"
#include "state/game_state.h"

namespace {

void BM_GalleryFrame(benchmark::State& state) {
  static bool started = harness_start(HARNESS_RECORDING) && harness_finish_startup();
  if (!started) abort();
  s_game.found_collectables = 0x55555;  // every other memory
  gallery_open(-1);
  game_set_mode(GAME_MODE_GALLERY, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  s_gallery.cursor = 6;  // a found item: its description shows
  render_list_t* queue = render_queue_get(3);
  for (auto _ : state) {
    gallery_update();
    state.PauseTiming();
    render_list_clear(queue);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GalleryFrame);

}  // namespace
