// The pitch-track file ".fto" and the choice of reference loader.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "tunejudge/Engine.h"
#include "tunejudge/Features.h"

using namespace tjtest;

namespace {

// Checks the text form of a reference track: how a record is written, how the file name is
// derived, and how a file is read back into the engine's shared reference. The path's ending
// decides which loader runs. A load that answers 0 must leave the previous reference in place, so
// the tests fill it with known values first. A successful load also sets the global start
// difference.
SongOrigFeature exampleNote() {
  SongOrigFeature r;
  r.kind = 1;
  // An onset is stored as the reciprocal of its pitch, here 1/220; the plain pitch of the same
  // frame is 220.
  r.onsetPitch = {1.0f / 220.0f, 220.0f};
  r.energy = {16129.0f, 16129.0f};
  r.pitch = {220.0f, 220.0f};
  r.energyCopy = r.energy;
  r.corePitch = r.pitch;
  return r;
}

TEST(PitchTrackFile, WritesTheTwelveLinesOfOneNote) {
  TempDir tmp;
  *TJE_GetSongOrigFeature() = exampleNote();
  ASSERT_EQ(TJE_WriteSongOrigFeatureToTXT(tmp.file("x.mid").c_str()), 1);
  // Layout: kind, start difference, then five vectors, each as a count line and a value line, in
  // the order onsetPitch, energy, pitch, energyCopy, corePitch.
  EXPECT_EQ(readText(tmp.file("x.fto")),
            "1\n0\n2\n0.00454545 220\n2\n16129 16129\n2\n220 220\n2\n16129 16129\n2\n220 220\n");
  // The record says 1 but the ".dat" path must yield 0. Both paths map to x.fto, so this write
  // also replaces the first file.
  TJE_GetSongOrigFeature()->kind = 1;
  ASSERT_EQ(TJE_WriteSongOrigFeatureToTXT(tmp.file("x.dat").c_str()), 1);
  EXPECT_EQ(readText(tmp.file("x.fto")).substr(0, 2), "0\n") << "the kind comes from the path, not the record";
  EXPECT_EQ(TJE_WriteSongOrigFeatureToTXT(tmp.file("missing/x.mid").c_str()), 0);
  EXPECT_EQ(TJE_WriteSongOrigFeatureToTXT(nullptr), 0);
}

TEST(PitchTrackFile, NameRule) {
  // The last four characters give way to ".fto", whatever they are, so the three letters of "abc"
  // vanish entirely.
  EXPECT_EQ(tj::ftoName("song.mid"), "song.fto");
  EXPECT_EQ(tj::ftoName("song.fto"), "song.fto");
  EXPECT_EQ(tj::ftoName("/a/b.DAT"), "/a/b.fto");
  EXPECT_EQ(tj::ftoName("abc"), ".fto");
}

TEST(PitchTrackFile, EmptyVectorsAreOneLineEach) {
  TempDir tmp;
  *TJE_GetSongOrigFeature() = SongOrigFeature();
  TJE_GetSongOrigFeature()->startTimeDiff = 12.345f;
  ASSERT_EQ(TJE_WriteSongOrigFeatureToTXT(tmp.file("e.fto").c_str()), 1);
  // A count of 0 has no value line after it, so five empty vectors take five lines.
  EXPECT_EQ(readText(tmp.file("e.fto")), "0\n12.345\n0\n0\n0\n0\n0\n");
  *TJE_GetSongOrigFeature() = exampleNote();
  ASSERT_EQ(TJE_ReadSongOrigFeatureFromTXT(tmp.file("e.fto").c_str()), 1);
  const SongOrigFeature& r = *TJE_GetSongOrigFeature();
  EXPECT_TRUE(r.onsetPitch.empty() && r.energy.empty() && r.pitch.empty() && r.energyCopy.empty() &&
              r.corePitch.empty());
  // The global difference is a whole number, so 12.345 arrives as 12.
  EXPECT_EQ(TJE_GetglStartTimeDiff(), 12);
}

TEST(PitchTrackFile, ReadsValuesAndResolvesOnsetMarks) {
  TempDir tmp;
  // The input also has carriage returns and a double space between values, which the reader must
  // accept.
  writeText(tmp.file("s.fto"),
            "0\r\n-2.7\r\n3\r\n0.5 1 0.000001\r\n1\r\n4\r\n3\r\n0.5 1 0.000001\r\n0\r\n2\r\n220  330\r\n");
  ASSERT_EQ(TJE_ReadSongOrigFeatureFromTXT(tmp.file("s.fto").c_str()), 1);
  const SongOrigFeature& r = *TJE_GetSongOrigFeature();
  EXPECT_EQ(r.kind, 0);
  EXPECT_FLOAT_EQ(r.startTimeDiff, -2.7f);
  EXPECT_EQ(TJE_GetglStartTimeDiff(), -2) << "truncated toward zero";
  // The pitch is rebuilt from the marks: 0.5 becomes 1 / 0.5 = 2, 1 stays 1, and the tiny 0.000001
  // is kept rather than turned into 1000000.
  EXPECT_EQ(r.pitch, (std::vector<float>{2.0f, 1.0f, 0.000001f}));
  EXPECT_EQ(r.onsetPitch, (std::vector<float>{0.5f, 1.0f, 0.000001f})) << "the onset marks stay";
  EXPECT_EQ(r.energy, std::vector<float>{4.0f});
  EXPECT_TRUE(r.energyCopy.empty());
  EXPECT_EQ(r.corePitch, (std::vector<float>{220.0f, 330.0f}));
}

TEST(PitchTrackFile, LoaderByEnding) {
  TempDir tmp;
  SongOrigFeature note = exampleNote();
  note.kind = 0;
  // The name rule turns "Song.Fto" into "Song.fto", which is the file copied next.
  ASSERT_EQ(tj::writeFtoFile(tmp.file("Song.Fto"), note), 1);
  // The copy has valid content under a ".wav" name, so its refusal can only come from the ending.
  std::filesystem::copy_file(tmp.file("Song.fto"), tmp.file("Song.wav"));
  const std::vector<float> kept = {99.0f};
  struct Case {
    std::string path;
    int result;
    std::vector<float> pitch;
  } cases[] = {{tmp.file("Song.Fto"), 1, note.pitch},
               {tmp.file("Song.FTO"), 1, note.pitch},  // both name Song.fto
               {tmp.file("Song.wav"), 0, kept},
               // no MIDI file and no package: an empty melody replaces the reference
               {tmp.file("Song.mid"), 1, {}},
               {tmp.file("Song.DAT"), 1, {}},
               {tmp.file("Nothing.fto"), 0, kept},
               {"", 0, kept}};
  for (const Case& c : cases) {
    SongOrigFeature* ref = TJE_GetSongOrigFeature();
    *ref = SongOrigFeature();
    // Set again for each case, because a successful load replaces it; finding 99 afterwards means
    // the reference was not touched.
    ref->pitch = kept;
    EXPECT_EQ(TJE_ReadSongOrigFeatureFromTXT(c.path.c_str()), c.result) << c.path;
    EXPECT_EQ(ref->pitch, c.pitch) << c.path;
  }
  EXPECT_EQ(TJE_ReadSongOrigFeatureFromTXT(nullptr), 0);
}

TEST(PitchTrackFile, MalformedFilesKeepThePreviousReference) {
  TempDir tmp;
  // The faults sit at different depths, from the first line to the last vector. A reader that
  // stored fields as it went would fail the late ones, so the whole file must parse before
  // anything is replaced.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"cut short", "0\n0\n2\n1 2\n3\n1 2"},
      {"a word for a number", "0\n0\n2\n1 x\n0\n0\n0\n0\n"},
      {"a word in the last vector", "0\n0\n0\n0\n0\n0\n2\n1 x\n"},
      {"the last vector cut short", "0\n0\n0\n0\n0\n0\n3\n1 2\n"},
      {"a word for the kind", "k\n0\n0\n0\n0\n0\n0\n"},
      {"a huge count", "0\n0\n4000000000\n1 2 3\n"},
      {"a negative count", "0\n0\n-1\n1 2 3\n"},
      {"no vectors", "0\n5\n"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    writeText(tmp.file("bad.fto"), c.text);
    *TJE_GetSongOrigFeature() = exampleNote();
    // A marker value: a failed load must not change the global start difference either.
    TJE_SetglStartTimeDiff(77);
    EXPECT_EQ(TJE_ReadSongOrigFeatureFromTXT(tmp.file("bad.fto").c_str()), 0) << c.name;
    const SongOrigFeature& r = *TJE_GetSongOrigFeature();
    EXPECT_EQ(r.pitch, exampleNote().pitch) << c.name;
    EXPECT_EQ(r.onsetPitch, exampleNote().onsetPitch) << c.name;
    EXPECT_EQ(r.kind, 1) << c.name;
    EXPECT_EQ(TJE_GetglStartTimeDiff(), 77) << c.name;
  }
}

TEST(PitchTrackFile, WrittenFilesReadBackEqual) {
  TempDir tmp;
  SongOrigFeature r;
  r.startTimeDiff = 0.00380228f;
  // Each value fits in six significant digits, the largest energy being 299 * 12.25 = 3662.75, so
  // the text form loses nothing and exact comparison works. No onset lies below 1, so there are no
  // reciprocals to resolve.
  for (int i = 0; i < 300; ++i) {
    r.onsetPitch.push_back(i % 7 ? 100.0f + i * 0.5f : 1.0f);
    r.energy.push_back(i * 12.25f);
    r.pitch.push_back(i % 7 ? 100.0f + i * 0.5f : 1.0f);
    r.energyCopy.push_back(i * 12.25f);
    r.corePitch.push_back(1.0f);
  }
  ASSERT_EQ(tj::writeFtoFile(tmp.file("r.fto"), r), 1);
  SongOrigFeature back;
  ASSERT_EQ(tj::readFtoFile(tmp.file("r.fto"), back), 1);
  EXPECT_EQ(back.kind, 0);
  EXPECT_FLOAT_EQ(back.startTimeDiff, 0.00380228f);
  EXPECT_EQ(back.pitch, r.pitch);
  EXPECT_EQ(back.energy, r.energy);
  EXPECT_EQ(back.corePitch, r.corePitch);
}

}  // namespace
