/*
 * Builds the test media: tone makes stereo samples, and the two writers store samples as a WAV
 * file or as a two-stream Matroska file. writeWav lays out the header by hand, while
 * writeTwoStreams leaves the container to libavformat. Both report failure by returning false.
 */
#include "Fixtures.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>

namespace fixtures {

bool writeWav(const std::string& path, int rate, int channels, const std::vector<int16_t>& samples) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  // Written in the machine's own byte order, so the file is right on little-endian hosts.
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  // The size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the data
  // header make 36. With 128000 data bytes the field is 128036.
  u32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(data);
  std::fwrite(samples.data(), 2, samples.size(), f);
  return std::fclose(f) == 0;
}

bool writeTwoStreams(const std::string& path, int rate, int channels, const std::string& titleA,
                     const std::vector<int16_t>& a, const std::string& titleB, const std::vector<int16_t>& b) {
  AVFormatContext* oc = nullptr;
  if (avformat_alloc_output_context2(&oc, nullptr, "matroska", path.c_str()) < 0) return false;
  const std::vector<int16_t>* data[2] = {&a, &b};
  const std::string* titles[2] = {&titleA, &titleB};
  AVStream* streams[2];
  for (int i = 0; i < 2; ++i) {
    streams[i] = avformat_new_stream(oc, nullptr);
    AVCodecParameters* p = streams[i]->codecpar;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = AV_CODEC_ID_PCM_S16LE;
    p->sample_rate = rate;
    av_channel_layout_default(&p->ch_layout, channels);
    p->format = AV_SAMPLE_FMT_S16;
    p->bits_per_coded_sample = 16;
    p->block_align = channels * 2;
    p->bit_rate = rate * channels * 16;
    streams[i]->time_base = AVRational{1, rate};
    av_dict_set(&streams[i]->metadata, "title", titles[i]->c_str(), 0);
  }
  bool ok = avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
  // At 16000 Hz in stereo this is 320 frames, or 640 samples.
  const size_t chunk = static_cast<size_t>(rate / 50) * channels;  // 20 ms packets, interleaved
  AVPacket* pkt = av_packet_alloc();
  for (size_t at = 0; ok && (at < a.size() || at < b.size()); at += chunk) {
    for (int i = 0; i < 2 && ok; ++i) {
      // The shorter stream simply stops giving packets while the other goes on.
      if (at >= data[i]->size()) continue;
      const size_t n = std::min(chunk, data[i]->size() - at);
      ok = av_new_packet(pkt, static_cast<int>(n * 2)) >= 0;
      if (!ok) break;
      std::memcpy(pkt->data, data[i]->data() + at, n * 2);
      pkt->stream_index = i;
      // Writing the header may change the time base asked for above, so times are rescaled to the
      // current one: in milliseconds, frame 320 at 16000 Hz becomes 20.
      pkt->pts = pkt->dts =
          av_rescale_q(static_cast<int64_t>(at / channels), AVRational{1, rate}, streams[i]->time_base);
      pkt->duration = av_rescale_q(static_cast<int64_t>(n / channels), AVRational{1, rate}, streams[i]->time_base);
      // Takes over the packet's data and leaves the packet blank, so it can be filled again.
      ok = av_interleaved_write_frame(oc, pkt) >= 0;
    }
  }
  av_packet_free(&pkt);
  // The trailer is written only when the header and the packets went through.
  if (ok) ok = av_write_trailer(oc) >= 0;
  avio_closep(&oc->pb);
  avformat_free_context(oc);
  return ok;
}

std::vector<int16_t> tone(int rate, double seconds, double hz, int amplitude, bool bothChannels) {
  const size_t frames = static_cast<size_t>(rate * seconds);
  std::vector<int16_t> out(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    // The phase comes from the frame index, so no error builds up over a long tone.
    const auto s = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    out[2 * i] = s;
    out[2 * i + 1] = bothChannels ? s : 0;
  }
  return out;
}

}  // namespace fixtures
