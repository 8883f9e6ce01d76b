#pragma once
// The shop's gift catalogue the world charges gifts by ("shop_gift.xml" of the content).
#include <cstdint>
#include <map>
#include <string>

#include "velaworld/world/Store.h"

namespace velaworld {

// The price of each gift by its index; false with `error` set when the file cannot be
// read. Items without a positive value or index are skipped.
bool readGiftCatalog(const std::string& path, std::map<uint32_t, GiftPrice>& out, std::string& error);

}  // namespace velaworld
