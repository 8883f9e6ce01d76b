#include "vela_forms/forms/lobby_room_stage/FormSong.h"

CGuiFormSong::CGuiFormSong() = default;
CGuiFormSong::~CGuiFormSong() = default;

void CGuiFormSong::setListener(void* listener) { m_listener = static_cast<IGuiSong::IListener*>(listener); }

void CGuiFormSong::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormSong::loadSongList(int /*mode*/, int /*total*/, const Gui::_tUISongInfoList* /*songs*/) {}
void CGuiFormSong::setNameList(int /*unused*/, int /*total*/, const Gui::_tUISingerInfoList* /*singers*/) {}
int CGuiFormSong::refreshSong(int /*unused*/, const Gui::_tUISongInfo* /*song*/) { return 0; }
void CGuiFormSong::removeSong(int /*mode*/, int /*songId*/) {}
void CGuiFormSong::addOrUpdateSong(int /*mode*/, const Gui::_tUISongInfo* /*song*/) {}
void CGuiFormSong::setCategoryNames(const CategoryTable& /*table1*/, const CategoryTable& /*table2*/,
                                    const CategoryTable& /*table3*/, const CategoryTable& /*table4*/) {}
void CGuiFormSong::setCategoryCounts(const CategoryCounts& /*counts1*/, const CategoryCounts& /*counts2*/,
                                     const CategoryCounts& /*counts3*/, const CategoryCounts& /*counts4*/) {}
int CGuiFormSong::getCurrentTab() { return 0; }
void CGuiFormSong::setOrderDisabled(bool /*locked*/) {}
void CGuiFormSong::showModal(int /*mode*/) {}
void CGuiFormSong::hide() {}
void CGuiFormSong::setBusy(bool /*busy*/) {}
void CGuiFormSong::setWaiting(bool /*waiting*/) {}
void CGuiFormSong::disableAll() {}
void CGuiFormSong::enableAll() {}
void CGuiFormSong::reserved(int /*value1*/, int /*value2*/) {}
