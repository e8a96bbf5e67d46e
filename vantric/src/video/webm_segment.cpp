// The WebM container index over libwebm's webm_parser.
#include "video/webm_segment.h"

#include <string.h>
#include <webm/callback.h>
#include <webm/reader.h>
#include <webm/status.h>
#include <webm/webm_parser.h>

#include <memory>
#include <new>

#include "fs/fs.h"

// ---- sources ---------------------------------------------------------------------------

VantricMkvReader::~VantricMkvReader() { Close(); }

// All or nothing: a read that returns fewer bytes than asked counts as a failure, so callers never
// have to handle a partly filled buffer. A zero length succeeds without touching the file system.
i32 VantricMkvReader::Read(i64 position, i32 length, u8* buffer) {
  if (!file || position < 0 || length < 0) return -1;
  if (length == 0) return 0;
  return fs_read_at(file, position, buffer, (u64)length) == (i64)length ? 0 : -1;
}

i32 VantricMkvReader::Length(i64* total, i64* available) {
  if (!file) return -1;
  if (total) *total = length;
  if (available) *available = length;
  return 0;
}

i32 VantricMkvReader::Open(const char* filename) {
  // Closing first also clears the length, so a failed open leaves the reader in the same state as
  // one never opened.
  Close();
  file = fs_open(filename, FS_READ);
  if (!file) return -1;
  length = fs_size(file);
  // A negative size becomes 0. The open still succeeds, and a later webm_segment_load finds no
  // header.
  if (length < 0) length = 0;
  return 0;
}

void VantricMkvReader::Close() {
  if (file) fs_close(file);
  file = 0;
  length = 0;
}

i32 webm_memory_source_t::Read(i64 position, i32 length, u8* buffer) {
  // The order matters: once position is known not to exceed size, size - position cannot wrap.
  // With size 100, position 90 and length 20, 20 > 10 fails; position 100 with length 0 passes.
  if (position < 0 || length < 0 || (u64)position > size || (u64)length > size - (u64)position) return -1;
  if (length) memcpy(buffer, data + position, (size_t)length);
  return 0;
}

i32 webm_memory_source_t::Length(i64* total, i64* available) {
  if (total) *total = (i64)size;
  if (available) *available = (i64)size;
  return 0;
}

namespace {

// ---- the parser's reader: a sequential, buffered view of a source ---------------------

enum : u32 { PARSE_BUFFER_BYTES = 64 * 1024 };

// Position moves through the source independently of the window, which holds the bytes from
// buffer_start up to buffer_start + buffer_size. Only Read refills the window; Skip just moves
// position.
class source_reader_t : public webm::Reader {
 public:
  source_reader_t(webm_source_t* source, u64 length) : source(source), length(length) {}

  webm::Status Read(std::size_t num_to_read, std::uint8_t* buffer, std::uint64_t* num_actually_read) override {
    *num_actually_read = 0;
    if (position >= length) return webm::Status(webm::Status::kEndOfFile);
    u64 want = num_to_read;
    if (want > length - position) want = length - position;
    u64 done = 0;
    while (done < want) {
      // True on the first read too, since buffer_size starts at 0. With a full window at 0 and
      // position 65530, a 10-byte read copies 6 bytes, refills at 65536 and copies the last 4.
      if (position < buffer_start || position >= buffer_start + buffer_size) {
        // A failed refill ends the loop: bytes already copied are reported as a partial read, and
        // none at all as end of file.
        if (!fill()) break;
      }
      u64 offset = position - buffer_start;
      u64 n = buffer_size - offset;
      if (n > want - done) n = want - done;
      memcpy(buffer + done, window + offset, (size_t)n);
      done += n;
      position += n;
    }
    *num_actually_read = done;
    if (done == 0) return webm::Status(webm::Status::kEndOfFile);
    return webm::Status(done == num_to_read ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
  }

  webm::Status Skip(std::uint64_t num_to_skip, std::uint64_t* num_actually_skipped) override {
    *num_actually_skipped = 0;
    if (position >= length) return webm::Status(webm::Status::kEndOfFile);
    u64 n = num_to_skip;
    if (n > length - position) n = length - position;
    // No bytes are fetched here, so frame data that is skipped costs no source read unless it
    // shares a window with something that is read.
    position += n;
    *num_actually_skipped = n;
    return webm::Status(n == num_to_skip ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
  }

  std::uint64_t Position() const override { return position; }

 private:
  bool fill() {
    u64 n = length - position;
    // The cap also keeps the i32 cast below in range.
    if (n > PARSE_BUFFER_BYTES) n = PARSE_BUFFER_BYTES;
    if (n == 0 || source->Read((i64)position, (i32)n, window) < 0) return false;
    buffer_start = position;
    buffer_size = n;
    return true;
  }

  webm_source_t* source;
  u64 length;
  u64 position = 0;
  u64 buffer_start = 0;
  u64 buffer_size = 0;
  u8 window[PARSE_BUFFER_BYTES];
};

// ---- the callback that builds the index ---------------------------------------------

class index_builder_t : public webm::Callback {
 public:
  // The parser calls back in file order: a cluster begins, then each block begins, delivers its
  // frames and ends. State carried between these calls lives in cluster_timecode, pending and the
  // two flags.
  explicit index_builder_t(webm_segment_t* segment) : segment(segment) {}

  webm::Status OnEbml(const webm::ElementMetadata&, const webm::Ebml&) override {
    segment->has_ebml_header = true;
    return ok();
  }

  webm::Status OnSegmentBegin(const webm::ElementMetadata& metadata, webm::Action* action) override {
    if (segment->has_segment) {  // only the first segment plays
      *action = webm::Action::kSkip;
      return ok();
    }
    segment->has_segment = true;
    // Cue positions count from here. With the segment element at 40 and a 12-byte header,
    // data_start is 52, so a cue's cluster_position of 1000 means file position 1052, the form
    // webm_segment_cluster_at takes.
    segment->data_start = metadata.position + metadata.header_size;
    *action = webm::Action::kRead;
    return ok();
  }

  webm::Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override {
    segment->timecode_scale = info.timecode_scale.value();
    segment->duration = info.duration.is_present() ? info.duration.value() : -1.0;
    return ok();
  }

  webm::Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& entry) override {
    webm_track_info_t t = {};
    t.number = entry.track_number.value();
    t.type = (u32)entry.track_type.value();
    t.codec_id = entry.codec_id.value();
    t.codec_private = entry.codec_private.value();
    // The video and audio values are read whatever the track type; an absent element yields the
    // parser's default. Check type before relying on them.
    t.width = entry.video.value().pixel_width.value();
    t.height = entry.video.value().pixel_height.value();
    t.sampling_frequency = entry.audio.value().sampling_frequency.value();
    t.channels = entry.audio.value().channels.value();
    segment->tracks.push_back(std::move(t));
    return ok();
  }

  webm::Status OnCuePoint(const webm::ElementMetadata&, const webm::CuePoint& point) override {
    webm_cue_info_t cue;
    cue.time = point.time.value();
    for (const auto& p : point.cue_track_positions) {
      cue.positions.push_back(
          {p.value().track.value(), p.value().cluster_position.value(), p.value().block_number.value()});
    }
    segment->cues.push_back(std::move(cue));
    return ok();
  }

  webm::Status OnClusterBegin(const webm::ElementMetadata& metadata, const webm::Cluster& cluster,
                              webm::Action* action) override {
    webm_cluster_info_t c = {};
    c.position = metadata.position;
    cluster_timecode = cluster.timecode.value();
    c.time_ns = scaled(cluster_timecode, 0);
    // The cluster's blocks are the block_count entries from first_block on. Blocks are appended in
    // file order, so the range stays contiguous.
    c.first_block = (u32)segment->blocks.size();
    segment->clusters.push_back(c);
    *action = webm::Action::kRead;
    return ok();
  }

  webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block,
                                  webm::Action* action) override {
    begin_block(block);
    *action = webm::Action::kRead;
    return ok();
  }
  webm::Status OnSimpleBlockEnd(const webm::ElementMetadata&, const webm::SimpleBlock&) override {
    end_block();
    return ok();
  }
  webm::Status OnBlockBegin(const webm::ElementMetadata&, const webm::Block& block, webm::Action* action) override {
    begin_block(block);
    *action = webm::Action::kRead;
    return ok();
  }
  webm::Status OnBlockEnd(const webm::ElementMetadata&, const webm::Block&) override {
    end_block();
    return ok();
  }

  webm::Status OnFrame(const webm::FrameMetadata& metadata, webm::Reader* reader,
                       std::uint64_t* bytes_remaining) override {
    // With several frames laced into one block, only the first is located; frame_count still tells
    // how many there are.
    if (in_block && !has_frame) {
      pending.frame_position = metadata.position;
      pending.frame_size = metadata.size;
      has_frame = true;
    }
    // The parser expects the callback to consume the frame's bytes, so they are skipped here. A
    // partial skip goes round again; an error or end of file is returned, which stops the parse
    // before the block's end callback.
    while (*bytes_remaining > 0) {
      std::uint64_t skipped = 0;
      webm::Status status = reader->Skip(*bytes_remaining, &skipped);
      *bytes_remaining -= skipped;
      if (status.code != webm::Status::kOkCompleted && status.code != webm::Status::kOkPartial) return status;
      if (skipped == 0) return webm::Status(webm::Status::kEndOfFile);
    }
    return ok();
  }

 private:
  static webm::Status ok() { return webm::Status(webm::Status::kOkCompleted); }

  // (cluster + block) timecode x scale in nanoseconds; -1 when it overflows or is negative.
  i64 scaled(u64 cluster, i64 block) const {
    i64 sum;
    // Block timecodes are signed offsets from the cluster's. Cluster 1000 and block -40 at scale
    // 1000000 give 960000000 ns; cluster 10 and block -40 sum to -30 and give -1. The range test
    // must precede the cast to i64.
    if (cluster > (u64)INT64_MAX || __builtin_add_overflow((i64)cluster, block, &sum) || sum < 0) return -1;
    i64 ns;
    if (segment->timecode_scale > (u64)INT64_MAX || __builtin_mul_overflow(sum, (i64)segment->timecode_scale, &ns))
      return -1;
    return ns;
  }

  void begin_block(const webm::Block& block) {
    pending = {};
    pending.track = block.track_number;
    pending.time_ns = scaled(cluster_timecode, block.timecode);
    pending.frame_count = block.num_frames;
    in_block = true;
    has_frame = false;
  }

  // Commits the pending block. The push and the cluster's count change together, which keeps
  // first_block and block_count in step with the block list.
  void end_block() {
    if (in_block && !segment->clusters.empty()) {
      // No frame arrived, so frame_position and frame_size are still zero; a count of 0 marks them
      // as unusable.
      if (!has_frame) pending.frame_count = 0;
      segment->blocks.push_back(pending);
      segment->clusters.back().block_count++;
    }
    in_block = false;
  }

  webm_segment_t* segment;
  u64 cluster_timecode = 0;
  webm_block_info_t pending = {};
  bool in_block = false;
  bool has_frame = false;
};

}  // namespace

i32 webm_segment_load(webm_source_t* source, webm_segment_t* segment) {
  *segment = webm_segment_t{};
  i64 total = 0;
  if (!source || source->Length(&total, nullptr) < 0 || total < 0) return WEBM_SEGMENT_NO_FILE;

  webm::Status status(webm::Status::kOkCompleted);
  try {
    // The reader's 64 KiB window stays off the stack.
    std::unique_ptr<source_reader_t> reader(new source_reader_t(source, (u64)total));
    index_builder_t builder(segment);
    webm::WebmParser parser;
    status = parser.Feed(&builder, reader.get());
  } catch (const std::bad_alloc&) {
    // Running out of memory while the index grows keeps what was stored so far and is classified
    // by the checks below.
    status = webm::Status(webm::Status::kNotEnoughMemory);
  }

  // A block cut off by a truncation or an error never entered the index.
  if (!segment->has_ebml_header || !segment->has_segment) return WEBM_SEGMENT_NO_HEADER;
  // Reached only when both the EBML header and a segment were seen; without them, even a cleanly
  // finished parse is WEBM_SEGMENT_NO_HEADER.
  if (status.completed_ok()) return WEBM_SEGMENT_OK;
  if (status.code == webm::Status::kEndOfFile || status.code == webm::Status::kOkPartial) return WEBM_SEGMENT_TRUNCATED;
  return WEBM_SEGMENT_MALFORMED;
}

// The first match wins if numbers repeat. The pointer goes into the tracks vector, so it lasts
// only until that vector changes or the segment goes away.
const webm_track_info_t* webm_segment_track(const webm_segment_t* segment, u64 number) {
  for (const auto& t : segment->tracks) {
    if (t.number == number) return &t;
  }
  return nullptr;
}

// Binary search for the first cluster not before position; it relies on clusters being in
// ascending file order, as the parse appends them. With clusters at 100, 500 and 900, 500 gives
// index 1, while 600 stops at 900 and gives -1. An empty list gives -1.
i32 webm_segment_cluster_at(const webm_segment_t* segment, u64 position) {
  u32 lo = 0, hi = (u32)segment->clusters.size();
  while (lo < hi) {
    u32 mid = lo + (hi - lo) / 2;
    if (segment->clusters[mid].position < position)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < segment->clusters.size() && segment->clusters[lo].position == position ? (i32)lo : -1;
}
