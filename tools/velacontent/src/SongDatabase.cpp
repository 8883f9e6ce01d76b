/*
 * Describes songs as an XML list and fills a fresh song database from such a list. fileFacts
 * supplies the size and hash that songListXml writes, and writeSongDatabase reads the text back
 * through CSongStorageDb::readSong. Rows are inserted in one transaction, and the songs are marked
 * in a second pass after the commit.
 */
#include "velacontent/SongDatabase.h"

#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "basekit/CMD5.h"
#include "lumora/stores/CSongStorageDb.h"
#include "velacontent/Files.h"

namespace velacontent {

namespace {

// The state written for each song in the list, and set again on its row in the database.
constexpr int kDownloaded = 1000;

std::string fileElement(const char* element, const SongFileFacts& f) {
  return std::string("      <") + element + " name=\"" + xmlAttribute(f.name) + "\" md5=\"" + f.md5 + "\" size=\"" +
         std::to_string(f.size) + "\"/>\n";
}

}  // namespace

SongFileFacts fileFacts(const std::string& folder, const std::string& name) {
  SongFileFacts f;
  f.name = name;
  std::ifstream in(folder + "/" + name, std::ios::binary);
  if (!in) {
    // A size of -1 with an empty hash stands for a file that cannot be opened; an empty file has
    // size 0 and a hash.
    f.size = -1;
    return f;
  }
  // The whole file is held in memory, so the hash and the size describe the same bytes.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Co::CMD5 md5;
  md5.feed(bytes);
  f.md5 = md5.hex();
  f.size = static_cast<long long>(bytes.size());
  return f;
}

// Each entry must point to a song, as the pointer is followed without a test. Text goes through
// xmlAttribute so that quotes and ampersands in a title cannot break the markup.
std::string songListXml(const std::vector<ListedSong>& songs) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SongStorage>\n";
  for (const ListedSong& l : songs) {
    const Song& s = *l.song;
    x += "  <Song id=\"" + std::to_string(s.id) + "\" sSongTitle=\"" + xmlAttribute(s.title) + "\" sPYTitle=\"" +
         xmlAttribute(s.pinyinTitle) + "\" LType=\"" + std::to_string(s.language) + "\" mucspeed=\"0\" state=\"" +
         std::to_string(kDownloaded) + "\" lrbc=\"0\" recommend=\"" + std::to_string(s.recommend) + "\" subType=\"" +
         std::to_string(s.subType) + "\">\n";
    x += "    <singer sSinger=\"" + xmlAttribute(s.singer) + "\" sPYSinger=\"" + xmlAttribute(s.pinyinSinger) +
         "\" singertype=\"" + std::to_string(s.singerType) + "\"/>\n";
    x += "    <files>\n" + fileElement("music", l.music) + fileElement("dat", l.dat) + "    </files>\n  </Song>\n";
  }
  return x + "</SongStorage>\n";
}

bool writeSongDatabase(const std::string& dbPath, const std::string& listXml, std::string& error) {
  TiXmlDocument doc;
  doc.Parse(listXml.c_str(), nullptr, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = doc.FirstChildElement("SongStorage");
  if (doc.Error() || !root) {
    error = "the song list does not parse";
    return false;
  }
  std::error_code ec;
  // Starts from an empty database. This happens after the list has parsed, so a malformed list
  // leaves the old file in place.
  std::filesystem::remove(dbPath, ec);
  CSongStorageDb db(nullptr, dbPath);
  if (db.open() != 0) {
    error = "cannot open " + dbPath;
    return false;
  }
  // All songs are read before the first insert, so an unreadable entry stops the work with no song
  // row written.
  std::vector<tSongInfo> songs;
  for (const TiXmlElement* e = root->FirstChildElement("Song"); e; e = e->NextSiblingElement("Song")) {
    tSongInfo s;
    if (CSongStorageDb::readSong(e, s) != 0) {
      error = "a song of the list has no files";
      return false;
    }
    songs.push_back(s);
  }
  try {
    // Every song needs a row in both tables; the extra one starts out empty.
    sqlite3xx::transaction tx(*db.getConnection(), "content");
    for (const tSongInfo& s : songs)
      if (db.songTable().insertRow(tx, s) != 0 ||
          db.songExTable().insertRowNotCommit(tx, CDbSongExTable::emptyRow(s.song_id)) != 0) {
        error = "cannot insert song " + std::to_string(s.song_id);
        return false;
      }
    tx.commit();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  // Updates rows that the commit has already stored, so a failure here leaves the songs in the
  // database.
  for (const tSongInfo& s : songs)
    if (db.updateState(s.song_id, kDownloaded, s.WmaSize, s.DatSize) != 0) {
      error = "cannot mark song " + std::to_string(s.song_id);
      return false;
    }
  return true;
}

}  // namespace velacontent
