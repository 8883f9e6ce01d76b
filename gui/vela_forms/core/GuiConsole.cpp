#include "vela_forms/core/GuiConsole.h"

CGuiConsole::CGuiConsole() = default;
CGuiConsole::~CGuiConsole() = default;

void CGuiConsole::setListener(void* listener) { m_listener = static_cast<IGuiConsole::IListener*>(listener); }

bool CGuiConsole::create(const std::string& name) {
  note("create " + name);
  return true;
}

void CGuiConsole::processCommands(float elapsed) { noteTimer(elapsed); }

void CGuiConsole::cleanUp() { note("cleanUp"); }

bool CGuiConsole::isVisible() { return m_visible; }
void CGuiConsole::show() { m_visible = true; }
void CGuiConsole::hide() {
  m_visible = false;
  note("hide");
}
void CGuiConsole::print(std::wstring /*text*/) {}
bool CGuiConsole::popCommand(std::wstring& /*command*/) { return false; }
void CGuiConsole::enableHelpTips(bool /*enabled*/) {}
void CGuiConsole::enableAutoComplete(bool /*enabled*/) {}
void CGuiConsole::setReservedFlag(bool /*flag*/) {}
void CGuiConsole::setCommandHelp(std::wstring /*command*/, std::wstring /*help*/) {}
void CGuiConsole::clearCommandHelp() {}
void CGuiConsole::clearHistory() {}
