// The plug-in's one export.
#include <new>

#include "CMicEffectDshow.h"

extern "C" __attribute__((visibility("default"))) IMicEffect* CreateMicEffectObject() {
  return new (std::nothrow) voicefx::CMicEffectDshow();
}
