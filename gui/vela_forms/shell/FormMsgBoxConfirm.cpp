/*
 * Asks whether to leave, with a count-down from ten seconds or with none, and treats running out
 * of time as a yes. Both ways of opening end in popUp, which writes the text and makes the box
 * modal. Every answer closes the box and stops the count before the listener is called, so a
 * listener that opens the box again does not have it closed behind it.
 */
#include "vela_forms/shell/FormMsgBoxConfirm.h"

#include "stagecore/CUtility.h"
#include "vela_forms/core/PlainText.h"
#include "vela_forms/shell/CountDown.h"
#include "vela_forms/shell/TickElapsed.h"

namespace {

const CEGUI::String kText1("/Text1"), kText2("/Text2");

}  // namespace

CGuiFormMsgBoxConfirm::CGuiFormMsgBoxConfirm() = default;
CGuiFormMsgBoxConfirm::~CGuiFormMsgBoxConfirm() = default;

void CGuiFormMsgBoxConfirm::setListener(void* listener) {
  m_listener = static_cast<IGuiMsgBoxConfirm::IListener*>(listener);
}

void CGuiFormMsgBoxConfirm::onAttached() {
  Gui::Core::Form::onAttached();
  // A default question; popUp replaces it with the text it is given.
  if (CEGUI::Window* text1 = findCeguiWindow(m_windowName + kText1))
    text1->setText(Ci::CUtility::mbc2CeguiString("是否确认退出游戏"));
}

// Closes the box without telling the listener; countDown and onCancel use it and report
// afterwards.
void CGuiFormMsgBoxConfirm::hide() {
  m_remaining = 0;
  m_counting = false;
  Gui::Core::Window::hide();
  endModal();
}

void CGuiFormMsgBoxConfirm::show(const std::string& text) {
  m_remaining = 10.0f;
  m_counting = true;
  popUp(text);
}

void CGuiFormMsgBoxConfirm::showWithoutCountdown(const std::string& text) {
  m_counting = false;
  setProperty("Image", CEGUI::String());
  // No count-down runs: a number left by an earlier one would be wrong.
  if (CEGUI::Window* text2 = findCeguiWindow(m_windowName + kText2)) text2->setText(CEGUI::String());
  popUp(text);
}

void CGuiFormMsgBoxConfirm::popUp(const std::string& text) {
  if (CEGUI::Window* text1 = findCeguiWindow(m_windowName + kText1))
    Gui::Core::showAsText(text1, Ci::CUtility::mbc2CeguiString(text));
  CEGUI::Window* form = getCeguiWindow();
  if (!form) return;
  form->setAlwaysOnTop(true);
  form->moveToFront();
  showModal();
}

void CGuiFormMsgBoxConfirm::countDown() {
  if (!m_counting) return;
  m_remaining = Gui::countDownStep(m_remaining, gTickElapsed);
  // The fraction is cut off, so 9.6 seconds left reads 9.
  if (CEGUI::Window* text2 = findCeguiWindow(m_windowName + kText2))
    text2->setText(Ci::CUtility::fmtAsCeguiString("退出倒计时 %d 秒", static_cast<int>(m_remaining)));
  if (m_remaining > 0) return;
  // hide also clears m_counting, so a further tick returns at once and the confirmation is sent
  // once.
  hide();
  // A confirmation that runs out confirms.
  if (m_listener) m_listener->onOK();
}

void CGuiFormMsgBoxConfirm::onOK() {
  // Confirmed by hand: the count-down must not confirm it a second time.
  m_counting = false;
  Gui::Core::Window::hide();
  endModal();
  if (m_listener) m_listener->onOK();
}

void CGuiFormMsgBoxConfirm::onCancel() {
  hide();
  if (m_listener) m_listener->onCancel();
}
