// The singing state's song time and its two displays, the per-frame work of a song, the
// cannot-grade check and the sentence judgement.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "SingLayout.h"
#include "av/IAv.h"
#include "gui/IGuiMgr.h"
#include "lumora/features/CChat.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/states/stage/CStateStage.h"
#include "scene/ISceneBase.h"
#include "stagecore/CUtility.h"

// Static and not reset by entry, so a streak carries over from one turn to the next.
bool CStateStageSing::streakGood = true;
int CStateStageSing::streakCount = 0;

namespace {

// A grade's time moves to the grade when the prediction is further from it.
const int kResyncMs = 300;
// Time inside sentences without a grade before the singer is told, in ms.
const int kNoGradeMs = 3000;
// The count-down before a sentence after a pause shows in its last 2000 ms.
const int kLeadInMs = 2000;
// The current sentence's progress runs 75 ms behind the song.
const int kProgressLagMs = 75;
// Gap between words of a lyric line, in pixels.
const int kLineWordGap = 6;
// The scrolling display keeps the song time this far from its left edge; words show from
// 20 pixels left of the edge; the cursor's x.
const int kScrollNow = 170;
const int kScrollWordMargin = 20;
const int kScrollCursorX = 134;

// Stands in when no song is loaded, so the time handler needs no null checks. Its length of 0 also
// keeps both displays from being drawn.
const _tSongInfo kNoSong = {};

// Truncated to an int; 0 for a value that gives no number.
int msOf(float seconds) {
  const float ms = seconds * 1000.0f;
  // Converting a float outside the range of int is undefined in C++, so not-a-number, infinite and
  // huge values are caught before the cast.
  if (!std::isfinite(ms)) return 0;
  if (ms >= float(INT_MAX)) return INT_MAX;
  if (ms <= float(INT_MIN)) return INT_MIN;
  return int(ms);
}

// The same limits as in msOf, for values that are not times.
int truncated(float value) {
  if (!std::isfinite(value)) return 0;
  if (value >= float(INT_MAX)) return INT_MAX;
  if (value <= float(INT_MIN)) return INT_MIN;
  return int(value);
}

// A null list or a negative count gives 0, so callers can loop over sentences without checking the
// pointer.
int sentenceCount(const _tSongInfo& song) { return song.sentences && song.sentenceCount > 0 ? song.sentenceCount : 0; }

// rebuildLines and lineFrame must both skip words by this test. If only one did, the drawn words
// and the song's words would no longer match by index.
bool hasText(const _tAvWord& word) { return word.text && word.length > 0 && word.text[0] != 0; }

}  // namespace

// ---- the song time -------------------------------------------------------------------

void CStateStageSing::eventAvOnRealTimeGrade(float seconds, const Av::_tRealTimeGrade* grade, bool fresh) {
  // Also called by eventFrameUpdate with the last grade and fresh false, so a call does not always
  // mean that a new grade came.
  if (!grade || mFreeMic) return;
  const Av::_tRealTimeGrade given = *grade;
  mFreshGrade = fresh;
  const int dt = msOf(seconds);
  // Without interpolation the song time is exactly the time of the last grade.
  if (!mInterpolate) {
    mGrade = given;
  } else {
    mAccumMs += dt;
    mAccumTime += seconds;
    // The time is predicted from the last one plus the frame. With frames of 16.67 ms each adds
    // 16; after the second the sum is 33 against 32 counted, so that frame adds 17.
    int predicted = mGrade.time + dt;
    // Whole ms a frame lose their fractions: one more ms once the summed time is ahead.
    if (msOf(mAccumTime) > mAccumMs) {
      ++predicted;
      ++mAccumMs;
    }
    if (fresh) {
      // A small difference keeps the predicted time, so the lyrics do not jump with each grade. A
      // prediction of 10200 stays for a grade at 10000, but for one at 9800 it is 400 ms off and
      // moves to 9800. The other values of the grade are taken in both cases.
      if (std::abs(predicted - given.time) > kResyncMs) predicted = given.time;
      mGrade = given;
      mGrade.time = predicted;
      mNoGradeMs = 0;
    } else {
      mGrade.time = predicted;
      // A fresh grade zeroes the time without grades; here that time grows.
      eventCannotGrade(seconds, mGrade);
    }
  }

  Box& services = *box();
  const _tSongInfo* loaded = services.mAv ? services.mAv->getSongInfo() : nullptr;
  const _tSongInfo& song = loaded ? *loaded : kNoSong;
  IGuiStage* stage = services.mGui ? services.mGui->getStage() : nullptr;
  const int t = mGrade.time;
  mTimeF = float(t);
  if (stage) {
    // A song without a length shows no progress.
    stage->setSongProgress(song.song_tm > 0 ? float(t) / float(song.song_tm) : 0.0f);
    // The count-down advances by the frame's time.
    stage->updateCountdown(seconds);
  }
  showTime(t);

  if (song.begin_tm < t && mPhaseLimit < float(song.end_tm))
    mPhase = 1;
  else if (song.end_tm < t)
    mPhase = 2;

  if (mIsSinger && (t == 0 || t > song.song_tm))
    Frame::gameLog().error("my cur_tm error : " + std::to_string(t) + " " + std::to_string(song.end_tm));

  // Outside the song nothing is drawn and the last picture stays. An accumulated score of 1000
  // fills the volume level to 1.0.
  if (0 < t && t <= song.song_tm) {
    if (stage) stage->setVolumeLevel(mGrade.accumulated_score / 1000.0f);
    if (mKtvMode)
      lineDisplay(song, t, dt);
    else
      scrollDisplay(song, t);
  }
  // Lowered only after lineDisplay had its chance to read it; before that, the rebuild after a
  // mode change would be lost.
  mModeChanged = false;
}

void CStateStageSing::eventCannotGrade(float seconds, const Av::_tRealTimeGrade& grade) {
  Box& services = *box();
  const _tSongInfo* song = services.mAv ? services.mAv->getSongInfo() : nullptr;
  if (!song) return;
  const int t = grade.time;
  // Before the first sentence and after the last, no grade can be expected, so that time does not
  // count.
  if (t < song->begin_tm || t > song->end_tm) return;
  for (int i = 0; i < sentenceCount(*song); ++i) {
    const _tAvSentence& sentence = song->sentences[i];
    if (t < sentence.begin || t > sentence.end) continue;
    // Only frames inside a sentence add up. A pause neither adds nor resets, so the 3000 ms may be
    // spread over several sentences.
    mNoGradeMs += msOf(seconds);
    if (mNoGradeMs < kNoGradeMs) continue;
    if (mIsSinger && services.mChat) services.mChat->showSystemPrompt(2, "%s", "无法评分，请检查你的系统声音设置");
    // Starts again for listeners too, though only the singer sees the message; a lasting fault
    // repeats it every 3000 ms of sentence time.
    mNoGradeMs = 0;
  }
}

// ---- the scrolling display -----------------------------------------------------------

void CStateStageSing::scrollDisplay(const _tSongInfo& song, int t) {
  IGuiStage* stage = box()->mGui ? box()->mGui->getStage() : nullptr;
  if (!stage) return;
  // Song positions less x0 give screen positions: what belongs to the current time lands at 170,
  // later things to its right.
  const int x0 = Stage::scrollX(t) - kScrollNow;
  std::vector<Gui::_tGuiLyricInfo> words;
  for (const Gui::_tGuiLyricInfo& word : mAllWords) {
    const int x = word.x - x0;
    // Stopping at the first word beyond the right edge relies on mAllWords being in order of x.
    // The shift is made on the copy, so the list keeps its song positions for the next frame.
    if (x > Stage::kScrollWidth) break;
    if (x < -kScrollWordMargin) continue;
    words.push_back(word);
    words.back().x = x;
  }
  stage->setFirstLyricLine(words, true);

  std::vector<Gui::_tGuiWaveInfo> notes;
  for (const Gui::_tGuiWaveInfo& note : mNotes) {
    Gui::_tGuiWaveInfo shown = note;
    shown.left = note.left - x0;
    shown.right = note.right - x0;
    if (shown.left > Stage::kScrollWidth) break;
    if (shown.right < 0) continue;
    // A bar that is leaving is cut at the left edge: one from -30 to 50 is drawn from 0 to 50.
    shown.left = std::max(shown.left, 0);
    notes.push_back(shown);
  }
  stage->setWaveInfo(notes, false);

  std::vector<int> ends;
  for (int end : mLineEnds) {
    const int x = end - x0;
    if (x > Stage::kScrollWidth) break;
    if (x >= 0) ends.push_back(x);
  }
  stage->setWaveSentenceLines(ends, 0);
  stage->setWaveCursor(Gui::_tGuiLyricCursorInfo(kScrollCursorX,
                                                 Stage::waveCursorY(song.pitch_max, song.pitch_min, mGrade.pitch),
                                                 false, Gui::_tGuiLyricCursorInfo::RANK_PRIMARY));
}

// ---- the two-line display ------------------------------------------------------------

void CStateStageSing::lineDisplay(const _tSongInfo& song, int t, int dt) {
  IGuiStage* stage = box()->mGui ? box()->mGui->getStage() : nullptr;
  int lookAhead = t;
  for (const Pause& pause : mPauses)
    if (pause.first == mCurLineNo) lookAhead += pause.second;

  bool rebuild = mModeChanged;
  // mCurLineNo counts from 1, so as an index it points to the sentence after the current one. The
  // search therefore only moves forward and does not return to earlier lines.
  for (int i = std::max(mCurLineNo, 0); i < sentenceCount(song); ++i) {
    const _tAvSentence& sentence = song.sentences[i];
    if (sentence.begin > lookAhead || lookAhead > sentence.end) continue;
    if (sentence.begin != mCurSentence.begin) {
      mCurSentence = sentence;
      mCurLineNo = i + 1;
      mNextSentence = i + 1 < sentenceCount(song) ? song.sentences[i + 1] : Sentence();
      rebuild = true;
    }
    break;
  }
  if (t > song.end_tm) {
    mCurSentence = Sentence();
    mNextSentence = Sentence();
  }
  if (rebuild) rebuildLines(song);

  if (mFreshGrade) {
    // Scores gather until the time is within one step of a note's end, then decide on the flash
    // and start again. For a note that ends at 8000 and a step of 16, this is from 7984 up to
    // 8015.
    mNoteScore += mGrade.realtime_score;
    const int notes = mCurSentence.pitches && mCurSentence.pitchCount > 0 ? mCurSentence.pitchCount : 0;
    for (int i = 0; i < notes; ++i) {
      const int end = mCurSentence.pitches[i].end;
      if (end - dt > t || t >= end + dt) continue;
      if (mNoteScore > 0 && stage) stage->flashWaveSegment(i, 1);
      mNoteScore = 0;
      break;
    }
  }
  if (stage)
    stage->setWaveCursor(Gui::_tGuiLyricCursorInfo(
        std::min(Stage::kLineWidth, truncated(mLineProgress * float(Stage::kLineWidth))),
        Stage::lineY(song.pitch_max, song.pitch_min, mGrade.pitch), false, Gui::_tGuiLyricCursorInfo::RANK_PRIMARY));
}

void CStateStageSing::rebuildLines(const _tSongInfo& song) {
  mLine1Words.clear();
  mLine2Words.clear();
  for (const auto& [sentence, words] :
       {std::make_pair(&mCurSentence, &mLine1Words), std::make_pair(&mNextSentence, &mLine2Words)}) {
    const int count = sentence->words && sentence->wordCount > 0 ? sentence->wordCount : 0;
    for (int i = 0; i < count; ++i) {
      const _tAvWord& word = sentence->words[i];
      // An empty word gets no entry, so a position in the row's list can be lower than the word's
      // position in the sentence.
      if (!hasText(word)) continue;
      Gui::_tGuiLyricInfo info;
      info.text = Ci::CUtility::wc2CeguiString(std::wstring(word.text, size_t(word.length)).c_str());
      words->push_back(info);
    }
  }
  IGuiStage* stage = box()->mGui ? box()->mGui->getStage() : nullptr;
  if (!stage) return;
  const bool even = (mCurLineNo - 1) % 2 == 0;
  stage->setLyricState(even);
  stage->setLyricTime(0.0f);
  mLineWidth1 = stage->setFirstLyricLine(even ? mLine1Words : mLine2Words, false);
  mLineWidth2 = stage->setSecondLyricLine(even ? mLine2Words : mLine1Words, true);

  std::vector<Gui::_tGuiWaveInfo> notes;
  const int length = mCurSentence.end - mCurSentence.begin;
  const int count = mCurSentence.pitches && mCurSentence.pitchCount > 0 ? mCurSentence.pitchCount : 0;
  for (int i = 0; i < count; ++i) {
    const _tAvNote& note = mCurSentence.pitches[i];
    Gui::_tGuiWaveInfo bar;
    if (length != 0) {
      // Positions are shares of the sentence's length. In a sentence from 10000 to 14000, a note
      // from 11000 to 12000 runs from a quarter to half of the width. The product is formed in 64
      // bits so that it cannot overflow int; a sentence of length 0 skips the division.
      bar.left = int((long long)(note.begin - mCurSentence.begin) * Stage::kLineWidth / length);
      bar.right = int((long long)(note.end - mCurSentence.begin) * Stage::kLineWidth / length);
    }
    bar.centre = Stage::lineY(song.pitch_max, song.pitch_min, note.pitch);
    notes.push_back(bar);
  }
  stage->setWaveInfo(notes, false);
  stage->clearWaveSentences();
}

void CStateStageSing::lineFrame() {
  IGuiStage* stage = box()->mGui ? box()->mGui->getStage() : nullptr;
  if (!stage) return;
  const int t = mGrade.time;
  for (const Pause& pause : mPauses) {
    // Looks for the pause before the current sentence, since lineDisplay has already moved on to
    // the line that follows it.
    if (pause.first != mCurLineNo - 1) continue;
    const int d = mCurSentence.begin - t;
    // The lead-in rises from 0 at 2000 ms before the sentence to 1 at its start; 1500 ms before,
    // it is 0.25.
    if (d <= pause.second && d <= kLeadInMs) stage->setLyricTime(float(kLeadInMs - d) / float(kLeadInMs));
  }

  const bool even = (mCurLineNo - 1) % 2 == 0;
  const int wordCount = mCurSentence.words && mCurSentence.wordCount > 0 ? mCurSentence.wordCount : 0;
  if (mCurLineNo >= 1 && wordCount > 0 && !mLine1Words.empty()) {
    // The row's width is completed by the gaps between words, 12 pixels for three words.
    // mLine1Words holds the current sentence whichever row shows it, so only the width depends on
    // the row.
    const float width = (even ? mLineWidth1 : mLineWidth2) + float((wordCount - 1) * kLineWordGap);
    if (width > 1.0f) {
      float swept = 0.0f;
      size_t shown = 0;
      // i walks the song's words and shown the drawn ones; shown moves on only for words with
      // text, as in rebuildLines.
      for (int i = 0; i < wordCount && shown < mLine1Words.size(); ++i) {
        const _tAvWord& word = mCurSentence.words[i];
        if (!hasText(word)) continue;
        const float wordWidth = mLine1Words[shown++].width;
        if (t >= word.end) {
          swept += wordWidth + float(kLineWordGap);
          continue;
        }
        // Words already sung count in full with their gap, the running one by its share: 40 pixels
        // from 1000 to 1400 give 10 at 1100. The lower bound of 1 prevents a division by zero for
        // a word without length.
        if (t >= word.begin) swept += wordWidth * float(t - word.begin) / float(std::max(1, word.end - word.begin));
        break;
      }
      mSweep = swept / width;
      if (even)
        stage->setFirstLineProgress(mSweep);
      else
        stage->setSecondLineProgress(mSweep);
    }
  }

  const int length = mCurSentence.end - mCurSentence.begin;
  const int into = t - mCurSentence.begin - kProgressLagMs;
  // Held between 0 and 1. In a sentence from 10000 to 12000, the time 11075 less the lag of 75
  // gives 1000 of 2000, so 0.5. A length of 1 ms or less shows no progress.
  mLineProgress = length <= 1 ? 0.0f : float(std::min(std::max(into, 0), length)) / float(length);
  stage->setWaveTime(mLineProgress);
}

// ---- the sentence judgement ----------------------------------------------------------

void CStateStageSing::eventAvOnSentenceGrade(const Av::_tSentenceGrade* grade) {
  if (mFreeMic || !grade) return;
  Box& services = *box();
  if (IGuiStage* stage = services.mGui ? services.mGui->getStage() : nullptr) {
    stage->showJudgement(unsigned(grade->sentence_level));
    stage->setScore(truncated(grade->sentence_score));
  }
  // Levels above 1 count as good, both for the streak and for the effects.
  const bool good = grade->sentence_level > 1;
  if (good == streakGood) {
    ++streakCount;
  } else {
    streakGood = good;
    // The grade that turns the streak counts as 0, so after a change it takes four equal grades in
    // a row to get past 2 and reach the scene below.
    streakCount = 0;
  }
  if (streakCount > 2 && services.mScene) services.mScene->setSingPhase(mPhase, good ? 0 : 1);
  if (IGuiStage* stage = services.mGui ? services.mGui->getStage() : nullptr) {
    // Effects start with the second good grade after a bad one, earlier than the scene reacts, and
    // a single bad grade stops them.
    if (good && streakCount > 0)
      stage->startEffects();
    else
      stage->stopEffects();
  }
}
