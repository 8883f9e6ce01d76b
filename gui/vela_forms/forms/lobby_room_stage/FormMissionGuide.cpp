#include "vela_forms/forms/lobby_room_stage/FormMissionGuide.h"

CGuiFormMissionGuide::CGuiFormMissionGuide() = default;
CGuiFormMissionGuide::~CGuiFormMissionGuide() = default;

void CGuiFormMissionGuide::setListener(void* listener) {
  m_listener = static_cast<IGuiMissionGuide::IListener*>(listener);
}

void CGuiFormMissionGuide::show(int /*value1*/, int /*value2*/) {}
void CGuiFormMissionGuide::hide() {}
void CGuiFormMissionGuide::setTexts(const std::string& /*title*/, const std::string& /*body*/) {}
void CGuiFormMissionGuide::setTip(const std::string& /*tip*/) {}
