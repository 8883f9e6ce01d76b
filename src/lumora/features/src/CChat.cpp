/*
 * Keeps the chat windows in step with the room, the lobby and the chosen chat partner, and
 * prepares chat texts. loadConfig comes first: it stores the UI manager, without which no font
 * glyphs can be freed, and reads the prompt fonts. The window methods do nothing to a window that
 * does not exist, so they can be called before the GUI is complete. Link clicks and link fonts are
 * handed on to other chat code.
 */
#include "lumora/features/CChat.h"

#include <tinyxml.h>

#include "basekit/XmlText.h"
#include "gui/IGuiMgr.h"
#include "lumora/features/CIMOperater.h"
#include "lumora/features/ChatLinks.h"
#include "lumora/frame/CForbiddenWord.h"
#include "lumora/frame/ChannelLog.h"
#include "oskit/Text.h"
#include "stagecore/UiMgr.h"

namespace {

const char* const kChatFont = "simhei_chat";

// A missing element or attribute leaves the value already in the font, so defaults survive an
// incomplete file.
void readPromptFont(const TiXmlElement* prompt, const char* name, CChat::_tPromptFont& font) {
  const TiXmlElement* element = prompt->FirstChildElement(name);
  if (!element) return;
  if (const char* id = element->Attribute("fontid")) font.fontId = id;
  if (const char* colour = element->Attribute("ceguicolour")) font.colour = colour;
}

}  // namespace

CChat::CChat(IGuiMgr* gui, Net::INet* net, CGameInfo* gameInfo, CPlayerMgr* players)
    : m_gui(gui),
      m_net(net),
      m_gameInfo(gameInfo),
      m_players(players),
      m_reader(std::make_unique<CIMOperater>(gui, net, players)) {}

// Defined here, where CIMOperater is a complete type, as the unique_ptr needs that to delete it.
CChat::~CChat() = default;

void CChat::loadConfig(Ci::CUiMgr* uiMgr, const std::string& dataDir, const std::string& chatFile,
                       const std::string& aniFile, const std::string& /*userFile*/) {
  // Stored before the file is read, so freeing glyphs works even when the configuration does not
  // load.
  m_uiMgr = uiMgr;
  TiXmlDocument doc;
  if (!Co::loadXmlFile(Os::gbkToUtf8(chatFile), doc)) {
    Frame::gameLog().error("the chat configuration does not load: " + chatFile);
    return;
  }
  const TiXmlElement* chat = doc.FirstChildElement("chat");
  if (!chat) return;
  // Loaded before the Prompt element is looked for, so a file without one still gets its link
  // fonts.
  m_reader->loadLinkFonts(chatFile, aniFile, dataDir);
  const TiXmlElement* prompt = chat->FirstChildElement("Prompt");
  if (!prompt) return;
  readPromptFont(prompt, "PromptHead", m_promptHead);
  readPromptFont(prompt, "PromptContent", m_promptContent);
  readPromptFont(prompt, "RoomNoticeContent", m_roomNoticeContent);
  readPromptFont(prompt, "SystemNoticeContent", m_systemNoticeContent);
}

// ---------------------------------------------------------------- chat window upkeep

void CChat::enterRoomMode() {
  if (!m_gui) return;
  if (IGuiChat* chat = m_gui->getChat()) {
    chat->addTarget(kEveryone, std::string());
    // Both modes add the everyone entry; it can be chosen in a room and is disabled in the lobby.
    chat->setTargetEnabled(kEveryone, true);
  }
  if (IGuiLobbyChat* lobby = m_gui->getLobbyChat()) lobby->setVisible(false);
}

void CChat::enterLobbyMode() {
  if (!m_gui) return;
  if (IGuiChat* chat = m_gui->getChat()) {
    chat->addTarget(kEveryone, std::string());
    chat->setTargetEnabled(kEveryone, false);
  }
  if (IGuiLobbyChat* lobby = m_gui->getLobbyChat()) lobby->setVisible(true);
}

void CChat::removeChatTarget(int playerId) {
  // The everyone entry belongs to both modes and is never removed through here.
  if (playerId == kEveryone || !m_gui) return;
  if (IGuiChat* chat = m_gui->getChat()) chat->removeTarget(playerId);
}

void CChat::resetChatTargets(bool selectEveryone) {
  if (!m_gui) return;
  if (IGuiChat* chat = m_gui->getChat()) chat->resetTarget(selectEveryone);
}

void CChat::setChatTarget(int playerId, const std::string& name) {
  // Remembered before the GUI check, so the target holds even while there is no chat window.
  m_targetId = playerId;
  m_targetName = name;
  if (!m_gui) return;
  if (IGuiChat* chat = m_gui->getChat()) chat->addAndSelectTarget(playerId, name);
}

void CChat::clearNoticePane() {
  if (m_gui)
    if (IGuiChat* chat = m_gui->getChat()) chat->clean(2);
  // Freed after the pane is emptied, and also when there is no window to empty.
  freeChatFont(kChatFont);
}

void CChat::clearLobbyMessages() {
  if (m_gui)
    if (IGuiLobbyChat* lobby = m_gui->getLobbyChat()) lobby->clean();
  freeChatFont(kChatFont);
}

void CChat::clearAll() {
  if (m_gui) {
    if (IGuiChat* chat = m_gui->getChat()) {
      // Empties channels 0 to 3, which includes the notice pane that clearNoticePane empties
      // alone.
      for (int channel = 0; channel <= 3; ++channel) chat->clean(channel);
      chat->cleanEdit();
    }
    if (IGuiSpeaker* speaker = m_gui->getSpeaker()) speaker->clean();
    m_reader->redrawSystemSpeaker(false, true);
  }
  freeChatFont(kChatFont);
}

void CChat::freeChatFont(const std::string& fontName) {
  if (!m_uiMgr) return;
  try {
    m_uiMgr->freeFontData(fontName);
  } catch (const CEGUI::Exception& e) {
    // A failure is logged and goes no further, so clearing the chat still completes when the font
    // cannot be freed.
    Frame::gameLog().error("cannot free the glyphs of the font " + fontName + ": " + e.getMessage().c_str());
  }
}

void CChat::insertFace(CFaces::_tFaceInfo* face) {
  if (!face || !m_gui) return;
  if (IGuiChat* chat = m_gui->getChat()) chat->insertEditImage(face->imageset, face->image, face->file);
}

int CChat::onLinkClicked(int ownId, const std::string& link) { return onChatLinkClicked(ownId, link); }

// ---------------------------------------------------------------- texts

void CChat::escapeChatText(std::string& text) {
  // The ampersand must stay first: the other entities contain one, and a later pass would escape
  // them a second time.
  static const struct {
    char character;
    const char* entity;
  } kEntities[] = {{'&', "&amp;"}, {' ', "&#32;"}, {'"', "&quot;"}, {'\'', "&apos;"}, {'<', "&lt;"}, {'>', "&gt;"}};
  for (const auto& e : kEntities) {
    const size_t length = std::char_traits<char>::length(e.entity);
    // The search resumes behind the inserted entity. A lone ampersand becomes five characters that
    // begin with an ampersand, so resuming at the same place would never end.
    for (size_t at = text.find(e.character); at != std::string::npos; at = text.find(e.character, at + length))
      text.replace(at, 1, e.entity);
  }
}

size_t CChat::gbkCharLength(const std::string& text, size_t at) { return Os::gbkCharLength(text, at); }

std::string CChat::cutGbk(const std::string& text, size_t limit) { return Os::cutGbk(text, limit); }

// The chat's own word list is used when one is set, otherwise the shared one; the text is changed
// in place.
void CChat::_filter(std::string& text) const { (m_words ? *m_words : CForbiddenWord::getInstance()).filter(text); }
