#include "vela_forms/shell/FormSystemMenu.h"

CGuiFormSystemMenu::CGuiFormSystemMenu() = default;
CGuiFormSystemMenu::~CGuiFormSystemMenu() = default;

void CGuiFormSystemMenu::setListener(void* listener) { m_listener = static_cast<IGuiSystemMenu::IListener*>(listener); }

void CGuiFormSystemMenu::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormSystemMenu::scrollMarquee() { note("scrollMarquee"); }
void CGuiFormSystemMenu::setMode(const int& /*mode*/) {}
void CGuiFormSystemMenu::setMarkupLine(const std::string& text) { note("setMarkupLine " + text); }
void CGuiFormSystemMenu::setDragDisabled(bool /*disabled*/) {}
void CGuiFormSystemMenu::cancelDrag() {}
void CGuiFormSystemMenu::setBlinking(bool /*on*/) {}
void CGuiFormSystemMenu::setBlinkImagesVisible(bool /*visible*/) {}
void CGuiFormSystemMenu::setButtonEnabled(int /*number*/, bool /*enabled*/) {}
void CGuiFormSystemMenu::setMouseStateTarget(int* /*target*/) {}
void CGuiFormSystemMenu::setSignal(int /*level*/, const std::string& /*tooltip*/) {}
