/*
 * Collects a song's lyric words, pitch points and sentence ends, then cuts them into one record
 * per sentence. The setters append, so repeated calls add to what is already there.
 * AvFtoInfo2SongInfo walks the sentences with cursors into the words and pitch groups that only
 * move forward, so the lists must be in time order. The result owns nested arrays that
 * freeSongInfo releases, also after a failed conversion.
 */
#include "CTJEGradeInfo.h"

#include <cmath>
#include <cstring>
#include <new>

#include "oskit/Text.h"
#include "oskit/Trace.h"

namespace voxmixer {

void CTJEGradeInfo::SetAvSongLyric(const _tDatLyricWord* words, int count) {
  for (int i = 0; words && i < count; ++i) {
    const _tDatLyricWord& w = words[i];
    std::string wide;
    if (w.text && w.length > 0)
      Os::convert(Os::Encoding::Gbk, Os::Encoding::Wide, std::string_view(w.text, size_t(w.length)), wide,
                  Os::OnInvalid::Replace);
    // The division drops a trailing partial character. A word without text is still stored,
    // because its time is needed for the sentence split.
    std::wstring text(wide.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(&text[0], wide.data(), text.size() * sizeof(wchar_t));
    m_lyricWords.push_back({w.time, std::move(text)});
  }
}

void CTJEGradeInfo::SetAvSongPitch(const _tDatPitchGroup* groups, int count) {
  for (int g = 0; groups && g < count; ++g) {
    _tAvPitchGroup group;
    for (int i = 0; groups[g].points && i < groups[g].count; ++i) {
      const _tDatPitchPoint& p = groups[g].points[i];
      // Logarithmic scale: a value of 1 becomes 0, 10 becomes 20 and 100 becomes 40.
      const float pitch = 20.0f * std::log10(p.value);
      if (pitch > m_fMaxPitch) m_fMaxPitch = pitch;
      if (pitch < m_fMinPitch) m_fMinPitch = pitch;
      group.push_back({p.time, pitch});
    }
    m_pitchGroups.push_back(std::move(group));
  }
  pitch_max = m_fMaxPitch;
  pitch_min = m_fMinPitch;
  // The duration is copied as it stands now, so it has to be set before this call.
  song_tm = m_nSongDuration;
  if (!m_pitchGroups.empty()) {
    if (!m_pitchGroups.front().empty()) begin_tm = m_pitchGroups.front().front().time;
    if (!m_pitchGroups.back().empty()) end_tm = m_pitchGroups.back().back().time;
  }
}

void CTJEGradeInfo::SetAvSongSentenceLine(const int32_t* ends, int count) {
  for (int i = 0; ends && i < count; ++i) m_sentenceLines.push_back(ends[i]);
}

// The null checks let this free a half-built record, and the reset makes a second call do nothing.
void freeSongInfo(_tSongInfo& info) {
  for (int32_t k = 0; info.sentences && k < info.sentenceCount; ++k) {
    _tAvSentence& s = info.sentences[k];
    for (int32_t i = 0; s.words && i < s.wordCount; ++i) delete[] s.words[i].text;
    delete[] s.words;
    delete[] s.pitches;
  }
  delete[] info.sentences;
  info = _tSongInfo{};
}

bool AvFtoInfo2SongInfo(_tSongInfo& t, const CTJEGradeInfo& src) {
  // The target is freed first, so it must be a zeroed or previously filled record.
  freeSongInfo(t);
  t.pitch_max = src.pitch_max;
  t.pitch_min = src.pitch_min;
  t.begin_tm = src.begin_tm;
  t.end_tm = src.end_tm;
  t.song_tm = src.song_tm;
  const size_t count = src.m_sentenceLines.size();
  if (count == 0) return true;
  t.sentences = new (std::nothrow) _tAvSentence[count]();
  if (!t.sentences) return false;
  t.sentenceCount = static_cast<int32_t>(count);

  const auto& words = src.m_lyricWords;
  const auto& groups = src.m_pitchGroups;
  size_t w = 0, g = 0, index = 0;
  bool pending = false;
  std::vector<_tAvPitchPoint> notes;  // start and end points, pair by pair
  for (size_t k = 0; k < count; ++k) {
    _tAvSentence& s = t.sentences[k];
    s.end = src.m_sentenceLines[k];
    // Without a word left the sentence begins where the last one ended.
    s.begin = w < words.size() ? words[w].time : (k ? t.sentences[k - 1].end : 0);

    // Compared as unsigned, an end of -1 becomes 4294967295 and takes in the remaining words with
    // times from 0 up. A word that starts exactly at the end belongs to the next sentence.
    const size_t first = w;
    while (w < words.size() && static_cast<uint32_t>(words[w].time) < static_cast<uint32_t>(s.end)) ++w;
    if (w > first) {
      s.words = new (std::nothrow) _tAvWord[w - first]();
      if (!s.words) return false;
      s.wordCount = static_cast<int32_t>(w - first);
      for (size_t i = first; i < w; ++i) {
        _tAvWord& out = s.words[i - first];
        out.begin = words[i].time;
        // With words at 1000 and 1800 and a sentence end of 3000, the spans are 1000 to 1800 and
        // 1800 to 3000.
        out.end = i + 1 < w ? words[i + 1].time : s.end;
        const std::wstring& text = words[i].text;
        out.text = new (std::nothrow) wchar_t[text.size() + 1]();
        if (!out.text) return false;
        std::wmemcpy(out.text, text.data(), text.size());
        out.length = static_cast<int32_t>(text.size());
      }
    }

    // g, index and pending carry over between sentences. With a sentence end of 300, a note from
    // 100 to 500 gives 100 to 300 here; the next sentence then opens with a start point at its own
    // begin, and 500 closes the pair.
    while (g < groups.size()) {
      const _tAvPitchGroup& group = groups[g];
      bool stopped = false;
      for (; index < group.size(); ++index) {
        const _tAvPitchPoint& q = group[index];
        if (q.time > s.end) {
          stopped = true;
          break;
        }
        if (pending) {
          notes.push_back({s.begin, q.pitch});
          pending = false;
        }
        notes.push_back(q);
      }
      if (stopped) {
        // A note that crosses the sentence end is cut there and goes on in the next sentence;
        // one that began before this sentence and ends after it fills the whole sentence.
        if (pending && notes.empty() && index > 0) {
          notes.push_back({s.begin, group[index - 1].pitch});
          notes.push_back({s.end, group[index - 1].pitch});
        } else if (index > 0 && notes.size() % 2 == 1) {
          notes.push_back({s.end, group[index - 1].pitch});
          pending = true;
        }
        break;
      }
      // A group that closes exactly at the sentence end stops the search; otherwise a following
      // group starting at that same time would be pulled into this sentence. An empty group gets a
      // value that cannot match, so the search goes on.
      const int32_t last = group.empty() ? s.end - 1 : group.back().time;
      index = 0;
      ++g;
      if (last == s.end) break;
    }

    if (!notes.empty()) {
      if (notes.size() % 2 != 0) Os::trace("%s", "vox:Pitch数据有错误，PitchTmpVector.size() % 2 !=0\n");
      // An unpaired last point is dropped by the integer division.
      const size_t pairs = notes.size() / 2;
      if (pairs) {
        s.pitches = new (std::nothrow) _tAvNote[pairs]();
        if (!s.pitches) return false;
        s.pitchCount = static_cast<int32_t>(pairs);
        for (size_t m = 0; m < pairs; ++m) {
          s.pitches[m] = {notes[2 * m].time, notes[2 * m + 1].time, notes[2 * m].pitch};
          if (notes[2 * m + 1].pitch != notes[2 * m].pitch)
            Os::trace("vox:Pitch数据有错误，PitchTmpVector[m].pitch != PitchTmpVector[m+1].pitch\n");
        }
      }
      notes.clear();
    }
  }
  return true;
}

}  // namespace voxmixer
