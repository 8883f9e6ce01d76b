// The chat's thin display helpers for the other features.
#include "lumora/features/CChat.h"
#include "lumora/features/CIMOperater.h"

// m_reader must be set before this or the other helpers run. The reader takes the markup first and
// the channel last, the reverse of the order here.
void CChat::showMarkup(int channel, const std::string& markup) { m_reader->showChatMarkup(markup, channel); }

void CChat::showLobbyLine(const std::string& markup) { m_reader->showLobbyMarkup(markup); }

// Text and markup are handed on exactly as given, so escaping and wrapping the markup is the
// caller's part.
void CChat::showUserToUserLine(int firstId, const std::string& firstNick, const std::string& text, int secondId,
                               const std::string& secondNick, const std::string& markup, int channel) {
  m_reader->showUserToUserLine(firstId, firstNick, text, secondId, secondNick, markup, channel);
}

void CChat::showUserLine(int id, const std::string& nickname, const std::string& text, const std::string& markup,
                         int channel) {
  m_reader->showUserLine(id, nickname, text, markup, channel);
}
