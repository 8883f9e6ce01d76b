// The song list update: a list of 20,000 songs applied to an empty song database, then a
// list with 2,000 of them changed, beside the same rows written as bare prepared inserts
// and updates in one transaction. The ratios count, not the absolute times.
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

#include "ClientTree.h"
#include "MedianRatio.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/CSongStorageDb.h"

namespace {

const int kSongs = 20000;
const int kChanged = 2000;

// A client tree in a temporary folder with its song list.
struct Tree : bench::ClientTree {
  Tree()
      : ClientTree("song-bench", {"config", "song"},
                   "<Media><Dir><DirUserConfig Path=\"config\"/><DirUserSong Path=\"song\"/></Dir><File>"
                   "<FileUserCfgSongStorageDb Name=\"song.db\"/><FileUserCfgSong Name=\"songs.xml\"/></File></Media>") {
  }
  std::string db() const { return media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSongStorageDb); }
  void resetDb() const { removeDb(db()); }
  // changed: the first n songs carry another title.
  void writeList(int changed) const {
    std::ofstream out(media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgSong));
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?><SongStorage>";
    for (int id = 1; id <= kSongs; ++id)
      out << "<Song id=\"" << id << "\" sSongTitle=\"" << (id <= changed ? "new " : "song ") << id
          << "\" sPYTitle=\"song\" LType=\"1\" mucspeed=\"2\" state=\"0\" lrbc=\"3\" recommend=\"0\" subType=\"0\">"
          << "<singer sSinger=\"singer " << id % 500 << "\" sPYSinger=\"singer\" singertype=\"1\"/><files>"
          << "<music name=\"" << id << ".mp3\" md5=\"m" << id << "\" size=\"3000000\" address=\"http://h/s/" << id
          << ".mp3\"/><dat name=\"" << id << ".dat\" md5=\"d" << id << "\" size=\"20000\" address=\"http://h/s/" << id
          << ".dat\"/></files></Song>";
    out << "</SongStorage>";
  }
};

tSongInfo row(int id, const std::wstring& title) {
  tSongInfo s;
  s.song_id = id;
  s.sSongTitle = title + std::to_wstring(id);
  s.sPYTitle = L"song";
  s.sSinger = L"singer " + std::to_wstring(id % 500);
  s.sPYSinger = L"singer";
  s.LType = 1;
  s.mucspeed = 2;
  s.lrbc = 3;
  s.singertype = 1;
  s.WmaName = std::to_wstring(id) + L".mp3";
  s.WmaAddress = L"http://h/s/" + s.WmaName;
  s.WmaMD5 = L"m" + std::to_wstring(id);
  s.WmaSize = 3000000;
  s.DatName = std::to_wstring(id) + L".dat";
  s.DatAddress = L"http://h/s/" + s.DatName;
  s.DatMD5 = L"d" + std::to_wstring(id);
  s.DatSize = 20000;
  return s;
}

void BM_ListIntoEmpty(benchmark::State& state) {
  Tree tree;
  tree.writeList(0);
  for (auto _ : state) {
    state.PauseTiming();
    tree.resetDb();
    CSongStorageDb db(nullptr, tree.db(), *tree.media);
    db.open();
    state.ResumeTiming();
    benchmark::DoNotOptimize(db.updateLocalSongStorage());
  }
  state.SetItemsProcessed(state.iterations() * kSongs);
}

void BM_BareInserts(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) {
    state.PauseTiming();
    tree.resetDb();
    CSongStorageDb db(nullptr, tree.db(), *tree.media);
    db.open();
    state.ResumeTiming();
    sqlite3xx::transaction tx(*db.getConnection(), "batch_trans");
    for (int id = 1; id <= kSongs; ++id) {
      db.songTable().insertRow(tx, row(id, L"song "));
      db.songExTable().insertRowNotCommit(tx, CDbSongExTable::emptyRow(id));
    }
    tx.commit();
  }
  state.SetItemsProcessed(state.iterations() * kSongs);
}

void BM_ListChanged(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) {
    state.PauseTiming();
    tree.resetDb();
    CSongStorageDb db(nullptr, tree.db(), *tree.media);
    db.open();
    tree.writeList(0);
    db.updateLocalSongStorage();
    tree.writeList(kChanged);
    state.ResumeTiming();
    benchmark::DoNotOptimize(db.updateLocalSongStorage());
  }
  state.SetItemsProcessed(state.iterations() * kSongs);
}

void BM_BareUpdates(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) {
    state.PauseTiming();
    tree.resetDb();
    CSongStorageDb db(nullptr, tree.db(), *tree.media);
    db.open();
    tree.writeList(0);
    db.updateLocalSongStorage();
    state.ResumeTiming();
    sqlite3xx::transaction tx(*db.getConnection(), "batch_trans");
    for (int id = 1; id <= kChanged; ++id) db.songTable().updateRow(tx, row(id, L"new "));
    tx.commit();
  }
  state.SetItemsProcessed(state.iterations() * kSongs);
}

BENCHMARK(BM_ListIntoEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareUpdates)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The update also parses the whole list and reads both tables whole: into an empty
  // database about 2.6 times the bare inserts, with 2,000 changed about 45 times the
  // 2,000 bare updates (a sanitizer build on a loaded machine).
  return benchratio::RunAndCompare(
      argc, argv, {{"BM_ListIntoEmpty", "BM_BareInserts", 4.0}, {"BM_ListChanged", "BM_BareUpdates", 20.0}});
}
