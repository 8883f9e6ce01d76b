// The avatar side of the configuration readers and the reading conventions.
#include "vela_world/ResLoader.h"

#include <cctype>
#include <exception>
#include <limits>

#include <OgreResourceGroupManager.h>
#include <OgreSkeletonManager.h>
#include <OgreStringConverter.h>

#include "SceneLog.h"
#include "XmlRead.h"
#include "scene/SceneResource.h"

using scene::loadDocument;
using scene::readXyz;

// The readers that fill the store test m_resMgr and do without it while it is null.
CResLoader::CResLoader() : m_resMgr(nullptr) {}

CResLoader::~CResLoader() {}

// Joins with exactly one slash: "config" and "a\b.xml" give "config/a/b.xml", "config/" and
// "/a.xml" give "config/a.xml". An empty folder returns the name without a leading slash added.
// Only the name's backslashes are turned; the folder is taken as it is.
std::string CResLoader::joinPath(const std::string& folder, const std::string& name) {
  std::string rest = name;
  for (char& c : rest)
    if (c == '\\') c = '/';
  std::string path = folder;
  const bool folderSlash = !path.empty() && path.back() == '/';
  const bool nameSlash = !rest.empty() && rest[0] == '/';
  if (folderSlash && nameSlash)
    rest.erase(0, 1);
  else if (!folderSlash && !nameSlash && !path.empty())
    path += '/';
  return path + rest;
}

// Reads the leading decimal digits and stops at the first other character: " 12a" gives 12, while
// "-5", an empty text and null give 0.
uint32_t CResLoader::parseId(const char* text) {
  if (!text) return 0;
  while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<uint64_t>(*text - '0');
    // Clamped at every digit, so the next multiplication by ten still fits in 64 bits.
    // "4294967296" becomes 4294967295 instead of wrapping round to 0.
    if (value > std::numeric_limits<uint32_t>::max()) value = std::numeric_limits<uint32_t>::max();
  }
  return static_cast<uint32_t>(value);
}

// Commas, semicolons and blanks all separate, and runs of them count as one. Short input repeats
// its last number: "5" gives (5, 5, 5) and "1,2" gives (1, 2, 2). Numbers past the third are
// ignored, and empty or null text gives zero.
Ogre::Vector3 CResLoader::parseVector(const char* text) {
  std::vector<std::string> tokens;
  std::string current;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == ',' || *p == ';' || *p == ' ') {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current += *p;
    }
  }
  // The last number has no separator after it and would be lost without this.
  if (!current.empty()) tokens.push_back(current);
  if (tokens.empty()) return Ogre::Vector3::ZERO;
  while (tokens.size() < 3) tokens.push_back(tokens.back());
  return Ogre::Vector3(Ogre::StringConverter::parseReal(tokens[0]), Ogre::StringConverter::parseReal(tokens[1]),
                       Ogre::StringConverter::parseReal(tokens[2]));
}

// Reads the part names, the bone aliases and the three file lists. It has to run before
// _loadAvatar() and _loadAnimModules(), which walk those lists. False means the document could not
// be loaded; absent sections are accepted.
bool CResLoader::_loadAvatarConfig() {
  TiXmlDocument doc;
  if (!loadDocument(doc, joinPath(getConfigFolder(), "avatarconfig.xml"))) return false;
  const TiXmlElement* top = doc.FirstChildElement("AvatarConfig");
  CResAvatarMgr* avatars = m_resMgr ? m_resMgr->getResAvatarMgr().get() : nullptr;
  // Names and aliases need the avatar store, whereas the file lists below are filled even without
  // it.
  if (top && avatars) {
    if (const TiXmlElement* list = top->FirstChildElement("PartList"))
      for (const TiXmlElement* e = list->FirstChildElement("Part"); e; e = e->NextSiblingElement("Part"))
        if (const char* name = e->Attribute("Name")) avatars->_addAvatarPart(name);
    if (const TiXmlElement* list = top->FirstChildElement("LinkList"))
      for (const TiXmlElement* e = list->FirstChildElement("Link"); e; e = e->NextSiblingElement("Link")) {
        const char* name = e->Attribute("Name");
        const char* bone = e->Attribute("BoneName");
        // CPaperDoll::addDecoration() uses this table to turn a decoration's link into the bone it
        // checks for.
        if (name && bone) avatars->_addAvatarBonealias(name, bone);
      }
  }
  // Ties a list element and its item element to the member that receives the file names, so one
  // loop serves all three lists.
  struct FileList {
    const char* list;
    const char* item;
    std::vector<std::string>* files;
  } lists[] = {{"AvatarList", "Avatar", &m_avatarFiles},
               {"AvatarPartList", "AvatarPart", &m_avatarPartFiles},
               {"AnimList", "Anim", &m_animModuleFiles}};
  for (const FileList& l : lists) {
    // Cleared before the section is looked for, so a reload replaces the old names and a section
    // that is gone leaves an empty list.
    l.files->clear();
    const TiXmlElement* list = top ? top->FirstChildElement(l.list) : nullptr;
    if (!list) continue;
    for (const TiXmlElement* e = list->FirstChildElement(l.item); e; e = e->NextSiblingElement(l.item))
      if (const char* file = e->Attribute("FileName")) l.files->push_back(file);
  }
  return true;
}

// Used for the avatar's own file and for the separate part file. The second call adds to the
// first, and a part with an id already present replaces the earlier one.
void CResLoader::_readParts(const TiXmlElement* avatar, CResAvatar& res) {
  const TiXmlElement* list = avatar->FirstChildElement("PartList");
  if (!list) return;
  for (const TiXmlElement* e = list->FirstChildElement("Part"); e; e = e->NextSiblingElement("Part")) {
    const char* id = e->Attribute("ID");
    const char* file = e->Attribute("File");
    const char* part = e->Attribute("Part");
    // Tested before the record is created, so an incomplete entry leaves nothing to free.
    if (!id || !file || !part) continue;
    _tAvatarPart* rec = res._createPart();
    rec->id = parseId(id);
    rec->file = file;
    rec->part = part;
    res._addPart(rec);
  }
}

// Finds the avatar by the name inside the files, not by the file name, so files are opened in list
// order until one matches. It first builds the description, then merges the parts of the first
// matching part file. The result stays null if no avatar file matches.
void CResLoader::_loadAvatar(const std::string& name, boost::shared_ptr<CResAvatar>& result) {
  result.reset();
  CResAvatarMgr* avatars = m_resMgr ? m_resMgr->getResAvatarMgr().get() : nullptr;
  if (!avatars) return;
  const std::string folder = getConfigFolder();
  double scratch = 0;
  for (const std::string& file : m_avatarFiles) {
    TiXmlDocument doc;
    // A file that cannot be loaded is passed over, so one broken avatar does not block those
    // listed after it.
    if (!loadDocument(doc, joinPath(folder, file))) continue;
    const TiXmlElement* top = doc.FirstChildElement("Avatar");
    const char* topName = top ? top->Attribute("Name") : nullptr;
    if (!topName || name != topName) continue;

    boost::shared_ptr<CResAvatar> avatar = avatars->_createResAvatar();
    avatar->name = topName;
    if (const char* sex = top->Attribute("Sex")) avatar->sex = sex;
    if (const TiXmlElement* basic = top->FirstChildElement("BasicPart"))
      for (const TiXmlElement* e = basic->FirstChildElement("Part"); e; e = e->NextSiblingElement("Part"))
        if (const char* id = e->Attribute("ID")) avatar->_addBasicPart(parseId(id));
    if (const TiXmlElement* skin = top->FirstChildElement("BasicSkin"))
      if (const char* id = skin->Attribute("ID")) avatar->_setBasicSkin(parseId(id));
    if (const TiXmlElement* list = top->FirstChildElement("SkinList"))
      for (const TiXmlElement* e = list->FirstChildElement("OneSkin"); e; e = e->NextSiblingElement("OneSkin")) {
        const char* id = e->Attribute("ID");
        if (!id) continue;
        _tAvatarSkin* skin = avatar->_createSkin();
        skin->id = parseId(id);
        for (const TiXmlElement* s = e->FirstChildElement("Skin"); s; s = s->NextSiblingElement("Skin")) {
          const char* tex = s->Attribute("File");
          const char* part = s->Attribute("Part");
          // The pair holds the texture first and the part second.
          if (tex && part) skin->textures.push_back(std::make_pair(std::string(tex), std::string(part)));
        }
        // The avatar takes the skin over here, even if no texture entry was usable; a later skin
        // with the same id replaces it.
        avatar->_addSkin(skin);
      }
    _readParts(top, *avatar);
    if (const TiXmlElement* list = top->FirstChildElement("DecalList"))
      for (const TiXmlElement* e = list->FirstChildElement("Decal"); e; e = e->NextSiblingElement("Decal")) {
        const char* id = e->Attribute("ID");
        const char* type = e->Attribute("Type");
        const char* part = e->Attribute("Part");
        const char* tex = e->Attribute("File");
        // All four attributes are required; an entry lacking one is dropped as a whole.
        if (!id || !type || !part || !tex) continue;
        _tAvatarDecal* decal = avatar->_createDecal();
        decal->id = parseId(id);
        decal->type = type;
        decal->part = part;
        decal->file = tex;
        avatar->_addDecal(decal);
      }
    if (const TiXmlElement* list = top->FirstChildElement("DecorationList"))
      for (const TiXmlElement* e = list->FirstChildElement("Decoration"); e; e = e->NextSiblingElement("Decoration")) {
        const char* id = e->Attribute("ID");
        const char* link = e->Attribute("Link");
        const char* type = e->Attribute("FileType");
        const char* deco = e->Attribute("File");
        const TiXmlElement* pos = e->FirstChildElement("Position");
        const TiXmlElement* rot = e->FirstChildElement("Rotate");
        // A decoration also needs its Position and Rotate children, since both are read without a
        // further test below.
        if (!id || !link || !type || !deco || !pos || !rot) continue;
        _tAvatarDecoration* d = avatar->_createDecoration();
        d->id = parseId(id);
        d->link = link;
        d->fileType = type;
        d->file = deco;
        d->position = readXyz(pos, scratch);
        d->rotate = readXyz(rot, scratch);
        avatar->_addDecoration(d);
      }
    // Stored before the part file is read. That is sound because the store and result share one
    // object, so parts added below appear in both.
    avatars->_addResAvatar(avatar->name, avatar);
    result = avatar;
    break;
  }
  // Part files extend a description and cannot stand in for one.
  if (!result) return;

  for (const std::string& file : m_avatarPartFiles) {
    TiXmlDocument doc;
    if (!loadDocument(doc, joinPath(folder, file))) continue;
    const TiXmlElement* top = doc.FirstChildElement("Avatar");
    const char* topName = top ? top->Attribute("Name") : nullptr;
    if (!topName || name != topName) continue;
    result->name = topName;
    // The part file has the last word on the sex when it names one.
    if (const char* sex = top->Attribute("Sex")) result->sex = sex;
    _readParts(top, *result);
    break;
  }
}

// Attaches animations to the avatars they name, reading an avatar in if it is not yet in the
// store. Files that fail to load, have no name or refer to an unknown avatar are skipped, and the
// result is true in every case.
bool CResLoader::_loadAnimModules() {
  CResAvatarMgr* avatars = m_resMgr ? m_resMgr->getResAvatarMgr().get() : nullptr;
  if (!avatars) return true;
  const std::string folder = getConfigFolder();
  double scratch = 0;
  int num = 0;
  for (const std::string& file : m_animModuleFiles) {
    TiXmlDocument doc;
    if (!loadDocument(doc, joinPath(folder, file))) continue;
    const TiXmlElement* top = doc.FirstChildElement("AnimModule");
    const char* avatarName = top ? top->Attribute("Name") : nullptr;
    if (!avatarName) continue;
    // Several modules may name the same avatar. Their animations add up, and for a repeated
    // animation name the one read first stays.
    boost::shared_ptr<CResAvatar> avatar = avatars->getResAvatar(avatarName, true);
    if (!avatar) continue;

    if (const TiXmlElement* list = top->FirstChildElement("AnimList"))
      for (const TiXmlElement* e = list->FirstChildElement("Anim"); e; e = e->NextSiblingElement("Anim")) {
        const char* name = e->Attribute("Name");
        const char* skeleton = e->Attribute("File");
        const char* moveDir = e->Attribute("MoveDir");
        const char* actorDir = e->Attribute("ActorDir");
        // Length and MoveSpeed are not among the required attributes; the two directions are.
        if (!name || !skeleton || !moveDir || !actorDir) continue;
        _tAnimInfo* anim = avatar->_createAnimInfo();
        anim->name = name;
        anim->file = skeleton;
        e->QueryDoubleAttribute("Length", &scratch);
        anim->length = static_cast<float>(scratch);
        e->QueryDoubleAttribute("MoveSpeed", &scratch);
        anim->moveSpeed = static_cast<float>(scratch);
        // A single number here fills all three axes, as parseVector() repeats it.
        anim->moveDir = parseVector(moveDir);
        anim->actorDir = parseVector(actorDir);
        // The last use of anim: for a name already present the record is deleted inside this call.
        avatar->_addAnimInfo(anim);
      }

    // Each AnimCfg becomes one unit, an ordered run of animations, filed under its Type. Two
    // entries of the same Type give two units in that list rather than one longer unit.
    if (const TiXmlElement* list = top->FirstChildElement("AnimCfgList"))
      for (const TiXmlElement* cfg = list->FirstChildElement("AnimCfg"); cfg;
           cfg = cfg->NextSiblingElement("AnimCfg")) {
        const char* type = cfg->Attribute("Type");
        if (!type) continue;
        CResAvatar::PlayAnimUnit* unit = avatar->_createPlayAnimInfoUnit();
        for (const TiXmlElement* e = cfg->FirstChildElement("Anim"); e; e = e->NextSiblingElement("Anim")) {
          e->QueryIntAttribute("Num", &num);
          const char* name = e->Attribute("Name");
          if (!name) continue;
          _tPlayAnimInfo* info = avatar->_createPlayAnimInfo();
          // The name is not checked against the animations read above, so users have to expect
          // getAnimInfo() to find nothing for it.
          info->name = name;
          info->num = num;
          unit->push_back(info);
        }
        // A unit without usable entries is added as well, which is why CPaperDoll::playUnit()
        // tests for an empty one.
        avatar->_addPlayAnimUnit(type, unit);
      }
  }
  return true;
}

// Loads the skeleton through OGRE's manager from the default resource group. An absent manager and
// a raised exception both end at the log line below, so callers get false and no exception from a
// bad file.
bool CResLoader::loadSkeleton(const std::string& file) {
  try {
    Ogre::SkeletonManager* mgr = Ogre::SkeletonManager::getSingletonPtr();
    if (mgr) {
      mgr->load(file, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
      return true;
    }
  } catch (const std::exception&) {
  }
  scene::log(1, ICommonLog::LC_LIGHTRED, "CResLoader::loadSkeleton() cannot load the skeleton " + file);
  return false;
}
