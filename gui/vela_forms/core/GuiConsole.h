#pragma once
// Stand-in of window 13 ("Console"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"

class VELA_FORMS_API CGuiConsole : public IGuiBase, public IGuiConsole, public Gui::CStandInLog {
 public:
  CGuiConsole();
  ~CGuiConsole() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiConsole::IListener* listener() const { return m_listener; }
  virtual bool create(const std::string& name);
  virtual void processCommands(float elapsed);
  // Drops the window references and empties the command lists.
  void cleanUp();

  bool isVisible() override;
  void show() override;
  void hide() override;
  void print(std::wstring text) override;
  bool popCommand(std::wstring& command) override;
  void enableHelpTips(bool enabled) override;
  void enableAutoComplete(bool enabled) override;
  void setReservedFlag(bool flag) override;
  void setCommandHelp(std::wstring command, std::wstring help) override;
  void clearCommandHelp() override;
  void clearHistory() override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiConsole::IListener* m_listener = nullptr;
  bool m_visible = false;
};
