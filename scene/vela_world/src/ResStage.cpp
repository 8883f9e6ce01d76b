// Stage descriptions, gift effects and camera descriptions.
#include "scene/SceneResource.h"

// Keeps the parsed stages, gifts and cameras for lookup after loading. Stages sit in a map by
// name, with a second list that holds copies of their info; gifts sit in a map by id that owns raw
// pointers; cameras keep the order in which they were added. A lookup that finds nothing returns
// null.
CResStage::CResStage() : id(0), ambient(0, 0, 0, 1), glow(nullptr) {}

CResStage::~CResStage() {
  for (_tParticleUniverseCfg* p : particles) delete p;
  for (_tLightInfo* l : lights) delete l;
  for (std::map<int32_t, _tWaypoint*>::iterator it = wayPoints.points.begin(); it != wayPoints.points.end(); ++it)
    delete it->second;
  for (_tWayseg* s : wayPoints.segs) delete s;
  delete glow;
}

CResStageMgr::CResStageMgr() {}

CResStageMgr::~CResStageMgr() {}

boost::shared_ptr<CResStage> CResStageMgr::getStage(const std::string& name) const {
  std::map<std::string, boost::shared_ptr<CResStage>>::const_iterator it = m_stages.find(name);
  return it == m_stages.end() ? boost::shared_ptr<CResStage>() : it->second;
}

// Scans in load order, so the first of two equal ids wins. The pointer leads into m_stageList and
// dies when a stage is added or the list is cleared.
const _tSceneStageInfo* CResStageMgr::getStageInfoById(int32_t id) const {
  for (const _tSceneStageInfo& info : m_stageList)
    if (info.id == id) return &info;
  return nullptr;
}

std::vector<std::string> CResStageMgr::getStageNames() const {
  std::vector<std::string> names;
  for (std::map<std::string, boost::shared_ptr<CResStage>>::const_iterator it = m_stages.begin(); it != m_stages.end();
       ++it)
    names.push_back(it->first);
  return names;
}

boost::shared_ptr<CResStage> CResStageMgr::_createStage() const {
  return boost::shared_ptr<CResStage>(new CResStage());
}

void CResStageMgr::_addStage(const boost::shared_ptr<CResStage>& stage) {
  m_stages[stage->name] = stage;
  m_stageList.push_back(stage->info);
}

void CResStageMgr::_clear() {
  m_stages.clear();
  m_stageList.clear();
}

CResItemGift::CResItemGift() {}

CResItemGift::~CResItemGift() { _clear(); }

const _tItemGift* CResItemGift::getItemGift(uint32_t id) const {
  std::map<uint32_t, _tItemGift*>::const_iterator it = m_gifts.find(id);
  return it == m_gifts.end() ? nullptr : it->second;
}

// Takes ownership. A second gift with the same id deletes the first, so pointers from
// getItemGift() do not outlive a reload. Adding the same pointer twice changes nothing, which
// avoids deleting an object still in the map.
void CResItemGift::_addItemGift(_tItemGift* gift) {
  std::map<uint32_t, _tItemGift*>::iterator it = m_gifts.find(gift->id);
  if (it == m_gifts.end()) {
    m_gifts[gift->id] = gift;
  } else if (it->second != gift) {
    delete it->second;
    it->second = gift;
  }
}

void CResItemGift::_clear() {
  for (std::map<uint32_t, _tItemGift*>::iterator it = m_gifts.begin(); it != m_gifts.end(); ++it) delete it->second;
  m_gifts.clear();
}

CResCamera::CResCamera() {}
CResCamera::~CResCamera() {}
CResCamera::CResCamera(const CResCamera&) = default;
CResCamera& CResCamera::operator=(const CResCamera&) = default;

const _tCameraInfo* CResCamera::getCamera(unsigned int index) const {
  return index < m_cameras.size() ? m_cameras[index].get() : nullptr;
}

// Takes ownership of the camera. Its index for getCamera() is the number of cameras added before
// it.
void CResCamera::_addCamera(_tCameraInfo* camera) { m_cameras.push_back(boost::shared_ptr<_tCameraInfo>(camera)); }
