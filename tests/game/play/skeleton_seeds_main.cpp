// The skeleton's fight in the amusement park played by one scripted pad
// player for each seed of a range, entered as the stage table's row enters it
// (normal difficulty, the game's draws where a fresh game starts them). It
// prints a line a seed: the end, the ticks and the lives lost; with --detail
// also the health the hero lost in each of the skeleton's forms and phases.
// The last line counts the wins.
//
//     skeleton_seeds FIRST LAST [--budget TICKS] [--detail]
//
// A run after another in one process starts from what the one before left
// (the frame count among it), so a seed gives the stage table's result only
// as the first of its process: for those, one seed a process,
//
//     seq 1 80 | xargs -P4 -I{} skeleton_seeds {} {}
//
// It is a measuring tool, not a test: nothing here passes or fails.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>

#include "bosses/boss_ossvek.h"
#include "enemies/enemies.h"
#include "harness.h"
#include "level/level_ids.h"
#include "players/players.h"
#include "scripted_player.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s FIRST LAST [--budget TICKS] [--detail]\n", argv[0]);
    return 2;
  }
  const int first = atoi(argv[1]), last = atoi(argv[2]);
  u32 budget = 100000;
  bool detail = false;
  for (int i = 3; i < argc; ++i) {
    if (!strcmp(argv[i], "--budget") && i + 1 < argc && atoi(argv[i + 1]) > 0) {
      budget = (u32)atoi(argv[++i]);
    } else if (!strcmp(argv[i], "--detail")) {
      detail = true;
    } else {
      fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (!harness_start(HARNESS_RECORDING) || !harness_finish_startup()) return 1;
  const i32 level = level_id_from_name("BRAWLER_LEVEL_AMUSEMENT_PARK");
  int wins = 0, runs = 0;
  for (int seed = first; seed <= last; ++seed) {
    scripted_stage_t s;
    if (!scripted_stage_enter(&s, level, 1, (u64)seed)) return 1;
    std::map<std::string, f32> lost;  // health lost, by the skeleton's form and phase
    f32 health = s_players[0].health;
    while (s.ticks < budget && scripted_stage_tick(&s) == SCRIPTED_RUNNING) {
      const f32 now = s_players[0].health;
      const enemy_t* e = boss_ossvek_find_main();
      if (now < health && e) {
        char key[32];
        snprintf(key, sizeof key, "form %u phase %d", e->actor.type - BOSS_OSSVEK_PHASE_1 + 1, e->phase);
        lost[key] += health - now;
      }
      health = now;
    }
    const bool won = s.end == SCRIPTED_RESULTS;
    wins += won;
    ++runs;
    printf("seed %d: %s after %u ticks, %d lives lost\n", seed,
           won ? "won" : s.end == SCRIPTED_GAME_OVER ? "lost" : "out of ticks", s.ticks, scripted_stage_lives_lost(&s));
    if (detail) {
      for (const auto& [key, amount] : lost) printf("  %s: %.0f health lost\n", key.c_str(), amount);
    }
    fflush(stdout);
    scripted_stage_leave(&s);
  }
  printf("won %d of %d\n", wins, runs);
  return 0;
}
