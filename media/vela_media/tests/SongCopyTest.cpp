// The facade's deep copy of the engine's song record, its checks and its freeing.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "SongCopy.h"

namespace {

// A song record built by hand: sentences of notes and words with texts.
class HandSong {
 public:
  // One sentence as a test spells it out: a word is ((begin, end), text), while the notes are
  // already engine records, so the constructor can point straight at them.
  struct Sentence {
    int32_t begin, end;
    std::vector<_tAvNote> notes;
    std::vector<std::pair<std::pair<int32_t, int32_t>, std::wstring>> words;
  };

  // Works in two passes. The first gathers sentence records, words and texts while the vectors
  // still grow; the second sets the pointers between them. Taking a text's address in the first
  // pass would be wrong, because growing m_texts moves its strings, and a short string may keep
  // its characters inside itself.
  explicit HandSong(std::vector<Sentence> sentences) : m_sentences(std::move(sentences)) {
    m_info.pitch_max = 60.0f;
    m_info.pitch_min = 40.0f;
    m_info.begin_tm = 100;
    m_info.end_tm = 9000;
    m_info.song_tm = 10000;
    for (auto& s : m_sentences) {
      _tAvSentence out{};
      out.begin = s.begin;
      out.end = s.end;
      out.pitchCount = int32_t(s.notes.size());
      // The notes stay in m_sentences, which is not resized after the initializer, so this address
      // can be taken already in the first pass.
      out.pitches = s.notes.empty() ? nullptr : s.notes.data();
      auto& words = m_words.emplace_back();
      for (auto& w : s.words) {
        m_texts.push_back(w.second);
        // The length counts wide characters without the terminating zero: L"啦啦" gives 2.
        words.push_back({w.first.first, w.first.second, nullptr, int32_t(w.second.size())});
      }
      m_records.push_back(out);
    }
    size_t text = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
      // The texts lie in one flat list in sentence and word order, so the index runs on across
      // sentences: in twoSentences, 0 and 1 belong to the first sentence and 2 to the second.
      for (auto& w : m_words[i]) w.text = m_texts[text++].data();
      m_records[i].words = m_words[i].empty() ? nullptr : m_words[i].data();
      m_records[i].wordCount = int32_t(m_words[i].size());
    }
    m_info.sentences = m_records.empty() ? nullptr : m_records.data();
    m_info.sentenceCount = int32_t(m_records.size());
  }
  // m_info points into this object's own vectors; a memberwise copy would keep pointing into the
  // source and dangle once that is gone.
  HandSong(const HandSong&) = delete;
  HandSong& operator=(const HandSong&) = delete;
  _tSongInfo& info() { return m_info; }

 private:
  std::vector<Sentence> m_sentences;
  std::vector<_tAvSentence> m_records;
  std::vector<std::vector<_tAvWord>> m_words;
  std::vector<std::wstring> m_texts;
  _tSongInfo m_info{};
};

// The object is built directly in the caller's variable, so the deleted copy is not needed. The
// second sentence has no notes on purpose, to reach the null pitches case.
HandSong twoSentences() {
  return HandSong(
      {{1000, 2000, {{1000, 1500, 57.0f}, {1500, 2000, 59.5f}}, {{{1000, 1400}, L"啦啦"}, {{1400, 2000}, L"x"}}},
       {3000, 4000, {}, {{{3000, 4000}, L"end"}}}});
}

struct Lines {
  std::vector<std::string> text;
  // The returned function holds this object's address, so the Lines must outlive the call it is
  // passed to.
  Av::SongLog log() {
    return [this](const std::string& t) { text.push_back(t); };
  }
};

// Compares raw bytes, so a pointer or count left behind in any field shows up.
bool allZero(const _tSongInfo& info) {
  const _tSongInfo zero{};
  return std::memcmp(&info, &zero, sizeof info) == 0;
}

TEST(SongCopy, CopiesEveryFieldIntoStorageOfItsOwn) {
  HandSong song = twoSentences();
  const _tSongInfo& from = song.info();
  // Left uninitialised: the copy must not rely on what the target held before.
  _tSongInfo to;
  Lines lines;
  ASSERT_EQ(Av::copySongInfo(from, to, lines.log()), Av::SongCopy::kCopied);
  EXPECT_TRUE(lines.text.empty());
  EXPECT_EQ(to.pitch_max, 60.0f);
  EXPECT_EQ(to.pitch_min, 40.0f);
  EXPECT_EQ(to.begin_tm, 100);
  EXPECT_EQ(to.end_tm, 9000);
  EXPECT_EQ(to.song_tm, 10000);
  ASSERT_EQ(to.sentenceCount, 2);
  ASSERT_NE(to.sentences, from.sentences);
  for (int i = 0; i < 2; ++i) {
    const _tAvSentence& a = from.sentences[i];
    const _tAvSentence& b = to.sentences[i];
    EXPECT_EQ(b.begin, a.begin);
    EXPECT_EQ(b.end, a.end);
    ASSERT_EQ(b.pitchCount, a.pitchCount);
    ASSERT_EQ(b.wordCount, a.wordCount);
    if (a.pitchCount) {
      EXPECT_NE(b.pitches, a.pitches);
      EXPECT_EQ(std::memcmp(b.pitches, a.pitches, sizeof(_tAvNote) * size_t(a.pitchCount)), 0);
    } else {
      EXPECT_EQ(b.pitches, nullptr);
    }
    for (int j = 0; j < a.wordCount; ++j) {
      EXPECT_EQ(b.words[j].begin, a.words[j].begin);
      EXPECT_EQ(b.words[j].end, a.words[j].end);
      EXPECT_EQ(b.words[j].length, a.words[j].length);
      ASSERT_NE(b.words[j].text, a.words[j].text);
      // Building a string from the bare pointer reads up to the first zero, so this needs the copy
      // to write a terminator as well as the characters.
      EXPECT_EQ(std::wstring(b.words[j].text), std::wstring(a.words[j].text)) << "zero-terminated";
    }
  }
  // The copy outlives the record it came from.
  from.sentences[0].words[0].text[0] = L'?';
  EXPECT_EQ(std::wstring(to.sentences[0].words[0].text), L"啦啦");
  Av::freeSongInfo(to);
  EXPECT_TRUE(allZero(to));
}

TEST(SongCopy, ARecordWithoutSentencesIsRefused) {
  HandSong empty({});
  HandSong song = twoSentences();
  // These are shallow copies that borrow the arrays of song. Each breaks one condition: a count of
  // 2 with a null array, then a valid array with a count of -1.
  _tSongInfo noArray = song.info();
  noArray.sentences = nullptr;
  _tSongInfo negative = song.info();
  negative.sentenceCount = -1;
  for (const _tSongInfo* from : {&empty.info(), &noArray, &negative}) {
    _tSongInfo to;
    Lines lines;
    EXPECT_EQ(Av::copySongInfo(*from, to, lines.log()), Av::SongCopy::kRefused);
    EXPECT_EQ(lines.text, std::vector<std::string>{"song info copy error"});
    EXPECT_TRUE(allZero(to));
  }
}

// The allocations in the order the copy makes them: sentences, the first sentence's
// notes, its words, its first word's text.
TEST(SongCopy, AFailedAllocationNamesItsKindAndFreesWhatWasMade) {
  // allowed is how many allocations succeed before one fails, while the digit in the line is the
  // kind that failed. With 5 allowed, the sentences, notes, words and two texts succeed, and the
  // sixth, the second sentence's words, reports 2.
  const struct {
    int allowed;
    const char* line;
  } cases[] = {{0, "song info copy error: 0"},
               {1, "song info copy error: 1"},
               {2, "song info copy error: 2"},
               {3, "song info copy error: 3"},
               // Both texts of the first sentence made; the second has no notes, its words fail.
               {5, "song info copy error: 2"}};
  for (const auto& c : cases) {
    HandSong song = twoSentences();
    _tSongInfo to;
    Lines lines;
    const Av::SongCopy r = Av::copySongInfo(song.info(), to, lines.log(), c.allowed);
    EXPECT_EQ(lines.text, std::vector<std::string>{c.line}) << c.allowed;
    EXPECT_EQ(r, Av::SongCopy::kNoMemory);
    // A zeroed target means a caller that frees it after a failure meets the empty record, which
    // freeSongInfo accepts.
    EXPECT_TRUE(allZero(to)) << c.allowed;
  }
}

TEST(SongCopy, ChecksWriteALinePerFindingWithItsIndicesFromZero) {
  HandSong song({{1000, 2000, {{1000, 1500, 57.0f}}, {{{1000, 1400}, L"a"}}},
                 {5000, 4000, {{4000, 4500, 57.0f}, {4600, 4500, 58.0f}}, {{{4000, 4400}, L"b"}, {{4500, 4400}, L"c"}}},
                 // Unsigned times: -1 lies after every time, 5 before -1.
                 {-1, 5, {}, {}},
                 {5, -1, {}, {}}});
  song.info().pitch_max = 1.0f;
  song.info().pitch_min = 2.0f;
  Lines lines;
  // One finding for the pitch range (1 below 2), three in sentence 1 (5000 after 4000, word 4500
  // after 4400, note 4600 after 4500) and one for sentence 2. The words of a sentence are reported
  // before its notes.
  EXPECT_EQ(Av::checkSongInfo(song.info(), lines.log()), 5);
  EXPECT_EQ(lines.text, (std::vector<std::string>{"loadSong check error.", "loadSong check error, sentence_index=1",
                                                  "loadSong check error, sentence_index=1,word_index=1",
                                                  "loadSong check error, sentence_index=1,pitch_index=1",
                                                  "loadSong check error, sentence_index=2"}));

  Lines good;
  // The temporary song lives until the end of the full expression, so the reference from info() is
  // valid throughout the check.
  EXPECT_EQ(Av::checkSongInfo(twoSentences().info(), good.log()), 0);
  EXPECT_TRUE(good.text.empty());

  Lines none;
  const _tSongInfo zero{};
  // Equal pitch limits, here 0 and 0, are no finding, so the missing sentences give the single
  // line.
  EXPECT_EQ(Av::checkSongInfo(zero, none.log()), 1);
  EXPECT_EQ(none.text, std::vector<std::string>{"loadSong check error.sentence count is zero."});
}

TEST(SongCopy, FreeingAnEmptyCopyDoesNothing) {
  _tSongInfo info{};
  Av::freeSongInfo(info);
  EXPECT_TRUE(allZero(info));
}

}  // namespace
