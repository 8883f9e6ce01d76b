#pragma once
// Export macro of the engine core.
#define STAGECORE_API __attribute__((visibility("default")))
