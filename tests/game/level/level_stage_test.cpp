// What a level file sets up beyond its fights: the background layers,
// foreground and lightning as recorded into the world queue, the placed
// props' hub rules and pickups, level start with its hero placement, and the
// level music.
#include <string>
#include <vector>

#include "core/hash.h"
#include "draw/draw.h"
#include "draw/draw_lookup.h"
#include "level/level_events.h"
#include "level_fixture.h"
#include "render2d/render_list.h"
#include "render2d/sprite_draw.h"
#include "render2d/sprite_file.h"
#include "sound/music.h"
#include "state/rewind.h"

namespace {

// `cmd` points into the world queue's own memory, so a record is good until the queue is cleared,
// which the next call of drawn() does.
struct recorded_t {
  u32 depth;
  u32 material;
  const sprite_cmd_t* cmd;
};

class LevelStage : public LevelFile {
 public:
  void SetUp() override {
    LevelFile::SetUp();
    world_ = render_queue_get(2);
    ASSERT_NE(world_, nullptr);
    // Taken after the base set-up, when the shipped types are in the table. TearDown puts the
    // count back, which drops the rows add_type appended so that later tests do not find them.
    shipped_types_ = s_prop_types.count;
  }
  void TearDown() override { s_prop_types.count = shipped_types_; }

  // The sprite commands level_draw_backgrounds adds to the world queue (the backdrop's rectangle left out).
  std::vector<recorded_t> drawn() {
    render_list_clear(world_);
    // Drawing is not free of effects: it also moves the layers that have a motion by one step, so
    // each call of drawn() counts as one frame.
    level_draw_backgrounds();
    std::vector<recorded_t> out;
    for (u32 i = 0; i < world_->count; ++i) {
      const u64 key = world_->keys[i];
      // The key's top 16 bits hold the depth inverted: depth 60000 is stored as 65535 - 60000 =
      // 5535.
      const u32 depth = 0xFFFF - (u32)(key >> 48);
      // The backdrop is recorded as a rectangle, so reading it through a sprite command pointer
      // would give nonsense. Its depth, 60100, tells it apart.
      if (depth == 60100) continue;
      // The command itself starts 8 bytes after the offset the key gives.
      out.push_back({depth, render_key_material(key), (const sprite_cmd_t*)(world_->data + render_key_offset(key) + 8)});
    }
    return out;
  }

  // A prop type named `name`, a copy of the shipped `from` with the given pickup flags.
  void add_type(const char* name, const char* from, u8 collectable = 0) {
    const i32 src = prop_type_find(from);
    ASSERT_GE(src, 0);
    // The whole row is copied first and then given its own name and flag. The other way round the
    // copy would overwrite both.
    prop_type_t* row = &s_prop_types.rows[s_prop_types.count++];
    *row = s_prop_types.rows[src];
    snprintf(row->name, sizeof row->name, "%s", name);
    row->collectable = collectable;
  }

  // Names come in the order the props were placed, which lets the tests compare whole lists.
  static std::vector<std::string> placed_names() {
    std::vector<std::string> names;
    s_prop_pool.walk([&](prop_t* p) { names.push_back(prop_type_of(p)->name); });
    return names;
  }

  render_list_t* world_ = nullptr;
  i32 shipped_types_ = 0;
};

// Each panel is 512 wide, so a layer of these three spans 1536.
const std::string k_panels = R"(["backgrounds/tutorial_00", "backgrounds/tutorial_01", "backgrounds/tutorial_02"])";

TEST_F(LevelStage, LayerZeroGivesTheStageItsWidthAndTheLastFixedLayerIsTheMain) {
  // Layers 0 and 1 are fixed and layer 2 scrolls. The main layer is therefore 1, neither the first
  // fixed one nor the last in the list.
  ASSERT_EQ(load(R"({"background": [{"sprites": )" + k_panels + R"(, "parallax": 0},
                                     {"sprites": ["nothing", "backgrounds/tutorial_far"], "parallax": 0},
                                     {"sprites": ["backgrounds/tutorial_far"], "parallax": 0.5}]})"),
            LEVEL_LOAD_OK);
  EXPECT_EQ(s_background.stage_width, 1536.0f);
  // The camera stops 240 short of the stage's end: 1536 - 240 = 1296.
  EXPECT_EQ(s_camera.max.x, 1296.0f);
  EXPECT_EQ(s_background.main_layer, 1);
  // The unknown name keeps its place as a null entry, so code that walks a layer's sprites has to
  // expect null among them.
  EXPECT_EQ(s_background.layers[1].sprites[0], nullptr) << "a name no bank holds";
  EXPECT_EQ(s_background.tint, 0xFFFFFFFFu);
  EXPECT_EQ(s_foreground.opacity, 255u);
}

TEST_F(LevelStage, LayersScrollByTheirParallax) {
  ASSERT_EQ(load(R"({"background": [{"sprites": ["backgrounds/tutorial_far"], "parallax": 0},
                                     {"sprites": ["backgrounds/tutorial_far"], "parallax": 1, "offset": {"x": 3, "y": 4}},
                                     {"sprites": ["backgrounds/tutorial_far"], "parallax": 0.5, "vertical_parallax": 1}]})"),
            LEVEL_LOAD_OK);
  // This is 400 right of and 10 below the point 240, 135 from which scrolling is measured. Layer 1
  // lands at 400 * 1 + 3 = 403, layer 2 at 400 * 0.5 = 200 and, with full vertical parallax, at y
  // 10.
  s_camera.view_pos = {640.0f, 145.0f};
  const std::vector<recorded_t> r = drawn();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].depth, 60000u);
  EXPECT_EQ(r[0].cmd->position.x, 0.0f) << "parallax 0 stays in the world";
  EXPECT_EQ(r[1].depth, 60010u);
  EXPECT_EQ(r[1].cmd->position.x, 403.0f) << "parallax 1 stays on the screen";
  // Without a vertical parallax the camera's 10 pixels down leave the layer at its own offset of
  // 4.
  EXPECT_EQ(r[1].cmd->position.y, 4.0f);
  EXPECT_EQ(r[2].cmd->position.x, 200.0f) << "parallax 0.5 moves at half the camera's speed";
  EXPECT_EQ(r[2].cmd->position.y, 10.0f);
  EXPECT_EQ(r[0].material, 1u);
}

// The "blow" event of brawler level 19 draws the main layer as one other
// sprite, and only there; the next level load draws the layer as loaded.
TEST_F(LevelStage, TheBlowEventReplacesTheMainLayersSpritesUntilTheNextLoad) {
  const std::string file = R"({"background": [{"sprites": ["backgrounds/tutorial_00", "backgrounds/tutorial_00"],
                                                "parallax": 0},
                                               {"sprites": ["backgrounds/tutorial_far"], "parallax": 0.5}]})";
  ASSERT_EQ(load(file), LEVEL_LOAD_OK);
  const sprite_t* blown = sprite_find_by_name("backgrounds/background_episode5_02b");
  const sprite_t* own = sprite_find_by_name("backgrounds/tutorial_00");
  const sprite_t* far = sprite_find_by_name("backgrounds/tutorial_far");
  ASSERT_TRUE(blown && own && far);
  const i32 level_before = s_game.brawler_level;
  struct row_t {
    i32 level;
    const char* text;
    const sprite_t* main;
  };
  // The order matters: a replacement lasts until the next load, so the two rows that must change
  // nothing, the wrong level and the wrong argument, have to run before the one that takes effect.
  const row_t rows[] = {{2, "blow(1)", own}, {19, "blow(2)", own}, {19, "blow(1)", blown}};
  for (const row_t& r : rows) {
    s_game.brawler_level = r.level;
    level_event_run_text(r.text);
    const std::vector<recorded_t> d = drawn();
    // Two sprites of the main layer and one of the far layer: the replacement changes what is
    // drawn in each place, not how many places there are.
    ASSERT_EQ(d.size(), 3u) << r.text;
    for (i32 i = 0; i < 2; ++i) EXPECT_EQ(d[i].cmd->rect_size.x, (f32)r.main->source_width) << r.level << r.text;
    EXPECT_EQ(d[2].cmd->rect_size.x, (f32)far->source_width) << "the far layer keeps its own";
    // The second sprite starts where the first one drawn ends, so the spacing must follow the
    // replacement's width and not that of the sprite it hides.
    EXPECT_EQ(d[1].cmd->position.x, (f32)r.main->source_width) << "the strip lays the sprites it draws side by side";
  }
  EXPECT_EQ(s_background.main_override, blown);
  // The level is still 19 here, so it is the load that ends the replacement and not a change of
  // level.
  ASSERT_EQ(load(file), LEVEL_LOAD_OK);
  EXPECT_EQ(s_background.main_override, nullptr) << "a level load draws the layer as loaded";
  s_game.brawler_level = level_before;
}

TEST_F(LevelStage, AMovingLayerWrapsAtItsFirstSpritesWidthAndAStillWaveDrawsPlainly) {
  // The offset starts two steps short of the 512 wrap. The first drawing moves it to 511, the
  // second to 512, which becomes 0.
  ASSERT_EQ(load(R"({"background": [{"sprites": ["backgrounds/tutorial_far", "backgrounds/tutorial_far"],
                                      "motion": {"x": 1}, "offset": {"x": 510},
                                      "wave": {"frequency": 2, "amount": 0}}]})"),
            LEVEL_LOAD_OK);
  std::vector<recorded_t> r = drawn();
  ASSERT_EQ(r.size(), 2u) << "a wave of amount 0 is drawn as plain sprites";
  EXPECT_EQ(r[1].cmd->position.x - r[0].cmd->position.x, 512.0f) << "side by side";
  EXPECT_EQ(s_background.layers[0].offset[0], 511.0f);
  drawn();
  EXPECT_EQ(s_background.layers[0].offset[0], 0.0f) << "wrapped at 512";
  // Set on the loaded layer by hand, so the amount is looked at on each drawing and not settled
  // when the file is read.
  s_background.layers[0].wave_amount = 3.0f;
  r = drawn();
  EXPECT_GT(r.size(), 2u) << "rippled: one strip per row";
}

TEST_F(LevelStage, TheLightningLiesBehindTheSecondFixedLayerOfTheFinalArenaOnly) {
  const std::string json = R"({"background": [{"sprites": ["backgrounds/tutorial_far"], "parallax": 0.5},
                                              {"sprites": ["backgrounds/tutorial_far"], "parallax": 0}]})";
  // The set-up leaves the canyon as the current level, so this first drawing shows the same layers
  // without lightning, two plain sprites.
  ASSERT_EQ(load(json), LEVEL_LOAD_OK);
  std::vector<recorded_t> r = drawn();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].material, 1u);
  // The level number is changed without a new load, so the choice is made while drawing. The fixed
  // layer is now drawn twice, plain at 60021 and additively last, with the lightning at 60020
  // recorded between them.
  s_game.brawler_level = 21;
  r = drawn();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[1].depth, 60021u);
  EXPECT_EQ(r[1].material, 1u);
  EXPECT_EQ(r[2].depth, 60020u);
  EXPECT_EQ(r[2].material, 23u);
  EXPECT_EQ(r[3].material, 3u) << "the layer itself drawn additively";
  // The two layers are still loaded, so the empty list comes from the level number alone.
  s_game.brawler_level = 7;
  r = drawn();
  EXPECT_TRUE(r.empty()) << "the rollercoaster draws its own";
}

TEST_F(LevelStage, TheForegroundCrossesTheScreenFasterByItsParallax) {
  ASSERT_EQ(load(R"({"foreground": {"parallax": 0.2, "sprites": [{"sprite": "backgrounds/tutorial_pillar",
                                     "position": {"x": 700, "y": 270}, "hflip": true}]}})"),
            LEVEL_LOAD_OK);
  // The camera is 500 right of its rest at 240, and 500 * 0.2 = 100 is taken from the pillar's
  // 700, which leaves 600.
  s_camera.view_pos = {740.0f, 135.0f};
  const std::vector<recorded_t> r = drawn();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].depth, 25000u);
  EXPECT_EQ(r[0].cmd->position.x, 600.0f) << "500 of camera movement took it 100 further";
  EXPECT_EQ(r[0].cmd->flip_x, 1);
  EXPECT_EQ(r[0].cmd->colour >> 24, 255u);
  s_foreground.opacity = 128;
  // The opacity ends up in the top byte of the colour. It is read at each drawing, so changing it
  // needs no new load.
  EXPECT_EQ(drawn()[0].cmd->colour >> 24, 128u);
}

TEST_F(LevelStage, HubLevelsLeaveOutTheUnfoundAndThePlayersOwnCivilians) {
  // The hub rules go by a type's name, so copies of the tires under these names are enough to test
  // them.
  for (const char* name : {"npc_mr_dovrel", "npc_tamsk", "npc_kellan", "npc_orsen", "npc_emrick", "npc_doran"}) {
    add_type(name, "tires");
  }
  // An empty entry is still a prop to place, and each name is listed once, so a name missing from
  // the result was left out by a rule.
  const std::string props = R"("props": {"npc_mr_dovrel": [{}], "npc_tamsk": [{}], "npc_kellan": [{}],
                                         "npc_orsen": [{}], "npc_emrick": [{}], "npc_doran": [{}]})";
  s_game.found_lost_npcs = 1u << 1;  // "npc_tamsk" found
  s_game.num_unlocked_vigilors = 6;
  // Colours 0 and 1 are taken by players, which removes "npc_kellan" and "npc_orsen".
  // "npc_mr_dovrel" goes because his bit is not among the found ones.
  join(0, PLAYER_DEVICE_KEYBOARD, 0);
  join(1, 0, 1);
  ASSERT_EQ(load("{\"level_hub\": true, " + props + "}"), LEVEL_LOAD_OK);
  EXPECT_EQ(placed_names(), (std::vector<std::string>{"npc_tamsk", "npc_emrick", "npc_doran"}));
  s_game.num_unlocked_vigilors = 5;
  ASSERT_EQ(load("{\"level_hub\": true, " + props + "}"), LEVEL_LOAD_OK);
  EXPECT_EQ(placed_names(), (std::vector<std::string>{"npc_tamsk", "npc_emrick"})) << "green still locked";
  s_game.brawler_level = 26;
  // Still with five unlocked, the count that kept "npc_doran" out one load earlier. He is last in
  // the file, so he has to be last in the list.
  ASSERT_EQ(load("{\"level_hub\": true, " + props + "}"), LEVEL_LOAD_OK);
  EXPECT_EQ(placed_names().back(), "npc_doran") << "the fourth bar hub places him all the same";
  ASSERT_EQ(load("{" + props + "}"), LEVEL_LOAD_OK);
  EXPECT_EQ(placed_names().size(), 6u) << "not a hub: everyone listed";
}

TEST_F(LevelStage, CollectedPickupsStandGreyAndTheLevelCountsWhatItHolds) {
  add_type("collectable_pickup", "pickup_health_1", 1);
  s_game.progress = 2;
  // Cleared first so that the totals checked below come from this load alone.
  s_game.level_contents[2] = level_contents_t{};
  // Bit 4 marks collectable type 4 as found. Type 5 stays unfound to give the ordinary look for
  // comparison.
  s_game.found_collectables = 1u << 4;
  ASSERT_EQ(load(R"({"props": {"collectable_pickup": [{"collectable_type": 4}, {"collectable_type": 5},
                                                      {"collectable_type": 20}],
                               "crate_00": [{"spawn": {"override_spawn": true, "food": 1, "coins": 2, "lost_npc": true,
                                                       "lost_npc_type": 3}},
                                            {"spawn": {"override_spawn": false, "food": 9}}]}})"),
            LEVEL_LOAD_OK);
  std::vector<prop_t*> p;
  s_prop_pool.walk([&](prop_t* x) { p.push_back(x); });
  // Five props are listed and type 20 is dropped, so the crates follow at indexes 2 and 3.
  ASSERT_EQ(p.size(), 4u) << "the collectable outside 0 to 19 is taken away";
  EXPECT_EQ(p[0]->collectable_type, 4);
  EXPECT_EQ(p[0]->actor.material, 17u) << "already found: grey";
  EXPECT_EQ(p[0]->actor.colour >> 24, 128u);
  EXPECT_NE(p[1]->actor.material, 17u);
  // The level counts what it holds whether found or not: bits 4 and 5 give 16 + 32 = 48. The
  // dropped type 20 leaves no bit.
  EXPECT_EQ(s_game.level_contents[2].collectables, (1u << 4) | (1u << 5));
  EXPECT_EQ(p[2]->drop_food, 1);
  EXPECT_EQ(p[2]->drop_coins, 2);
  EXPECT_EQ(s_game.level_contents[2].lost_npcs, 1u << 3);
  const prop_type_t* crate = prop_type_of(p[3]);
  // The second crate asks for 9 food with the override off, so that number has to be ignored.
  EXPECT_EQ(p[3]->drop_food, crate->food_spawned_on_death) << "no override keeps the type's drops";
}

TEST_F(LevelStage, LevelStartPlacesTwoPlayersAndFillsUpWithHeroesOfTheFreeColours) {
  // Six positions 20 apart let each hero's x tell its slot: slot 4 belongs at 100 + 4 * 20 = 180.
  write_level(2, R"({"players": {"enabled": true, "spawn_type": 3, "positions": [
      {"x": 100, "z": 200}, {"x": 120, "z": 210}, {"x": 140, "z": 220}, {"x": 160, "z": 230},
      {"x": 180, "z": 240}, {"x": 200, "z": 250}]}})");
  players_reset();
  join(0, PLAYER_DEVICE_KEYBOARD, 1);
  join(1, 0, 3);
  // Five colours are unlocked, so two players leave room for three more heroes and one of the six
  // slots stays empty.
  s_game.num_unlocked_vigilors = 5;
  s_game.progress_max = 9;
  brawler_level_start(2);
  EXPECT_EQ(s_game.brawler_level, 2);
  EXPECT_GE(s_game.progress_max, 9) << "the furthest story index never decreases";
  EXPECT_EQ(s_game.gravity, 0.4f);
  ASSERT_EQ(s_hero_pool.count, 5u);
  std::vector<u32> colours;
  for (i32 slot = 0; slot < 6; ++slot) {
    const hero_t* h = s_hero_pool.lookup(s_players[slot].hero);
    // The slot without a hero looks up to null and is skipped, so it adds no colour to the list.
    if (!h) continue;
    EXPECT_EQ(h->actor.pos.x, 100.0f + 20.0f * (f32)slot) << "slot " << slot << " at its own position";
    colours.push_back(s_players[slot].colour);
  }
  // Of colours 0 to 4 the players hold 1 and 3. The rest, 0, 2 and 4, go to slots 2, 3 and 4 in
  // rising order.
  EXPECT_EQ(colours, (std::vector<u32>{1, 3, 0, 2, 4})) << "the players' colours, then the three lowest free";
  EXPECT_EQ(s_players[2].device, PLAYER_DEVICE_COMPUTER);
}

TEST_F(LevelStage, TheModeEntryPlacesSpawnTypeThreeAndTakesTheEntryCheckpoint) {
  write_level(2, R"({"background": [{"sprites": ["backgrounds/tutorial_00", "backgrounds/tutorial_01"]}],
      "players": {"enabled": true, "spawn_type": 3, "positions": [
      {"x": 100, "z": 200}, {"x": 120, "z": 210}, {"x": 140, "z": 220}, {"x": 160, "z": 230},
      {"x": 180, "z": 240}, {"x": 200, "z": 250}]}})");
  // The set-up already sets the mode to the brawler, so the game goes to the title first to make
  // the switch below a real entry from another mode.
  game_set_mode(GAME_MODE_TITLE, 0, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  players_reset();
  join(0, PLAYER_DEVICE_KEYBOARD, 2);
  join(1, 0, 0);
  s_game.num_unlocked_vigilors = 5;
  // Switched off beforehand so that the 1 found below can be put down to the entry.
  s_snapshots_on = 0;
  game_set_mode(GAME_MODE_BRAWLER, 2, TRANSITION_INSTANT, 0);
  harness_ticks(1);
  ASSERT_EQ(s_game.mode, GAME_MODE_BRAWLER);
  EXPECT_EQ(s_hero_pool.count, 5u);
  const hero_t* first = s_hero_pool.lookup(s_players[0].hero);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->actor.pos.x, 100.0f);
  EXPECT_EQ(s_snapshots_on, 1) << "the level-entry checkpoint";
}

TEST_F(LevelStage, LevelStartPlacesNobodyWithoutSpawnTypeThreeOrWithARefusedFile) {
  write_level(2, R"({"players": {"enabled": true, "spawn_type": 0}})");
  players_reset();
  join(0, PLAYER_DEVICE_KEYBOARD, 0);
  brawler_level_start(2);
  EXPECT_EQ(s_hero_pool.count, 0u);
  // The players block now asks for spawn type 3, but the text breaks off in the waves. The refusal
  // covers the whole file, so the readable part places nobody either.
  write_level(2, R"({"players": {"enabled": true, "spawn_type": 3}, "waves": )");
  brawler_level_start(2);
  EXPECT_EQ(s_hero_pool.count, 0u);
  EXPECT_TRUE(s_level.return_to_menu);
}

TEST_F(LevelStage, TheCombatTrainingAlwaysPlaysItsOwnMusic) {
  // Starting from silence shows that the call below began the music and that it was not left over
  // from an earlier test.
  music_stop();
  level_music_play(GAME_MODE_BRAWLER, LEVEL_BRAWLER_TUTORIAL);
  EXPECT_TRUE(music_is_playing());
  const u32 playing = s_music.name_hash;
  EXPECT_NE(playing, 0u);
  level_music_play(GAME_MODE_BRAWLER, LEVEL_BRAWLER_TUTORIAL);
  // The same hash shows that the track is unchanged after the second request.
  EXPECT_EQ(s_music.name_hash, playing) << "the same music again keeps running";
  // Level 0 is not looked up by name: the current story level's record
  // decides, and the canyon's music is none the sound table holds.
  s_game.progress = 2;
  level_music_play(GAME_MODE_BRAWLER, 0);
  // Asking for music that cannot be found stops the track that was playing and does not let it run
  // on.
  EXPECT_FALSE(music_is_playing());
  // The training's music must start again from silence, with the story index still at 2, so its
  // choice does not depend on the story's progress.
  level_music_play(GAME_MODE_BRAWLER, LEVEL_BRAWLER_TUTORIAL);
  EXPECT_TRUE(music_is_playing());
}

}  // namespace
