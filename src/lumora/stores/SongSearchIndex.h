#pragma once
// The trigram index of the song texts: an FTS5 table "song_search" holding each song's
// title, pinyin title, singer and pinyin singer (columns title, pinyinTitle, singer,
// pinyinSinger) under its song id, kept in step with table "song" by three triggers. The
// texts are the UTF-8 the song table stores, so the index, the query texts and the LIKE
// tests read the same characters.
#include <string>

namespace sqlite3xx {
class connection;
}

constexpr const char* kSongSearchTable = "song_search";

// Where the index table or one of its triggers is missing (a file of an older client has
// none of them), makes the index anew and fills it from "song", once. True when the index
// is there; false, with an error line, when it cannot be made (the searches then scan).
bool ensureSongSearchIndex(sqlite3xx::connection& connection);

// Whether a contains test of this stored text can ask the index first: three characters
// or more (a trigram needs three) and neither LIKE wildcard ("%", "_"), so that every
// row the test accepts holds the text's trigrams.
bool songSearchIndexable(const std::string& stored);

// The MATCH text that finds the rows holding the text in the title or the pinyin title,
// or with singers, in the singer or the pinyin singer. The index folds letter case (more
// than LIKE does), so its rows are a superset of the LIKE test's; the test still decides.
std::string songSearchMatch(const std::string& stored, bool singers);
