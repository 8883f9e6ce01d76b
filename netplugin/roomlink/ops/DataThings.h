#pragma once
// Record-fetching steps.
#include "roomlink/frame/ThingBase.h"

namespace ac {

// Per-user steps of a user list, named by id in the block.
enum UserStep : int32_t { kNoUserStep = 0, kReportFriendItem = 1, kReportBlackItem = 2 };

// The 8-byte progress block at the start of a fetching thing's data.
struct FetchProgress {
  int32_t lastIdx;
  int16_t done;
  uint8_t refresh;
  uint8_t reserved;
};
static_assert(sizeof(FetchProgress) == 8, "progress block");

class CDataThings : public CThingBase {
 public:
  // {idx int32}: the player's record is fetched when it is not held.
  void fetchPlayerInfo(CStepParams*);
  // {per-user step id int32, count int32 (511 at most), count idxs int32}: asks
  // GetUserInfo for the records not held and hands every record to the per-user step.
  void checkUserList(CStepParams*);

  // Appends n and then n ids; with n = -1 one id without a count.
  // The pending friend (black) idxs with the friend (black) item step; -1 above 100.
  void fetchFriendList(CStepParams*);
  void fetchBlackList(CStepParams*);

  static void appendIdList(CParamManage& block, const int32_t* ids, int32_t n);
};

}  // namespace ac
