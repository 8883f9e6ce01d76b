/*
 * Keeps the player's chat options in memory, in the "partial/chat" part of an XML file and in the
 * settings window. load() reads the file, remembers its path and pushes the values to the window;
 * save() takes new values and writes them back to that same path, so load() has to run first. The
 * automatic reply text is GBK in memory and UTF-8 in the file.
 */
#include "lumora/features/CChatSet.h"

#include "gui/IGuiMgr.h"
#include "lumora/features/UserPartialFile.h"
#include "oskit/Text.h"

namespace {

const char* flagText(uint8_t flag) { return flag ? "true" : "false"; }

// A missing element or missing "value" attribute keeps the current flag, so an incomplete file
// changes only what it names. Any number other than 0 becomes 1.
uint8_t readFlag(const TiXmlDocument& doc, std::initializer_list<const char*> path, uint8_t current) {
  const TiXmlElement* element = UserPartial::find(doc, path);
  return element && element->Attribute("value") ? uint8_t(UserPartial::value(element, 0) != 0) : current;
}

void setValue(TiXmlElement& parent, const char* name, int value) {
  UserPartial::child(parent, name).SetAttribute("value", value);
}

// The text without its last GBK character (a lead byte and the byte after it).
std::string withoutLastCharacter(const std::string& text) {
  size_t last = 0;
  for (size_t i = 0; i < text.size();) {
    // `last` trails `i` by one character. For "ab" plus a two-byte character, `i` runs 0, 1, 2, 4
    // and `last` ends at 2, so "ab" remains. An empty text stays empty.
    last = i;
    i += Os::gbkCharLength(text, i);
  }
  return text.substr(0, last);
}

}  // namespace

void CChatSet::load(const std::string& path) {
  m_path = path;
  TiXmlDocument doc;
  if (UserPartial::load(path, doc)) {
    m_showPublic = readFlag(doc, {"partial", "chat", "ShowPublic"}, m_showPublic);
    m_showPrivate = readFlag(doc, {"partial", "chat", "ShowPrivate"}, m_showPrivate);
    m_showInRoom = readFlag(doc, {"partial", "chat", "ShowInRoom"}, m_showInRoom);
    m_showGift = readFlag(doc, {"partial", "chat", "ShowGift"}, m_showGift);
    m_autoBack = readFlag(doc, {"partial", "chat", "AutoBack", "Auto"}, m_autoBack);
    const TiXmlElement* content = UserPartial::find(doc, {"partial", "chat", "AutoBack", "Content"});
    if (const char* text = content ? content->Attribute("value") : nullptr) m_autoBackText = Os::utf8ToGbk(text);
  }
  // Runs even if the file could not be read, so the window then shows the values already held.
  _push();
}

int CChatSet::save(uint8_t showPublic, uint8_t showPrivate, uint8_t showInRoom, uint8_t showGift, uint8_t autoBack,
                   const std::string& autoBackText) {
  m_showPublic = showPublic;
  m_showPrivate = showPrivate;
  m_showInRoom = showInRoom;
  m_showGift = showGift;
  m_autoBack = autoBack;
  // The stored text is one character shorter than the argument, so passing the result of
  // getAutoBackText() straight back would shorten it on each save.
  m_autoBackText = withoutLastCharacter(autoBackText);

  TiXmlDocument doc;
  // The existing file is loaded first so that its other settings survive the rewrite; after a
  // failed load the document is cleared and a new tree is built.
  if (!UserPartial::load(m_path, doc)) doc.Clear();
  TiXmlElement& chat = UserPartial::child(UserPartial::root(doc), "chat");
  setValue(chat, "ShowPublic", m_showPublic ? 1 : 0);
  setValue(chat, "ShowPrivate", m_showPrivate ? 1 : 0);
  setValue(chat, "ShowInRoom", m_showInRoom ? 1 : 0);
  setValue(chat, "ShowGift", m_showGift ? 1 : 0);
  TiXmlElement& reply = UserPartial::child(chat, "AutoBack");
  setValue(reply, "Auto", m_autoBack ? 1 : 0);
  UserPartial::child(reply, "Content").SetAttribute("value", Os::gbkToUtf8(m_autoBackText).c_str());
  UserPartial::save(doc, m_path);
  return 0;
}

// Not a plain getter: a non-empty text is also written into the settings window on each call.
std::string CChatSet::getAutoBackText() {
  if (!m_autoBackText.empty() && m_gui)
    if (IGuiChatSet* window = m_gui->getChatSet()) window->setAutoBackText(m_autoBackText);
  return m_autoBackText;
}

void CChatSet::_push() {
  IGuiChatSet* window = m_gui ? m_gui->getChatSet() : nullptr;
  if (!window) return;
  window->setShowPublic(flagText(m_showPublic));
  window->setShowPrivate(flagText(m_showPrivate));
  window->setShowInRoom(flagText(m_showInRoom));
  window->setShowGift(flagText(m_showGift));
  window->setAutoBack(flagText(m_autoBack));
  window->setAutoBackText(m_autoBackText);
}
