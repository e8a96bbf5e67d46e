// The sound table writer.
#include "asset_writers/sound_ids_writer.h"

#include <math.h>
#include <string.h>

#include <map>
#include <set>

#include "asset_writers/xbd_writer.h"
#include "audio/wavebank.h"
#include "core/hash.h"
#include "data/riff.h"
#include "fs/fs.h"

// Compiles the JSON description of banks, buses, events and music into the binary sound table. All
// input is read and checked first: each wave bank is opened to collect the name hashes of its
// waves, and the events' variants are checked against them. Only then is the payload laid out, as
// a fixed head followed by the lists, hash tables and records. References are byte positions
// patched in once their targets exist, and the texts come last, each stored once. The first fault
// stops the build with a message naming the entry.
enum : u32 {
  // The head holds the banks' position and count at 0 and 4, the buses' at 8 and 12, then two
  // 32-byte name table heads at 16 and 48, which end at 80.
  SOUND_WRITER_HEAD_SIZE = 80,
  SOUND_WRITER_EVENTS_AT = 16,
  SOUND_WRITER_MUSIC_AT = 48,
  SOUND_WRITER_EVENT_SIZE = 64,
  SOUND_WRITER_MUSIC_SIZE = 24,
  SOUND_WRITER_BUSES = 8,
  SOUND_WRITER_FILTERS = 5,  // none, lowpass, echo, lofi, flanger
  SOUND_WRITER_SEGMENTS = 2,
};

namespace {

// A reader of one source object that keeps the first fault.
struct source_reader_t {
  json_ref_t item;
  std::string what;  // "event 3 (\"sfx_x\")"
  std::string* error;
  bool good = true;

  // Gives 0 for an absent member, so the type checks below can take it without a separate test.
  u32 kind_of(json_ref_t ref) const {
    const json_node_t* node = ref.node < 0 ? nullptr : json_doc_node(ref.doc, ref.node);
    return node ? node->kind : 0;
  }
  // Returns false so that a caller can return it directly. Later faults are dropped, which lets a
  // reader carry on with neutral values and still report the first cause.
  bool fail(const std::string& why) {
    if (good) *error = what + ": " + why;
    good = false;
    return false;
  }
  bool has(const char* key) const { return json_ref_at_key(item, key).node >= 0; }
  // An absent member is no fault and gives the neutral value; a member of the wrong type records a
  // fault and gives it too.
  f32 number(const char* key, f32 neutral) {
    json_ref_t m = json_ref_at_key(item, key);
    if (m.node < 0) return neutral;
    const u32 k = kind_of(m);
    if (k != JSON_FLOAT && k != JSON_INT) return fail(std::string("\"") + key + "\" must be a number"), neutral;
    const f32 v = json_ref_as_float(m, neutral);
    if (!isfinite(v)) return fail(std::string("\"") + key + "\" must be finite"), neutral;
    return v;
  }
  // The neutral value goes through the same range check, so it has to lie within lo and hi. With
  // no banks the range for "bank" is 0 to -1, and even an absent member fails.
  i32 whole(const char* key, i32 neutral, i32 lo, i32 hi) {
    const f32 v = number(key, (f32)neutral);
    if (v != floorf(v) || v < (f32)lo || v > (f32)hi) {
      fail(std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
           std::to_string(hi));
      return neutral;
    }
    return (i32)v;
  }
  u8 flag(const char* key) {
    json_ref_t m = json_ref_at_key(item, key);
    if (m.node < 0) return 0;
    if (kind_of(m) != JSON_BOOL) return fail(std::string("\"") + key + "\" must be true or false"), 0;
    return json_ref_as_bool(m, 0);
  }
  // Unlike the numbers and flags, a text is required: an absent member is a fault. Callers with an
  // optional text ask has() first.
  const char* text(const char* key) {
    json_ref_t m = json_ref_at_key(item, key);
    if (kind_of(m) != JSON_STRING) return fail(std::string("\"") + key + "\" must be a text"), "";
    return json_ref_as_string(m, "");
  }
  std::vector<std::string> texts(const char* key) {
    std::vector<std::string> out;
    json_ref_t m = json_ref_at_key(item, key);
    if (kind_of(m) != JSON_ARRAY) return fail(std::string("\"") + key + "\" must be an array of texts"), out;
    for (i32 i = 0; i < json_ref_size(m); ++i) {
      json_ref_t e = json_ref_at_index(m, i);
      if (kind_of(e) != JSON_STRING) return fail(std::string("\"") + key + "\" must be an array of texts"), out;
      out.push_back(json_ref_as_string(e, ""));
    }
    return out;
  }
};

struct event_row_t {
  std::string name;
  std::vector<std::string> variants;
  u32 bank, bus, filter;
  // An index into variants, or -1 for "random".
  i32 variant;
  f32 volume_db, pan, pitch, volume_min_db, volume_max_db, pitch_min, pitch_max, probability;
  u8 loop, protect, unique, while_rewinding, during_rollback;
};

struct music_row_t {
  std::string name;
  std::vector<std::string> segments;
  f32 volume_db, pan, speed;
  u8 repeat;
};

struct bus_row_t {
  i32 index, parent;
  // Tells a bus without a parent from one whose parent is bus 0, as parent is 0 in both cases.
  u8 has_parent;
  f32 db;
};

bool writer_fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

// The name hashes of the bank at `path`, read through the file system; false
// for a file that is not a wave bank.
bool bank_name_hashes(const char* path, std::set<u32>* hashes) {
  const u32 file = fs_open(path, FS_READ);
  if (!file) return false;
  std::vector<riff_chunk_t> chunks(WAVEBANK_MAX_CHUNKS);
  const i32 count = riff_read_chunks(file, chunks.data(), (i32)chunks.size());
  const i32 form = count > 0 ? riff_find(chunks.data(), count, -1, riff_fourcc("WBNK")) : -1;
  const i32 wavs = form >= 0 ? riff_find(chunks.data(), count, form, riff_fourcc("wavs")) : -1;
  bool good = false;
  wavebank_header_t header;
  // The chunk must hold the header and 8 bytes per table slot, of which only the leading 4-byte
  // keys are read. With 64 bytes behind the header a capacity of up to 8 is accepted. The product
  // is taken in 64 bits so that a huge capacity cannot wrap past the check.
  if (wavs >= 0 && chunks[wavs].size >= sizeof header &&
      fs_read_at(file, chunks[wavs].offset, &header, sizeof header) == (i64)sizeof header &&
      (u64)header.table_capacity * 8 <= chunks[wavs].size - sizeof header) {
    std::vector<u32> keys(header.table_capacity);
    good = fs_read_at(file, chunks[wavs].offset + sizeof header, keys.data(), 4ull * keys.size()) ==
           (i64)(4ull * keys.size());
    for (u32 k : keys) {
      // A zero key marks an empty slot.
      if (k) hashes->insert(k);
    }
  }
  fs_close(file);
  return good;
}

// The smallest power of two that is at least twice the count, and at least 2: 0 gives 2, 3 gives
// 8, 4 gives 8. Being a power of two lets a mask replace the modulo, and at least half the slots
// stay empty, so probing always meets a free one.
u32 slot_count(u32 count) {
  u32 slots = 2;
  while (slots < 2 * (u64)count) slots *= 2;
  return slots;
}

// Keys and slot-to-record indices of a hashed-name table; false for a name
// hashing to 0, given twice or sharing its hash.
bool name_slots(const std::vector<std::string>& names, const char* what, std::vector<u32>* keys,
                std::vector<i32>* slots, std::string* error) {
  const u32 n = slot_count((u32)names.size());
  keys->assign(n, 0);
  slots->assign(n, -1);
  for (u32 i = 0; i < names.size(); ++i) {
    const u32 key = hash_name(names[i].c_str());
    // 0 marks a free slot in the key array, so no name may hash to it.
    if (key == 0) return writer_fail(error, std::string(what) + " " + std::to_string(i) + ": its name is empty (hash 0)");
    // Linear probing: with 8 slots, key 13 starts at 13 & 7 = 5 and, while slots are taken, goes
    // on to 6, 7 and then 0.
    u32 s = key & (n - 1);
    while ((*keys)[s] != 0) {
      // Only equal keys are refused, because the table stores no names to tell them apart by. A
      // different key in the slot just moves the search on.
      if ((*keys)[s] == key) {
        return writer_fail(error, std::string("the ") + what + " \"" + names[i] + "\" is given twice or shares its hash with \"" +
                                      names[(u32)(*slots)[s]] + "\"");
      }
      s = (s + 1) & (n - 1);
    }
    (*keys)[s] = key;
    (*slots)[s] = (i32)i;
  }
  return true;
}

// The payload under construction, with each text written once.
struct sound_payload_t {
  // Everything refers to places in here by byte position, never by pointer, because each append
  // may move the vector's storage.
  xbd_payload_t p;
  std::map<std::string, u32> texts;
  std::vector<std::pair<u32, std::string>> text_fields;  // fields to point at texts, patched at the end

  void text_field(u32 field, const std::string& text) { text_fields.push_back({field, text}); }
  void patch_u32(u32 at, u32 v) { xbd_payload_patch_u32(&p, at, v); }
  // Stores the float's bit pattern, not its value converted to an integer.
  void patch_f32(u32 at, f32 v) {
    u32 bits;
    memcpy(&bits, &v, 4);
    patch_u32(at, bits);
  }
  // Reserves n zero bytes at the end and returns their position; bytes that are never patched stay
  // zero.
  u32 zeros(u64 n) {
    const u32 at = (u32)p.bytes.size();
    p.bytes.resize(at + n, 0);
    return at;
  }
  // A list of 8-byte text entries; its position.
  u32 text_list(const std::vector<std::string>& list) {
    const u32 at = zeros(8ull * list.size());
    // The entries stay zero until finish_texts points them at their texts.
    for (u32 i = 0; i < list.size(); ++i) text_field(at + 8 * i, list[i]);
    return at;
  }
  // Call this once, after the last text_field and before the bytes are written out. Two events
  // that both use the wave "hit" end up pointing at one copy.
  void finish_texts() {
    for (const auto& f : text_fields) {
      auto found = texts.find(f.second);
      u32 at;
      if (found != texts.end()) {
        at = found->second;
      } else {
        // The extra byte is the text's terminating zero.
        at = xbd_payload_bytes(&p, f.second.c_str(), (u32)f.second.size() + 1);
        texts.emplace(f.second, at);
      }
      xbd_payload_patch_self(&p, f.first, at);
    }
  }
  // A hashed-name table head at `head`: keys, capacity, slots, then the records' position patched in.
  u32 name_table(u32 head, const std::vector<u32>& keys, const std::vector<i32>& slots, u32 records_bytes) {
    // The two arrays run in parallel: slot s has its key in the first and its record's index, or
    // -1, in the second. The records are only reserved here; the caller fills them at the returned
    // position, in the order of the names given to name_slots.
    const u32 keys_at = xbd_payload_bytes(&p, keys.data(), 4 * (u32)keys.size());
    const u32 slots_at = xbd_payload_bytes(&p, slots.data(), 4 * (u32)slots.size());
    const u32 records_at = zeros(records_bytes);
    xbd_payload_patch_self(&p, head + 0, keys_at);
    patch_u32(head + 4, (u32)keys.size());
    xbd_payload_patch_self(&p, head + 8, slots_at);
    xbd_payload_patch_self(&p, head + 24, records_at);
    return records_at;
  }
};

// The position in this list is the filter number stored in the event record.
const char* const k_filters[SOUND_WRITER_FILTERS] = {"none", "lowpass", "echo", "lofi", "flanger"};

// Reads every member even after a fault, since the reader keeps the first one, and tests r->good
// only where a later step depends on earlier values.
bool read_event(source_reader_t* r, u32 bank_count, const std::vector<std::set<u32>>& bank_waves, event_row_t* e) {
  e->name = r->text("name");
  // From here on, messages name the event as well as its number.
  r->what += " (\"" + e->name + "\")";
  e->variants = r->texts("variants");
  if (r->good && e->variants.empty()) r->fail("\"variants\" must name at least one wave");
  e->bank = (u32)r->whole("bank", 0, 0, (i32)bank_count - 1);
  e->bus = (u32)r->whole("bus", 0, 0, SOUND_WRITER_BUSES - 1);
  e->filter = 0;
  if (r->has("filter")) {
    const char* f = r->text("filter");
    // One past the last filter stands for "not found" until a name matches.
    e->filter = SOUND_WRITER_FILTERS;
    for (u32 i = 0; i < SOUND_WRITER_FILTERS; ++i) {
      if (strcmp(f, k_filters[i]) == 0) e->filter = i;
    }
    if (r->good && e->filter == SOUND_WRITER_FILTERS) r->fail("\"filter\" must be none, lowpass, echo, lofi or flanger");
  }
  e->variant = 0;
  // "variant" may be the text "random" or an index. With three variants the index runs from 0 to
  // 2, and an absent member means 0.
  if (r->has("variant") && r->kind_of(json_ref_at_key(r->item, "variant")) == JSON_STRING) {
    if (strcmp(r->text("variant"), "random") != 0) r->fail("\"variant\" must be a number or \"random\"");
    e->variant = -1;
  } else {
    e->variant = r->whole("variant", 0, 0, (i32)e->variants.size() - 1);
  }
  e->volume_db = r->number("volume_db", 0.0f);
  e->pan = r->number("pan", 0.0f);
  e->pitch = r->number("pitch", 1.0f);
  e->volume_min_db = r->number("volume_min_db", 0.0f);
  e->volume_max_db = r->number("volume_max_db", 0.0f);
  e->pitch_min = r->number("pitch_min", 0.0f);
  e->pitch_max = r->number("pitch_max", 0.0f);
  e->probability = r->number("probability", 0.0f);
  e->loop = r->flag("loop");
  e->protect = r->flag("protect");
  e->unique = r->flag("unique");
  e->while_rewinding = r->flag("while_rewinding");
  e->during_rollback = r->flag("during_rollback");
  // This must come before the wave check: after a fault, bank may be the neutral 0 even though
  // there are no banks to index.
  if (!r->good) return false;
  for (const std::string& wave : e->variants) {
    // The banks yield only hashes, so a wave is matched by the hash of its name.
    if (!bank_waves[e->bank].count(hash_name(wave.c_str()))) {
      return r->fail("its bank has no wave \"" + wave + "\"");
    }
  }
  return true;
}

bool read_music(source_reader_t* r, music_row_t* m) {
  m->name = r->text("name");
  r->what += " (\"" + m->name + "\")";
  m->segments = r->texts("segments");
  // The upper limit also covers the message's "one or two"; raising SOUND_WRITER_SEGMENTS means
  // changing the text too.
  if (r->good && (m->segments.empty() || m->segments.size() > SOUND_WRITER_SEGMENTS)) {
    r->fail("\"segments\" must hold one or two sound files");
  }
  m->volume_db = r->number("volume_db", 0.0f);
  m->pan = r->number("pan", 0.0f);
  m->speed = r->number("speed", 1.0f);
  if (r->good && !(m->speed > 0.0f)) r->fail("\"speed\" must be above 0");
  m->repeat = r->flag("repeat");
  return r->good;
}

// The array member `key` of the root (an empty one when `optional` and absent).
bool root_array(json_ref_t root, const char* key, bool optional, json_ref_t* out, std::string* error) {
  *out = json_ref_at_key(root, key);
  // The reference keeps its negative node, which array_size turns into a length of 0.
  if (out->node < 0 && optional) return true;
  const json_node_t* node = out->node < 0 ? nullptr : json_doc_node(out->doc, out->node);
  if (!node || node->kind != JSON_ARRAY) return writer_fail(error, std::string("\"") + key + "\" must be an array");
  return true;
}

i32 array_size(json_ref_t a) { return a.node < 0 ? 0 : json_ref_size(a); }

}  // namespace

bool sound_ids_from_json(json_ref_t root, std::vector<u8>* out, std::string* error) {
  // Cleared first, so a fault found while reading or checking the input leaves the result empty.
  out->clear();
  json_ref_t banks_j, buses_j, events_j, music_j;
  if (!root_array(root, "banks", false, &banks_j, error) || !root_array(root, "buses", false, &buses_j, error) ||
      !root_array(root, "events", true, &events_j, error) || !root_array(root, "music", true, &music_j, error)) {
    return false;
  }

  // Banks, with the names of their waves.
  std::vector<std::string> banks;
  std::vector<std::set<u32>> bank_waves;
  for (i32 i = 0; i < array_size(banks_j); ++i) {
    json_ref_t b = json_ref_at_index(banks_j, i);
    const json_node_t* node = json_doc_node(b.doc, b.node);
    if (!node || node->kind != JSON_STRING) return writer_fail(error, "bank " + std::to_string(i) + " must be a path");
    banks.push_back(json_ref_as_string(b, ""));
    // Added in step with banks, so an event's bank number indexes both vectors.
    bank_waves.emplace_back();
    if (!bank_name_hashes(banks.back().c_str(), &bank_waves.back())) {
      return writer_fail(error, "bank " + std::to_string(i) + " (\"" + banks.back() + "\") is not a readable wave bank");
    }
  }
  if (banks.size() > WAVEBANK_SLOTS) return writer_fail(error, "more than " + std::to_string(WAVEBANK_SLOTS) + " banks");

  // Buses: each index once, each parent before its child.
  std::vector<bus_row_t> buses;
  bool defined[SOUND_WRITER_BUSES] = {};
  for (i32 i = 0; i < array_size(buses_j); ++i) {
    source_reader_t r{json_ref_at_index(buses_j, i), "bus " + std::to_string(i), error};
    bus_row_t b;
    b.index = r.whole("index", 0, 0, SOUND_WRITER_BUSES - 1);
    b.has_parent = r.has("parent");
    b.parent = r.whole("parent", 0, 0, SOUND_WRITER_BUSES - 1);
    b.db = r.number("db", 0.0f);
    if (!r.good) return false;
    if (defined[b.index]) return r.fail("the bus index " + std::to_string(b.index) + " is given twice");
    // The parent must already be defined, which rules out cycles. A bus naming itself is refused
    // as well, because its own index is marked only on the next line.
    if (b.has_parent && !defined[b.parent]) return r.fail("its parent bus must come earlier");
    defined[b.index] = true;
    buses.push_back(b);
  }
  if (buses.size() > SOUND_WRITER_BUSES) return writer_fail(error, "more than eight buses");

  std::vector<event_row_t> events((u64)array_size(events_j));
  std::vector<std::string> event_names;
  for (u32 i = 0; i < events.size(); ++i) {
    // Each entry gets a fresh reader, whose message prefix starts with the entry's number.
    source_reader_t r{json_ref_at_index(events_j, (i32)i), "event " + std::to_string(i), error};
    if (!read_event(&r, (u32)banks.size(), bank_waves, &events[i])) return false;
    event_names.push_back(events[i].name);
  }
  std::vector<music_row_t> music((u64)array_size(music_j));
  std::vector<std::string> music_names;
  for (u32 i = 0; i < music.size(); ++i) {
    source_reader_t r{json_ref_at_index(music_j, (i32)i), "music entry " + std::to_string(i), error};
    if (!read_music(&r, &music[i])) return false;
    music_names.push_back(music[i].name);
  }
  std::vector<u32> event_keys, music_keys;
  std::vector<i32> event_slots, music_slots;
  // The names were collected in record order, so the index held in a slot is also the record's
  // place in its array.
  if (!name_slots(event_names, "event", &event_keys, &event_slots, error) ||
      !name_slots(music_names, "music entry", &music_keys, &music_slots, error)) {
    return false;
  }

  sound_payload_t s;
  // The head must be reserved first, because its fields are patched at fixed positions from 0 to
  // 79.
  s.zeros(SOUND_WRITER_HEAD_SIZE);
  const u32 banks_at = s.text_list(banks);
  xbd_payload_patch_self(&s.p, 0, banks_at);
  s.patch_u32(4, (u32)banks.size());
  const u32 buses_at = s.zeros(16ull * buses.size());
  xbd_payload_patch_self(&s.p, 8, buses_at);
  s.patch_u32(12, (u32)buses.size());
  for (u32 i = 0; i < buses.size(); ++i) {
    // A bus record is 16 bytes: index at 0, parent at 4, the has_parent byte at 8 and the level at
    // 12. The bytes from 9 to 11 stay zero.
    const u32 at = buses_at + 16 * i;
    s.patch_u32(at, (u32)buses[i].index);
    s.patch_u32(at + 4, (u32)buses[i].parent);
    s.p.bytes[at + 8] = buses[i].has_parent;
    s.patch_f32(at + 12, buses[i].db);
  }

  const u32 events_at =
      s.name_table(SOUND_WRITER_EVENTS_AT, event_keys, event_slots, SOUND_WRITER_EVENT_SIZE * (u32)events.size());
  for (u32 i = 0; i < events.size(); ++i) {
    const event_row_t& e = events[i];
    const u32 at = events_at + SOUND_WRITER_EVENT_SIZE * i;
    // The variant list is appended behind the reserved records, so the records stay contiguous
    // while the payload grows.
    xbd_payload_patch_self(&s.p, at, s.text_list(e.variants));
    s.patch_u32(at + 4, (u32)e.variants.size());
    s.patch_u32(at + 8, e.bank);
    s.patch_u32(at + 12, e.bus);
    s.patch_u32(at + 16, e.filter);
    // The random choice, -1, is stored as 0xFFFFFFFF.
    s.patch_u32(at + 20, (u32)e.variant);
    // The numbers in these array names are the byte offsets within the 64-byte record: three
    // floats from 24, three flags from 36, four floats from 40. Bytes 39, 58 and 59 stay zero.
    const f32 floats_24[] = {e.volume_db, e.pan, e.pitch};
    for (u32 f = 0; f < 3; ++f) s.patch_f32(at + 24 + 4 * f, floats_24[f]);
    const u8 flags_36[] = {e.loop, e.protect, e.unique};
    for (u32 f = 0; f < 3; ++f) s.p.bytes[at + 36 + f] = flags_36[f];
    const f32 floats_40[] = {e.volume_min_db, e.volume_max_db, e.pitch_min, e.pitch_max};
    for (u32 f = 0; f < 4; ++f) s.patch_f32(at + 40 + 4 * f, floats_40[f]);
    s.p.bytes[at + 56] = e.while_rewinding;
    s.p.bytes[at + 57] = e.during_rollback;
    s.patch_f32(at + 60, e.probability);
  }

  const u32 music_at =
      s.name_table(SOUND_WRITER_MUSIC_AT, music_keys, music_slots, SOUND_WRITER_MUSIC_SIZE * (u32)music.size());
  for (u32 i = 0; i < music.size(); ++i) {
    const music_row_t& m = music[i];
    // The third entry, i = 2, starts 48 bytes into the records.
    const u32 at = music_at + SOUND_WRITER_MUSIC_SIZE * i;
    xbd_payload_patch_self(&s.p, at, s.text_list(m.segments));
    s.patch_u32(at + 4, (u32)m.segments.size());
    s.patch_f32(at + 8, m.volume_db);
    s.patch_f32(at + 12, m.pan);
    s.patch_f32(at + 16, m.speed);
    // The repeat flag takes one byte; the three behind it stay zero and complete the 24-byte
    // record.
    s.p.bytes[at + 20] = m.repeat;
  }
  // All lists have registered their fields by now, so the shared texts can be appended and every
  // entry patched.
  s.finish_texts();
  if (!xbd_writer_write(XBD_TAG_SOUND_IDS, s.p.bytes.data(), s.p.bytes.size(), out)) {
    return writer_fail(error, "the table is too large");
  }
  return true;
}
