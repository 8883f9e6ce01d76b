// The facade library's exports, Av::createAv and Av::destroyAv, live in the core; this
// reference links them in. Kept in optimised builds too, where an unused constant goes.
#include "av/IAv.h"

namespace {
[[gnu::used]] Av::IAv* (*const kCreate)(Av::IAvListener*) = &Av::createAv;
[[gnu::used]] void (*const kDestroy)(Av::IAv*) = &Av::destroyAv;
}  // namespace
