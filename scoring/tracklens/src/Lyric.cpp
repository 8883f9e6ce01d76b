// The lyric XML through TinyXML: "VelaLyric/lyric", its sentences and their words.
#include "Lyric.h"

#include <locale.h>
#include <stdlib.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include <tinyxml.h>

#include "basekit/CUtility.h"
#include "basekit/XmlText.h"
#include "tracklens/LyricAlphabets.h"

namespace tracklens {
namespace {

// Turns a lyric XML text into sentences of timed words. parseLyric first looks through the time
// attributes of the whole document; one Latin letter in any of them means that all times are
// scrambled, and each is then put through unscrambleTime with the caller's key, which scrambleKey
// derives from the file name. The clear texts become floats, and a word with ASCII letters or
// digits is split into single bytes that share its time. The functions keep no lyric state between
// calls.
bool hasLatinLetter(const char* s) {
  for (; s && *s; ++s)
    if ((*s >= 'A' && *s <= 'Z') || (*s >= 'a' && *s <= 'z')) return true;
  return false;
}

bool hasAsciiAlnum(const std::string& s) {
  for (char ch : s)
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
  return false;
}

// A decimal text as atof reads it, in "C" number form, as a float.
float toFloat(const std::string& text) {
  // Created once and kept for the life of the process, so the decimal point is '.' whatever locale
  // the program has set. If it cannot be created, strtod with the current locale is used.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const double d = c ? strtod_l(text.c_str(), nullptr, c) : std::strtod(text.c_str(), nullptr);
  if (std::isnan(d)) return static_cast<float>(d);
  // Converting a double beyond the float range is undefined in C++, so such values are turned into
  // infinities by hand.
  if (d > FLT_MAX) return HUGE_VALF;
  if (d < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(d);
}

std::string attr(const TiXmlElement* e, const char* name) {
  // A missing attribute becomes an empty text, which toFloat reads as 0.
  const char* v = e->Attribute(name);
  return v ? std::string(v) : std::string();
}

const TiXmlElement* lyricElement(const TiXmlDocument& doc) {
  const TiXmlElement* root = doc.RootElement();
  if (!root || std::strcmp(root->Value(), "VelaLyric") != 0) return nullptr;
  return root->FirstChildElement("lyric");
}

}  // namespace

int scrambleKey(const std::string& pathUtf8) {
  // The folder goes first, so a dot in a folder name is not taken for the extension.
  // "/songs/25.xml" gives 25 and key 3, "-25.xml" gives -3, and a title without a leading number
  // gives 0.
  const size_t slash = pathUtf8.find_last_of("/\\");
  std::string title = slash == std::string::npos ? pathUtf8 : pathUtf8.substr(slash + 1);
  const size_t dot = title.rfind('.');
  if (dot != std::string::npos) title.resize(dot);
  long v = std::strtol(title.c_str(), nullptr, 10);
  // Held to the int range before the modulo, so the key lies between -10 and 10.
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v) % 11;
}

std::string unscrambleTime(const std::string& text, int key) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // strchr would find the terminating NUL for a zero byte, so that is ruled out first.
    // Characters outside the alphabet count as position -1.
    const char* hit = text[i] ? std::strchr(kScrambledAlphabet, text[i]) : nullptr;
    const int p = hit ? static_cast<int>(hit - kScrambledAlphabet) : -1;
    // A negative key takes p - key past the end: it wraps like a position below 0.
    const int c = ((p - key) % kAlphabetSize + kAlphabetSize) % kAlphabetSize;
    // Position 2 with key 5 gives -3 and wraps to 62; position 60 with key -10 gives 70 and wraps
    // to 5. Key 0 still changes the text, as the alphabets differ in order.
    out[i] = kClearAlphabet[c];
  }
  return out;
}

bool parseLyric(const std::string& xml, int key, std::vector<LyricSentence>& out) {
  // Emptied before parsing, so a refused text leaves no sentences. Well-formed XML without the
  // lyric element returns true with none.
  out.clear();
  TiXmlDocument doc;
  if (!Co::parseXmlText(xml, doc, TIXML_ENCODING_UTF8)) return false;
  const TiXmlElement* lyric = lyricElement(doc);
  if (!lyric) return true;

  bool scrambled = false;
  for (const TiXmlElement* s = lyric->FirstChildElement(); s && !scrambled; s = s->NextSiblingElement())
    for (const TiXmlElement* w = s->FirstChildElement(); w; w = w->NextSiblingElement())
      if (hasLatinLetter(w->Attribute("b")) || hasLatinLetter(w->Attribute("e"))) {
        scrambled = true;
        break;
      }

  for (const TiXmlElement* s = lyric->FirstChildElement(); s; s = s->NextSiblingElement()) {
    LyricSentence sentence;
    for (const TiXmlElement* w = s->FirstChildElement(); w; w = w->NextSiblingElement()) {
      std::string b = attr(w, "b"), e = attr(w, "e");
      if (scrambled) {
        b = unscrambleTime(b, key);
        e = unscrambleTime(e, key);
      }
      const float begin = toFloat(b), end = toFloat(e);
      std::string ly;
      Co::CUtility::utf2mbc(attr(w, "ly").c_str(), ly);
      if (!hasAsciiAlnum(ly)) {
        sentence.starts.push_back(begin);
        sentence.ends.push_back(end);
        // At most two bytes are kept, which is one double-byte GBK character; an empty text still
        // counts as a word.
        sentence.texts.push_back(ly.substr(0, 2));
        continue;
      }
      // Letters and digits: one word per byte, the time shared out evenly.
      const float n = static_cast<float>(ly.size());
      for (size_t k = 0; k < ly.size(); ++k) {
        // "love" from 1.0 to 3.0 gives starts 1.0, 1.5, 2.0 and 2.5, and each end is the next
        // start. The size is not 0 here, since the text holds a letter or digit.
        sentence.starts.push_back(begin + static_cast<float>(k) * (end - begin) / n);
        sentence.ends.push_back(begin + static_cast<float>(k + 1) * (end - begin) / n);
        sentence.texts.push_back(ly.substr(k, 1));
      }
    }
    // Callers take the first start and the last end of a sentence, so empty ones must not get
    // through.
    if (!sentence.texts.empty()) out.push_back(std::move(sentence));
  }
  return true;
}

}  // namespace tracklens
