/*
 * Lays out whole chat rows: who speaks, to whom, and then the message. Incoming messages pass the
 * version check, are sorted by channel code, and have their markup added under a budget unless
 * they come from the system loudspeaker or are alerts. The helpers put in name links, the word for
 * the local player, and the loudspeaker and VIP images. The latest system loudspeaker message is
 * kept so that its row can be drawn again later.
 */
#include <charconv>

#include "gui/ChatCodes.h"
#include "gui/IGuiMgr.h"
#include "lumora/features/CIMOperater.h"
#include "lumora/features/CPlayerMgr.h"

namespace {

const char* const kSelf = "我";
const char* const kTo = " 对 ";
const char* const kSays = " 说：";
const char* const kSpeakerSays = "说：";
const char* const kSystemSpeaker = "系统喇叭：";
const char* const kImageset = "Skin2";

// These are message codes, not tab numbers; showChatInfo translates them, for instance kClub to
// tab 1 and kRoom to tab 2.
enum ChatType {
  kPrivate = Gui::kChatPrivate,
  kClub = Gui::kChatClub,
  kRoom = Gui::kChatRoom,
  kSpeakerAll = 4,
  kSpeakerLobby = 5,
  kAlert = 7
};

// The sender's VIP image; empty for none.
std::string vipImage(const Net::_tNetPlayerInfo& info) {
  // The beauty flag wins over every VIP level.
  if (info.beautyFlag == 1) return "ImageBeauty";
  static const struct {
    uint32_t level;
    const char* image;
  } kLevels[] = {{400, "ImageImperial"}, {300, "ImageSuper"}, {200, "ImagePurple"}, {100, "ImageRed"}, {1, "ImageVIP"}};
  // The first match wins, so the table has to stay in descending order. Level 250 fails 400 and
  // 300 and gives "ImagePurple"; level 0 matches nothing.
  for (const auto& level : kLevels)
    if (info.vipLevel >= level.level) return level.image;
  return std::string();
}

}  // namespace

// The static is shared by all instances and outlives each of them. The returned reference is also
// how a new message is stored.
Gui::_tGuiChatInfo& CIMOperater::lastSystemSpeaker() {
  static Gui::_tGuiChatInfo kept;
  return kept;
}

// Id 42 with nickname Ann gives "Ann(42)" to show and "user:(42)Ann" as target. With the number
// ahead of the nickname, brackets inside the nickname cannot disturb parseUserLink.
void CIMOperater::makeUserLink(int id, const std::string& nickname, std::string& visible, std::string& target) {
  const std::string number = std::to_string(id);
  visible = nickname + "(" + number + ")";
  target = "user:(" + number + ")" + nickname;
}

bool CIMOperater::parseUserLink(const std::string& link, std::string& nickname, int& id) {
  // Five is the length of "user:". The prefix is skipped by length and not compared, so the caller
  // has to know that it holds a user link.
  if (link.size() < 5) return false;
  const std::string rest = link.substr(5);
  const size_t open = rest.find('(');
  if (open == std::string::npos) return false;
  const size_t close = rest.find(')', open + 1);
  if (close == std::string::npos) return false;
  const char* first = rest.data() + open + 1;
  const char* last = rest.data() + close;
  int value = 0;
  const auto read = std::from_chars(first, last, value);
  // The whole text between the brackets has to be a number that fits an int: "()", "(12a)" and an
  // overflowing value are refused. The outputs are written after this test, so they stay unchanged
  // on failure.
  if (first == last || read.ec != std::errc() || read.ptr != last) return false;
  id = value;
  nickname = rest.substr(close + 1);
  return true;
}

void CIMOperater::showChatInfo(const Gui::_tGuiChatInfo& chatInfo) {
  if (!_checkChatVersion(chatInfo)) return;
  switch (chatInfo.channel) {
    case kPrivate:
      // A private message gets a row in each of the three tabs.
      for (int channel : {0, 2, 1}) {
        _beginRow(channel);
        _playerPart(channel, chatInfo.senderId, chatInfo.sender);
        _text(channel, kTo, m_textFontName, m_textFontColour);
        _playerPart(channel, chatInfo.targetId, chatInfo.target);
        _text(channel, kSays, m_textFontName, m_textFontColour);
        // Made inside the loop, since the first tab would otherwise use up the allowance of the
        // others.
        _tBudget budget = _sendable(channel);
        _appendMarkup(chatInfo.markup, channel, &budget);
        _endRow(channel);
      }
      break;
    case kClub:
    case kRoom: {
      const int channel = chatInfo.channel == kClub ? 1 : 2;
      _beginRow(channel);
      _playerPart(channel, chatInfo.senderId, chatInfo.sender);
      _text(channel, kSays, m_textFontName, m_textFontColour);
      _tBudget budget = _sendable(channel);
      _appendMarkup(chatInfo.markup, channel, &budget);
      _endRow(channel);
      break;
    }
    case kSpeakerAll:
    case kSpeakerLobby:
      // Copied before drawing, so redrawSystemSpeaker can repeat it.
      if (chatInfo.senderId == kSystemSpeakerId) lastSystemSpeaker() = chatInfo;
      _speakerRow(kChannelSpeaker, chatInfo);
      _speakerRow(kLobby, chatInfo);
      break;
    case kAlert: {
      IGuiChat* chat = m_gui ? m_gui->getChat() : nullptr;
      if (!chat) break;
      const int tab = chat->getChannel();
      // Maps the value from getChannel to a row channel: 0 to 2, 1 to 0, anything else to 1. This
      // is the same order, 2, 0, 1, that the error rows use.
      const int channel = tab == 0 ? 2 : tab == 1 ? 0 : 1;
      showChatMarkup(chatInfo.markup, channel);
      break;
    }
    default: break;
  }
}

// Both names are links, even when one is the local player, and the markup is added without a
// budget.
void CIMOperater::showUserToUserLine(int firstId, const std::string& firstNick, const std::string& text, int secondId,
                                     const std::string& secondNick, const std::string& markup, int channel) {
  _beginRow(channel);
  _userLink(channel, firstId, firstNick);
  _text(channel, text, m_textFontName, m_textFontColour);
  _userLink(channel, secondId, secondNick);
  appendMarkup(markup, channel);
  _endRow(channel);
}

void CIMOperater::showUserLine(int id, const std::string& nickname, const std::string& text, const std::string& markup,
                               int channel) {
  _beginRow(channel);
  _userLink(channel, id, nickname);
  _text(channel, text, m_textFontName, m_textFontColour);
  appendMarkup(markup, channel);
  _endRow(channel);
}

void CIMOperater::redrawSystemSpeaker(bool intoLobby, bool intoSpeaker) {
  const Gui::_tGuiChatInfo& kept = lastSystemSpeaker();
  // Empty markup means there is nothing kept to draw.
  if (kept.markup.empty()) return;
  if (intoLobby) _speakerRow(kLobby, kept);
  if (intoSpeaker) _speakerRow(kChannelSpeaker, kept);
}

void CIMOperater::_playerPart(int target, int id, const std::string& nickname) {
  // Without a player manager nobody counts as the local player, and each name becomes a link.
  if (m_players && m_players->isSelf(id))
    _text(target, kSelf, m_textFontName, m_textFontColour);
  else
    _userLink(target, id, nickname);
}

void CIMOperater::_userLink(int target, int id, const std::string& nickname) {
  std::string visible, link;
  makeUserLink(id, nickname, visible, link);
  _link(target, m_userLinkFont, visible, link);
}

void CIMOperater::_speakerRow(int target, const Gui::_tGuiChatInfo& chatInfo) {
  _beginRow(target);
  _image(target, kImageset, chatInfo.channel == kSpeakerAll ? "ImageSpeakerAll" : "ImageSpeakerLobby");
  // A sender who is not among the known players gets no VIP image, but the row is still drawn.
  if (const Net::_tNetPlayerInfo* sender = m_players ? m_players->findPlayerById(chatInfo.senderId) : nullptr) {
    const std::string image = vipImage(*sender);
    if (!image.empty()) _image(target, kImageset, image);
  }
  if (chatInfo.senderId == kSystemSpeakerId) {
    _text(target, kSystemSpeaker, m_textFontName, m_textFontColour);
  } else {
    _userLink(target, chatInfo.senderId, chatInfo.sender);
    _text(target, kSpeakerSays, m_textFontName, m_textFontColour);
  }
  // The system loudspeaker is the server's own; a player's is cut to what a client sends.
  _tBudget budget = _sendable(target);
  _appendMarkup(chatInfo.markup, target, chatInfo.senderId == kSystemSpeakerId ? nullptr : &budget);
  _endRow(target);
}
