/*
 * Adapts the shared video panel to the host's window. Most calls set images, names or button
 * states through CGuiVideoPanel, while onButton() translates a press into the matching listener
 * call by comparing it with the numbers in m_buttons. Only setVideoOn() and resetVideo() change
 * the remembered video choice. The busy state runs through m_wait and onTick() to the waiting
 * images.
 */
#include "vela_forms/forms/lobby_room_stage/FormMasterVideo.h"

#include "stagecore/CUtility.h"

namespace {

// These are button numbers counted from 1, matched to the fields of Buttons by position, so their
// order must follow that struct.
const CGuiVideoPanel::Buttons kButtons = {1, 2, 6, 7, 8, 4, 5, 3};

}  // namespace

CGuiFormMasterVideo::CGuiFormMasterVideo() : CGuiVideoPanel("VJVideoRenderTarget", kButtons, 1) {}
CGuiFormMasterVideo::~CGuiFormMasterVideo() = default;

void CGuiFormMasterVideo::setListener(void* listener) {
  m_listener = static_cast<IGuiMasterVideo::IListener*>(listener);
}

void CGuiFormMasterVideo::setMuted(bool muted) { setMutedImages(muted); }

// With remember false only the images change, and isVideoOn() goes on answering the earlier
// choice.
void CGuiFormMasterVideo::setVideoOn(bool on, bool remember) {
  setVideoImages(on);
  if (remember) m_videoOn = on;
}

std::string CGuiFormMasterVideo::resetVideo() {
  m_videoOn = false;
  // Sets the images and the remembered choice together, so isVideoOn() answers true afterwards.
  setVideoOn(true, true);
  return Ci::CUtility::CeguiString2mbc(m_videoWindowName);
}

bool CGuiFormMasterVideo::isVideoOn() { return m_videoOn; }
void CGuiFormMasterVideo::setSinger(const std::string& name, int id) { showPerson(name, id); }
void CGuiFormMasterVideo::clearImage() { clearVideoImage(); }
// Takes part in the interface but has no effect.
void CGuiFormMasterVideo::reserved(int /*value*/) {}

void CGuiFormMasterVideo::setButtonsEnabled(bool getMic, bool takePic, bool mute, bool giveUpMic, bool gift,
                                            bool video) {
  // The qualified calls go directly to the panel's version instead of this class's override. The
  // numbers come from m_buttons, so the parameter order does not depend on the layout.
  CGuiVideoPanel::setButtonEnabled(m_buttons.getMic, getMic);
  CGuiVideoPanel::setButtonEnabled(m_buttons.takePic, takePic);
  CGuiVideoPanel::setButtonEnabled(m_buttons.mute, mute);
  CGuiVideoPanel::setButtonEnabled(m_buttons.giveUpMic, giveUpMic);
  CGuiVideoPanel::setButtonEnabled(m_buttons.gift, gift);
  CGuiVideoPanel::setButtonEnabled(m_buttons.video, video);
}

// This and the four methods below use fixed numbers from the window names, not the roles in
// m_buttons.
void CGuiFormMasterVideo::setButton1Enabled(bool enabled) { CGuiVideoPanel::setButtonEnabled(1, enabled); }
void CGuiFormMasterVideo::setButton2Enabled(bool enabled) { CGuiVideoPanel::setButtonEnabled(2, enabled); }
void CGuiFormMasterVideo::setButton6Enabled(bool enabled) { CGuiVideoPanel::setButtonEnabled(6, enabled); }
void CGuiFormMasterVideo::setButton7Enabled(bool enabled) { CGuiVideoPanel::setButtonEnabled(7, enabled); }
void CGuiFormMasterVideo::setButton3Enabled(bool enabled) { CGuiVideoPanel::setButtonEnabled(3, enabled); }

void CGuiFormMasterVideo::hideButton1() {
  // A panel without this button is left as it is.
  if (CEGUI::Window* b = button(1)) b->hide();
}

void CGuiFormMasterVideo::showButton1() {
  if (CEGUI::Window* b = button(1)) b->show();
}

// The number itself names the button.
void CGuiFormMasterVideo::setButtonEnabled(int n, bool enabled) { CGuiVideoPanel::setButtonEnabled(n, enabled); }

void CGuiFormMasterVideo::setBusy(bool busy) {
  m_wait.setBusy(busy);
  // Clears the images at once; otherwise one could stay up until a later tick.
  if (!busy) setWaiting(false);
}

void CGuiFormMasterVideo::setWaiting(bool waiting) {
  if (isAttached()) Gui::CWaitMarks::show(m_windowName + "/Button2", waiting);
}

void CGuiFormMasterVideo::onTick(float elapsed) {
  bool visible = false;
  if (m_wait.tick(elapsed, visible)) setWaiting(visible);
}

void CGuiFormMasterVideo::setSignal(int playerId, unsigned level, const std::string& tooltip) {
  // Reports about anyone but the person on show are ignored, so another player's signal cannot
  // replace the host's.
  if (playerId == m_shownPlayerId) setSignalIcon(level, tooltip);
}

void CGuiFormMasterVideo::onButton(int index) {
  // Without a listener no button reacts, not even the gift button, which does not call the
  // listener.
  if (!m_listener) return;
  // The index counts from 0 and the button numbers from 1: index 1 is button 2. The numbers are
  // member values, so an if chain is used where a switch would need constants.
  const int n = index + 1;
  if (n == m_buttons.getMic)
    m_listener->onClickedBtnGetVjMic();
  else if (n == m_buttons.giveUpMic)
    m_listener->onClickedBtnGiveupVjMic();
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
  else if (n == m_buttons.gift)
    openGiftDialog(m_mgr, m_buttons.giveUpMic, true);
}
