#include "vela_forms/forms/lobby_room_stage/FormSetSound.h"

CGuiFormSetSound::CGuiFormSetSound() = default;
CGuiFormSetSound::~CGuiFormSetSound() = default;

void CGuiFormSetSound::setListener(void* listener) { m_listener = static_cast<IGuiSetSound::IListener*>(listener); }

void CGuiFormSetSound::show(const Gui::_tGuiSoundInfo& /*sound*/) {}
void CGuiFormSetSound::hide() {}
bool CGuiFormSetSound::isVisible() { return false; }
void CGuiFormSetSound::reserved(int /*value*/) {}
