#pragma once
// Export macro of the scene library.
#define VELA_WORLD_API __attribute__((visibility("default")))
