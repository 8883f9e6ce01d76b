/*
 * Shows one line of text in front of the other windows, or hides the panel when the text is empty.
 * Each show first clears the elapsed time and the timing flag that countDown reads, so a new tip
 * never inherits an earlier count.
 */
#include "vela_forms/shell/FormTip.h"

#include "stagecore/CUtility.h"
#include "vela_forms/core/PlainText.h"
#include "vela_forms/shell/TickElapsed.h"

CGuiFormTip::CGuiFormTip() = default;
CGuiFormTip::~CGuiFormTip() = default;

void CGuiFormTip::setListener(void* listener) { m_listener = static_cast<IGuiTip::IListener*>(listener); }

void CGuiFormTip::countDown() {
  if (!m_timing) return;
  m_elapsed += gTickElapsed;
  if (m_elapsed <= 5.0f) return;
  m_elapsed = 0;
  m_timing = false;
  hide();
}

void CGuiFormTip::hide() { Gui::Core::Window::hide(); }

void CGuiFormTip::show(const std::string& text) {
  m_elapsed = 0;
  m_timing = false;
  // The bar shows only with a tip in it.
  if (text.empty()) {
    hide();
    return;
  }
  // A layout without Text1 still gets its panel shown.
  if (CEGUI::Window* text1 = findCeguiWindow(m_windowName + "/Text1"))
    Gui::Core::showAsText(text1, Ci::CUtility::mbc2CeguiString(text));
  CEGUI::Window* form = getCeguiWindow();
  if (!form) return;
  form->setAlwaysOnTop(true);
  form->moveToFront();
  form->show();
}
