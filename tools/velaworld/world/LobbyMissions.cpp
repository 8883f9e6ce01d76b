// The newbie missions: five in order, each reported done by the client; the first four
// pay 500 gold each, together with the mission in one transaction.
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

constexpr int32_t kMissions = 5;
constexpr int32_t kRewardGold = 500;
// Answers: 0 done, 2 already done, 3 not the next mission.
constexpr uint32_t kMissionDone = 0;
constexpr uint32_t kMissionOver = 2;
constexpr uint32_t kMissionOutOfTurn = 3;

}  // namespace

bool World::onMissionStep(Connection& c, const Request& r) {
  Bytes fields;
  PutU16(fields, uint16_t(m_store->missionsDone(c.idx)));
  send(c, r.command, r.sequence, fields);
  return true;
}

bool World::onFinishMission(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint16_t wire = 0;
  if (!f.u16(wire)) return false;
  const int32_t step = int16_t(wire);
  const int32_t done = m_store->missionsDone(c.idx);
  const int32_t gold = step < kMissions ? kRewardGold : 0;
  Bytes fields;
  if (step >= 1 && step <= kMissions && m_store->finishMission(c.idx, step, gold, 0)) {
    PutU32(fields, kMissionDone);
    // The step, then the reward in gold and silver where the client reads them.
    PutU32(fields, uint32_t(step));
    PutU32(fields, 0);
    PutU32(fields, uint32_t(gold));
    PutU32(fields, 0);
    m_log.line(format("lobby %u: %d finished mission %d", c.lobby, c.idx, step));
  } else {
    PutU32(fields, step <= done ? kMissionOver : kMissionOutOfTurn);
    m_log.line(format("lobby %u: mission %d of %d refused: %d done", c.lobby, step, c.idx, done));
  }
  send(c, r.command, r.sequence, fields);
  return true;
}

}  // namespace velaworld
