#include "vela_forms/shell/FormLogin.h"

CGuiFormLogin::CGuiFormLogin() = default;
CGuiFormLogin::~CGuiFormLogin() = default;

void CGuiFormLogin::setListener(void* listener) { m_listener = static_cast<IGuiLogin::IListener*>(listener); }

void CGuiFormLogin::update(float elapsed) { noteTimer(elapsed); }

void CGuiFormLogin::reset(int /*unused*/) {}
void CGuiFormLogin::setSoundMuted(bool /*muted*/) {}
