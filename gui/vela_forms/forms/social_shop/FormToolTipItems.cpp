#include "vela_forms/forms/social_shop/FormToolTipItems.h"

#include "stagecore/CUtility.h"

namespace {

const int kLifetimeDays = 999999999;

// Gold and silver, either alone; empty for an item without either.
std::string itemPriceText(int gold, int silver) {
  if (gold > 0 && silver > 0) return std::to_string(gold) + "金币 " + std::to_string(silver) + "银币";
  if (gold > 0) return std::to_string(gold) + "金币";
  if (silver > 0) return std::to_string(silver) + "银币";
  return std::string();
}

std::string itemPeriodText(int days) {
  return days == kLifetimeDays ? std::string("终身") : std::to_string(days) + " 天";
}

}  // namespace

CGuiFormToolTipItems::CGuiFormToolTipItems() { setFadeTimes(0.0f, 0.0f); }
CGuiFormToolTipItems::~CGuiFormToolTipItems() = default;

void CGuiFormToolTipItems::setListener(void* listener) {
  m_listener = static_cast<IGuiToolTipItems::IListener*>(listener);
  setChildrenMousePassThrough();
}

void CGuiFormToolTipItems::requestInfo(int itemId) {
  if (m_listener) m_listener->onShowItem(itemId);
}

// A free item empties the price line, so it never keeps the price of the item shown before.
void CGuiFormToolTipItems::setItemInfo(const Gui::_tItemInfo& info) {
  setText(0, Ci::CUtility::mbc2CeguiString(info.name));
  setText(1, Ci::CUtility::mbc2CeguiString(itemPriceText(info.gold, info.silver)));
  setText(2, Ci::CUtility::mbc2CeguiString(itemPeriodText(info.days)));
  setDynamicImage(0, info.picture);
  setText(3, Ci::CUtility::fmtAsCeguiString("%d", info.value));
  setText(4, Ci::CUtility::mbc2CeguiString(info.text2));
}
