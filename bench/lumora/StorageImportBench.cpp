// The goods catalogue import: 5000 Goods into an empty table, then a catalogue with 500
// of them changed, beside the same writes as bare prepared statements in one
// transaction. The ratios count, not the absolute times.
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

#include "ClientTree.h"
#include "MedianRatio.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/stores/CStorageDb.h"

namespace {

const int kGoods = 5000;
const int kChanged = 500;

// A client tree in a temporary folder with a catalogue of kGoods Goods.
struct Tree : bench::ClientTree {
  Tree()
      : ClientTree("import-bench", {"config", "goods"},
                   "<Media><Dir><DirUserConfig Path=\"config\"/><DirGoodsImage Path=\"goods\"/></Dir><File>"
                   "<FileStorageDb Name=\"storage.db\"/><FileUserCfgGood Name=\"goods.xml\"/></File></Media>") {}
  std::string db() const { return media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileStorageDb); }
  void resetDb() const { removeDb(db()); }
  // changed: the first n Goods carry another price.
  void writeCatalog(int changed) const {
    std::ofstream out(media->file(CFrameMedia::DirUserConfig, CFrameMedia::FileUserCfgGood));
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>";
    for (int id = 1; id <= kGoods; ++id)
      out << "<Good><GoodBas id=\"" << id << "\" name=\"item " << id << "\" title=\"t\" gender=\"1\" type=\"2\" "
          << "part=\"3\" money_type=\"1\" coin=\"" << (id <= changed ? 200 : 100) << "\" days=\"30\" discount=\"1\" "
          << "intro=\"intro text\" expiry_date=\"2027-01-01\" image=\"i/" << id << ".png\" vip=\"0\" sort=\"1\" "
          << "tags=\"a\" add=\"0\" relevanceType=\"0\" relevanceId=\"0\" auto=\"false\" del=\"0\" md5=\"m" << id
          << "\"/><GoodEX recommend=\"0\" status=\"1\" use=\"0\" hit=\"0\" hot=\"0\"/></Good>";
    out << "</root>";
  }
};

_tDbItem row(int id, int coin) {
  _tDbItem item;
  item.id = id;
  item.name = "item " + std::to_string(id);
  item.title = "t";
  item.coin = coin;
  item.image = "i/" + std::to_string(id) + ".png";
  item.imageDigest = "m" + std::to_string(id);
  return item;
}

void BM_ImportIntoEmpty(benchmark::State& state) {
  Tree tree;
  tree.writeCatalog(0);
  for (auto _ : state) {
    state.PauseTiming();
    tree.resetDb();
    CStorageDb db(*tree.media);
    db.open();
    state.ResumeTiming();
    benchmark::DoNotOptimize(db.updateGoods());
  }
  state.SetItemsProcessed(state.iterations() * kGoods);
}

void BM_BareInserts(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) {
    state.PauseTiming();
    tree.resetDb();
    CStorageDb db(*tree.media);
    db.open();
    state.ResumeTiming();
    sqlite3xx::transaction tx(*db.getConnection(), "batch_trans");
    for (int id = 1; id <= kGoods; ++id) db.itemTable().insertRowNotCommit(tx, row(id, 100));
    tx.commit();
  }
  state.SetItemsProcessed(state.iterations() * kGoods);
}

void BM_ImportChanged(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) {
    state.PauseTiming();
    tree.resetDb();
    CStorageDb db(*tree.media);
    db.open();
    tree.writeCatalog(0);
    db.updateGoods();
    tree.writeCatalog(kChanged);
    state.ResumeTiming();
    benchmark::DoNotOptimize(db.updateGoods());
  }
  state.SetItemsProcessed(state.iterations() * kGoods);
}

void BM_BareUpdates(benchmark::State& state) {
  Tree tree;
  for (auto _ : state) {
    state.PauseTiming();
    tree.resetDb();
    CStorageDb db(*tree.media);
    db.open();
    tree.writeCatalog(0);
    db.updateGoods();
    state.ResumeTiming();
    sqlite3xx::transaction tx(*db.getConnection(), "batch_trans");
    for (int id = 1; id <= kChanged; ++id) db.itemTable().updateRowNotCommit(tx, row(id, 200));
    tx.commit();
  }
  state.SetItemsProcessed(state.iterations() * kGoods);
}

BENCHMARK(BM_ImportIntoEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareUpdates)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The import also parses the whole catalogue and reads the whole table: into an empty
  // table about 3 times the bare inserts, with 500 changed about 40 times the 500 bare
  // updates (a sanitizer build).
  return benchratio::RunAndCompare(
      argc, argv, {{"BM_ImportIntoEmpty", "BM_BareInserts", 5.0}, {"BM_ImportChanged", "BM_BareUpdates", 22.0}});
}
