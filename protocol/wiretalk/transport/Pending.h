#pragma once
// Pending replies: the sequence counter and the map of records that wait for
// their reply, with the periodic sweep that expires unanswered ones.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

#include "wiretalk/WiretalkApi.h"
#include "wiretalk/transport/EventHandler.h"

namespace ac {

class ReserveDataS;
// Told about a record that got no reply in time, before the record is freed.
using ExpireReporter = std::function<void(const ReserveDataS&)>;

// Common part of a pending record; request-specific records derive from it.
class WIRETALK_API ReserveDataS {
 public:
  virtual ~ReserveDataS();
  // Reports the time-out through the reporter (if any), then frees the record.
  virtual void Expire(const ExpireReporter& reporter);

  int32_t kind = 0;  // TunnelKind of the request's connection
  int32_t command = 0;
  int32_t sequence = 0;
  int64_t sentAt = 0;             // wall-clock seconds
  int32_t ctx = 0;                // context value handed back with the reply
  int32_t values[3] = {0, 0, 0};  // request-specific values
};

using ReserveDataV = ReserveDataS;

template <typename T>
class SeqMap {
 public:
  using Map = std::map<int32_t, T>;
  virtual ~SeqMap() = default;
  // Keeps an entry already present under that number.
  virtual bool Insert(int32_t sequence, T record) { return map_.emplace(sequence, record).second; }
  virtual void Set(int32_t sequence, T record) { map_[sequence] = record; }
  virtual T* Find(int32_t sequence) {
    auto it = map_.find(sequence);
    return it == map_.end() ? nullptr : &it->second;
  }
  virtual size_t Erase(int32_t sequence) { return map_.erase(sequence); }
  virtual size_t Count() const { return map_.size(); }
  virtual void Clear() { map_.clear(); }
  virtual const Map& Entries() const { return map_; }

 protected:
  Map map_;
};

// The pending-reply table; its timer handler is the sweep.
class WIRETALK_API TMSeqMap : public TMEventHandler, public SeqMap<ReserveDataS*> {
 public:
  static constexpr int32_t kDefaultLimit = 60;
  explicit TMSeqMap(int32_t limitSeconds = kDefaultLimit);
  ~TMSeqMap() override;

  // Expires records older than the limit (strictly).
  void HandleTimeout() override;
  void HandleClose() override { TMEventHandler::HandleClose(); }

  // Frees the record and erases its sequence.
  void ReleasePending(ReserveDataS* record, int32_t sequence);
  // Frees every record (shutdown).
  void FreeAll();

  void setReporter(ExpireReporter reporter) { reporter_ = std::move(reporter); }
  int32_t limit() const { return limit_; }

 private:
  int32_t limit_;
  ExpireReporter reporter_;
};

// Sequence numbers 2 .. 100000000, then 2 again.
class WIRETALK_API SequenceCounter {
 public:
  int32_t Next();
  void Reset() { current_ = kMinimum; }
  static constexpr int32_t kMinimum = 1;
  static constexpr int32_t kMaximum = 100000000;

 private:
  int32_t current_ = kMinimum;
};

}  // namespace ac
