// The resource store: its members and the order of the readers.
#include "scene/SceneResource.h"

#include "vela_world/ResLoader.h"

// Creates the loader and the stores it fills, then runs the readers through load() in a set order.
// _clear() empties the stores but keeps them, so load() can run again.
CResMgr::CResMgr(CScene* scene)
    : m_scene(scene),
      m_loader(new CResLoader()),
      m_avatarMgr(new CResAvatarMgr(m_loader.get())),
      m_stageMgr(new CResStageMgr()),
      m_camera(new CResCamera()),
      m_itemGift(new CResItemGift()) {
  m_loader->setResMgr(this);
}

CResMgr::~CResMgr() {
  m_itemGift.reset();
  m_camera.reset();
  m_stageMgr.reset();
  m_avatarMgr.reset();
  // The avatar store was built with a raw pointer to the loader, so the loader goes last.
  m_loader.reset();
}

bool CResMgr::load() {
  m_loader->_loadAvatarConfig();
  m_loader->_loadAnimModules();
  m_loader->_loadStageConfig();
  m_loader->_loadStages();
  m_loader->_loadCameraConfig();
  m_loader->_loadItemGift();
  return true;
}

void CResMgr::_clear() {
  m_avatarMgr->_clear();
  m_stageMgr->_clear();
  m_camera->_clear();
  m_itemGift->_clear();
}
