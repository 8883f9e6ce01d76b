#include "vela_forms/shell/FormMenu.h"

CGuiFormMenu::CGuiFormMenu() = default;
CGuiFormMenu::~CGuiFormMenu() = default;

void CGuiFormMenu::setListener(void* listener) { m_listener = static_cast<IGuiMenu::IListener*>(listener); }

void CGuiFormMenu::show(const std::vector<_tMenuInfo>& /*entries*/) {}
