/*
 * Shows a modal question sized to its text and reports the answer to the listener with the kind
 * given at opening. Both ways of opening set the kind and the remaining time, fit the widths,
 * write the texts and then pop the box up. While m_counting is set, countDown lowers the time on
 * each call and cancels at zero. OK, Cancel and hide all stop the count, but hide sends no answer.
 */
#include "vela_forms/shell/FormMsgBox.h"

#include <algorithm>

#include "stagecore/CUtility.h"
#include "vela_forms/core/PlainText.h"
#include "vela_forms/shell/CountDown.h"
#include "vela_forms/shell/TickElapsed.h"

namespace {

const CEGUI::String kText1("/Text1"), kText2("/Text2"), kText3("/Text3");
// Half the narrowest message, and the box's margin on each side of it.
const float kMinHalf = 154.0f;
const float kMargin = 6.0f;

}  // namespace

CGuiFormMsgBox::CGuiFormMsgBox() = default;
CGuiFormMsgBox::~CGuiFormMsgBox() = default;

void CGuiFormMsgBox::setListener(void* listener) { m_listener = static_cast<IGuiMsgBox::IListener*>(listener); }

void CGuiFormMsgBox::hide() {
  m_remaining = 0;
  m_counting = false;
  endModal();
  Gui::Core::Window::hide();
}

// Opens without a title and always counts down from five seconds; the title text is emptied, since
// showWithTitle may have filled it.
void CGuiFormMsgBox::show(int kind, const std::string& text) {
  m_remaining = 5.0f;
  m_kind = kind;
  m_counting = true;
  const CEGUI::String message = Ci::CUtility::mbc2CeguiString(text);
  fitToText(message);
  Gui::Core::showAsText(findCeguiWindow(m_windowName + kText1), message);
  if (CEGUI::Window* text3 = findCeguiWindow(m_windowName + kText3)) text3->setText(CEGUI::String());
  popUp();
}

void CGuiFormMsgBox::showWithTitle(int kind, const std::string& title, const std::string& text, const int& seconds) {
  m_kind = kind;
  m_remaining = static_cast<float>(seconds);
  const CEGUI::String message = Ci::CUtility::mbc2CeguiString(text);
  fitToText(message);
  CEGUI::Window* text1 = findCeguiWindow(m_windowName + kText1);
  CEGUI::Window* text3 = findCeguiWindow(m_windowName + kText3);
  if (text1 && text3) {
    // The title takes over the place and width of the message, which fitToText has just set, so
    // this must come after that call.
    text3->setXPosition(text1->getXPosition());
    text3->setWidth(text1->getWidth());
  }
  Gui::Core::showAsText(text1, message);
  Gui::Core::showAsText(text3, Ci::CUtility::mbc2CeguiString(title));
  // Zero or fewer seconds means the box waits for an answer; the count-down text is emptied so
  // that no earlier number stays visible.
  if (seconds <= 0) {
    m_counting = false;
    if (CEGUI::Window* text2 = findCeguiWindow(m_windowName + kText2)) text2->setText(CEGUI::String());
  } else {
    m_counting = true;
  }
  popUp();
}

void CGuiFormMsgBox::fitToText(const CEGUI::String& text) {
  CEGUI::Window* form = getCeguiWindow();
  CEGUI::Window* text1 = findCeguiWindow(m_windowName + kText1);
  const CEGUI::Font* font = text1 ? text1->getFont() : nullptr;
  if (!form || !font) return;
  // Both widths grow from the centre. A text 400 wide gives half 200, so the form is 412 wide and
  // starts 206 left of the middle. A text 100 wide is raised to half 154, giving a message of 308
  // and a form of 320.
  const float half = std::max(font->getTextExtent(text) * 0.5f, kMinHalf);
  form->setXPosition(CEGUI::UDim(0.5f, -(half + kMargin)));
  form->setWidth(CEGUI::UDim(0, 2 * (half + kMargin)));
  text1->setXPosition(CEGUI::UDim(0.5f, -half));
  text1->setWidth(CEGUI::UDim(0, 2 * half));
}

void CGuiFormMsgBox::popUp() {
  CEGUI::Window* form = getCeguiWindow();
  if (!form) return;
  form->setAlwaysOnTop(true);
  form->moveToFront();
  showModal();
}

void CGuiFormMsgBox::countDown() {
  if (!m_counting) return;
  m_remaining = Gui::countDownStep(m_remaining, gTickElapsed);
  // Adding one to the whole seconds makes the label round up: 4.2 left reads 5, and the last part
  // of a second reads 1 instead of 0.
  if (CEGUI::Window* text2 = findCeguiWindow(m_windowName + kText2))
    text2->setText(Ci::CUtility::fmtAsCeguiString("%d 秒后自动取消", static_cast<int>(m_remaining) + 1));
  if (m_remaining > 0) return;
  m_remaining = 0;
  m_counting = false;
  onCancel();
}

void CGuiFormMsgBox::onKeyDown(CEGUI::Key::Scan key, unsigned sysKeys) {
  if (key == CEGUI::Key::Escape)
    onCancel();
  else if (key == CEGUI::Key::Return || key == CEGUI::Key::NumpadEnter)
    onOK();
  // The base class still gets the key after Escape or Enter has answered the box.
  Gui::Core::Form::onKeyDown(key, sysKeys);
}

// An answered box counts no further: its count-down would answer it a second time.
void CGuiFormMsgBox::onOK() {
  m_counting = false;
  if (m_listener) m_listener->onOK(m_kind);
  endModal();
  Gui::Core::Window::hide();
}

void CGuiFormMsgBox::onCancel() {
  m_counting = false;
  if (m_listener) m_listener->onCancel(m_kind);
  endModal();
  Gui::Core::Window::hide();
}
