#pragma once
// A pool of integer ids: never two in use at once, freed ids come back first.
#include <cstdint>
#include <vector>

#include "stagecore/StagecoreApi.h"

namespace Ci {

class STAGECORE_API CUniqueId {
 public:
  CUniqueId();
  ~CUniqueId();

  // The most recently freed id, else the next count (1, 2, 3, ...).
  int genUniqueId();
  // Gives an id back; ids are not checked.
  void freeUniqueId(int id);

 private:
  int32_t m_counter;
  std::vector<int> m_free;
};

}  // namespace Ci
