#pragma once
// A list of device names as the sound engine and its plug-ins hand them out:
// narrow GBK names, owned by the object that built the list.

struct _tAvDeviceList {
  char** names = nullptr;
  int count = 0;
};
