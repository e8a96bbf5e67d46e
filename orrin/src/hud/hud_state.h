// The HUD's state block: the sprites it looked up, what the player frames
// show of each slot, the frame row's own position and size, the boss health
// bar and the found notice. Whether the HUD shows at all is
// `s_hud_view.shown`, which mode entry sets. One instance in static storage,
// part of the whole game state and streamed field by field.
#pragma once

#include "core/types.h"
#include "math/vec2.h"
#include "players/players.h"
#include "state/state_stream.h"

struct sprite_t;
struct ui_ctx_t;

enum : i32 {
  HUD_FRAMES_FEW = 5,      // frames while five heroes are unlocked
  HUD_FRAMES_MANY = 6,     // frames once the sixth hero is unlocked
  // The HUD's section of the whole-state stream: the HUD's own 411, the game time, speed-run splits and
  // flag, and the mash prompt's 136 last.
  HUD_STREAM_BYTES = 411 + 4 + 24 * 4 + 1 + 136,
  HUD_QUEUE = 3,           // every HUD draw but the stage-time overlay's
  HUD_OVERLAY_QUEUE = 9,
  HUD_MATERIAL = 1,        // sprites with alpha
  HUD_MATERIAL_FLASH = 12, // a solid colour: the boss bar's hit flash
  HUD_FONT_LIVES = 3,
  HUD_FONT_HINTS = 10,
  HUD_FONT_NOTICE_TITLE = 11,
  HUD_BOSS_BAR_WIDTH = 125,
  HUD_NOTICE_MEMORIES = 20,
  HUD_NOTICE_ARCADE_PARTS = 3,
  HUD_NOTICE_PERSONS = 4,
};

// The boss health bar: its sprites, where it sits and its hit flash.
struct hud_boss_bar_t {
  sprite_t* bar;
  sprite_t* cap_left;
  sprite_t* cap_right;
  sprite_t* inv_bar;  // the look while the boss cannot be hurt
  sprite_t* inv_cap_left;
  sprite_t* inv_cap_right;
  sprite_t* name;  // the current boss's name plate
  sprite_t* plate_frame;
  sprite_t* plate_frame_cap;
  f32 y;         // 240 after a reset
  i32 boss_id;   // the boss whose sprites are loaded; -1 after a reset
  i32 flash;     // remaining ticks of the hit flash
};

// The found notice: a panel that slides in from the left below the frames.
struct hud_found_notice_t {
  sprite_t* slider;  // "hud/slider_box" for memories and arcade parts, "hud/slider" for persons
  vec2 pos;          // the panel's top-left; recomputed every tick
  vec2 target;       // where it shows; x from the texts' widths every tick
  vec2 start;        // where it hides: (-width of the panel at the last reset, 65)
  i32 icon_anim;     // the icon's animation (memories and arcade parts)
  u32 state;         // HUD_NOTICE_*
  u32 ticks;         // ticks in the state
  u32 kind;          // 0 memory, 1 arcade part, 2 person
  i32 index;         // within the kind's table
  u8 active;
};

enum : u32 {
  HUD_NOTICE_IDLE = 0,
  HUD_NOTICE_SLIDING_IN = 1,  // 30 ticks
  HUD_NOTICE_HOLDING = 2,     // 90 ticks
  HUD_NOTICE_SLIDING_OUT = 3, // 90 ticks
};

struct hud_state_t {
  // Looked up by hud_init: a missing name leaves null and draws nothing.
  sprite_t* portrait_sprites[PLAYER_COLOUR_COUNT];  // "hud/pframe_00".. by hero colour
  sprite_t* health_sprites[PLAYER_COLOUR_COUNT];    // one health segment by hero colour
  sprite_t* special_sprite;                         // the super meter bar
  sprite_t* special_full_sprite;                    // kept in saved states, never drawn
  sprite_t* special_glow_sprite;                    // glow behind a full super meter
  sprite_t* join_sprite;                            // the join plate
  sprite_t* combo_label_sprite;                     // drawn by the heroes' combo counter
  sprite_t* combo_digit_sprites[10];
  sprite_t* score_digit_sprites[10];
  sprite_t* lives_sprites[3];  // the lives count 0, 1, 2
  i32 go_anim;                 // "hud_go", -1 when missing
  u32 go_anim_length;          // in ticks; 0 when missing

  i32 go_ticks;                          // ticks the go arrow still shows
  u32 go_anim_tick;                      // tick of the go animation
  f32 shown_health[PLAYER_COUNT];        // displayed health, eased towards the slot's
  f32 shown_super[PLAYER_COUNT];         // displayed super meter, eased towards the slot's
  i32 slot_mark[PLAYER_COUNT];           // -1 after every reset; nothing reads it
  i32 activation_frame[PLAYER_COUNT];    // 0-7, the portrait frame's activation
  i32 select_ticks[PLAYER_COUNT];        // ticks a joining slot spent in the colour selection
  i32 lives_flash[PLAYER_COUNT];         // remaining ticks of the lives-left flash
  f32 y;                                 // frame row offset: 7 shown, -30 hidden
  i32 hud_frame_count;                   // 5 or 6
  i32 slide_state;                       // the hub slide: 0-3
  i32 slide_ticks;
  u32 shown_ticks;                       // ticks the HUD has been visible; it first acts on the second
  u8 hub_mode;                           // a hub stage: the row slides away while nobody is choosing

  hud_boss_bar_t boss;
  hud_found_notice_t notice;
  ui_ctx_t* overlay_ui;  // the stage-time overlay's elements, queue 9; not streamed
};

extern hud_state_t s_hud;

// The next colour from `colour` in direction `step` (+1 or -1), wrapping over
// the unlocked heroes, that no joined slot other than `slot` plays; `step` 0
// keeps `colour` unless a joined slot plays it. Gives up after six steps.
i32 hud_free_colour(i32 slot, i32 colour, i32 step);

// The colour of hero colour `colour` (red in the low byte); red outside 0-5.
u32 hud_hero_colour(i32 colour);

// The HUD's section of the whole-state stream, the button-mash prompt's record at its end; a read refuses a frame count
// other than 5 or 6, a slide or notice state outside 0-3, a notice kind
// outside 0-2 or an index outside its kind's table, an activation frame
// outside 0-7 or a go arrow's tick past its animation; unknown sprites read
// as null. The go arrow's tick travels because its animation's tags run level
// events (its sound among them): a machine that loads a state plays them on
// the frames every other machine does.
void hud_globals_serialize(state_stream_t* s);

// The health segments slot `slot`'s frame shows: one per ten displayed
// health, at least one while the slot's health is above 0.
i32 hud_health_segments(i32 slot);

// The hub slide's states.
enum : i32 {
  HUD_SLIDE_SHOWN = 0,
  HUD_SLIDE_OUT = 1,  // waits 120 ticks, then moves up over 20
  HUD_SLIDE_HIDDEN = 2,
  HUD_SLIDE_IN = 3,   // moves down over 20 ticks
};

// Clears the HUD fields of one slot: its mark to -1, its counters and meters to 0.
void hud_slot_clear(i32 slot);

// The frame's left edge and the join plate's for slot `slot`.
i32 hud_frame_left(i32 slot);
i32 hud_join_left(i32 slot);

// A rich text of the HUD: font slot, position, box, pivot, alignments (x 0
// left, 1 centre, 2 right; y 0 top, 1 centre, 2 bottom), wrapping, colour
// and depth; snapping and markup on. Nothing for an empty font slot.
struct hud_text_t {
  u32 font;
  vec2 at, box, pivot;
  u8 align_x, align_y, wrap;
  i32 line_height;  // 0: the font's
};
void hud_text(const hud_text_t& style, const char* text, u32 colour, u16 depth, f32 scale = 1.0f);

// The parts of the HUD's update after the frames' own: the found notice (its
// motion, panel, texts and icon) and the boss bar's and notice's resets.
void hud_found_notice_update();
void hud_found_notice_reset(bool init);
void hud_boss_bar_reset();
void hud_boss_bar_load(i32 boss);
void hud_stage_time_overlay_init();
