#pragma once
// Table "song" of the song database: its columns, its prepared statements and the row
// operations. The table object owns the database's connection.
#include <memory>
#include <string>
#include <vector>

#include "gui/GuiRecords.h"
#include "lumora/stores/SongRecords.h"
#include "lumora/stores/StorageCommon.h"
#include "sqlkit/sqlite3xx.h"

class CFrameMedia;

class CDbSongTable {
 public:
  static constexpr const char* kTable = "song";
  enum {
    song_id,
    sSongTitle,
    sPYTitle,
    LType,
    mucspeed,
    lrbc,
    sSinger,
    singertype,
    sPYSinger,
    WmaName,
    WmaAddress,
    WmaMD5,
    WmaSize,
    DatName,
    DatAddress,
    DatMD5,
    DatSize,
    Recommend,
    subType,
    State,
    DownWmaSize,
    DownDatSize,
    kColumns
  };
  enum { kQueryBySongID, kInsertSong, kUpdateSong, kUpdateState, kDeleteSong };  // statement(i)
  // Change flags of compareSong.
  enum { kDataChanged = 0x08, kFilesChanged = 0x10, kUnfinished = 0x20 };

  CDbSongTable();
  ~CDbSongTable();
  CDbSongTable(const CDbSongTable&) = delete;
  CDbSongTable& operator=(const CDbSongTable&) = delete;

  // Takes the connection over; closed with the table.
  void setConnection(std::unique_ptr<sqlite3xx::connection> connection);
  sqlite3xx::connection* connection() const { return m_connection.get(); }
  // Where the song files are; deleteSongFiles touches nothing without it.
  void setMedia(const CFrameMedia* media) { m_media = media; }
  const std::vector<_tDbColumn>& columns() const { return m_columns; }
  const std::string& column(int i) const { return m_names[i]; }
  const std::string& statement(int i) const { return m_statements[i]; }
  // 0, or -1 at the first statement that cannot be prepared.
  int setSQLPrepareOperate();
  // Whether the song searches may ask the trigram index of the texts first (the database
  // sets it once the index is there); without it every text search scans.
  void setSearchIndex(bool ready) { m_searchIndex = ready; }
  bool searchIndex() const { return m_searchIndex; }

  // Writes in the caller's transaction: 0, or -1 (a database error aborts it).
  int insertRow(sqlite3xx::transaction& tx, const tSongInfo& song);
  // The listed data; State and the downloaded sizes stay.
  int updateRow(sqlite3xx::transaction& tx, const tSongInfo& song);
  int deleteRow(sqlite3xx::transaction& tx, int songId);
  // In a transaction of its own; an id without a row is no error.
  int updateState(int songId, int state, double wmaSize, double datSize);
  // Adds every row to the map.
  int queryAllSong(tSongInfoMap& songs);
  // Every song field of the result row but the top score and name; song_id only with
  // withId.
  static int readRow(const sqlite3xx::result& r, size_t index, tSongInfo& song, bool withId = true);
  static int compareSong(const tSongInfo& stored, const tSongInfo& listed);
  // Deletes the accompaniment and song data files of the song; 0.
  int deleteSongFiles(const tSongInfo& song);

  // Song queries of the song window over the songs with statistics. set: 0 downloaded, 1
  // all (any other matches nothing); texts wide, empty for none; category -1 to 7 with
  // its value (-1 for none). Rows [first, end) of the query's bound.
  int querySongCount(int first, int end, int set, const std::wstring& title, const std::wstring& singer, int category,
                     int singerType, int langType, int subType, int& count);
  int querySong(int first, int end, int total, int set, const std::wstring& title, const std::wstring& singer,
                int category, int singerType, int langType, int subType, Gui::_tUISongInfoList& songs);
  // The song's row; the record untouched without one.
  int querySong(int songId, Gui::_tUISongInfo& song);
  // Whether the song matches the texts and the category (no set condition).
  bool querySong(int songId, int first, int end, const std::wstring& title, const std::wstring& singer, int category,
                 int singerType, int langType, int subType, Gui::_tUISongInfo& song);
  // A joined result row as the song window shows it.
  void readUISong(const sqlite3xx::result& r, size_t index, Gui::_tUISongInfo& song) const;

 private:
  std::unique_ptr<sqlite3xx::connection> m_connection;
  std::string m_names[kColumns];
  std::vector<_tDbColumn> m_columns;
  std::string m_statements[5];
  const CFrameMedia* m_media = nullptr;
  bool m_searchIndex = false;
};
