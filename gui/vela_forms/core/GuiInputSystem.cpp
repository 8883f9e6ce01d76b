/*
 * Passes each window message unchanged to the System singleton and returns that object's answer as
 * its own; this class adds no handling of messages itself.
 */
#include "vela_forms/core/GuiInputSystem.h"

#include "vela_forms/core/System.h"

IGuiInputSystem::IGuiInputSystem() = default;
IGuiInputSystem::IGuiInputSystem(const IGuiInputSystem&) = default;
IGuiInputSystem& IGuiInputSystem::operator=(const IGuiInputSystem&) = default;
IGuiInputSystem::~IGuiInputSystem() = default;

bool CGuiInputSystem::handleMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return Gui::Core::System::getSingleton().injectWindowMessage(window, message, wParam, lParam);
}
