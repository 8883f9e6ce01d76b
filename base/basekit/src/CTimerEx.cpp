/*
 * Turns periodic ticks into onTimer calls on the thread that calls processTimer, which waits up to
 * 10 ms per call while armed. Ticks and postWake share one event, so mTicked and mWoken tell which
 * of them signalled. A wake goes first and makes the call return without onTimer.
 */
#include "basekit/CTimerEx.h"

#include "oskit/Event.h"
#include "oskit/TimerQueue.h"

namespace Co {
namespace {
constexpr uint32_t kWaitMs = 10;
}

CTimerEx::CTimerEx()
    : mListener(nullptr),
      mEvent(std::make_unique<Os::CEvent>(false, false)),
      mTimerId(0),
      mArmed(false),
      mTicked(false),
      mWoken(false) {}

CTimerEx::~CTimerEx() {
  killTimer();
  mQueue.reset();
}

void CTimerEx::setListener(ITimerListener* listener) { mListener = listener; }

void CTimerEx::setTimer(uint32_t periodMs) {
  killTimer();
  mEvent->reset();
  mTicked = false;
  mArmed = true;
  if (!mQueue) mQueue = std::make_unique<Os::CTimerQueue>();
  // The timer thread only signals; onTimer runs in processTimer.
  mTimerId = mQueue->addPeriodic(periodMs, [this] {
    // Set before the signal, so that a released waiter finds the flag.
    mTicked = true;
    mEvent->set();
  });
}

void CTimerEx::killTimer() {
  if (mTimerId != 0 && mQueue) mQueue->cancel(mTimerId);
  mTimerId = 0;
  mArmed = false;
  mTicked = false;
  mEvent->reset();
}

void CTimerEx::postWake() {
  mWoken = true;
  mEvent->set();
}

void CTimerEx::processTimer() {
  if (mWoken.exchange(false)) return;
  if (!mArmed) return;
  const bool signalled = mEvent->wait(kWaitMs);
  if (mWoken.exchange(false)) {
    // Input first; a tick consumed by this wait stays pending for the next call.
    if (mTicked) mEvent->set();
    return;
  }
  // The event may still be set from a wake already handled, so the flag decides.
  if (signalled && mTicked.exchange(false) && mListener) mListener->onTimer();
}

}  // namespace Co
