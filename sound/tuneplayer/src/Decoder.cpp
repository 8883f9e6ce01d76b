/*
 * Turns a media file into PCM in steps: packets are read from the container, decoded to frames,
 * resampled to the chosen format and queued in m_pending, from which read hands out blocks. open
 * comes first, then setOutput, then selectStream, which builds the codec and resampler that read
 * depends on. Streams share one reading position in the file, so changing streams carries on from
 * there, while rewind goes back to the start.
 */
#include "Decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

#include "oskit/Trace.h"

namespace tuneplayer {

CDecoder::~CDecoder() {
  closeCodec();
  av_packet_free(&m_packet);
  av_frame_free(&m_frame);
  avformat_close_input(&m_format);
}

// Also resets the end-of-input flags, so the next codec starts afresh. The free calls accept null
// and set their pointers to null.
void CDecoder::closeCodec() {
  avcodec_free_context(&m_codec);
  swr_free(&m_swr);
  m_pending.clear();
  m_inputDone = false;
  m_flushed = false;
}

bool CDecoder::open(const std::string& utf8Path) {
  if (avformat_open_input(&m_format, utf8Path.c_str(), nullptr, nullptr) < 0) {
    m_format = nullptr;
    return false;
  }
  if (avformat_find_stream_info(m_format, nullptr) < 0) return false;
  for (unsigned i = 0; i < m_format->nb_streams; ++i) {
    const AVStream* s = m_format->streams[i];
    if (s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    if (!avcodec_find_decoder(s->codecpar->codec_id)) continue;
    // Callers count playable audio streams only: with video at index 0 and audio at 1 and 2,
    // position 0 means format stream 1. m_names runs parallel to this list.
    m_streams.push_back(static_cast<int>(i));
    const AVDictionaryEntry* title = av_dict_get(s->metadata, "title", nullptr, 0);
    if (!title) title = av_dict_get(s->metadata, "language", nullptr, 0);
    m_names.push_back(title ? title->value : "");
  }
  if (m_streams.empty()) return false;
  // The container counts in microseconds, so 2000000 becomes 2.0; an unknown length stays 0.
  if (m_format->duration > 0) m_duration = static_cast<double>(m_format->duration) / AV_TIME_BASE;
  m_packet = av_packet_alloc();
  m_frame = av_frame_alloc();
  return m_packet && m_frame;
}

void CDecoder::setOutput(int rate, int channels) {
  m_rate = rate;
  m_channels = channels;
}

bool CDecoder::selectStream(int position) {
  if (!m_format || position < 0 || position >= static_cast<int>(m_streams.size())) return false;
  closeCodec();
  const AVStream* stream = m_format->streams[m_streams[position]];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  m_codec = avcodec_alloc_context3(codec);
  if (!m_codec || avcodec_parameters_to_context(m_codec, stream->codecpar) < 0 ||
      avcodec_open2(m_codec, codec, nullptr) < 0) {
    closeCodec();
    return false;
  }
  // The resampler needs a definite layout, and some streams give just a channel count.
  if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&m_codec->ch_layout, m_codec->ch_layout.nb_channels);
  AVChannelLayout outLayout;
  av_channel_layout_default(&outLayout, m_channels);
  const int rc = swr_alloc_set_opts2(&m_swr, &outLayout, AV_SAMPLE_FMT_S16, m_rate, &m_codec->ch_layout,
                                     m_codec->sample_fmt, m_codec->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&outLayout);
  if (rc < 0 || swr_init(m_swr) < 0) {
    closeCodec();
    return false;
  }
  // Set on success alone; after a failure the codec is closed and read returns -1.
  m_selected = position;
  return true;
}

bool CDecoder::convert(const AVFrame* frame) {
  // An upper bound, so the queue is grown by it and then cut to what was really produced. A null
  // frame drains the resampler.
  const int capacity = swr_get_out_samples(m_swr, frame ? frame->nb_samples : 0);
  if (capacity <= 0) return true;
  const size_t old = m_pending.size();
  m_pending.resize(old + static_cast<size_t>(capacity) * m_channels);
  uint8_t* out = reinterpret_cast<uint8_t*>(m_pending.data() + old);
  const int n = swr_convert(m_swr, &out, capacity, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                            frame ? frame->nb_samples : 0);
  m_pending.resize(old + static_cast<size_t>(std::max(n, 0)) * m_channels);
  return n >= 0;
}

bool CDecoder::decodeMore() {
  for (;;) {
    const int got = avcodec_receive_frame(m_codec, m_frame);
    if (got == 0) {
      const bool ok = convert(m_frame);
      av_frame_unref(m_frame);
      return ok;
    }
    if (got == AVERROR_EOF) {
      if (!m_flushed) {
        m_flushed = true;
        convert(nullptr);  // what the resampler still holds
        // Returns true once so that read looks at the queue again; the next call reports the end.
        return true;
      }
      return false;
    }
    if (got != AVERROR(EAGAIN)) return false;
    // Keeps a codec that still asks for input after the last packet from looping forever.
    if (m_inputDone) return false;
    const int rc = av_read_frame(m_format, m_packet);
    if (rc < 0) {
      m_inputDone = true;
      // A null packet makes the codec give out the frames it still holds.
      avcodec_send_packet(m_codec, nullptr);
      continue;
    }
    if (m_packet->stream_index == m_streams[m_selected]) {
      if (avcodec_send_packet(m_codec, m_packet) < 0) Os::trace("tuneplayer: a packet could not be decoded\n");
    }
    av_packet_unref(m_packet);
  }
}

int CDecoder::read(std::vector<int16_t>& out, int maxFrames) {
  if (!m_codec || maxFrames <= 0) return -1;
  const size_t want = static_cast<size_t>(maxFrames) * m_channels;
  // Ends early at the end of the stream, so the last block may be short: 32000 frames in blocks of
  // 1152 give 27 full ones and one of 896, then 0.
  while (m_pending.size() < want && decodeMore()) {
  }
  const size_t take = std::min(want, m_pending.size());
  out.assign(m_pending.begin(), m_pending.begin() + static_cast<long>(take));
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(take));
  return static_cast<int>(take / m_channels);
}

bool CDecoder::rewind() {
  if (!m_format) return false;
  if (av_seek_frame(m_format, -1, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
  // Selecting again drops queued samples and codec state from the old position.
  return m_selected < 0 || selectStream(m_selected);
}

}  // namespace tuneplayer
