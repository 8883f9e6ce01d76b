#pragma once
// Synchronous broadcast of numbered messages with a CDataPack payload, on the main thread.
#include <vector>

#include "base/CDataPack.h"
#include "basekit/Singleton.h"

class CMsgHandler {
 public:
  virtual ~CMsgHandler() = default;
  virtual void onMsg(int msgId, CDataPack& pack) {
    (void)msgId;
    (void)pack;
  }
};

// Message ids sent in the client.
enum {
  MSG_PLAYER_INFO_CHANGED = 1,  // pointer: Gui::_tGuiPlayerInfo*, bool: own player
  MSG_SELF_LOOK_CHANGED = 6,    // as above
  MSG_BAG_CHANGED = 7,          // empty pack
};

class CMsgCenter : public Co::Singleton<CMsgCenter> {
 public:
  CMsgCenter() = default;
  virtual ~CMsgCenter();

  // Appends the handler; a handler added twice receives each message twice.
  void addHandler(CMsgHandler* handler);
  // Removes every registration of the handler.
  void removeHandler(CMsgHandler* handler);
  // Delivers the message to the handlers registered when it was sent, each reading the
  // payload from its beginning. Handlers removed during the delivery are skipped.
  void sendMsg(int msgId, CDataPack& pack);

  size_t handlerCount() const { return m_handlers.size(); }

  // Payload of messages 1 and 6: the record's address (valid during the call) and the own flag.
  static void writePlayerMsg(CDataPack& pack, const void* record, bool self) {
    pack.writePointer(record);
    pack.writeBool(self);
  }

 private:
  bool _isRegistered(const CMsgHandler* handler) const;

  std::vector<CMsgHandler*> m_handlers;
};
