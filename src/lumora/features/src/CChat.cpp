#include "lumora/features/CChat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "lumora/features/ChatLinks.h"
#include "lumora/frame/ChannelLog.h"

namespace {

std::string formatPrompt(const char* format, va_list args) {
  if (!format) return std::string();
  char text[CChat::kMaxPromptBytes + 1];
  const int length = std::vsnprintf(text, sizeof(text), format, args);
  if (length <= 0) return std::string();
  return std::string(text, std::min<size_t>(size_t(length), CChat::kMaxPromptBytes));
}

}  // namespace

int CChat::showSystemPrompt(int channel, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatPrompt(format, args);
  va_end(args);
  if (!text.empty()) _showSystemPrompt(channel, text);
  return int(text.size());
}

int CChat::showLobbySystemPrompt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatPrompt(format, args);
  va_end(args);
  if (!text.empty()) _showLobbySystemPrompt(text);
  return int(text.size());
}

void CChat::setChatTarget(int playerId, const std::string& name) {
  m_targetId = playerId;
  m_targetName = name;
}

int CChat::onLinkClicked(int ownId, const std::string& link) { return onChatLinkClicked(ownId, link); }

void CChat::escapeChatText(std::string& text) {
  static const struct {
    char character;
    const char* entity;
  } kEntities[] = {{'&', "&amp;"}, {' ', "&#32;"}, {'"', "&quot;"}, {'\'', "&apos;"}, {'<', "&lt;"}, {'>', "&gt;"}};
  for (const auto& e : kEntities) {
    const size_t length = std::char_traits<char>::length(e.entity);
    for (size_t at = text.find(e.character); at != std::string::npos; at = text.find(e.character, at + length))
      text.replace(at, 1, e.entity);
  }
}

void CChat::_showSystemPrompt(int channel, const std::string& text) {
  Frame::gameLog().info("[系统提示] (" + std::to_string(channel) + ") " + text);
}

void CChat::_showLobbySystemPrompt(const std::string& text) { Frame::gameLog().info("[系统提示] " + text); }
