/*
 * Runs the mail composer: a subject box, a receiver box with a pick list, and a rich-text editor
 * created in code inside a holder window. Input is held to its limits while typing and checked
 * again in send, which hands the finished mail to the owner's listener. Sending does not empty the
 * composer; sendResult does that when the result is 0. The editor belongs to the window tree and
 * may vanish before this object, so it is reached through editor().
 */
#include "vela_forms/forms/social_shop/CtrlEmailWrite.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CCiCoreUiExMultiEdit.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/core/PlainText.h"

namespace {

const char* const kReceiverHint = "请输入用户号码";
const char* const kHolder = "EMailWriteCtrl/Label4";
const char* const kEditor = "email_editor";
const char* const kScrollbarLook = "Lumora/VerticalScrollbar";
const char* const kScrollbarName = "emailwrite_multi_edit_vertical_scrollbar";
const char* const kSelectionBrush = "set:Skin2 image:ImageSelectionBrush";
const int kBoxStyle = 2304;
const int kContentStyle = 1280;

// An empty text counts as all digits, and likewise as only blanks below, so callers that care test
// for emptiness first.
bool allDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool onlyBlanks(const std::string& text) {
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\r') return false;
  return true;
}

CEGUI::Listbox* listbox(const CEGUI::String& name) {
  return dynamic_cast<CEGUI::Listbox*>(Gui::Core::Window::findCeguiWindow(name));
}

}  // namespace

CGuiCtrlEmailWrite::CGuiCtrlEmailWrite(CGuiEmailOwner* owner)
    : m_owner(owner), m_receiverHint(kReceiverHint), m_holderName(kHolder), m_editorName(kEditor) {}

CGuiCtrlEmailWrite::~CGuiCtrlEmailWrite() { Gui::Core::Window::detach(); }

Ci::CCiCoreUiExEdit* CGuiCtrlEmailWrite::editor() {
  // The pointer is checked against the window manager before use, since the window may have been
  // destroyed elsewhere. Dropping a dead one also lets createEditor make another.
  if (m_editor && !(CEGUI::WindowManager::getSingletonPtr() && CEGUI::WindowManager::getSingleton().isAlive(m_editor)))
    m_editor = nullptr;
  return m_editor;
}

void CGuiCtrlEmailWrite::onTimer(float elapsed) {
  if (Ci::CCiCoreUiExEdit* edit = editor()) edit->update(elapsed);
}

// CEGUI refuses a second window of one name: an editor left from an earlier composer is
// emptied and used, so that the content area holds exactly one.
void CGuiCtrlEmailWrite::createEditor(Ci::CUiMgr* uiMgr) {
  if (editor() || !CEGUI::WindowManager::getSingletonPtr()) return;
  CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
  Ci::CCiCoreUiExMultiEdit* edit = nullptr;
  if (CEGUI::Window* left = findCeguiWindow(m_editorName)) {
    // The name may belong to a window of another class; then nothing is changed and the composer
    // stays without an editor.
    edit = dynamic_cast<Ci::CCiCoreUiExMultiEdit*>(left);
    if (!edit) {
      Gui::Core::guiLog(1, "email_editor is no rich-text editor; the composer has none");
      return;
    }
    // The qualified call runs just the base class's init. The init that takes the scrollbar's look
    // and name is used for a newly created editor.
    edit->Ci::CCiCoreUiExEdit::init(uiMgr);
    if (!edit->isEmpty()) edit->clean();
  } else {
    try {
      edit = dynamic_cast<Ci::CCiCoreUiExMultiEdit*>(
          wm.createWindow(Ci::CCiCoreUiExMultiEdit::WidgetTypeName, m_editorName));
      if (!edit) return;
      edit->init(uiMgr, kScrollbarLook, kScrollbarName, 15.0f);
    } catch (const CEGUI::Exception& e) {
      Gui::Core::guiLog(1, "mail editor not made: " + Ci::CUtility::CeguiString2mbc(e.getMessage()));
      // Here edit is set only if creation worked and init threw. The half-prepared window has to
      // go, or the next call would find it by name and use it.
      if (edit) wm.destroyWindow(edit);
      return;
    }
  }
  edit->setTextParsingEnabled(true);
  if (CEGUI::Window* holder = findCeguiWindow(m_holderName)) {
    if (edit->getParent() != holder) {
      // A reused editor may still hang under another parent, so it is taken off that one before it
      // joins the holder.
      if (CEGUI::Window* parent = edit->getParent()) parent->removeChild(edit);
      holder->addChild(edit);
    }
    // Relative size 1 with no pixel offset makes the editor fill the holder and follow its size.
    edit->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  }
  edit->setMulti(true);
  edit->setFont("1", "simhei10", "FFFFFFFF");
  try {
    // Caught on its own so that a missing caret image costs only the caret; the rest of the setup
    // still runs.
    edit->setCursorImage("Skin2", "ICursor2");
  } catch (const CEGUI::Exception&) {
    Gui::Core::guiLog(1, "mail editor: no caret image Skin2/ICursor2");
  }
  edit->show();
  edit->setKeyDownCallBack([](CEGUI::Key::Scan) {});
  edit->setInputCallBack([](Ci::_tInputStat*) {});
  edit->setClickCallBack([](CEGUI::MouseEventArgs&) {});
  // Stored last, so an early return above leaves m_editor null and a later call can try again.
  m_editor = edit;
}

void CGuiCtrlEmailWrite::setReceiverId(int playerId) {
  setEditText(1, Ci::CUtility::fmtAsCeguiString("%d", playerId), false);
}

void CGuiCtrlEmailWrite::setSubject(const std::string& subject) {
  setEditText(0, Ci::CUtility::mbc2CeguiString(subject), false);
}

void CGuiCtrlEmailWrite::addReceiver(int playerId, const std::string& name) {
  CEGUI::Listbox* list = listbox(m_windowName + "/Listbox1");
  if (!list) return;
  const CEGUI::String text = Ci::CUtility::mbc2CeguiString(name + "(" + std::to_string(playerId) + ")");
  for (size_t i = 0; i < list->getItemCount(); ++i) {
    CEGUI::ListboxItem* item = list->getListboxItemFromIndex(i);
    // The item's id is the player id. A receiver already listed just gets the new text, so a
    // player appears once.
    if (static_cast<int>(item->getID()) != playerId) continue;
    item->setText(text);
    // The list box does not notice a changed item by itself and must be told to lay out and
    // redraw.
    list->handleUpdatedItemData();
    return;
  }
  CEGUI::ListboxTextItem* item = Gui::Core::plainTextItem(text, static_cast<CEGUI::uint>(playerId));
  if (const CEGUI::Image* brush = Ci::CeguiCompat::findImage(kSelectionBrush)) item->setSelectionBrushImage(brush);
  list->addItem(item);
}

void CGuiCtrlEmailWrite::sendResult(int result) {
  if (result == 0) {
    setEditText(0, CEGUI::String(), false);
    setEditText(1, CEGUI::String(), false);
    if (Ci::CCiCoreUiExEdit* edit = editor()) edit->clean();
  }
  // Both buttons are enabled whatever the result, so a failed mail can be sent again with its text
  // still in place.
  for (int button : {0, 1})
    if (CEGUI::Window* w = numberedChild("Button", button)) w->setEnabled(true);
}

void CGuiCtrlEmailWrite::onAttached() {
  Gui::Core::Form::onAttached();
  if (CEGUI::Window* window = getCeguiWindow()) window->hide();
  const CEGUI::String picker = m_windowName + "/Listbox1";
  subscribeNamed(picker, CEGUI::Window::EventMouseClick, &CGuiCtrlEmailWrite::evPick, this);
  subscribeNamed(picker, CEGUI::Window::EventDeactivated, &CGuiCtrlEmailWrite::evPickerDeactivated, this);
  if (CEGUI::Window* list = findCeguiWindow(picker)) list->hide();
  // Window names count from 1 and box indexes from 0: "Edit2" is the box read with getEditText(1).
  subscribeNamed(m_windowName + "/Edit2", CEGUI::Window::EventDeactivated, &CGuiCtrlEmailWrite::evReceiverDeactivated,
                 this);
}

void CGuiCtrlEmailWrite::onButton(int index) {
  switch (index) {
    case 0: send(); break;
    case 1:
      // The remembered content goes with the editor's text; otherwise a later refused input could
      // bring the old text back.
      m_lastText3.clear();
      if (Ci::CCiCoreUiExEdit* edit = editor()) edit->clean();
      setEditText(0, CEGUI::String(), false);
      break;
    case 2:
      if (CEGUI::Window* list = findCeguiWindow(m_windowName + "/Listbox1")) {
        list->show();
        // Activation matters because losing it is what hides the list again. It follows show()
        // because CEGUI activates only visible windows.
        list->activate();
      }
      break;
    default: break;
  }
}

// Each box keeps the last text that passed its rule; the receiver hint passes untouched.
void CGuiCtrlEmailWrite::onEditChanged(int index, const CEGUI::String& text) {
  const std::string typed = Ci::CUtility::CeguiString2mbc(text);
  if (typed == m_receiverHint) return;
  switch (index) {
    case 0:
      // Limits are measured in bytes of the converted text, so a multi-byte character uses up more
      // than one.
      if (static_cast<int>(typed.size()) <= SubjectBytes)
        m_lastSubject = typed;
      else
        setEditText(0, Ci::CUtility::mbc2CeguiString(m_lastSubject), false);
      break;
    case 1:
      if (typed.empty() || (static_cast<int>(typed.size()) <= ReceiverDigits && allDigits(typed)))
        m_lastReceiver = typed;
      else
        setEditText(1, Ci::CUtility::mbc2CeguiString(m_lastReceiver), false);
      break;
    case 2:
      if (typed.empty() || (static_cast<int>(typed.size()) <= ContentBytes && !onlyBlanks(typed)))
        m_lastText3 = typed;
      else if (typed != "\n")
        setEditText(2, Ci::CUtility::mbc2CeguiString(m_lastText3), false);
      break;
    default: break;
  }
}

void CGuiCtrlEmailWrite::onEditClick(int index, const CEGUI::String& text) {
  // The hint is ordinary text in the box, so it is removed on a click before the user types, and
  // evReceiverDeactivated puts it back if the box is left empty.
  if (index == 1 && Ci::CUtility::CeguiString2mbc(text) == m_receiverHint) setEditText(1, CEGUI::String(), false);
}

bool CGuiCtrlEmailWrite::evReceiverDeactivated(const CEGUI::EventArgs&) {
  if (findCeguiWindow(m_windowName + "/Edit2") && getEditText(1).empty())
    setEditText(1, Ci::CUtility::mbc2CeguiString(m_receiverHint), false);
  // Returning false marks the event as unhandled, so other subscribers and CEGUI itself still
  // treat it normally.
  return false;
}

bool CGuiCtrlEmailWrite::evPick(const CEGUI::EventArgs&) {
  CEGUI::Listbox* list = listbox(m_windowName + "/Listbox1");
  if (!list) return false;
  if (CEGUI::ListboxItem* item = list->getFirstSelectedItem()) setReceiverId(static_cast<int>(item->getID()));
  // The list closes on any click, even one that selected nothing and so leaves the receiver as it
  // was.
  list->hide();
  return false;
}

bool CGuiCtrlEmailWrite::evPickerDeactivated(const CEGUI::EventArgs&) {
  if (CEGUI::Window* list = findCeguiWindow(m_windowName + "/Listbox1")) list->hide();
  return false;
}

void CGuiCtrlEmailWrite::tip(const char* box, const char* text, int style) {
  IGuiMgr* mgr = m_owner ? m_owner->guiMgr() : nullptr;
  IGuiMsgTips* tips = mgr ? mgr->getMsgTips() : nullptr;
  // The box argument is a suffix to this window's name, so "/Edit1" points the tip at the subject
  // box.
  if (tips) tips->addTip(Ci::CUtility::CeguiString2mbc(m_windowName) + box, text, "", 3.0f, style);
}

void CGuiCtrlEmailWrite::send() {
  IGuiEmail::IListener* listener = m_owner ? m_owner->getListener() : nullptr;
  // A listener can only have come from an owner, so m_owner is known to be set in the second test.
  if (!listener || !m_owner->guiMgr()) return;
  const std::string subject = Ci::CUtility::CeguiString2mbc(getEditText(0));
  if (subject.empty()) return tip("/Edit1", "请输入主题！", kBoxStyle);
  if (static_cast<int>(subject.size()) > SubjectBytes)
    return tip("/Edit1", "邮件主题长度不能超过50个字符！", kBoxStyle);
  const int receiver = leadingNumber(Ci::CUtility::CeguiString2mbc(getEditText(1)));
  // The checks run from top to bottom and the first failure ends the send, so the user sees one
  // tip at a time.
  if (receiver <= 0) return tip("/Edit2", "用户id不合法，请重新输入~", kBoxStyle);
  Ci::CCiCoreUiExEdit* edit = editor();
  if (!edit) return;
  const std::string content = edit->getShowContentForFilter();
  // Tested before onlyBlanks, which is also true for an empty text, so that missing content and
  // blank content get different tips.
  if (content.empty()) return tip("/Label4", "请输入邮件内容！", kContentStyle);
  if (static_cast<int>(content.size()) > ContentBytes)
    return tip("/Label4", "邮件内容长度不能超过500个字符！", kContentStyle);
  if (onlyBlanks(content)) return tip("/Label4", "邮件内容不能为空！", kContentStyle);
  Gui::_tEmailSend mail;
  mail.receiverId = receiver;
  mail.subject = subject;
  mail.content = content;
  listener->onSendEmail(mail);
}
