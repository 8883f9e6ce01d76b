/*
 * Loads a name-to-picture table from XML and turns a radio press into a lookup in it. load has to
 * run before the first pick, otherwise onRadio finds no entry and reports an empty file. Picks and
 * background presses both end in close, which leaves the modal state and hides the window before
 * it looks at the composer. readPickerFile also serves the colour picker, which passes its own tag
 * and attribute names.
 */
#include "vela_forms/forms/social_shop/FormFaces.h"

#include "basekit/XmlText.h"
#include "gui/IGuiMgr.h"
#include "oskit/Text.h"

namespace {

const char* const kFacesFile = "gui_faces.xml";
const char* const kComposer = "FormSpeakerToSendMsg";

}  // namespace

namespace Gui {

void readPickerFile(const std::string& path, const char* rootName, const char* first, const char* key,
                    const char* value, const std::function<void(const std::string&, const std::string&)>& entry) {
  const std::string utf8Path = Os::gbkToUtf8(path);
  std::string text;
  TiXmlDocument doc;
  // Any failure here or at the root check returns before entry is called, so the caller's table
  // stays as it was.
  if (!Co::readXmlFile(utf8Path, text) || !Co::parseXmlText(std::move(text), doc, TIXML_ENCODING_UTF8, utf8Path))
    return;
  const TiXmlElement* root = doc.RootElement();
  if (!root || std::string(root->Value()) != rootName) return;
  for (const TiXmlElement* e = root->FirstChildElement(first); e; e = e->NextSiblingElement()) {
    const char* k = e->Attribute(key);
    const char* v = e->Attribute(value);
    // A missing attribute arrives as an empty string, because building a std::string from null is
    // undefined.
    entry(Os::utf8ToGbk(k ? k : ""), Os::utf8ToGbk(v ? v : ""));
  }
}

}  // namespace Gui

CGuiFormFaces::CGuiFormFaces() = default;
CGuiFormFaces::~CGuiFormFaces() = default;

void CGuiFormFaces::setListener(void* listener) { m_listener = static_cast<IGuiFaces::IListener*>(listener); }

void CGuiFormFaces::load(const std::string& dir) {
  // The table is not cleared first: a second load merges into it, and a repeated name keeps the
  // last file read.
  Gui::readPickerFile(dir + "/" + kFacesFile, "Faces", "Face", "name", "file",
                      [this](const std::string& name, const std::string& file) { m_faces[name] = file; });
}

void CGuiFormFaces::reserved() {}

void CGuiFormFaces::onRadio(int index) {
  // Radios count from 0 and names from 1, so index 2 looks up "Face3".
  const std::string name = "Face" + std::to_string(index + 1);
  auto it = m_faces.find(name);
  if (m_listener) m_listener->onSelectFace("Skin2", name, it == m_faces.end() ? std::string() : it->second);
  close();
}

void CGuiFormFaces::onMouseButtonDown(CEGUI::MouseButton) { close(); }

void CGuiFormFaces::onDetached() {
  if (CEGUI::Window* window = getCeguiWindow()) window->hide();
  Gui::Core::Form::onDetached();
}

// A pick made for the loudspeaker composer returns to it.
void CGuiFormFaces::close() {
  endModal();
  hide();
  CEGUI::Window* composer = findCeguiWindow(kComposer);
  // A composer inside a hidden parent counts as closed and is not shown.
  if (!m_mgr || !composer || !composer->isEffectiveVisible()) return;
  if (IGuiSpeakerSend* send = m_mgr->getSpeakerSend()) send->show();
}
