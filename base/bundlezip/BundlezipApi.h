#pragma once
// Export macro of the package-file library.
#define BUNDLEZIP_API __attribute__((visibility("default")))
