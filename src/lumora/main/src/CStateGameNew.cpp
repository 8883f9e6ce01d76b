/*
 * Drives the client's outer life cycle: the start event enters CStateInit, the release event
 * enters CStateReleaseNew, and closing the window goes straight to the CFrameApp singleton.
 * CStateInit counts frame updates and shows the main window when its count is reached.
 */
#include "lumora/main/CStateGameNew.h"

#include "lumora/main/CFrameApp.h"

void CStateGameNew::init() { CFrameApp::logInfo("CStateGame - init() "); }

void CStateGameNew::eventAppStart() { setState<CStateInit>(); }

void CStateGameNew::eventAppRelease() { setState<CStateReleaseNew>(); }

intptr_t CStateGameNew::eventWindowMessage(uintptr_t, uint32_t, uintptr_t, intptr_t) { return 0; }

void CStateGameNew::eventWindowClose() {
  // No confirmation box exists yet: the exit is confirmed at once.
  CFrameApp* app = CFrameApp::getSingletonPtr();
  if (!app) return;
  CFrameApp::logInfo("Exit confirmed.");
  app->setCloseDirectly(true);
  app->close();
}

void CStateInit::init() {
  m_frames = 0;
  CFrameApp::logInfo("CStateInit - init() ");
}

void CStateInit::eventFrameUpdate(float) {
  // Equality lets later frames skip these steps; they are not retried if the app is missing on
  // this frame.
  if (++m_frames != kReadyFrame) return;
  CFrameApp* app = CFrameApp::getSingletonPtr();
  if (!app) return;
  app->showMainWindow();
  app->setCloseDirectly(false);
  app->setServicesCreated(true);
  CFrameApp::logInfo("Client ready.");
}

void CStateReleaseNew::init() { CFrameApp::logInfo("CStateReleaseNew - init() : services released."); }
