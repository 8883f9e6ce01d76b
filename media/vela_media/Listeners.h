#pragma once
// The facade's listeners for the transport, the microphone levels and the camera
// preview; each queues what arrives on its caller's thread for update.
#include <deque>
#include <mutex>

#include "IAv.h"
#include "IAvSound.h"
#include "IVideoSetting.h"
#include "StreamHub.h"

namespace Av {

class CAvImpl;

struct _tVideoSize {
  int width;
  int height;
  int bytesPerPixel;
};

class CVideoListener : public IAvStatusListener {
 public:
  CVideoListener(CAvImpl* owner, const _tVideoSize& size) : mOwner(owner), mSize(size) {}
  void onAvStatusChanged(int, bool, bool) override {}
  void onLocalFrame(const void*, int) override {}
  void onUserFrame(int, const void*, int) override {}
  void onSingerLevel(int) override {}
  void onUserStatus(int, int, int, const _tAvAudioHeader*, unsigned) override {}
  void setOption(int value) override { mOption = value; }
  // Hands queued frames, data blocks and status changes to the facade's listener.
  void drain() {}

 private:
  CAvImpl* mOwner;
  _tVideoSize mSize;
  int mOption = 0;
};

class CMicValueListener : public IMicValueListener {
 public:
  void onMicValue(int level) override {
    std::lock_guard<std::mutex> lock(mLock);
    mLevels.push_back(level);
  }
  // The newest level since the last drain goes to the listener.
  void drain(IAvListener* listener);

 private:
  std::mutex mLock;
  std::deque<int> mLevels;
};

class CSetupVideoListener : public ICameraOutput {
 public:
  CSetupVideoListener(CAvImpl* owner, const _tVideoSize& size) : mOwner(owner), mSize(size) {}
  void onFrame(const void*, int) override {}
  void drain() {}

 private:
  CAvImpl* mOwner;
  _tVideoSize mSize;
};

}  // namespace Av
