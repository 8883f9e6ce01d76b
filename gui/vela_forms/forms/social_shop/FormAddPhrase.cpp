/*
 * Keeps a flat list of owner and text records for all players, shows the current player's part in
 * a list box and mirrors it into the phrase window. loadPhrases fills the records and setUser then
 * picks one player's rows, so loading has to come first for stored phrases to appear. Adding and
 * deleting change the records, the list box and the phrase window together, while the settings
 * file is written only when button 0 calls save. Text stays GBK in the records and is converted
 * for the file and the widgets.
 */
#include "vela_forms/forms/social_shop/FormAddPhrase.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "basekit/CUtility.h"
#include "basekit/XmlText.h"
#include "gui/IGuiMgr.h"
#include "oskit/Text.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/core/PlainText.h"
#include "vela_forms/forms/social_shop/FormPhrase.h"

namespace {

const CEGUI::String kListbox("/Listbox1"), kAddPanel("/Add");
const char* const kSelectionBrush = "set:Skin2 image:ImageSelectionBrush";

// The owner's id; 0 when the text is no number.
int ownerOf(const char* text) {
  if (!text) return 0;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Text such as "12abc" still gives 12; a missing number or one outside the int range gives 0.
  // The INT_MIN and INT_MAX tests matter where long is wider than int.
  if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
  return static_cast<int>(value);
}

}  // namespace

CGuiFormAddPhrase::CGuiFormAddPhrase() = default;
CGuiFormAddPhrase::~CGuiFormAddPhrase() = default;

void CGuiFormAddPhrase::setListener(void* listener) { m_listener = static_cast<IGuiAddPhrase::IListener*>(listener); }

CEGUI::Listbox* CGuiFormAddPhrase::listbox() const {
  return dynamic_cast<CEGUI::Listbox*>(findCeguiWindow(m_windowName + kListbox));
}

IGuiPhrase* CGuiFormAddPhrase::phraseWindow() const { return m_mgr ? m_mgr->getPhrase() : nullptr; }

void CGuiFormAddPhrase::addRow(const std::string& text) {
  CEGUI::Listbox* list = listbox();
  if (!list) return;
  CEGUI::ListboxTextItem* item = Gui::Core::plainTextItem(Ci::CUtility::mbc2CeguiString(text));
  if (const CEGUI::Image* brush = Ci::CeguiCompat::findImage(kSelectionBrush)) item->setSelectionBrushImage(brush);
  list->addItem(item);
}

void CGuiFormAddPhrase::setUser(int playerId) {
  m_user = playerId;
  if (CEGUI::Listbox* list = listbox()) list->resetList();
  IGuiPhrase* phrases = phraseWindow();
  if (phrases) phrases->clear();
  bool owned = false;
  for (const Record& record : m_records) {
    if (record.owner != playerId) continue;
    owned = true;
    addRow(record.text);
    if (phrases) phrases->addPhrase(record.text);
  }
  // A player without a record gets the built-in phrases as records of their own, so they can be
  // deleted and saved like typed ones. A player who has deleted every phrase gets them again at
  // the next setUser.
  if (owned) return;
  // The cast yields null for a null pointer too, so the next test also covers a phrase window that
  // is not there.
  auto* list = dynamic_cast<CGuiFormPhrase*>(phrases);
  if (!list) return;
  const std::vector<std::string> builtIn = list->builtInChatPhrases();
  for (const std::string& text : builtIn) {
    addRow(text);
    list->addPhrase(text);
    m_records.push_back({playerId, text});
  }
}

void CGuiFormAddPhrase::show() {
  if (IGuiPhrase* phrases = phraseWindow()) phrases->hide();
  showModal();
}

void CGuiFormAddPhrase::loadPhrases(const std::string& path) {
  // The path is kept and the old records are dropped before reading, so a failed load leaves an
  // empty list and save still knows where to write.
  m_path = path;
  m_records.clear();
  TiXmlDocument doc;
  if (!Co::loadXmlFile(Os::gbkToUtf8(path), doc)) return;
  const TiXmlElement* root = doc.RootElement();
  if (!root || std::string(root->Value()) != "partial") return;
  const TiXmlElement* section = root->FirstChildElement("ChatPhrase");
  if (!section) return;
  for (const TiXmlElement* e = section->FirstChildElement("Phrase"); e; e = e->NextSiblingElement()) {
    std::string text;
    Co::CUtility::utf2mbc(e->Attribute("value"), text);
    m_records.push_back({ownerOf(e->Attribute("idx")), text});
  }
}

// A file that is there but does not read as a settings file is left as it is: rewriting
// it would lose every other setting in it.
void CGuiFormAddPhrase::save() {
  const std::string path = Os::gbkToUtf8(m_path);
  TiXmlDocument doc;
  std::error_code error;
  // A failed existence check counts as existing, so the file must then load before it is replaced,
  // and a new document is started only when the file is surely absent.
  const bool exists = std::filesystem::exists(path, error) || error;
  if (exists) {
    if (!Co::loadXmlFile(path, doc)) {
      Gui::Core::guiLog(1, "phrases not saved, the settings file does not read: " + m_path);
      return;
    }
    const TiXmlElement* root = doc.RootElement();
    if (!root || std::string(root->Value()) != "partial") {
      Gui::Core::guiLog(1, "phrases not saved, the settings file has another root: " + m_path);
      return;
    }
  } else {
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    doc.LinkEndChild(new TiXmlElement("partial"));
  }
  TiXmlElement* partial = doc.RootElement();
  // The whole section is replaced by the records of all owners, not just the current one; the
  // other children of the root stay. The document owns every linked element, so none is deleted
  // here.
  if (TiXmlElement* old = partial->FirstChildElement("ChatPhrase")) partial->RemoveChild(old);
  auto* section = new TiXmlElement("ChatPhrase");
  partial->LinkEndChild(section);
  for (const Record& record : m_records) {
    auto* phrase = new TiXmlElement("Phrase");
    phrase->SetAttribute("idx", record.owner);
    std::string value;
    Co::CUtility::mbc2utf(record.text.c_str(), value);
    phrase->SetAttribute("value", value.c_str());
    section->LinkEndChild(phrase);
  }
  std::string why;
  if (!Co::saveXmlFile(doc, path, &why)) Gui::Core::guiLog(1, "phrases not saved to " + m_path + ": " + why);
}

void CGuiFormAddPhrase::closeInput() {
  if (CEGUI::Window* panel = findCeguiWindow(m_windowName + kAddPanel)) panel->hide();
  setEditText(0, CEGUI::String(), false);
}

void CGuiFormAddPhrase::addInput() {
  const std::string text = Ci::CUtility::CeguiString2mbc(getEditText(0));
  // A lone line break counts as no input; the panel closes all the same.
  if (!text.empty() && text != "\n") {
    addRow(text);
    if (IGuiPhrase* phrases = phraseWindow()) phrases->addPhrase(text);
    m_records.push_back({m_user, text});
  }
  closeInput();
}

void CGuiFormAddPhrase::deleteSelected() {
  CEGUI::Listbox* list = listbox();
  CEGUI::ListboxItem* row = list ? list->getFirstSelectedItem() : nullptr;
  if (!row) return;
  // The text is copied before the row goes, because removeItem may free the item and the phrase
  // window still needs the text.
  const std::string text = Ci::CUtility::CeguiString2mbc(row->getText());
  // One record goes for one row, so a phrase entered twice keeps its second record along with its
  // second row.
  for (auto it = m_records.begin(); it != m_records.end(); ++it) {
    if (it->owner == m_user && it->text == text) {
      m_records.erase(it);
      break;
    }
  }
  list->removeItem(row);
  if (IGuiPhrase* phrases = phraseWindow()) phrases->removePhrase(text);
}

void CGuiFormAddPhrase::onButton(int index) {
  switch (index) {
    case 0: save(); break;
    case 1:
      if (CEGUI::Window* panel = findCeguiWindow(m_windowName + kAddPanel)) panel->show();
      break;
    case 2: deleteSelected(); break;
    case 3: Gui::Core::Form::onClose(); break;
    case 4: addInput(); break;
    case 5: closeInput(); break;
    default: break;
  }
}

// At most 45 bytes, and no space or line break before the last character.
void CGuiFormAddPhrase::onEditChanged(int index, const CEGUI::String& text) {
  if (index != 0) return;
  const std::string gbk = Ci::CUtility::CeguiString2mbc(text);
  // "ab" followed by a line break passes, as the break is at index 2 of 3 bytes; "a b" is refused,
  // as the space is at index 1. Text without either gives npos, which passes.
  const bool accepted =
      static_cast<int>(gbk.size()) <= MaxInputBytes && (gbk.size() <= 1 || gbk.find_first_of(" \n") >= gbk.size() - 1);
  if (accepted) {
    m_lastInput = gbk;
    return;
  }
  // Refused input is replaced by the last accepted text, so the edit box falls back to its state
  // before the change.
  setEditText(0, Ci::CUtility::mbc2CeguiString(m_lastInput), false);
}
