// UI animation files: any text loads into templates or nothing; the templates clone and
// advance over any times without fault.
#include <cstdint>
#include <cstring>
#include <string>

#include "stagecore/UiAni.h"
#include "stagecore/UiAniMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  int32_t steps[2];
  std::memcpy(steps, data, sizeof steps);
  const bool registerIt = data[8] & 1;
  const std::string text(reinterpret_cast<const char*>(data) + 9, size - 9);

  Ci::CUiAniMgr mgr;
  Ci::CUiAniLoader loader(&mgr);
  Ci::CUiAni* last = loader.loadXmlInMemory(text.c_str(), registerIt);
  if (last && !registerIt) {
    last->play();
    for (int32_t s : steps) last->update(s);
    delete last;
  }
  for (float seconds : {0.016f, 1e12f, -3.5f}) mgr.update(seconds);
  if (registerIt && last) {
    Ci::CUiAni* copy = last->clone();
    copy->play();
    for (int i = 0; i < 4; ++i) copy->update(steps[i % 2]);
    if (auto* p = dynamic_cast<Ci::CUiAniProp<std::string>*>(copy->getProp("Image"))) p->update(steps[0]);
    delete copy;
  }
  return 0;
}
