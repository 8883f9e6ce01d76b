// The library's exports.
#include <new>

extern "C" {
#include <libavutil/log.h>
}

#include "CPlayer.h"

bool TunePlayerInit() {
  // The level applies to the whole process.
  av_log_set_level(AV_LOG_ERROR);
  return true;
}

void TunePlayerUnInit() {}

// Gives null when the object's memory cannot be allocated.
IPlayer* CreatePlayer() { return new (std::nothrow) tuneplayer::CPlayer(); }
