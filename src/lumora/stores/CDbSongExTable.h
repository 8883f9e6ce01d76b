#pragma once
// Table "songEx" of the song database: click statistics and the best singer per song.
#include <string>
#include <vector>

#include "lumora/stores/SongRecords.h"
#include "lumora/stores/StorageCommon.h"
#include "sqlkit/sqlite3xx.h"

class CDbSongExTable {
 public:
  static constexpr const char* kTable = "songEx";
  enum { song_id, dayclicknum, weekclicknum, monthclicknum, totalclicknum, topscore, topidx, topsingername, kColumns };
  enum { kInsertSongEx, kUpdateSongEx };  // statement(i)

  CDbSongExTable();
  CDbSongExTable(const CDbSongExTable&) = delete;
  CDbSongExTable& operator=(const CDbSongExTable&) = delete;

  // Borrowed from the song table.
  void setConnection(sqlite3xx::connection* connection) { m_connection = connection; }
  // The statistics list, UTF-8.
  void setListPath(const std::string& path) { m_listPath = path; }
  const std::vector<_tDbColumn>& columns() const { return m_columns; }
  const std::string& column(int i) const { return m_names[i]; }
  const std::string& statement(int i) const { return m_statements[i]; }
  int setSQLPrepareOperate();

  // Writes in the caller's transaction: 0, or -1 (a database error aborts it).
  int insertRowNotCommit(sqlite3xx::transaction& tx, const tSongExInfo& row);
  int updateRowNotCommit(sqlite3xx::transaction& tx, const tSongExInfo& row);
  int deleteRowNotCommit(sqlite3xx::transaction& tx, int songId);
  int queryAllSong(tSongExInfoMap& rows);
  // Resets the statistics of the songs, prunes rows of songs gone and applies the
  // statistics list, in one transaction; always 0.
  int updateSongDbEx(tSongInfoMap songs, tSongExInfoMap stats);

  // The row of a song without statistics.
  static tSongExInfo emptyRow(int songId);

 private:
  std::string m_names[kColumns];
  std::vector<_tDbColumn> m_columns;
  std::string m_statements[2];
  sqlite3xx::connection* m_connection = nullptr;
  std::string m_listPath;
};
