/*
 * Fills a colour table through the shared picker reader and answers a radio press with the CEGUI
 * colour text stored under the matching name. The two ways out differ: a pick goes to the listener
 * and leaves the composer alone, while a background press shows the composer directly. Both end
 * the modal state first.
 */
#include "vela_forms/forms/social_shop/FormFontColor.h"

#include "gui/IGuiMgr.h"
#include "vela_forms/forms/social_shop/FormFaces.h"

namespace {

const char* const kColoursFile = "gui_colors.xml";

}  // namespace

CGuiFormFontColor::CGuiFormFontColor() = default;
CGuiFormFontColor::~CGuiFormFontColor() = default;

void CGuiFormFontColor::setListener(void* listener) { m_listener = static_cast<IGuiFontColor::IListener*>(listener); }

void CGuiFormFontColor::load(const std::string& dir) {
  Gui::readPickerFile(dir + "/" + kColoursFile, "Colors", "Color", "name", "cegui",
                      [this](const std::string& name, const std::string& colour) {
                        // operator[] creates the entry or reuses the old one, so the last element
                        // with a given name wins.
                        Gui::_tGuiColor& entry = m_colours[name];
                        entry.name = name;
                        entry.cegui = colour;
                      });
}

void CGuiFormFontColor::reserved() {}

// The client brings the composer back when it applies the colour.
void CGuiFormFontColor::onRadio(int index) {
  endModal();
  // Index 0 looks up "color1". A name the file lacks still reaches the listener, as an empty
  // colour text.
  auto it = m_colours.find("color" + std::to_string(index + 1));
  if (m_listener) m_listener->onSelectColor(it == m_colours.end() ? std::string() : it->second.cegui);
  if (CEGUI::Window* window = getCeguiWindow()) window->hide();
}

// Opened only from the composer: a press on the background returns to it.
void CGuiFormFontColor::onMouseButtonDown(CEGUI::MouseButton) {
  endModal();
  hide();
  if (!m_mgr) return;
  // Without a manager or a composer the picker just closes.
  if (IGuiSpeakerSend* send = m_mgr->getSpeakerSend()) send->show();
}

void CGuiFormFontColor::onDetached() {
  if (CEGUI::Window* window = getCeguiWindow()) window->hide();
  Gui::Core::Form::onDetached();
}
