/*
 * Turns the fixed-size start block that a lobby leaves in shared memory into a LobbyRecord, and
 * back into bytes. LobbyLink::ReadRecord copies the raw block into the link, and CopyRecordOut
 * decodes that copy later, so the shared block is needed only during ReadRecord. Beside this, a
 * command line splitter and two process-wide slots hold the start arguments and the last noted
 * start failure.
 */
#include "frame/lobby_link.h"

#include "net/room_records.h"
#include "platform/encoding.h"
#include "platform/gbk.h"
#include "platform/shm.h"

#include <cstring>

namespace {
// A text field that may fill its whole field: up to its zero, whole characters only.
std::string FieldText(const uint8_t* in, size_t at, size_t size) {
  static_assert(LobbyRecord::kRoomNameSize <= LobbyRecord::kTitleSize && LobbyRecord::kHostSize <= LobbyRecord::kTitleSize);
  // The extra byte is for the terminator, so a text that fills its field without a zero keeps its
  // last character.
  char field[LobbyRecord::kTitleSize + 1];   // the largest field
  size_t n = plat::gbk::CopyBounded(field, size + 1, reinterpret_cast<const char*>(in + at), size);
  return std::string(field, n);
}
}  // namespace

bool LobbyRecord::Read(const uint8_t* in, size_t len, LobbyRecord* out) {
  if (!in || !out || len != kSize) return false;
  // Decoding goes into a local record, so a refused block leaves *out untouched.
  LobbyRecord r;
  r.size = proto::get_u32(in, kSizeAt);
  r.host = FieldText(in, kHostAt, kHostSize);
  r.port = FieldText(in, kPortAt, kPortSize);
  r.value = proto::get_u32(in, kValueAt);
  r.idHigh = proto::get_u32(in, kIdHighAt);
  r.idLow = proto::get_u32(in, kIdLowAt);
  // Copied as raw bytes, zeros included, unlike the text fields, which end at their first zero.
  std::memcpy(r.enterText, in + kEnterTextAt, kEnterTextSize);
  r.title = FieldText(in, kTitleAt, kTitleSize);
  r.roomName = FieldText(in, kRoomNameAt, kRoomNameSize);
  *out = std::move(r);
  return true;
}

void LobbyRecord::Write(uint8_t* out) const {
  // The caller provides kSize bytes. Clearing them first leaves no stale memory in bytes that no
  // field fills.
  std::memset(out, 0, kSize);
  proto::put_u32(out, kSizeAt, size);
  proto::put_text(out, kHostAt, kHostSize, host);
  proto::put_text(out, kPortAt, kPortSize, port);
  proto::put_u32(out, kValueAt, value);
  proto::put_u32(out, kIdHighAt, idHigh);
  proto::put_u32(out, kIdLowAt, idLow);
  std::memcpy(out + kEnterTextAt, enterText, kEnterTextSize);
  proto::put_text(out, kTitleAt, kTitleSize, title);
  proto::put_text(out, kRoomNameAt, kRoomNameSize, roomName);
}

// Splits at spaces outside quotes. Quotes group without ending a token, so ab"c d"e gives the one
// token abc de. Inside quotes a tilde makes the next quote literal: "a~"b c" gives a"b c.
std::deque<std::string> SplitCommandLine(const char* line) {
  std::deque<std::string> tokens;
  if (!line) return tokens;
  enum { kNormal, kQuoted, kEscape } state = kNormal;
  std::string token;
  auto end = [&] {
    // Empty tokens are dropped, so runs of spaces add nothing and neither does a bare "".
    if (!token.empty()) tokens.push_back(token);
    token.clear();
  };
  for (const char* p = line; *p; ++p) {
    char c = *p;
    switch (state) {
      case kNormal:
        if (c == '"') state = kQuoted;
        else if (c == ' ') end();
        else token += c;          // a tilde is ordinary here
        break;
      case kQuoted:
        if (c == '"') state = kNormal;
        else if (c == '~') state = kEscape;
        else token += c;
        break;
      case kEscape:
        if (c == '"' || c == '~') {
          token += c;
          state = kQuoted;
        } else if (c == ' ') {
          end();
        } else {
          token += c;
        }
        break;
    }
  }
  // The last token has no space after it to end it.
  end();
  return tokens;
}

namespace {
std::deque<std::string>& CommandLineTokens() {
  static std::deque<std::string> tokens;
  return tokens;
}
}  // namespace

void SetProcessCommandLine(std::deque<std::string> tokens) { CommandLineTokens() = std::move(tokens); }
const std::deque<std::string>& ProcessCommandLine() { return CommandLineTokens(); }

bool LobbyLink::Load(const char*) {
  loaded_ = true;
  return true;
}

bool LobbyLink::ReadRecord(const char* name, std::string* problem) {
  auto fail = [&](const std::string& why) {
    if (problem) *problem = why;
    return false;
  };
  // The argument comes as the system gave it (UTF-8); the problem is program text (GBK).
  if (!plat::shm::IsValidName(name))
    return fail("\"" + plat::Utf8ToGbk(name ? name : "") + "\" is not the name of a start block");
  int h = plat::shm::Open(name);
  if (h == -1) return fail("there is no start block named \"" + std::string(name) + "\"");
  const size_t size = plat::shm::GetSize(h);
  const bool ok = size == LobbyRecord::kSize && plat::shm::GetData(h);
  if (ok) {
    // The copy must come before Close, as the data belongs to the mapping. A failed read leaves an
    // earlier record in place.
    std::memcpy(record_, plat::shm::GetData(h), LobbyRecord::kSize);
    haveRecord_ = true;
  }
  plat::shm::Close(h);
  if (size != LobbyRecord::kSize)
    return fail("the start block \"" + std::string(name) + "\" holds " + std::to_string(size) +
                " bytes, not a start record");
  if (!ok) return fail("the start block \"" + std::string(name) + "\" cannot be read");
  return true;
}

bool LobbyLink::CopyRecordOut(LobbyRecord* out) const {
  // Depends on haveRecord_ alone, so a record stays readable after Unload, which only clears
  // loaded_.
  return haveRecord_ && LobbyRecord::Read(record_, LobbyRecord::kSize, out);
}

void LobbyLink::Unload() { loaded_ = false; }

namespace {
StartFailure& StartFailureNoted() {
  // Default-constructed on first use, so LastStartFailure has an object to return even when
  // nothing was noted.
  static StartFailure failure;
  return failure;
}
}  // namespace

void NoteStartFailure(StartFailure failure) { StartFailureNoted() = std::move(failure); }
const StartFailure& LastStartFailure() { return StartFailureNoted(); }
