#pragma once
// Export macro of vela_root.
#define VELA_ROOT_API __attribute__((visibility("default")))
