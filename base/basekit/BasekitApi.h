#pragma once
// Export macro of the base library.
#define BASEKIT_API __attribute__((visibility("default")))
