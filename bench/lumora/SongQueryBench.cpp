// The song window's queries over a generated database of 100,000 songs: searches by
// name, by singer and by pinyin initials, two of three characters, one of two, and a page
// read, each as the song library's worker runs it (the count, then the page). Beside
// them: the same count and page as bare FTS5 statements over the trigram index, prepared
// once (for the texts of three characters or more, which the library answers through
// that index), and the unindexed statements, prepared once (the peer of the short text
// and the page, which still scan). The ratios and the searches per second count;
// the absolute times are printed beside them.
#include <memory>
#include <string>

#include "ClientTree.h"
#include "MedianRatio.h"
#include "SongCatalog.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/CSongStorageDb.h"

namespace {

const int kSongs = 100000;

struct Catalogue : bench::ClientTree {
  Catalogue()
      : ClientTree("song-query-bench", {"config", "song"},
                   "<Media><Dir><DirUserConfig Path=\"config\"/><DirUserSong Path=\"song\"/></Dir><File>"
                   "<FileUserCfgSongStorageDb Name=\"song.db\"/></File></Media>") {
    db.reset(new CSongStorageDb(nullptr, media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSongStorageDb),
                                *media));
    db->open();
    if (!songcatalog::write(*db, kSongs, kSongs)) std::abort();
  }
  std::unique_ptr<CSongStorageDb> db;
};

Catalogue& catalogue() {
  static Catalogue c;
  return c;
}

// One query of the song window.
struct Query {
  std::wstring title, singer;
  int first, end;
};

const Query kQueries[] = {
    {L"song 4242", L"", 0, 14},    // by name
    {L"", L"singer 4321", 0, 14},  // by singer
    {L"py0421", L"", 0, 14},       // by pinyin initials
    {L"", L"", 14000, 14014},      // a page of all songs
    {L"424", L"", 0, 14},          // three characters of a name
    {L"42", L"", 0, 14},           // two characters: a scan
    {L"", L"s43", 0, 14},          // three letters of the singer initials
};
const int kQueryCount = sizeof kQueries / sizeof kQueries[0];
// Whether the library answers the query through the trigram index.
const bool kIndexed[kQueryCount] = {true, true, true, false, true, false, true};

// The rows of a count and a page statement, as the library reads them.
void runBare(sqlite3xx::connection& c, const Query& q, const std::string& count, const std::string& page,
             const std::vector<std::string>& texts) {
  sqlite3xx::transaction tx(c, "bench");
  sqlite3xx::prepare::invocation counted = tx.prepared(count);
  for (const std::string& t : texts) counted.setparam(t);
  const sqlite3xx::result n = counted.exec();
  const int total = n[0].as_int(0);
  int first = q.first, end = q.end;
  if (first < 0 || first >= total) first = 0;
  if (end < 0 || end > total) end = total;
  sqlite3xx::prepare::invocation rows = tx.prepared(page);
  for (const std::string& t : texts) rows.setparam(t);
  rows.setparam(end - first).setparam(first);
  const sqlite3xx::result r = rows.exec();
  Gui::_tUISongInfoList list;
  for (size_t i = 0; i < r.size(); ++i) {
    Gui::_tUISongInfo row;
    catalogue().db->songTable().readUISong(r, i, row);
    list.insert(row);
  }
  tx.commit();
  benchmark::DoNotOptimize(list.order.data());
}

void BM_Library(benchmark::State& state) {
  const Query& q = kQueries[state.range(0)];
  CDbSongTable& songs = catalogue().db->songTable();
  for (auto _ : state) {
    int total = 0;
    Gui::_tUISongInfoList page;
    songs.querySongCount(q.first, q.end, 1, q.title, q.singer, -1, -1, -1, -1, total);
    songs.querySong(q.first, q.end, total, 1, q.title, q.singer, -1, -1, -1, -1, page);
    benchmark::DoNotOptimize(page.order.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// The library's statements for set 1 and category -1, prepared once.
void BM_Bare(benchmark::State& state) {
  const Query& q = kQueries[state.range(0)];
  sqlite3xx::connection& c = *catalogue().db->getConnection();
  std::string where = " FROM song, songEx WHERE song.song_id=songEx.song_id";
  std::vector<std::string> texts;
  if (!q.title.empty()) {
    where += " AND (sSongTitle LIKE $1 OR sPYTitle LIKE $2)";
    texts = {"%" + wideToStored(q.title) + "%", "%" + wideToStored(q.title) + "%"};
  } else if (!q.singer.empty()) {
    where += " AND (sSinger LIKE $1 OR sPYSinger LIKE $2)";
    texts = {"%" + wideToStored(q.singer) + "%", "%" + wideToStored(q.singer) + "%"};
  }
  where += " AND State>=0";
  const std::string count = "bench_count_" + std::to_string(state.range(0));
  const std::string page = "bench_page_" + std::to_string(state.range(0));
  c.prepare(count, "SELECT COUNT(*)" + where);
  const std::string order =
      texts.empty() ? " ORDER BY sPYTitle ASC, song.song_id ASC" : " ORDER BY +sPYTitle ASC, song.song_id ASC";
  c.prepare(page, "SELECT *" + where + order + " LIMIT $" + std::to_string(texts.size() + 1) + " OFFSET $" +
                      std::to_string(texts.size() + 2));
  for (auto _ : state) runBare(c, q, count, page, texts);
}

// The same count and page through the trigram index, as one would write them with FTS5.
void BM_BareSearch(benchmark::State& state) {
  const Query& q = kQueries[state.range(0)];
  sqlite3xx::connection& c = *catalogue().db->getConnection();
  const bool title = !q.title.empty();
  const std::string match = std::string(title ? "{title pinyinTitle}" : "{singer pinyinSinger}") + " : \"" +
                            wideToStored(title ? q.title : q.singer) + "\"";
  const std::string from =
      " FROM song_search JOIN song ON song.song_id=song_search.rowid JOIN songEx ON songEx.song_id=song.song_id"
      " WHERE song_search MATCH $1 AND song.State>=0";
  const std::string count = "bench_search_count_" + std::to_string(state.range(0));
  const std::string page = "bench_search_page_" + std::to_string(state.range(0));
  c.prepare(count, "SELECT COUNT(*)" + from);
  c.prepare(page,
            "SELECT song.*, songEx.*" + from + " ORDER BY song.sPYTitle ASC, song.song_id ASC LIMIT $2 OFFSET $3");
  for (auto _ : state) runBare(c, q, count, page, {match});
}

BENCHMARK(BM_Library)->DenseRange(0, kQueryCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare)->DenseRange(0, kQueryCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSearch)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Measured in a RelWithDebInfo build pinned to one core of a loaded machine, three runs,
  // CPU time of count and page: the three-character searches 0.85 to 1.05 ms, 1.10 to 1.35
  // times the bare FTS5 statements (0.70 to 0.95 ms) and some 25 times faster than the
  // unindexed scan (22 to 32 ms); the longer texts 0.65 to 1.33 times theirs; the
  // two-character search and the page 0.80 to 1.41 and 0.89 to 0.97 times the scan.
  catalogue();
  std::vector<benchratio::Ratio> ratios;
  for (int i = 0; i < kQueryCount; ++i)
    ratios.push_back(
        {"BM_Library/" + std::to_string(i), (kIndexed[i] ? "BM_BareSearch/" : "BM_Bare/") + std::to_string(i), 1.5});
  // A search of three characters within 5 ms: 200 a second or more.
  return benchratio::RunAndCompare(argc, argv, ratios, {{"BM_Library/4", 200}, {"BM_Library/6", 200}});
}
