#pragma once
// The length of the window manager's timed update, shared with the windows it ticks.
#include "vela_forms/VelaFormsApi.h"

// Seconds gathered towards the next 0.2-second tick; the count-down ticks read the
// tick's length from it while the tick runs.
VELA_FORMS_API extern float gTickElapsed;
