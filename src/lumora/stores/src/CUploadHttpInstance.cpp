// The program's upload object, registered as the process-wide instance before main runs.
#include "lumora/stores/CUploadHttp.h"

static CUploadHttp g_upload;
