// The fixed-length room and game records in the order of the room records
// target's selector byte (the byte after them picks the room text), shared
// with the seed writer.
#pragma once

#include "net/room_records.h"

#include <tuple>

namespace fuzz_net {

using FixedRoomRecords =
    std::tuple<proto::RoomVersion, proto::RoomReset, proto::CountdownRecord, proto::PlayerRecord, proto::TableRecord,
               proto::ReadyRecord, proto::FlagRecord, proto::EmoteMessage, proto::FloodLimitsRecord,
               proto::VideoLoginRecord, proto::StartPermissionRecord, proto::ChatRecord, proto::WebPageRecord,
               proto::TableSettings, proto::RoundStartMsg, proto::SeatCardsMsg, proto::PartnerCardMsg, proto::RoarMsg,
               proto::BankerMsg, proto::PlayMsg, proto::NewTrickMsg, proto::SeatNumbersMsg, proto::SeeCardsMsg,
               proto::WatchedHandMsg, proto::ShowSeatCardsMsg, proto::NoticeMsg, proto::FinishOrderMsg,
               proto::SeatVideoIdMsg, proto::SeatVideoIdsMsg, proto::TrusteeMsg, proto::FullStateMsg, proto::TurnMsg,
               proto::SettlementMsg>;
constexpr size_t kFixedRoomRecords = std::tuple_size_v<FixedRoomRecords>;

}  // namespace fuzz_net
