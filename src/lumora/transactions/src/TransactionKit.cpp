/*
 * Packs and unpacks the payloads of the transaction events. A writer puts the record's address,
 * the error and the asked id into the event's data pack, and the matching reader takes them out in
 * that same order, so both sides have to change together. The readers turn a CDataPack::Error into
 * a log line and a false result, so a handler tests the result instead of catching.
 */
#include "lumora/transactions/TransactionKit.h"

#include "lumora/frame/ChannelLog.h"

namespace Tx {

const char* const kPlayerInfo = "evt_net_ongetplayerinfo";
const char* const kRoomInfo = "evt_net_ongetroominfo";
const char* const kPresentGoods = "evt_net_onpersentgoods";
const char* const kSingerMicState = "evt_net_ongetsingermicstate";
const char* const kRoomStatistics = "evt_net_onstatisticsroommember";
const char* const kPlayerLeaveRoom = "evt_net_playerleaveroom";
const char* const kAddBlackConfirm = "evt_gui_addblack";

namespace {

void logBadPayload(const CTransactionEvent& event) {
  Frame::gameLog().error("transaction event \"" + event.getName() + "\" : malformed payload, ignored");
}

}  // namespace

// The fields are stored as they are read, so after false the answer may be partly filled and must
// not be used.
bool readPlayerAnswer(CTransactionEvent& event, PlayerAnswer& answer) {
  try {
    CDataPack& pack = event.getDataPack();
    // The pack yields an untyped address, so the event name has to vouch for the record type, and
    // the record must stay alive while the event is handled.
    answer.record = static_cast<const Net::_tNetPlayerInfo*>(pack.readPointer());
    answer.error = pack.readInt();
    answer.askedId = pack.readInt();
    return true;
  } catch (const CDataPack::Error&) {
    logBadPayload(event);
    return false;
  }
}

bool readRoomAnswer(CTransactionEvent& event, RoomAnswer& answer) {
  try {
    CDataPack& pack = event.getDataPack();
    answer.record = static_cast<const Net::_tNetRoomInfo*>(pack.readPointer());
    answer.error = pack.readInt();
    answer.askedId = pack.readInt();
    return true;
  } catch (const CDataPack::Error&) {
    logBadPayload(event);
    return false;
  }
}

bool readInt(CTransactionEvent& event, int& value) {
  try {
    // A throwing read leaves value as the caller set it.
    value = event.getDataPack().readInt();
    return true;
  } catch (const CDataPack::Error&) {
    logBadPayload(event);
    return false;
  }
}

bool readPointer(CTransactionEvent& event, const void*& address) {
  try {
    address = event.getDataPack().readPointer();
    return true;
  } catch (const CDataPack::Error&) {
    logBadPayload(event);
    return false;
  }
}

void writePlayerAnswer(CTransactionEvent& event, const Net::_tNetPlayerInfo* record, int error, int askedId) {
  CDataPack& pack = event.getDataPack();
  pack.writePointer(record);
  pack.writeInt(error);
  pack.writeInt(askedId);
}

void writeRoomAnswer(CTransactionEvent& event, const Net::_tNetRoomInfo* record, int error, int askedId) {
  CDataPack& pack = event.getDataPack();
  pack.writePointer(record);
  pack.writeInt(error);
  pack.writeInt(askedId);
}

std::string displayName(const Net::_tNetPlayerInfo& player) {
  // A player with idx 7 and an empty nick is shown as "7".
  return player.nick.empty() ? std::to_string(player.idx) : player.nick;
}

}  // namespace Tx
