/*
 * Holds a small built-in song table and turns a song's notes into times. defaultSongs hands out
 * the table, and timeline walks one song's sentences, adding up note lengths counted in eighths to
 * get start and end times in milliseconds. keyHz turns the keys that timeline carries over into
 * frequencies, and songFileName names a song's files by its id. The table does not change once
 * built, so the calls need no particular order.
 */
#include "velacontent/Songs.h"

#include <cmath>

namespace velacontent {

namespace {

// Language, singer and song type values as the song library's configuration names them;
// the song window counts languages 1 to 6 and singer types 1 to 3.
enum { kMandarin = 1, kCantonese = 2, kEnglish = 3 };
enum { kMale = 1, kFemale = 2, kGroup = 3 };
enum { kPop = 0, kFolk = 1, kChildren = 2 };

// A row ends with its tempo in quarter notes a minute and its sentences, each a list of {key,
// eighths, word}. Keys count semitones as MIDI does, 60 being middle C. The tempos used here, 100,
// 120 and 125, divide 30000 exactly, so timeline loses nothing to rounding.
std::vector<Song> makeSongs() {
  return {
      {10001,
       u8"月光小河",
       "YGXH",
       u8"林晓",
       "LX",
       kMandarin,
       kFemale,
       kFolk,
       1,
       120,
       {{{64, 2, u8"月"},
         {67, 2, u8"光"},
         {69, 2, u8"照"},
         {67, 2, u8"着"},
         {64, 2, u8"小"},
         {62, 2, u8"河"},
         {60, 4, u8"流"}},
        {{62, 2, u8"河"},
         {64, 2, u8"水"},
         {67, 2, u8"轻"},
         {64, 2, u8"轻"},
         {62, 2, u8"唱"},
         {60, 2, u8"着"},
         {62, 4, u8"歌"}},
        {{64, 2, u8"风"},
         {67, 2, u8"儿"},
         {72, 2, u8"吹"},
         {69, 2, u8"过"},
         {67, 2, u8"山"},
         {64, 2, u8"岗"},
         {67, 4, u8"上"}},
        {{69, 2, u8"我"},
         {67, 2, u8"在"},
         {64, 2, u8"远"},
         {62, 2, u8"方"},
         {64, 2, u8"想"},
         {62, 2, u8"念"},
         {60, 4, u8"你"}}}},
      {10002,
       u8"晚风",
       "WF",
       u8"陈默",
       "CM",
       kMandarin,
       kMale,
       kPop,
       1,
       100,
       {{{57, 2, u8"晚"}, {60, 2, u8"风"}, {62, 3, u8"吹"}, {60, 1, u8"过"}, {57, 2, u8"街"}, {55, 4, u8"角"}},
        {{57, 2, u8"灯"}, {60, 2, u8"火"}, {64, 3, u8"一"}, {62, 1, u8"盏"}, {60, 2, u8"一"}, {62, 4, u8"盏"}},
        {{64, 2, u8"路"}, {67, 2, u8"上"}, {64, 3, u8"行"}, {62, 1, u8"人"}, {60, 2, u8"匆"}, {57, 4, u8"匆"}},
        {{60, 2, u8"只"}, {62, 2, u8"有"}, {60, 3, u8"我"}, {57, 1, u8"在"}, {55, 2, u8"等"}, {57, 4, u8"你"}}}},
      {10003,
       u8"星星的歌",
       "XXDG",
       u8"林晓",
       "LX",
       kMandarin,
       kFemale,
       kChildren,
       0,
       120,
       {{{60, 2, u8"一"},
         {60, 2, u8"闪"},
         {67, 2, u8"一"},
         {67, 2, u8"闪"},
         {69, 2, u8"亮"},
         {69, 2, u8"晶"},
         {67, 4, u8"晶"}},
        {{65, 2, u8"满"},
         {65, 2, u8"天"},
         {64, 2, u8"都"},
         {64, 2, u8"是"},
         {62, 2, u8"小"},
         {62, 2, u8"星"},
         {60, 4, u8"星"}},
        {{67, 2, u8"挂"},
         {67, 2, u8"在"},
         {65, 2, u8"天"},
         {65, 2, u8"上"},
         {64, 2, u8"放"},
         {64, 2, u8"光"},
         {62, 4, u8"明"}},
        {{60, 2, u8"好"},
         {64, 2, u8"像"},
         {67, 2, u8"许"},
         {64, 2, u8"多"},
         {62, 2, u8"小"},
         {62, 2, u8"眼"},
         {60, 4, u8"睛"}}}},
      {10004,
       "Morning Road",
       "MR",
       "Anna Lee",
       "AL",
       kEnglish,
       kFemale,
       kPop,
       0,
       125,
       {{{62, 2, "walk"}, {64, 2, "ing"}, {66, 2, "down"}, {69, 2, "the"}, {71, 4, "road"}, {69, 4, "now"}},
        {{67, 2, "morn"}, {66, 2, "ing"}, {64, 2, "sun"}, {62, 2, "is"}, {64, 4, "ris"}, {62, 4, "ing"}},
        {{62, 2, "hum"}, {66, 2, "a"}, {69, 2, "lit"}, {74, 2, "tle"}, {71, 4, "tune"}, {69, 4, "here"}},
        {{67, 2, "all"}, {66, 2, "the"}, {64, 2, "way"}, {66, 2, "back"}, {64, 4, "home"}, {62, 4, "now"}}}},
      {10005,
       u8"海边",
       "HB",
       u8"周扬",
       "ZY",
       kCantonese,
       kMale,
       kPop,
       1,
       100,
       {{{55, 2, u8"海"}, {59, 2, u8"浪"}, {62, 4, u8"拍"}, {60, 2, u8"着"}, {59, 2, u8"沙"}, {57, 4, u8"滩"}},
        {{55, 2, u8"白"}, {57, 2, u8"帆"}, {59, 4, u8"飘"}, {62, 2, u8"在"}, {64, 2, u8"天"}, {62, 4, u8"边"}},
        {{64, 2, u8"我"}, {62, 2, u8"们"}, {59, 4, u8"手"}, {57, 2, u8"牵"}, {55, 2, u8"着"}, {57, 4, u8"手"}},
        {{59, 2, u8"一"}, {62, 2, u8"起"}, {60, 4, u8"看"}, {59, 2, u8"日"}, {57, 2, u8"落"}, {55, 4, u8"圆"}}}},
  };
}

}  // namespace

const std::vector<Song>& defaultSongs() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<Song> songs = makeSongs();
  return songs;
}

Timeline timeline(const Song& song) {
  Timeline t;
  // A quarter lasts 60000 / tempo ms and an eighth half of that: 250 ms at tempo 120, 300 ms at
  // 100. The division is in whole milliseconds, and the tempo must not be 0.
  const int eighthMs = 30000 / song.tempo;
  int at = kLeadInMs;
  for (const std::vector<Note>& notes : song.sentences) {
    TimedSentence s;
    s.startMs = at;
    for (const Note& n : notes) {
      const int end = at + n.eighths * eighthMs;
      // A key of 0 or less is a rest: it moves the time on but leaves no timed note.
      if (n.key > 0) s.notes.push_back({at, end, n.key, n.word});
      at = end;
    }
    s.endMs = at;
    t.sentences.push_back(s);
    // Two eighths of silence follow a sentence. Song 10001 has sentences of 16 eighths, 4000 ms,
    // so they start 4500 ms apart. The last sentence gets the gap too, ahead of the tail.
    at += 2 * eighthMs;
  }
  t.lengthMs = at + kTailMs;
  return t;
}

// Equal temperament from A at key 69: key 57 gives 220 Hz and key 81 gives 880 Hz.
double keyHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// The extension brings its own dot: song 10001 with ".dat" gives "10001.dat".
std::string songFileName(const Song& song, const char* extension) { return std::to_string(song.id) + extension; }

}  // namespace velacontent
