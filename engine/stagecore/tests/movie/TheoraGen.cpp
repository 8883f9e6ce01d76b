/*
 * Encodes a synthetic moving pattern with libtheora and wraps it in an Ogg stream on disk. The
 * three header packets go out first, then each frame is drawn into YCbCr planes, encoded and
 * queued as packets. writePages() moves finished pages from the stream to the file.
 */
#include "TheoraGen.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

namespace movie_test {

namespace {

// Without flush, libogg gives out a page only once enough data has gathered; with flush it also
// gives out a partly filled one. Either way the loop ends when no page is left.
void writePages(ogg_stream_state* stream, FILE* out, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
    fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
    fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
  }
}

}  // namespace

bool writeTheoraClip(const std::string& path, int width, int height, int fps, int frames) {
  th_info info;
  th_info_init(&info);
  info.frame_width = static_cast<ogg_uint32_t>(width);
  info.frame_height = static_cast<ogg_uint32_t>(height);
  info.pic_width = static_cast<ogg_uint32_t>(width);
  info.pic_height = static_cast<ogg_uint32_t>(height);
  info.fps_numerator = static_cast<ogg_uint32_t>(fps);
  info.fps_denominator = 1;
  info.aspect_numerator = info.aspect_denominator = 1;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = TH_PF_420;
  info.quality = 48;
  info.keyframe_granule_shift = 6;
  // Returns null when the settings are not acceptable, for example a frame size that is no
  // multiple of 16.
  th_enc_ctx* encoder = th_encode_alloc(&info);
  th_info_clear(&info);
  if (!encoder) return false;

  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    th_encode_free(encoder);
    return false;
  }
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x5eed);
  th_comment comment;
  th_comment_init(&comment);
  ogg_packet packet;
  while (th_encode_flushheader(encoder, &comment, &packet) > 0) ogg_stream_packetin(&stream, &packet);
  // Flushed so that the first video packet starts on a page of its own, as Theora in Ogg requires.
  writePages(&stream, out, true);
  th_comment_clear(&comment);

  std::vector<unsigned char> y(static_cast<size_t>(width) * height);
  // 4:2:0 halves both directions: a 64x48 frame has 32x24 chroma planes of 768 bytes.
  std::vector<unsigned char> cb(static_cast<size_t>(width / 2) * (height / 2));
  std::vector<unsigned char> cr(cb.size());
  bool ok = true;
  // The bars move 4 pixels a frame and repeat every 16, so frame 10 is shifted by 40, which swaps
  // bright and dark against frame 0. A failed frame ends the loop, but the cleanup below still
  // runs.
  for (int f = 0; f < frames && ok; ++f) {
    // Bright bars that move with the frame number, strongly coloured.
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < width; ++col)
        y[static_cast<size_t>(row) * width + col] = static_cast<unsigned char>(((col + f * 4) / 8) % 2 ? 200 : 90);
    std::memset(cb.data(), 60 + 8 * (f % 8), cb.size());
    std::memset(cr.data(), 200, cr.size());
    th_ycbcr_buffer planes;
    planes[0] = {width, height, width, y.data()};
    planes[1] = {width / 2, height / 2, width / 2, cb.data()};
    planes[2] = {width / 2, height / 2, width / 2, cr.data()};
    ok = th_encode_ycbcr_in(encoder, planes) == 0;
    // Tells the encoder to mark the final packet as the end of the stream.
    const int last = f + 1 == frames;
    while (ok && th_encode_packetout(encoder, last, &packet) > 0) ogg_stream_packetin(&stream, &packet);
    writePages(&stream, out, false);
  }
  // Writes the packets still waiting for a full page.
  writePages(&stream, out, true);
  ogg_stream_clear(&stream);
  th_encode_free(encoder);
  std::fclose(out);
  return ok;
}

}  // namespace movie_test
