/*
 * Splits the audio/video contract into two abstract classes: the client drives IAv and implements
 * IAvListener, and plain structs carry the data between them. createAv ties a listener to a facade
 * for its lifetime, and destroyAv ends it. After that, update is called once per frame and is
 * where queued results reach the listener; peekRealTimeGrade lets the client poll for a grade
 * instead. Room, song, device and volume calls act on the same facade, so a client keeps one
 * pointer and needs none of the implementing types.
 */
#pragma once
// The audio/video facade's contract ("vela_media"): Av::createAv makes one facade for a
// listener the client implements; grades, levels and frames reach the listener on the
// thread that calls the facade, inside an operation or inside update.
#include <cstdint>
#include <string>

#include "AvSongInfo.h"

#if defined(VELA_MEDIA_BUILD)
// Keeps the classes and functions exported when the library is built with hidden symbols as the
// default.
#define VELA_MEDIA_API __attribute__((visibility("default")))
#else
#define VELA_MEDIA_API
#endif

// Forward declarations suffice because the contract passes these types by pointer. They stay
// outside namespace Av: declared inside it, they would name different types.
class IAvSound;
class IMicValueListener;
struct _tAvDeviceList;
namespace Ogre {
class Image;
}

namespace Av {

// One real-time grade: the first five fields as the grader made them.
struct _tRealTimeGrade {
  int32_t time = 0;  // play time of the graded block, ms
  float pitch = 0.0f;
  int32_t sentence_index = 0;
  float realtime_score = 0.0f;  // -1 for none
  float accumulated_score = 0.0f;
  int32_t offset_time = 0;  // ms before the record is due
  // Unsigned, so now - tick_count stays right when the counter wraps: queued at 0xFFFFFFF0 and
  // read at 0x10 gives 32.
  uint32_t tick_count = 0;  // when the record was queued
};

// The grade of a sentence that has ended.
struct _tSentenceGrade {
  int32_t sentence_index = 0;
  float sentence_score = 0.0f;
  int32_t sentence_level = 0;  // rank
  float combo_value = 0.0f;
  int32_t offset_time = 0;
  uint32_t tick_count = 0;
};

struct _tUserLevel {
  int32_t user_id = 0;
  int32_t level = 0;
};

// 16 level bytes 0..100.
struct _tVolumeSpectrum {
  unsigned char level[16] = {};
};

// Repeats the 16 levels instead of deriving from _tVolumeSpectrum, so the two pointers do not
// convert to each other. The id makes it 20 bytes, without padding.
struct _tUserVolumeSpectrum {
  int32_t user_id = 0;
  unsigned char level[16] = {};
};

// A user-data block that came with the singer's audio.
struct _tRecvData {
  // Go by length, not by a closing zero: a block that fills all 256 bytes leaves no room for one.
  char data[256] = {};
  int32_t length = 0;
};

// Implemented by the client; the facade never deletes it.
class VELA_MEDIA_API IAvListener {
 public:
  // Every callback is pure virtual, so a listener needs at least an empty body for each.
  // Declaration order sets the vtable slots; inserting or moving one breaks clients already built.
  virtual void onOpenVj() = 0;
  virtual void onOpenVj1() = 0;
  virtual void onCloseVj() = 0;
  virtual void onVjVideoFrame(Ogre::Image* frame) = 0;
  virtual void onVjMute(bool muted) = 0;
  // byButton is true when the change came from clickBtnVjVideo and false when the transport
  // reported it.
  virtual void onVjVideo(bool on, bool byButton) = 0;
  virtual void onVjTakePicture(Ogre::Image* frame) = 0;
  virtual void onSingerOpenVideo() = 0;
  virtual void onSingerCloseVideo() = 0;
  virtual void onSingerVideoFrame(Ogre::Image* frame) = 0;
  virtual void onSingerMute(bool muted) = 0;
  virtual void onSingerVideo(bool on, bool byButton) = 0;
  virtual void onSingerOrigin(bool on) = 0;
  virtual void onSingerTakePicture(Ogre::Image* frame) = 0;
  virtual void onRealTimeGrade(float frameTime, const _tRealTimeGrade* grade) = 0;
  virtual void onSentenceGrade(const _tSentenceGrade* grade) = 0;
  virtual void onTotalGrade(const float* score) = 0;
  virtual void onRecvData(const _tRecvData* data) = 0;
  virtual void onGreenerOpenVideo() = 0;
  virtual void onGreenerCloseVideo() = 0;
  virtual void onSingerVideoFrameB(Ogre::Image* frame) = 0;
  virtual void onSingerVideoFrame2(Ogre::Image* frame) = 0;
  virtual void onSetupVideoFrame(Ogre::Image* frame) = 0;
  virtual void onSingerLevel(int level) = 0;
  virtual void onUserLevel(const _tUserLevel* level) = 0;
  virtual void onMicValue(int level) = 0;
  virtual void onResetGradeCount() = 0;
  // Called on the transport's thread.
  virtual void onRecvSequence(int sequence) = 0;
  // Not marked as coming from the transport's thread, unlike onRecvSequence, so a counter both
  // touch needs an atomic or a lock.
  virtual void onResetRecvSequence() = 0;
  virtual void onLocalAvInfo(const _tVolumeSpectrum* spectrum) = 0;
  virtual void onUserAvInfo(const _tUserVolumeSpectrum* spectrum) = 0;

 protected:
  // Protected and non-virtual: deleting through an IAvListener pointer does not compile, which
  // leaves ownership with the client.
  ~IAvListener() = default;
};

class VELA_MEDIA_API IAv {
 public:
  // Virtual so that deletion through IAv reaches the implementing class's destructor.
  virtual ~IAv() = default;
  virtual bool saveSingerSound(const char* folder) = 0;
  virtual void update(float frameTime) = 0;
  virtual void setFrameRate(float fps) = 0;
  virtual bool peekRealTimeGrade(_tRealTimeGrade* out) = 0;
  virtual bool isInRoom() = 0;
  virtual void enterRoom(int roomId, int localUserId, int videoParam) = 0;
  virtual void leaveRoom() = 0;
  virtual void sendUserData(const void* data, int length) = 0;
  virtual void clearSongInfo() = 0;
  virtual bool loadSong(const std::string& path) = 0;
  // The pointer stays the facade's and is valid until clearSongInfo or the next loadSong; copy
  // what must last longer.
  virtual const _tSongInfo* getSongInfo() = 0;
  virtual bool singerPlaySong(const std::string& path, int voiceTrackMode) = 0;
  virtual bool singerPauseSong() = 0;
  virtual bool singerStopSong() = 0;
  virtual bool isEnableFadeIO() = 0;
  virtual int enableFadeIO(bool on) = 0;
  virtual bool isEnableSoftwareMix() = 0;
  virtual int enableSoftwareMix(bool on) = 0;
  virtual bool singerOpenVideo(int user) = 0;
  virtual bool singerCloseVideo(int user) = 0;
  virtual void clickBtnSingerMute() = 0;
  virtual void clickBtnSingerVideo() = 0;
  virtual void clickBtnSingerTakePic() = 0;
  virtual void clickBtnSingerOrigin() = 0;
  virtual bool openVj(int user) = 0;
  virtual bool openVj1(int user) = 0;
  virtual void setVideoOption(int option) = 0;
  virtual bool closeVj(int user) = 0;
  virtual void clickBtnVjMute() = 0;
  virtual void clickBtnVjVideo() = 0;
  virtual void clickBtnVjTakePic() = 0;
  virtual float getMasterCurrentVolume() = 0;
  virtual void setMasterCurrentVolume(float volume) = 0;
  // Pass the address of a pointer; it is set to a list the sound engine owns, so the caller must
  // not free it.
  virtual int enumAudioInputDevice(_tAvDeviceList** list) = 0;
  virtual int enumAudioOutputDevice(_tAvDeviceList** list) = 0;
  virtual int setAudioDevice(const char* input, const char* output) = 0;
  virtual float getMicMixFactor() = 0;
  virtual void setMicMixFactor(float factor) = 0;
  // The listener is called on the mixing thread, so it must return quickly and guard state shared
  // with the main thread.
  virtual void setMicValueCallback(IMicValueListener* listener) = 0;
  virtual void micTestStart() = 0;
  virtual void micTestStop() = 0;
  virtual bool isMicMonitorEnable() = 0;
  virtual void enableMicMonitor(bool on) = 0;
  virtual bool isMicEffectEnable() = 0;
  virtual void enableMicEffect(bool on) = 0;
  virtual float getMicEffectReverbMixValue() = 0;
  virtual bool setMicEffectReverbMixValue(float value) = 0;
  virtual float getMicEffectReverbTimeValue() = 0;
  virtual bool setMicEffectReverbTimeValue(float value) = 0;
  virtual float getMicCurrentVolume() = 0;
  virtual void setMicCurrentVolume(float volume) = 0;
  virtual float getMusicCurrentVolume() = 0;
  virtual void setMusicCurrentVolume(float volume) = 0;
  virtual bool greenerOpenVideo(int user) = 0;
  virtual bool greenerCloseVideo(int user) = 0;
  virtual void openSetupVideo(int camera) = 0;
  virtual void closeSetupVideo() = 0;
  virtual void enumVideoDevice(_tAvDeviceList** list) = 0;
  virtual void setInputVideoStatus(bool on) = 0;
  // The port is a signed short: 40000 is held as -25536, and a cast to unsigned short restores it.
  virtual void updateAVIpPortAndEnterRoom(const std::string& address, const short* port, const int* localUserId,
                                          const int* videoParam) = 0;
  virtual void enterRoomWithAvIpAndPort(const std::string& address, const short* port, const int* localUserId,
                                        const int* videoParam, const int* roomId) = 0;
  virtual bool isAutoToneEnable() = 0;
  virtual void enableAutoTone(bool on) = 0;
  virtual void onChangeAudioOrVideoStatus(int user, int unused, bool video) = 0;
  virtual int GetCurrentPlayTime() = 0;
  // Counts audio blocks, not ms: 4 grades every fourth block.
  virtual void setGradeInterval(unsigned interval) = 0;
  virtual unsigned getGradeInterval() = 0;
  // Set the three outputs beforehand, since they are left untouched while the transport reports
  // nothing.
  virtual void GetNetRate(unsigned char* first, unsigned char* second, short* third) = 0;
  virtual void playSound(const char* path) = 0;
  virtual int playSoundBG(const char* file, int value1, int value2, float start, float length) = 0;
  virtual bool stopSoundBG() = 0;
  // The block is read as three ints {non-zero, code, value}, 12 bytes; code 1001 sets what
  // getUserDataValue returns.
  virtual void onRecvUserData(const void* block, unsigned size) = 0;
  virtual IAvSound* getSoundObject() = 0;
  virtual void getUserDataValue(int* out) = 0;
};

// Null when the facade cannot be made.
VELA_MEDIA_API IAv* createAv(IAvListener* listener);
// Ignores null.
VELA_MEDIA_API void destroyAv(IAv* av);

}  // namespace Av
