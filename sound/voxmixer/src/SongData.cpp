// The song's lyric and pitch data through datreader.
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "CSoundProcess.h"
#include "oskit/Text.h"
#include "oskit/Trace.h"
#include "sound/DatReader.h"

namespace voxmixer {

// Reads the song through datreader, converts it into m_songInfo and fetches the sentence table. On
// success info points at this object's own m_songInfo, which the caller must not free and the next
// load changes. On failure it is null, unless the arguments were refused.
int CSoundProcess::loadLyricAndFto(const char* datPath, _tSongInfo** info) {
  std::error_code ec;
  if (!datPath || !info || !std::filesystem::is_regular_file(Os::gbkToUtf8(datPath), ec)) {
    Os::trace("vox:voxmixer.dll loadLyricAndFto Param error:%s\n", datPath ? datPath : "");
    writeLog("voxmixer.dll loadLyricAndFto Param error:", kLogFile);
    // datPath may be null here; writeLog ignores that.
    writeLog(datPath, kLogFile);
    writeLog("\n", kLogFile);
    return -1;
  }
  // Kept because playSong reads the grading features from the same path later.
  m_szDatPath = datPath;
  Os::trace("vox:%s\n", datPath);
  // A song whose data cannot be read is not graded against the last song's sentences.
  m_bLoadDat = false;
  *info = nullptr;

  const int opened = InitDATInfo(datPath, 0);
  Os::trace("vox:InitDATInfo return %d\n", opened);
  const _tDatLyricWord* words = nullptr;
  const _tDatPitchGroup* groups = nullptr;
  const int32_t* lines = nullptr;
  int wordCount = 0, groupCount = 0, lineCount = 0;
  // The three reads run even if opening failed, so the trace shows each result; they are judged
  // together afterwards.
  const bool lyric = GetSongLyric(&words, &wordCount);
  Os::trace("vox:GetSongLyric return %d\n", lyric);
  const bool pitch = GetSongPitch(&groups, &groupCount);
  Os::trace("vox:GetSongPitch return %d\n", pitch);
  const bool sentences = GetSongSentenceLine(&lines, &lineCount);
  Os::trace("vox:GetSongSentenceLine return %d\n", sentences);
  // Ends the failures that still have datreader's data open: it logs the reason, clears that data
  // and gives the -1 to return.
  auto fail = [](const char* text) {
    logged(text);
    ClearDatInfo();
    return -1;
  };
  if (opened != 0 || !lyric || !pitch || !sentences) return fail("loadLyricAndFto datreader cannot read the song\n");

  // A carrier for the conversion only: it collects words, pitches and sentence lines, and is
  // released once AvFtoInfo2SongInfo has filled m_songInfo.
  std::unique_ptr<CTJEGradeInfo> gradeInfo(new (std::nothrow) CTJEGradeInfo(getSongDuration()));
  if (!gradeInfo) {
    Os::trace("vox:new CTJEGradeInfo return NULL \n");
    ClearDatInfo();
    return -1;
  }
  gradeInfo->SetAvSongLyric(words, wordCount);
  Os::trace("vox:gradeInfo->SetAvSongLyric done \n");
  gradeInfo->SetAvSongPitch(groups, groupCount);
  Os::trace("vox:gradeInfo->SetAvSongPitch done \n");
  gradeInfo->SetAvSongSentenceLine(lines, lineCount);
  Os::trace("vox:gradeInfo->SetAvSongSentenceLine done \n");
  const bool converted = AvFtoInfo2SongInfo(m_songInfo, *gradeInfo);
  Os::trace("vox:AvFtoInfo2SongInfo done \n");
  gradeInfo.reset();
  Os::trace("vox:delete gradeInfo done \n");
  if (!converted) {
    // A conversion that broke off may have filled part of the song info, so it is released before
    // reporting the failure.
    freeSongInfo(m_songInfo);
    return fail("loadLyricAndFto the song data cannot be converted\n");
  }
  const int table = GetLyricStruct(m_lyricStruct);
  Os::trace("vox:GetLyricStruct return %d\n", table);
  // Placed after GetLyricStruct, the last read from datreader, and before its result is checked,
  // so both outcomes clear the data.
  ClearDatInfo();
  if (table != 0) {
    logged("loadLyricAndFto datreader gives no sentence table\n");
    return -1;
  }
  *info = &m_songInfo;
  // Set last, when every step has succeeded. playSong grades only if this is true, and finishSong
  // clears it.
  m_bLoadDat = true;
  return 0;
}

}  // namespace voxmixer
