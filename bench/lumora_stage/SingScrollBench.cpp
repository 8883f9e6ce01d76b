// The singing state's time update in the scrolling display over a song of 1000 words and
// 1500 notes, late and early in the song, beside one full pass over the same lists that
// picks the same visible words, notes and sentence ends. The walks stop at the first
// element beyond the screen: early in the song that saves most of the pass, late in it
// little.
#include <benchmark/benchmark.h>

#include <vector>

#include "MedianRatio.h"
#include "clientkit/GuiDoubles.h"
#include "clientkit/MediaDoubles.h"
#include "lumora/features/CGameInfo.h"
#include "lumora/states/stage/CStateStage.h"

namespace {

const int kSentences = 250;
const int kWordsPerSentence = 4;
const int kNotesPerSentence = 6;
const int kSentenceMs = 2000;
const int kSongMs = kSentences * kSentenceMs;

// The song as the facade hands it out.
struct Song {
  Song() {
    texts.assign(size_t(kSentences * kWordsPerSentence), std::wstring(L"\x6708\x4eae"));
    words.resize(size_t(kSentences));
    notes.resize(size_t(kSentences));
    for (int i = 0; i < kSentences; ++i) {
      const int begin = i * kSentenceMs;
      for (int w = 0; w < kWordsPerSentence; ++w) {
        std::wstring& text = texts[size_t(i * kWordsPerSentence + w)];
        const int start = begin + w * kSentenceMs / kWordsPerSentence;
        words[size_t(i)].push_back(
            _tAvWord{start, start + kSentenceMs / kWordsPerSentence, &text[0], int32_t(text.size())});
      }
      for (int n = 0; n < kNotesPerSentence; ++n) {
        const int start = begin + n * kSentenceMs / kNotesPerSentence;
        notes[size_t(i)].push_back(_tAvNote{start, start + kSentenceMs / kNotesPerSentence, 40.0f + float(n * 5)});
      }
      sentences.push_back(_tAvSentence{begin, begin + kSentenceMs, words[size_t(i)].data(), kWordsPerSentence,
                                       notes[size_t(i)].data(), kNotesPerSentence});
    }
    info = _tSongInfo{70.0f, 40.0f, 0, kSongMs, kSongMs, sentences.data(), kSentences};
  }
  std::vector<std::wstring> texts;
  std::vector<std::vector<_tAvWord>> words;
  std::vector<std::vector<_tAvNote>> notes;
  std::vector<_tAvSentence> sentences;
  _tSongInfo info{};
};

// A stage machine singing the song in the scrolling display; the windows and the facade
// record nothing.
struct Rig {
  Rig() {
    av.answer("getSongInfo", static_cast<const _tSongInfo*>(&song.info));
    stage.start(StateMachine::makeAlias<CStateStage>());
    stage->eventStart(nullptr, &gui, &scene, &gameInfo, nullptr, nullptr, &av, nullptr, nullptr, nullptr);
    Net::_tNetSingerMicInfo mic;
    mic.state = 2;
    mic.player.idx = 20;
    mic.order.songIdx = 55;
    stage.start(StateMachine::makeAlias<CStateStageSing>(mic));
    if (sing().isKtvMode()) stage->eventGuiOnClickBtnSingSetting();
    sing().buildLyricLayout();
  }
  CStateStageSing& sing() { return *static_cast<CStateStageSing*>(CStateStageSing::getInstance(stage).stateObject()); }

  Song song;
  kit::RecIGuiMgr gui{nullptr};
  kit::RecISceneBase scene{nullptr};
  kit::RecIAv av{nullptr};
  CGameInfo gameInfo;
  StateMachine::Machine<CStateStage> stage;
};

Rig& rig() {
  static Rig made;
  return made;
}

void update(benchmark::State& state, int ms) {
  Rig& r = rig();
  Av::_tRealTimeGrade grade;
  grade.time = ms;
  grade.pitch = 55.0f;
  for (auto _ : state) r.stage->eventAvOnRealTimeGrade(0.016f, &grade, true);
  state.SetItemsProcessed(state.iterations());
}

void BM_ScrollUpdateLate(benchmark::State& state) { update(state, kSongMs * 9 / 10); }
BENCHMARK(BM_ScrollUpdateLate);

void BM_ScrollUpdateEarly(benchmark::State& state) { update(state, kSongMs / 10); }
BENCHMARK(BM_ScrollUpdateEarly);

// Every element of the three lists looked at, the visible ones copied as the display does.
void BM_FullPass(benchmark::State& state) {
  Rig& r = rig();
  const CStateStageSing& sing = r.sing();
  const int x0 = int((long long)(kSongMs * 9 / 10) * 720 / 5000) - 170;
  for (auto _ : state) {
    std::vector<Gui::_tGuiLyricInfo> words;
    for (const Gui::_tGuiLyricInfo& word : sing.allWords())
      if (word.x - x0 >= -20 && word.x - x0 <= 720) words.push_back(word);
    std::vector<Gui::_tGuiWaveInfo> notes;
    for (const Gui::_tGuiWaveInfo& note : sing.notes())
      if (note.right - x0 >= 0 && note.left - x0 <= 720) notes.push_back(note);
    std::vector<int> ends;
    for (int end : sing.lineEnds())
      if (end - x0 >= 0 && end - x0 <= 720) ends.push_back(end - x0);
    benchmark::DoNotOptimize(words.data());
    benchmark::DoNotOptimize(notes.data());
    benchmark::DoNotOptimize(ends.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullPass);

}  // namespace

int main(int argc, char** argv) {
  // Late in the song the walks cover nearly the whole lists, and the update does the
  // display's calls besides; early in it they stop after a tenth.
  return benchratio::RunAndCompare(
      argc, argv, {{"BM_ScrollUpdateLate", "BM_FullPass", 2.2}, {"BM_ScrollUpdateEarly", "BM_FullPass", 1.0}});
}
