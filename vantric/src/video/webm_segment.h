// The WebM container index: one pass over a whole file that records its
// header, tracks, cue points, clusters and the position of every block's
// first frame, so the player reads compressed frames with one positioned read
// each and never parses during play.
//
//     VantricMkvReader reader;
//     if (reader.Open("video/trailer.webm") < 0) ...;
//     webm_segment_t segment;
//     i32 status = webm_segment_load(&reader, &segment);
//
// The parse goes through libwebm's webm_parser. A block enters the index only
// once it was read to its end, so a truncated file keeps every whole block
// before the cut; the status says whether the file parsed to its end. Only
// the first segment is read. Nothing here decodes a frame.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

// Random-access byte source the index and the player read through: a file
// of the engine file system, or memory in tests and fuzz targets.
class webm_source_t {
 public:
  virtual ~webm_source_t() = default;
  // 0 when exactly `length` bytes at `position` were read into buffer, else -1.
  virtual i32 Read(i64 position, i32 length, u8* buffer) = 0;
  // -1 when nothing is open, else 0 with the length in each non-null pointer.
  virtual i32 Length(i64* total, i64* available) = 0;
};

// A file of the engine file system.
class VantricMkvReader : public webm_source_t {
 public:
  ~VantricMkvReader() override;
  i32 Read(i64 position, i32 length, u8* buffer) override;
  i32 Length(i64* total, i64* available) override;
  // Opens for reading, closing a file already open: 0, or -1 when it fails.
  i32 Open(const char* filename);
  void Close();

  u32 file = 0;  // engine file handle; 0 = none
  i64 length = 0;
};

// Bytes held in memory (not copied; they must outlive the source).
class webm_memory_source_t : public webm_source_t {
 public:
  webm_memory_source_t(const u8* data, u64 size) : data(data), size(size) {}
  i32 Read(i64 position, i32 length, u8* buffer) override;
  i32 Length(i64* total, i64* available) override;

  const u8* data;
  u64 size;
};

enum : u32 { WEBM_TRACK_VIDEO = 1, WEBM_TRACK_AUDIO = 2 };

struct webm_track_info_t {
  u64 number;
  u32 type;  // WEBM_TRACK_*; others are kept and ignored
  std::string codec_id;
  std::vector<u8> codec_private;
  u64 width, height;       // video
  f64 sampling_frequency;  // sound
  u64 channels;
};

// One Block or SimpleBlock.
struct webm_block_info_t {
  u64 track;
  i64 time_ns;         // cluster time + block time, scaled; -1 when that overflows
  u64 frame_position;  // of the first frame in the file
  u64 frame_size;
  i32 frame_count;
};

struct webm_cluster_info_t {
  u64 position;  // of the cluster element in the file
  i64 time_ns;
  u32 first_block;  // index in webm_segment_t::blocks
  u32 block_count;
};

struct webm_cue_position_t {
  u64 track;
  u64 cluster_position;  // from the segment's data start
  u64 block_number;      // 1 is the cluster's first block
};

struct webm_cue_info_t {
  u64 time;  // in timecode units
  std::vector<webm_cue_position_t> positions;
};

struct webm_segment_t {
  bool has_ebml_header = false;
  bool has_segment = false;
  u64 data_start = 0;  // first byte of the segment's body
  u64 timecode_scale = 1000000;
  f64 duration = -1;  // in timecode units; -1 when the file states none
  std::vector<webm_track_info_t> tracks;
  std::vector<webm_cue_info_t> cues;
  std::vector<webm_cluster_info_t> clusters;
  std::vector<webm_block_info_t> blocks;
};

enum : i32 {
  WEBM_SEGMENT_OK = 0,
  WEBM_SEGMENT_NO_FILE = -1,    // the source has no length
  WEBM_SEGMENT_NO_HEADER = -2,  // no EBML header or no segment
  WEBM_SEGMENT_TRUNCATED = -3,  // the file ends inside an element
  WEBM_SEGMENT_MALFORMED = -4,  // a parse error
};

// Indexes the whole source into *segment: WEBM_SEGMENT_OK, or one of the
// negative codes above; what was read before a truncation or parse error is
// kept.
i32 webm_segment_load(webm_source_t* source, webm_segment_t* segment);

// The track with this number, or null.
const webm_track_info_t* webm_segment_track(const webm_segment_t* segment, u64 number);

// The cluster that starts at this file position, or -1.
i32 webm_segment_cluster_at(const webm_segment_t* segment, u64 position);
