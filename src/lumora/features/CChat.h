#pragma once
// The chat object: system prompts on the chat channels and in the lobby panel, and the
// chat target. Until the chat windows exist, prompts go to the game log.
#include <string>

#include "lumora/stores/StorePeers.h"

class IGuiMgr;

class CChat : public IStoreChat {
 public:
  explicit CChat(IGuiMgr* gui = nullptr) : m_gui(gui) {}
  virtual ~CChat() = default;

  // "[系统提示] " and the formatted text on a chat channel; the text is cut to 1023 bytes.
  // Returns the formatted length; nothing is shown when it is 0.
  int showSystemPrompt(int channel, const char* format, ...) override __attribute__((format(printf, 3, 4)));
  // The same in the lobby message panel.
  int showLobbySystemPrompt(const char* format, ...) __attribute__((format(printf, 2, 3)));

  virtual void setChatTarget(int playerId, const std::string& name);
  // A clicked link of a chat view (ChatLinks.h); returns 0.
  int onLinkClicked(int ownId, const std::string& link);

  // Escapes a text for a markup run: "&" first, then space, double and single quotation
  // marks, "<" and ">" as entities.
  static void escapeChatText(std::string& text);
  int chatTargetId() const { return m_targetId; }
  const std::string& chatTargetName() const { return m_targetName; }

  static constexpr int kMaxPromptBytes = 1023;

 protected:
  // Shows an already formatted, non-empty prompt.
  virtual void _showSystemPrompt(int channel, const std::string& text);
  virtual void _showLobbySystemPrompt(const std::string& text);

  IGuiMgr* m_gui;
  int m_targetId = 0;
  std::string m_targetName;
};
