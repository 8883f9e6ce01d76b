#pragma once
// What the engine core's managers ask of the application that owns them.
#include <cstdint>
#include <string>

#include "stagecore/StagecoreApi.h"

namespace Os {
class CDisplayLink;
}

namespace Ci {

class STAGECORE_API ICoreOwner {
 public:
  virtual ~ICoreOwner() = default;
  // The engine's X window.
  virtual uintptr_t getWindowHandle() const = 0;
  // The display connection of the engine's own window queries (null before create).
  virtual const Os::CDisplayLink* getDisplayLink() const = 0;
  // "cicore_" and a new id in decimal.
  virtual std::string genUniqueName() = 0;
  // Gives the name's id back; throws std::invalid_argument when the rest is no decimal integer.
  virtual void freeUniqueName(const std::string& name) = 0;
};

}  // namespace Ci
