#pragma once
// The pages of the song window: one query with its result per page kind, the cache that
// keeps them on the main thread and shows them, and the song counts of the category
// buttons.
#include <map>
#include <string>

#include "gui/GuiRecords.h"

class IGuiMgr;
class CDbSongTable;

// Page kinds.
enum {
  kPageStorageSongs = 0,    // the downloaded songs
  kPageAllSongs = 1,        // all songs
  kPageStorageSingers = 2,  // the singers of downloaded songs
  kPageAllSingers = 3,      // the singers of all songs
};

// One query of the song window and its result; a filter of -1 means any value.
struct tSongPage {
  int first = 0;  // the first row
  int end = 0;    // one past the last row
  int songTotal = 0;
  int singerTotal = 0;
  std::wstring title;
  std::wstring singer;
  int category = -1;
  int singerType = -1;
  int langType = -1;
  int subType = -1;
  Gui::_tUISongInfoList songs;
  Gui::_tUISingerInfoList singers;
};

// The payload of the page requests: the kind the request is about and copies of the pages.
struct tSongPageQuery {
  int which = 0;
  int kindB = kPageStorageSongs;
  int kindA = kPageAllSongs;
  tSongPage pageA;  // all songs (or the singers of all songs)
  tSongPage pageB;  // downloaded songs (or their singers)
};

// Song counts per category value, one table per category button.
struct tSongCategoryCounts {
  typedef std::map<int, int> Counts;
  Counts singerTypeCounts, motifCounts, langCounts, recommendCounts;
};

// Fills the table of the category over all songs: 2 languages 1 to 6, 3 singer types 1
// to 3, 6 motifs 0 to 4, each with key -1 for all songs; 1 the recommended songs under
// key -1. Other categories leave the tables as they are.
void countSongCategories(CDbSongTable& songs, int category, tSongCategoryCounts& counts);

// The pages of the song window by kind; main thread only.
class CSongPageCache {
 public:
  explicit CSongPageCache(IGuiMgr* gui) : m_gui(gui) {}

  // Made on first use, with an empty query.
  tSongPage& getPage(int kind) { return m_pages[kind]; }
  // The query fields; the totals and the lists stay.
  void setQuery(int kind, int first, int end, const std::wstring& title, const std::wstring& singer, int category,
                int singerType, int langType, int subType);
  // The state of a song of the all-songs page, redrawn; -1 when the page lacks the song.
  int setSongState(int song, int state);
  // A row joins (or replaces) the downloaded page; the window is told.
  void addStorageSong(const Gui::_tUISongInfo& row);
  // A row leaves the downloaded page; the window is told.
  void removeStorageSong(int song);
  // The cached songs, respectively singers, of the page to the song window.
  void showSongPage(int kind);
  void showSingerPage(int kind);

 private:
  IGuiMgr* m_gui;
  std::map<int, tSongPage> m_pages;
};
