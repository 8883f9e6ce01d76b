#pragma once
// The facade's listeners for the transport, the microphone levels and the camera
// preview; each queues what arrives on its caller's thread for update.
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

#include "AvOwner.h"
#include "av/IAv.h"
#include "sound/IAvSound.h"
#include "sound/IVideoSetting.h"
#include "sound/StreamHub.h"

namespace Ogre {
class Image;
}

namespace Av {

struct _tVideoSize {
  int width;
  int height;
  int bytesPerPixel;
};

static_assert(sizeof(_tRecvData) == 260, "_tRecvData is 260 bytes");

// An audio/video status change the transport reported.
struct _tAvStatus {
  int32_t user_id;
  bool audio;
  bool video;
};
static_assert(sizeof(_tAvStatus) == 8, "_tAvStatus is 8 bytes");

// Six images made at creation travel from the free queue, filled on the receiving
// thread, through the frame queue to the main thread and back.
class CFrameQueue {
 public:
  static constexpr int kImageCount = 6;

  CFrameQueue(IAvOwner* owner, const _tVideoSize& size);
  ~CFrameQueue();
  CFrameQueue(const CFrameQueue&) = delete;
  CFrameQueue& operator=(const CFrameQueue&) = delete;

  int frameBytes() const { return mFrameBytes; }
  size_t freeCount();
  size_t queuedCount();

 protected:
  // Converts a frame of blue, green, red rows, bottom row first, into a free image
  // and queues it; a wrong size is logged with `sizeError`, no free image drops silently.
  void takeIn(int user, const void* data, int size, const char* sizeError);
  bool takeOldest(Ogre::Image*& image, int& user);
  void giveBack(Ogre::Image* image);

  IAvOwner* mOwner;
  _tVideoSize mSize;
  int mFrameBytes;

 private:
  std::mutex mFreeImagesLock;
  std::deque<Ogre::Image*> mFreeImages;
  std::mutex mFrameQueueLock;
  std::deque<std::pair<Ogre::Image*, int>> mFrameQueue;
};

// The status listener the sound engine hands to the transport: remote frames,
// status changes, levels and the header of every audio packet.
class CVideoListener : public IAvStatusListener, public CFrameQueue {
 public:
  CVideoListener(IAvOwner* owner, const _tVideoSize& size) : CFrameQueue(owner, size) {}
  void onAvStatusChanged(int user, bool audio, bool video) override;
  void onLocalFrame(const void* data, int size) override { onUserFrame(0, data, size); }
  void onUserFrame(int user, const void* data, int size) override;
  void onSingerLevel(int level) override;
  void onUserStatus(int user, int level, int delayMs, const _tAvAudioHeader* header, unsigned size) override;
  void setOption(int value) override { mOption = value; }

  // Main thread: frames to the VJ and singer slots, then data blocks, then status changes.
  void drain();
  void wantVjPicture() { mVjPictureWanted = true; }
  void wantSingerPicture() { mSingerPictureWanted = true; }
  bool vjPictureWanted() const { return mVjPictureWanted; }
  bool singerPictureWanted() const { return mSingerPictureWanted; }
  int option() const { return mOption; }

 private:
  std::mutex mRecvDataQueueLock;
  std::deque<_tRecvData> mRecvDataQueue;
  std::mutex mStatusQueueLock;
  std::deque<_tAvStatus> mStatusQueue;
  bool mVjPictureWanted = false;
  bool mSingerPictureWanted = false;
  int mOption = 0;
};

// Levels of the microphone test from the sound engine's mixing thread.
class CMicValueListener : public IMicValueListener {
 public:
  explicit CMicValueListener(IAvOwner* owner) : mOwner(owner) {}
  void onMicValue(int level) override {
    std::lock_guard<std::mutex> lock(mMicValueLock);
    mMicValueDeque.push_back(level);
  }
  // The newest level since the last drain goes to the listener.
  void drain();
  std::deque<int> queued() {
    std::lock_guard<std::mutex> lock(mMicValueLock);
    return mMicValueDeque;
  }

 private:
  IAvOwner* mOwner;
  std::mutex mMicValueLock;
  std::deque<int> mMicValueDeque;
};

// The local camera preview from the camera plug-in's capture thread.
class CSetupVideoListener : public ICameraOutput, public CFrameQueue {
 public:
  CSetupVideoListener(IAvOwner* owner, const _tVideoSize& size) : CFrameQueue(owner, size) {}
  void onFrame(const void* frame, int size) override;
  void drain();
};

}  // namespace Av
