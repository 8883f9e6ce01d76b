#pragma once
// The goods files of a media folder: the goods catalogue "goods.xml" and the item
// database "storage.db" built from it by the item store, the item types the shop's
// pages filter on, the shop menu "shop.xml", the gift catalogue "shop_gift.xml" and a
// picture per item and gift in the goods folder.
// The folders and names come from the media table ("Sonara/Media.dog"), which must be
// in place.
#include <string>
#include <vector>

namespace velacontent {

// The goods catalogue as the item store reads it (UTF-8); `digests` holds the MD5 of
// each item's picture in the order of defaultGoods().
std::string goodsCatalogXml(const std::vector<std::string>& digests);
std::string shopMenuXml();
// The shop's gift catalogue; `digests` in the order of defaultGifts().
std::string giftCatalogXml(const std::vector<std::string>& digests);

bool writeGoods(const std::string& mediaFolder, std::string& error);

}  // namespace velacontent
