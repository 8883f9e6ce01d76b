#pragma once
// The shop's catalogues the world charges by: the gifts ("shop_gift.xml" of the content)
// and the goods ("goods.xml").
#include <cstdint>
#include <map>
#include <string>

#include "velaworld/world/Store.h"

namespace velaworld {

// The price of each gift by its index; false with `error` set when the file cannot be
// read. Items without a positive value or index are skipped.
bool readGiftCatalog(const std::string& path, std::map<uint32_t, GiftPrice>& out, std::string& error);

// The price and period of each goods item by its id, from the "GoodBas" element of each
// "Good"; money type 0 is gold, any other silver. Items without a positive id or price,
// or with an id above 16 bits (the shop's requests carry 16), are skipped.
bool readGoodsCatalog(const std::string& path, std::map<uint32_t, GoodsPrice>& out, std::string& error);

}  // namespace velaworld
