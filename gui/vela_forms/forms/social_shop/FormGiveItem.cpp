#include "vela_forms/forms/social_shop/FormGiveItem.h"

CGuiFormGiveItem::CGuiFormGiveItem() = default;
CGuiFormGiveItem::~CGuiFormGiveItem() = default;

void CGuiFormGiveItem::setListener(void* listener) { m_listener = static_cast<IGuiGiveItem::IListener*>(listener); }

void CGuiFormGiveItem::show(int /*itemId*/, int /*value*/, const CEGUI::String& /*name*/,
                            const CEGUI::String& /*image*/, int /*value1*/, int /*value2*/, int /*value3*/) {}
void CGuiFormGiveItem::hide() {}
void CGuiFormGiveItem::addFriend(int id, const std::string& name) {
  note("addFriend " + std::to_string(id) + " " + name);
}
void CGuiFormGiveItem::reset(int /*ignored1*/, int /*ignored2*/) {}
