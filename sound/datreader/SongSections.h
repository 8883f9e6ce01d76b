#pragma once
// The lyric and pitch sections of a song package, little-endian:
//   section A: u32 word count, per word {i32 time, u32 byte length, the GBK bytes},
//              then u32 sentence count and an i32 end time per sentence;
//   section B: u32 group count, per group {u32 point count, per point {i32 time, f32 value}}.
#include <cstdint>
#include <string>
#include <vector>

namespace datreader {

struct Word {
  int32_t time = 0;
  std::string text;  // GBK
};
struct Point {
  int32_t time = 0;
  float value = 0.0f;
};

struct SongSections {
  std::vector<Word> words;
  std::vector<int32_t> sentenceEnds;
  std::vector<std::vector<Point>> groups;

  std::string encodeLyric() const;
  std::string encodePitch() const;
  // Reads both sections; false with `error` set when they are cut short or inconsistent.
  bool decode(const std::vector<uint8_t>& lyric, const std::vector<uint8_t>& pitch, std::string& error);
};

}  // namespace datreader
