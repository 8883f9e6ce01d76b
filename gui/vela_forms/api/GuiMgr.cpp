/*
 * Applies the ContractMembers.h definition macro to the manager and resource loader interfaces.
 */
#include "gui/IGuiMgr.h"

#include "ContractMembers.h"

VELA_GUI_DEFINE(IGuiMgr);
VELA_GUI_DEFINE(IGuiResourceLoader);
