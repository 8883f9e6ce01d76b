#pragma once
// What the transaction kinds share: the finished flag and the readers of the answers that
// the game states offer.
#include <string>

#include "lumora/frame/CTransaction.h"
#include "net/NetRecords.h"

namespace Tx {

// Event names offered by the game states.
extern const char* const kPlayerInfo;       // record address, error flag, asked id
extern const char* const kRoomInfo;         // record address, error flag, asked id
extern const char* const kPresentGoods;     // result
extern const char* const kSingerMicState;   // address of the singer-microphone record
extern const char* const kRoomStatistics;   // counts of roles 1001, 1002, 1003, one more value
extern const char* const kPlayerLeaveRoom;  // player id
extern const char* const kAddBlackConfirm;  // nothing

// A player-information answer as the event carries it.
struct PlayerAnswer {
  const Net::_tNetPlayerInfo* record = nullptr;
  int error = 0;
  int askedId = 0;
  bool found() const { return error == 0 && record; }
  // The answer for `id`: a found record of that id, or a failed answer to a query for it.
  bool isFor(int id) const { return found() ? record->idx == id : askedId == id; }
};

struct RoomAnswer {
  const Net::_tNetRoomInfo* record = nullptr;
  int error = 0;
  int askedId = 0;
  bool found() const { return error == 0 && record; }
  bool isFor(int id) const { return found() ? record->roomId == id : askedId == id; }
};

// The readers return false, with a log line, for a payload of another shape.
bool readPlayerAnswer(CTransactionEvent& event, PlayerAnswer& answer);
bool readRoomAnswer(CTransactionEvent& event, RoomAnswer& answer);
bool readInt(CTransactionEvent& event, int& value);
bool readPointer(CTransactionEvent& event, const void*& address);

// Writers for the senders (the game states) and the tests.
void writePlayerAnswer(CTransactionEvent& event, const Net::_tNetPlayerInfo* record, int error, int askedId);
void writeRoomAnswer(CTransactionEvent& event, const Net::_tNetRoomInfo* record, int error, int askedId);

// The player's nickname, or its id in decimal when the nickname is empty.
std::string displayName(const Net::_tNetPlayerInfo& player);

// A handle with the finished flag that isFinished reports.
class CTransBase : public CTransactionHandle {
 public:
  bool isFinished() override { return m_finished; }

 protected:
  CTransBase(const std::string& name, bool multi, bool replaceable) {
    m_name = name;
    m_multi = multi;
    m_replaceable = replaceable;
  }
  bool m_finished = false;
};

}  // namespace Tx
