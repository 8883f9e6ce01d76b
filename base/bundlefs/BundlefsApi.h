#pragma once
// Export macro of the package archive plug-in.
#define BUNDLEFS_API __attribute__((visibility("default")))
