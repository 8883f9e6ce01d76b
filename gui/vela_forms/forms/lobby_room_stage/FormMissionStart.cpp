#include "vela_forms/forms/lobby_room_stage/FormMissionStart.h"

CGuiFormMissionStart::CGuiFormMissionStart() = default;
CGuiFormMissionStart::~CGuiFormMissionStart() = default;

void CGuiFormMissionStart::setListener(void* listener) {
  m_listener = static_cast<IGuiMissionStart::IListener*>(listener);
}

void CGuiFormMissionStart::show() {}
void CGuiFormMissionStart::hide() {}
void CGuiFormMissionStart::setTip(const std::string& /*tip*/) {}
void CGuiFormMissionStart::setProgress(float /*progress*/, const std::string& /*caption*/) {}
