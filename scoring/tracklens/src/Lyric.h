#pragma once
// The lyric XML: sentences of words with start, end and text.
#include <string>
#include <vector>

namespace tracklens {

// Start and end of a sentinel sentence, seconds (2^31).
constexpr float kSentinelTime = 2147483648.0f;

struct LyricSentence {
  std::vector<float> starts;       // seconds
  std::vector<float> ends;         // seconds
  std::vector<std::string> texts;  // GBK
};

// The key of scrambled times: the file title (no folder, no extension) read as atoi
// reads it, modulo 11 (negative for a negative title).
int scrambleKey(const std::string& pathUtf8);

// One scrambled time text in clear, character by character.
std::string unscrambleTime(const std::string& text, int key);

// Reads the sentences of a lyric text in order (sentences without words left out).
// False when the text is not well-formed XML.
bool parseLyric(const std::string& xml, int key, std::vector<LyricSentence>& out);

}  // namespace tracklens
