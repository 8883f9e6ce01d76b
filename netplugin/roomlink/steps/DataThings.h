#pragma once
// Record-fetching steps.
#include "roomlink/frame/ThingBase.h"

namespace ac {

struct PlayerRecord;

// Per-user steps of a user list, named by id in the block.
enum UserStep : int32_t { kNoUserStep = 0, kReportFriendItem = 1, kReportBlackItem = 2, kRunUserCallback = 3 };

// A user-information callback: the thing's code, the player idx and his record
// (a zero record carrying only the idx when the code is not 0).
using UserCallback = void (*)(int32_t code, int32_t idx, const PlayerRecord& record);
// The same, given the plug-in's objects.
using ContextUserCallback = void (*)(CNetContext& ctx, int32_t code, int32_t idx, const PlayerRecord& record);
// Callbacks are named by number; the room handlers register theirs.
constexpr int32_t kMaxUserCallbacks = 16;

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

  // The players of the received (sent) gift counts are fetched when not held.
  void fetchGiftRecvUsers(CStepParams*);
  void fetchGiftSendUsers(CStepParams*);

  // The current singer's record is fetched (the room login waits for it).
  void fetchSingerRecord(CStepParams*);

  static void appendIdList(CParamManage& block, const int32_t* ids, int32_t n);

  // {idx int32} or the own player: his record is asked for again, whether held or not.
  void refetchPlayerInfo(CStepParams*);

  // {idx int32, ...}: first run with code 0, unless the player is black-listed, asks
  // QueryFriendLocation and waits for the answer (17).
  void queryLocationUnlessBlack(CStepParams*);
  // The per-user step of the thing "call back": the callback its data names.
  void runUserCallback(CStepParams*);

  // Submits the thing "call back" that fetches the first 500 of the idxs and hands every
  // record to the callback; `refresh` asks for held records again in the background.
  // False for an empty list.
  static bool requestUserInfoCallback(const int32_t* idxs, int32_t callbackId, int32_t count, bool refresh);
  static void setUserCallback(int32_t callbackId, UserCallback fn);
  static void setUserCallback(int32_t callbackId, ContextUserCallback fn);
};

// The data of the thing "call back": the progress block, then the callback's number.
struct CallbackThingData {
  FetchProgress progress;
  int32_t callbackId;
};
static_assert(sizeof(CallbackThingData) == 12, "thing data");

}  // namespace ac
