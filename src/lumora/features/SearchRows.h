/*
 * Each row class wraps one record and puts the same set of calls over it: match a search
 * condition, add, place, refresh or remove the row in its window, and show that nothing was found.
 * These calls share their names and shapes but are not virtual, so TObjectSearch gets the row,
 * condition and window types as template arguments. TSearchRow supplies default keys, value and
 * online state, which a row replaces by declaring a member of the same name. A row keeps no
 * window; the caller passes one in to each call that changes it.
 */
#pragma once
// The seven row classes of the client's lists with their keys, conditions and window
// operations, and the stores over them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gui/IGuiMgr.h"
#include "lumora/features/TObjectSearch.h"

// A keyword matches a row whose name or decimal id holds it; an empty one matches all.
bool searchTextMatches(const std::string& keyword, const std::string& name, int id);

// The lobby and keys go back to the window when nothing is found; the groups do not.
struct _tRoomSearchCondition {
  int32_t lobby = 0;
  std::vector<std::string> keys;
  IGuiRoomList::GroupMap groups;  // group to its room ids
};

struct _tGreenRoomSearchCondition {
  int32_t lobby = 0;
  std::string key;
};

// Base of the rows: unordered, keys 0, no value, never online.
template <class R>
struct TSearchRow {
  typedef R Record;
  static constexpr bool kOrdered = false;
  explicit TSearchRow(const R& r) : record(r) {}
  // The keys are static and hidden, not overridden, by a row's own versions. They must be called
  // through the concrete row class; through TSearchRow they give 0 even for an ordered row.
  static int K1Of(const TSearchRow&) { return 0; }
  static int K2Of(const TSearchRow&) { return 0; }
  static int K3Of(const TSearchRow&) { return 0; }
  int value() const { return 0; }
  bool online() const { return false; }
  R record;
};

class CFriendData : public TSearchRow<Gui::_tGuiFriendInfo> {
 public:
  using TSearchRow::TSearchRow;
  // The keyword "12" finds a friend with id 3124 as well as one with "12" in the name.
  bool matches(const std::string& keyword) const { return searchTextMatches(keyword, record.name, record.id); }
  void add(IGuiFriendList& view) const { view.addFriend(record); }
  void addFront(IGuiFriendList& view) const { add(view); }
  // This window has no call for a position, so the place asked for is dropped and the row goes
  // through the plain add.
  void placeAfter(IGuiFriendList& view, int) const { add(view); }
  static void remove(IGuiFriendList& view, int id) { view.deleteFriend(id); }
  // A changed friend is sent through addFriend again, so the window gets the same call for a new
  // and for a changed record.
  void refresh(IGuiFriendList& view) const { add(view); }
  static void nothingFound(IGuiFriendList&, const std::string&) {}
  // The relation flag marks a friend on the black list; the online value is above 0 when on.
  int value() const { return record.flag ? 1 : 0; }
  bool online() const { return record.lobby > 0; }
};

class CRoomData : public TSearchRow<Gui::_tGuiRoomInfo> {
 public:
  using TSearchRow::TSearchRow;
  bool matches(const _tRoomSearchCondition& condition) const;
  void add(IGuiRoomList& view) const { view.addRoom(record); }
  void addFront(IGuiRoomList& view) const { add(view); }
  void placeAfter(IGuiRoomList& view, int) const { add(view); }
  static void remove(IGuiRoomList& view, int id) { view.removeRoom(id); }
  void refresh(IGuiRoomList& view) const { add(view); }
  static void nothingFound(IGuiRoomList& view, const _tRoomSearchCondition& condition) {
    view.showSearchResult(condition.lobby, condition.keys);
  }
};

class CGreenRoomData : public TSearchRow<Gui::_tGuiRoomInfo> {
 public:
  using TSearchRow::TSearchRow;
  // Only the destructor is virtual. Declaring it and the copy operations leaves the class without
  // implicit moves, so moving a row copies its record.
  virtual ~CGreenRoomData() = default;
  CGreenRoomData(const CGreenRoomData&) = default;
  CGreenRoomData& operator=(const CGreenRoomData&) = default;
  bool matches(const _tGreenRoomSearchCondition& condition) const;
  void add(IGuiGreenRoomList& view) const { view.addRoom(record); }
  void addFront(IGuiGreenRoomList& view) const { add(view); }
  void placeAfter(IGuiGreenRoomList& view, int) const { add(view); }
  static void remove(IGuiGreenRoomList& view, int id) { view.removeRoom(id); }
  void refresh(IGuiGreenRoomList& view) const { add(view); }
  static void nothingFound(IGuiGreenRoomList& view, const _tGreenRoomSearchCondition& condition) {
    // The window takes a list of keys, so the single key is wrapped. An empty key gives a list of
    // one empty string, not an empty list.
    view.showSearchResult(condition.lobby, std::vector<std::string>{condition.key});
  }
};

// VIP levels 1 and 2 count as one.
inline int searchVipKey(int vipLevel) { return vipLevel == 2 ? 1 : vipLevel; }
// 100 for a GM, 99 owner, 98 vice owner, 97 host, 96 host assistant, else 0.
int roleWeight(int role);

// A user in the room's user list, keyed by VIP, then level, then the record's value. VIP 2 at
// level 10 gives 1 and 10, VIP 1 at level 12 gives 1 and 12, so the level tells them apart.
class CRoomPlayerData : public TSearchRow<Gui::_tGuiRoomUserInfo> {
 public:
  using TSearchRow::TSearchRow;
  static constexpr bool kOrdered = true;
  static int K1Of(const CRoomPlayerData& r) { return searchVipKey(r.record.vipLevel); }
  static int K2Of(const CRoomPlayerData& r) { return r.record.level; }
  // This reads the record's field. The row's value() is still the base's and returns 0.
  static int K3Of(const CRoomPlayerData& r) { return r.record.value; }
  bool matches(const std::string& keyword) const { return searchTextMatches(keyword, record.name, record.userId); }
  void add(IGuiRoomControl& view) const { view.addUser(record); }
  void addFront(IGuiRoomControl& view) const { view.addUserFront(record); }
  void placeAfter(IGuiRoomControl& view, int after) const { view.insertUserAfter(after, record); }
  static void remove(IGuiRoomControl& view, int id) { view.removeUser(id); }
  // The same window also shows members, so a changed user is updated in both places. Removing this
  // row calls only removeUser and leaves the member entry to CRoomManageData.
  void refresh(IGuiRoomControl& view) const {
    view.updateUser(record);
    view.updateMember(record);
  }
  static void nothingFound(IGuiRoomControl&, const std::string&) {}
};

// A user in the same window's member list, keyed by role before VIP and level. An owner with VIP 0
// at level 1 gives 99, 0, 1; a user without a role, with VIP 3 at level 50, gives 0, 3, 50.
class CRoomManageData : public TSearchRow<Gui::_tGuiRoomUserInfo> {
 public:
  using TSearchRow::TSearchRow;
  static constexpr bool kOrdered = true;
  static int K1Of(const CRoomManageData& r) { return roleWeight(r.record.role); }
  static int K2Of(const CRoomManageData& r) { return searchVipKey(r.record.vipLevel); }
  static int K3Of(const CRoomManageData& r) { return r.record.level; }
  bool matches(const std::string& keyword) const { return searchTextMatches(keyword, record.name, record.userId); }
  void add(IGuiRoomControl& view) const { view.addMember(record); }
  void addFront(IGuiRoomControl& view) const { view.addMemberFront(record); }
  void placeAfter(IGuiRoomControl& view, int after) const { view.insertMemberAfter(after, record); }
  static void remove(IGuiRoomControl& view, int id) { view.removeMember(id); }
  void refresh(IGuiRoomControl& view) const { view.updateMember(record); }
  static void nothingFound(IGuiRoomControl&, const std::string&) {}
};

class CMemberManageData : public TSearchRow<Gui::_tGuiRoomMemberMgr> {
 public:
  using TSearchRow::TSearchRow;
  virtual ~CMemberManageData() = default;
  CMemberManageData(const CMemberManageData&) = default;
  CMemberManageData& operator=(const CMemberManageData&) = default;
  bool matches(const std::string& keyword) const { return searchTextMatches(keyword, record.name, record.playerId); }
  void add(IGuiRoomManager& view) const { view.addMember(record); }
  void addFront(IGuiRoomManager& view) const { add(view); }
  void placeAfter(IGuiRoomManager& view, int) const { add(view); }
  static void remove(IGuiRoomManager& view, int id) { view.removeMember(id); }
  void refresh(IGuiRoomManager& view) const { add(view); }
  static void nothingFound(IGuiRoomManager&, const std::string&) {}
};

// Shares its window with CMemberManageData but uses the apply calls, so an application and a
// member with the same player id are added and removed separately.
class CMemberCheckData : public TSearchRow<Gui::_tGuiRoomMemberApply> {
 public:
  using TSearchRow::TSearchRow;
  virtual ~CMemberCheckData() = default;
  CMemberCheckData(const CMemberCheckData&) = default;
  CMemberCheckData& operator=(const CMemberCheckData&) = default;
  bool matches(const std::string& keyword) const { return searchTextMatches(keyword, record.name, record.playerId); }
  void add(IGuiRoomManager& view) const { view.addApply(record); }
  void addFront(IGuiRoomManager& view) const { add(view); }
  void placeAfter(IGuiRoomManager& view, int) const { add(view); }
  static void remove(IGuiRoomManager& view, int id) { view.removeApply(id); }
  void refresh(IGuiRoomManager& view) const { add(view); }
  static void nothingFound(IGuiRoomManager&, const std::string&) {}
};

// The condition and window types named here must be the ones the row's own functions take, so
// change both together.
typedef TObjectSearch<CFriendData, int, int, int, int, std::string, IGuiFriendList> CFriendSearch;
typedef TObjectSearch<CRoomData, int, int, int, int, _tRoomSearchCondition, IGuiRoomList> CRoomSearch;
typedef TObjectSearch<CGreenRoomData, int, int, int, int, _tGreenRoomSearchCondition, IGuiGreenRoomList>
    CGreenRoomSearch;
typedef TObjectSearch<CRoomPlayerData, int, int, int, int, std::string, IGuiRoomControl> CRoomPlayerSearch;
typedef TObjectSearch<CRoomManageData, int, int, int, int, std::string, IGuiRoomControl> CRoomManageSearch;
typedef TObjectSearch<CMemberManageData, int, int, int, int, std::string, IGuiRoomManager> CMemberManageSearch;
typedef TObjectSearch<CMemberCheckData, int, int, int, int, std::string, IGuiRoomManager> CMemberCheckSearch;
