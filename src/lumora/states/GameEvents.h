#pragma once
// The game events' table lives with the frame, where the services below the states raise
// them (lumora/frame/GameEventPort.h).
#include "lumora/frame/GameEvents.h"
