#pragma once
// The room permission table from "rightEx.xml": for 50 options either the role positions
// that may use the option (type 1) or, for actions on another player, which actor position
// may act on which target positions (type 2). Role codes and VIP levels fold into 20
// positions. Until the file is read every option is refused.
#include <bitset>
#include <map>
#include <string>

#include "lumora/stores/StorePeers.h"

class CPermissionManagerEx : public IStorePermissions {
 public:
  static constexpr int kOptionCount = 50;
  static constexpr int kPositionCount = 20;
  typedef std::bitset<kPositionCount> Positions;

  CPermissionManagerEx();
  virtual ~CPermissionManagerEx() = default;

  // Reads "rightEx.xml" from the program's folder; false when it cannot be read or parsed.
  bool load() override;
  // The same from another folder.
  bool load(const std::string& folder);

  // The VIP values count only when their flag is exactly 1; -1, -1, -1 for no target.
  virtual bool checkPermission(int actorRole, int actorVip, int useActorVip, int targetRole, int targetVip,
                               int useTargetVip, int optionId);

  // The position of a role code or VIP level; -1 for none.
  static int rolePosition(int code);
  static int vipPosition(int vipLevel);

 private:
  struct Option {
    int type = 0;  // 0 not defined, 1 a role set, 2 a role-pair table, others deny
    Positions roles;
    std::map<int, Positions> pairs;
  };
  Option m_options[kOptionCount];
};
