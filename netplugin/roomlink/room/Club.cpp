/*
 * Handles a room's membership traffic: onMsg either sends a request or passes a reply block to its
 * handler. A successful list reply replaces the stored list under that list's own lock, tells the
 * listener of success, and then asks for user information on the idxs. The answers come back
 * through the static callbacks, which hand the listener one item at a time. The list must be
 * stored before that request, because the application and black list callbacks drop an idx they
 * cannot find. A failed reply leaves the stored list as it was.
 */
#include "roomlink/room/Club.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "net/INetListener.h"
#include "roomlink/data/MngData.h"
#include "roomlink/data/MngStr.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Thing.h"
#include "roomlink/steps/DataThings.h"
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"
#include "wire/RequestBase.h"

namespace ac {

namespace {

// Largest number of idxs that onMemberList puts into one user-information request.
constexpr int32_t kSlice = 500;

// Moves the caller's pointer past the four bytes, so successive calls walk through the fields of a
// block. memcpy is used because a field may lie at an address not aligned for int32_t.
int32_t readInt(const uint8_t*& p) {
  int32_t v = 0;
  std::memcpy(&v, p, 4);
  p += 4;
  return v;
}

const std::string& textOf(CNetContext& ctx, int32_t code) { return ctx.texts.getText("", code); }

// strnlen stops at the end of the array, so a nick that fills textB without a terminator is still
// read within bounds.
std::string nickOf(const PlayerRecord& record) {
  return std::string(record.user.textB, strnlen(record.user.textB, sizeof record.user.textB));
}

// The text of a failed list: the permission text for 10001, else the list's own.
const std::string& listFailure(CNetContext& ctx, int32_t code, int32_t listText) {
  return textOf(ctx, code == 10001 ? 10001 : listText);
}

// The member room name of a record as @club of the texts.
void setClubName(CNetContext& ctx, const PlayerRecord& record) {
  char* dst = ctx.texts.clubName;
  const size_t n = strnlen(record.user.textK, sizeof record.user.textK);
  // A name too long for the buffer is cut so that one byte stays free for the terminator.
  const size_t cut = std::min(n, sizeof ctx.texts.clubName - 1);
  std::memcpy(dst, record.user.textK, cut);
  dst[cut] = '\0';
}

}  // namespace

CClub& CClub::instance() {
  static CClub receiver;
  // The initializer of a function-local static runs once, so the three callbacks are registered on
  // the first call and not again. The receiver is constructed before them.
  static const bool registered = [] {
    CDataThings::setUserCallback(kClubMemberCallback, &CClub::onMemberUserInfo);
    CDataThings::setUserCallback(kClubApplyCallback, &CClub::onApplyUserInfo);
    CDataThings::setUserCallback(kClubBlackCallback, &CClub::onBlackUserInfo);
    return true;
  }();
  (void)registered;
  return receiver;
}

// Messages 0, 3, 5, 7 and 9 send requests, while 1, 4, 6, 8 and 10 deliver replies. A request that
// returns nonzero is reported to the listener at once with result 1. An unknown message returns
// -1; the handled ones return 0 even when the request failed, so the listener is where failures
// show.
int32_t CClub::onMsg(uint32_t msg, void* raw) {
  const uint8_t* block = static_cast<const uint8_t*>(raw);
  Net::INetListener* l = netListener();
  RequestBase& request = ctx().request;
  switch (msg) {
    case 0:
      if (request.GetRoomMemberList(0) != 0 && l) l->onGetRoomMemberList(1, textOf(ctx(), 109));
      return 0;
    case 1: onMemberList(block); return 0;
    case 2:
      if (block) {
        // The first four bytes are skipped and the single byte after them is used. It is stored as
        // decimal text, so a byte of 12 becomes the two characters "12".
        const uint8_t* p = block + 4;
        CMngData& data = ctx().data;
        PlayerRecord own;
        data.getPlayerRecord(data.ownIdx(), own);
        const std::string level = std::to_string(*p);
        // Clearing the whole field removes digits left from a longer value and supplies the
        // terminator, since the copy below stops one byte short of the end.
        std::memset(own.user.textJ, 0, sizeof own.user.textJ);
        std::memcpy(own.user.textJ, level.data(), std::min(level.size(), sizeof own.user.textJ - 1));
        data.setPlayerInfo(own);
      }
      return 0;
    case 3:
      if (request.GetRoomApplyList(0) != 0 && l) l->onGetRoomMemberApplyList(1, textOf(ctx(), 112));
      return 0;
    case 4: onApplyList(block); return 0;
    case 5: auditApply(block); return 0;
    case 6: onAuditResult(block); return 0;
    case 7: {
      const uint8_t* p = block;
      // A null block gives target 0, and the request is still made.
      const int32_t target = p ? readInt(p) : 0;
      if (request.ApplyRoomMember(target) != 0 && l) l->onApplyRoomMember(1, textOf(ctx(), 135));
      return 0;
    }
    case 8: onApplyResult(block); return 0;
    case 9:
      if (request.GetBlackList(0) != 0 && l) l->onGetRoomBlackList(1, textOf(ctx(), 126));
      return 0;
    case 10: onBlackList(block); return 0;
    default: return -1;
  }
}

// [code] or [0, count, count 8-byte members]
void CClub::onMemberList(const uint8_t* block) {
  Net::INetListener* l = netListener();
  const uint8_t* p = block;
  // A null block counts as code -1 and takes the failure path, so nothing is read from it.
  const int32_t code = p ? readInt(p) : -1;
  if (code != 0) {
    if (l) l->onGetRoomMemberList(1, listFailure(ctx(), code, 110));
    return;
  }
  // A negative count becomes 0, which then acts as a successful but empty list.
  const int32_t count = std::max(readInt(p), 0);
  std::vector<int32_t> idxs;
  {
    // The lock covers only the refill. The listener and the information requests run after it is
    // released.
    CAutoLock lock(m_memberLock);
    m_members.clear();
    for (int32_t i = 0; i < count; ++i) {
      ClubMemberEntry entry;
      std::memcpy(&entry, p + static_cast<size_t>(i) * sizeof entry, sizeof entry);
      // If an idx occurs twice, the later entry wins in the map, while idxs keeps both
      // occurrences.
      m_members[entry.idx] = entry;
      idxs.push_back(entry.idx);
    }
  }
  if (l) l->onGetRoomMemberList(0, textOf(ctx(), 111));
  // For 1200 members this makes three requests, starting at 0, 500 and 1000 with 500, 500 and 200
  // idxs. An empty list makes none.
  for (size_t from = 0; from < idxs.size(); from += kSlice) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(kSlice, idxs.size() - from));
    CDataThings::requestUserInfoCallback(idxs.data() + from, kClubMemberCallback, n, false);
  }
}

// [code] or [0, count, count 44-byte applications]
void CClub::onApplyList(const uint8_t* block) {
  Net::INetListener* l = netListener();
  const uint8_t* p = block;
  const int32_t code = p ? readInt(p) : -1;
  if (code != 0) {
    if (l) l->onGetRoomMemberApplyList(1, listFailure(ctx(), code, 113));
    return;
  }
  const int32_t count = std::max(readInt(p), 0);
  std::vector<int32_t> idxs;
  {
    CAutoLock lock(m_applyLock);
    m_applications.clear();
    for (int32_t i = 0; i < count; ++i) {
      ClubApplyEntry entry;
      std::memcpy(&entry, p + static_cast<size_t>(i) * sizeof entry, sizeof entry);
      // The last byte is overwritten with a terminator, so at most 31 characters of the text are
      // kept.
      entry.text[sizeof entry.text - 1] = '\0';
      m_applications[entry.idx] = entry;
      idxs.push_back(entry.idx);
    }
  }
  if (l) l->onGetRoomMemberApplyList(0, textOf(ctx(), 114));
  // The request itself carries the first 500.
  CDataThings::requestUserInfoCallback(idxs.data(), kClubApplyCallback, static_cast<int32_t>(idxs.size()), false);
  logInfo("call back user info for room member apply info, count:%d.", count);
}

// [idx, (not read), decision byte]
void CClub::auditApply(const uint8_t* block) {
  if (!block) return;
  const uint8_t* p = block;
  const int32_t idx = readInt(p);
  // Steps over the second field so that p stands on the decision byte, at offset 8.
  readInt(p);
  const uint8_t decision = *p;
  {
    // Stored before the request goes out, because the reply carries only a code and an idx, and
    // onAuditResult needs the decision to choose its text.
    CAutoLock lock(m_auditLock);
    m_lastDecision = decision;
  }
  Net::INetListener* l = netListener();
  bool removed = false;
  {
    CAutoLock lock(m_applyLock);
    // erase returns 0 for an idx that is not held, so the listener hears of a removal only when an
    // entry really went. Once it is gone, a late onApplyUserInfo for this idx adds nothing.
    removed = m_applications.erase(idx) != 0;
  }
  if (removed && l) l->deleteRoomMemberApplyListItem(idx);
  if (ctx().request.AuditAddApply(idx, idx, static_cast<char>(decision)) != 0 && l)
    l->onApplyRoomMemberResult(1, textOf(ctx(), decision == 1 ? 115 : 118), 1, 0, std::string(), 0, std::string());
}

// [code, applicant idx]
void CClub::onAuditResult(const uint8_t* block) {
  if (!block) return;
  const uint8_t* p = block;
  const int32_t code = readInt(p);
  const int32_t x = readInt(p);
  CMngData& data = ctx().data;
  PlayerRecord own, other;
  data.getPlayerRecord(data.ownIdx(), own);
  data.getPlayerRecord(static_cast<uint32_t>(x), other);
  CMngStr& texts = ctx().texts;
  // oIdx and the club name are set before textOf is called below, so the text is looked up with
  // the applicant's values in place.
  texts.oIdx = x;
  setClubName(ctx(), other);
  uint8_t decision = 0;
  {
    CAutoLock lock(m_auditLock);
    decision = m_lastDecision;
  }
  const int refused = decision == 1 ? 0 : 1;
  // A nonzero code selects the text of the same number. With code 0, decision 1 gives text 117 and
  // any other decision gives 120.
  const int32_t textCode = code != 0 ? code : (decision == 1 ? 117 : 120);
  if (Net::INetListener* l = netListener())
    l->onApplyRoomMemberResult(code != 0 ? 1 : 0, textOf(ctx(), textCode), refused, static_cast<int>(data.ownIdx()),
                               nickOf(own), x, nickOf(other));
}

// [code, (not read)]
void CClub::onApplyResult(const uint8_t* block) {
  if (!block) return;
  const uint8_t* p = block;
  const int32_t code = readInt(p);
  CMngData& data = ctx().data;
  PlayerRecord own;
  data.getPlayerRecord(data.ownIdx(), own);
  // Here the texts refer to the own player, unlike in onAuditResult, where they refer to the
  // applicant. They are set even if there is no listener.
  ctx().texts.oIdx = static_cast<int32_t>(data.ownIdx());
  setClubName(ctx(), own);
  Net::INetListener* l = netListener();
  if (!l) return;
  if (code == 0)
    l->onApplyRoomMember(0, textOf(ctx(), 137));
  else if (code == 3031 || code == 3032 || code == 3035 || code == 3040)
    l->onApplyRoomMember(1, textOf(ctx(), code));
  else
    l->onApplyRoomMember(1, textOf(ctx(), 136));
}

// [code] or [0, count, count idxs]
void CClub::onBlackList(const uint8_t* block) {
  Net::INetListener* l = netListener();
  const uint8_t* p = block;
  const int32_t code = p ? readInt(p) : -1;
  if (code != 0) {
    if (l) l->onGetRoomBlackList(1, listFailure(ctx(), code, 127));
    return;
  }
  const int32_t count = std::max(readInt(p), 0);
  std::vector<int32_t> idxs(static_cast<size_t>(count));
  // With count 0 the copy is skipped, since data() of an empty vector may be null.
  if (count) std::memcpy(idxs.data(), p, idxs.size() * 4);
  {
    CAutoLock lock(m_blackLock);
    m_black.clear();
    // The set drops repeated idxs, but the request below still carries them as they came.
    m_black.insert(idxs.begin(), idxs.end());
  }
  if (l) l->onGetRoomBlackList(0, textOf(ctx(), 128));
  CDataThings::requestUserInfoCallback(idxs.data(), kClubBlackCallback, static_cast<int32_t>(idxs.size()), false);
}

// Replaces an entry already held for this idx and sets its value to 0. The listener is not told
// here; it gets the member through onMemberUserInfo and reportMember once the information arrives.
void CClub::addMember(int32_t idx) {
  {
    CAutoLock lock(m_memberLock);
    m_members[idx] = ClubMemberEntry{idx, 0};
  }
  CDataThings::requestUserInfoCallback(&idx, kClubMemberCallback, 1, false);
}

void CClub::removeMember(int32_t idx) {
  bool removed = false;
  {
    CAutoLock lock(m_memberLock);
    removed = m_members.erase(idx) != 0;
  }
  if (removed)
    if (Net::INetListener* l = netListener()) l->deleteRoomMemberListItem(idx);
}

// An idx already in the set is left as it is, but its information is requested again. The listener
// gets the item from onBlackUserInfo.
void CClub::addBlack(int32_t idx) {
  {
    CAutoLock lock(m_blackLock);
    m_black.insert(idx);
  }
  CDataThings::requestUserInfoCallback(&idx, kClubBlackCallback, 1, false);
}

// The listener is called after the lock is released, and only if the idx was in the set.
void CClub::removeBlack(int32_t idx) {
  bool removed = false;
  {
    CAutoLock lock(m_blackLock);
    removed = m_black.erase(idx) != 0;
  }
  if (removed)
    if (Net::INetListener* l = netListener()) l->deleteRoomBlackListItem(idx);
}

bool CClub::isInBlackList(int32_t idx) {
  CAutoLock lock(m_blackLock);
  return m_black.count(idx) != 0;
}

bool CClub::hasApplication(int32_t idx) {
  CAutoLock lock(m_applyLock);
  return m_applications.count(idx) != 0;
}

size_t CClub::memberCount() {
  CAutoLock lock(m_memberLock);
  return m_members.size();
}

// The locks are taken one after another and not together, so another thread may see one list empty
// while the next is still filled. The listener is not told.
void CClub::clear() {
  {
    CAutoLock lock(m_memberLock);
    m_members.clear();
  }
  {
    CAutoLock lock(m_applyLock);
    m_applications.clear();
  }
  CAutoLock lock(m_blackLock);
  m_black.clear();
}

// The record passed in is not used. The idx travels as the thing's four bytes of data, and
// reportMember reads the record from the data store itself. The step is pushed before the thing is
// submitted.
void CClub::onMemberUserInfo(CNetContext&, int32_t code, int32_t idx, const PlayerRecord&) {
  if (code != 0) return;
  CThingsAdd* thing = CThingsAdd::create(4, &idx);
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  thing->pushRunStep(nullptr, kit::step(&CMngNetListener::reportMember));
  CThingsAdd::submit(thing);
}

void CClub::onApplyUserInfo(CNetContext& ctx, int32_t code, int32_t idx, const PlayerRecord& record) {
  if (code != 0) return;
  CClub& club = ctx.club;
  Net::_tNetMemberApplyInfo item;
  {
    // The lock is held until the text has been copied, because an erase on another thread would
    // invalidate the iterator. An application audited or cleared in the meantime is dropped.
    CAutoLock lock(club.m_applyLock);
    auto it = club.m_applications.find(idx);
    if (it == club.m_applications.end()) return;
    ctx.data.makeApplyItem(record, item);
    item.text = std::string(it->second.text, strnlen(it->second.text, sizeof it->second.text));
  }
  if (Net::INetListener* l = netListener()) l->addRoomMemberApplyListItem(item);
}

void CClub::onBlackUserInfo(CNetContext& ctx, int32_t code, int32_t idx, const PlayerRecord& record) {
  // isInBlackList takes and releases the lock itself, so an idx removed since the request is
  // dropped and the listener runs without the lock.
  if (code != 0 || !ctx.club.isInBlackList(idx)) return;
  Net::_tNetRoomBlackItem item;
  ctx.data.makeApplyItem(record, item);
  if (Net::INetListener* l = netListener()) l->addRoomBlackListItem(item);
}

// The thing's data is the member's idx.
void CMngNetListener::reportMember(CStepParams*) {
  if (resultPtr()->code != 0) return;
  int32_t idx = 0;
  if (const uint8_t* own = thingData()) std::memcpy(&idx, own, 4);
  CMngData& data = ctx().data;
  PlayerRecord record;
  // The stored record is used only if it exists and its userMark is 2; otherwise it has to be
  // fetched first.
  if (!data.getPlayerInfo(record, static_cast<uint32_t>(idx)) || record.userMark != 2) {
    // Fetched once; a record the fetch did not bring is not reported.
    if (currentKind() != Run) return;
    kit::Block who(4);
    who.int32(idx);
    pushRunStep(kit::step(&CDataThings::fetchPlayerInfo), &who.params);
    return;
  }
  // The place of a member who is no friend is not followed.
  if (record.listKind != 1) {
    // Cleared and written back before the item is built, so the stored record and the reported
    // item agree.
    record.locationMark = 0;
    data.setPlayerInfo(record);
  }
  Net::_tNetRoomMemberItem item;
  data.makeRoomMemberItem(record, item);
  if (Net::INetListener* l = netListener()) l->addRoomMemberListItem(item);
}

}  // namespace ac
