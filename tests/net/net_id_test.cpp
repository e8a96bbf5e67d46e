// Network identities and the records of the module: their layouts, how
// identities compare and how they read as text, texts that fill their whole
// area included.
#include "net/net_id.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "net/net.h"

namespace {

// extra goes right behind the 8-byte value, where kind 3 keeps its second part. The default of 0
// leaves the bytes as net_id_make set them.
net_id_t user(u32 kind, u64 value, u16 extra = 0) {
  net_id_t id = net_id_make(kind, value);
  memcpy(id.bytes + 8, &extra, sizeof extra);
  return id;
}

net_id_t user_text(u32 kind, const char* text) {
  net_id_t id = net_id_make(kind, 0);
  // strncpy fills the rest of the area with zeros, and writes no terminator when the text takes up
  // the whole area.
  strncpy(id.text, text, sizeof id.text);
  return id;
}

std::string short_text(const net_id_t& id) {
  char out[NET_ID_SHORT_TEXT_CAPACITY];
  // The filler keeps a call that writes nothing from passing as an empty text.
  memset(out, '#', sizeof out);
  net_id_format_short(out, &id);
  return out;
}

std::string lobby_text(const net_lobby_id_t& id, i32 size = 128) {
  char out[128];
  memset(out, '#', sizeof out);
  net_id_format(out, size, &id);
  // strnlen stops at the buffer's end, so an output without a terminator comes back with its
  // filler and fails the comparison instead of being read past the array. size must not exceed the
  // 128 bytes of out.
  return std::string(out, strnlen(out, sizeof out));
}

}  // namespace

TEST(NetRecords, Layouts) {
  // Eight bytes for the kind and its padding come before the value area, which leaves 32 bytes for
  // a user and 64 for a lobby.
  EXPECT_EQ(sizeof(net_id_t), 40u);
  EXPECT_EQ(offsetof(net_id_t, value), 8u);
  EXPECT_EQ(sizeof(net_lobby_id_t), 72u);
  EXPECT_EQ(sizeof(net_lobby_t), 200u);
  EXPECT_EQ(offsetof(net_lobby_t, text), 72u);
  EXPECT_EQ(sizeof(net_member_t), 104u);
  EXPECT_EQ(sizeof(net_user_t), 72u);
  EXPECT_EQ(sizeof(net_message_t), 80u);
  EXPECT_EQ(offsetof(net_message_t, channel), 40u);
  EXPECT_EQ(offsetof(net_message_t, data), 48u);
  EXPECT_EQ(offsetof(net_message_t, size), 56u);
  EXPECT_EQ(offsetof(net_message_t, release), 64u);
  EXPECT_EQ(offsetof(net_message_t, handle), 72u);
  EXPECT_EQ(sizeof(net_command_t), 8u);
  EXPECT_EQ(NET_SEND_FIXED_SIZE, 52);
  // The fixed part ends right behind the 4-byte size field, which is not the same as sizeof, where
  // padding would count too.
  EXPECT_EQ(offsetof(net_send_t, size) + 4, 52u);
  EXPECT_EQ(sizeof(net_event_t), 16u);
  EXPECT_EQ(offsetof(net_invite_t, lobby), 40u);
  EXPECT_EQ(offsetof(net_ctx_t, event_data) % 8, 0u);
}

TEST(NetId, MadeIdentitiesAreZeroOutsideKindAndValue) {
  // Build over garbage, so that stale bytes would show.
  net_id_t id;
  memset(&id, 0xAB, sizeof id);
  id = net_id_make(NET_ID_OFFLINE, 0x0102030405060708ull);
  net_lobby_id_t lobby;
  memset(&lobby, 0xAB, sizeof lobby);
  lobby = net_lobby_id_make(NET_ID_OFFLINE, 0x0102030405060708ull);

  // Read as raw bytes because the padding at 4 to 7 has no field name. Bytes 8 to 15 hold the
  // value and are passed over.
  const u8* user_bytes = (const u8*)&id;
  const u8* lobby_bytes = (const u8*)&lobby;
  EXPECT_EQ(id.kind, 7u);
  EXPECT_EQ(lobby.kind, 7u);
  for (u32 i = 4; i < 8; ++i) EXPECT_EQ(user_bytes[i] | lobby_bytes[i], 0) << i;
  for (u32 i = 16; i < sizeof id; ++i) EXPECT_EQ(user_bytes[i], 0) << i;
  for (u32 i = 16; i < sizeof lobby; ++i) EXPECT_EQ(lobby_bytes[i], 0) << i;
}

TEST(NetId, Equality) {
  // The kind decides what is compared: nothing more for kind 0, the value for 1, 3, 5, 6 and 7,
  // the text for 2 and 4. Kinds 8 and 9 are equal to nothing, not even to an identical copy.
  const struct {
    const char* name;
    net_id_t a, b;
    bool equal;
  } cases[] = {
      {"empty", user(0, 0), user(0, 5), true},
      {"kind 1 same value", user(1, 42), user(1, 42), true},
      {"kind 1 other value", user(1, 42), user(1, 43), false},
      {"kinds 1 and 7, same value", user(1, 42), user(7, 42), false},
      {"kind 3 differs only in its u16", user(3, 9, 1), user(3, 9, 2), true},
      {"kind 3 other value", user(3, 9, 1), user(3, 8, 1), false},
      {"kind 5", user(5, 1), user(5, 1), true},
      {"kind 6", user(6, 1), user(6, 2), false},
      {"kind 7", user(7, 1), user(7, 1), true},
      {"kind 2 same text", user_text(2, "name"), user_text(2, "name"), true},
      {"kind 2 one character longer", user_text(2, "name"), user_text(2, "names"), false},
      {"kind 4 other text", user_text(4, "abc"), user_text(4, "abd"), false},
      {"kind 4 bytes behind the NUL do not count",
       [] {
         net_id_t id = user_text(4, "abc");
         // The terminator of "abc" is at index 3, so this byte is no part of the text.
         id.text[10] = 'q';
         return id;
       }(),
       user_text(4, "abc"), true},
      {"kinds 2 and 4, same text", user_text(2, "abc"), user_text(4, "abc"), false},
      {"kind 8", user(8, 1), user(8, 1), false},
      {"kind 9", user(9, 0), user(9, 0), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(net_id_equal(&c.a, &c.b), c.equal) << c.name;
    // Swapping the sides must not change the answer.
    EXPECT_EQ(net_id_equal(&c.b, &c.a), c.equal) << c.name;
  }
}

TEST(NetId, TextsThatFillTheirAreaEndAtItsEnd) {
  net_id_t a = net_id_make(2, 0), b = net_id_make(2, 0);
  memset(a.text, 'a', sizeof a.text);
  memset(b.text, 'a', sizeof b.text);
  EXPECT_TRUE(net_id_equal(&a, &b));
  // The last byte of the area, so the comparison has to go all the way to the end to see it.
  b.text[31] = 'b';
  EXPECT_FALSE(net_id_equal(&a, &b));
  // 32 characters and a terminator need a short-text buffer of at least 33.
  EXPECT_EQ(short_text(a), std::string(32, 'a'));

  // Kind 5 is a text for lobbies, although for users it is a number.
  net_lobby_id_t lobby = net_lobby_id_make(5, 0);
  memset(lobby.text, 'c', sizeof lobby.text);
  EXPECT_EQ(lobby_text(lobby), std::string(64, 'c'));
}

TEST(NetId, UserTextForms) {
  // Numbers are written as 16 lower-case hex digits with leading zeros, and kind 3 adds a colon
  // and its u16 as four more. Kinds 0, 8 and 9 give an empty text whatever their value.
  const struct {
    net_id_t id;
    const char* text;
  } cases[] = {
      {user(0, 5), ""},
      {user(1, 0x0110000100000001ull), "0110000100000001"},
      {user_text(2, "Player One"), "Player One"},
      {user(3, 0xABCDEFull, 0x12), "0000000000abcdef:0012"},
      {user_text(4, "text"), "text"},
      {user(5, 0x1122334455667788ull), "1122334455667788"},
      {user(6, 0xFFull), "00000000000000ff"},
      {user(7, 1234567890123ull), "0000011f71fb04cb"},
      {user(8, 1), ""},
      {user(9, 1), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(short_text(c.id), c.text) << c.id.kind;
}

TEST(NetId, LobbyTextForms) {
  const auto value = [](u32 kind, u64 v) { return net_lobby_id_make(kind, v); };
  const auto text = [](u32 kind, const char* t) {
    net_lobby_id_t id = net_lobby_id_make(kind, 0);
    strcpy(id.text, t);
    return id;
  };
  // Kind 6 packs a u32 and two u16 into its first eight bytes. They are copied in one by one, so
  // each keeps the machine's own byte order and reads back as 00000012:0034:0056.
  net_lobby_id_t six = net_lobby_id_make(6, 0);
  const u32 first = 0x12;
  const u16 second = 0x34, third = 0x56;
  memcpy(six.bytes, &first, 4);
  memcpy(six.bytes + 4, &second, 2);
  memcpy(six.bytes + 6, &third, 2);
  const struct {
    net_lobby_id_t id;
    const char* text;
  } cases[] = {
      {value(0, 5), ""},
      {value(1, 0x0186000000000abcull), "0186000000000abc"},
      {text(2, "lobby two"), "lobby two"},
      {value(3, 0xFull), "000000000000000f"},
      {text(4, "four"), "four"},
      {text(5, "five"), "five"},
      {six, "00000012:0034:0056"},
      {value(7, 0xDEADBEEFull), "00000000deadbeef"},
      {value(8, 1), ""},
      {value(9, 1), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(lobby_text(c.id), c.text) << c.id.kind;
}

TEST(NetId, LobbyTextsAreCutToTheOutputSize) {
  const net_lobby_id_t id = net_lobby_id_make(7, 0x0123456789ABCDEFull);
  // The size counts the terminator: 5 leaves room for four characters, and 1 for none.
  EXPECT_EQ(lobby_text(id, 5), "0123");
  EXPECT_EQ(lobby_text(id, 1), "");
  char untouched[4] = {'#', '#', '#', '\0'};
  net_id_format(untouched, 0, &id);
  // A size of 0 or less must write nothing, not even a terminator. Taken as unsigned, -3 would be
  // a huge size and the digits would overwrite the marks.
  net_id_format(untouched, -3, &id);
  EXPECT_STREQ(untouched, "###");
}
