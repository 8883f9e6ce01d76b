#pragma once
// The application object: starts and stops the protocol client, the game
// clock, the logic thread and the keep-alive timer, in that order.
#include <cstdint>
#include <functional>

#include "roomlink/frame/GameTime.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/NetContext.h"
#include "roomlink/frame/Uncopyable.h"
#include "roomlink/ops/Response.h"

namespace Net {
class INetListener;
}

namespace ac {

class CGameApp : private CUncopyable {
 public:
  static CGameApp& instance();
  // Stops whatever still runs.
  virtual ~CGameApp();

  // True when everything started; on a failure what had started is stopped again.
  bool start(const char* directory);
  // Leaves room and lobby, waits while a link is up (601 checks at most, a
  // pause after each that finds one), then stops clock, logic thread and
  // client. Safe to run again.
  void stop();
  bool running() const { return m_running; }

  CResponse& response() { return m_response; }
  CGameTime& clock() { return m_clock; }

  // The link wait of stop: the check and the pause after a check that found a
  // link up (by default the client's room and lobby state and 100 ms).
  void setLinkWait(std::function<bool()> linkUp, std::function<void()> pause);
  // Checks the last stop made.
  int lastLinkChecks() const { return m_lastLinkChecks; }
  static constexpr int kLinkChecks = 601;

 private:
  CGameApp();
  void requestAddressPage(const char* directory);

  // Built with the application object, so that they outlive it: its destructor
  // still stops them at unload.
  CMngStr& m_texts;
  CMngData& m_data;
  CLinkState& m_link;
  CThingQueue& m_queue;
  CLogicThread& m_logic;
  CTimerMgr& m_timers;
  RequestBase& m_request;
  CResponse m_response;
  CGameTime m_clock;
  bool m_running = false;
  bool m_clientStarted = false;
  bool m_threadStarted = false;
  std::function<bool()> m_linkUp;
  std::function<void()> m_pause;
  int m_lastLinkChecks = 0;
};

}  // namespace ac
