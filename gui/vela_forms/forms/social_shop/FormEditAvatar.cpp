/*
 * Fills the avatar editor, filters the nickname as it is typed and reports choices to the
 * listener. The text of a part radio doubles as storage: show() writes the part id there and
 * onRadio() reads it back as a number. onOK() checks the nickname and disables the buttons before
 * it reports, and they stay disabled until enableButtons() or setButtonsEnabled() is called. Apart
 * from these events, update() polls the two turning buttons and reports a rotation while one is
 * held.
 */
#include "vela_forms/forms/social_shop/FormEditAvatar.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"

namespace {

const float kTurnRate = 1.5f;

// The whole text as a decimal int, an optional sign first; false for anything else.
bool wholeNumber(const std::string& text, int& value) {
  if (text.empty()) return false;
  const char first = text[0];
  // strtol() would skip leading white space, so the first character is checked here.
  if (!(first == '+' || first == '-' || (first >= '0' && first <= '9'))) return false;
  // strtol() sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // "+" leaves end at the start and "12a" leaves it at the "a"; both fail. The range test matters
  // where long is wider than int, as with 2147483648.
  if (errno != 0 || end == text.c_str() || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

CEGUI::String radioName(int number) { return "/Radio" + CEGUI::PropertyHelper<int>::toString(number); }

}  // namespace

CGuiFormEditAvatar::CGuiFormEditAvatar() = default;
CGuiFormEditAvatar::~CGuiFormEditAvatar() = default;

void CGuiFormEditAvatar::setListener(void* listener) { m_listener = static_cast<IGuiEditAvatar::IListener*>(listener); }

// Gives null while the form is detached, so callers need just one test for a missing window.
CEGUI::Window* CGuiFormEditAvatar::child(const CEGUI::String& suffix) const {
  return isAttached() ? findCeguiWindow(m_windowName + suffix) : nullptr;
}

// ---- filling --------------------------------------------------------------------------------

void CGuiFormEditAvatar::show(bool firstTime, const std::string& nickname,
                              const std::vector<Gui::_tGuiAvatarPartInfo>& parts1,
                              const std::vector<Gui::_tGuiAvatarPartInfo>& parts2,
                              const std::vector<Gui::_tGuiAvatarPartInfo>& parts3,
                              const std::vector<Gui::_tGuiAvatarPartInfo>& parts4) {
  if (child("/Edit1")) setEditText(0, Ci::CUtility::mbc2CeguiString(nickname), false);
  setDynamicImage(0, firstTime ? 0 : 1);
  const std::vector<Gui::_tGuiAvatarPartInfo>* lists[] = {&parts1, &parts2, &parts3, &parts4};
  for (int k = 0; k < 4; ++k) {
    // Each group starts three radios after the one before: k = 2 starts at Radio7. A list should
    // hold at most three parts, since a fourth would land in the next group; radios beyond a
    // shorter list keep their old content.
    int number = 3 * k + 1;
    for (const Gui::_tGuiAvatarPartInfo& part : *lists[k]) {
      if (CEGUI::Window* radio = child(radioName(number))) {
        Ci::CeguiCompat::setProperty(radio, "TextImage",
                                     Ci::CUtility::fmtAsCeguiString("set:Skin_Avatar image:%s", part.name.c_str()));
        // This is the id that onRadio() parses when the radio is chosen.
        radio->setText(Ci::CUtility::fmtAsCeguiString("%d", part.id));
      }
      ++number;
    }
  }
}

void CGuiFormEditAvatar::enableButtons() { setButtonsEnabled(true); }

void CGuiFormEditAvatar::setButtonsEnabled(bool enabled) {
  for (const char* name : {"/ButtonOK", "/Button1"})
    if (CEGUI::Window* button = child(name)) button->setEnabled(enabled);
}

// ---- nickname -------------------------------------------------------------------------------

void CGuiFormEditAvatar::onEditChanged(int index, const CEGUI::String& text) {
  if (index != 0) return;
  const std::string typed = Ci::CUtility::CeguiString2mbc(text);
  // The limit counts bytes of the converted text, not characters, so a character of several bytes
  // uses up more of the 15.
  const bool accepted = typed.size() <= static_cast<size_t>(MaxNicknameBytes) && typed.find(' ') == std::string::npos &&
                        typed.find('\n') == std::string::npos;
  if (accepted) {
    m_nickname = typed;
    return;
  }
  // Puts back the last accepted text. m_nickname starts empty and takes only accepted texts, so a
  // change raised by this call would pass the test.
  setEditText(0, Ci::CUtility::mbc2CeguiString(m_nickname), false);
}

void CGuiFormEditAvatar::tip(const char* text) {
  IGuiMsgTips* tips = m_mgr ? m_mgr->getMsgTips() : nullptr;
  if (tips) tips->addTip(Ci::CUtility::CeguiString2mbc(m_windowName + "/Edit1"), text, "", 3.0f, 1280);
}

void CGuiFormEditAvatar::onOK() {
  const std::string nickname = Ci::CUtility::CeguiString2mbc(getEditText(0));
  if (nickname.empty()) {
    tip("昵称输入不能为空！");
    return;
  }
  if (nickname.size() < static_cast<size_t>(MinNicknameBytes)) {
    tip("昵称至少为4个字符！");
    return;
  }
  if (!child("/Edit1")) return;
  // Disabled before the call, so that a listener which enables the buttons again inside
  // onConfirm() has the last word.
  setButtonsEnabled(false);
  if (m_listener) m_listener->onConfirm(nickname);
}

// ---- buttons and parts ------------------------------------------------------------------------

void CGuiFormEditAvatar::onButton(int index) {
  if (index != 0) return;
  if (m_listener) m_listener->onCancel();
  for (int n = 1; n <= PartRadios; ++n)
    if (auto* radio = dynamic_cast<CEGUI::RadioButton*>(child(radioName(n)))) radio->setSelected(false);
}

void CGuiFormEditAvatar::onRadio(int index) {
  // The index counts from 0 and the window names from 1: index 4 reads Radio5. A radio whose text
  // is no number is ignored.
  CEGUI::Window* radio = child(radioName(index + 1));
  int itemId = 0;
  if (!radio || !wholeNumber(Ci::CUtility::CeguiString2mbc(radio->getText()), itemId)) return;
  if (m_listener) m_listener->onSelectPart(itemId);
}

bool CGuiFormEditAvatar::held(const char* button) const {
  auto* push = dynamic_cast<CEGUI::PushButton*>(child(button));
  return push && push->isPushed();
}

void CGuiFormEditAvatar::update(float elapsed) {
  Gui::Core::Form::update(elapsed);
  // -1 stands for no button held, because 0 is a real direction. With both held, Button2 wins.
  int direction = -1;
  if (held("/Button2"))
    direction = 1;
  else if (held("/Button3"))
    direction = 0;
  if (direction >= 0 && m_listener) m_listener->onRotateAvatar(direction, elapsed * kTurnRate);
}
