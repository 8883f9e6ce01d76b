// The chat's system texts and the room entry and leave announcements.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "gui/IGuiMgr.h"
#include "lumora/features/CChat.h"
#include "lumora/features/CIMOperater.h"
#include "lumora/features/ChatMarkup.h"
#include "lumora/features/SkinImages.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/stores/IStoreHost.h"
#include "stagecore/CeguiCompat.h"

namespace {

// Both heads pass through escaped() before they enter the markup, so they can be written here as
// plain text.
const char* const kPromptHead = "[系统提示] ";
const char* const kNoticeHead = "[房间公告] ";
const char* const kWhite = "ffffffff";

// The formatted text, cut to `limit` bytes on a GBK character boundary: the buffer keeps
// one byte past the longest text, the trail of a character that starts at its end.
std::string formatText(size_t limit, const char* format, va_list args) {
  // A null format, a formatting error and an empty result all come back as an empty string, which
  // showSystemPrompt and showLobbySystemPrompt take as nothing to show.
  if (!format) return std::string();
  char text[CChat::kMaxPromptBytes + 2];
  const int length = std::vsnprintf(text, sizeof(text), format, args);
  if (length <= 0) return std::string();
  // vsnprintf returns the length the whole text would have had, not what it wrote, so the length
  // is capped at the bytes really in the buffer. The final cut to `limit` then happens in cutGbk,
  // which must see the extra byte to tell a whole last character from a split one.
  return CChat::cutGbk(std::string(text, std::min<size_t>(size_t(length), sizeof(text) - 1)), limit);
}

// The separate declaration carries the attribute, which GCC does not accept in this place on a
// definition. It lets the compiler check the arguments against the format string: argument 2 is
// the format, and the values start at argument 3.
std::string formatText(size_t limit, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string formatText(size_t limit, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Picks the va_list overload above, because an exact parameter match beats the ellipsis; the
  // call does not recurse.
  std::string text = formatText(limit, format, args);
  va_end(args);
  return text;
}

// Takes a copy because escapeChatText edits in place; the caller's text stays as it was.
std::string escaped(std::string text) {
  CChat::escapeChatText(text);
  return text;
}

// The image and colour of a player's VIP level; the first row that applies.
struct VipLook {
  const char* image;
  const char* colour;
};
// beautyFlag is tested before the level, so a flagged player gets the beauty look whatever the VIP
// level is. Without the flag the table decides, and level 0 falls through to no image and white.
VipLook vipLook(const Net::_tNetPlayerInfo& player) {
  if (player.beautyFlag == 1) return {"ImageBeauty", "ffff6ec7"};
  // Rows must stay in falling order of level, since the first row the player reaches wins: level
  // 250 fails 400 and 300 and takes the row of 200. With the row of 1 on top, every VIP would get
  // ImageVIP.
  static const struct {
    uint32_t level;
    VipLook look;
  } kLevels[] = {{400, {"ImageImperial", "ffff00ff"}},
                 {300, {"ImageSuper", "ffcd7f32"}},
                 {200, {"ImagePurple", "ff800080"}},
                 {100, {"ImageRed", "ffff0000"}},
                 {1, {"ImageVIP", "ffffffff"}}};
  for (const auto& level : kLevels)
    if (player.vipLevel >= level.level) return level.look;
  return {nullptr, kWhite};
}

// Returns a reference, so the fallback is a static string that outlives the call when there is no
// frame configuration.
const std::string& preventIndulgeAddress() {
  static const std::string kNone;
  const _tFrameConfig* config = StoreHost::config();
  return config ? config->strPreventIndulge : kNone;
}

}  // namespace

// Builds one complete message: the head in the m_promptHead font, then the text in the font passed
// in. A null head leaves that part out, as showNoticeAllChannels does. Head and text are both
// escaped here, so callers pass plain text; escaping it beforehand would escape it twice.
std::string CChat::_promptMarkup(const char* head, const _tPromptFont& font, const std::string& text) const {
  std::string markup;
  beginChatMsg(markup, 0);
  if (head) appendChatTxt(markup, m_promptHead.fontId, m_promptHead.colour, escaped(head));
  appendChatTxt(markup, font.fontId, font.colour, escaped(text));
  endChatMsg(markup);
  return markup;
}

// Like _promptMarkup, but the text becomes a link to the configured address. The address is
// escaped as well, since it goes into the same markup.
std::string CChat::_promptLinkMarkup(const std::string& text) const {
  std::string markup;
  beginChatMsg(markup, 0);
  appendChatTxt(markup, m_promptHead.fontId, m_promptHead.colour, escaped(kPromptHead));
  appendChatLink(markup, escaped(text), escaped(preventIndulgeAddress()));
  endChatMsg(markup);
  return markup;
}

void CChat::_showLobby(const std::string& markup) { m_reader->showLobbyMarkup(markup); }

void CChat::_showSystemPrompt(int channel, const std::string& text) {
  m_reader->showChatMarkup(_promptMarkup(kPromptHead, m_promptContent, text), channel);
}

void CChat::_showLobbySystemPrompt(const std::string& text) {
  _showLobby(_promptMarkup(kPromptHead, m_systemNoticeContent, text));
}

// Returns the length in bytes after the cut and before escaping. An empty text shows nothing and
// returns 0.
int CChat::showSystemPrompt(int channel, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatText(kMaxPromptBytes, format, args);
  va_end(args);
  if (!text.empty()) _showSystemPrompt(channel, text);
  return int(text.size());
}

int CChat::showSystemPromptLink(int channel, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatText(kMaxPromptBytes, format, args);
  va_end(args);
  // No check for empty text here, unlike showSystemPrompt: the head and the link are shown even
  // when the result is 0.
  m_reader->showChatMarkup(_promptLinkMarkup(text), channel);
  return int(text.size());
}

void CChat::showRoomNotice(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatText(kMaxPromptBytes, format, args);
  va_end(args);
  std::string markup;
  beginChatMsg(markup, 0);
  appendChatTxt(markup, m_promptHead.fontId, m_promptHead.colour, escaped(kNoticeHead));
  appendChatTxt(markup, m_roomNoticeContent.fontId, m_roomNoticeContent.colour, escaped(text));
  endChatMsg(markup);
  m_reader->showChatMarkup(markup, 2);
}

void CChat::showNoticeAllChannels(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatText(kMaxPromptBytes, format, args);
  va_end(args);
  const std::string markup = _promptMarkup(nullptr, m_promptContent, text);
  // The markup is built once and shown on each of the three channels, 2 first.
  for (int channel : {2, 0, 1}) m_reader->showChatMarkup(markup, channel);
}

int CChat::showLobbySystemPrompt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatText(kMaxPromptBytes, format, args);
  va_end(args);
  if (!text.empty()) _showLobbySystemPrompt(text);
  return int(text.size());
}

int CChat::showLobbySystemPromptLink(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatText(kMaxPromptBytes, format, args);
  va_end(args);
  _showLobby(_promptLinkMarkup(text));
  return int(text.size());
}

void CChat::showAlert(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatText(kMaxPromptBytes, format, args);
  va_end(args);
  Gui::_tGuiChatInfo alert;
  alert.type = 0;
  alert.senderId = 100;
  alert.targetId = 1000;
  beginChatMsg(alert.markup, 0);
  appendChatTxt(alert.markup, "1", "FFFF0000", text);
  endChatMsg(alert.markup);
  alert.channel = 7;
  m_reader->showChatInfo(alert);
}

// ---------------------------------------------------------------- announcements

void CChat::showRoomEntry(const Net::_tNetPlayerInfo& player) { _showAnnouncement(player, nullptr); }

void CChat::showRoomLeave(const Net::_tNetPlayerInfo& player, const std::string& action) {
  _showAnnouncement(player, &action);
}

// No action is the entry.
void CChat::_showAnnouncement(const Net::_tNetPlayerInfo& player, const std::string* action) {
  const bool entry = !action;
  // The beauty announcement is for players without a VIP level; a flagged player with a level goes
  // through the VIP branch below and gets level digits where they apply.
  const bool beauty = player.vipLevel == 0 && player.beautyFlag == 1;
  if (player.vipLevel == 0 && !beauty) {
    // The nickname is passed as an argument and not as part of the format, so a percent sign in it
    // stays plain text.
    if (entry)
      showSystemPrompt(2, "用户%s(%d) 进入房间", player.nick.c_str(), player.idx);
    else
      showSystemPrompt(2, "用户%s(%d) %s", player.nick.c_str(), player.idx, action->c_str());
    return;
  }
  const VipLook look = vipLook(player);
  // Images are added only when the skin imageset is defined and has the image; otherwise the line
  // is still shown, as text alone.
  const bool skin = Ci::CeguiCompat::isImagesetDefined(SkinImages::kSkin);
  std::string markup;
  beginChatMsg(markup, 0);
  appendChatTxt(markup, "1", look.colour, escaped(kPromptHead));
  if (!beauty && skin) {
    if (look.image && SkinImages::has(look.image)) appendChatImg(markup, SkinImages::kSkin, look.image);
    // Digits start at level 100: a player of level 50 gets the ImageVIP picture without a number,
    // one of level 250 gets ImagePurple followed by the digits.
    if (player.vipLevel >= 100) SkinImages::appendLevelDigits(markup, player.vipLevel);
  }
  // The name is cut to kMaxNameBytes before it is escaped. The other way round, the cut could fall
  // inside an escape sequence and damage the markup.
  appendChatTxt(markup, "1", look.colour,
                escaped(formatText(kMaxNameBytes, "%s(%d)", player.nick.c_str(), player.idx)));
  const std::string tail = entry ? std::string(" 进入房间") : formatText(kMaxPromptBytes, " %s", action->c_str());
  appendChatTxt(markup, "1", kWhite, escaped(tail));
  // A beauty's image comes after the text, while a VIP's image stands before the name.
  if (beauty && skin && SkinImages::has("ImageBeauty")) appendChatImg(markup, SkinImages::kSkin, "ImageBeauty");
  endChatMsg(markup);
  m_reader->showChatMarkup(markup, 2);
}
