#pragma once
// The chat object: sends what the user types in the chat window by the sending rules,
// shows incoming private, club and room lines and answers private lines automatically,
// writes system prompts, notices, alerts and the room entry and leave announcements, and
// keeps the chat window's targets in step with the room and the lobby. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "gui/ChatCodes.h"
#include "lumora/features/CFaces.h"
#include "lumora/stores/StorePeers.h"

class IGuiMgr;
class CGameInfo;
class CPlayerMgr;
class CIMOperater;
class CChatSet;
class CForbiddenWord;
namespace Ci {
class CUiMgr;
}
namespace Gui {
struct _tGuiChatInfo;
}
namespace Net {
class INet;
}

class CChat : public IStoreChat {
 public:
  // A font of the system texts: font id text and CEGUI colour text.
  struct _tPromptFont {
    std::string fontId;
    std::string colour;
  };

  explicit CChat(IGuiMgr* gui = nullptr, Net::INet* net = nullptr, CGameInfo* gameInfo = nullptr,
                 CPlayerMgr* players = nullptr);
  virtual ~CChat();
  CChat(const CChat&) = delete;
  CChat& operator=(const CChat&) = delete;

  // Keeps the UI manager; from "gui_chat.xml" with the root "chat": the reader's fonts
  // and animation table, then the four prompt fonts of "Prompt". `userFile` is not used.
  virtual void loadConfig(Ci::CUiMgr* uiMgr, const std::string& dataDir, const std::string& chatFile,
                          const std::string& aniFile, const std::string& userFile);

  // Sends the chat window's input to the record's channel (Gui::ChatChannel: 1 private, 2 club, 3 room) and
  // target. True when the line was refused and the input must be kept.
  bool sendChat(const Net::_tNetPlayerInfo& self, const Gui::_tGuiChatInfo& chat);

  void showPrivateChat(const Net::_tNetPlayerInfo& self, CChatSet* settings, int senderId, const std::string& sender,
                       const std::string& markup);
  void showClubChat(CChatSet* settings, int senderId, const std::string& sender, const std::string& markup);
  void showRoomChat(int selfId, CChatSet* settings, int senderId, const std::string& sender, const std::string& markup);

  // System texts, printf-style; outside text only as an argument of "%s". The text is cut
  // to kMaxPromptBytes on a GBK character boundary. "[系统提示] " and the text on a chat
  // channel; returns the length, nothing is shown when it is 0.
  int showSystemPrompt(int channel, const char* format, ...) override __attribute__((format(printf, 3, 4)));
  // "[系统提示] " and the text as a link to the "PreventIndulge" page.
  int showSystemPromptLink(int channel, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // "[房间公告] " and the text on the public view, also when empty.
  void showRoomNotice(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The text on the public, private and club views, also when empty.
  void showNoticeAllChannels(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The lobby chat panel's forms of the two prompts.
  int showLobbySystemPrompt(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int showLobbySystemPromptLink(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A red line in the view of the chat window's current tab; the text is not escaped.
  void showAlert(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // A player entered or left the room: with the VIP colours and images of "Skin2".
  void showRoomEntry(const Net::_tNetPlayerInfo& player);
  void showRoomLeave(const Net::_tNetPlayerInfo& player, const std::string& action);

  // Thin display helpers.
  void showMarkup(int channel, const std::string& markup);
  void showLobbyLine(const std::string& markup);
  void showUserToUserLine(int firstId, const std::string& firstNick, const std::string& text, int secondId,
                          const std::string& secondNick, const std::string& markup, int channel);
  void showUserLine(int id, const std::string& nickname, const std::string& text, const std::string& markup,
                    int channel);

  // Chat window upkeep.
  void enterRoomMode();
  void enterLobbyMode();
  void removeChatTarget(int playerId);
  void resetChatTargets(bool selectEveryone);
  virtual void setChatTarget(int playerId, const std::string& name);
  void clearNoticePane();
  void clearLobbyMessages();
  void clearAll();
  void freeChatFont(const std::string& fontName);
  // The chosen emoticon into the chat input.
  void insertFace(CFaces::_tFaceInfo* face);
  // A clicked link of a chat view (ChatLinks.h); returns 0.
  int onLinkClicked(int ownId, const std::string& link);

  // Escapes a text for a markup run: "&" first, then space, double and single quotation
  // marks, "<" and ">" as entities.
  static void escapeChatText(std::string& text);
  // The longest prefix of at most `limit` bytes that ends on a GBK character boundary.
  static std::string cutGbk(const std::string& text, size_t limit);
  // The bytes of the GBK character at `at`: 2 for a lead byte with a byte after it, else 1.
  static size_t gbkCharLength(const std::string& text, size_t at);

  int chatTargetId() const { return m_targetId; }
  const std::string& chatTargetName() const { return m_targetName; }
  const _tPromptFont& promptHeadFont() const { return m_promptHead; }
  const _tPromptFont& promptContentFont() const { return m_promptContent; }
  const _tPromptFont& roomNoticeFont() const { return m_roomNoticeContent; }
  const _tPromptFont& systemNoticeFont() const { return m_systemNoticeContent; }
  CIMOperater& reader() { return *m_reader; }
  // The word filter of the input; null is the frame's (CForbiddenWord::getInstance).
  void setWordFilter(const CForbiddenWord* words) { m_words = words; }

  static constexpr int kMaxPromptBytes = 1023;
  static constexpr int kMaxNameBytes = 255;
  static constexpr int kEveryone = Gui::kChatEveryone;

 protected:
  // Shows an already formatted, non-empty prompt.
  virtual void _showSystemPrompt(int channel, const std::string& text);
  virtual void _showLobbySystemPrompt(const std::string& text);

 private:
  void _filter(std::string& text) const;
  bool _isBlack(int playerId);
  // The own line to one player; false when the target is on the black list.
  bool _sendToUser(const Net::_tNetPlayerInfo& self, int targetId, const std::string& target,
                   const std::string& markup);
  void _sendAutoReply(const Net::_tNetPlayerInfo& self, std::string text, int senderId, const std::string& sender);
  // The markup of a prompt: the head run and the text run.
  std::string _promptMarkup(const char* head, const _tPromptFont& font, const std::string& text) const;
  std::string _promptLinkMarkup(const std::string& text) const;
  void _showLobby(const std::string& markup);
  void _showAnnouncement(const Net::_tNetPlayerInfo& player, const std::string* action);

  Ci::CUiMgr* m_uiMgr = nullptr;
  IGuiMgr* m_gui;
  Net::INet* m_net;
  CGameInfo* m_gameInfo;
  CPlayerMgr* m_players;
  std::unique_ptr<CIMOperater> m_reader;
  std::string m_lastMarkup;
  uint32_t m_lastTick = 0;
  uint32_t m_repeatInterval = 30000;
  _tPromptFont m_promptHead;
  _tPromptFont m_promptContent;
  _tPromptFont m_roomNoticeContent;
  _tPromptFont m_systemNoticeContent;
  const CForbiddenWord* m_words = nullptr;
  int m_targetId = 0;
  std::string m_targetName;
};
