// The room information of the lists after the lobby login: 2000 held rooms, each
// with a thing parked on the room-information reply (27) as the refresh parks
// them, and their 2000 replies. Every reply resumes every parked per-room thing,
// whose step tests the room id and waits again; beside it 2000 results that each
// go to the one thing waiting for its own id. The ratio shows what the shared
// wait id costs.
#include <benchmark/benchmark.h>

#include "MedianRatio.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/LinkState.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/ops/Response.h"
#include "roomlink/steps/ThingList.h"
#include "wire/ResponseBase.h"

namespace {

constexpr int kRooms = 2000;
constexpr int kFirstRoom = 1000;
constexpr int kFirstId = 100;  // ids that need no link

template <class M>
ac::StepFn step(void (M::*f)(ac::CStepParams*)) {
  return static_cast<ac::StepFn>(f);
}

// Runs every pending result and ready thing on the bench thread.
void pump(ac::CThingList& list) {
  ac::CThingQueue& q = ac::CThingQueue::instance();
  for (;;) {
    if (q.pendingResults())
      q.runNetResult(list);
    else if (q.readyCount())
      q.runReady(list);
    else
      return;
  }
}

void holdRooms() {
  ac::CMngData& data = ac::CMngData::instance();
  for (int i = 0; i < kRooms; ++i) {
    ac::RoomRecord room{};
    room.roomId = static_cast<uint32_t>(kFirstRoom + i);
    room.kind = 1;
    data.setRoomInfo(room);
  }
  ac::CLinkState::instance().lobbyLinkUp = true;
}

// A per-room thing: the reply about its room (27), then the room-list refresh of it.
void parkRoom(int32_t roomId) {
  ac::CThingsAdd* thing = ac::CThingsAdd::create();
  ac::CParamManage who(4);
  who.setOwned(true);
  who.write(&roomId, 4, 1);
  thing->pushRunStep(&who, step(&ac::CMngNetListener::refreshRoomList));
  thing->pushWaitStep(&who, false, step(&ac::CNetThings::roomInfoResult), 27);
  ac::CThingsAdd::submit(thing);
}

void BM_RoomInfosOnOneWaitId(benchmark::State& state) {
  holdRooms();
  ac::CThingList list;
  ac::CResponse response;
  RoomInfoRecord reply{};
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kRooms; ++i) parkRoom(kFirstRoom + i);
    state.ResumeTiming();
    for (int i = 0; i < kRooms; ++i) {
      reply.idx = kFirstRoom + i;
      response.RecvGetRoomInfo(0, &reply);
      pump(list);
    }
  }
  if (ac::CThingQueue::instance().parkedTotal() != 0) state.SkipWithError("a room thing is still parked");
  state.SetItemsProcessed(state.iterations() * kRooms);
}
BENCHMARK(BM_RoomInfosOnOneWaitId)->Unit(benchmark::kMillisecond);

// Each result goes to the one thing waiting for its own id.
void BM_ResultsOnTheirOwnIds(benchmark::State& state) {
  holdRooms();
  ac::CThingList list;
  RoomInfoRecord reply{};
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kRooms; ++i) {
      ac::CThingsAdd* thing = ac::CThingsAdd::create();
      thing->pushWaitStep(nullptr, false, step(&ac::CNetThings::roomInfoResult), kFirstId + i);
      ac::CThingsAdd::submit(thing);
    }
    state.ResumeTiming();
    for (int i = 0; i < kRooms; ++i) {
      int32_t code = 0;
      reply.idx = kFirstRoom + i;
      ac::CParamManage record(4 + static_cast<int32_t>(sizeof reply));
      record.setOwned(true);
      record.write(&code, 4, 1);
      record.write(&reply, 1, static_cast<int32_t>(sizeof reply));
      ac::CThingQueue::instance().postNetResult(&record, kFirstId + i, step(&ac::CNetThings::roomInfoResult));
      pump(list);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRooms);
}
BENCHMARK(BM_ResultsOnTheirOwnIds)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The ratio is the cost of one wait id shared by every room (every reply resumes
  // every parked room); the goal keeps it from growing. The reporter keeps the
  // medians under their aggregate names.
  return benchratio::RunAndCompare(argc, argv,
                                   {{"BM_RoomInfosOnOneWaitId_median", "BM_ResultsOnTheirOwnIds_median", 180.0}});
}
