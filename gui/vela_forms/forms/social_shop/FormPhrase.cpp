/*
 * Keeps phrases of two kinds, chat and loudspeaker, each as a built-in list read from a file and a
 * user list held in memory, and shows one kind at a time. show() sets m_chat, and adding, removing
 * and choosing a phrase afterwards all work on the kind it names. A chosen phrase goes to the
 * listener, then the panel closes.
 */
#include "vela_forms/forms/social_shop/FormPhrase.h"

#include <algorithm>

#include "basekit/XmlText.h"
#include "oskit/Text.h"
#include "stagecore/CUtility.h"

namespace {

const char* const kPhraseFile = "gui_phraselist.xml";
const char* const kComposer = "FormSpeakerToSendMsg";

// The "value" of the section's first "Phrase" and of every element after it; the bytes
// are GBK as they stand.
void readSection(const TiXmlElement* root, const char* section, std::vector<std::string>& out) {
  const TiXmlElement* list = root->FirstChildElement(section);
  if (!list) return;
  for (const TiXmlElement* e = list->FirstChildElement("Phrase"); e; e = e->NextSiblingElement())
    if (const char* value = e->Attribute("value")) out.push_back(value);
}

}  // namespace

CGuiFormPhrase::CGuiFormPhrase() : m_list(new CGuiCtrlPhraselist(this)) {}

CGuiFormPhrase::~CGuiFormPhrase() {
  m_list->detach();
  delete m_list;
}

void CGuiFormPhrase::setListener(void* listener) { m_listener = static_cast<IGuiPhrase::IListener*>(listener); }

void CGuiFormPhrase::load(const std::string& dir) {
  // Both lists are emptied first, so a file that cannot be read or has another root leaves them
  // empty and not with the phrases of an earlier load.
  m_chatPhrases.clear();
  m_speakerPhrases.clear();
  const std::string path = Os::gbkToUtf8(dir + "/" + kPhraseFile);
  std::string text;
  TiXmlDocument doc;
  // The legacy encoding keeps the parser from treating the bytes as UTF-8; show() converts each
  // phrase for display.
  if (!Co::readXmlFile(path, text) || !Co::parseXmlText(std::move(text), doc, TIXML_ENCODING_LEGACY, path)) return;
  const TiXmlElement* root = doc.RootElement();
  if (!root || std::string(root->Value()) != "PhraseList") return;
  readSection(root, "ChatPhrase", m_chatPhrases);
  readSection(root, "SpeakerPhrase", m_speakerPhrases);
}

void CGuiFormPhrase::clear() {
  m_userChat.clear();
  m_userSpeaker.clear();
}

void CGuiFormPhrase::show(int kind) {
  // Set before the loop, because userPhrases() chooses its list by this flag.
  m_chat = kind != 0;
  m_list->clear();
  setButtonVisible(0, m_chat);
  Gui::Core::ListCtrl::Item item;
  item.texts.resize(1);
  for (const auto* phrases : {&userPhrases(), m_chat ? &m_chatPhrases : &m_speakerPhrases}) {
    for (const std::string& phrase : *phrases) {
      item.texts[0] = Ci::CUtility::mbc2CeguiString(phrase);
      m_list->addItem(item, false);
    }
  }
  m_list->refresh();
}

void CGuiFormPhrase::hide() {
  Gui::Core::Window::hide();
  endModal();
}

// The phrase joins the kind last shown, chat before any show(). Duplicates are kept.
void CGuiFormPhrase::addPhrase(const std::string& phrase) { userPhrases().push_back(phrase); }

void CGuiFormPhrase::removePhrase(const std::string& phrase) {
  std::vector<std::string>& phrases = userPhrases();
  auto it = std::find(phrases.begin(), phrases.end(), phrase);
  // Only the first equal phrase goes, and only from the user's list; built-in phrases cannot be
  // removed here.
  if (it != phrases.end()) phrases.erase(it);
  // The first visible row and the scrollbar are reset together, so that they agree after the
  // removal.
  m_list->setFirstVisible(0);
  if (auto* bar = dynamic_cast<CEGUI::Scrollbar*>(m_list->getVertScrollbar())) bar->setScrollPosition(0);
}

void CGuiFormPhrase::onAttached() {
  Gui::Core::Form::onAttached();
  m_list->attach(getCeguiWindow());
}

void CGuiFormPhrase::onDetached() {
  Gui::Core::Form::onDetached();
  m_list->detach();
}

void CGuiFormPhrase::showComposer() {
  if (!m_mgr) return;
  if (IGuiSpeakerSend* composer = m_mgr->getSpeakerSend()) composer->show();
}

// A press on the list's background.
void CGuiFormPhrase::onMouseButtonDown(CEGUI::MouseButton) {
  // A chat list just closes; a loudspeaker list also brings its composer back.
  hide();
  if (!m_chat) showComposer();
}

void CGuiFormPhrase::choosePhrase(const std::string& phrase) {
  // The listener gets 1 or 0 whatever non-zero kind was shown: after show(5) it is 1.
  int kind = m_chat ? 1 : 0;
  if (m_listener) m_listener->onSelectPhrase(phrase, kind);
  if (m_mgr && m_mgr->getSpeakerSend()) {
    CEGUI::Window* composer = findCeguiWindow(kComposer);
    // The composer is shown again only if it and its parents are visible already, so choosing a
    // phrase does not open a closed one.
    if (composer && composer->isEffectiveVisible()) showComposer();
  }
  hide();
}
