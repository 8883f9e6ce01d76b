/*
 * Takes in video frames, user status and microphone levels, queues them, and passes them to the
 * client's listener or the owner when drain() is called. Frames travel in a fixed pool of images:
 * takeIn() moves one from the free list to the frame queue, and drain() gives it back after the
 * callbacks. The queues are guarded by separate mutexes, so arrival and draining can run on
 * different threads. Grades, levels and spectra of other users are passed on to the grade listener
 * instead.
 */
#include "Listeners.h"

#include <OgreDataStream.h>
#include <OgreImage.h>

#include <cstring>
#include <memory>

#include "CGradeListener.h"

namespace Av {

// mFrameBytes is the only frame size takeIn() accepts: 320 by 240 at 3 bytes per pixel gives
// 230400.
CFrameQueue::CFrameQueue(IAvOwner* owner, const _tVideoSize& size)
    : mOwner(owner), mSize(size), mFrameBytes(size.width * size.height * size.bytesPerPixel) {
  for (int i = 0; i < kImageCount; ++i) mFreeImages.push_back(OGRE_NEW Ogre::Image());
}

// Deletes what lies in the two lists, without locking. An image obtained from takeOldest() is in
// neither, so it has to be given back first, and no other thread may still be using the queue.
CFrameQueue::~CFrameQueue() {
  for (Ogre::Image* image : mFreeImages) OGRE_DELETE image;
  for (auto& queued : mFrameQueue) OGRE_DELETE queued.first;
}

size_t CFrameQueue::freeCount() {
  std::lock_guard<std::mutex> lock(mFreeImagesLock);
  return mFreeImages.size();
}

size_t CFrameQueue::queuedCount() {
  std::lock_guard<std::mutex> lock(mFrameQueueLock);
  return mFrameQueue.size();
}

void CFrameQueue::takeIn(int user, const void* data, int size, const char* sizeError) {
  if (size != mFrameBytes || !data) {
    mOwner->logError(sizeError);
    return;
  }
  Ogre::Image* image = nullptr;
  {
    std::lock_guard<std::mutex> lock(mFreeImagesLock);
    // With the pool used up, the new frame is dropped and the queued ones stay, which bounds
    // memory when drain() falls behind.
    if (mFreeImages.empty()) return;
    image = mFreeImages.front();
    mFreeImages.pop_front();
  }
  // The image is in neither list here, so the slow copy and flip run without a lock. PF_BYTE_BGR
  // means three bytes per pixel, which mSize has to match. If Ogre throws, the image must return
  // to the free list or the pool would shrink for good.
  try {
    // The caller's buffer is read in place; the image keeps its own copy.
    Ogre::DataStreamPtr stream =
        std::make_shared<Ogre::MemoryDataStream>(const_cast<void*>(data), size_t(size), false, true);
    image->loadRawData(stream, uint32_t(mSize.width), uint32_t(mSize.height), 1, Ogre::PF_BYTE_BGR, 1, 0);
    image->flipAroundX();  // the rows arrive bottom-up
  } catch (const std::exception&) {
    giveBack(image);
    return;
  }
  std::lock_guard<std::mutex> lock(mFrameQueueLock);
  mFrameQueue.push_back({image, user});
}

bool CFrameQueue::takeOldest(Ogre::Image*& image, int& user) {
  std::lock_guard<std::mutex> lock(mFrameQueueLock);
  if (mFrameQueue.empty()) return false;
  image = mFrameQueue.front().first;
  user = mFrameQueue.front().second;
  mFrameQueue.pop_front();
  return true;
}

void CFrameQueue::giveBack(Ogre::Image* image) {
  std::lock_guard<std::mutex> lock(mFreeImagesLock);
  mFreeImages.push_back(image);
}

void CVideoListener::onAvStatusChanged(int user, bool audio, bool video) {
  std::lock_guard<std::mutex> lock(mStatusQueueLock);
  mStatusQueue.push_back({user, audio, video});
}

void CVideoListener::onUserFrame(int user, const void* data, int size) {
  takeIn(user, data, size, "视频帧数据大小错误，丢弃该数据");
}

void CVideoListener::onSingerLevel(int level) {
  if (CGradeListener* grades = mOwner->gradeListener()) grades->onNetSingerLevel(level);
}

void CVideoListener::onUserStatus(int user, int level, int delayMs, const _tAvAudioHeader* header, unsigned size) {
  CGradeListener* grades = mOwner->gradeListener();
  if (grades) grades->onNetUserLevel(user, level);
  if (!header || size < sizeof(_tAvAudioHeader)) return;
  // The rest concerns the current singer only.
  if (user == mOwner->localUserId() || user != mOwner->singerUserId()) return;
  if (grades) {
    _tUserVolumeSpectrum spectrum;
    spectrum.user_id = user;
    std::memcpy(spectrum.level, header->spectrum, sizeof spectrum.level);
    grades->queueUserSpectrum(spectrum);
  }
  // Called directly on the thread that brought the status, without waiting for drain().
  if (IAvListener* listener = mOwner->listener()) listener->onRecvSequence(header->sequence);
  if (grades) grades->queueReceived(*header, delayMs);
  _tRecvData data;
  // Zeroing first leaves no stray bytes behind the user data if the block is larger than that
  // field.
  std::memset(data.data, 0, sizeof data.data);
  std::memcpy(data.data, header->userData, sizeof header->userData);
  data.length = static_cast<int32_t>(sizeof header->userData);
  // The header is the transport's own copy: its user data counts as taken.
  std::memset(const_cast<uint8_t*>(header->userData), 0, sizeof(int32_t));
  std::lock_guard<std::mutex> lock(mRecvDataQueueLock);
  mRecvDataQueue.push_back(data);
}

void CVideoListener::drain() {
  IAvListener* listener = mOwner->listener();
  Ogre::Image* image = nullptr;
  int user = 0;
  while (takeOldest(image, user)) {
    // User 0 stands for the local user.
    if (user == 0) user = mOwner->localUserId();
    const int vj = mOwner->vjUserId();
    const int singer = mOwner->singerUserId();
    if (listener && vj != 0 && user == vj) {
      listener->onVjVideoFrame(image);
      // The flag is cleared before the callback, so a request made from inside it is kept for the
      // next frame.
      if (mVjPictureWanted) {
        mVjPictureWanted = false;
        listener->onVjTakePicture(image);
      }
    }
    if (listener && singer != 0 && user == singer) {
      listener->onSingerVideoFrame(image);
      if (mSingerPictureWanted) {
        mSingerPictureWanted = false;
        listener->onSingerTakePicture(image);
      }
      listener->onSingerVideoFrameB(image);
    }
    // The image will be overwritten by a later frame, so a listener must not keep the pointer
    // after its callback returns.
    giveBack(image);
  }
  for (;;) {
    // The transport's thread waits to append while the block is handed on.
    std::lock_guard<std::mutex> lock(mRecvDataQueueLock);
    if (mRecvDataQueue.empty()) break;
    const _tRecvData data = mRecvDataQueue.front();
    mRecvDataQueue.pop_front();
    // This call runs under the lock, so it must not lead back to onUserStatus(), which takes the
    // same mutex.
    if (listener) listener->onRecvData(&data);
  }
  for (;;) {
    _tAvStatus status;
    {
      std::lock_guard<std::mutex> lock(mStatusQueueLock);
      if (mStatusQueue.empty()) break;
      status = mStatusQueue.front();
      mStatusQueue.pop_front();
    }
    mOwner->onChangeAudioOrVideoStatus(status.user_id, status.audio, status.video);
  }
}

void CMicValueListener::drain() {
  int level = 0;
  {
    std::lock_guard<std::mutex> lock(mMicValueLock);
    if (mMicValueDeque.empty()) return;
    // Only the latest level matters: after 3, 7 and 5 the listener gets 5 and the rest are
    // discarded.
    level = mMicValueDeque.back();
    mMicValueDeque.clear();
  }
  if (IAvListener* listener = mOwner->listener()) listener->onMicValue(level);
}

void CSetupVideoListener::onFrame(const void* frame, int size) {
  takeIn(0, frame, size, "本地视频帧数据大小错误，丢弃该数据");
}

void CSetupVideoListener::drain() {
  IAvListener* listener = mOwner->listener();
  Ogre::Image* image = nullptr;
  int user = 0;
  while (takeOldest(image, user)) {
    if (listener) listener->onSetupVideoFrame(image);
    giveBack(image);
  }
}

}  // namespace Av
