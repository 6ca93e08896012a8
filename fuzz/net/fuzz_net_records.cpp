// Every lobby record reader over any body: a refusal is an exception, never a
// read or write outside the body or the record, and every text read is
// terminated inside its field.
#include "net/lobby_records.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void CheckText(const char* field, size_t size) {
  if (strnlen(field, size) >= size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // An exact-size copy, so the sanitizer sees any read past the body.
  std::vector<uint8_t> body(data + 1, data + size);
  ByteStream s = ByteStream::InitReader();
  s.Attach(body.data(), uint32_t(body.size()));
  try {
    switch (data[0] % 11) {
      case 0: { EmptyRecord r; ReadEmptyRecord(s, &r); break; }
      case 1: { U16Record r; ReadU16Record(s, &r); break; }
      case 2: { U32Record r; ReadU32Record(s, &r); break; }
      case 3: {
        KeyRecord r;
        ReadKeyRecord(s, &r);
        if (r.length > 32) std::abort();
        break;
      }
      case 4: {
        TextRecord r;
        ReadTextRecord(s, &r);
        CheckText(r.text, sizeof r.text);
        break;
      }
      case 5: {
        NoticeRecord r;
        ReadNoticeRecord(s, &r);
        CheckText(r.title, sizeof r.title);
        CheckText(r.text, sizeof r.text);
        CheckText(r.extra, sizeof r.extra);
        break;
      }
      case 6: {
        NoticeRecord r;
        ReadNoticeMessage(s, &r);
        CheckText(r.title, sizeof r.title);
        if (r.title[0] == 0) std::abort();  // the default title stands in for an empty one
        break;
      }
      case 7: {
        LoginReply r;
        ReadLoginReply(s, &r);
        CheckText(r.notice.title, sizeof r.notice.title);
        break;
      }
      case 8: {
        CountedListsRecord r;
        ReadCountedListsRecord(s, &r);
        if (r.count1 > 10 || r.count2 > 99 || r.count3 > 10) std::abort();
        break;
      }
      case 9: { EnterRoomRecord r; ReadEnterRoomRecord(s, &r); break; }
      case 10: {
        TunnelRecord r;
        ReadTunnelRecord(s, &r);
        if (r.length < 0 || r.length > TunnelRecord::kMaxData) std::abort();
        break;
      }
    }
  } catch (const biosexception&) {
  } catch (const agproexception&) {
  }
  // Whatever happened, the cursor stayed inside the body.
  if (s.Tell() > body.size()) std::abort();
  return 0;
}
