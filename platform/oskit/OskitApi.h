#pragma once
// Export macro of the platform layer.
#define OSKIT_API __attribute__((visibility("default")))
