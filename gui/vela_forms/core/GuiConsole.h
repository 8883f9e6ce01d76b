#pragma once
// The developer console: output pane, input line with history, completion of known
// command names and a help line. Entered lines wait in a queue for the window manager's
// next tick, which hands them to the listener. It drives its CEGUI windows itself, found
// by name each time.
#include <map>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "gui/IGuiShellWindows.h"
#include "vela_forms/api/IGuiBase.h"

class VELA_FORMS_API CGuiConsole : public IGuiConsole, public IGuiBase {
 public:
  CGuiConsole();
  ~CGuiConsole() override;

  void setGuiMgr(IGuiMgr*) override {}
  void setListener(void* listener) override { m_listener = static_cast<IGuiConsole::IListener*>(listener); }
  IGuiConsole::IListener* listener() const { return m_listener; }

  bool isVisible() override;
  void show() override;
  void hide() override;
  void print(std::wstring text) override;
  bool popCommand(std::wstring& command) override;
  void enableHelpTips(bool enabled) override { m_helpTips = enabled; }
  void enableAutoComplete(bool enabled) override { m_autoComplete = enabled; }
  void setReservedFlag(bool flag) override { m_reserved = flag; }
  void setCommandHelp(std::wstring command, std::wstring help) override;
  void clearCommandHelp() override;
  void clearHistory() override;

  // Loads "Console.layout" as the window `name`; false when a window of that name exists
  // or the layout cannot be loaded.
  virtual bool create(const std::string& name);
  // Hands every queued command to the listener (GBK); without one they are dropped.
  virtual void processCommands(float elapsed);
  // Drops the window references and the connections, empties the command lists.
  void cleanUp();

  // The history: the previous and the next entry from the cursor.
  const std::wstring& historyUp();
  const std::wstring& historyDown();
  const std::vector<std::wstring>& history() const { return m_history; }
  const std::vector<std::wstring>& queue() const { return m_queue; }
  const CEGUI::String& frameName() const { return m_frame; }

 private:
  CEGUI::Window* part(const char* suffix) const;
  void addHistory(const std::wstring& line);
  void releaseConnections();
  void putIntoInput(const CEGUI::String& text);
  bool evResize(const CEGUI::EventArgs& args);
  bool evShown(const CEGUI::EventArgs& args);
  bool evSubmit(const CEGUI::EventArgs& args);
  bool evKeyDown(const CEGUI::EventArgs& args);
  bool evTextChanged(const CEGUI::EventArgs& args);

  // The frame's name; its parts are "/Output", "/Input", "/AutoComplete", "/Helptips".
  CEGUI::String m_frame;
  std::vector<CEGUI::Event::Connection> m_connections;
  std::vector<std::wstring> m_queue;
  std::map<std::wstring, std::wstring> m_help;
  bool m_autoComplete = true;
  bool m_helpTips = true;
  bool m_completing = false;
  bool m_reserved = false;
  IGuiConsole::IListener* m_listener = nullptr;
  std::vector<std::wstring> m_history;
  int m_cursor = 0;
};
