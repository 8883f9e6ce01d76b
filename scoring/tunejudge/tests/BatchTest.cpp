// The offline tools' alignment search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "MidiFixtures.h"
#include "PackageWriter.h"
#include "TestSupport.h"
#include "oskit/Text.h"
#include "tunejudge/Batch.h"
#include "tunejudge/Compare.h"
#include "tunejudge/Engine.h"
#include "tunejudge/Features.h"

using namespace tjtest;

namespace {

// A MIDI-kind reference of a few notes with rests, and a take of the same notes a little late.
struct Pair {
  SongOrigFeature ref;
  SongSingFeature take;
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

void expectSameDiff(const SongDiff& a, const SongDiff& b) {
  EXPECT_EQ(a.dDiff, b.dDiff);
  EXPECT_EQ(a.dVolDif, b.dVolDif);
  EXPECT_EQ(a.dKeyDif, b.dKeyDif);
  EXPECT_EQ(a.dPitDif, b.dPitDif);
  EXPECT_EQ(a.dTempDif, b.dTempDif);
  EXPECT_EQ(a.dTimbDif, b.dTimbDif);
}

std::vector<float> delayed(std::vector<float> v, int frames) {
  v.insert(v.begin(), static_cast<size_t>(frames), 1.0f);
  return v;
}

TEST(MoveEvaluate, ThirteenShiftsAndTheBestShownScore) {
  TempDir tmp;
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
  ASSERT_EQ(tj::moveEvaluate(pair.ref, pair.take, diff, show, diffs, shows, count, 2, 2, 10), 1);
  ASSERT_EQ(count, 13);

  // Reference delays of 2 and 4 frames, then take delays of 0 to 20 frames.
  for (int k = 0; k < 13; ++k) {
    SCOPED_TRACE(k);
    SongOrigFeature ref = pair.ref;
    SongSingFeature take = pair.take;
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
  ASSERT_GT(shows[best].dFina, 0.0);
  EXPECT_EQ(show.dFina, shows[best].dFina);
  expectSameDiff(diff, diffs[best]);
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
  expectSameDiff(diff, diffs[0]);
  EXPECT_EQ(show.dFina, 0.0);

  TJE_GetSongOrigFeature()->kind = 7;  // no comparison for other kinds
  int n = 0;
  SongDiff kept;
  kept.dPitDif = 42.0;
  EXPECT_EQ(TJE_MoveEvaluate(&kept, &show, diffs, shows, &n, 2, 1, 1), 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(diffs[2].dPitDif, 42.0) << "the diff out keeps its content";
  EXPECT_EQ(TJE_MoveEvaluate(nullptr, &show, diffs, shows, &n, 2, 1, 1), 0);
}

}  // namespace

namespace {

TEST(BatchTools, StartTimeDifferenceInTheName) {
  struct Case {
    const char* path;
    int ms;
  } cases[] = {{"/songs/song_d250_1.wav", 250}, {"/songs/song_1.wav", 0},    {"/a_d120_/b_d30_.wav", 120},
               {"/songs/song_d250.wav", 0},     {"/songs/song_dx_1.wav", 0}, {"/songs/song_d_1.wav", 0}};
  for (const Case& c : cases) EXPECT_EQ(tj::startTimeDiffFromName(c.path), c.ms) << c.path;
}

TEST(BatchTools, PitchTrackFilesBesideTheMidiFiles) {
  TempDir tmp;
  MidiFile one;
  one.note(0, 0, 500, 60, 100);
  one.save(tmp.file("one.mid"));
  MidiFile two;
  two.note(0, 200, 900, 67, 80).note(0, 900, 1300, 69, 127);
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

// A 16-bit mono WAV of sine tones, one per entry of hz (0: silence), each `ms` long.
std::string toneWave(const std::vector<double>& hz, int ms) {
  WavBytes wav;
  wav.byteRate = 22050;
  wav.blockAlign = 2;
  std::vector<int> samples;
  double phase = 0.0;
  for (double f : hz) {
    for (int i = 0; i < 11025 * ms / 1000; ++i) {
      phase += 2.0 * M_PI * f / 11025.0;
      samples.push_back(f > 0 ? static_cast<int>(std::lround(3000.0 * std::sin(phase))) : 0);
    }
  }
  wav.data = pcm16(samples);
  return wav.bytes();
}

TEST(BatchTools, PackagesAgainstTheirTakes) {
  TempDir tmp;
  writeText(tmp.file("trainData.dat"),
            "diff 1 volDif 0 keyDif 0 pitDif 0 tempDif 0 timbDif 0 diff 1 bril 900 char 900 Fina 900 near");
  EvalParams p = defaultParams(tmp.path() + "/");
  ASSERT_EQ(TJE_Init(&p), 1);
  const std::string folder = tmp.file("songs");
  std::filesystem::create_directory(folder);
  MidiFile melody;
  melody.note(0, 0, 500, 60, 100).note(0, 500, 1000, 64, 100);
  SongPackage package;
  package.sectionC = melody.bytes(tmp.file("scratch.mid"));
  writeText(folder + "/mysong.dat", markedContainer(package.decoded()));
  writeText(folder + "/other.dat", "not a package");
  const std::string take = toneWave({261.63, 329.63}, 500);
  writeText(folder + "/mysong_d250_1.wav", take);
  writeText(folder + "/" + Os::gbkToUtf8("mysong原唱.wav"), take);
  writeText(folder + "/unrelated.wav", take);

  ASSERT_EQ(TJE_BatchProcessMid(folder), 1);
  EXPECT_EQ(TJE_GetglStartTimeDiff(), 250) << "from the take's name";
  EXPECT_EQ(readText(folder + "/filename.txt"), "pitchs01 mysong\npitchs01 mysong_d250_1\npitchs01 other\n");
  std::vector<TrainRecord> records;
  ASSERT_EQ(tj::readTrainData(folder + "/BatchCompare.txt", records), 1);
  ASSERT_EQ(records.size(), 1u) << "the singer's own recording is not compared";
  EXPECT_EQ(records[0].strName, "mysong_d250_1");
  EXPECT_NEAR(records[0].dFina, 900.0, 1e-3);

  ASSERT_EQ(TJE_BatchProcessMid(folder), 1);
  EXPECT_EQ(readText(folder + "/filename.txt"), "pitchs01 mysong\npitchs01 mysong_d250_1\npitchs01 other\n")
      << "the listing starts afresh";

  const std::string empty = tmp.file("empty");
  std::filesystem::create_directory(empty);
  writeText(empty + "/take.wav", take);
  EXPECT_EQ(TJE_BatchProcessMid(empty + "/"), 1);
  EXPECT_EQ(readText(empty + "/BatchCompare.txt"), "");

  writeText(folder + "/mysong_2.wav", "RIFF broken");
  EXPECT_EQ(TJE_BatchProcessMid(folder), 0) << "a broken take ends the tool";
}

}  // namespace

namespace {

TEST(BatchTools, ReferenceSingerAgainstEveryRecording) {
  TempDir tmp;
  initEngine();
  const std::string folder = tmp.file("takes");
  std::filesystem::create_directory(folder);
  writeText(folder + "/" + Os::gbkToUtf8("a原唱.wav"), toneWave({220.0, 261.63}, 500));
  writeText(folder + "/b.wav", toneWave({220.0, 261.63}, 500));
  writeText(folder + "/c.wav", toneWave({330.0, 0.0}, 500));
  ASSERT_EQ(TJE_BatchProcess(folder, 0), 1);
  // The names hold blanks, so the file is read line by line (the training-data reader
  // takes a name as one word).
  std::istringstream lines(readText(folder + "/BatchCompare.txt"));
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 3u);
  const char* names[] = {" a原唱 VS a原唱", " a原唱 VS b", " a原唱 VS c"};
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_GE(rows[i].size(), std::strlen(names[i]));
    EXPECT_EQ(rows[i].substr(rows[i].size() - std::strlen(names[i])), names[i]);
  }
  std::vector<TrainRecord> first;
  ASSERT_EQ(tj::readTrainData(folder + "/BatchCompare.txt", first), 1);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0].dPitDif, 0.0) << "a recording against itself";
  EXPECT_EQ(TJE_BatchProcess(folder, 1), 0) << "label mode";
  const std::string broken = tmp.file("broken");
  std::filesystem::create_directory(broken);
  writeText(broken + "/x.wav", "RIFF broken");
  EXPECT_EQ(TJE_BatchProcess(broken, 0), 0);
}

}  // namespace
