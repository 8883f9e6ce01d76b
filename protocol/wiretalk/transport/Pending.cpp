/*
 * Expires or frees the records awaiting replies, which the map holds as owned raw pointers.
 */
#include "wiretalk/transport/Pending.h"

#include "wiretalk/transport/WallClock.h"

namespace ac {

ReserveDataS::~ReserveDataS() = default;

void ReserveDataS::Expire(const ExpireReporter& reporter) {
  if (reporter) reporter(*this);
  delete this;
}

TMSeqMap::TMSeqMap(int32_t limitSeconds) : limit_(limitSeconds) {}

TMSeqMap::~TMSeqMap() = default;

void TMSeqMap::HandleTimeout() {
  // Walking a copy keeps the iteration valid while Erase changes map_.
  const Map copy = map_;
  for (const auto& entry : copy) {
    const int64_t now = WallSeconds();
    ReserveDataS* record = entry.second;
    // With limit 60, a record sent at 100 survives 160 and expires at 161.
    if (!record || now - record->sentAt <= limit_) continue;
    Erase(entry.first);
    record->Expire(reporter_);
  }
}

void TMSeqMap::ReleasePending(ReserveDataS* record, int32_t sequence) {
  delete record;
  Erase(sequence);
}

void TMSeqMap::FreeAll() {
  for (auto& entry : map_) delete entry.second;
  map_.clear();
}

int32_t SequenceCounter::Next() {
  if (current_ >= kMaximum) current_ = kMinimum;
  return ++current_;
}

}  // namespace ac
