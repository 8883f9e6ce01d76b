/*
 * Runs a video panel that slides at the right edge of its parent window. The base class draws the
 * picture, name and signal; this class adds the button routing and a small state machine for the
 * slide. A click on the slide button only sets state and times; onTick then moves the window until
 * the state is Out or In again.
 */
#include "vela_forms/forms/lobby_room_stage/FormPlayerVideo.h"

#include "stagecore/CUtility.h"

namespace {

// These button numbers count from 1, while onButton gets an index from 0. The values are
// positional, so their order must match the fields of CGuiVideoPanel::Buttons.
const CGuiVideoPanel::Buttons kButtons = {9, 5, 2, 3, 4, 7, 8, 6};
const int kSlideButton = 1;

}  // namespace

CGuiFormPlayerVideo::CGuiFormPlayerVideo() : CGuiVideoPanel("PlayerVideoRenderTarget", kButtons, 2) {}
CGuiFormPlayerVideo::~CGuiFormPlayerVideo() = default;

void CGuiFormPlayerVideo::setListener(void* listener) {
  m_listener = static_cast<IGuiPlayerVideo::IListener*>(listener);
}

void CGuiFormPlayerVideo::onAttached() {
  m_shownWidth = 230;
  m_hiddenWidth = 19;
  CGuiVideoPanel::onAttached();
}

void CGuiFormPlayerVideo::setMuted(bool muted) { setMutedImages(muted); }

// With remember false only the images change, and isVideoOn goes on answering the earlier choice.
void CGuiFormPlayerVideo::setVideoOn(bool on, bool remember) {
  setVideoImages(on);
  if (remember) m_videoOn = on;
}

std::string CGuiFormPlayerVideo::resetVideo() {
  m_slideState = Out;
  m_shownPlayerId = 0;
  m_videoOn = true;
  setVideoOn(true, true);
  return Ci::CUtility::CeguiString2mbc(m_videoWindowName);
}

bool CGuiFormPlayerVideo::isVideoOn() { return m_videoOn; }
void CGuiFormPlayerVideo::setPlayer(const std::string& name, int id) { showPerson(name, id); }
void CGuiFormPlayerVideo::setPlayer2(const std::string& name, int id) { showPerson(name, id); }
void CGuiFormPlayerVideo::clearImage() { clearVideoImage(); }
void CGuiFormPlayerVideo::reserved(int /*value*/) {}

void CGuiFormPlayerVideo::setButtonsEnabled(bool mute, bool takePic, bool getMic, bool giveUpMic, bool gift,
                                            bool video) {
  setButtonEnabled(m_buttons.mute, mute);
  setButtonEnabled(m_buttons.takePic, takePic);
  setButtonEnabled(m_buttons.getMic, getMic);
  setButtonEnabled(m_buttons.giveUpMic, giveUpMic);
  setButtonEnabled(m_buttons.gift, gift);
  setButtonEnabled(m_buttons.video, video);
}

void CGuiFormPlayerVideo::setGetMicEnabled(bool enabled) { setButtonEnabled(m_buttons.getMic, enabled); }

void CGuiFormPlayerVideo::show() { setVisible(true); }
void CGuiFormPlayerVideo::hide() { setVisible(false); }
void CGuiFormPlayerVideo::refreshZOrder() { Gui::Core::Window::refreshZOrder(); }

void CGuiFormPlayerVideo::setSignal(unsigned level, const std::string& tooltip) { setSignalIcon(level, tooltip); }

// Slide and gift come before the listener test, so they work without a listener. Name and menu
// pass on m_shownPlayerId, which resetVideo sets to 0.
void CGuiFormPlayerVideo::onButton(int index) {
  const int n = index + 1;
  if (n == kSlideButton) {
    slide();
  } else if (n == m_buttons.gift) {
    openGiftDialog(m_mgr, m_buttons.giveUpMic, false);
  } else if (m_listener) {
    if (n == m_buttons.getMic)
      m_listener->onClickedBtnGetMic();
    else if (n == m_buttons.giveUpMic)
      m_listener->onClickedBtnGiveupMic();
    else if (n == m_buttons.mute)
      m_listener->onClickedBtnMute();
    else if (n == m_buttons.takePic)
      m_listener->onClickedBtnTakePic();
    else if (n == m_buttons.video)
      m_listener->onClickedBtnVideo();
    else if (n == m_buttons.name)
      m_listener->onSelectPlayer(m_shownPlayerId);
    else if (n == m_buttons.menu)
      m_listener->onPlayerMenu(m_shownPlayerId);
  }
}

// A click while moving turns the slide back over the time it has run.
void CGuiFormPlayerVideo::slide() {
  switch (m_slideState) {
    case Out:
    case In:
      // A slide from rest starts with the full SlideSeconds ahead and nothing elapsed, which
      // onTick needs for a fraction that begins at 0.
      m_slideState = m_slideState == Out ? SlidingIn : SlidingOut;
      m_slideRemaining = SlideSeconds;
      m_slideElapsed = 0;
      break;
    default:
      m_slideRemaining = m_slideElapsed;
      m_slideState = m_slideState == SlidingOut ? SlidingIn : SlidingOut;
      break;
  }
  // The tooltip names what the next click will do: "show" once the panel is going in, "hide" once
  // it is coming out.
  if (CEGUI::Window* b = button(kSlideButton))
    b->setTooltipText(Ci::CUtility::mbc2CeguiString(m_slideState == SlidingIn ? "显示" : "隐藏"));
}

void CGuiFormPlayerVideo::placeAtRightEdge(float visibleWidth) {
  // Scale 1 is the parent's right edge and the negative offset pulls the window back from it: in a
  // parent 1000 wide, a width of 230 puts the left side at 770 and a width of 19 at 981.
  if (CEGUI::Window* window = getCeguiWindow()) window->setXPosition(CEGUI::UDim(1, -visibleWidth));
}

void CGuiFormPlayerVideo::onTick(float elapsed) {
  // Runs on every tick, before the test that ends the call when no slide is under way.
  if (CEGUI::Window* video = findCeguiWindow(m_videoWindowName)) video->show();
  if (m_slideState != SlidingOut && m_slideState != SlidingIn) return;
  m_slideElapsed += elapsed;
  m_slideRemaining -= elapsed;
  const bool out = m_slideState == SlidingOut;
  float width = 0;
  // The last step takes the exact end width instead of an interpolated one, so a long tick cannot
  // overshoot.
  if (m_slideRemaining <= 0) {
    m_slideState = out ? Out : In;
    m_slideElapsed = 0;
    m_slideRemaining = 0;
    width = out ? m_shownWidth : m_hiddenWidth;
  } else {
    // Elapsed and remaining time add up to the same sum during a run, so f grows evenly. Sliding
    // out from rest, after 0.15 of 0.3 seconds f is 0.5 and the width 19 + 211 * 0.5 = 124.5.
    const float f = m_slideElapsed / (m_slideElapsed + m_slideRemaining);
    width =
        out ? m_hiddenWidth + (m_shownWidth - m_hiddenWidth) * f : m_shownWidth + (m_hiddenWidth - m_shownWidth) * f;
  }
  placeAtRightEdge(width);
}
