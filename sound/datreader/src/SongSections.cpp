/*
 * Turns a song's words, sentence ends and pitch groups into two byte strings and back, with every
 * number stored as 32 bits, low byte first. The encoders write what they hold without checking it;
 * the rules are enforced in decode. It reads both sections through a bounds-checked Cursor, then
 * compares times and counts across the finished lists.
 */
#include "datreader/SongSections.h"

#include <cmath>
#include <cstring>

namespace datreader {
namespace {

constexpr size_t kMaxSentences = 1023;  // the sentence table keeps one entry for its end

// Shifting makes the byte order independent of the host: 1000 (0x3E8) is stored as E8 03 00 00.
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// m_at never passes the end, so the size minus m_at cannot wrap, and a read that fails leaves the
// position where it was. The vector is held by reference and must outlive the cursor.
class Cursor {
 public:
  explicit Cursor(const std::vector<uint8_t>& b) : m_b(b) {}
  bool u32(uint32_t& v) {
    if (m_b.size() - m_at < 4) return false;
    v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | m_b[m_at + i];
    m_at += 4;
    return true;
  }
  bool i32(int32_t& v) {
    uint32_t u = 0;
    if (!u32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool f32(float& v) {
    uint32_t u = 0;
    if (!u32(u)) return false;
    std::memcpy(&v, &u, 4);
    return true;
  }
  bool bytes(uint32_t n, std::string& out) {
    if (m_b.size() - m_at < n) return false;
    out.assign(reinterpret_cast<const char*>(m_b.data() + m_at), n);
    m_at += n;
    return true;
  }
  size_t left() const { return m_b.size() - m_at; }

 private:
  const std::vector<uint8_t>& m_b;
  size_t m_at = 0;
};

}  // namespace

std::string SongSections::encodeLyric() const {
  std::string out;
  put32(out, static_cast<uint32_t>(words.size()));
  for (const auto& w : words) {
    put32(out, static_cast<uint32_t>(w.time));
    put32(out, static_cast<uint32_t>(w.text.size()));
    out += w.text;
  }
  put32(out, static_cast<uint32_t>(sentenceEnds.size()));
  for (int32_t e : sentenceEnds) put32(out, static_cast<uint32_t>(e));
  return out;
}

std::string SongSections::encodePitch() const {
  std::string out;
  put32(out, static_cast<uint32_t>(groups.size()));
  for (const auto& g : groups) {
    put32(out, static_cast<uint32_t>(g.size()));
    for (const auto& p : g) {
      uint32_t bits = 0;
      std::memcpy(&bits, &p.value, 4);
      put32(out, static_cast<uint32_t>(p.time));
      put32(out, bits);
    }
  }
  return out;
}

// On false the object may hold part of the song, so the caller must not use it; error tells which
// rule failed.
bool SongSections::decode(const std::vector<uint8_t>& lyric, const std::vector<uint8_t>& pitch, std::string& error) {
  *this = SongSections();
  Cursor a(lyric);
  uint32_t n = 0;
  // Each count is checked against what its section can still hold before anything is kept.
  if (!a.u32(n) || n > a.left() / 8) return error = "word count beyond the lyric section", false;
  // A word takes at least 8 bytes, its time and its length, so the section's size bounds this
  // allocation.
  words.resize(n);
  for (auto& w : words) {
    uint32_t length = 0;
    if (!a.i32(w.time) || !a.u32(length) || !a.bytes(length, w.text))
      return error = "word beyond the lyric section", false;
  }
  if (!a.u32(n) || n > a.left() / 4) return error = "sentence count beyond the lyric section", false;
  sentenceEnds.resize(n);
  // The result can be ignored: the count check has made sure of 4 bytes for each entry.
  for (auto& e : sentenceEnds) a.i32(e);
  if (sentenceEnds.size() > kMaxSentences) return error = "more sentences than the sentence table holds", false;

  Cursor b(pitch);
  if (!b.u32(n) || n > b.left() / 4) return error = "group count beyond the pitch section", false;
  groups.resize(n);
  for (auto& g : groups) {
    uint32_t points = 0;
    if (!b.u32(points) || points > b.left() / 8) return error = "point count beyond the pitch section", false;
    if (points == 0) return error = "empty pitch group", false;
    g.resize(points);
    for (auto& p : g) {
      b.i32(p.time);
      b.f32(p.value);
      // The negated comparison also catches NaN.
      if (!(p.value > 0.0f) || !std::isfinite(p.value)) return error = "pitch value of 0 or below", false;
    }
  }

  for (size_t i = 1; i < words.size(); ++i)
    if (words[i].time < words[i - 1].time) return error = "word times out of order", false;
  for (size_t i = 1; i < sentenceEnds.size(); ++i)
    if (sentenceEnds[i] <= sentenceEnds[i - 1]) return error = "sentence ends out of order", false;
  // The last time carries over from group to group, so a group cannot start before the previous
  // one ended. Equal times pass.
  int32_t last = INT32_MIN;
  for (const auto& g : groups)
    for (const auto& p : g) {
      if (p.time < last) return error = "pitch times out of order", false;
      last = p.time;
    }
  // Every sentence begins with a word of its own.
  size_t w = 0;
  // With words at 1000, 1500 and 3000, the end 2000 passes two words and 4000 the third; a further
  // end of 5000 finds none left and is refused.
  for (int32_t end : sentenceEnds) {
    if (w >= words.size()) return error = "more sentence lines than words to begin them", false;
    while (w < words.size() && static_cast<uint32_t>(words[w].time) < static_cast<uint32_t>(end)) ++w;
  }
  return true;
}

}  // namespace datreader
