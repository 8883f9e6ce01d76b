#pragma once
// A generated song catalogue written into a song database: distinct pinyin titles, six
// languages, three singer types, five motifs, every seventh song recommended; every
// fourth song downloaded, the next not, then one failed, then one half downloaded; click
// counts and top scores in "songEx", except for the songs left without statistics.
#include <cstdio>
#include <string>

#include "lumora/stores/CSongStorageDb.h"
#include "sqlkit/sqlite3xx.h"

namespace songcatalog {

struct Song {
  int id, ltype, singertype, subtype, recommend, state, clicks, topscore;
  std::string title, py, singer, pySinger;
};

// Song n of a catalogue of `count` songs.
inline Song song(int n, int count) {
  Song s;
  s.id = n;
  s.ltype = n % 6 + 1;
  s.singertype = n % 3 + 1;
  s.subtype = n % 5;
  s.recommend = n % 7 == 0;
  const int states[] = {1000, 0, -1, 500};
  s.state = states[n % 4];
  s.clicks = (n * 37) % 1000;
  s.topscore = n == 9 ? 957 : n * 10;
  s.title = n == 5 ? "it's five" : "song " + std::to_string(n);
  // Distinct for a prime count + 1 (401, 100003).
  char py[24];
  std::snprintf(py, sizeof py, count > 1000 ? "py%06d" : "py%03d", int((long long)n * 7 % (count + 1)));
  s.py = py;
  s.singer = "singer " + std::to_string(n % 30 + (count > 1000 ? n / 30 % 300 * 30 : 0));
  s.pySinger = std::string(1, char('A' + n % 30 % 26)) + "s" + s.singer.substr(7);
  return s;
}

inline std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

inline tSongInfo record(const Song& s) {
  tSongInfo info;
  info.song_id = s.id;
  info.sSongTitle = wide(s.title);
  info.sPYTitle = wide(s.py);
  info.sSinger = wide(s.singer);
  info.sPYSinger = wide(s.pySinger);
  info.LType = s.ltype;
  info.singertype = s.singertype;
  info.subType = s.subtype;
  info.Recommend = s.recommend;
  info.State = s.state;
  info.WmaName = std::to_wstring(s.id) + L".mp3";
  info.DatName = std::to_wstring(s.id) + L".dat";
  info.WmaSize = 100 + s.id;
  info.DatSize = 10 + s.id;
  return info;
}

// Songs 1 to count in one transaction; songs above withStats get no statistics row.
inline bool write(CSongStorageDb& db, int count, int withStats) {
  sqlite3xx::transaction tx(*db.getConnection(), "batch_trans");
  for (int n = 1; n <= count; ++n) {
    const Song s = song(n, count);
    if (db.songTable().insertRow(tx, record(s)) != 0) return false;
    if (n > withStats) continue;
    tSongExInfo ex = CDbSongExTable::emptyRow(n);
    ex.totalclicknum = s.clicks;
    ex.topscore = s.topscore;
    if (db.songExTable().insertRowNotCommit(tx, ex) != 0) return false;
  }
  tx.commit();
  return true;
}

}  // namespace songcatalog
