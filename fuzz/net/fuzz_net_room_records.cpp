// Every room and game message reader over any body (the first byte picks
// the record). A reader refuses a body of the wrong length and never reads
// outside the body; a record it accepts encodes to a body that reads back to
// the same encoding.
#include "fuzz/net/room_record_list.h"
#include "net/room_records.h"

#include <cstdlib>
#include <tuple>
#include <vector>

using namespace proto;

namespace {

using Records = fuzz_net::FixedRoomRecords;
constexpr size_t kFixed = fuzz_net::kFixedRoomRecords;

template <class R>
void Check(const Bytes& body) {
  R r;
  const bool ok = R::Read(body.data(), body.size(), r);
  if (ok != (body.size() == R::kSize)) std::abort();   // exactly the fixed length, and every such body
  if (!ok) return;
  const Bytes once = Encode(r);
  R again;
  if (!R::Read(once.data(), once.size(), again) || Encode(again) != once) std::abort();
}

template <size_t I = 0>
void CheckFixed(size_t which, const Bytes& body) {
  if constexpr (I < kFixed) {
    if (which == I) return Check<std::tuple_element_t<I, Records>>(body);
    CheckFixed<I + 1>(which, body);
  }
}

void CheckText(const Bytes& body) {
  RoomTextRecord r;
  if (!RoomTextRecord::Read(body.data(), body.size(), r)) return;
  const Bytes once = r.Encode();
  RoomTextRecord again;
  if (!RoomTextRecord::Read(once.data(), once.size(), again) || again.Encode() != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // An exact-size copy, so the sanitizer sees any read past the body.
  const Bytes body(data + 1, data + size);
  const size_t which = data[0] % (kFixed + 1);
  if (which == kFixed) CheckText(body);
  else CheckFixed(which, body);
  return 0;
}
