/*
 * Counts songs by category and keeps the song and singer pages shown in the GUI. setQuery stores
 * what a page asks for, the storage song methods change its rows, and the show methods hand rows
 * and totals to the GUI if there is one. The GUI receives addresses of data held in the cache, not
 * of the caller's rows.
 */
#include "lumora/stores/SongPages.h"

#include "gui/IGuiMgr.h"
#include "lumora/stores/CDbSongTable.h"

namespace {

// Counts run over all songs and are never limited by their range.
const int kAllSongs = 1;
const int kCountEnd = 10000000;

int countOf(CDbSongTable& songs, int category, int singerType, int langType, int subType) {
  // Starts at 0, so a query that sets nothing counts as no songs.
  int count = 0;
  songs.querySongCount(0, kCountEnd, kAllSongs, std::wstring(), std::wstring(), category, singerType, langType, subType,
                       count);
  return count;
}

}  // namespace

// Key -1 holds the count of the whole category, the other keys one subdivision each: category 2
// runs seven queries, for -1 and 1 to 6. Only the map of the given category is written.
void countSongCategories(CDbSongTable& songs, int category, tSongCategoryCounts& counts) {
  switch (category) {
    case 2:
      counts.langCounts[-1] = countOf(songs, 2, -1, -1, -1);
      for (int key = 1; key <= 6; ++key) counts.langCounts[key] = countOf(songs, 2, -1, key, -1);
      break;
    case 3:
      counts.singerTypeCounts[-1] = countOf(songs, 3, -1, -1, -1);
      for (int key = 1; key <= 3; ++key) counts.singerTypeCounts[key] = countOf(songs, 3, key, -1, -1);
      break;
    case 6:
      counts.motifCounts[-1] = countOf(songs, 6, -1, -1, -1);
      // Motif keys start at 0, unlike languages and singer types.
      for (int key = 0; key <= 4; ++key) counts.motifCounts[key] = countOf(songs, 6, -1, -1, key);
      break;
    case 1: counts.recommendCounts[-1] = countOf(songs, 1, -1, -1, -1); break;
    default: break;
  }
}

// Stores the query only; the rows and totals of the page stay as they are.
void CSongPageCache::setQuery(int kind, int first, int end, const std::wstring& title, const std::wstring& singer,
                              int category, int singerType, int langType, int subType) {
  tSongPage& page = getPage(kind);
  page.first = first;
  page.end = end;
  page.title = title;
  page.singer = singer;
  page.category = category;
  page.singerType = singerType;
  page.langType = langType;
  page.subType = subType;
}

// Changes the row on the all-songs page alone; -1 means the song is not listed there.
int CSongPageCache::setSongState(int song, int state) {
  Gui::_tUISongInfoList& songs = getPage(kPageAllSongs).songs;
  const auto it = songs.songs.find(song);
  if (it == songs.songs.end()) return -1;
  it->second.state = state;
  if (m_gui) m_gui->getSong()->refreshSong(kPageAllSongs, &it->second);
  return 0;
}

void CSongPageCache::addStorageSong(const Gui::_tUISongInfo& row) {
  Gui::_tUISongInfoList& songs = getPage(kPageStorageSongs).songs;
  const auto it = songs.songs.find(row.id);
  // A song already listed keeps its place in the order; its row is the new one.
  if (it != songs.songs.end())
    it->second = row;
  else
    songs.insert(row);
  // Looked up again because the iterator is still end() after an insert, and the GUI must get the
  // cached row, not the caller's.
  if (m_gui) m_gui->getSong()->addOrUpdateSong(kPageStorageSongs, &songs.songs.find(row.id)->second);
}

void CSongPageCache::removeStorageSong(int song) {
  getPage(kPageStorageSongs).songs.erase(song);
  if (m_gui) m_gui->getSong()->removeSong(kPageStorageSongs, song);
}

void CSongPageCache::showSongPage(int kind) {
  const tSongPage& page = getPage(kind);
  if (m_gui) m_gui->getSong()->loadSongList(kind, page.songTotal, &page.songs);
}

void CSongPageCache::showSingerPage(int kind) {
  const tSongPage& page = getPage(kind);
  if (m_gui) m_gui->getSong()->setNameList(kind, page.singerTotal, &page.singers);
}
