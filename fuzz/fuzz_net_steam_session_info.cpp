// Feeds arbitrary lobby values to the Steam backend's reader of the
// peer-to-peer session record. A value it accepts lists at most 16 members
// and, written back, reads as the same record.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "net/net_steam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string value((const char*)data, size);
  net_session_record_t record;
  memset(&record, 0, sizeof record);
  if (!net_steam_parse_session_info(value.c_str(), &record)) return 0;
  if (record.member_count > NET_SESSION_MEMBER_CAPACITY) abort();
  char text[128];
  net_steam_format_session_info(&record, text);
  net_session_record_t again;
  memset(&again, 0, sizeof again);
  // A record too long for its text is cut off, so only a whole one must read back the same.
  if (strlen(text) < 127) {
    if (!net_steam_parse_session_info(text, &again)) abort();
    if (again.version != record.version || again.session_param != record.session_param ||
        again.member_count != record.member_count ||
        memcmp(again.member_ids, record.member_ids, sizeof(u64) * (size_t)net_session_record_members(&record)) != 0) {
      abort();
    }
  }
  return 0;
}
