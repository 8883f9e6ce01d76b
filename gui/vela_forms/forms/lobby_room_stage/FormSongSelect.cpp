#include "vela_forms/forms/lobby_room_stage/FormSongSelect.h"

CGuiFormSongSelect::CGuiFormSongSelect() = default;
CGuiFormSongSelect::~CGuiFormSongSelect() = default;

void CGuiFormSongSelect::setListener(void* listener) { m_listener = static_cast<IGuiSongSelect::IListener*>(listener); }

void CGuiFormSongSelect::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormSongSelect::show(const std::vector<Gui::_tStageInfo>& /*entries*/,
                              const std::map<int, std::wstring>& /*choices*/) {}
void CGuiFormSongSelect::hide() {}
void CGuiFormSongSelect::setTitle(int /*unused*/, const std::wstring& /*title*/) {}
void CGuiFormSongSelect::setBusy(bool /*busy*/) {}
void CGuiFormSongSelect::setWaiting(bool /*waiting*/) {}
void CGuiFormSongSelect::setCloseEnabled(bool /*enabled*/) {}
