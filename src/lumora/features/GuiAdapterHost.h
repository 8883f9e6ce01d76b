#pragma once
// What the message-handler adapters reach through the adapter manager that made them.
class IGuiMgr;
class ISceneBase;

class IGuiAdapterHost {
 public:
  virtual ISceneBase* getScene() const = 0;
  virtual IGuiMgr* getGuiMgr() const = 0;

 protected:
  ~IGuiAdapterHost() = default;
};
