#pragma once
// The trigram index of the song texts: an FTS5 table "song_search" holding each song's
// title, pinyin title, singer and pinyin singer under its song id, kept in step with
// table "song" by three triggers. The texts are the UTF-8 the song table stores, so the
// index, the query texts and the LIKE tests read the same characters.
#include <string>

namespace sqlite3xx {
class connection;
}

namespace songsearch {

constexpr const char* kTable = "song_search";

// Makes the index table and its triggers where one is missing and then fills the index
// from "song" once (a file of an older client has neither). True when the index is there
// and in step; false, with an error line, when it cannot be made (the searches then scan).
bool ensure(sqlite3xx::connection& connection);

// Whether a contains test of this stored text can ask the index first: three characters
// or more (a trigram needs three) and neither LIKE wildcard ("%", "_"), so that every
// row the test accepts holds the text's trigrams.
bool indexable(const std::string& stored);

// The MATCH text that finds the rows holding the text in one of the two columns. The
// index folds letter case (more than LIKE does), so its rows are a superset of the LIKE
// test's; the test still decides.
std::string match(const char* column, const char* otherColumn, const std::string& stored);

}  // namespace songsearch
