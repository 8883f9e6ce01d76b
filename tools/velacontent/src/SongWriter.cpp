/*
 * Produces the files of one song from its timeline: melody, pitch track, package, lyric text and
 * accompaniment. The MIDI file comes first because the pitch track is computed from it and the
 * package contains its bytes. The other parts are made from the same timeline, which keeps words,
 * notes and sound in step. Files written before a failure stay on disk.
 */
#include "velacontent/SongWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "oskit/Text.h"
#include "songpack/testing/PackageWriter.h"
#include "tunejudge/Features.h"
#include "velacontent/Files.h"
#include "velacontent/MidiWriter.h"
#include "velacontent/Synth.h"

namespace velacontent {

namespace {

constexpr int kVelocity = 100;

// Puts the low byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
void le32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void leFloat(std::string& out, float f) {
  uint32_t v;
  // Copies the bits unchanged, so the float is stored by its representation and not rounded to an
  // integer.
  std::memcpy(&v, &f, sizeof v);
  le32(out, v);
}

// Expects zero or more: 61005 ms becomes "61.005", the padding keeping the zeros after the point.
std::string seconds(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%03d", ms / 1000, ms % 1000);
  return text;
}

}  // namespace

// Layout: the word count, then start, byte length and text for each word, then the sentence count
// and the end of each sentence.
std::string lyricSection(const Timeline& t) {
  // Words gather in a string of their own because their count, known only after the loop, has to
  // stand in front.
  std::string words, out;
  uint32_t count = 0;
  for (const TimedSentence& s : t.sentences)
    for (const TimedNote& n : s.notes) {
      const std::string gbk = Os::utf8ToGbk(n.word);
      le32(words, static_cast<uint32_t>(n.startMs));
      // The length counts GBK bytes, not characters, so it must be taken after the conversion.
      le32(words, static_cast<uint32_t>(gbk.size()));
      words += gbk;
      ++count;
    }
  le32(out, count);
  out += words;
  le32(out, static_cast<uint32_t>(t.sentences.size()));
  for (const TimedSentence& s : t.sentences) le32(out, static_cast<uint32_t>(s.endMs));
  return out;
}

std::string pitchSection(const Timeline& t) {
  std::string out;
  le32(out, static_cast<uint32_t>(t.sentences.size()));
  for (const TimedSentence& s : t.sentences) {
    // Each note gives two points, its start and its end at the same pitch, so three notes announce
    // six.
    le32(out, static_cast<uint32_t>(2 * s.notes.size()));
    for (const TimedNote& n : s.notes) {
      const float hz = static_cast<float>(keyHz(n.key));
      le32(out, static_cast<uint32_t>(n.startMs));
      leFloat(out, hz);
      le32(out, static_cast<uint32_t>(n.endMs));
      leFloat(out, hz);
    }
  }
  return out;
}

std::string lyricXml(const Song& song, const Timeline& t) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VelaLyric>\n  <SongInfo>\n";
  x += "    <name va=\"" + xmlAttribute(song.title) + "\"/>\n";
  x += "    <singer va=\"" + xmlAttribute(song.singer) + "\"/>\n  </SongInfo>\n  <lyric>\n";
  for (const TimedSentence& s : t.sentences) {
    x += "    <s>\n";
    for (const TimedNote& n : s.notes)
      x += "      <w b=\"" + seconds(n.startMs) + "\" e=\"" + seconds(n.endMs) + "\" ly=\"" + xmlAttribute(n.word) +
           "\"/>\n";
    x += "    </s>\n";
  }
  return x + "  </lyric>\n</VelaLyric>\n";
}

bool writeSongFiles(const Song& song, const std::string& folder, std::string& error) {
  const Timeline t = timeline(song);
  const std::string base = folder + "/";
  const std::string mid = base + songFileName(song, ".mid");

  MidiWriter midi(song.tempo);
  for (const TimedSentence& s : t.sentences)
    for (const TimedNote& n : s.notes) midi.note(n.startMs, n.endMs, n.key, kVelocity);
  if (!midi.save(mid)) {
    error = "cannot write " + mid;
    return false;
  }

  // The engine's own reading of the melody, written as its pitch-track file.
  SongOrigFeature reference;
  // Both calls report success with 1, unlike the writers here that return true. A melody in which
  // no pitch is found counts as a failure.
  if (tj::loadOrigFeatures(Os::utf8ToGbk(mid), reference) != 1 || reference.pitch.empty() ||
      tj::writeFtoFile(Os::utf8ToGbk(mid), reference) != 1) {
    error = "cannot make the pitch track of " + mid;
    return false;
  }

  songpacktest::SongPackage package;
  package.sectionA = lyricSection(t);
  package.sectionB = pitchSection(t);
  // The third section is the MIDI file exactly as saved, so it is read back and not built again.
  if (!readFile(mid, package.sectionC)) {
    error = "cannot read " + mid;
    return false;
  }
  const struct {
    const char* extension;
    std::string bytes;
  } files[] = {{".dat", songpacktest::markedContainer(package.decoded())}, {".xml", lyricXml(song, t)}};
  for (const auto& f : files)
    if (!writeFile(base + songFileName(song, f.extension), f.bytes)) {
      error = "cannot write " + base + songFileName(song, f.extension);
      return false;
    }
  if (!writeWave(base + songFileName(song, ".wav"), accompaniment(t, kAccompanimentRate), kAccompanimentRate)) {
    error = "cannot write " + base + songFileName(song, ".wav");
    return false;
  }
  return true;
}

}  // namespace velacontent
