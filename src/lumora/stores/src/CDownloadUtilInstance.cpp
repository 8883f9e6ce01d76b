// The program's file download utility, registered as the process-wide instance before main runs.
#include "lumora/stores/CDownloadUtil.h"

static CDownloadUtil g_download;
