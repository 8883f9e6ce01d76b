// One 640 x 480 frame of the grade view (a sentence with its notes, the singer's trail,
// the sung and the next lyric line, scores and combo marks over a 320 x 240 input)
// beside what any overlay needs at least: the input copied in, scaled into the output
// and copied out. The ratio is what the overlay costs per video frame.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "MedianRatio.h"
#include "scoring/IGradeView.h"

namespace {

constexpr int kInW = 320, kInH = 240, kOutW = 640, kOutH = 480;

struct Image {
  Image(int w, int h) : bytes(size_t(w) * h * 3) {
    image = _tGradeViewImage{w, h, int32_t(bytes.size()), bytes.data()};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 7) >> 6);
  }
  std::vector<uint8_t> bytes;
  _tGradeViewImage image;
};

// A song of two sentences of six words and notes each.
struct Song {
  Song() {
    const wchar_t* words[12] = {L"我", L"们", L"一", L"起", L"唱", L"歌", L"快", L"乐", L"的", L"时", L"光", L"啊"};
    for (int k = 0; k < 2; ++k) {
      const int begin = 1000 + k * 4000;
      for (int i = 0; i < 6; ++i) {
        texts[k * 6 + i] = words[k * 6 + i];
        wordRecords[k][i] = _tAvWord{begin + i * 500, begin + (i + 1) * 500, texts[k * 6 + i].data(), 1};
        notes[k][i] = _tAvNote{begin + i * 500, begin + (i + 1) * 500, 50.0f + (i % 3) * 2};
      }
      sentences[k] = _tAvSentence{begin, begin + 3000, wordRecords[k], 6, notes[k], 6};
    }
    info = _tSongInfo{60, 45, 1000, 8000, 10000, sentences, 2};
  }
  std::wstring texts[12];
  _tAvWord wordRecords[2][6];
  _tAvNote notes[2][6];
  _tAvSentence sentences[2];
  _tSongInfo info;
};

void BM_GradeViewFrame(benchmark::State& state) {
  InitGradeViewDll();
  IGradeView* view = CreateGradeViewObject();
  view->init();
  Song song;
  view->setSongData(&song.info);
  Image in(kInW, kInH), out(kOutW, kOutH);
  // Sing into the first sentence so that the trail has segments, with combo marks.
  _tAvGradeRecord g{};
  for (int t = 0; t < 2400; t += 40) {
    g.gradedTime = t;
    g.pitch = 50.0f + float(std::sin(t / 300.0)) * 3;
    g.sentenceIndex = 0;
    g.sentenceAccScore = float(t) / 4;
    g.sentenceScore = t == 1200 ? 950.0f : -1.0f;
    view->draw(&g, &in.image, &out.image);
  }
  g.sentenceScore = -1.0f;
  int t = 2400;
  for (auto _ : state) {
    // Stays mid-sentence: the same amount of drawing every frame.
    g.gradedTime = t;
    t = t >= 2800 ? 2400 : t + 40;
    benchmark::DoNotOptimize(view->draw(&g, &in.image, &out.image));
  }
  view->release();
  UnInitGradeViewDll();
}

void BM_ScaledInputOnly(benchmark::State& state) {
  Image in(kInW, kInH), out(kOutW, kOutH);
  cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kInW, kInH);
  cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kOutW, kOutH);
  cairo_t* cr = cairo_create(dst);
  for (auto _ : state) {
    cairo_surface_flush(src);
    unsigned char* s = cairo_image_surface_get_data(src);
    const int ss = cairo_image_surface_get_stride(src);
    for (int i = 0; i < kInH; ++i) {
      const uint8_t* p = in.bytes.data() + size_t(i) * kInW * 3;
      uint32_t* row = reinterpret_cast<uint32_t*>(s + size_t(kInH - 1 - i) * ss);
      for (int x = 0; x < kInW; ++x, p += 3) row[x] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    cairo_surface_mark_dirty(src);
    cairo_save(cr);
    cairo_scale(cr, double(kOutW) / kInW, double(kOutH) / kInH);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_flush(dst);
    const unsigned char* d = cairo_image_surface_get_data(dst);
    const int ds = cairo_image_surface_get_stride(dst);
    for (int i = 0; i < kOutH; ++i) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(d + size_t(kOutH - 1 - i) * ds);
      uint8_t* p = out.bytes.data() + size_t(i) * kOutW * 3;
      for (int x = 0; x < kOutW; ++x, p += 3) {
        p[0] = uint8_t(row[x]);
        p[1] = uint8_t(row[x] >> 8);
        p[2] = uint8_t(row[x] >> 16);
      }
    }
    benchmark::DoNotOptimize(out.bytes.data());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(dst);
  cairo_surface_destroy(src);
}

BENCHMARK(BM_GradeViewFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaledInputOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv, {{"BM_GradeViewFrame_median", "BM_ScaledInputOnly_median", 3.0}});
}
