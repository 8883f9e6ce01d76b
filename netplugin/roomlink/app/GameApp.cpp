#include "roomlink/app/GameApp.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "oskit/Path.h"
#include "oskit/Profile.h"
#include "oskit/Text.h"
#include "roomlink/app/LogicThread.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/frame/TimerMgr.h"
#include "roomlink/steps/NetThings.h"
#include "wire/RequestBase.h"
#include "wiretalk/request/Client.h"

namespace ac {

namespace {
// The protocol client takes page addresses shorter than this.
constexpr size_t kMaxPageAddress = 128;
}  // namespace

CGameApp& CGameApp::instance() {
  static CGameApp app;
  return app;
}

// What stop uses, and what the logic thread reads until it has stopped, is built
// first, so that it is destroyed after the application object, whose destructor
// still stops the thread at unload.
CGameApp::CGameApp()
    : m_texts(CMngStr::instance()),
      m_data(CMngData::instance()),
      m_link(CLinkState::instance()),
      m_queue(CThingQueue::instance()),
      m_logic(CLogicThread::instance()),
      m_timers(CTimerMgr::instance()),
      m_request(GetRequestInstance()) {}

// At unload: stopped as by destroyNetPlugin, then the protocol client's state is
// released, so a later load starts with an empty one and nothing is left behind (a
// network thread that outlived its stop wait keeps it).
CGameApp::~CGameApp() {
  stop();
  ReleaseClient();
}

void CGameApp::setLinkWait(std::function<bool()> linkUp, std::function<void()> pause) {
  m_linkUp = std::move(linkUp);
  m_pause = std::move(pause);
}

bool CGameApp::start(const char* directory) {
  if (m_running) return false;
  RequestBase& client = m_request;
  client.SetResponseHandle(&m_response);
  if (!m_clock.start(1000, false)) {
    logError("game clock did not start");
    client.SetResponseHandle(nullptr);
    return false;
  }
  if (client.StartClient() != 0) {
    logError("protocol client did not start");
    m_clock.stop();
    client.SetResponseHandle(nullptr);
    return false;
  }
  m_clientStarted = true;
  if (!m_logic.start()) {
    logError("logic thread did not start");
    client.StopClient();
    m_clientStarted = false;
    m_clock.stop();
    client.SetResponseHandle(nullptr);
    return false;
  }
  m_threadStarted = true;
  m_running = true;
  m_timers.startTimer(kKeepAlive, 25, false, false);
  CNetThings::resetAddressPage();
  requestAddressPage(directory);
  return true;
}

void CGameApp::requestAddressPage(const char* directory) {
  Os::CProfile settings(Os::gbkToUtf8(settingsFile(directory)));
  char address[256] = {};
  settings.getString("HTTP", "ADDRESS", "", address, sizeof address);
  const size_t length = std::strlen(address);
  if (length == 0) return;
  if (length >= kMaxPageAddress) {
    logError("http address of %u characters is too long, not asked", static_cast<unsigned>(length));
    return;
  }
  if (m_request.GetWebPage(address, nullptr, 0) != 0) logError("http address page not asked");
}

void CGameApp::stop() {
  RequestBase& client = m_request;
  m_lastLinkChecks = 0;
  if (m_clientStarted) {
    client.DisConnectRoom();
    client.DisConnectLobby();
    auto linkUp = m_linkUp ? m_linkUp : [&client] { return client.IsConnectRoom() || client.IsConnectLobby(); };
    auto pause = m_pause ? m_pause : [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    while (m_lastLinkChecks < kLinkChecks) {
      ++m_lastLinkChecks;
      if (!linkUp()) break;
      pause();
    }
  }
  if (m_clock.running()) m_clock.stop();
  if (m_threadStarted) {
    m_logic.stop();
    m_threadStarted = false;
  }
  if (m_clientStarted) {
    client.StopClient();
    client.SetResponseHandle(nullptr);
    m_clientStarted = false;
  }
  m_running = false;
}

}  // namespace ac
