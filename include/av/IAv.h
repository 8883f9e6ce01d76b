#pragma once
// The audio/video facade's contract ("vela_media"): Av::createAv makes one facade for a
// listener the client implements; grades, levels and frames reach the listener on the
// thread that calls the facade, inside an operation or inside update. The client calls
// the facade on its main thread. Times are ms, volumes and mix factors 0..1; strings
// and blocks are copied before an operation returns.
#include <cstdint>
#include <string>

#include "base/VelaExport.h"
#include "sound/AvSongInfo.h"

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

struct _tUserVolumeSpectrum {
  int32_t user_id = 0;
  unsigned char level[16] = {};
};

// A user-data block that came with the singer's audio.
struct _tRecvData {
  char data[256] = {};
  int32_t length = 0;
};

// Implemented by the client; the facade never deletes it. Frames and records are valid
// only during the call; `user` values are the room's user ids.
class VELA_MEDIA_API IAvListener {
 public:
  virtual void onOpenVj() = 0;
  virtual void onOpenVj1() = 0;
  virtual void onCloseVj() = 0;
  virtual void onVjVideoFrame(Ogre::Image* frame) = 0;
  virtual void onVjMute(bool muted) = 0;
  // byButton: the change came from clickBtnVjVideo, not from the transport.
  virtual void onVjVideo(bool on, bool byButton) = 0;
  virtual void onVjTakePicture(Ogre::Image* frame) = 0;
  virtual void onSingerOpenVideo() = 0;
  virtual void onSingerCloseVideo() = 0;
  virtual void onSingerVideoFrame(Ogre::Image* frame) = 0;
  virtual void onSingerMute(bool muted) = 0;
  virtual void onSingerVideo(bool on, bool byButton) = 0;
  virtual void onSingerOrigin(bool on) = 0;
  virtual void onSingerTakePicture(Ogre::Image* frame) = 0;
  // frameTime: seconds of the frame, as given to update.
  virtual void onRealTimeGrade(float frameTime, const _tRealTimeGrade* grade) = 0;
  virtual void onSentenceGrade(const _tSentenceGrade* grade) = 0;
  virtual void onTotalGrade(const float* score) = 0;
  virtual void onRecvData(const _tRecvData* data) = 0;
  virtual void onGreenerOpenVideo() = 0;
  virtual void onGreenerCloseVideo() = 0;
  virtual void onSingerVideoFrameB(Ogre::Image* frame) = 0;
  virtual void onSingerVideoFrame2(Ogre::Image* frame) = 0;
  virtual void onSetupVideoFrame(Ogre::Image* frame) = 0;
  // Levels 0..100.
  virtual void onSingerLevel(int level) = 0;
  virtual void onUserLevel(const _tUserLevel* level) = 0;
  virtual void onMicValue(int level) = 0;
  virtual void onResetGradeCount() = 0;
  // Called on the transport's thread.
  virtual void onRecvSequence(int sequence) = 0;
  virtual void onResetRecvSequence() = 0;
  virtual void onLocalAvInfo(const _tVolumeSpectrum* spectrum) = 0;
  virtual void onUserAvInfo(const _tUserVolumeSpectrum* spectrum) = 0;

 protected:
  ~IAvListener() = default;
};

class VELA_MEDIA_API IAv {
 public:
  virtual ~IAv() = default;
  // Writes the singer's recorded voice into the folder (GBK).
  virtual bool saveSingerSound(const char* folder) = 0;
  // Per frame: seconds since the previous frame. Delivers the queued grades, frames and
  // status changes to the listener.
  virtual void update(float frameTime) = 0;
  virtual void setFrameRate(float fps) = 0;
  // Copies the next due real-time grade into `out`; false when none is due.
  virtual bool peekRealTimeGrade(_tRealTimeGrade* out) = 0;
  virtual bool isInRoom() = 0;
  virtual void enterRoom(int roomId, int localUserId, int videoParam) = 0;
  virtual void leaveRoom() = 0;
  // Up to 144 bytes sent in the header of every audio block from now on.
  virtual void sendUserData(const void* data, int length) = 0;
  virtual void clearSongInfo() = 0;
  // Reads the song's lyric and pitch data (".dat" path, GBK) into the facade's copy.
  virtual bool loadSong(const std::string& path) = 0;
  // The facade's copy of the loaded song, valid until clearSongInfo or the next loadSong.
  virtual const _tSongInfo* getSongInfo() = 0;
  // voiceTrackMode 0..3: how the guide vocal is chosen from the song file's streams.
  virtual bool singerPlaySong(const std::string& path, int voiceTrackMode) = 0;
  virtual bool singerPauseSong() = 0;
  virtual bool singerStopSong() = 0;
  virtual bool isEnableFadeIO() = 0;
  virtual int enableFadeIO(bool on) = 0;
  virtual bool isEnableSoftwareMix() = 0;
  virtual int enableSoftwareMix(bool on) = 0;
  // The channel calls take the room's user id.
  virtual bool singerOpenVideo(int user) = 0;
  virtual bool singerCloseVideo(int user) = 0;
  virtual void clickBtnSingerMute() = 0;
  virtual void clickBtnSingerVideo() = 0;
  virtual void clickBtnSingerTakePic() = 0;
  virtual void clickBtnSingerOrigin() = 0;
  virtual bool openVj(int user) = 0;
  virtual bool openVj1(int user) = 0;
  // Stored, never read.
  virtual void setVideoOption(int option) = 0;
  virtual bool closeVj(int user) = 0;
  virtual void clickBtnVjMute() = 0;
  virtual void clickBtnVjVideo() = 0;
  virtual void clickBtnVjTakePic() = 0;
  virtual float getMasterCurrentVolume() = 0;
  virtual void setMasterCurrentVolume(float volume) = 0;
  // The lists belong to the sound engine; 0, or -1 without one.
  virtual int enumAudioInputDevice(_tAvDeviceList** list) = 0;
  virtual int enumAudioOutputDevice(_tAvDeviceList** list) = 0;
  // Device names as the lists give them (GBK); refused while in a room.
  virtual int setAudioDevice(const char* input, const char* output) = 0;
  virtual float getMicMixFactor() = 0;
  virtual void setMicMixFactor(float factor) = 0;
  // The listener is called on the mixing thread and stays the caller's.
  virtual void setMicValueCallback(IMicValueListener* listener) = 0;
  virtual void micTestStart() = 0;
  virtual void micTestStop() = 0;
  virtual bool isMicMonitorEnable() = 0;
  virtual void enableMicMonitor(bool on) = 0;
  virtual bool isMicEffectEnable() = 0;
  virtual void enableMicEffect(bool on) = 0;
  // Reverb mix and time 0..1 (-48..0 dB, 100..2100 ms); false without a graph.
  virtual float getMicEffectReverbMixValue() = 0;
  virtual bool setMicEffectReverbMixValue(float mix) = 0;
  virtual float getMicEffectReverbTimeValue() = 0;
  virtual bool setMicEffectReverbTimeValue(float time) = 0;
  virtual float getMicCurrentVolume() = 0;
  virtual void setMicCurrentVolume(float volume) = 0;
  virtual float getMusicCurrentVolume() = 0;
  virtual void setMusicCurrentVolume(float volume) = 0;
  virtual bool greenerOpenVideo(int user) = 0;
  virtual bool greenerCloseVideo(int user) = 0;
  // Camera preview by index into enumVideoDevice's list; frames reach onSetupVideoFrame.
  virtual void openSetupVideo(int camera) = 0;
  virtual void closeSetupVideo() = 0;
  virtual void enumVideoDevice(_tAvDeviceList** list) = 0;
  virtual void setInputVideoStatus(bool on) = 0;
  // The relay's address (dotted IPv4) and port, the local user id and video parameter;
  // read during the call.
  virtual void updateAVIpPortAndEnterRoom(const std::string& address, const short* port, const int* localUserId,
                                          const int* videoParam) = 0;
  virtual void enterRoomWithAvIpAndPort(const std::string& address, const short* port, const int* localUserId,
                                        const int* videoParam, const int* roomId) = 0;
  virtual bool isAutoToneEnable() = 0;
  virtual void enableAutoTone(bool on) = 0;
  // A status change the transport reported, delivered from update; audio is not read.
  virtual void onChangeAudioOrVideoStatus(int user, int audio, bool video) = 0;
  // ms into the song; -1 without the sound engine.
  virtual int GetCurrentPlayTime() = 0;
  // Grades every interval-th audio block; at least 1.
  virtual void setGradeInterval(unsigned interval) = 0;
  virtual unsigned getGradeInterval() = 0;
  // The transport's loss and late-block percentages and its round trip in ms (negative on
  // an error); nothing is written while the transport reports nothing.
  virtual void GetNetRate(unsigned char* lossPercent, unsigned char* latePercent, short* roundTripMs) = 0;
  // A sound effect played once (GBK path).
  virtual void playSound(const char* path) = 0;
  // Background music: fade in and out, and the player's play flag, non-zero for on; start
  // and length go to the player (0 and 0: the whole file). 0, or -1 when it cannot play.
  virtual int playSoundBG(const char* file, int fade, int playFlag, float start, float length) = 0;
  virtual bool stopSoundBG() = 0;
  // A user-data block of the singer's audio: ints {non-zero, code, value}; code 1000 sets
  // the song's length, 1001 the user-data value.
  virtual void onRecvUserData(const void* block, unsigned size) = 0;
  // Owned by the facade.
  virtual IAvSound* getSoundObject() = 0;
  virtual void getUserDataValue(int* out) = 0;
};

// Null when the facade cannot be made. The caller owns the facade; the listener must
// outlive it.
VELA_MEDIA_API IAv* createAv(IAvListener* listener);
// Ignores null.
VELA_MEDIA_API void destroyAv(IAv* av);

}  // namespace Av
