#pragma once
// The client's listener of the audio/video facade: the three video images (host, singer,
// camera preview) with the status bars over the host and singer frames, the video
// windows' switches and levels, the song's judgement count and total score, saved photos
// and the received-sequence statistic. Main thread, but for onRecvSequence.
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>

#include <OgreTexture.h>

#include "av/IAv.h"
#include "net/NetRecords.h"

class IGuiMgr;
class CChat;
class CGameInfo;
namespace Ci {
class CUiMgr;
}
namespace CEGUI {
class Texture;
class Window;
}  // namespace CEGUI

namespace Av {

class CAvListener : public IAvListener {
 public:
  struct _tVideoTarget {
    Ogre::TexturePtr texture;
    CEGUI::Texture* guiTexture = nullptr;
    CEGUI::Window* window = nullptr;
    std::string windowName;
    std::string imageName;
    std::string imagesetName;
    std::string imageValue;
    int width = 0;
    int height = 0;
    bool sizeLogged = false;  // a frame of another size was logged
  };

  // The local time of a photo's name.
  typedef std::tm (*LocalClock)();

  // ui: the engine's user-interface manager whose renderer takes the video textures.
  CAvListener(IGuiMgr* gui, CChat* chat, CGameInfo* gameInfo, Ci::CUiMgr* ui = nullptr);
  virtual ~CAvListener();
  CAvListener(const CAvListener&) = delete;
  CAvListener& operator=(const CAvListener&) = delete;

  // Once each: the textures and images of host, singer and preview; then singer, host
  // and preview go again.
  void createRenderTextures();
  void destroyRenderTextures();
  // The received sequences go nowhere from now on (the release, before the game
  // information goes).
  void clearGameInfo();

  // The status bars over a frame of 176 pixels a row (3 bytes a pixel) and at least 24
  // rows: bar i shows byte i % 4 of status[i / 4] as a percentage. Nothing for another
  // size or without pixels.
  static void drawStatusBars(unsigned char* pixels, int width, int height, const int32_t status[4]);
  // The four status ints of 16 level bytes, bar i's byte being byte i % 4 of int i / 4.
  static void statusFromLevels(const unsigned char levels[16], int32_t status[4]);

  // Sets the window's "Image" to the target's image when the window exists and has that
  // property; false otherwise.
  static bool bindImage(_tVideoTarget& target);

  // Names of the photos: "%04d%02d%02d_%02d%02d%02d_" of the local time, then the serial
  // of that second as "%03d", then ".jpg".
  std::string nextPhotoName();
  static void setLocalClock(LocalClock clock);
  // Writes the frame as a JPEG file into the media table's photo folder (created when
  // missing) and prompts in the chat; an error line when the folder or the file cannot
  // be made.
  void savePhoto(Ogre::Image* image);

  const _tVideoTarget& vjTarget() const { return mVjTarget; }
  const _tVideoTarget& singerTarget() const { return mSingerTarget; }
  const _tVideoTarget& previewTarget() const { return mPreviewTarget; }
  const Net::_tNetSingScore& score() const { return mScore; }
  const int32_t* vjStatus() const { return mVjStatus; }
  const int32_t* singerStatus() const { return mSingerStatus; }
  bool created() const { return mCreated; }

  void onOpenVj() override;
  void onOpenVj1() override;
  void onCloseVj() override;
  void onVjVideoFrame(Ogre::Image* frame) override;
  void onVjMute(bool muted) override;
  void onVjVideo(bool on, bool byButton) override;
  void onVjTakePicture(Ogre::Image* frame) override;
  void onSingerOpenVideo() override;
  void onSingerCloseVideo() override;
  void onSingerVideoFrame(Ogre::Image* frame) override;
  void onSingerMute(bool muted) override;
  void onSingerVideo(bool on, bool byButton) override;
  void onSingerOrigin(bool on) override;
  void onSingerTakePicture(Ogre::Image* frame) override;
  void onRealTimeGrade(float frameTime, const _tRealTimeGrade* grade) override;
  void onSentenceGrade(const _tSentenceGrade* grade) override;
  void onTotalGrade(const float* score) override;
  void onRecvData(const _tRecvData* data) override;
  void onGreenerOpenVideo() override;
  void onGreenerCloseVideo() override;
  void onSingerVideoFrameB(Ogre::Image* frame) override;
  void onSingerVideoFrame2(Ogre::Image* frame) override;
  void onSetupVideoFrame(Ogre::Image* frame) override;
  void onSingerLevel(int level) override;
  void onUserLevel(const _tUserLevel* level) override;
  void onMicValue(int level) override;
  void onResetGradeCount() override;
  void onRecvSequence(int sequence) override;
  void onResetRecvSequence() override;
  void onLocalAvInfo(const _tVolumeSpectrum* spectrum) override;
  void onUserAvInfo(const _tUserVolumeSpectrum* spectrum) override;

 private:
  bool _createTarget(_tVideoTarget& target);
  void _destroyTarget(_tVideoTarget& target);
  // A frame into the target: the binding while `rebind` is set, the bars (when given),
  // then the copy. A frame of another size than the target's is dropped.
  void _videoFrame(_tVideoTarget& target, bool* rebind, const int32_t* status, Ogre::Image* frame);
  int _roomKind();

  bool mCreated = false;
  IGuiMgr* mGui;
  CChat* mChat;
  _tVideoTarget mVjTarget;
  _tVideoTarget mSingerTarget;
  _tVideoTarget mPreviewTarget;
  std::string mPhotoTime;
  Net::_tNetSingScore mScore;
  CGameInfo* mGameInfo;
  bool mPracticeRebind = false;
  bool mVjRebind = false;
  bool mSingerRebind = false;
  int mGoodRun = 0;
  int32_t mVjStatus[4] = {0, 0, 0, 0};
  int32_t mSingerStatus[4] = {0, 0, 0, 0};

  Ci::CUiMgr* m_ui;
  // Guards mGameInfo for the transport's thread.
  std::mutex m_gameInfoLock;
};

}  // namespace Av
