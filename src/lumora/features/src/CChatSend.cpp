// Sending the chat input and showing incoming chat lines.
#include <chrono>

#include "gui/IGuiMgr.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CChatSet.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CIMOperater.h"
#include "lumora/features/ChatMarkup.h"
#include "lumora/frame/ChannelLog.h"
#include "net/INet.h"
#include "net/RoomRoles.h"
#include "oskit/Clock.h"

namespace {

const char* const kWhite = "FFFFFFFF";
const char* const kCrownColour = "FFFF7F00";

// Size and face are fixed; the colour is the one thing callers choose.
void setInputFont(IGuiChat& chat, const char* colour) {
  Gui::_tChatFont font;
  font.size = 1;
  font.sizeName = "默认字号";
  font.font = "simhei_chat";
  font.colour = colour;
  chat.setFont(font);
}

// `type` ends up in line.channel, not in the record's own `type` field, which keeps its default
// just as `flag` does.
Gui::_tGuiChatInfo chatLine(int senderId, const std::string& sender, int targetId, const std::string& target,
                            const std::string& markup, int type) {
  Gui::_tGuiChatInfo line;
  line.senderId = senderId;
  line.sender = sender;
  line.targetId = targetId;
  line.target = target;
  line.markup = markup;
  line.channel = type;
  return line;
}

// The settings of a caller that passes none.
CChatSet& defaults() {
  static CChatSet settings;
  return settings;
}

}  // namespace

// Returns false when the line went through and true when nothing was sent, be it for a missing
// window, a repeat, a wrong channel or a blacklisted target. Callers must read the result with
// that sense in mind.
bool CChat::sendChat(const Net::_tNetPlayerInfo& self, const Gui::_tGuiChatInfo& line) {
  IGuiChat* chat = m_gui ? m_gui->getChat() : nullptr;
  if (!chat) return true;
  setInputFont(*chat, self.vipLevel < 100 ? kWhite : kCrownColour);

  // The filtered text is put back into the edit box before getEditText reads it below, so what is
  // sent is the filtered version, and the user sees the same text in the box.
  std::string plain = chat->getEditPlainText();
  _filter(plain);
  chat->setEditText(plain);

  std::string markup;
  beginChatMsg(markup, 0);
  markup += chat->getEditText();
  endChatMsg(markup);

  const uint32_t now = Os::tickCount();
  // The subtraction is unsigned, so it survives the tick counter wrapping: last 0xFFFFFFF0 and now
  // 0x10 give 32. Only the markup is compared, so the same words to another target within the
  // interval count as a repeat as well.
  if (uint32_t(now - m_lastTick) <= m_repeatInterval && markup == m_lastMarkup) {
    chat->showSendError(1);
    return true;
  }

  const bool everyone = line.targetId == kEveryone;
  switch (line.channel) {
    case Gui::kChatRoom:
      if (everyone) {
        if (m_net) m_net->chatToRoom(markup);
      } else if (!_sendToUser(self, line.targetId, line.target, markup)) {
        return true;
      }
      break;
    case Gui::kChatPrivate:
      // The private channel needs a named target; a line to everyone is refused with a hint to use
      // the room channel.
      if (everyone) {
        showSystemPrompt(2, "您无法在私聊频道进行公聊，请选择房间公聊频道！");
        return true;
      }
      if (!_sendToUser(self, line.targetId, line.target, markup)) return true;
      break;
    case Gui::kChatClub: {
      const int roomId = m_gameInfo ? m_gameInfo->getRoomInfo()->roomId : 0;
      // Club chat needs membership of the room the player is in now, and a role code below
      // kRoleUser or equal to kRoleGm. The first test fails for a member of another room even if
      // that member's role there is high.
      if (int(self.memberRoomId) != roomId || (self.roleCode >= Net::kRoleUser && self.roleCode != Net::kRoleGm)) {
        showSystemPrompt(2, "您没有加入任何俱乐部！");
        return true;
      }
      if (everyone) {
        if (m_net) m_net->chatToClub(markup);
      } else if (!_sendToUser(self, line.targetId, line.target, markup)) {
        return true;
      }
      break;
    }
    default: return true;
  }

  // Recorded only after a successful pass, so a refused line can be tried again at once without
  // counting as a repeat.
  m_lastMarkup = markup;
  m_lastTick = now;
  setInputFont(*chat, kWhite);
  return false;
}

// Sends to one player and shows the sender a copy, marked with flag, on the private channel even
// when the line was written in the room or club channel. The result is false only for a
// blacklisted target, after telling the user; sendChat then stops before it records the line.
bool CChat::_sendToUser(const Net::_tNetPlayerInfo& self, int targetId, const std::string& target,
                        const std::string& markup) {
  if (_isBlack(targetId)) {
    showSystemPrompt(2, "用户%s(%d) 在您的黑名单中，聊天信息无法发送！", target.c_str(), targetId);
    return false;
  }
  if (m_net) m_net->chatToUser(targetId, markup);
  Gui::_tGuiChatInfo echo = chatLine(self.idx, self.nick, targetId, target, markup, Gui::kChatPrivate);
  echo.flag = true;
  // Measures just the display call and logs it in milliseconds; steady_clock is used because it
  // does not jump when the system time is changed.
  const auto start = std::chrono::steady_clock::now();
  m_reader->showChatInfo(echo);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  Frame::gameLog().info("showChat " + std::to_string(took.count()));
  return true;
}

// The blacklist is asked from the friend list window; without that window nobody counts as
// blacklisted.
bool CChat::_isBlack(int playerId) {
  IGuiFriendList* friends = m_gui ? m_gui->getFriendList() : nullptr;
  return friends && friends->isBlack(playerId);
}

void CChat::showPrivateChat(const Net::_tNetPlayerInfo& self, CChatSet* settings, int senderId,
                            const std::string& sender, const std::string& markup) {
  CChatSet& options = settings ? *settings : defaults();
  // This comes before the automatic reply, so a blacklisted sender, or anyone while private chat
  // is switched off, gets no answer either.
  if (_isBlack(senderId) || !options.isShowPrivate()) return;
  const Gui::_tGuiChatInfo line = chatLine(senderId, sender, self.idx, self.nick, markup, Gui::kChatPrivate);
  if (options.isAutoBack()) {
    const std::string reply = options.getAutoBackText();
    // An incoming automatic reply is not answered. Without this check two players who both have
    // the option on would answer each other without end.
    if (!reply.empty() && !m_reader->isAutoReply(line)) _sendAutoReply(self, reply, senderId, sender);
  }
  m_reader->showChatInfo(line);
  // Adds the sender to the chat window's targets.
  if (m_gui)
    if (IGuiChat* chat = m_gui->getChat()) chat->addTarget(senderId, sender);
}

// The reply's own text passes the word filter before it is escaped and wrapped, so that
// a word of the list never cuts into the markup around it.
void CChat::_sendAutoReply(const Net::_tNetPlayerInfo& self, std::string text, int senderId,
                           const std::string& sender) {
  IGuiChat* chat = m_gui ? m_gui->getChat() : nullptr;
  const std::string colour = chat ? chat->getFontColour() : std::string();
  _filter(text);
  escapeChatText(text);
  std::string reply;
  beginChatMsg(reply, 1);
  reply += "<txt type=\"txt\" fontid=\"1\" colour=\"" + colour + "\">" + text + "</txt>";
  endChatMsg(reply);
  if (m_net) m_net->chatToUser(senderId, reply);
  m_reader->showChatInfo(chatLine(self.idx, self.nick, senderId, sender, reply, Gui::kChatPrivate));
}

// The settings are ignored for club lines; the blacklist is the sole filter.
void CChat::showClubChat(CChatSet* /*settings*/, int senderId, const std::string& sender, const std::string& markup) {
  if (_isBlack(senderId)) return;
  m_reader->showChatInfo(chatLine(senderId, sender, 0, std::string(), markup, Gui::kChatClub));
}

void CChat::showRoomChat(int selfId, CChatSet* settings, int senderId, const std::string& sender,
                         const std::string& markup) {
  CChatSet& options = settings ? *settings : defaults();
  // The player's own lines are shown even when public chat is switched off.
  if (_isBlack(senderId) || (!options.isShowPublic() && senderId != selfId)) return;
  m_reader->showChatInfo(chatLine(senderId, sender, 0, std::string(), markup, Gui::kChatRoom));
}
