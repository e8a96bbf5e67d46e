// The IME service: the shared queue plumbing, the local editor over
// stb_textedit, and the Steam gamepad text entry.
#include "ime/ime.h"

#include <string.h>

#include "core/log.h"
#include "core/str.h"
#include "input/input.h"
#include "opt/steam/steam.h"
#include "platform/platform.h"
#include "platform/platform_msg.h"

// Runs text-entry requests and reports each entry through events, using one of two backends fixed
// when the service is created. ime_add_command only queues a request; ime_update passes the queue
// to the backend's begin, then calls the backend's update, which closes an entry by pushing an
// event and setting the state back to idle. The local backend edits UTF-8 text from s_input with
// stb_textedit, while a platform message hook keeps the input method's composition. The Steam
// backend opens the overlay's text input, and a callback records how it ended for the next update
// to report.
static const service_owner_t k_ime_owner = {&g_log_ime, "ime"};

// ---- the local editor's text, as stb_textedit sees it -----------------------------
// stb_textedit indexes characters; the text is UTF-8, so its characters are
// code points and every index is turned into a byte offset on the way.

#define STB_TEXTEDIT_CHARTYPE u32
#define STB_TEXTEDIT_POSITIONTYPE i32
// These sizes shape STB_TexteditState, so they must stand before the first include of the library.
// A deletion longer than the 16 stored code points cannot be undone.
#define STB_TEXTEDIT_UNDOSTATECOUNT 4
#define STB_TEXTEDIT_UNDOCHARCOUNT 16
#include "stb_textedit.h"

// `text` is kept null-terminated; `length` leaves the terminator out. Whatever changes `text` must
// change `length` and `count` with it, since the editor works from `count` and the memory moves
// from `length`.
struct ime_local_t {
  char text[IME_TEXT_CAPACITY];
  i32 length;  // bytes
  i32 count;   // code points
  STB_TexteditState edit;
  char composition[IME_COMPOSITION_CAPACITY];
  i32 composition_cursor;
};

enum : u32 { IME_REPLACEMENT_CHARACTER = 0xFFFD };

// Bytes of the UTF-8 sequence that `lead` starts (the text holds only whole sequences).
static i32 ime_sequence_length(u8 lead) { return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

static i32 ime_encoded_length(u32 cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Writes the continuation bytes from last to first, six bits each, then the lead byte, and adds no
// terminator. For U+20AC, n is 3: out[2] = 0xAC, out[1] = 0x82, and the 2 that is left gives
// out[0] = 0xE2.
static void ime_encode(u32 cp, char* out) {
  i32 n = ime_encoded_length(cp);
  static const u8 k_lead[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
  for (i32 i = n - 1; i > 0; --i, cp >>= 6) out[i] = (char)(0x80 | (cp & 0x3F));
  out[0] = (char)(k_lead[n] | cp);
}

// The byte offset of code point `index` (the end for an index past it).
static i32 ime_local_offset(const ime_local_t* s, i32 index) {
  i32 offset = 0;
  // Walks from the start, so the cost grows with the index. With sequences of 1, 2 and 3 bytes,
  // index 2 gives offset 3, and index 3 or more gives 6.
  for (i32 k = 0; k < index && offset < s->length; ++k) offset += ime_sequence_length((u8)s->text[offset]);
  return offset;
}

static u32 ime_local_char_at(const ime_local_t* s, i32 index) {
  i32 offset = ime_local_offset(s, index);
  // utf8_decode moves the offset it is given, hence the local copy. The end of the text reads as
  // 0.
  return offset < s->length ? (u32)utf8_decode(s->text, &offset) : 0;
}

// Describes everything from `start` on as a single row with each code point one unit wide, in step
// with STB_TEXTEDIT_GETWIDTH. With 5 code points and start 2, the row is 3 wide and holds 3
// characters.
static void ime_local_layout_row(StbTexteditRow* row, ime_local_t* s, i32 start) {
  *row = {};
  row->x1 = (f32)(s->count - start);
  row->baseline_y_delta = 1.0f;
  row->ymax = 1.0f;
  row->num_chars = s->count - start;
}

static void ime_local_delete(ime_local_t* s, i32 index, i32 n) {
  // Both offsets must be found before the move, while the old bytes are still in place. index + n
  // must not pass `count`: the offsets stop at the end, but `count` drops by the full n.
  i32 start = ime_local_offset(s, index);
  i32 end = ime_local_offset(s, index + n);
  // The extra byte carries the terminator along with the tail.
  memmove(s->text + start, s->text + end, (u64)(s->length - end + 1));
  s->length -= end - start;
  s->count -= n;
}

// Inserts n code points at `index`; false, changing nothing, when they do not fit.
static bool ime_local_insert(ime_local_t* s, i32 index, const u32* cps, i32 n) {
  i32 bytes = 0;
  for (i32 i = 0; i < n; ++i) bytes += ime_encoded_length(cps[i]);
  // One byte of the capacity is held back for the terminator. The test comes before any write, so
  // a refused insert leaves the text whole and the editor records no undo step for it.
  if (s->length + bytes > (i32)IME_TEXT_CAPACITY - 1) return false;
  i32 at = ime_local_offset(s, index);
  // Opens the gap first, moving tail and terminator together, so that encoding the new code points
  // overwrites nothing still needed.
  memmove(s->text + at + bytes, s->text + at, (u64)(s->length - at + 1));
  for (i32 i = 0; i < n; ++i) {
    ime_encode(cps[i], s->text + at);
    at += ime_encoded_length(cps[i]);
  }
  s->length += bytes;
  s->count += n;
  return true;
}

// Editing keys: values no typed character takes (text never goes through stb_textedit_key).
enum : i32 {
  // One past the last Unicode code point, 0x10FFFF.
  IME_KEY_BASE = 0x110000,
  IME_KEY_LEFT = IME_KEY_BASE,
  IME_KEY_RIGHT,
  IME_KEY_UP,
  IME_KEY_DOWN,
  IME_KEY_PAGE_UP,
  IME_KEY_PAGE_DOWN,
  IME_KEY_LINE_START,
  IME_KEY_LINE_END,
  IME_KEY_TEXT_START,
  IME_KEY_TEXT_END,
  IME_KEY_DELETE,
  IME_KEY_BACKSPACE,
  IME_KEY_UNDO,
  IME_KEY_REDO,
  IME_KEY_WORD_LEFT,
  IME_KEY_WORD_RIGHT,
  // A separate high bit, so it can be combined with any key above without turning it into another.
  IME_KEY_SHIFT = 0x40000000,
};

#define STB_TEXTEDIT_STRING ime_local_t
#define STB_TEXTEDIT_STRINGLEN(s) ((s)->count)
#define STB_TEXTEDIT_LAYOUTROW ime_local_layout_row
#define STB_TEXTEDIT_GETWIDTH(s, n, i) 1.0f
// The library inserts a key's text only when this is positive, so a key it does not handle types
// nothing.
#define STB_TEXTEDIT_KEYTOTEXT(k) -1
#define STB_TEXTEDIT_GETCHAR(s, i) ime_local_char_at(s, i)
#define STB_TEXTEDIT_NEWLINE '\n'
// Word movement stops at these; 0x3000 is the ideographic space used in East Asian text.
#define STB_TEXTEDIT_IS_SPACE(c) ((c) == ' ' || (c) == 0x3000)
#define STB_TEXTEDIT_DELETECHARS ime_local_delete
#define STB_TEXTEDIT_INSERTCHARS ime_local_insert
#define STB_TEXTEDIT_K_SHIFT IME_KEY_SHIFT
#define STB_TEXTEDIT_K_LEFT IME_KEY_LEFT
#define STB_TEXTEDIT_K_RIGHT IME_KEY_RIGHT
#define STB_TEXTEDIT_K_UP IME_KEY_UP
#define STB_TEXTEDIT_K_DOWN IME_KEY_DOWN
#define STB_TEXTEDIT_K_PGUP IME_KEY_PAGE_UP
#define STB_TEXTEDIT_K_PGDOWN IME_KEY_PAGE_DOWN
#define STB_TEXTEDIT_K_LINESTART IME_KEY_LINE_START
#define STB_TEXTEDIT_K_LINEEND IME_KEY_LINE_END
#define STB_TEXTEDIT_K_TEXTSTART IME_KEY_TEXT_START
#define STB_TEXTEDIT_K_TEXTEND IME_KEY_TEXT_END
#define STB_TEXTEDIT_K_DELETE IME_KEY_DELETE
#define STB_TEXTEDIT_K_BACKSPACE IME_KEY_BACKSPACE
#define STB_TEXTEDIT_K_UNDO IME_KEY_UNDO
#define STB_TEXTEDIT_K_REDO IME_KEY_REDO
#define STB_TEXTEDIT_K_WORDLEFT IME_KEY_WORD_LEFT
#define STB_TEXTEDIT_K_WORDRIGHT IME_KEY_WORD_RIGHT
#define STB_TEXTEDIT_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"  // the library's find state, set on every path it reads
#endif
#include "stb_textedit.h"
#pragma GCC diagnostic pop

// Decodes UTF-8 into code points for the editor: characters that do not
// decode become U+FFFD, control characters are left out (one line only).
// Stops before the first character that would take the encoded text past
// `room` bytes; the count of code points.
static i32 ime_decode(const char* text, i32 length, i32 room, u32* out) {
  i32 count = 0;
  for (i32 offset = 0; offset < length && text[offset];) {
    i32 cp = utf8_decode(text, &offset);
    if (cp < 0x20 || cp == 0x7F) continue;
    u32 c = (u32)cp;
    // Surrogates and values past the Unicode range are replaced before they are measured, so
    // ime_encode never meets a value that needs more than four bytes.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = IME_REPLACEMENT_CHARACTER;
    // Each code point costs at least one byte, so `out` needs no more than `room` entries. With
    // room 4 and characters of 1, 3 and 3 bytes, room goes 3, 0, -3 and two code points are kept.
    room -= ime_encoded_length(c);
    if (room < 0) break;
    out[count++] = c;
  }
  return count;
}

// ---- the service ----------------------------------------------------------------

static ime_api_t* ime_create(const ime_backend_t* backend, void* state) {
  ime_api_t* service = new ime_api_t();
  service->backend_state = state;
  service->backend = backend;
  return service;
}

// The two strings are stored as pointers and first read when ime_update runs the command, so the
// caller must keep them alive until then.
void ime_add_command(ime_api_t* service, const char* description, const char* initial_text, u32 max_length) {
  ime_begin_command_t* command = (ime_begin_command_t*)service_commands_add(
      &k_ime_owner, &service->commands, IME_COMMAND_BEGIN, sizeof(ime_begin_command_t));
  command->description = description;
  command->initial_text = initial_text;
  command->max_length = max_length;
}

void* ime_push_event(ime_api_t* service, u32 type, i32 size) {
  return service_events_push(&k_ime_owner, &service->events, type, size);
}

void ime_update(ime_api_t* service, f32 dt) {
  // Commands go first, so a local entry that begins in this call already takes this tick's typed
  // text and keys.
  service_commands_run(service, &service->commands, service->backend->begin);
  if (service->backend->update) service->backend->update(service, dt);
}

void ime_reset_events(ime_api_t* service) { service_events_reset(&service->events); }

// The finished event: a pointer to the copy of the text that follows it, or
// null (and no copy) for an empty text.
static void ime_push_finished(ime_api_t* service, const char* text, i32 length) {
  // Room for the pointer, then the text and its terminator: with 8-byte pointers, a 3-byte text
  // takes 8 + 4 = 12 bytes. The pointer leads into the event's own storage, so it is good only as
  // long as that storage is.
  i32 size = (i32)sizeof(char*) + (length > 0 ? length + 1 : 0);
  char** data = (char**)ime_push_event(service, IME_EVENT_FINISHED, size);
  *data = nullptr;
  if (length > 0) {
    *data = (char*)(data + 1);
    str_copy(*data, text, (u64)length + 1);
  }
}

static void ime_push_marker(ime_api_t* service, u32 type) { *(u8*)ime_push_event(service, type, 1) = 0; }

// ---- local backend --------------------------------------------------------------

static bool ime_key_pressed(u32 key) { return s_input->keys[key] && !s_input->previous_keys[key]; }

enum : u32 { IME_INPUT_KEY_Y = INPUT_KEY_A + ('Y' - 'A') };  // the letters are A-Z in order

// Keys that went down this tick and what they do; `ctrl` must match the Ctrl keys' state.
struct ime_key_row_t {
  u32 key;
  u8 ctrl;
  u8 shift_selects;
  i32 edit;
};

// A key listed twice has opposite `ctrl` values, so one press triggers one row at most. Keys
// listed once do nothing in the other Ctrl state.
static const ime_key_row_t k_ime_keys[] = {
    {INPUT_KEY_LEFT, 0, 1, IME_KEY_LEFT},       {INPUT_KEY_LEFT, 1, 1, IME_KEY_WORD_LEFT},
    {INPUT_KEY_RIGHT, 0, 1, IME_KEY_RIGHT},     {INPUT_KEY_RIGHT, 1, 1, IME_KEY_WORD_RIGHT},
    {INPUT_KEY_HOME, 0, 1, IME_KEY_LINE_START}, {INPUT_KEY_END, 0, 1, IME_KEY_LINE_END},
    {INPUT_KEY_BACKSPACE, 0, 0, IME_KEY_BACKSPACE}, {INPUT_KEY_DELETE, 0, 0, IME_KEY_DELETE},
    {INPUT_KEY_Z, 1, 0, IME_KEY_UNDO},          {IME_INPUT_KEY_Y, 1, 0, IME_KEY_REDO},
};

static i32 ime_local_begin(void* service_ptr, const api_command_t* command) {
  if (command->type != IME_COMMAND_BEGIN) return 0;
  ime_api_t* service = (ime_api_t*)service_ptr;
  ime_local_t* local = (ime_local_t*)service->backend_state;
  const ime_begin_command_t* begin = (const ime_begin_command_t*)command;
  local->text[0] = '\0';
  local->length = 0;
  local->count = 0;
  local->composition[0] = '\0';
  local->composition_cursor = 0;
  // The 1 selects the library's single-line mode. This also clears the cursor, selection and undo
  // steps, which would otherwise refer to the previous entry's text.
  stb_textedit_initialize_state(&local->edit, 1);
  if (begin->initial_text && begin->initial_text[0]) {
    u32 cps[IME_TEXT_CAPACITY];
    // Room is the capacity less the terminator, so the decoded text always fits the text just
    // emptied and the paste is not refused. It leaves the cursor after the initial text.
    i32 n = ime_decode(begin->initial_text, (i32)strlen(begin->initial_text), IME_TEXT_CAPACITY - 1, cps);
    if (n > 0) stb_textedit_paste(local, &local->edit, cps, n);
  }
  ime_push_marker(service, IME_EVENT_STARTED);
  service->state = IME_STATE_ACTIVE;
  return 0;
}

static void ime_local_update(ime_api_t* service, f32 dt) {
  (void)dt;
  if (service->state != IME_STATE_ACTIVE || !s_input) return;
  ime_local_t* local = (ime_local_t*)service->backend_state;

  // The tick's typed text at the cursor, over the selection: one undo step.
  u32 cps[INPUT_TEXT_CAPACITY];
  i32 n = ime_decode(s_input->text, (i32)s_input->text_length, INPUT_TEXT_CAPACITY, cps);
  // Typed text goes in before the keys are looked at, so text arriving in the same tick as Enter
  // is part of the finished text. ime_local_insert takes all of it or none.
  if (n > 0) stb_textedit_paste(local, &local->edit, cps, n);

  bool ctrl = s_input->keys[INPUT_KEY_LEFT_CTRL] || s_input->keys[INPUT_KEY_RIGHT_CTRL];
  bool shift = s_input->keys[INPUT_KEY_LEFT_SHIFT] || s_input->keys[INPUT_KEY_RIGHT_SHIFT];
  for (const ime_key_row_t& row : k_ime_keys) {
    if (row.ctrl != (ctrl ? 1 : 0) || !ime_key_pressed(row.key)) continue;
    stb_textedit_key(local, &local->edit, row.edit | (row.shift_selects && shift ? IME_KEY_SHIFT : 0));
  }

  if (ime_key_pressed(INPUT_KEY_ENTER)) {
    ime_push_finished(service, local->text, local->length);
    // Must be cleared here: once the state is idle the message hook ignores the end-of-composition
    // message, and the old composition would stay visible in ime_local_view.
    local->composition[0] = '\0';
    service->state = IME_STATE_IDLE;
  }
}

// The composition of the input method, while an entry is active.
static void ime_local_message_hook(u32 kind, void* data, void* user) {
  if (kind != PLATFORM_HOOK_MESSAGE) return;
  const platform_msg_t* msg = (const platform_msg_t*)data;
  ime_api_t* service = (ime_api_t*)user;
  ime_local_t* local = (ime_local_t*)service->backend_state;
  if (service->state != IME_STATE_ACTIVE) return;
  if (msg->message == PLATFORM_WM_IME_COMPOSITION) {
    // For this message lparam carries a pointer to the composition; its text is copied into the
    // editor's own buffer so nothing depends on the message afterwards.
    const platform_ime_composition_t* c = (const platform_ime_composition_t*)(intptr_t)msg->lparam;
    if (!c || !c->text) return;
    str_copy(local->composition, c->text, sizeof local->composition);
    local->composition_cursor = c->cursor;
  } else if (msg->message == PLATFORM_WM_IME_ENDCOMPOSITION) {
    local->composition[0] = '\0';
    local->composition_cursor = 0;
  }
}

static const ime_backend_t k_ime_backend_local = {ime_local_begin, ime_local_update, nullptr};

ime_api_t* ime_create_local() {
  ime_local_t* local = new ime_local_t();
  stb_textedit_initialize_state(&local->edit, 1);
  ime_api_t* service = ime_create(&k_ime_backend_local, local);
  // The hook keeps the raw service pointer, so ime_destroy has to remove it before the service is
  // freed.
  platform_add_message_hook(ime_local_message_hook, service);
  return service;
}

// Gives cursor and selection as byte offsets into the UTF-8 text, not code point indices. The
// selection's start may lie after its end, depending on the direction it was made. The pointers
// show the live buffers, which later updates change and ime_destroy frees. False, with `out`
// untouched, for another backend.
bool ime_local_view(const ime_api_t* service, ime_local_view_t* out) {
  if (service->backend != &k_ime_backend_local) return false;
  const ime_local_t* local = (const ime_local_t*)service->backend_state;
  const STB_TexteditState* edit = &local->edit;
  *out = {local->text,
          local->length,
          ime_local_offset(local, edit->cursor),
          ime_local_offset(local, edit->select_start),
          ime_local_offset(local, edit->select_end),
          local->composition,
          local->composition_cursor};
  return true;
}

// ---- Steam backend --------------------------------------------------------------

enum : u32 {
  IME_STEAM_NONE = 0,
  IME_STEAM_WAITING = 1,    // the overlay is open
  IME_STEAM_SUBMITTED = 2,  // the text is in `text`
  IME_STEAM_DISMISSED = 3,
};

struct ime_steam_t {
  u32 status;
  char text[IME_TEXT_CAPACITY];
  CCallbackBase dismissed;  // GamepadTextInputDismissed_t
};

// Only records the outcome; ime_steam_update pushes the event. A dismissal that arrives while no
// entry is waiting is ignored, and a submitted text that cannot be read counts as dismissed.
static void ime_steam_on_dismissed(CCallbackBase* self, void* param) {
  ime_steam_t* steam = (ime_steam_t*)self->user;
  const GamepadTextInputDismissed_t* dismissed = (const GamepadTextInputDismissed_t*)param;
  if (steam->status != IME_STEAM_WAITING) return;
  bool read = dismissed->m_bSubmitted &&
              SteamAPI_ISteamUtils_GetEnteredGamepadTextInput(steam_utils(), steam->text, sizeof steam->text);
  steam->status = read ? IME_STEAM_SUBMITTED : IME_STEAM_DISMISSED;
}

static i32 ime_steam_begin(void* service_ptr, const api_command_t* command) {
  if (command->type != IME_COMMAND_BEGIN) return 0;
  ime_api_t* service = (ime_api_t*)service_ptr;
  ime_steam_t* steam = (ime_steam_t*)service->backend_state;
  const ime_begin_command_t* begin = (const ime_begin_command_t*)command;
  // Zero means no limit of the caller's own: 0 or anything too large becomes the capacity less the
  // terminator, while 10 stays 10.
  u32 limit = begin->max_length == 0 || begin->max_length > IME_TEXT_CAPACITY - 1 ? IME_TEXT_CAPACITY - 1
                                                                                  : begin->max_length;
  steam->text[0] = '\0';
  if (SteamAPI_ISteamUtils_ShowGamepadTextInput(steam_utils(), k_EGamepadTextInputModeNormal,
                                                k_EGamepadTextInputLineModeSingleLine,
                                                begin->description ? begin->description : "", limit,
                                                begin->initial_text ? begin->initial_text : "")) {
    ime_push_marker(service, IME_EVENT_STARTED);
    service->state = IME_STATE_ACTIVE;
    steam->status = IME_STEAM_WAITING;
  } else {
    // When the overlay does not open, the entry is cancelled at once, with no started event before
    // it.
    ime_push_marker(service, IME_EVENT_CANCELLED);
    service->state = IME_STATE_IDLE;
  }
  return 0;
}

static void ime_steam_update(ime_api_t* service, f32 dt) {
  (void)dt;
  ime_steam_t* steam = (ime_steam_t*)service->backend_state;
  // Goes on only when the callback has replaced the waiting status; resetting state and status
  // below makes each outcome reported once.
  if (service->state != IME_STATE_ACTIVE || steam->status == IME_STEAM_WAITING) return;
  if (steam->status == IME_STEAM_SUBMITTED) {
    ime_push_finished(service, steam->text, (i32)strlen(steam->text));
  } else {
    ime_push_marker(service, IME_EVENT_CANCELLED);
  }
  service->state = IME_STATE_IDLE;
  steam->status = IME_STEAM_NONE;
}

static const ime_backend_t k_ime_backend_steam = {ime_steam_begin, ime_steam_update, nullptr};

ime_api_t* ime_create_steam() {
  ime_steam_t* steam = new ime_steam_t();
  steam->dismissed.run = ime_steam_on_dismissed;
  // The callback finds its state through this pointer, so it is set before registering.
  steam->dismissed.user = steam;
  SteamAPI_RegisterCallback(&steam->dismissed, GamepadTextInputDismissed_t::k_iCallback);
  return ime_create(&k_ime_backend_steam, steam);
}

void ime_destroy(ime_api_t* service) {
  if (!service) return;
  // backend_state is untyped, so the backend's address decides which type to delete. The hook or
  // callback is taken out first, as both hold pointers to what is freed here.
  if (service->backend == &k_ime_backend_local) {
    platform_remove_message_hook(ime_local_message_hook);
    delete (ime_local_t*)service->backend_state;
  } else {
    ime_steam_t* steam = (ime_steam_t*)service->backend_state;
    SteamAPI_UnregisterCallback(&steam->dismissed);
    delete steam;
  }
  delete service;
}
