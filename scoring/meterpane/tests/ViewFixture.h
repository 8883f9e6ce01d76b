#pragma once
// Frames, songs and grade records for the grade view's tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "scoring/IGradeView.h"

namespace meterpane_test {

struct Rgb {
  int r, g, b;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The solid colours the painter gives the test pictures (miss ... ScoreBar).
const Rgb kSolid[8] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0},
                       {0, 255, 255}, {255, 0, 255}, {255, 128, 0}, {0, 128, 255}};

// c drawn with alpha a over the background.
inline Rgb over(const Rgb& bg, const Rgb& c, double a) {
  return {int(std::lround(bg.r + (c.r - bg.r) * a)), int(std::lround(bg.g + (c.g - bg.g) * a)),
          int(std::lround(bg.b + (c.b - bg.b) * a))};
}

inline bool near(const Rgb& a, const Rgb& b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A frame of blue-green-red rows, bottom row first, as callers pass them.
struct Frame {
  Frame(int width, int height, Rgb fill = {0, 0, 0}) : bytes(size_t(width) * height * 3) {
    image.width = width;
    image.height = height;
    image.size = int32_t(bytes.size());
    image.data = bytes.data();
    if (fill.r || fill.g || fill.b)
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) set(x, y, fill);
  }
  Frame(const Frame& other) : bytes(other.bytes), image(other.image) { image.data = bytes.data(); }
  Frame& operator=(const Frame&) = delete;
  // x from the left, y from the top.
  uint8_t* at(int x, int y) { return bytes.data() + (size_t(image.height - 1 - y) * image.width + x) * 3; }
  Rgb pixel(int x, int y) {
    const uint8_t* p = at(x, y);
    return {p[2], p[1], p[0]};
  }
  Rgb pixel(double x, double y) { return pixel(int(x), int(y)); }
  void set(int x, int y, const Rgb& c) {
    uint8_t* p = at(x, y);
    p[0] = uint8_t(c.b);
    p[1] = uint8_t(c.g);
    p[2] = uint8_t(c.r);
  }
  std::vector<uint8_t> bytes;
  _tGradeViewImage image{};
};

// A song record that owns what it points to.
class SongBuilder {
 public:
  struct Word {
    int begin, end;
    std::wstring text;
  };
  struct Sentence {
    int begin, end;
    std::vector<Word> words;
    std::vector<_tAvNote> notes;
  };

  SongBuilder& range(float pitchMax, float pitchMin) {
    m_max = pitchMax;
    m_min = pitchMin;
    return *this;
  }
  SongBuilder& duration(int ms) {
    m_duration = ms;
    return *this;
  }
  SongBuilder& sentence(int begin, int end, std::vector<Word> words = {}, std::vector<_tAvNote> notes = {}) {
    m_sentences.push_back(Sentence{begin, end, std::move(words), std::move(notes)});
    return *this;
  }

  const _tSongInfo* build() {
    m_words.assign(m_sentences.size(), {});
    m_texts.clear();
    m_records.assign(m_sentences.size(), _tAvSentence{});
    for (size_t k = 0; k < m_sentences.size(); ++k) {
      Sentence& s = m_sentences[k];
      for (Word& w : s.words) {
        m_texts.push_back(std::make_unique<std::wstring>(w.text));
        m_words[k].push_back(_tAvWord{w.begin, w.end, m_texts.back()->data(), int32_t(w.text.size())});
      }
      m_records[k] = _tAvSentence{
          s.begin, s.end, m_words[k].data(), int32_t(m_words[k].size()), s.notes.data(), int32_t(s.notes.size())};
    }
    m_info = _tSongInfo{m_max, m_min, 0, 0, m_duration, m_records.data(), int32_t(m_records.size())};
    return &m_info;
  }

 private:
  float m_max = 60, m_min = 40;
  int m_duration = 0;
  std::vector<Sentence> m_sentences;
  std::vector<std::vector<_tAvWord>> m_words;
  std::vector<std::unique_ptr<std::wstring>> m_texts;
  std::vector<_tAvSentence> m_records;
  _tSongInfo m_info{};
};

// A grade record: no sentence score unless one is given.
inline _tAvGradeRecord grade(uint32_t time, int sentence, float sentenceScore = -1.0f, float accumulated = -1.0f,
                             float pitch = 50.0f) {
  _tAvGradeRecord g{};
  g.gradedTime = int32_t(time);
  g.pitch = pitch;
  g.sentenceIndex = sentence;
  g.realTimeScore = -1.0f;
  g.sentenceAccScore = accumulated;
  g.sentencePartIndex = sentence;
  g.sentenceScore = sentenceScore;
  g.comboFactor = 1.0f;
  return g;
}

}  // namespace meterpane_test
