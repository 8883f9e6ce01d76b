#include "vela_forms/forms/social_shop/FormEmailShow.h"

CGuiFormEmailShow::CGuiFormEmailShow() = default;
CGuiFormEmailShow::~CGuiFormEmailShow() = default;

void CGuiFormEmailShow::setListener(void* listener) { m_listener = static_cast<IGuiEmailShow::IListener*>(listener); }

void CGuiFormEmailShow::show(const Gui::_tEmailMsg& /*mail*/, bool /*sent*/) {}
void CGuiFormEmailShow::hide() {}
