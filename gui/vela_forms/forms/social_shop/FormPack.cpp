#include "vela_forms/forms/social_shop/FormPack.h"

#include "stagecore/CUtility.h"

CGuiFormPack::CGuiFormPack() = default;
CGuiFormPack::~CGuiFormPack() = default;

void CGuiFormPack::setListener(void* listener) { m_listener = static_cast<IGuiPack::IListener*>(listener); }

void CGuiFormPack::onTimer(float elapsed) { noteTimer(elapsed); }

// The bag comes up modal.
void CGuiFormPack::show() {
  note("show");
  showModal();
}
void CGuiFormPack::hide() {}
void CGuiFormPack::requery() {}
void CGuiFormPack::setMoney(int gold, int silver) {
  note("setMoney");
  setText(0, Ci::CUtility::fmtAsCeguiString("%d", gold));
  setText(1, Ci::CUtility::fmtAsCeguiString("%d", silver));
}
void CGuiFormPack::setItems(int /*page*/, int /*pageCount*/, const std::vector<Gui::_tPackItem>& /*items*/) {}
void CGuiFormPack::updateItem(const Gui::_tPackItem& /*item*/) {}
void CGuiFormPack::setItems2(int /*page*/, int /*pageCount*/, const std::vector<Gui::_tPackItem>& /*items*/) {}
void CGuiFormPack::updateItem2(const Gui::_tPackItem& /*item*/) {}
void CGuiFormPack::setItemImage(int /*id*/, const std::string& /*imageset*/) {}
void CGuiFormPack::refreshAfterRemove(int /*ignored1*/, int /*ignored2*/) {}
void CGuiFormPack::queryCurrentPage() {}
void CGuiFormPack::queryItem(int itemId) {
  note("queryItem");
  if (m_listener) m_listener->onQueryItem(itemId);
}
