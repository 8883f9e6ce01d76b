/*
 * Creates the engine object behind a C-named function, giving null when its allocation fails.
 */
#include <new>

#include "CSoundProcess.h"

extern "C" VOXMIXER_API IAvSound* CreateAvSoundObject() { return new (std::nothrow) voxmixer::CSoundProcess(); }
