#pragma once
// The songs of the default content: their database fields and melodies, one lyric
// character (or syllable) per note, and the timeline the files are written from.
#include <string>
#include <vector>

namespace velacontent {

struct Note {
  int key;           // MIDI key, 0 for a rest
  int eighths;       // length in eighth notes
  const char* word;  // UTF-8; empty for a rest
};

struct Song {
  int id;
  const char* title;  // UTF-8
  const char* pinyinTitle;
  const char* singer;  // UTF-8
  const char* pinyinSinger;
  int language;    // LType
  int singerType;  // singertype
  int subType;
  int recommend;
  int tempo;  // beats per minute; an eighth note lasts whole milliseconds
  std::vector<std::vector<Note>> sentences;
};

// A note placed in song time.
struct TimedNote {
  int startMs = 0;
  int endMs = 0;
  int key = 0;
  std::string word;  // UTF-8
};

struct TimedSentence {
  std::vector<TimedNote> notes;  // no rests
  int startMs = 0;
  int endMs = 0;
};

struct Timeline {
  std::vector<TimedSentence> sentences;
  int lengthMs = 0;  // the accompaniment's length
};

constexpr int kLeadInMs = 2000;
constexpr int kTailMs = 1500;

const std::vector<Song>& defaultSongs();
// Sentences follow one another with a rest of one beat between them.
Timeline timeline(const Song& song);
// Frequency of a MIDI key, A4 = 440 Hz.
double keyHz(int key);
// The file names of a song's files: the id and the extension.
std::string songFileName(const Song& song, const char* extension);

}  // namespace velacontent
