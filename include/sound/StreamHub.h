#pragma once
// The audio/video transport the sound engine loads by name ("StreamHub.dll"):
// one IStreamHub per room, reporting through the facade's IAvStatusListener.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sound/IAvSound.h"

// Records handed from the facade through the sound engine to IStreamHub::Init,
// little-endian with four-byte alignment.
struct _tAvConnectInfo {
  char serverIp[20];   // zero-padded
  int32_t serverPort;  // sign-extended: the port is its low 16 bits
  int32_t userId;
  int32_t roomId;
  char reserved[33];
};
static_assert(sizeof(_tAvConnectInfo) == 68, "_tAvConnectInfo is 68 bytes");

struct _tAvVideoFormat {
  int32_t param;
  int32_t width;   // 176
  int32_t height;  // 144
  int32_t rate;    // 7
  int32_t bits;    // 24
  int32_t value4;  // 4
  bool enabled;
};
static_assert(sizeof(_tAvVideoFormat) == 28, "_tAvVideoFormat is 28 bytes");

struct _tAvAudioFormat {
  int32_t value0;
  int32_t samplesPerSec;  // 16000
  bool enabled;
};
static_assert(sizeof(_tAvAudioFormat) == 12, "_tAvAudioFormat is 12 bytes");

// The header of every audio block sent.
struct _tAvAudioHeader {
  int32_t sequence;
  uint8_t realTime[20];  // real-time part of a grade record
  uint8_t sentence[16];  // sentence part of a grade record
  float minusOne;        // always -1.0
  int32_t playTime;      // ms
  uint8_t spectrum[16];  // level spectrum, 0..100
  uint8_t userData[144];
};
static_assert(sizeof(_tAvAudioHeader) == 208, "_tAvAudioHeader is 208 bytes");

// Where a grade record's fields sit in an audio header: its real-time part in
// `realTime`, its sentence part in `sentence`. The tick count is not sent.
namespace AvGradeOffsets {
// in `realTime`
constexpr std::size_t kGradedTime = 0;
constexpr std::size_t kPitch = 4;
constexpr std::size_t kSentenceIndex = 8;
constexpr std::size_t kRealTimeScore = 12;
constexpr std::size_t kSentenceAccScore = 16;
// in `sentence`
constexpr std::size_t kSentencePartIndex = 0;
constexpr std::size_t kSentenceScore = 4;
constexpr std::size_t kSentenceRank = 8;
constexpr std::size_t kComboFactor = 12;
}  // namespace AvGradeOffsets

// Writes the grade into the header's real-time and sentence parts.
inline void putGrade(_tAvAudioHeader& header, const _tAvGradeRecord& grade) {
  namespace at = AvGradeOffsets;
  std::memcpy(header.realTime + at::kGradedTime, &grade.gradedTime, 4);
  std::memcpy(header.realTime + at::kPitch, &grade.pitch, 4);
  std::memcpy(header.realTime + at::kSentenceIndex, &grade.sentenceIndex, 4);
  std::memcpy(header.realTime + at::kRealTimeScore, &grade.realTimeScore, 4);
  std::memcpy(header.realTime + at::kSentenceAccScore, &grade.sentenceAccScore, 4);
  std::memcpy(header.sentence + at::kSentencePartIndex, &grade.sentencePartIndex, 4);
  std::memcpy(header.sentence + at::kSentenceScore, &grade.sentenceScore, 4);
  std::memcpy(header.sentence + at::kSentenceRank, &grade.sentenceRank, 4);
  std::memcpy(header.sentence + at::kComboFactor, &grade.comboFactor, 4);
}

// Reads the grade of the header's real-time and sentence parts; the tick count is 0.
inline _tAvGradeRecord getGrade(const _tAvAudioHeader& header) {
  namespace at = AvGradeOffsets;
  _tAvGradeRecord grade{};
  std::memcpy(&grade.gradedTime, header.realTime + at::kGradedTime, 4);
  std::memcpy(&grade.pitch, header.realTime + at::kPitch, 4);
  std::memcpy(&grade.sentenceIndex, header.realTime + at::kSentenceIndex, 4);
  std::memcpy(&grade.realTimeScore, header.realTime + at::kRealTimeScore, 4);
  std::memcpy(&grade.sentenceAccScore, header.realTime + at::kSentenceAccScore, 4);
  std::memcpy(&grade.sentencePartIndex, header.sentence + at::kSentencePartIndex, 4);
  std::memcpy(&grade.sentenceScore, header.sentence + at::kSentenceScore, 4);
  std::memcpy(&grade.sentenceRank, header.sentence + at::kSentenceRank, 4);
  std::memcpy(&grade.comboFactor, header.sentence + at::kComboFactor, 4);
  return grade;
}

// Called by the transport on its own threads; frames and headers are valid only during
// the call. `user` values are the room's user ids; frames are 176x144, 3 bytes a pixel.
class IAvStatusListener {
 public:
  virtual void onAvStatusChanged(int user, bool audio, bool video) = 0;
  virtual void onLocalFrame(const void* data, int size) = 0;
  virtual void onUserFrame(int user, const void* data, int size) = 0;
  virtual void onSingerLevel(int level) = 0;
  // The header is the transport's own copy.
  virtual void onUserStatus(int user, int level, int delayMs, const _tAvAudioHeader* header, unsigned size) = 0;
  virtual ~IAvStatusListener() {}
  // Stored, never read.
  virtual void setOption(int option) = 0;
};

// Called by the sound engine on the facade's thread, sendAudio on its mixing thread.
class IStreamHub {
 public:
  // Joins the room of the connect info: true once the relay confirms.
  virtual bool Init(IAvStatusListener* listener, void* connectInfo, void* videoFormat, void* audioFormat) = 0;
  // Values passed through from IAvSound::setTransportValue1 and 2.
  virtual void SetValue1(int transportValue) = 0;
  virtual void SetValue2(int transportValue) = 0;
  // Round trip ms in bits 16-31, loss percent in bits 8-15, late blocks percent in bits 0-7.
  virtual int GetNetRate() = 0;
  virtual bool InstertInput() = 0;
  virtual bool DeleteInput() = 0;
  virtual bool InstertOutput(int user) = 0;
  virtual bool DeleteOutput(int user) = 0;
  virtual void SetLocalVideoEnable(bool on) = 0;
  virtual void SetLocalAudioEnable(bool on) = 0;
  virtual void SetRemoteVideoEnable(int user, bool on) = 0;
  virtual void SetRemoteAudioEnable(int user, bool on) = 0;
  // Bytes to send per audio block, 1..4608; 0 or less: skip the block.
  virtual int GetInputAudioSampleSize() = 0;
  // Copies the block and the 208-byte header before it returns.
  virtual bool sendAudio(const void* block, int bytes, const void* header, int headerSize) = 0;
  // Leaves the room, ends the threads and destroys the object.
  virtual void Release() = 0;

 protected:
  virtual ~IStreamHub() {}
};

extern "C" {
typedef IStreamHub* (*CreateStreamHubObjectFn)();
}

constexpr int kAvAudioBlockBytes = 4608;
constexpr int kAvVideoWidth = 176;
constexpr int kAvVideoHeight = 144;
constexpr int kAvVideoFrameBytes = kAvVideoWidth * kAvVideoHeight * 3;  // 76032
