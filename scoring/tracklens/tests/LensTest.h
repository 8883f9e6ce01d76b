#pragma once
// Files and settings shared by the reader's tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "tracklens/LyricAlphabets.h"
#include "tracklens/TrackLens.h"

namespace lenstest {

// A ".fto" text of the layout the engine writes; `pitch` is the only vector with values.
inline std::string ftoText(const std::vector<float>& pitch, float startTimeDiff = 0.0f, int kind = 0) {
  std::ostringstream os;
  os.imbue(std::locale::classic());
  os << kind << "\r\n" << startTimeDiff << "\r\n";
  auto vec = [&os](const std::vector<float>& v) {
    os << v.size() << "\r\n";
    for (size_t i = 0; i < v.size(); ++i) os << (i ? " " : "") << v[i];
    if (!v.empty()) os << "\r\n";
  };
  vec(pitch);
  vec({});
  vec(pitch);
  vec({});
  vec({});
  return os.str();
}

// A track whose curve at frame i is about i % 300 + 1: pitch 10^((i % 300 + 1) / 20) Hz.
inline std::vector<float> rampTrack(int frames) {
  std::vector<float> v;
  for (int i = 0; i < frames; ++i) v.push_back(static_cast<float>(std::pow(10.0, (i % 300 + 1) / 20.0)));
  return v;
}

struct W {
  std::string b, e, ly;
};

// A lyric XML of sentences of words (UTF-8 texts).
inline std::string lyricXml(const std::vector<std::vector<W>>& sentences) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VelaLyric>\n"
      "<SongInfo><name va=\"n\"/><singer va=\"s\"/></SongInfo>\n<lyric>\n";
  for (const auto& s : sentences) {
    x += "<s at=\"0\">";
    for (const W& w : s) x += "<w b=\"" + w.b + "\" e=\"" + w.e + "\" ly=\"" + w.ly + "\"/>";
    x += "</s>\n";
  }
  return x + "</lyric>\n</VelaLyric>\n";
}

// The producers' side of time scrambling: clear character at q of the second alphabet
// becomes the first alphabet's character at q + key.
inline std::string scramble(const std::string& clear, int key) {
  std::string out;
  for (char ch : clear) {
    const char* hit = std::strchr(tracklens::kClearAlphabet, ch);
    const int q = static_cast<int>(hit - tracklens::kClearAlphabet);
    out += tracklens::kScrambledAlphabet[((q + key) % 65 + 65) % 65];
  }
  return out;
}

inline std::string fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Default settings and no track before each case: the state is process-wide.
class LensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.ok());
    SetPixelPerUnit(8);
    SetScreenWidth(640);
    SetStartLinePosInPixels(0);
    ClearFTOState();
    LyricSentenceTable spans;
    SetLyricFile(m_dir.write("empty.xml", "<VelaLyric><lyric/></VelaLyric>").c_str(), &spans);
  }

  // Writes and loads a track; the case fails when the load does not answer 1.
  FtoSummary loadTrack(const std::vector<float>& pitch, float startTimeDiff = 0.0f) {
    FtoSummary s{};
    EXPECT_EQ(SetFTOFile(m_dir.write("track.fto", ftoText(pitch, startTimeDiff)).c_str(), &s), 1);
    return s;
  }

  int loadLyric(const std::string& name, const std::string& xml, LyricSentenceTable* spans = nullptr) {
    LyricSentenceTable local;
    return SetLyricFile(m_dir.write(name, xml).c_str(), spans ? spans : &local);
  }

  // A frame on the heap, exactly its size, so a write past it is seen.
  static std::unique_ptr<PitchFrame> frame(unsigned char fill = 0x55) {
    auto f = std::make_unique<PitchFrame>();
    std::memset(f.get(), fill, sizeof(PitchFrame));
    return f;
  }

  // A frame with guard bytes behind it: a write past the record changes them in every
  // build, not only where the sanitizer watches the heap.
  static constexpr unsigned char kGuard = 0xA7;
  struct GuardedFrame {
    PitchFrame frame;
    unsigned char tail[64];
    bool tailIntact() const {
      for (unsigned char b : tail)
        if (b != kGuard) return false;
      return true;
    }
  };
  static std::unique_ptr<GuardedFrame> guardedFrame(unsigned char fill = 0x55) {
    auto f = std::make_unique<GuardedFrame>();
    std::memset(&f->frame, fill, sizeof(PitchFrame));
    std::memset(f->tail, kGuard, sizeof f->tail);
    return f;
  }

  testsupport::TempDir m_dir{"tracklens"};
};

}  // namespace lenstest
