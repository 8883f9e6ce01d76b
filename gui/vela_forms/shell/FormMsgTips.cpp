/*
 * Fills, places, times and closes a tip window. addTip and addTipStatus both store the request in
 * m_tip and end in showTip, which clears what the tip before left behind, reads button set and
 * placement out of the flags, and then picks one of two lives: a tip with seconds above zero fades
 * in onTimer, one with zero or less turns modal and waits for a button. On a timeout or a button
 * press the listener is called first and hide follows. m_shown and m_modal carry the state between
 * calls, so showTip looks at the old values before it replaces them.
 */
#include "vela_forms/shell/FormMsgTips.h"

#include <algorithm>

#include "stagecore/CUtility.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/core/Names.h"
#include "vela_forms/core/PlainText.h"
#include "vela_forms/shell/CountDown.h"

namespace {

const CEGUI::String kText1("/Text1"), kText2("/Text2"), kDynamicImage1("/DynamicImage1");
const char* const kImages[] = {"/Image1", "/Image2", "/Image3", "/Image4"};
const char* const kButtons[] = {"/Button1", "/Button2", "/Button3"};

// Texts of "/Button1" to "/Button3" per button set; null leaves the button hidden.
const char* const kButtonSets[8][3] = {
    {nullptr, nullptr, nullptr}, {nullptr, "确定", nullptr}, {nullptr, "确定", "取消"}, {"终止", "重试", "忽略"},
    {"是", "否", "取消"},        {"是", "否", nullptr},      {nullptr, "重试", "取消"}, {"继续", "重试", "取消"},
};

// Where a placement puts the tip's top-left corner, from the anchor's corners, and which
// arrow (index into kImages) points at the anchor.
struct Placement {
  int value;
  int arrow;
  bool fromRight;  // x from the anchor's right edge, else its left
  bool leftOf;     // the tip's width is taken off x
  bool above;      // y from the anchor's top less the tip's height, else its bottom
};
// With 0x200 the tip's right edge meets the anchor's left edge, its top the anchor's bottom, and
// "/Image4" is the arrow. 0x900 is the opposite corner, with "/Image1".
const Placement kPlacements[] = {
    {0x200, 3, false, true, false}, {0x300, 1, false, false, false}, {0x400, 2, false, true, true},
    {0x500, 0, false, false, true}, {0x600, 3, true, true, false},   {0x700, 1, true, false, false},
    {0x800, 2, true, true, true},   {0x900, 0, true, false, true},
};

// Null for 0x100, which place centres by itself, and for values outside the table, such as 0 when
// the flags carry no placement.
const Placement* placementOf(int value) {
  for (const Placement& p : kPlacements)
    if (p.value == value) return &p;
  return nullptr;
}

// The panel's height in its layout, taken once for all tip windows.
bool g_layoutHeightKnown = false;
CEGUI::UDim g_layoutHeight;

}  // namespace

CGuiFormMsgTips::CGuiFormMsgTips() = default;
CGuiFormMsgTips::~CGuiFormMsgTips() = default;

// The pointer must have been an IGuiMsgTips::IListener* before it became void*, as the static_cast
// neither checks nor adjusts it.
void CGuiFormMsgTips::setListener(void* listener) { m_listener = static_cast<IGuiMsgTips::IListener*>(listener); }
void CGuiFormMsgTips::setListener(IListener* listener) { m_listener = listener; }

void CGuiFormMsgTips::addTip(const std::string& anchor, const std::string& text, const std::string& caption,
                             const float& seconds, int flags) {
  // Without an anchor name the request is dropped, and a tip already on screen stays as it was.
  if (anchor.empty()) return;
  m_tip.anchor = anchor;
  m_tip.text = text;
  m_tip.caption = caption;
  m_tip.seconds = seconds;
  m_tip.flags = flags;
  m_remaining = seconds;
  showTip();
}

void CGuiFormMsgTips::addTipStatus(const Gui::_tGuiMsgTipsStatus& tip) {
  if (tip.anchor.empty()) return;
  m_tip = tip;
  showTip();
}

void CGuiFormMsgTips::showTip() {
  CEGUI::Window* form = getCeguiWindow();
  // The arrows and buttons of the tip before.
  for (int i = 0; i < 4; ++i) {
    CEGUI::Window* image = findCeguiWindow(m_windowName + kImages[i]);
    if (!image) break;
    image->hide();
    // There are four arrows but only three buttons.
    if (i == 3) break;
    CEGUI::Window* button = findCeguiWindow(m_windowName + kButtons[i]);
    if (!button) break;
    button->hide();
  }
  if (CEGUI::Window* dynamic = findCeguiWindow(m_windowName + kDynamicImage1)) {
    dynamic->hide();
    if (form) {
      // m_fadeTotal still belongs to the tip before, which may have been left half faded.
      if (m_fadeTotal != 0) form->setAlpha(1.0f);
      // Read before the first setHeight below, since a later reading could return the height of a
      // tip that was enlarged for its text.
      if (!g_layoutHeightKnown) {
        g_layoutHeight = form->getHeight();
        g_layoutHeightKnown = true;
      }
      const int lines = static_cast<int>(std::count(m_tip.text.begin(), m_tip.text.end(), '\n'));
      // Two line breaks give 33 * 2 + 113 = 179 pixels and three give 212; none or one keep the
      // layout's height.
      form->setHeight(lines < 2 ? g_layoutHeight : CEGUI::UDim(0, 33.0f * lines + 113.0f));
    }
  }
  // The low four bits choose the row of kButtonSets: 2 puts "确定" on "/Button2" and "取消" on
  // "/Button3". Values from 8 to 15 add no button.
  const int set = m_tip.flags & 0xF;
  if (set < 8) {
    for (int i = 0; i < 3; ++i) {
      if (!kButtonSets[set][i]) continue;
      CEGUI::Window* button = findCeguiWindow(m_windowName + kButtons[i]);
      if (!button) break;
      button->setText(Ci::CUtility::mbc2CeguiString(kButtonSets[set][i]));
      button->show();
      button->setAlwaysOnTop(true);
    }
  }
  const int placement = m_tip.flags & 0xF00;
  if (const Placement* p = placementOf(placement)) {
    if (CEGUI::Window* arrow = findCeguiWindow(m_windowName + kImages[p->arrow])) arrow->show();
  }
  // Comes after setHeight, because place takes the window's pixel size to set a tip above its
  // anchor or to centre it.
  if (form) place(form, placement);

  const bool wasModal = m_modal;
  m_remaining = m_fadeTotal = m_tip.seconds;
  // With no time to count down the tip stays until it is hidden; onTimer skips it.
  m_modal = m_tip.seconds <= 0;
  if (m_modal && form) form->setAlpha(1.0f);
  // A timed tip in place of a waiting one leaves the modal stack, or the hidden window
  // would keep every other window from input once it closes.
  if (wasModal && !m_modal && m_shown) endModal();

  if (CEGUI::Window* text1 = findCeguiWindow(m_windowName + kText1))
    Gui::Core::showAsText(text1, Ci::CUtility::mbc2CeguiString(m_tip.text));
  if (CEGUI::Window* text2 = findCeguiWindow(m_windowName + kText2))
    Gui::Core::showAsText(text2, Ci::CUtility::mbc2CeguiString(m_tip.caption));

  if (!form) return;
  form->setAlwaysOnTop(true);
  form->moveToFront();
  if (m_modal) showModal();
  form->show();
  m_shown = true;
}

void CGuiFormMsgTips::place(CEGUI::Window* form, int placement) {
  CEGUI::Window* anchor = findCeguiWindow(Ci::CUtility::mbc2CeguiString(m_tip.anchor));
  if (!anchor) return;
  const CEGUI::Sizef size = form->getPixelSize();
  // A centred tip points at nothing, so the arrows go. The anchor window must exist here too,
  // although its position is not used.
  if (placement == 0x100) {
    for (const char* name : kImages)
      if (CEGUI::Window* image = findCeguiWindow(m_windowName + name)) image->hide();
    CEGUI::Window* root = findCeguiWindow(Gui::Core::Names::Root);
    if (!root) return;
    const CEGUI::Rectf r = root->getOuterRectClipper();
    form->setPosition(CEGUI::UVector2(CEGUI::UDim(0, r.left() + (r.getWidth() - size.d_width) / 2),
                                      CEGUI::UDim(0, r.top() + (r.getHeight() - size.d_height) / 2)));
    return;
  }
  const Placement* p = placementOf(placement);
  if (!p) return;
  const CEGUI::Rectf a = anchor->getOuterRectClipper();
  // For an anchor from 100 to 180 across and a tip 60 wide, 0x200 gives x = 40, 0x300 gives 100,
  // 0x600 gives 120 and 0x700 gives 180.
  const float x = (p->fromRight ? a.right() : a.left()) - (p->leftOf ? size.d_width : 0);
  const float y = p->above ? a.top() - size.d_height : a.bottom();
  form->setPosition(CEGUI::UVector2(CEGUI::UDim(0, x), CEGUI::UDim(0, y)));
}

void CGuiFormMsgTips::onTimer(float elapsed) {
  if (!m_shown || m_modal) return;
  m_remaining = Gui::countDownStep(m_remaining, elapsed);
  CEGUI::Window* form = getCeguiWindow();
  if (m_remaining <= 0) {
    m_remaining = 0;
    if (!form) return;
    // The listener is called while isShown and tip still describe the tip that ran out.
    if (m_listener) m_listener->onTimeout();
    hide();
    return;
  }
  // The opacity is the share of time left: a tip of 2 seconds with 0.5 remaining is drawn at 0.25.
  if (m_fadeTotal != 0 && form) form->setAlpha(m_remaining / m_fadeTotal);
}

void CGuiFormMsgTips::onButton(int index) {
  // Without a listener a press does nothing and the tip stays open.
  if (!m_listener || !m_shown) return;
  Gui::Core::guiLog(0, "CGuiFormMsgTips::onButton " + std::to_string(index));
  m_listener->onClickBtn(index);
  hide();
}

void CGuiFormMsgTips::hide() {
  m_remaining = 0;
  // m_modal keeps its value. With m_shown false, showTip knows that a waiting tip closed here has
  // already left the modal stack and does not end it a second time.
  m_shown = false;
  CEGUI::Window* form = getCeguiWindow();
  if (!form) return;
  form->setAlwaysOnTop(false);
  form->moveToBack();
  if (m_modal) endModal();
  form->hide();
}
