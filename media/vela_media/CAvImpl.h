/*
 * Gives the program one object for rooms, songs, voice, video and devices, and gives its listeners
 * a narrower view of the same object through IAvOwner. Calls change the room, singer, VJ, switch
 * and channel state kept in the private fields, and the listeners read what they need through the
 * const accessors. The ids of the local user and the singer are atomic; the other plain fields
 * have no guard of their own here. The tests handed to passes are all evaluated before it is
 * called, so a later test cannot rely on an earlier one to protect it.
 */
#pragma once
// The facade: owns the sound engine and the four listeners through which it, the
// camera and the transport hand data back; update drains them on the main thread.
#include <atomic>
#include <initializer_list>
#include <string>

#include "CGradeListener.h"
#include "Listeners.h"
#include "av/IAv.h"
#include "sound/IAvSound.h"
#include "sound/StreamHub.h"

namespace Av {

class CAvImpl : public IAv, public IAvOwner {
 public:
  // `createSound` makes the sound engine; one that gives none leaves the facade without it.
  explicit CAvImpl(IAvListener* listener, CreateAvSoundObjectFn createSound = &CreateAvSoundObject);
  // IAvOwner has a virtual destructor, so deleting through that base also runs this one.
  ~CAvImpl() override;
  // The engine and the listeners are held by raw pointers, so a copy would share them with the
  // original and both would count as their owner.
  CAvImpl(const CAvImpl&) = delete;
  CAvImpl& operator=(const CAvImpl&) = delete;

  bool saveSingerSound(const char* folder) override;
  void update(float frameTime) override;
  // Stores the value as given, with no range check. Until the first call frameRate() returns 0, so
  // code that divides by it must handle that.
  void setFrameRate(float fps) override { mFrameRate = fps; }
  bool peekRealTimeGrade(_tRealTimeGrade* out) override;
  bool isInRoom() override { return mInRoom; }
  void enterRoom(int roomId, int localUserId, int videoParam) override;
  void leaveRoom() override;
  void sendUserData(const void* data, int length) override;
  void clearSongInfo() override;
  bool loadSong(const std::string& path) override;
  // Points into the facade itself: never null, the same address on every call and not for the
  // caller to free. It must not be used after the facade is gone.
  const _tSongInfo* getSongInfo() override { return &mSongInfo; }
  bool singerPlaySong(const std::string& path, int voiceTrackMode) override;
  bool singerPauseSong() override;
  bool singerStopSong() override;
  bool isEnableFadeIO() override;
  int enableFadeIO(bool on) override;
  bool isEnableSoftwareMix() override;
  int enableSoftwareMix(bool on) override;
  bool singerOpenVideo(int user) override;
  bool singerCloseVideo(int user) override;
  void clickBtnSingerMute() override;
  void clickBtnSingerVideo() override;
  void clickBtnSingerTakePic() override;
  void clickBtnSingerOrigin() override;
  bool openVj(int user) override;
  bool openVj1(int user) override;
  void setVideoOption(int option) override;
  bool closeVj(int user) override;
  void clickBtnVjMute() override;
  void clickBtnVjVideo() override;
  void clickBtnVjTakePic() override;
  float getMasterCurrentVolume() override;
  void setMasterCurrentVolume(float volume) override;
  int enumAudioInputDevice(_tAvDeviceList** list) override;
  int enumAudioOutputDevice(_tAvDeviceList** list) override;
  int setAudioDevice(const char* input, const char* output) override;
  float getMicMixFactor() override;
  void setMicMixFactor(float factor) override;
  void setMicValueCallback(IMicValueListener* listener) override;
  void micTestStart() override;
  void micTestStop() override;
  bool isMicMonitorEnable() override;
  void enableMicMonitor(bool on) override;
  bool isMicEffectEnable() override;
  void enableMicEffect(bool on) override;
  float getMicEffectReverbMixValue() override;
  bool setMicEffectReverbMixValue(float value) override;
  float getMicEffectReverbTimeValue() override;
  bool setMicEffectReverbTimeValue(float value) override;
  float getMicCurrentVolume() override;
  void setMicCurrentVolume(float volume) override;
  float getMusicCurrentVolume() override;
  void setMusicCurrentVolume(float volume) override;
  bool greenerOpenVideo(int user) override;
  bool greenerCloseVideo(int user) override;
  void openSetupVideo(int camera) override;
  void closeSetupVideo() override;
  void enumVideoDevice(_tAvDeviceList** list) override;
  void setInputVideoStatus(bool on) override;
  void updateAVIpPortAndEnterRoom(const std::string& address, const short* port, const int* localUserId,
                                  const int* videoParam) override;
  void enterRoomWithAvIpAndPort(const std::string& address, const short* port, const int* localUserId,
                                const int* videoParam, const int* roomId) override;
  bool isAutoToneEnable() override;
  void enableAutoTone(bool on) override;
  void onChangeAudioOrVideoStatus(int user, int unused, bool video) override;
  int GetCurrentPlayTime() override;
  void setGradeInterval(unsigned interval) override;
  unsigned getGradeInterval() override;
  // The first two outputs can hold 0 to 255 and the third a short; takeNetRate fills outputs of
  // the same three types from a single int.
  void GetNetRate(unsigned char* first, unsigned char* second, short* third) override;
  void playSound(const char* path) override;
  int playSoundBG(const char* file, int value1, int value2, float start, float length) override;
  bool stopSoundBG() override;
  void onRecvUserData(const void* block, unsigned size) override;
  // Null when the engine could not be made, so a caller has to test it before use. The facade
  // stays the owner.
  IAvSound* getSoundObject() override { return mSound; }
  void getUserDataValue(int* out) override;

  // The three records enterRoom hands to the transport.
  static void buildRoomRecords(const std::string& ip, int16_t port, int localUserId, int roomId, int videoParam,
                               _tAvConnectInfo& connect, _tAvVideoFormat& video, _tAvAudioFormat& audio);

  // For the listeners.
  IAvListener* listener() const override { return mListener; }
  // The same pointer as getSoundObject, and it can be null for the same reason.
  IAvSound* sound() const override { return mSound; }
  float frameRate() const override { return mFrameRate; }
  // An atomic load returned as a plain int: a snapshot that another thread may already have
  // changed when it is used.
  int localUserId() const override { return mLocalUserId; }
  int singerUserId() const override { return mSingerUserId; }
  // Unlike the other two ids this one is not atomic, so reading it while another thread writes it
  // is a data race.
  int vjUserId() const override { return mVjUserId; }
  // This and the three listener accessors below return the raw pointer, which is null until the
  // listener has been made. They pass on no ownership.
  CGradeListener* gradeListener() const override { return mGradeListener; }
  CMicValueListener* micValueListener() const { return mMicValueListener; }
  CVideoListener* videoListener() const { return mVideoListener; }
  CSetupVideoListener* previewListener() const { return mPreviewListener; }
  // Channel state: who is VJ and singer, their switches and the open channels.
  bool vjMuted() const { return mVjMuted; }
  // These switches and the open channels are separate fields, so one being on says nothing here
  // about the other. They are plain bools, to be read on the thread that changes them.
  bool vjVideoOn() const { return mVjVideoOn; }
  bool singerMuted() const { return mSingerMuted; }
  bool singerVideoOn() const { return mSingerVideoOn; }
  bool vjChannelOpen() const { return mVjChannelOpen; }
  bool singerChannelOpen() const { return mSingerChannelOpen; }
  bool greenerChannelOpen() const { return mGreenerChannelOpen; }
  bool previewOpen() const { return mPreviewOpen; }
  bool songPlaying() const { return mSongPlaying; }
  // Returns a reference to the facade's own string. Copy it if the text must outlast a later
  // change or the facade.
  const std::string& inputDeviceName() const { return mInputDeviceName; }
  const std::string& outputDeviceName() const { return mOutputDeviceName; }
  // The transport's rate: loss, lateness and round trip into the three outputs.
  void takeNetRate(int rate, unsigned char* first, unsigned char* second, short* third);
  const std::string& avServerIp() const { return mAvServerIp; }
  // The type is signed, so a port above 32767 reads as negative: 40000 comes back as -25536.
  // Convert it to uint16_t before printing or comparing it.
  int16_t avServerPort() const { return mAvServerPort; }
  int roomId() const { return mRoomId; }
  int videoParam() const { return mVideoParam; }
  const std::string& dataFolder() const { return mDataFolder; }
  void logInfo(const std::string& text);
  void logError(const std::string& text) override;

 private:
  void freeSongCopy();
  // The numbered tests of an operation, in order: false after the error line of the first that fails.
  bool passes(const char* words, std::initializer_list<bool> tests);
  // The local user's send channel or a remote user's receive channel; a failure is logged.
  bool insertChannel(int user);
  bool deleteChannel(int user);
  void startVoice(int user, bool muted);
  bool localUserOnStage() const;

  // The one pointer without an initializer here, so the constructor has to set it.
  IAvListener* mListener;
  // This and the four pointers below start as null, so an object that was never made can be told
  // from one that exists.
  CVideoListener* mVideoListener = nullptr;
  CGradeListener* mGradeListener = nullptr;
  CMicValueListener* mMicValueListener = nullptr;
  CSetupVideoListener* mPreviewListener = nullptr;
  IAvSound* mSound = nullptr;
  _tVideoSize mRemoteVideoSize{176, 144, 3};
  _tVideoSize mPreviewSize{320, 240, 3};
  int mVjUserId = 0;
  bool mVjVideoOn = false;
  bool mVjMuted = false;
  // Atomic so that a thread other than the one that changes the singer can read it. It guards this
  // value alone: reading it together with mLocalUserId takes two loads, and one of them may change
  // in between.
  std::atomic<int> mSingerUserId{0};
  bool mSingerVideoOn = false;
  bool mSingerMuted = false;
  float mFrameRate = 0.0f;
  // The braces value-initialise it, so getSongInfo has something defined to point to before a song
  // is loaded.
  _tSongInfo mSongInfo{};
  std::string mAvServerIp;
  // The default of 27600 fits in the signed 16-bit type.
  int16_t mAvServerPort = 27600;
  std::atomic<int> mLocalUserId{0};
  int mRoomId = 0;
  int mVideoParam = 0;
  bool mInRoom = false;
  // The only flag here that starts as true; the others start as off or closed.
  bool mSoundEnabled = true;
  bool mPreviewOpen = false;
  bool mSongPlaying = false;
  // Singer, VJ and greener each have their own flag, so closing one channel can leave the record
  // of the others as it is.
  bool mSingerChannelOpen = false;
  bool mVjChannelOpen = false;
  bool mGreenerChannelOpen = false;
  std::string mInputDeviceName;
  std::string mOutputDeviceName;
  int mUserDataValue = 0;
  std::string mDataFolder;
};

}  // namespace Av
