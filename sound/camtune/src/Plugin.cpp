// The plug-in's one export.
#include <new>

#include "CCaptureVideo.h"

extern "C" __attribute__((visibility("default"))) IVideoSetting* CreateVideoSettingObject() {
  return new (std::nothrow) camtune::CCaptureVideo();
}
