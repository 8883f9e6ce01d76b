// The facade library's exports, Av::createAv and Av::destroyAv, live in the core; this
// reference links them in.
#include "IAv.h"

namespace {
[[maybe_unused]] Av::IAv* (*const kCreate)(Av::IAvListener*) = &Av::createAv;
[[maybe_unused]] void (*const kDestroy)(Av::IAv*) = &Av::destroyAv;
}  // namespace
