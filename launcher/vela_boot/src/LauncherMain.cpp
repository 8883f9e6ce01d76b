// The launcher program: brings the client up to date and starts it.
#include "vela_boot/LauncherWindow.h"

wxIMPLEMENT_APP(LauncherApp);
