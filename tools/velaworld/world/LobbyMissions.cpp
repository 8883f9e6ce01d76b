// The newbie missions: five in order, each reported done by the client; the first four
// pay 500 gold each, together with the mission in one transaction. The last one pays a
// goods item into the bag, asked for before the mission is reported and given once.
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
// Gift answers besides those: 4 the bag is full.
constexpr uint32_t kGiftNoSpace = 4;
// The notice that has the client ask for its own record again (its balances with it).
constexpr uint16_t kUpdateMyInfo = 1005;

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
  const bool finished = step >= 1 && step <= kMissions && m_store->finishMission(c.idx, step, gold, 0);
  if (finished) {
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
  if (finished && gold > 0) send(c, kUpdateMyInfo, 0, Bytes());
  return true;
}

bool World::onMissionGift(Connection& c, const Request& r) {
  FieldReader f(r.fields);
  uint16_t wire = 0;
  if (!f.u16(wire)) return false;
  const int32_t step = int16_t(wire);
  const uint32_t goods = missionGiftGoods();
  const auto price = m_goods.find(goods);
  MissionGiftResult result = MissionGiftResult::kNotDue;
  BagItem item;
  if (step == kMissions && price != m_goods.end())
    result = m_store->giveMissionGift(c.idx, kMissions - 1, goods, price->second.days, m_config.bagLimit, item);
  Bytes fields;
  if (result == MissionGiftResult::kGiven) {
    PutU32(fields, kMissionDone);
    // The client shows the item field as the count of the goods given: one.
    PutU32(fields, 1);
    PutU32(fields, item.goods);
    PutText(fields, item.bought);
    m_log.line(format("lobby %u: %d got the missions' gift, goods %u", c.lobby, c.idx, goods));
  } else {
    const uint32_t code = result == MissionGiftResult::kAlreadyGiven ? kMissionOver
                          : result == MissionGiftResult::kNoSpace    ? kGiftNoSpace
                                                                     : kMissionOutOfTurn;
    PutU32(fields, code);
    m_log.line(format("lobby %u: missions' gift of step %d for %d refused (%u)", c.lobby, step, c.idx, code));
  }
  send(c, r.command, r.sequence, fields);
  return true;
}

uint32_t World::missionGiftGoods() const {
  if (m_config.missionGift != 0) return m_config.missionGift;
  return m_goods.empty() ? 0 : m_goods.begin()->first;
}

}  // namespace velaworld
