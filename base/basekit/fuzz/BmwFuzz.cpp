// Bmw reader: any block either is refused or loads into a tree whose saved form
// is stable under another load and save.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "basekit/CBmwDoc.h"

namespace {

void touch(const Co::CBmwNode* node, int depth) {
  if (depth > 64) return;
  for (const auto& kv : node->getAttrs()) {
    (void)node->existAttr(kv.first);
    try {
      switch (kv.second->getType()) {
        case Co::CBmwAttr::kWString: (void)node->getAttrWString(kv.first); break;
        case Co::CBmwAttr::kUtfString: (void)node->getAttrUtfString(kv.first); break;
        default: (void)node->getAttrDouble(kv.first); break;
      }
    } catch (const boost::bad_any_cast&) {
    }
  }
  for (short i = 0; i < node->getChildNodeNum(); ++i) touch(node->getChildNode(i), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Co::CBmwDoc doc;
  if (!doc.load(reinterpret_cast<const char*>(data), static_cast<unsigned long>(size))) return 0;
  touch(doc.get(), 0);
  std::string first;
  if (!doc.saveToBuffer(first)) std::abort();
  Co::CBmwDoc again;
  if (!again.load(first.data(), first.size())) std::abort();
  std::string second;
  if (!again.saveToBuffer(second) || second != first) std::abort();
  return 0;
}
