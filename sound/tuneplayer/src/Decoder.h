#pragma once
// Decodes the audio streams of a media file into interleaved signed 16-bit PCM
// of a chosen rate and channel count (libavformat, libavcodec, libswresample).
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct SwrContext;
struct AVPacket;
struct AVFrame;

namespace tuneplayer {

class CDecoder {
 public:
  CDecoder() = default;
  ~CDecoder();
  CDecoder(const CDecoder&) = delete;
  CDecoder& operator=(const CDecoder&) = delete;

  // Opens the file and lists its audio streams; false when there is none.
  bool open(const std::string& utf8Path);
  // Titles of the audio streams (their language where a stream has no title), UTF-8.
  const std::vector<std::string>& streamNames() const { return m_names; }
  double duration() const { return m_duration; }

  // The output format; takes effect with the next selectStream.
  void setOutput(int rate, int channels);
  // Opens the decoder of audio stream number `position`; pending output is dropped.
  bool selectStream(int position);
  int selected() const { return m_selected; }

  // Up to maxFrames frames into `out`: the frame count, 0 at the end, -1 on failure.
  int read(std::vector<int16_t>& out, int maxFrames);
  // Back to the start of the file.
  bool rewind();

 private:
  void closeCodec();
  bool decodeMore();  // false at the end of the stream
  bool convert(const AVFrame* frame);

  AVFormatContext* m_format = nullptr;
  AVCodecContext* m_codec = nullptr;
  SwrContext* m_swr = nullptr;
  AVPacket* m_packet = nullptr;
  AVFrame* m_frame = nullptr;
  std::vector<int> m_streams;  // format stream index of each audio stream
  std::vector<std::string> m_names;
  double m_duration = 0.0;
  int m_selected = -1;
  int m_rate = 16000;
  int m_channels = 2;
  bool m_inputDone = false;
  bool m_flushed = false;
  std::vector<int16_t> m_pending;  // converted frames not handed out yet
};

}  // namespace tuneplayer
