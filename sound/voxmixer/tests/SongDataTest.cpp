/*
 * Checks how raw song data becomes the sentence record, and how CSoundProcess loads that data from
 * a package file. The SongConversion tests pass a DatSong through convert, which feeds
 * CTJEGradeInfo and then AvFtoInfo2SongInfo, and read the sentences, words and notes left in a
 * Converted. The LoadSongTest tests write packages to a temporary directory and go through
 * loadLyricAndFto, checking the returned record, the loaded flag and the log. Times are in
 * milliseconds, except in the sentence table, which holds seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CSoundProcess.h"
#include "CTJEGradeInfo.h"
#include "SongFixture.h"
#include "VoxTestKit.h"
#include "scoring/TuneJudge.h"
#include "support/TempDir.h"

namespace {

using voxmixer::CSoundProcess;
using namespace voxtest;

// A song as datreader hands it over.
struct DatSong {
  // Words carry their begin time only. The points of a group are taken in pairs as the begin and
  // end of a note, and lines holds the end time of each sentence.
  std::vector<std::pair<int32_t, std::string>> words;
  std::vector<std::vector<std::pair<int32_t, float>>> groups;
  std::vector<int32_t> lines;
};

// Owns the record that the conversion builds and frees it at the end of the scope, so notes and
// words must be read while this object lives.
struct Converted {
  _tSongInfo info{};
  std::string trace;
  ~Converted() { voxmixer::freeSongInfo(info); }
};

// Tests may pass a temporary DatSong and read the result after it is gone, so what is left in out
// must not rely on the song's memory.
void convert(const DatSong& song, Converted& out, int32_t duration = 60000) {
  std::vector<_tDatLyricWord> words;
  for (const auto& [time, text] : song.words) words.push_back({time, text.data(), int32_t(text.size())});
  std::vector<std::vector<_tDatPitchPoint>> points;
  for (const auto& g : song.groups) {
    points.emplace_back();
    for (const auto& [time, value] : g) points.back().push_back({time, value});
  }
  // Pointers into points are taken only once all its vectors are complete, because adding a point
  // can move a group's storage.
  std::vector<_tDatPitchGroup> groups;
  for (const auto& p : points) groups.push_back({p.data(), int32_t(p.size())});
  voxmixer::CTJEGradeInfo info(duration);
  info.SetAvSongLyric(words.data(), int(words.size()));
  info.SetAvSongPitch(groups.data(), int(groups.size()));
  info.SetAvSongSentenceLine(song.lines.data(), int(song.lines.size()));
  out.trace = traced([&] { EXPECT_TRUE(voxmixer::AvFtoInfo2SongInfo(out.info, info)); });
}

// Notes of a sentence as {begin, end}.
std::vector<std::pair<int32_t, int32_t>> notes(const _tAvSentence& s) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int i = 0; i < s.pitchCount; ++i) out.push_back({s.pitches[i].begin, s.pitches[i].end});
  return out;
}

using Notes = std::vector<std::vector<std::pair<int32_t, int32_t>>>;

// A sentence runs from its first word to its end time, and a note is cut to fit. With ends at 2000
// and 4000 and the second word at 3000, a note from 1000 to 3500 becomes 1000 to 2000 and 3000 to
// 3500. A group that ends before the sentence end leaves the sentence open for the next group; one
// that ends exactly on it closes the sentence, so the next group goes to the following one even
// when it begins at 2000.
TEST(SongConversion, NotesFallIntoTheirSentences) {
  const float a = 220.0f, b = 440.0f;
  struct Case {
    const char* name;
    DatSong song;
    Notes want;  // per sentence
  } cases[] = {
      {"a point at exactly the sentence end belongs to it",
       {{{1000, "a"}, {3000, "b"}}, {{{1000, a}, {2000, a}}}, {2000, 4000}},
       {{{1000, 2000}}, {}}},
      {"a note crossing the end is cut and resumes at the next begin",
       {{{1000, "a"}, {3000, "b"}}, {{{1000, a}, {3500, a}}}, {2000, 4000}},
       {{{1000, 2000}}, {{3000, 3500}}}},
      {"a group ending earlier lets the next group continue in the sentence",
       {{{1000, "a"}}, {{{1000, a}, {1200, a}}, {{1500, b}, {1800, b}}}, {2000}},
       {{{1000, 1200}, {1500, 1800}}}},
      {"a group ending at the sentence end closes it",
       {{{1000, "a"}, {3000, "b"}}, {{{1000, a}, {2000, a}}, {{2000, b}, {2000, b}}}, {2000, 4000}},
       {{{1000, 2000}}, {{2000, 2000}}}},
      {"a long note spans a whole sentence",
       {{{1000, "a"}, {3000, "b"}, {5000, "c"}}, {{{1000, a}, {5500, a}}}, {2000, 4000, 6000}},
       {{{1000, 2000}}, {{3000, 4000}}, {{5000, 5500}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Converted out;
    convert(c.song, out);
    ASSERT_EQ(out.info.sentenceCount, int32_t(c.want.size()));
    for (size_t k = 0; k < c.want.size(); ++k) EXPECT_EQ(notes(out.info.sentences[k]), c.want[k]) << k;
  }
  // The resumed part keeps the pitch of the note it continues.
  Converted out;
  convert(cases[1].song, out);
  EXPECT_FLOAT_EQ(out.info.sentences[1].pitches[0].pitch, out.info.sentences[0].pitches[0].pitch);
}

// The second word ends at 2000, where its sentence ends, and not at 3000, where the next
// sentence's word begins.
TEST(SongConversion, WordsEndAtTheNextWordAndTheLastAtTheSentenceEnd) {
  Converted out;
  convert({{{1000, "我"}, {1500, "们"}, {3000, "la"}}, {}, {2000, 4000}}, out);
  ASSERT_EQ(out.info.sentenceCount, 2);
  const _tAvSentence& first = out.info.sentences[0];
  EXPECT_EQ(first.begin, 1000);
  EXPECT_EQ(first.end, 2000);
  ASSERT_EQ(first.wordCount, 2);
  EXPECT_EQ(first.words[0].begin, 1000);
  EXPECT_EQ(first.words[0].end, 1500);
  EXPECT_EQ(first.words[1].end, 2000);
  EXPECT_EQ(std::wstring(first.words[0].text), L"我");
  // Length counts characters of the wide text, so this word is 1 however many bytes it had in the
  // source.
  EXPECT_EQ(first.words[0].length, 1);
  const _tAvSentence& second = out.info.sentences[1];
  EXPECT_EQ(second.begin, 3000);
  ASSERT_EQ(second.wordCount, 1);
  EXPECT_EQ(std::wstring(second.words[0].text), L"la");
  EXPECT_EQ(second.words[0].end, 4000);
}

TEST(SongConversion, PitchLevelsAndTheirRange) {
  Converted out;
  convert({{{1000, "a"}}, {{{1000, 440.0f}, {1200, 440.0f}}, {{1300, 110.0f}, {1900, 110.0f}}}, {2000}}, out, 4321);
  // The expected levels agree with 20 times the base-ten logarithm of the frequency: 440 gives
  // 52.87 and 110 gives 40.83.
  EXPECT_NEAR(out.info.sentences[0].pitches[0].pitch, 52.87f, 0.005f);
  EXPECT_NEAR(out.info.pitch_max, 52.87f, 0.005f);
  EXPECT_NEAR(out.info.pitch_min, 40.83f, 0.005f);
  EXPECT_EQ(out.info.begin_tm, 1000);
  // The end is that of the last note, 1900, not the sentence end at 2000.
  EXPECT_EQ(out.info.end_tm, 1900);
  EXPECT_EQ(out.info.song_tm, 4321);

  Converted none;
  convert({{{1000, "a"}}, {}, {2000}}, none);
  EXPECT_EQ(none.info.pitch_max, 0.0f);
  // Without notes the range keeps its start values, a minimum of 2 to the power 32 above a maximum
  // of 0, so it means nothing until a note exists.
  EXPECT_EQ(none.info.pitch_min, 4294967296.0f);
  EXPECT_EQ(none.info.sentences[0].pitchCount, 0);
}

// Both irregular inputs write a trace line and still convert, as convert expects success each
// time. The point at 1400 has no partner and is left out, while the pair before it stays a note.
TEST(SongConversion, AnOddPointCountWritesItsLineAndDropsTheUnpairedPoint) {
  Converted out;
  convert({{{1000, "a"}}, {{{1000, 220.0f}, {1200, 220.0f}, {1400, 220.0f}}}, {2000}}, out);
  EXPECT_NE(out.trace.find("vox:Pitch数据有错误，PitchTmpVector.size() % 2 !=0\n"), std::string::npos);
  EXPECT_EQ(notes(out.info.sentences[0]), (std::vector<std::pair<int32_t, int32_t>>{{1000, 1200}}));

  Converted mixed;
  convert({{{1000, "a"}}, {{{1000, 220.0f}, {1200, 330.0f}}}, {2000}}, mixed);
  EXPECT_NE(mixed.trace.find("vox:Pitch数据有错误，PitchTmpVector[m].pitch != PitchTmpVector[m+1].pitch\n"),
            std::string::npos);
}

// The engine is created but init is not called, as loading song data works without it.
class LoadSongTest : public testing::Test {
 protected:
  void SetUp() override { m_vox = new CSoundProcess(); }
  void TearDown() override { m_vox->release(); }
  std::string package(const datreader::SongSections& s, const char* name = "song.dat") {
    const std::string path = m_dir.file(name);
    datreadertest::writePackage(path, s);
    return path;
  }
  static datreader::SongSections song() {
    datreader::SongSections s;
    s.words = {{1000, "我"}, {1500, "们"}, {3000, "la"}};
    s.sentenceEnds = {2000, 4000};
    // The note passes the first sentence's end at 2000 and stops before the second sentence's
    // first word at 3000, which is where the {3000, 2500} expected below comes from.
    s.groups = {{{1000, 440.0f}, {2500, 440.0f}}};
    return s;
  }

  CSoundProcess* m_vox = nullptr;
  testsupport::TempDir m_dir{"voxsong"};
};

TEST_F(LoadSongTest, AMissingFileIsRefusedWithItsThreeLogEntries) {
  const std::string missing = m_dir.file("missing.dat");
  const size_t from = logText().size();
  _tSongInfo* info = nullptr;
  EXPECT_EQ(m_vox->loadLyricAndFto(missing.c_str(), &info), -1);
  EXPECT_EQ(info, nullptr);
  const std::string logged = logSince(from);
  // The failure is logged as three entries: the message, the path and an empty one. The later
  // searches start at the message, so the other two must come after it.
  const size_t at = logged.find("]    voxmixer.dll loadLyricAndFto Param error:\n[");
  ASSERT_NE(at, std::string::npos) << logged;
  EXPECT_NE(logged.find("]    " + missing + "\n[", at), std::string::npos);
  EXPECT_NE(logged.find("]    \n\n", at), std::string::npos);
  // A null output pointer fails even with a good package, and so does a null path.
  EXPECT_EQ(m_vox->loadLyricAndFto(package(song()).c_str(), nullptr), -1);
  EXPECT_EQ(m_vox->loadLyricAndFto(nullptr, &info), -1);
  EXPECT_FALSE(m_vox->songDataLoaded());
}

TEST_F(LoadSongTest, AGoodPackageHandsOutTheRecordAndKeepsTheSentenceTable) {
  _tSongInfo* info = nullptr;
  const std::string path = package(song());
  const std::string text = traced([&] { ASSERT_EQ(m_vox->loadLyricAndFto(path.c_str(), &info), 0); });
  // The success values differ by step: InitDATInfo and GetLyricStruct give 0, the three getters
  // give 1.
  inOrder(text, {"vox:InitDATInfo return 0\n", "vox:GetSongLyric return 1\n", "vox:GetSongPitch return 1\n",
                 "vox:GetSongSentenceLine return 1\n", "vox:gradeInfo->SetAvSongLyric done \n",
                 "vox:gradeInfo->SetAvSongPitch done \n", "vox:gradeInfo->SetAvSongSentenceLine done \n",
                 "vox:AvFtoInfo2SongInfo done \n", "vox:delete gradeInfo done \n", "vox:GetLyricStruct return 0\n"});
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(m_vox->songDataLoaded());
  EXPECT_EQ(m_vox->datPath(), path);
  EXPECT_EQ(info->song_tm, -1) << "no song prepared";
  ASSERT_EQ(info->sentenceCount, 2);
  EXPECT_EQ(info->sentences[0].wordCount, 2);
  EXPECT_EQ(notes(info->sentences[1]), (std::vector<std::pair<int32_t, int32_t>>{{3000, 2500}}))
      << "resumed at the sentence's begin";
  LyricSentenceTable table;
  std::memcpy(&table, m_vox->lyricStruct(), sizeof table);
  // Each row holds a sentence's begin and end in seconds, so 1000 becomes 1.0 and 4000 becomes
  // 4.0. The row after the last sentence begins at 2 to the power 31, later than any real time.
  EXPECT_FLOAT_EQ(table.fTime[0][0], 1.0f);
  EXPECT_FLOAT_EQ(table.fTime[1][1], 4.0f);
  EXPECT_FLOAT_EQ(table.fTime[2][0], 2147483648.0f);

  // The next song replaces the record.
  datreader::SongSections one;
  one.words = {{100, "x"}};
  one.sentenceEnds = {900};
  ASSERT_EQ(m_vox->loadLyricAndFto(package(one, "one.dat").c_str(), &info), 0);
  EXPECT_EQ(info->sentenceCount, 1);
}

TEST_F(LoadSongTest, APackageDatreaderRefusesFailsAndClearsTheLoadedFlag) {
  _tSongInfo* info = nullptr;
  // A good load comes first so that the flag is set and info points to a record; only then do the
  // checks below show that a failed load clears both.
  ASSERT_EQ(m_vox->loadLyricAndFto(package(song()).c_str(), &info), 0);
  ASSERT_TRUE(m_vox->songDataLoaded());
  datreader::SongSections bad = song();
  // The empty group added here is what makes datreader refuse the package.
  bad.groups.push_back({});
  const size_t from = logText().size();
  EXPECT_EQ(m_vox->loadLyricAndFto(package(bad, "bad.dat").c_str(), &info), -1);
  EXPECT_EQ(info, nullptr);
  EXPECT_FALSE(m_vox->songDataLoaded()) << "the last song's sentences must not grade this one";
  EXPECT_NE(logSince(from).find("voxmixer.dll loadLyricAndFto datreader cannot read the song\n"), std::string::npos);
}

}  // namespace
