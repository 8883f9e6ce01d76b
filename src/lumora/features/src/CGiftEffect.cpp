#include "lumora/features/CGiftEffect.h"

#include "lumora/frame/ChannelLog.h"

namespace {

void logLine(const char* where, const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& target) {
  Frame::gameLog().info(std::string(where) + " " + std::to_string(gift.senderIdx) + " -> " + target + " " +
                        std::to_string(gift.count) + " " + name);
}

}  // namespace

// The chat markup of the lines comes with the chat windows; until then each line is logged.
void CGiftEffect::showGiftToPlayer(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string&,
                                   const std::string&) {
  logLine("gift", gift, name, std::to_string(gift.receiverIdx));
}

void CGiftEffect::showGiftToPlayerSpeaker(const Net::_tNetGiftInfo&, const std::string&, const std::string&,
                                          const std::string&) {}

void CGiftEffect::showGiftToPlayerChat(const Net::_tNetGiftInfo&, const std::string&, const std::string&,
                                       const std::string&) {}

void CGiftEffect::showGiftToRoom(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string&,
                                 const std::string&, const std::string& roomName) {
  logLine("room gift", gift, name, roomName);
}

void CGiftEffect::showGiftToRoomSpeaker(const Net::_tNetGiftInfo&, const std::string&, const std::string&,
                                        const std::string&, const std::string&) {}

void CGiftEffect::showGiftToRoomChat(const Net::_tNetGiftInfo&, const std::string&, const std::string&,
                                     const std::string&, const std::string&) {}
