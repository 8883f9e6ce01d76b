// The version checks: the launcher's version list and the client's check of each update
// item. The world holds no package newer than the shipped content, so the list is empty
// and every item's current version is the one the client has.
#include "velaworld/world/World.h"

namespace velaworld {

using namespace worldwire;

namespace {

constexpr const char* kVersionHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

}  // namespace

std::string World::webVersionList() { return std::string(kVersionHead) + "<root></root>\r\n"; }

std::string World::webItemVersion(const FormFields& form) {
  // A version that is no number of the item's range is answered as version 0.
  int64_t version = 0;
  if (!decimalText(FormValue(form, "version"), version) || version > 0x7FFFFFFF) version = 0;
  return std::string(kVersionHead) + "<root><item version=\"" + std::to_string(version) +
         "\" url=\"\" md5=\"\" /></root>\r\n";
}

}  // namespace velaworld
