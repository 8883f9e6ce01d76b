// A store of 5000 room users driving a list window (adds, replaces that move rows, removes
// and one search) beside the same operations on a plain std::map without view calls.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <tuple>

#include "MedianRatio.h"
#include "clientkit/GuiDoubles.h"
#include "lumora/features/SearchRows.h"

namespace {

const int kUsers = 5000;

Gui::_tGuiRoomUserInfo user(int id, int vip) {
  Gui::_tGuiRoomUserInfo u;
  u.userId = id;
  u.name = "user" + std::to_string(id);
  u.vipLevel = vip;
  u.level = id % 37;
  return u;
}

void BM_RoomUserStore(benchmark::State& state) {
  kit::RecIGuiRoomControl view(nullptr);  // no log: the view's calls cost only the call
  for (auto _ : state) {
    CRoomPlayerSearch users(&view);
    for (int id = 1; id <= kUsers; ++id) users.addRow(id, user(id, id % 5 * 100));
    for (int id = 1; id <= kUsers; id += 2) users.replaceRow(id, user(id, (id % 5 + 1) * 100));
    for (int id = 3; id <= kUsers; id += 3) users.removeRow(id);
    users.search("77");
    benchmark::DoNotOptimize(users.visibleCount());
  }
  state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_RoomUserStore)->Unit(benchmark::kMillisecond);

void BM_PlainMap(benchmark::State& state) {
  typedef std::tuple<int, int, int, int> Key;
  for (auto _ : state) {
    std::map<Key, Gui::_tGuiRoomUserInfo> rows;
    std::map<int, Key> index;
    for (int id = 1; id <= kUsers; ++id) {
      const Gui::_tGuiRoomUserInfo u = user(id, id % 5 * 100);
      const Key key(u.vipLevel, u.level, u.value, id);
      rows[key] = u;
      index[id] = key;
    }
    for (int id = 1; id <= kUsers; id += 2) {
      const Gui::_tGuiRoomUserInfo u = user(id, (id % 5 + 1) * 100);
      rows.erase(index[id]);
      const Key key(u.vipLevel, u.level, u.value, id);
      rows[key] = u;
      index[id] = key;
    }
    for (int id = 3; id <= kUsers; id += 3) {
      rows.erase(index[id]);
      index.erase(id);
    }
    size_t visible = 0;
    for (const auto& entry : rows)
      visible += entry.second.name.find("77") != std::string::npos ||
                 std::to_string(entry.second.userId).find("77") != std::string::npos;
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_PlainMap)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The store keeps an index and a visible set and tells its view: a few times the map.
  return benchratio::RunAndCompare(argc, argv, {{"BM_RoomUserStore", "BM_PlainMap", 3.0}});
}
