// Avatar descriptions: the records of one avatar.
#include "scene/SceneResource.h"

namespace {

// For maps that own their records; clearing afterwards leaves no dangling pointers behind.
template <typename Map>
void deleteValues(Map& map) {
  for (typename Map::iterator it = map.begin(); it != map.end(); ++it) delete it->second;
  map.clear();
}

// The map takes ownership, and the newcomer wins over a record of the same id. Adding the very
// same pointer again must not delete it, hence the comparison. The record must not be null.
template <typename Map, typename Record>
void replaceById(Map& map, Record* record) {
  typename Map::iterator it = map.find(record->id);
  if (it == map.end()) {
    map[record->id] = record;
  } else if (it->second != record) {
    delete it->second;
    it->second = record;
  }
}

template <typename Map>
const typename Map::mapped_type findValue(const Map& map, const typename Map::key_type& key) {
  typename Map::const_iterator it = map.find(key);
  return it == map.end() ? nullptr : it->second;
}

}  // namespace

CResAvatar::CResAvatar() : m_basicSkin(0) {}

// The play units are owned on two levels, the unit and the entries in it, so the entries are
// deleted first.
CResAvatar::~CResAvatar() {
  deleteValues(m_parts);
  deleteValues(m_skins);
  deleteValues(m_decals);
  deleteValues(m_decorations);
  deleteValues(m_anims);
  for (PlayAnimUnitMap::iterator it = m_playAnimUnits.begin(); it != m_playAnimUnits.end(); ++it) {
    for (PlayAnimUnit* unit : it->second) {
      for (_tPlayAnimInfo* info : *unit) delete info;
      delete unit;
    }
  }
  m_playAnimUnits.clear();
}

const _tAvatarPart* CResAvatar::getPart(uint32_t id) const { return findValue(m_parts, id); }
const _tAvatarSkin* CResAvatar::getSkin(uint32_t id) const { return findValue(m_skins, id); }
const _tAvatarDecal* CResAvatar::getDecal(uint32_t id) const { return findValue(m_decals, id); }
const _tAvatarDecoration* CResAvatar::getDecoration(uint32_t id) const { return findValue(m_decorations, id); }
const _tAnimInfo* CResAvatar::getAnimInfo(const std::string& name) const { return findValue(m_anims, name); }

// Points into this object: valid as long as the avatar description lives, so callers keep their
// shared pointer meanwhile.
const CResAvatar::PlayAnimUnitList* CResAvatar::getPlayAnimUnitList(const std::string& type) const {
  PlayAnimUnitMap::const_iterator it = m_playAnimUnits.find(type);
  return it == m_playAnimUnits.end() ? nullptr : &it->second;
}

std::string CResAvatar::getPartNameById(uint32_t id) const {
  const _tAvatarPart* part = getPart(id);
  return part ? part->part : std::string();
}

void CResAvatar::_addPart(_tAvatarPart* part) { replaceById(m_parts, part); }
void CResAvatar::_addSkin(_tAvatarSkin* skin) { replaceById(m_skins, skin); }
void CResAvatar::_addDecal(_tAvatarDecal* decal) { replaceById(m_decals, decal); }
void CResAvatar::_addDecoration(_tAvatarDecoration* decoration) { replaceById(m_decorations, decoration); }

// Here the first record of a name wins, unlike the id maps, and the newcomer is deleted. The
// caller must not touch its pointer after this call.
void CResAvatar::_addAnimInfo(_tAnimInfo* anim) {
  if (!m_anims.insert(std::make_pair(anim->name, anim)).second) delete anim;
}

// Units of one type are kept in the order they were added, and the paper doll plays the first.
void CResAvatar::_addPlayAnimUnit(const std::string& type, PlayAnimUnit* unit) {
  m_playAnimUnits[type].push_back(unit);
}
