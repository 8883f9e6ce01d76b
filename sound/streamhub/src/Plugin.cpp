// The transport library's one export.
#include <new>

#include "CStreamHub.h"

extern "C" __attribute__((visibility("default"))) IStreamHub* CreateStreamHubObject() {
  return new (std::nothrow) streamhub::CStreamHub();
}
