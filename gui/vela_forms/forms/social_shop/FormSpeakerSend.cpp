/*
 * Composes a loudspeaker message in a rich-text input that is looked up by name whenever it is
 * needed; methods that find no input skip that part of their work. createEdit() builds the input
 * and wires its callbacks. show() puts a warning into an empty input, and a click, a typed
 * character or an insert takes it out again first. onOK() hands the listener only the channel, so
 * the text must be read from the input during that call: it may be emptied right afterwards.
 */
#include "vela_forms/forms/social_shop/FormSpeakerSend.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CCiCoreUiExMultiEdit.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/forms/social_shop/ChatWidgets.h"

namespace {

using Ci::CUtility;

const char* const kEditName = "speaker_editor";
const char* const kEditHolder = "FormSpeakerToSendMsg/Label1";
const char* const kWhite = "ffffffff";
const int kMaxText = 100;
const int kMaxImages = 3;
enum ChatType { kBigSpeaker = 4, kSmallSpeaker = 5 };

}  // namespace

const char* const CGuiFormSpeakerSend::kWarning = "请不要发表色情、反动及三俗言论，否则，官方将对其进行封号处罚！";

// The input's callbacks hold a copy of this cell, and the destructor nulls it, so a late callback
// does nothing.
CGuiFormSpeakerSend::CGuiFormSpeakerSend() : m_self(std::make_shared<CGuiFormSpeakerSend*>(this)) {
  setDraggable(true);
}

CGuiFormSpeakerSend::~CGuiFormSpeakerSend() { *m_self = nullptr; }

void CGuiFormSpeakerSend::setListener(void* listener) {
  m_listener = static_cast<IGuiSpeakerSend::IListener*>(listener);
}

void CGuiFormSpeakerSend::onAttached() {
  Gui::Core::Form::onAttached();
  if (CEGUI::Window* window = getCeguiWindow()) window->hide();
}

Ci::CCiCoreUiExMultiEdit* CGuiFormSpeakerSend::edit() const {
  return dynamic_cast<Ci::CCiCoreUiExMultiEdit*>(findCeguiWindow(kEditName));
}

void CGuiFormSpeakerSend::createEdit(Ci::CUiMgr* uiMgr) {
  Ci::CCiCoreUiExMultiEdit* input = nullptr;
  // If creation or init throws, input is reset to null and the rest of the setup is skipped,
  // callbacks included.
  try {
    input = dynamic_cast<Ci::CCiCoreUiExMultiEdit*>(
        Gui::findOrCreateWidget(Ci::CCiCoreUiExMultiEdit::WidgetTypeName, kEditName, kEditHolder));
    if (input) input->init(uiMgr, "Lumora/VerticalScrollbar", "Speaker_multi_edit_vertical_scrollbar", 15.0f);
  } catch (const CEGUI::Exception& e) {
    Gui::Core::guiLog(1, "the loudspeaker input cannot be made: " + CUtility::CeguiString2mbc(e.getMessage()));
    input = nullptr;
  }
  if (!input) return;
  input->setFont(std::to_string(m_font.size), m_font.font, m_font.colour);
  // A caret image that cannot be set is only logged; limits and callbacks are still installed.
  try {
    input->setCursorImage("Skin2", "ICursor2");
  } catch (const CEGUI::Exception& e) {
    Gui::Core::guiLog(1, "the loudspeaker input has no caret: " + CUtility::CeguiString2mbc(e.getMessage()));
  }
  input->setMulti(true);
  input->setMaxImageNumber(kMaxImages);
  input->setMaxTextNumber(kMaxText);
  std::shared_ptr<CGuiFormSpeakerSend*> self = m_self;
  // No key sends.
  input->setKeyDownCallBack([](CEGUI::Key::Scan) {});
  // Reports what is left, not what is used: 30 characters and 1 emoticon typed, with limits of 100
  // and 3, show as 70 and 2.
  input->setInputCallBack([self](Ci::_tInputStat* stat) {
    if (CGuiFormSpeakerSend* form = *self)
      form->setRemaining(stat->maxTextNumber - stat->textNumber, stat->maxImageNumber - stat->imageNumber);
  });
  input->setClickCallBack([self](CEGUI::MouseEventArgs&) {
    if (CGuiFormSpeakerSend* form = *self) form->removeWarning();
  });
  // A typed character reaches the window's subscribers before the input takes it.
  input->subscribeEvent(CEGUI::Window::EventCharacterKey, CEGUI::Event::Subscriber([self](const CEGUI::EventArgs&) {
                          if (CGuiFormSpeakerSend* form = *self) form->removeWarning();
                          // False marks the event as not handled, so the character still reaches
                          // the input after the warning has gone.
                          return false;
                        }));
}

void CGuiFormSpeakerSend::onTimer(float elapsed) {
  if (Ci::CCiCoreUiExMultiEdit* input = edit()) input->update(elapsed);
}

void CGuiFormSpeakerSend::removeWarning() {
  Ci::CCiCoreUiExMultiEdit* input = edit();
  // The whole content must equal the warning. Once anything else stands beside it the match fails
  // and nothing is removed, which is why the insert methods call this before adding their part.
  if (input && input->getShowContentForFilter() == kWarning) input->clean();
}

void CGuiFormSpeakerSend::showRemaining() {
  if (Ci::CCiCoreUiExMultiEdit* input = edit()) {
    const Ci::_tInputStat stat = input->getInputStat();
    setRemaining(stat.maxTextNumber - stat.textNumber, stat.maxImageNumber - stat.imageNumber);
  }
}

void CGuiFormSpeakerSend::show() {
  // The counter is read before the warning goes in, so this reading does not count the warning's
  // characters.
  showRemaining();
  if (Ci::CCiCoreUiExMultiEdit* input = edit()) {
    // The kept colour is set before the warning is inserted. A draft left by hide() is not empty,
    // so it stays and gets no warning.
    input->setFontColour(m_font.colour);
    if (input->getShowContentForFilter().empty()) input->insertText(kWarning);
  }
  showModal();
}

void CGuiFormSpeakerSend::hide() {
  endModal();
  Gui::Core::Window::hide();
}

// Unlike hide(), which leaves the draft for the next show(), this drops it.
void CGuiFormSpeakerSend::closeAndEmpty() {
  hide();
  if (Ci::CCiCoreUiExMultiEdit* input = edit()) input->clean();
}

void CGuiFormSpeakerSend::close() { closeAndEmpty(); }

void CGuiFormSpeakerSend::setFont(const Gui::_tChatFont& font) {
  // The font is stored even when no input exists yet; createEdit() applies it later.
  m_font = font;
  if (Ci::CCiCoreUiExMultiEdit* input = edit()) input->setFont(std::to_string(font.size), font.font, font.colour);
}

void CGuiFormSpeakerSend::insertImage(const std::string& imageset, const std::string& image, const std::string& file) {
  removeWarning();
  if (Ci::CCiCoreUiExMultiEdit* input = edit()) input->insertImage(imageset, image, file);
}

void CGuiFormSpeakerSend::insertImageAni(const std::string& imageset, const std::string& image,
                                         const std::string& frames) {
  removeWarning();
  if (Ci::CCiCoreUiExMultiEdit* input = edit()) input->insertImageAni(imageset, image, frames);
}

void CGuiFormSpeakerSend::insertText(const std::string& text) {
  removeWarning();
  if (Ci::CCiCoreUiExMultiEdit* input = edit()) input->insertText(text);
}

void CGuiFormSpeakerSend::setFontColour(const std::string& colour) {
  removeWarning();
  if (Ci::CCiCoreUiExMultiEdit* input = edit()) input->setFontColour(colour);
  // Kept so that the next show() can give the same colour to the input.
  m_font.colour = colour;
}

std::string CGuiFormSpeakerSend::getEditText() {
  Ci::CCiCoreUiExMultiEdit* input = edit();
  // This is the message in its network form, while getEditPlainText() returns the shown content;
  // both are empty strings without an input.
  return input ? input->getNetProtocolMsg() : std::string();
}

std::string CGuiFormSpeakerSend::getEditPlainText() {
  Ci::CCiCoreUiExMultiEdit* input = edit();
  return input ? input->getShowContentForFilter() : std::string();
}

void CGuiFormSpeakerSend::setEditText(const std::string& text) {
  if (Ci::CCiCoreUiExMultiEdit* input = edit()) input->replaceLawlessWord(text);
}

void CGuiFormSpeakerSend::setRemaining(int characters, int emoticons) {
  setText(0, CUtility::fmtAsCeguiString("您还可以输入%d个字符和%d个表情", characters, emoticons));
}

// The client takes the text from the input; the colour falls back to white after every try.
void CGuiFormSpeakerSend::onOK() {
  Ci::CCiCoreUiExMultiEdit* input = edit();
  if (!input || !m_mgr || !m_listener) return;
  // Must come before the empty test, otherwise an untouched warning would count as a message and
  // be sent.
  removeWarning();
  if (input->isEmpty()) {
    if (IGuiMsgTips* tips = m_mgr->getMsgTips())
      tips->addTip(CUtility::CeguiString2mbc(m_windowName + "/Background"),
                   m_big ? "输入的大喇叭消息内容不能为空！" : "输入的小喇叭消息内容不能为空！", "", 3.0f, 1824);
    input->setEditAction();
    return;
  }
  Gui::_tGuiChatInfo chat;
  chat.channel = m_big ? kBigSpeaker : kSmallSpeaker;
  // False from onSend() closes the form and empties the input; true leaves both as they are, so
  // the text can be changed and sent again.
  if (!m_listener->onSend(chat)) closeAndEmpty();
  // Only the kept colour changes here; the input receives it at the next show().
  m_font.colour = kWhite;
}

void CGuiFormSpeakerSend::onCancel() {
  closeAndEmpty();
  m_font.colour = kWhite;
}

void CGuiFormSpeakerSend::onButton(int index) {
  if (!m_mgr) return;
  switch (index) {
    case 0:
      m_mgr->getFaces();
      if (m_listener) m_listener->onClickedBtnFaces();
      Gui::showPopupAbove("FormMessageFaces", m_windowName + "/Button1");
      break;
    case 1:
      m_mgr->getFontColor();
      Gui::showPopupAbove("FormFontColor", m_windowName + "/Button2");
      break;
    case 2:
      m_mgr->getPhrase();
      if (m_listener) m_listener->onClickedBtnPhrase();
      Gui::showPopupAbove("FormPhraseListPanel", m_windowName + "/Button3");
      break;
    default: break;
  }
}

void CGuiFormSpeakerSend::onRadio(int index) {
  // The choice is only remembered here; onOK() turns it into channel 4 for big or 5 for small.
  // Other indexes change nothing.
  if (index == 0) m_big = false;
  if (index == 1) m_big = true;
}
