#pragma once
// The room permission table: which role (or VIP level, the second role) may use an option,
// alone or on a target of another role. Until its file is read every option is refused.

class CPermissionManagerEx {
 public:
  CPermissionManagerEx() = default;
  virtual ~CPermissionManagerEx() = default;

  // The VIP values count only when their flag is exactly 1; -1, -1, -1 for no target.
  virtual bool checkPermission(int actorRole, int actorVip, int useActorVip, int targetRole, int targetVip,
                               int useTargetVip, int optionId) {
    (void)actorRole;
    (void)actorVip;
    (void)useActorVip;
    (void)targetRole;
    (void)targetVip;
    (void)useTargetVip;
    (void)optionId;
    return false;
  }
};
