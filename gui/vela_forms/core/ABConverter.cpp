/*
 * Reduces GBK text to one byte per character: bytes 0x20 to 0x7D are kept, with A to Z lowered,
 * and other bytes are read in pairs and replaced by a pinyin initial. convert walks the text and
 * passes each pair to initialOf, which tries the ranges, then the single characters, and answers
 * '?' if neither has the code. No state is kept between calls.
 */
#include "vela_forms/core/ABConverter.h"

#include <cstddef>

namespace {

// Both ends are inclusive. There is no row for i, u or v, since no pinyin syllable starts with
// them.
const struct {
  char initial;
  unsigned from, to;
} kRanges[] = {
    {'a', 0xB0A1, 0xB0C4}, {'b', 0xB0C5, 0xB2C0}, {'c', 0xB2C1, 0xB4ED}, {'d', 0xB4EE, 0xB6E9}, {'e', 0xB6EA, 0xB7A1},
    {'f', 0xB7A2, 0xB8C0}, {'g', 0xB8C1, 0xB9FD}, {'h', 0xB9FE, 0xBBF6}, {'j', 0xBBF7, 0xBFA5}, {'k', 0xBFA6, 0xC0AB},
    {'l', 0xC0AC, 0xC2E7}, {'m', 0xC2E8, 0xC4C2}, {'n', 0xC4C3, 0xC5B5}, {'o', 0xC5B6, 0xC5BD}, {'p', 0xC5BE, 0xC6D9},
    {'q', 0xC6DA, 0xC8BA}, {'r', 0xC8BB, 0xC8F5}, {'s', 0xC8F6, 0xCBF0}, {'t', 0xCBFA, 0xCDD9}, {'w', 0xCDDA, 0xCEF3},
    {'x', 0xCEF4, 0xD188}, {'y', 0xD1B9, 0xD4D0}, {'z', 0xD4D1, 0xD7F9},
};

// Characters the ranges miss, as their GBK bytes.
const struct {
  const char* character;
  char initial;
} kSingles[] = {
    {"飚", 'b'}, {"浒", 'h'}, {"崛", 'j'}, {"雳", 'l'}, {"靓", 'l'}, {"蚯", 'q'}, {"蚓", 'q'},
    {"衢", 'q'}, {"索", 's'}, {"豚", 't'}, {"炫", 'x'}, {"血", 'x'}, {"讯", 'x'}, {"寻", 'x'},
    {"迅", 'x'}, {"枭", 'x'}, {"学", 'x'}, {"雪", 'x'}, {"弈", 'y'},
};

}  // namespace

CABConverter::~CABConverter() = default;

char CABConverter::initialOf(unsigned code) {
  for (const auto& range : kRanges) {
    if (code >= range.from && code <= range.to) return range.initial;
  }
  for (const auto& single : kSingles) {
    const unsigned bytes =
        static_cast<unsigned char>(single.character[0]) * 256u + static_cast<unsigned char>(single.character[1]);
    if (bytes == code) return single.initial;
  }
  return '?';
}

void CABConverter::convert(const char* text, char* out) const {
  // A null text still produces an empty string.
  if (!out) return;
  size_t o = 0;
  if (text) {
    for (size_t i = 0; text[i];) {
      const unsigned char lead = static_cast<unsigned char>(text[i]);
      if (lead >= 0x20 && lead <= 0x7D) {
        out[o++] = lead >= 'A' && lead <= 'Z' ? static_cast<char>(lead - 'A' + 'a') : static_cast<char>(lead);
        ++i;
        continue;
      }
      // A lone lead byte pairs with the terminator, which ends the walk.
      const unsigned char trail = static_cast<unsigned char>(text[i + 1]);
      // The lead byte is the high half: 0xB0 and 0xA1 make 0xB0A1, the first code of 'a'.
      out[o++] = initialOf(lead * 256u + trail);
      // Stepping two bytes without a trail byte would jump over the terminator.
      i += trail ? 2 : 1;
    }
  }
  out[o] = 0;
}
