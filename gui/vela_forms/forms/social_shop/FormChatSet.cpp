/*
 * Keeps five flags in step with their check boxes and guards the text of the automatic reply.
 * Values from outside enter through setFlag() and clicks through onCheck(), and both fill m_flags;
 * confirm() reads the boxes afresh and passes the result to the listener. When the user ticks the
 * automatic reply, or changes its text while it is ticked, validateReply() judges the text and
 * refuseReply() takes the tick back with a tip. The hint is real text in the edit box, so the
 * checks compare against it and count it as empty.
 */
#include "vela_forms/forms/social_shop/FormChatSet.h"

#include <cstring>

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"

namespace {

// The line break at the end is needed: withoutNewlines() ends its result with one, and the
// comparisons with the hint match only if both sides have it.
const char* const kHint = "请输入100字内的自动回复内容\n";
const char* const kEmptyTip = "自动回复内容不能为空。";
const char* const kSpacesTip = "自动回复内容不能全由空格组成。";
const CEGUI::String kEdit1("/Edit1");

// The check box of each flag and whether a checked box means the flag is false.
const struct {
  // The rows follow the order of Flag, which indexes this table directly, so the two must change
  // together.
  const char* box;
  bool inverted;
} kBoxes[] = {
    {"/Check1", true}, {"/Check2", true}, {"/Check3", true}, {"/Check4", true}, {"/Check5", false},
};

// Both "a\nb\n" and "ab" give "ab\n". The multi-line edit box keeps a final line break of its own,
// so this is the form in which its text can be compared.
std::string withoutNewlines(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\n') out += c;
  return out + "\n";
}

}  // namespace

CGuiFormChatSet::CGuiFormChatSet() = default;
CGuiFormChatSet::~CGuiFormChatSet() = default;

void CGuiFormChatSet::setListener(void* listener) { m_listener = static_cast<IGuiChatSet::IListener*>(listener); }

CEGUI::ToggleButton* CGuiFormChatSet::box(Flag flag) const {
  return dynamic_cast<CEGUI::ToggleButton*>(findCeguiWindow(m_windowName + kBoxes[flag].box));
}

void CGuiFormChatSet::setFlag(Flag flag, const char* text) {
  CEGUI::ToggleButton* button = box(flag);
  // Without its box a flag keeps the value it had.
  if (!button) return;
  // A null text counts as false. In an inverted row "true" clears the box: ShowPublic true leaves
  // Check1 unticked.
  const bool value = text && std::strcmp(text, "true") == 0;
  button->setSelected(kBoxes[flag].inverted ? !value : value);
  m_flags[flag] = value;
}

void CGuiFormChatSet::setShowPublic(const char* flag) { setFlag(ShowPublic, flag); }
void CGuiFormChatSet::setShowPrivate(const char* flag) { setFlag(ShowPrivate, flag); }
void CGuiFormChatSet::setShowInRoom(const char* flag) { setFlag(ShowInRoom, flag); }
void CGuiFormChatSet::setShowGift(const char* flag) { setFlag(ShowGift, flag); }
void CGuiFormChatSet::setAutoBack(const char* flag) { setFlag(AutoBack, flag); }

void CGuiFormChatSet::setAutoBackText(const std::string& text) {
  if (findCeguiWindow(m_windowName + kEdit1)) setEditText(0, Ci::CUtility::mbc2CeguiString(text), false);
}

bool CGuiFormChatSet::isShowPublic() { return m_flags[ShowPublic]; }
bool CGuiFormChatSet::isShowPrivate() { return m_flags[ShowPrivate]; }
bool CGuiFormChatSet::isShowInRoom() { return m_flags[ShowInRoom]; }
bool CGuiFormChatSet::isShowGift() { return m_flags[ShowGift]; }
bool CGuiFormChatSet::isAutoBack() { return m_flags[AutoBack]; }

void CGuiFormChatSet::onAttached() {
  Gui::Core::Form::onAttached();
  if (auto* edit = dynamic_cast<CEGUI::MultiLineEditbox*>(findCeguiWindow(m_windowName + kEdit1))) {
    edit->setMaxTextLength(MaxReplyLength);
    subscribeNamed(m_windowName + kEdit1, CEGUI::Window::EventTextChanged, &CGuiFormChatSet::evReplyChanged, this);
  }
}

std::string CGuiFormChatSet::replyText() const { return Ci::CUtility::CeguiString2mbc(getEditText(0)); }

void CGuiFormChatSet::writeHint() {
  // Writing the text can raise the change event, and evReplyChanged() would then judge the hint as
  // a reply; the mark makes it return at once.
  m_writingHint = true;
  setEditText(0, Ci::CUtility::mbc2CeguiString(kHint), false);
  m_writingHint = false;
}

CGuiFormChatSet::Reply CGuiFormChatSet::validateReply() {
  const std::string text = replyText();
  // An empty box still holds its final line break, so a size of 1 means that nothing was typed.
  // This test comes first because "\n" alone would otherwise count as OnlySpaces.
  if (text.size() <= 1) {
    writeHint();
    return Reply::Empty;
  }
  if (text.find_first_not_of(" \n") == std::string::npos) return Reply::OnlySpaces;
  return withoutNewlines(text) == kHint ? Reply::Empty : Reply::Valid;
}

void CGuiFormChatSet::refuseReply(Reply reply) {
  if (reply == Reply::Valid) return;
  if (CEGUI::ToggleButton* button = box(AutoBack)) button->setSelected(false);
  m_flags[AutoBack] = false;
  IGuiMsgTips* tips = m_mgr ? m_mgr->getMsgTips() : nullptr;
  if (tips)
    tips->addTip(Ci::CUtility::CeguiString2mbc(m_windowName + kEdit1), reply == Reply::Empty ? kEmptyTip : kSpacesTip,
                 "", 3.0f, 1280);
}

void CGuiFormChatSet::onCheck(int index, bool selected) {
  if (index < 0 || index >= FlagCount) return;
  const Flag flag = static_cast<Flag>(index);
  m_flags[flag] = kBoxes[flag].inverted ? !selected : selected;
  // Only a tick starts the check, so the untick made by refuseReply() cannot start another.
  if (flag == AutoBack && selected) refuseReply(validateReply());
}

// A typed line break is taken out at once; the change that makes then checks the reply.
bool CGuiFormChatSet::evReplyChanged(const CEGUI::EventArgs&) {
  if (m_writingHint) return false;
  const std::string text = replyText();
  const std::string line = withoutNewlines(text);
  // "ab\ncd\n" is rewritten as "abcd\n", which equals its own cleaned form, so the rewriting ends
  // after one round.
  if (line != text) {
    setEditText(0, Ci::CUtility::mbc2CeguiString(line), false);
    return false;
  }
  CEGUI::ToggleButton* button = box(AutoBack);
  if (button && button->isSelected()) refuseReply(validateReply());
  return false;
}

void CGuiFormChatSet::onEditClick(int index, const CEGUI::String& text) {
  if (index != 0) return;
  if (withoutNewlines(Ci::CUtility::CeguiString2mbc(text)) == kHint) setEditText(0, CEGUI::String(), false);
}

void CGuiFormChatSet::onMouseButtonDown(CEGUI::MouseButton) {
  // For an empty text validateReply() has already written the hint, so only the blank one is left
  // to replace.
  if (validateReply() == Reply::OnlySpaces) writeHint();
}

void CGuiFormChatSet::confirm() {
  bool values[FlagCount];
  for (int i = 0; i < FlagCount; ++i) {
    CEGUI::ToggleButton* button = box(static_cast<Flag>(i));
    // A missing box counts as unticked, which gives true for the four inverted flags and false for
    // AutoBack.
    const bool checked = button && button->isSelected();
    values[i] = kBoxes[i].inverted ? !checked : checked;
  }
  // The text is read before validateReply() below can replace an empty one with the hint.
  if (m_listener)
    m_listener->onApply(values[ShowPublic], values[ShowPrivate], values[ShowInRoom], values[ShowGift], values[AutoBack],
                        replyText());
  validateReply();
  // The base method is named outright, since the form's own onClose() would enter confirm() again.
  Gui::Core::Form::onClose();
}

void CGuiFormChatSet::onOK() { confirm(); }
void CGuiFormChatSet::onClose() { confirm(); }
