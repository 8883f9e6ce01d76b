// The shop's catalogues, menus and pictures.
#include <sys/stat.h>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "basekit/CMD5.h"
#include "basekit/CUtility.h"
#include "basekit/XmlText.h"
#include "fetch/HttpDownloader.h"
#include "gui/IGuiMgr.h"
#include "gui/IGuiSocialWindows.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/stores/CShop.h"
#include "oskit/Text.h"

namespace {

// The element's text in the local code page; empty when absent.
std::string childText(const TiXmlElement* item, const char* name) {
  // Returns the first child of that name, converted from the document's UTF-8. A missing child and
  // a child without text both give an empty string; callers that must tell them apart use
  // hasChild.
  const TiXmlElement* child = item->FirstChildElement(name);
  if (!child || !child->GetText()) return std::string();
  std::string out;
  Co::CUtility::utf2mbc(child->GetText(), out);
  return out;
}

// Also true for an element that is present but empty. The loaders use it to start a picture fetch
// even when the digest text is blank, in which case checkFile accepts a file already on disk as it
// stands.
bool hasChild(const TiXmlElement* item, const char* name) { return item->FirstChildElement(name) != nullptr; }

int childInt(const TiXmlElement* item, const char* name, int fallback = 0) {
  const TiXmlElement* child = item->FirstChildElement(name);
  // The fallback applies only when the element is absent. An element that is present but empty
  // goes through atol as "" and gives 0, and text such as "12abc" gives 12.
  if (!child) return fallback;
  return static_cast<int>(atol(child->GetText() ? child->GetText() : ""));
}

std::string attrText(const TiXmlElement* e, const char* name) {
  // Attribute counterpart of childText, used for the menu entries: an absent attribute gives an
  // empty string, not an error.
  const char* value = e->Attribute(name);
  if (!value) return std::string();
  std::string out;
  Co::CUtility::utf2mbc(value, out);
  return out;
}

void readLevels(const TiXmlElement* item, int levels[5], int endpoints[5]) {
  static const char* const kLevels[] = {"id3DLv1", "id3DLv2", "id3DLv3", "id3DLv4", "id3DLv5"};
  static const char* const kEnds[] = {"endpoint1", "endpoint2", "endpoint3", "endpoint4", "endpoint5"};
  for (int i = 0; i < 5; ++i) {
    // A level that is not given stays 0.
    levels[i] = childInt(item, kLevels[i]);
    // An absent endpoint defaults to its own one-based position, so a missing endpoint3 becomes 3.
    // An endpoint3 that is present but empty becomes 0.
    endpoints[i] = childInt(item, kEnds[i], i + 1);
  }
}

// Gives 0 to 15 for a hex digit of either case and -1 for any other character. percentDecode
// relies on the negative value to recognise a broken escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool CShop::loadCatalogs(const std::string& menuPath, const std::string& giftPath, const std::string& giftPropPath,
                         const std::string& stampPath) {
  // Each loader returns quietly when its file cannot be read or has no root element, so one bad
  // file does not stop the others. The result is true in either case and says nothing about what
  // was loaded.
  loadShopMenu(menuPath);
  loadGifts(giftPath);
  loadGiftProps(giftPropPath);
  loadStampItems(stampPath);
  return true;
}

void CShop::loadShopMenu(const std::string& path) {
  TiXmlDocument doc;
  if (!Co::loadXmlFile(path, doc) || !doc.RootElement()) return;
  const TiXmlElement* root = doc.RootElement();
  // The row number here is the index into m_menus that menuDbId uses later, so reordering the rows
  // would move entries to another menu. Each row holds the group element and the name of its
  // entries.
  static const char* const kGroups[6][2] = {{"FirstMenu", "Menu"}, {"SecondMenu", "Menu"}, {"sex", "type"},
                                            {"OrderBy", "Order"},  {"Price", "type"},      {"Recommend", "type"}};
  // The worker reads the menus for the shop and pack pages under the lock.
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  for (int g = 0; g < 6; ++g) {
    const TiXmlElement* group = root->FirstChildElement(kGroups[g][0]);
    // A group that is left out only leaves its own menu without new entries; the following groups
    // are still read.
    if (!group) continue;
    for (const TiXmlElement* e = group->FirstChildElement(kGroups[g][1]); e; e = e->NextSiblingElement(kGroups[g][1])) {
      tShopMenuEntry entry;
      entry.uiId = attrText(e, "ui_id");
      entry.dbId = attrText(e, "db_id");
      entry.title = attrText(e, "title");
      // Entries are keyed by the ui_id text. A repeated ui_id replaces the earlier entry, and a
      // second load merges into the menu because nothing is cleared first.
      m_menus[g][entry.uiId] = entry;
    }
  }
}

void CShop::loadGifts(const std::string& path) {
  TiXmlDocument doc;
  if (!Co::loadXmlFile(path, doc) || !doc.RootElement()) return;
  for (const TiXmlElement* item = doc.RootElement()->FirstChildElement("item"); item;
       item = item->NextSiblingElement("item")) {
    tShopGift gift;
    gift.id = childInt(item, "index");
    gift.name = childText(item, "itemname");
    gift.picName = childText(item, "picname");
    gift.bigPicName = childText(item, "bigpicname");
    gift.picUrl = childText(item, "picUrl");
    const std::string flag = childText(item, "flag");
    const int value = childInt(item, "itemvalue");
    // One itemvalue serves both currencies and the flag picks the slot: flag "1" with value 30
    // sets silver to 30, while an absent flag or "0" sets gold to 30. With another flag neither
    // price is assigned.
    if (flag == "1")
      gift.silver = value;
    else if (flag.empty() || flag == "0")
      gift.gold = value;
    gift.kind = childInt(item, "type");
    gift.luxury = childInt(item, "luxurious");
    childText(item, "Introduce");
    gift.unitName = childText(item, "unitname");
    gift.sort = childInt(item, "sort");
    gift.type3D = childInt(item, "type3D");
    readLevels(item, gift.id3DLv, gift.endpoint);
    // Only kinds 1 and 2 enter the catalogue that findGift and onGiftList read. The picture step
    // below does not depend on the kind.
    if (gift.kind == 1 || gift.kind == 2) m_gifts[gift.id] = gift;
    // Picture kind 2 makes deliverPictures hand the file to the gift windows. The fetch runs only
    // when the catalogue has a picMD5 element; otherwise catalogPicture fetches the picture when
    // the list is shown.
    if (hasChild(item, "picMD5")) fetchPicture(gift.id, gift.picUrl, childText(item, "picMD5"), 2);
  }
}

void CShop::loadGiftProps(const std::string& path) {
  TiXmlDocument doc;
  if (!Co::loadXmlFile(path, doc) || !doc.RootElement()) return;
  for (const TiXmlElement* item = doc.RootElement()->FirstChildElement("item"); item;
       item = item->NextSiblingElement("item")) {
    // Unlike a gift, a prop has separate cash and coin elements, so no flag chooses between them,
    // and every item is kept whatever its kind.
    tShopGiftProp prop;
    prop.id = childInt(item, "index");
    prop.title = childText(item, "title");
    prop.picName = childText(item, "picname");
    prop.bigPicName = childText(item, "bigpicname");
    prop.picUrl = childText(item, "picUrl");
    prop.cash = childInt(item, "cash");
    prop.coin = childInt(item, "coin");
    prop.unitName = childText(item, "unitname");
    prop.type3D = childInt(item, "type3D");
    readLevels(item, prop.id3DLv, prop.endpoint);
    m_giftProps[prop.id] = prop;
    // Kind 3 goes to the same windows as kind 2; see deliverPictures.
    if (hasChild(item, "picMD5")) fetchPicture(prop.id, prop.picUrl, childText(item, "picMD5"), 3);
  }
}

void CShop::loadStampItems(const std::string& path) {
  TiXmlDocument doc;
  if (!Co::loadXmlFile(path, doc) || !doc.RootElement()) return;
  static const char* const kGroups[] = {"character", "tricky", "praise", "title", "aristocrat"};
  // The five groups are merged into one map keyed by index, and the group name is not kept. If two
  // groups use the same index, the one read later wins.
  for (const char* name : kGroups) {
    const TiXmlElement* group = doc.RootElement()->FirstChildElement(name);
    if (!group) continue;
    for (const TiXmlElement* item = group->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
      tShopStampItem stamp;
      stamp.id = childInt(item, "index");
      stamp.name = childText(item, "name");
      stamp.picName = childText(item, "pic");
      stamp.picUrl = childText(item, "picUrl");
      stamp.gold = childInt(item, "gold");
      stamp.silver = childInt(item, "silver");
      stamp.time = childInt(item, "time");
      stamp.type = childInt(item, "type");
      m_stampItems[stamp.id] = stamp;
      // Kind 4 routes the finished picture to the stamp box.
      if (hasChild(item, "picMD5")) fetchPicture(stamp.id, stamp.picUrl, childText(item, "picMD5"), 4);
    }
  }
}

const tShopGift* CShop::findGift(int id) const {
  // The pointer refers to the record inside m_gifts, so the caller must not delete it. An unknown
  // id gives null, which also covers gifts that loadGifts left out because of their kind.
  auto it = m_gifts.find(id);
  return it == m_gifts.end() ? nullptr : &it->second;
}

const tShopGiftProp* CShop::findGiftProp(int id) const {
  // The same contract as findGift: a pointer into the map, or null when the id is unknown.
  auto it = m_giftProps.find(id);
  return it == m_giftProps.end() ? nullptr : &it->second;
}

const tShopStampItem* CShop::findItem(int id) const {
  // Looks in the stamp items, not in the shop's goods, and returns null for an unknown id.
  auto it = m_stampItems.find(id);
  return it == m_stampItems.end() ? nullptr : &it->second;
}

std::string CShop::menuDbId(int menu, int value) {
  // The range test must come before m_menus is indexed, since menu comes from the caller.
  if (menu < kMenuFirst || menu > kMenuSex) return std::string();
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // Keys are the ui_id texts from the file, so the number has to match its plain decimal form: 3
  // finds "3" but not "03". An unknown value gives an empty id.
  auto it = m_menus[menu].find(std::to_string(value));
  return it == m_menus[menu].end() ? std::string() : it->second.dbId;
}

// ---- Pictures ------------------------------------------------------------------------

std::string CShop::percentDecode(const std::string& url) {
  std::string out;
  for (size_t i = 0; i < url.size(); ++i) {
    // An escape is decoded only when two hex digits follow; otherwise the percent sign is copied
    // as it is. "a%20b%zz" becomes "a b%zz", and a "%2" at the end stays "%2".
    if (url[i] == '%' && i + 2 < url.size() + 0 && hexValue(url[i + 1]) >= 0 && hexValue(url[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(url[i + 1]) * 16 + hexValue(url[i + 2]));
      // Skips both digits, so decoded output is not scanned again: "%2541" yields "%41", not "A".
      i += 2;
    } else {
      out += url[i];
    }
  }
  return out;
}

std::string CShop::pictureFileName(int itemId, const std::string& url) {
  const size_t slash = url.rfind('/');
  // An address without a slash has no file segment to take, so the item id names the file: item 57
  // is stored as 57.png.
  if (slash == std::string::npos) {
    char name[32];
    snprintf(name, sizeof name, "%d.png", itemId);
    return name;
  }
  // The name comes from the address before decoding, so "a%20b.png" keeps its escape on disk while
  // fetchPicture requests the decoded address. An address ending in a slash gives an empty name,
  // which fetchPicture refuses.
  const std::string name = url.substr(slash + 1);
  return isPlainName(name) ? name : std::string();
}

bool CShop::isPlainName(const std::string& name) {
  // The explicit length 3 keeps the NUL character in the search set; a plain literal would stop
  // before it. The last test refuses names made only of dots, such as "..". Together they keep the
  // joined path inside m_pictureDir.
  return !name.empty() && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
         name.find_first_not_of('.') != std::string::npos;
}

void CShop::fetchPicture(int itemId, const std::string& url, const std::string& md5, int kind) {
  const std::string name = pictureFileName(itemId, url);
  if (name.empty()) {
    Frame::gameLog().error("CShop::fetchPicture : no plain file name in the picture address of " +
                           std::to_string(itemId));
    return;
  }
  tShopPicture picture;
  picture.kind = kind;
  picture.url = percentDecode(url);
  // The folder is a file-system path; the name is GBK like the rest of the catalogue.
  picture.path = m_pictureDir + "/" + Os::gbkToUtf8(name);
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  auto old = m_pictures.find(itemId);
  // An id has one entry, whatever the picture kind. The previous download is withdrawn by its old
  // address before the entry is overwritten, because that address would be lost afterwards.
  if (old != m_pictures.end() && m_downloads) m_downloads->removeTask(old->second.url);
  // A file already on disk that passes the check is marked finished at once, so deliverPictures
  // can show it without a download.
  if (checkFile(picture.path, md5)) {
    picture.state = 1;
  } else if (m_downloads) {
    m_downloads->addTask(picture.url, picture.path, "");
  }
  m_pictures[itemId] = picture;
}

bool CShop::checkFile(const std::string& path, const std::string& md5) {
  struct stat info;
  // Directories and other special files are refused as well as missing paths.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Without a digest, being a readable regular file is enough. This is the form that
  // catalogPicture and deliverPictures use.
  if (md5.empty()) return true;
  // The whole file is read into memory for the digest, so the size is limited first.
  if (info.st_size > kPictureSizeLimit) {
    Frame::gameLog().error("check file error.file size is " + std::to_string(static_cast<long long>(info.st_size)));
    return false;
  }
  // The extra parentheses around the first iterator stop the compiler from reading this line as a
  // function declaration.
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Co::CMD5 digest;
  digest.feed(data);
  const std::string hex = digest.hex();
  if (hex.size() != md5.size()) return false;
  for (size_t i = 0; i < hex.size(); ++i) {
    char c = md5[i];
    // The expected digest may be written in capitals; it is folded to lower case before it is
    // compared with the computed text.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != hex[i]) return false;
  }
  return true;
}

void CShop::pollPictureTasks() {
  // Copies the outcome of each download into its entry: 1 for finished, -1 for failed. Other task
  // states leave the entry as it was. deliverPictures then acts on these values.
  if (!m_downloads) return;
  for (auto& entry : m_pictures) {
    HttpDownloader::_tTaskState state;
    m_downloads->getTaskState(entry.second.url, state);
    if (state.state == HttpDownloader::TS_FAILED)
      entry.second.state = -1;
    else if (state.state == HttpDownloader::TS_FINISHED)
      entry.second.state = 1;
  }
}

void CShop::deliverPictures() {
  for (auto it = m_pictures.begin(); it != m_pictures.end();) {
    tShopPicture& picture = it->second;
    // State 0 means the outcome is not known yet, so the entry waits for a later call. Failed and
    // finished entries both leave the map below.
    if (picture.state == 0) {
      ++it;
      continue;
    }
    // The file is tested again just before use. The entry is dropped even when the file is gone or
    // its window does not exist, so a picture is offered once per fetch.
    if (picture.state == 1 && m_gui && checkFile(picture.path, "")) {
      switch (picture.kind) {
        case 0:
          if (IGuiShop* shop = m_gui->getShop()) shop->setItemImage(it->first, picture.path);
          break;
        case 1:
          if (IGuiPack* pack = m_gui->getPack()) pack->setItemImage(it->first, picture.path);
          break;
        case 2:
        case 3:
          if (IGuiGifts* gifts = m_gui->getGifts()) gifts->setGiftImage(it->first, picture.path);
          if (IGuiGiveGifts* give = m_gui->getGiveGifts()) give->setGiftImage(it->first, picture.path);
          break;
        case 4:
          if (IGuiStampBox* stamps = m_gui->getStampBox()) stamps->setItemImage(it->first, picture.path);
          break;
        default: break;
      }
    }
    // The download manager keeps a URL until it is removed; a later fetch must start anew.
    if (m_downloads) m_downloads->removeTask(picture.url);
    // erase returns the next position, which is why the loop header does not advance the iterator
    // itself.
    it = m_pictures.erase(it);
  }
}
