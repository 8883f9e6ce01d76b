#include "vela_forms/forms/lobby_room_stage/FormRankingList.h"

CGuiFormRankingList::CGuiFormRankingList() = default;
CGuiFormRankingList::~CGuiFormRankingList() = default;

void CGuiFormRankingList::setListener(void* listener) {
  m_listener = static_cast<IGuiRankingList::IListener*>(listener);
}

void CGuiFormRankingList::show() { note("show"); }
void CGuiFormRankingList::addGiftRank(const Gui::_tGuiRankingListGiftItem& /*item*/) {}
void CGuiFormRankingList::clear() {}
void CGuiFormRankingList::showList() {}
void CGuiFormRankingList::hide() {}
