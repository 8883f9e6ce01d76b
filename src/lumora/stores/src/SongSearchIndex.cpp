#include "lumora/stores/SongSearchIndex.h"

#include "StoreRun.h"
#include "lumora/stores/StorageCommon.h"
#include "sqlkit/sqlite3xx.h"

namespace {

const char kColumns[] = "title, pinyinTitle, singer, pinyinSinger";
const char kSongColumns[] = "sSongTitle, sPYTitle, sSinger, sPYSinger";
const char kNewRow[] = "new.song_id, new.sSongTitle, new.sPYTitle, new.sSinger, new.sPYSinger";

// The index table and its triggers: an insert adds the row, a delete removes it, a change
// of the id or a text replaces it. State and the other columns leave the index alone.
// The table keeps its own copy of the texts, so a removal never depends on the song row.
const char* const kObjects[] = {"song_search", "song_search_insert", "song_search_delete", "song_search_update"};

std::string creation(int object) {
  const std::string insert =
      std::string("INSERT OR REPLACE INTO song_search(rowid, ") + kColumns + ") VALUES (" + kNewRow + ");";
  const std::string remove = "DELETE FROM song_search WHERE rowid=old.song_id;";
  switch (object) {
    case 0:
      return std::string("CREATE VIRTUAL TABLE song_search USING fts5(") + kColumns +
             ", tokenize='trigram', columnsize=0)";
    case 1: return "CREATE TRIGGER IF NOT EXISTS song_search_insert AFTER INSERT ON song BEGIN " + insert + " END";
    case 2: return "CREATE TRIGGER IF NOT EXISTS song_search_delete AFTER DELETE ON song BEGIN " + remove + " END";
    default:
      return "CREATE TRIGGER IF NOT EXISTS song_search_update AFTER UPDATE OF song_id, " + std::string(kSongColumns) +
             " ON song BEGIN " + remove + " " + insert + " END";
  }
}

const int kObjectCount = sizeof kObjects / sizeof kObjects[0];

int present(sqlite3xx::connection& c, sqlite3xx::transaction& tx) {
  int found = 0;
  for (int i = 0; i < kObjectCount; ++i)
    found += store::statement(c, tx, "SELECT name FROM sqlite_master WHERE name=$1 AND type=$2 AND tbl_name=$3")
                 .setparam(std::string(kObjects[i]), true)
                 .setparam(std::string(i == 0 ? "table" : "trigger"), true)
                 .setparam(std::string(i == 0 ? kObjects[0] : "song"), true)
                 .exec()
                 .size() > 0;
  return found;
}

}  // namespace

bool ensureSongSearchIndex(sqlite3xx::connection& c) {
  int found = 0;
  if (store::run(&c, "querySearchIndex", "CSongStorageDb::createSearchIndex error ", [&](sqlite3xx::transaction& tx) {
        found = present(c, tx);
        return 0;
      }) != 0)
    return false;
  if (found == kObjectCount) return true;
  const int rc =
      store::run(&c, "createSearchIndex", "CSongStorageDb::createSearchIndex error ", [&](sqlite3xx::transaction& tx) {
        // Whatever was missing, the index is made anew from the songs as they are.
        tx.exec("DROP TABLE IF EXISTS song_search");
        for (int i = 0; i < kObjectCount; ++i) tx.exec(creation(i));
        tx.exec(std::string("INSERT INTO song_search(rowid, ") + kColumns + ") SELECT song_id, " + kSongColumns +
                " FROM song");
        return 0;
      });
  if (rc == 0) return true;
  // Another connection to the file may have made it meanwhile.
  found = 0;
  store::run(&c, "querySearchIndex", "CSongStorageDb::createSearchIndex error ", [&](sqlite3xx::transaction& tx) {
    found = present(c, tx);
    return 0;
  });
  return found == kObjectCount;
}

bool songSearchIndexable(const std::string& stored) {
  int characters = 0;
  for (const char c : stored) {
    if (c == '%' || c == '_') return false;
    characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }
  return characters >= 3;
}

std::string songSearchMatch(const std::string& stored, bool singers) {
  std::string phrase = "\"";
  for (const char c : stored) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
  return std::string(singers ? "{singer pinyinSinger}" : "{title pinyinTitle}") + " : " + phrase + "\"";
}
