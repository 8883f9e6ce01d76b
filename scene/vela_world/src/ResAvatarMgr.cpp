// The avatar store: descriptions by name, read by the loader on demand.
#include "scene/SceneResource.h"
#include "vela_world/ResLoader.h"

CResAvatarMgr::CResAvatarMgr(CResLoader* loader) : m_loader(loader) {}

CResAvatarMgr::~CResAvatarMgr() {}

// With load set, an unknown name is read from the files, and the loader stores the result here
// itself. A failed load is not remembered, so the next request searches the files again.
boost::shared_ptr<CResAvatar> CResAvatarMgr::getResAvatar(const std::string& name, bool load) {
  std::map<std::string, boost::shared_ptr<CResAvatar>>::const_iterator it = m_avatars.find(name);
  if (it != m_avatars.end()) return it->second;
  boost::shared_ptr<CResAvatar> avatar;
  if (load && m_loader) m_loader->_loadAvatar(name, avatar);
  return avatar;
}

// Drops the store's reference only; holders of the shared pointer keep their description. Unknown
// names also return true.
bool CResAvatarMgr::destroyAvatar(const std::string& name) {
  m_avatars.erase(name);
  return true;
}

boost::shared_ptr<CResAvatar> CResAvatarMgr::_createResAvatar() const {
  return boost::shared_ptr<CResAvatar>(new CResAvatar());
}

void CResAvatarMgr::_addResAvatar(const std::string& name, const boost::shared_ptr<CResAvatar>& avatar) {
  m_avatars[name] = avatar;
}

// Part names and bone aliases go too, so the avatar configuration has to be read again afterwards.
void CResAvatarMgr::_clear() {
  m_avatars.clear();
  m_partNames.clear();
  m_boneAliases.clear();
}
