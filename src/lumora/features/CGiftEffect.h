#pragma once
// Gift effects: the announcement lines of a single gift to a player or to a room.
#include <string>

#include "net/NetRecords.h"

class CGiftEffect {
 public:
  CGiftEffect() = default;
  virtual ~CGiftEffect() = default;

  // A gift to a player: the marquee line, the lobby panel line and the room chat line.
  virtual void showGiftToPlayer(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                const std::string& picture);
  virtual void showGiftToPlayerSpeaker(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                       const std::string& picture);
  virtual void showGiftToPlayerChat(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                    const std::string& picture);
  // A gift to a room: the same three lines with the room name.
  virtual void showGiftToRoom(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                              const std::string& picture, const std::string& roomName);
  virtual void showGiftToRoomSpeaker(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                     const std::string& picture, const std::string& roomName);
  virtual void showGiftToRoomChat(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                  const std::string& picture, const std::string& roomName);

  // The next announcement also goes to the room chat; each room entry sets it.
  bool roomChat() const { return m_roomChat; }
  void setRoomChat(bool on) { m_roomChat = on; }

 private:
  bool m_roomChat = false;
};
