/*
 * Runs the child controls of a panel whose video picture is a separate window, found by its own
 * full name. onAttached hides what needs a person, then hooks the mouse events of the video, the
 * tool bar and its buttons; from there entering the video shows the tool bar, and each leave event
 * checks where the mouse went. showPerson stores the id that the player card and the gift dialog
 * use later. Button numbers come from the constructor, so the same code serves panels with
 * different numbering.
 */
#include "vela_forms/forms/lobby_room_stage/VideoPanel.h"

#include "gui/IGuiMgr.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/PlainText.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/Tooltip.h"

namespace {

namespace Compat = Ci::CeguiCompat;

const char* const kCardName = "TooltipPlayerinfoCard";

// One button property with its image for each of two states; paint takes `first` when its flag is
// true.
struct Picture {
  const char* property;
  const char* first;
  const char* second;
};

// Mute button: muted, not muted.
const Picture kMute[] = {
    {"HoverImage", "set:Skin2 image:BtnSmallMuteHover", "set:Skin2 image:BtnSmallSoundHover"},
    {"NormalImage", "set:Skin2 image:BtnSmallMuteNormal", "set:Skin2 image:BtnSmallSoundNormal"},
    {"PushedImage", "set:Skin2 image:BtnSmallMutePushed", "set:Skin2 image:BtnSmallSoundPushed"},
    {"DisabledImage", "set:Skin2 image:BtnSmallMuteDisabled", "set:Skin2 image:BtnSmallSoundDisabled"},
    {"PushedOffImage", "set:Skin2 image:BtnSmallMuteNormal", "set:Skin2 image:BtnSmallSoundNormal"},
};

// Video button: on, off.
const Picture kVideo[] = {
    {"HoverImage", "set:Skin2 image:ImageCloseVideoHover", "set:Skin2 image:ImageOpenVideoHover"},
    {"NormalImage", "set:Skin2 image:ImageCloseVideoNormal", "set:Skin2 image:ImageOpenVideoNormal"},
    {"PushedImage", "set:Skin2 image:ImageCloseVideoPushed", "set:Skin2 image:ImageOpenVideoPushed"},
    {"DisabledImage", "set:Skin2 image:ImageCloseVideoDisabled", "set:Skin2 image:ImageOpenVideoDisabled"},
};

const char* const kSignals[] = {"set:Skin2 image:SignalPianoSmall", "set:Skin2 image:SignalMezzoSmall",
                                "set:Skin2 image:SignalForteSmall"};

template <size_t N>
void paint(CEGUI::Window* button, const Picture (&pictures)[N], bool first, const char* tip) {
  if (!button) return;
  // A button without one of the properties, such as PushedOffImage, is left alone there and still
  // gets the others and the tooltip.
  for (const Picture& p : pictures)
    if (button->isPropertyPresent(p.property)) Compat::setProperty(button, p.property, first ? p.first : p.second);
  button->setTooltipText(Ci::CUtility::mbc2CeguiString(tip));
}

}  // namespace

CGuiVideoPanel::CGuiVideoPanel(const char* videoWindow, const Buttons& buttons, int tooltipTag)
    : m_buttons(buttons),
      m_videoWindowName(videoWindow),
      m_idleImage("set:Skin_Stage image:stage0006"),
      m_tooltipTag(tooltipTag) {}

CGuiVideoPanel::~CGuiVideoPanel() = default;

CEGUI::Window* CGuiVideoPanel::button(int number) const {
  return isAttached() ? findCeguiWindow(m_windowName + "/Button" + CEGUI::PropertyHelper<int>::toString(number))
                      : nullptr;
}

void CGuiVideoPanel::setButtonEnabled(int number, bool enabled) {
  if (CEGUI::Window* b = button(number)) b->setEnabled(enabled);
}

void CGuiVideoPanel::onAttached() {
  Gui::Core::Form::onAttached();
  // No person is shown yet: the name and menu buttons stay hidden until showPerson gets a name,
  // the icon until setSignalIcon gets a level from 1 to 3.
  for (int number : {m_buttons.name, m_buttons.menu})
    if (CEGUI::Window* b = button(number)) b->hide();
  if (CEGUI::Window* icon = findCeguiWindow(m_windowName + "/Image1")) icon->hide();
  const CEGUI::String nameButton = m_windowName + "/Button" + CEGUI::PropertyHelper<int>::toString(m_buttons.name);
  if (Gui::Core::Tooltip* card = Gui::Core::Root::getSingleton()->getTooltip(kCardName))
    card->addTarget(nameButton, m_tooltipTag);
  // Set before setToolbarShown and the subscriptions, which look the bar up by this name.
  m_toolbarName = m_windowName + "/Toolbar";
  setToolbarShown(false);
  // Moving from the video to the bar or a button also raises a leave event, so all of them share
  // one check, which decides by the window now under the mouse.
  subscribeNamed(m_videoWindowName, CEGUI::Window::EventMouseEntersSurface, &CGuiVideoPanel::evVideoEnters, this);
  subscribeNamed(m_videoWindowName, CEGUI::Window::EventMouseLeavesSurface, &CGuiVideoPanel::evToolbarCheck, this);
  subscribeNamed(m_toolbarName, CEGUI::Window::EventMouseLeavesSurface, &CGuiVideoPanel::evToolbarCheck, this);
  for (int number : {m_buttons.mute, m_buttons.takePic, m_buttons.video})
    if (CEGUI::Window* b = button(number))
      subscribeNamed(Compat::windowName(b), CEGUI::Window::EventMouseLeavesSurface, &CGuiVideoPanel::evToolbarCheck,
                     this);
}

// The tool bar's three buttons are the panel's own children: they show and hide with it.
void CGuiVideoPanel::setToolbarShown(bool shown) {
  if (CEGUI::Window* bar = findCeguiWindow(m_toolbarName)) bar->setVisible(shown);
  for (int number : {m_buttons.mute, m_buttons.takePic, m_buttons.video})
    if (CEGUI::Window* b = button(number)) b->setVisible(shown);
}

bool CGuiVideoPanel::evVideoEnters(const CEGUI::EventArgs&) {
  CEGUI::Window* bar = findCeguiWindow(m_toolbarName);
  if (bar && !bar->isVisible()) setToolbarShown(true);
  return true;
}

bool CGuiVideoPanel::keepsToolbar(const CEGUI::Window* window) const {
  if (!window) return false;
  const CEGUI::String name = Compat::windowName(window);
  if (name == m_videoWindowName || name == m_toolbarName) return true;
  for (int number : {m_buttons.mute, m_buttons.takePic, m_buttons.video})
    if (button(number) == window) return true;
  return false;
}

// The tool bar stays while the mouse is over the video, the bar or one of its buttons,
// and goes when it moves onto anything else.
bool CGuiVideoPanel::evToolbarCheck(const CEGUI::EventArgs&) {
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  CEGUI::Window* root = context.getRootWindow();
  // The search starts at the root because the mouse may now be over a window outside the panel;
  // false keeps disabled windows from counting as a hit.
  const CEGUI::Window* under =
      root ? root->getTargetChildAtPosition(context.getMouseCursor().getPosition(), false) : nullptr;
  if (!keepsToolbar(under)) setToolbarShown(false);
  return true;
}

void CGuiVideoPanel::onButtonEnter(int index) {
  // The index counts from 0 and the button numbers from 1: index 4 is Button5.
  if (index + 1 != m_buttons.name) return;
  auto* card = dynamic_cast<IGuiToolTip*>(Gui::Core::Root::getSingleton()->getTooltip(kCardName));
  if (card) card->requestInfo(m_shownPlayerId);
}

void CGuiVideoPanel::setMutedImages(bool muted) {
  // The tip offers the opposite of the current state: a muted panel offers to turn the sound on.
  paint(button(m_buttons.mute), kMute, muted, muted ? "开启声音" : "开启静音");
}

void CGuiVideoPanel::setVideoImages(bool on) {
  paint(button(m_buttons.video), kVideo, on, on ? "关闭视频" : "开启视频");
}

void CGuiVideoPanel::showPerson(const std::string& name, int id) {
  CEGUI::Window* nameButton = button(m_buttons.name);
  CEGUI::Window* menuButton = button(m_buttons.menu);
  if (!name.empty()) {
    if (nameButton) {
      const CEGUI::String text = Ci::CUtility::fmtAsCeguiString("%s(%d)", name.c_str(), id);
      Gui::Core::showAsText(nameButton, ellipsize(nameButton, text));
      nameButton->show();
    }
    if (menuButton) menuButton->show();
  } else {
    if (nameButton) nameButton->hide();
    if (menuButton) menuButton->hide();
    if (CEGUI::Window* icon = isAttached() ? findCeguiWindow(m_windowName + "/Image1") : nullptr) icon->hide();
  }
  // Stored for an empty name too, so the id of the person shown before does not linger for the
  // card or the gifts.
  m_shownPlayerId = id;
}

void CGuiVideoPanel::setSignalIcon(unsigned level, const std::string& tip) {
  CEGUI::Window* icon = isAttached() ? findCeguiWindow(m_windowName + "/Image1") : nullptr;
  if (!icon) return;
  // Levels 1 to 3 pick kSignals[0] to kSignals[2], and 0 hides the icon. A higher level keeps
  // picture and visibility as they were; only the tooltip below changes.
  if (level == 0) {
    icon->hide();
  } else if (level <= 3) {
    Compat::setProperty(icon, "Image", kSignals[level - 1]);
    icon->show();
  }
  icon->setTooltipText(Ci::CUtility::mbc2CeguiString(tip));
}

void CGuiVideoPanel::clearVideoImage() {
  if (CEGUI::Window* video = findCeguiWindow(m_videoWindowName))
    if (video->isPropertyPresent("Image")) Compat::setProperty(video, "Image", m_idleImage);
}

void CGuiVideoPanel::openGiftDialog(IGuiMgr* mgr, int besideButton, bool toTheRight) {
  CEGUI::Window* beside = button(besideButton);
  if (!mgr || !beside) return;
  const CEGUI::Rectf r = beside->getUnclippedOuterRect().get();
  float x = r.right();
  // To the right, the dialog starts at the button's right edge. To the left its width is needed: a
  // button starting at 500 and a dialog 300 wide give x = 200. A dialog window that is not found
  // ends the call there, before the player is set.
  if (!toTheRight) {
    CEGUI::Window* dialog = findCeguiWindow("FormGiftsSendDialog");
    if (!dialog) return;
    x = r.left() - dialog->getPixelSize().d_width;
  }
  IGuiGiveGifts* gifts = mgr->getGiveGifts();
  if (!gifts) return;
  gifts->setPlayerId(m_shownPlayerId);
  // A scale of 0 in both UDim values makes the position absolute pixels, the unit of the
  // rectangle.
  gifts->setPosition(CEGUI::UVector2(CEGUI::UDim(0, x), CEGUI::UDim(0, r.bottom())));
}
