// The offline tools: the alignment search, the folder walks and the batch comparisons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <utility>

#include "MidiFixtures.h"
#include "TestSupport.h"
#include "oskit/Text.h"
#include "songpack/testing/PackageWriter.h"
#include "tunejudge/Batch.h"
#include "tunejudge/Compare.h"
#include "tunejudge/Engine.h"
#include "tunejudge/Features.h"

using namespace tjtest;
using namespace songpacktest;

namespace {

// A MIDI-kind reference of a few notes with rests, and a take of the same notes a little late.
struct Pair {
  SongOrigFeature ref;
  SongSingFeature take;
  // 120 frames in which each note sounds for 20 frames and rests for 10, with 1.0 as no pitch. The
  // take has 6 silent frames in front, so it is 126 frames long, and delaying the reference brings
  // the two closer.
  Pair() {
    ref.kind = 1;
    const float notes[] = {220.0f, 262.0f, 294.0f, 330.0f};
    for (int i = 0; i < 120; ++i) {
      const float hz = (i / 10) % 3 == 2 ? 1.0f : notes[(i / 30) % 4];
      ref.pitch.push_back(hz);
      ref.corePitch.push_back(hz);
      ref.energy.push_back(hz > 1.0f ? 10000.0f : 0.0f);
    }
    ref.onsetPitch = ref.pitch;
    ref.energyCopy = ref.energy;
    take.pitch.assign(6, 1.0f);
    take.pitch.insert(take.pitch.end(), ref.pitch.begin(), ref.pitch.end());
    take.pitchCopy = take.pitch;
    for (float hz : take.pitch) take.energy.push_back(hz > 1.0f ? 5000.0f : 0.0f);
    take.energyCopy = take.energy;
  }
};

// Exact equality can be asked for, since both sides run the same comparison on the same tracks;
// nSampleShift is left out.
void expectSameDiff(const SongDiff& a, const SongDiff& b) {
  EXPECT_EQ(a.dDiff, b.dDiff);
  EXPECT_EQ(a.dVolDif, b.dVolDif);
  EXPECT_EQ(a.dKeyDif, b.dKeyDif);
  EXPECT_EQ(a.dPitDif, b.dPitDif);
  EXPECT_EQ(a.dTempDif, b.dTempDif);
  EXPECT_EQ(a.dTimbDif, b.dTimbDif);
}

std::vector<float> delayed(std::vector<float> v, int frames) {
  // 1.0 is the no-pitch value, so the delay reads as silence. The track grows by the delay instead
  // of losing its end.
  v.insert(v.begin(), static_cast<size_t>(frames), 1.0f);
  return v;
}

TEST(MoveEvaluate, ThirteenShiftsAndTheBestShownScore) {
  TempDir tmp;
  // Four records with distinct targets, so shifts with different diffs can reach different shown
  // scores; a single record would give its own targets to each of them.
  writeText(tmp.file("trainData.dat"),
            "diff 1 volDif 0 keyDif 0 pitDif 0 tempDif 0 timbDif 0 diff 1 bril 900 char 900 Fina 900 near\n"
            "diff 1 volDif 0.5 keyDif 2 pitDif 3 tempDif 0.5 timbDif 0.5 diff 1 bril 300 char 300 Fina 300 far\n"
            "diff 1 volDif 1 keyDif 4 pitDif 6 tempDif 1 timbDif 1 diff 1 bril 100 char 100 Fina 100 farther\n"
            "diff 1 volDif 0.2 keyDif 1 pitDif 1 tempDif 0.2 timbDif 0.2 diff 1 bril 700 char 700 Fina 700 mid");
  EvalParams p = defaultParams(tmp.path() + "/");
  ASSERT_EQ(TJE_Init(&p), 1);
  const Pair pair;

  SongDiff diffs[13];
  ShowScore shows[13];
  SongDiff diff;
  ShowScore show;
  int count = -1;
  // The last arguments are the step of 2 frames, 2 reference delays and 10 take delays; the
  // undelayed pair comes on top, so there are 2 + 10 + 1 = 13 entries.
  ASSERT_EQ(tj::moveEvaluate(pair.ref, pair.take, diff, show, diffs, shows, count, 2, 2, 10), 1);
  ASSERT_EQ(count, 13);

  // Reference delays of 2 and 4 frames, then take delays of 0 to 20 frames.
  for (int k = 0; k < 13; ++k) {
    SCOPED_TRACE(k);
    SongOrigFeature ref = pair.ref;
    SongSingFeature take = pair.take;
    // Entry 1 delays the reference by 2 * 2 = 4 frames, entry 2 is the undelayed pair and entry 12
    // delays the take by 2 * 10 = 20. The energy tracks are not delayed.
    if (k < 2) {
      ref.pitch = delayed(ref.pitch, 2 * (k + 1));
      ref.corePitch = delayed(ref.corePitch, 2 * (k + 1));
    } else {
      take.pitch = delayed(take.pitch, 2 * (k - 2));
      take.pitchCopy = delayed(take.pitchCopy, 2 * (k - 2));
    }
    SongDiff expected;
    tj::compareWithMidiReference(ref, take, expected);
    expectSameDiff(diffs[k], expected);
  }

  int best = 0;
  for (int k = 1; k < 13; ++k)
    if (shows[k].dFina > shows[best].dFina) best = k;
  // A positive best is needed here, since without one moveEvaluate answers with the first entry.
  ASSERT_GT(shows[best].dFina, 0.0);
  EXPECT_EQ(show.dFina, shows[best].dFina);
  expectSameDiff(diff, diffs[best]);
  // If the scores were all equal, entry 0 would be the best by default and the checks above would
  // prove little.
  bool distinct = false;
  for (int k = 1; k < 13; ++k) distinct = distinct || shows[k].dFina != shows[0].dFina;
  EXPECT_TRUE(distinct) << "the shifts give different shown scores";
}

TEST(MoveEvaluate, WithoutAPositiveShownScoreTheFirstEntry) {
  initEngine();  // no training records: every shown score stays 0
  const Pair pair;
  SongDiff diffs[4];
  ShowScore shows[4];
  SongDiff diff;
  ShowScore show;
  int count = 0;
  ASSERT_EQ(tj::moveEvaluate(pair.ref, pair.take, diff, show, diffs, shows, count, 3, 1, 2), 1);
  ASSERT_EQ(count, 4);
  // Entry 0 is the reference delayed by 3 frames, not the undelayed pair, which is entry 1.
  expectSameDiff(diff, diffs[0]);
  EXPECT_EQ(show.dFina, 0.0);

  TJE_GetSongOrigFeature()->kind = 7;  // no comparison for other kinds
  int n = 0;
  SongDiff kept;
  // A marker value: with no comparison run, it must come back in the entries.
  kept.dPitDif = 42.0;
  EXPECT_EQ(TJE_MoveEvaluate(&kept, &show, diffs, shows, &n, 2, 1, 1), 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(diffs[2].dPitDif, 42.0) << "the diff out keeps its content";
  EXPECT_EQ(TJE_MoveEvaluate(nullptr, &show, diffs, shows, &n, 2, 1, 1), 0);
}

}  // namespace

namespace {

// The number must stand between _d and a further underscore, so song_d250.wav gives 0. The search
// covers the whole path and takes the first hit, which is why the folder's 120 wins over the
// name's 30.
TEST(BatchTools, StartTimeDifferenceInTheName) {
  struct Case {
    const char* path;
    int ms;
  } cases[] = {{"/songs/song_d250_1.wav", 250}, {"/songs/song_1.wav", 0},    {"/a_d120_/b_d30_.wav", 120},
               {"/songs/song_d250.wav", 0},     {"/songs/song_dx_1.wav", 0}, {"/songs/song_d_1.wav", 0}};
  for (const Case& c : cases) EXPECT_EQ(tj::startTimeDiffFromName(c.path), c.ms) << c.path;
}

// The first part of a pattern must start the name and the last must end it; parts between must
// follow in order without overlap. So ab, b, .wav refuses ab.wav, whose one b is used up, and
// takes abb.wav. An empty first part leaves the start open, and a single part must equal the whole
// name.
TEST(BatchTools, NamePatterns) {
  const tj::NamePattern waves = {"", ".wav"};
  const tj::NamePattern singer = {"", "原唱", ".wav"};
  struct Case {
    std::string name;
    tj::NamePattern pattern;
    bool match;
  } cases[] = {
      {"take.wav", waves, true},
      {"TAKE.WAV", waves, true},
      {".wav", waves, true},
      {"take.wav.txt", waves, false},
      {"wav", waves, false},
      {"a原唱.wav", singer, true},
      {"原唱.wav", singer, true},
      {"a原唱b.WAV", singer, true},
      {"a原唱.mid", singer, false},
      {"a唱原.wav", singer, false},
      // The bytes of "原唱" straddling other characters are no match.
      {"\x81\xD4\xAD\xB3\xAA\xA1.wav", singer, false},
      // Letters fold only as single bytes: 0x81 0x41 and 0x81 0x61 are two characters.
      {"\x81\x41.wav", {"\x81\x61.wav"}, false},
      {"Song.WAV", {"song.wav"}, true},
      {"song.wav", {"song"}, false},
      {"月亮代表_1.wav", {"", "月亮代", ".wav"}, true},
      {"月亮.wav", {"", "月亮代", ".wav"}, false},
      {"ab.wav", {"ab", "b", ".wav"}, false},
      {"abb.wav", {"ab", "b", ".wav"}, true},
      {"a.x.y.wav", {"a", ".", ".", ".wav"}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(tj::matchesPattern(c.name, c.pattern), c.match) << Os::gbkToUtf8(c.name);

  // The limit counts bytes, and a Chinese character takes two, so 6 bytes hold three of them.
  // After a leading letter two fit in 5 bytes and a third would reach 7, so it is dropped.
  EXPECT_EQ(tj::gbkPrefix("月亮代表我的心", 6), "月亮代");
  EXPECT_EQ(tj::gbkPrefix("a月亮代表", 6), "a月亮") << "no character cut in two";
  EXPECT_EQ(tj::gbkPrefix("song", 6), "song");
  EXPECT_EQ(tj::gbkPrefix("mysong_x", 6), "mysong");
}

TEST(BatchTools, PitchTrackFilesBesideTheMidiFiles) {
  TempDir tmp;
  MidiFile one;
  one.note(0, 0, 500, 60, 100);
  one.save(tmp.file("one.mid"));
  MidiFile two;
  two.note(0, 200, 900, 67, 80).note(0, 900, 1300, 69, 127);
  // An upper-case extension must be found too, and the track file keeps the stem as written.
  two.save(tmp.file("TWO.MID"));
  writeText(tmp.file("notes.txt"), "not a melody");
  std::filesystem::create_directory(tmp.file("folder.mid"));

  ASSERT_EQ(TJE_BatchFTOExtraction(tmp.path()), 1) << "the folder without its trailing '/'";
  for (const char* name : {"one", "TWO"}) {
    SCOPED_TRACE(name);
    const std::string mid = tmp.file(std::string(name) + (name[0] == 'o' ? ".mid" : ".MID"));
    SongOrigFeature fromMidi, fromFto;
    ASSERT_EQ(tj::loadMidiOrPackage(mid, fromMidi), 1);
    ASSERT_EQ(tj::readFtoFile(tmp.file(std::string(name) + ".fto"), fromFto), 1);
    EXPECT_EQ(fromFto.kind, 1);
    EXPECT_FALSE(fromFto.pitch.empty());
    // The file keeps 6 significant digits.
    auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
      if (a.size() != b.size()) return false;
      // Rounding to six digits moves a value by at most 5e-6 of itself, half the tolerance; a zero
      // must match exactly.
      for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5f * std::fabs(b[i])) return false;
      return true;
    };
    EXPECT_TRUE(same(fromFto.pitch, fromMidi.pitch));
    EXPECT_TRUE(same(fromFto.onsetPitch, fromMidi.onsetPitch));
    EXPECT_TRUE(same(fromFto.corePitch, fromMidi.corePitch));
    EXPECT_TRUE(same(fromFto.energy, fromMidi.energy));
    EXPECT_EQ(fromFto.startTimeDiff, fromMidi.startTimeDiff);
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.file("folder.fto")));
  EXPECT_FALSE(std::filesystem::exists(tmp.file("notes.fto")));
  EXPECT_EQ(TJE_BatchFTOExtraction(tmp.file("missing")), 1);
}

}  // namespace

namespace {

// Key 69 is 440 Hz and 12 keys double it, so key 60 gives 261.63 Hz.
double noteHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// A 16-bit mono WAV of sine tones, one per entry of hz (0: silence), each `ms` long.
std::string toneWave(const std::vector<double>& hz, int ms) {
  WavBytes wav;
  wav.byteRate = 22050;
  wav.blockAlign = 2;
  std::vector<int> samples;
  // The phase runs on from one tone to the next, so a change of tone makes no jump in the wave.
  double phase = 0.0;
  for (double f : hz) {
    // Integer division drops the half sample: 500 ms are 5512 samples.
    for (int i = 0; i < 11025 * ms / 1000; ++i) {
      phase += 2.0 * M_PI * f / 11025.0;
      samples.push_back(f > 0 ? static_cast<int>(std::lround(3000.0 * std::sin(phase))) : 0);
    }
  }
  wav.data = pcm16(samples);
  return wav.bytes();
}

// A song package whose MIDI section plays the keys one after another, 500 ms each.
std::string packageOf(const TempDir& tmp, const std::vector<int>& keys) {
  // The scratch path lies outside the song folders, so the batch tools do not meet it as a melody.
  MidiFile melody;
  for (size_t i = 0; i < keys.size(); ++i)
    melody.note(0, static_cast<int>(500 * i), static_cast<int>(500 * (i + 1)), keys[i], 100);
  SongPackage package;
  package.sectionC = melody.bytes(tmp.file("scratch.mid"));
  return markedContainer(package.decoded());
}

// The take a singer would give of those keys.
std::string takeOf(const std::vector<int>& keys) {
  std::vector<double> hz;
  for (int k : keys) hz.push_back(noteHz(k));
  // 500 ms a key, as in packageOf, so take and melody line up.
  return toneWave(hz, 500);
}

// A file of the folder, named in GBK, written under its UTF-8 name.
void put(const std::string& folder, const std::string& nameGbk, const std::string& bytes) {
  writeText(folder + "/" + Os::gbkToUtf8(nameGbk), bytes);
}

// Each test starts from an engine with one training record, so the shown scores of the batch tools
// come out near that record's 900.
class BatchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Written before TJE_Init, which loads the records from this folder.
    writeText(m_tmp.file("trainData.dat"),
              "diff 1 volDif 0 keyDif 0 pitDif 0 tempDif 0 timbDif 0 diff 1 bril 900 char 900 Fina 900 near");
    EvalParams p = defaultParams(m_tmp.path() + "/");
    ASSERT_EQ(TJE_Init(&p), 1);
  }
  std::string folder(const std::string& name) const {
    const std::string f = m_tmp.file(name);
    std::filesystem::create_directory(f);
    return f;
  }
  TempDir m_tmp;
};

// The mean keys are 63.67 and 70.67. Seven half tones at 6.02 / 12 levels each make about 3.5,
// which the key limits of 1.0 and 3.0 in the next test tell apart.
const std::vector<int> kMoon = {60, 64, 67};
const std::vector<int> kSun = {72, 71, 69};

// A take belongs to a package when its name holds the first 6 bytes of the title, here 月亮代 or 月亮之.
// That is why 月亮代表_d250_1 goes with the longer title although it does not hold all of it.
TEST_F(BatchFolder, PackagesAgainstTheirTakes) {
  const std::string songs = folder("songs");
  put(songs, "月亮代表我的心.dat", packageOf(m_tmp, kMoon));
  put(songs, "月亮之上.dat", packageOf(m_tmp, kSun));
  put(songs, "月亮代表_d250_1.wav", takeOf(kMoon));
  put(songs, "月亮代表我的心原唱.wav", takeOf(kMoon));
  put(songs, "月亮之上_1.wav", takeOf(kSun));
  put(songs, "月亮之上_2.wav", takeOf(kMoon));  // the other song's melody
  // Shares only "月亮" with the titles: the first 6 bytes of a GBK title are three characters.
  put(songs, "月亮.wav", takeOf(kMoon));

  ASSERT_EQ(TJE_BatchProcessMid(songs), 1);
  // Each package is followed by its takes; the recording marked 原唱 and 月亮.wav are absent.
  const std::string listing =
      "pitchs01 月亮代表我的心\npitchs01 月亮代表_d250_1\npitchs01 月亮之上\npitchs01 月亮之上_1\npitchs01 "
      "月亮之上_2\n";
  EXPECT_EQ(readText(songs + "/filename.txt"), listing);
  std::vector<TrainRecord> records;
  ASSERT_EQ(tj::readTrainData(songs + "/BatchCompare.txt", records), 1);
  ASSERT_EQ(records.size(), 3u) << "the singer's own recording is not compared";
  EXPECT_EQ(records[0].strName, "月亮代表_d250_1");
  EXPECT_EQ(records[1].strName, "月亮之上_1");
  EXPECT_EQ(records[2].strName, "月亮之上_2");
  for (const TrainRecord& r : records) EXPECT_NEAR(r.dFina, 900.0, 1e-3) << Os::gbkToUtf8(r.strName);
  // Each take against its own song's melody: the take of the other melody is far off in key.
  EXPECT_LT(records[0].dKeyDif, 1.0);
  EXPECT_LT(records[1].dKeyDif, 1.0);
  EXPECT_GT(records[2].dKeyDif, 3.0);

  ASSERT_EQ(TJE_BatchProcessMid(songs + "/"), 1);
  EXPECT_EQ(readText(songs + "/filename.txt"), listing) << "the listing starts afresh";
}

TEST_F(BatchFolder, StartTimeDifferenceFromTheTake) {
  struct Case {
    const char* take;
    int ms;
  } cases[] = {{"song_d250_1.wav", 250}, {"song_1.wav", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.take);
    // A folder for each case, so the take of one does not enter the other.
    const std::string songs = folder(std::string("for_") + c.take);
    put(songs, "song.dat", packageOf(m_tmp, kMoon));
    put(songs, c.take, takeOf(kMoon));
    // A value neither case expects, so the 0 of the second case proves that the tool wrote it.
    TJE_SetglStartTimeDiff(999);
    ASSERT_EQ(TJE_BatchProcessMid(songs), 1);
    EXPECT_EQ(TJE_GetglStartTimeDiff(), c.ms);
  }
}

TEST_F(BatchFolder, WithoutPackagesOrWithABrokenTake) {
  const std::string empty = folder("empty");
  // A take without a package has nothing to be compared with, so the result file is made but stays
  // empty.
  put(empty, "take.wav", takeOf(kMoon));
  EXPECT_EQ(TJE_BatchProcessMid(empty), 1);
  EXPECT_TRUE(std::filesystem::exists(empty + "/BatchCompare.txt"));
  EXPECT_EQ(readText(empty + "/BatchCompare.txt"), "");

  const std::string broken = folder("broken");
  put(broken, "song.dat", packageOf(m_tmp, kMoon));
  // Too short to parse: after RIFF the size takes four bytes, and the 3 left cannot hold the
  // 8-byte tag. The name starts with the title, so the take is picked up.
  put(broken, "song_2.wav", "RIFF broken");
  EXPECT_EQ(TJE_BatchProcessMid(broken), 0) << "a broken take ends the tool";
  put(broken, "x.wav", "RIFF broken");
  EXPECT_EQ(TJE_BatchProcess(broken, 0), 0);
}

// Each recording marked 原唱 serves as reference for every .wav file of the folder, itself included:
// 2 references by 3 takes give 6 rows, ordered by reference.
TEST_F(BatchFolder, ReferenceSingerAgainstEveryRecording) {
  const std::string takes = folder("takes");
  put(takes, "a原唱.wav", toneWave({220.0, 261.63}, 500));
  put(takes, "b原唱.wav", toneWave({246.94, 293.66}, 500));
  put(takes, "c.wav", toneWave({330.0, 0.0}, 500));
  put(takes, "notes.txt", "not a take");
  ASSERT_EQ(TJE_BatchProcess(takes, 0), 1);
  // The names hold blanks, so the file is read line by line (the training-data reader
  // takes a name as one word).
  std::istringstream lines(readText(takes + "/BatchCompare.txt"));
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  const char* names[] = {" a原唱 VS a原唱", " a原唱 VS b原唱", " a原唱 VS c",
                         " b原唱 VS a原唱", " b原唱 VS b原唱", " b原唱 VS c"};
  ASSERT_EQ(rows.size(), std::size(names));
  for (size_t i = 0; i < rows.size(); ++i) {
    // Guards the subtraction below, which would wrap for a row shorter than its name.
    ASSERT_GE(rows[i].size(), std::strlen(names[i]));
    EXPECT_EQ(rows[i].substr(rows[i].size() - std::strlen(names[i])), names[i]);
  }
  // The fourth value, "pitDif".
  auto pitDif = [](const std::string& row) {
    std::istringstream in(row);
    std::string label;
    double value = -1.0;
    // Label and value alternate, so the fourth round ends on pitDif.
    for (int i = 0; i < 4; ++i) in >> label >> value;
    EXPECT_EQ(label, "pitDif");
    return value;
  };
  // The row is 3 * reference + take, so rows 0 and 4 are self-comparisons, and rows 1 and 3 pair
  // the two singers with each other.
  EXPECT_EQ(pitDif(rows[0]), 0.0) << "a recording against itself";
  EXPECT_EQ(pitDif(rows[4]), 0.0) << "a recording against itself";
  EXPECT_GT(pitDif(rows[1]), 0.0);
  EXPECT_GT(pitDif(rows[3]), 0.0);
}

// The label tools answer 0 at their first labelled file; without one they answer 1 and
// the engine's training records and their file stay as they were.
TEST_F(BatchFolder, LabelTools) {
  enum Tool { BatchLabel, TrainData };
  struct Case {
    const char* what;
    Tool tool;
    std::vector<std::pair<std::string, std::string>> files;  // GBK name, bytes ("/" a folder)
    int result;
  };
  const std::string wave = takeOf(kMoon);
  MidiFile melody;
  melody.note(0, 0, 500, 60, 100);
  const std::string mid = melody.bytes(m_tmp.file("scratch.mid"));
  const Case cases[] = {
      {"a singer's recording", BatchLabel, {{"a原唱.wav", wave}, {"b.wav", wave}}, 0},
      {"a broken singer's recording", BatchLabel, {{"x原唱.wav", "RIFF broken"}}, 0},
      {"no singer's recording", BatchLabel, {{"b.wav", wave}, {"c原唱.mid", mid}, {"d原唱.wav", "/"}}, 1},
      {"a singer's melody", TrainData, {{"x原唱.mid", mid}}, 0},
      {"no singer's melody", TrainData, {{"x.mid", mid}, {"y原唱.wav", wave}, {"z原唱.mid", "/"}}, 1},
  };
  const std::string trainFile = m_tmp.file("trainData.dat");
  const std::string trained = readText(trainFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = folder(c.what);
    for (const auto& [name, bytes] : c.files) {
      // The marker makes a folder with a matching name, which the tools must not take for a file.
      if (bytes == "/")
        std::filesystem::create_directory(f + "/" + Os::gbkToUtf8(name));
      else
        put(f, name, bytes);
    }
    // Emptied first, so the check below shows that this call set the path, also when it answers 1.
    tj::engine().params.strLabelDataPath.clear();
    EXPECT_EQ(c.tool == BatchLabel ? TJE_BatchProcess(f, 1) : TJE_GetTrainData(f), c.result);
    EXPECT_EQ(tj::engine().params.strLabelDataPath, f + "/LableData.dat");
    EXPECT_EQ(readText(trainFile), trained) << "the training data file is kept";
    ASSERT_EQ(tj::engine().params.vTrainSet.size(), 1u);
    EXPECT_EQ(tj::engine().params.vTrainSet[0].strName, "near");
    EXPECT_FALSE(std::filesystem::exists(f + "/BatchCompare.txt"));
  }
}

}  // namespace
