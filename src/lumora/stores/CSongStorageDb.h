#pragma once
// The song database: tables "song" and "songEx" in one SQLite file, brought in line with
// the song list and the statistics list. Each object owns its connection and is used by
// the thread that made it.
#include <string>
#include <utility>
#include <vector>

#include "lumora/stores/CDbSongExTable.h"
#include "lumora/stores/CDbSongTable.h"
#include "lumora/stores/SongRecords.h"

class CSongStorage;
class CFrameMedia;
class TiXmlElement;

class CSongStorageDb {
 public:
  // databasePath: UTF-8, as the owner builds it. The lists and the song folder come from
  // the running frame's media table, or from the given one.
  CSongStorageDb(CSongStorage* owner, const std::string& databasePath);
  CSongStorageDb(CSongStorage* owner, const std::string& databasePath, const CFrameMedia& media);
  CSongStorageDb(const CSongStorageDb&) = delete;
  CSongStorageDb& operator=(const CSongStorageDb&) = delete;

  // 0; -1 when the file cannot be opened at all (every operation then fails).
  int open();
  bool isOpen() const { return m_connection != nullptr; }
  bool isExistTable(const std::string& name);
  // -1 without columns, else 0 (a failed statement is logged).
  int createTable(const std::string& name, const std::vector<_tDbColumn>& columns);
  // 0 the table has the column (letters A-Z compared without case), -1 not, -2 failed.
  int isExistTableField(const std::string& table, _tDbColumn column);
  // 0 added, -1 nothing done, -2 the statement failed.
  int addSongField(const std::string& table, _tDbColumn column);

  // 0 found; -1 no such song with statistics; -2 failed.
  int querySongFromDB(int songId, tSongInfo& song);
  int updateState(int songId, int state, double wmaSize, double datSize) {
    return m_song.updateState(songId, state, wmaSize, datSize);
  }

  // Singers of the song window. set: 2 downloaded, 3 all; the text is a pinyin start and
  // counts for set 3 only.
  int querySingerCount(int first, int end, int set, int category, int singerType, const std::wstring& singer,
                       int& count);
  int querySinger(int first, int end, int total, int set, int category, int singerType, const std::wstring& singer,
                  Gui::_tUISingerInfoList& singers);

  // Applies the song list in one transaction; songs whose download was left unfinished
  // are appended as (id, change flags). Local files of replaced and removed songs are
  // deleted once the transaction is committed. Always 0.
  int updateLocalSongStorage(std::vector<std::pair<int, int>>& unfinished);
  int updateLocalSongStorage();
  // Fills the fields the element carries; -1 without "files" or "dat".
  static int readSong(const TiXmlElement* song, tSongInfo& info);
  // Applies the statistics list. Always 0.
  int updateSongDbEx();

  CDbSongTable& songTable() { return m_song; }
  CDbSongExTable& songExTable() { return m_songEx; }
  sqlite3xx::connection* getConnection() { return m_connection; }
  const std::string& databasePath() const { return m_databasePath; }

 private:
  void _setPaths(const CFrameMedia* media);

  CSongStorage* m_owner;
  sqlite3xx::connection* m_connection = nullptr;  // owned by the song table
  CDbSongTable m_song;
  CDbSongExTable m_songEx;
  std::string m_databasePath;  // UTF-8
  std::string m_songListPath;  // UTF-8
  const CFrameMedia* m_media = nullptr;
};
