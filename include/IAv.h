#pragma once
// The audio/video facade's contract: Av::createAv makes one facade for a listener that
// the client implements; grades, levels and frames reach the listener on the main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "AvSongInfo.h"

class IAvSound;
struct _tAvDeviceList;
namespace Ogre {
class Image;
}
namespace Net {
struct _tNetPlayerInfo;
struct _tNetRoomInfo;
}  // namespace Net

namespace Av {

// One real-time grade of the singer.
struct _tRealTimeGrade {
  int32_t time = 0;  // graded time, ms
  float pitch = 0.0f;
  int32_t sentence_index = 0;
  float realtime_score = 0.0f;
  float level = 0.0f;  // shown divided by 1000
  int32_t offset_time = 0;
  uint32_t tick_count = 0;
};

// The grade of one sung sentence; level 1 Miss .. 5 Perfect.
struct _tSentenceGrade {
  int32_t sentence_index = 0;
  float sentence_score = 0.0f;
  int32_t sentence_level = 0;
  float combo_value = 0.0f;
  uint32_t tick_count = 0;
  int32_t offset_time = 0;
};

// Implemented by the client; outlives the facade.
class IAvListener {
 public:
  virtual void onOpenVj(int playerId) = 0;
  virtual void onOpenVj1(int playerId) = 0;
  virtual void onCloseVj(int playerId) = 0;
  virtual void onSingerVideoFrame(const Ogre::Image& frame) = 0;
  virtual void onVjMute(bool muted) = 0;
  virtual void onVjVideo(bool on) = 0;
  virtual void onSingerTakePicture(const Ogre::Image& frame) = 0;
  virtual void onSingerOpenVideo(int playerId) = 0;
  virtual void onSingerCloseVideo(int playerId) = 0;
  virtual void onVjVideoFrame(const Ogre::Image& frame) = 0;
  virtual void onSingerMute(bool muted) = 0;
  virtual void onSingerVideo(bool on) = 0;
  virtual void onSingerOrigin(bool on) = 0;
  virtual void onVjTakePicture(const Ogre::Image& frame) = 0;
  virtual void onRealTimeGrade(float elapsed, const _tRealTimeGrade* grade) = 0;
  virtual void onSentenceGrade(const _tSentenceGrade* grade) = 0;
  virtual void onTotalGrade(const float* score) = 0;
  // 256 data bytes, then an int length.
  virtual void onRecvData(const char* block, int length) = 0;
  virtual void onGreenerOpenVideo(int playerId) = 0;
  virtual void onGreenerCloseVideo(int playerId) = 0;
  virtual void onVjVideoFrameB(const Ogre::Image& frame) = 0;
  virtual void onVjVideoFrame2(const Ogre::Image& frame) = 0;
  virtual void onSetupVideoFrame(const Ogre::Image& frame) = 0;
  virtual void onSingerLevel(float level) = 0;
  virtual void onUserLevel(float level) = 0;
  virtual void onMicValue(float value) = 0;
  virtual void onResetGradeCount() = 0;
  // Called on the transport's thread.
  virtual void onRecvSequence(int sequence) = 0;
  virtual void onResetRecvSequence() = 0;
  virtual void onLocalAvInfo(int value1, int value2) = 0;
  virtual void onUserAvInfo(int playerId, int value1, int value2) = 0;
  virtual ~IAvListener() = default;
};

class IAv {
 public:
  virtual ~IAv() = default;
  virtual void update(float seconds) = 0;
  virtual void setFrameRate(float fps) = 0;
  virtual void playSoundBG(const std::string& path, int value1, int value2, float value3, float value4) = 0;
  virtual void stopSoundBG() = 0;
  virtual void playSound(const std::string& path) = 0;

  virtual _tAvDeviceList* enumVideoDevice() = 0;
  virtual _tAvDeviceList* enumAudioInputDevice() = 0;
  virtual _tAvDeviceList* enumAudioOutputDevice() = 0;
  virtual void openSetupVideo(int camera) = 0;
  virtual void closeSetupVideo() = 0;
  virtual void setAudioDevice(const std::string& input, const std::string& output) = 0;
  virtual void setMicEffectReverbMixValue(float value) = 0;
  virtual void setMicEffectReverbTimeValue(float value) = 0;
  virtual float getMicEffectReverbMixValue() = 0;
  virtual float getMicEffectReverbTimeValue() = 0;
  virtual void enableMicEffect(bool enabled) = 0;
  virtual void enableAutoTone(bool enabled) = 0;
  virtual bool isAutoToneEnable() = 0;
  virtual void enableSoftwareMix(bool enabled) = 0;
  virtual void enableMicMonitor(bool enabled) = 0;
  virtual void micTestStart() = 0;
  virtual void micTestStop() = 0;
  virtual void setMusicCurrentVolume(float volume) = 0;
  virtual void setMicCurrentVolume(float volume) = 0;
  virtual void setMasterCurrentVolume(float volume) = 0;
  virtual void setMicMixFactor(float factor) = 0;
  virtual float getMicMixFactor() = 0;
  virtual void setGradeInterval(int interval) = 0;
  virtual int getGradeInterval() = 0;
  virtual void saveSingerSound(const std::string& folder) = 0;

  virtual void enterRoomWithAvIpAndPort(const std::string& address, unsigned short port,
                                        const Net::_tNetPlayerInfo& self, int camera,
                                        const Net::_tNetRoomInfo& room) = 0;
  virtual void updateAVIpPortAndEnterRoom(const std::string& address, unsigned short port,
                                          const Net::_tNetPlayerInfo& self, int camera) = 0;
  virtual void leaveRoom() = 0;
  virtual bool isInRoom() = 0;
  virtual void GetNetRate(int& value1, int& value2, int& value3) = 0;

  virtual void openVj(int playerId) = 0;
  virtual void openVj1(int playerId) = 0;
  virtual void closeVj(int playerId) = 0;
  virtual bool singerOpenVideo(int playerId) = 0;
  virtual void singerCloseVideo(int playerId) = 0;
  virtual bool greenerOpenVideo(int playerId) = 0;
  virtual void greenerCloseVideo(int playerId) = 0;
  virtual void setVideoOption(int option) = 0;

  virtual void clickBtnSingerMute() = 0;
  virtual void clickBtnSingerVideo() = 0;
  virtual void clickBtnSingerTakePic() = 0;
  virtual void clickBtnSingerOrigin() = 0;
  virtual void clickBtnVjMute() = 0;
  virtual void clickBtnVjVideo() = 0;
  virtual void clickBtnVjTakePic() = 0;

  virtual bool loadSong(const std::string& songDataPath) = 0;
  // The sound engine's record of the loaded song.
  virtual const _tSongInfo* getSongInfo() = 0;
  virtual void clearSongInfo() = 0;
  virtual void singerPlaySong(const std::string& musicPath, int lrbc) = 0;
  virtual void singerStopSong() = 0;

  virtual bool peekRealTimeGrade(_tRealTimeGrade& grade) = 0;

  virtual void sendUserData(const char* block, int length) = 0;
  virtual void onRecvUserData(const char* block, int length) = 0;
  virtual void getUserDataValue(int& value) = 0;
  virtual IAvSound* getSoundObject() = 0;
};

// Made and destroyed by the facade's library.
IAv* createAv(IAvListener* listener);
void destroyAv(IAv* av);

}  // namespace Av
