#include "vela_forms/forms/lobby_room_stage/FormSong.h"

CGuiFormSong::CGuiFormSong() = default;
CGuiFormSong::~CGuiFormSong() = default;

void CGuiFormSong::setListener(void* listener) { m_listener = static_cast<IGuiSong::IListener*>(listener); }

void CGuiFormSong::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormSong::setSongList(int /*mode*/, int /*total*/, const Gui::_tUISongInfoList* /*songs*/) {}
void CGuiFormSong::setSingerList(int /*unused*/, int /*total*/, const Gui::_tUISingerInfoList* /*singers*/) {}
int CGuiFormSong::updateSong(int /*unused*/, const Gui::_tUISongInfo* /*song*/) { return 0; }
void CGuiFormSong::removeSong(int /*mode*/, int /*songId*/) {}
void CGuiFormSong::addSong(int /*mode*/, const Gui::_tUISongInfo* /*song*/) {}
void CGuiFormSong::initCategories(const CategoryTable& /*table1*/, const CategoryTable& /*table2*/,
                                  const CategoryTable& /*table3*/, const CategoryTable& /*table4*/) {}
void CGuiFormSong::setCategories(const CategoryCounts& /*counts1*/, const CategoryCounts& /*counts2*/,
                                 const CategoryCounts& /*counts3*/, const CategoryCounts& /*counts4*/) {}
int CGuiFormSong::getCategoryKind() { return 0; }
void CGuiFormSong::setOrderLocked(bool /*locked*/) {}
void CGuiFormSong::showModal(int /*mode*/) {}
void CGuiFormSong::hide() {}
void CGuiFormSong::setBusy(bool /*busy*/) {}
void CGuiFormSong::setWaiting(bool /*waiting*/) {}
void CGuiFormSong::disableAll() {}
void CGuiFormSong::enableAll() {}
void CGuiFormSong::reserved(int /*value1*/, int /*value2*/) {}
