// The stage, camera and gift side of the configuration readers.
#include "XmlRead.h"
#include "basekit/CUtility.h"
#include "scene/SceneResource.h"
#include "vela_world/ResLoader.h"

namespace {

using scene::loadDocument;
using scene::readXyz;

// "r", "g" and "b" with alpha 1.
Ogre::ColourValue readRgb(const TiXmlElement* e, double& scratch) {
  Ogre::ColourValue c(0, 0, 0, 1);
  // TinyXML leaves scratch untouched when an attribute is missing, so that channel takes the last
  // number read: r="0.5" without g gives a green of 0.5 as well.
  e->QueryDoubleAttribute("r", &scratch);
  c.r = static_cast<float>(scratch);
  e->QueryDoubleAttribute("g", &scratch);
  c.g = static_cast<float>(scratch);
  e->QueryDoubleAttribute("b", &scratch);
  c.b = static_cast<float>(scratch);
  return c;
}

// Falls back to the number already in scratch when the child or its value is missing, so the
// result can depend on the calls made before it.
float readValue(const TiXmlElement* parent, const char* child, double& scratch) {
  if (const TiXmlElement* e = parent->FirstChildElement(child)) e->QueryDoubleAttribute("value", &scratch);
  return static_cast<float>(scratch);
}

void readMeshes(const TiXmlElement* module, std::vector<std::string>& out) {
  for (const TiXmlElement* e = module->FirstChildElement("Mesh"); e; e = e->NextSiblingElement("Mesh"))
    if (const char* name = e->Attribute("Name")) out.push_back(name);
}

void readWayPoints(const TiXmlElement* module, _tWaypointCfg& cfg) {
  int num = 0;  // shared by "Num" and "InitPoint"
  int begin = 0;
  int end = 0;
  double scratch = 0;
  if (const TiXmlElement* list = module->FirstChildElement("WayPointList"))
    for (const TiXmlElement* e = list->FirstChildElement("WayPoint"); e; e = e->NextSiblingElement("WayPoint")) {
      // Numbers are unique within a stage. Of two points with Num 3 the first stays in the map,
      // and the second is refused by insert() and freed below.
      _tWaypoint* point = new _tWaypoint();
      e->QueryIntAttribute("Num", &num);
      point->num = num;
      point->position = readXyz(e, scratch);
      if (!cfg.points.insert(std::make_pair(point->num, point)).second) delete point;
    }
  if (const TiXmlElement* list = module->FirstChildElement("WaySegList"))
    for (const TiXmlElement* e = list->FirstChildElement("WaySeg"); e; e = e->NextSiblingElement("WaySeg")) {
      _tWayseg* seg = new _tWayseg();
      e->QueryIntAttribute("InitPoint", &num);
      seg->initPoint = num;
      for (const TiXmlElement* s = e->FirstChildElement("Seg"); s; s = s->NextSiblingElement("Seg")) {
        s->QueryIntAttribute("Begin", &begin);
        s->QueryIntAttribute("End", &end);
        // Each link is stored in both directions: Begin 1 and End 2 give links[1] = {2} and
        // links[2] = {1}, so a walk can start from either end.
        seg->links[begin].push_back(end);
        seg->links[end].push_back(begin);
      }
      cfg.segs.push_back(seg);
    }
}

void readLights(const TiXmlElement* module, CResStage& stage) {
  double scratch = 0;
  // The ambient colour comes from the attributes of the LightModule element itself, not from a
  // child.
  stage.ambient = readRgb(module, scratch);
  for (const TiXmlElement* e = module->FirstChildElement("Light"); e; e = e->NextSiblingElement("Light")) {
    _tLightInfo* light = new _tLightInfo();
    if (const TiXmlElement* c = e->FirstChildElement("Diffuse")) light->diffuse = readRgb(c, scratch);
    if (const TiXmlElement* c = e->FirstChildElement("Specular")) light->specular = readRgb(c, scratch);
    if (const TiXmlElement* c = e->FirstChildElement("Dir")) light->direction = readXyz(c, scratch);
    stage.lights.push_back(light);
  }
}

void readParticles(const TiXmlElement* module, CResStage& stage) {
  double scratch = 0;
  for (const TiXmlElement* e = module->FirstChildElement("ParticleUniverse"); e;
       e = e->NextSiblingElement("ParticleUniverse")) {
    const char* file = e->Attribute("FileName");
    const TiXmlElement* pos = e->FirstChildElement("Position");
    const TiXmlElement* rot = e->FirstChildElement("Rotate");
    const TiXmlElement* events = e->FirstChildElement("EventList");
    // Checked before anything is allocated, so a skipped entry needs no cleanup. An EventList must
    // be present, but it may be empty.
    if (!file || !pos || !rot || !events) continue;
    _tParticleUniverseCfg* cfg = new _tParticleUniverseCfg();
    cfg->fileName = file;
    cfg->position = readXyz(pos, scratch);
    cfg->rotate = readXyz(rot, scratch);
    for (const TiXmlElement* ev = events->FirstChildElement("Event"); ev; ev = ev->NextSiblingElement("Event")) {
      const char* name = ev->Attribute("Event");
      const char* action = ev->Attribute("Action");
      // An event needs both its name and its action; one without either is dropped while the
      // effect itself stays.
      if (name && action) cfg->events.push_back(std::make_pair(std::string(name), std::string(action)));
    }
    // From here the stage owns the entry and deletes it in its destructor.
    stage.particles.push_back(cfg);
  }
}

}  // namespace

bool CResLoader::_loadStageConfig() {
  // Cleared before the file is opened, so after a failed read _loadStages() finds an empty list
  // instead of the files of an earlier load.
  m_stageFiles.clear();
  TiXmlDocument doc;
  if (!loadDocument(doc, joinPath(getConfigFolder(), "stageconfig.xml"))) return false;
  if (const TiXmlElement* top = doc.FirstChildElement("StageList"))
    for (const TiXmlElement* e = top->FirstChildElement("Stage"); e; e = e->NextSiblingElement("Stage"))
      if (const char* name = e->Attribute("Name")) m_stageFiles.push_back(name);
  return true;
}

// Builds one stage for each file listed by _loadStageConfig(), which must have run first. A file
// that cannot be read, or that lacks the Stage element or one of its three names, is skipped and
// the others still load; the result is true either way.
bool CResLoader::_loadStages() {
  CResStageMgr* stages = m_resMgr ? m_resMgr->getResStageMgr().get() : nullptr;
  if (!stages) return true;
  stages->_clearStages();
  const std::string folder = getConfigFolder();
  for (const std::string& file : m_stageFiles) {
    TiXmlDocument doc;
    if (!loadDocument(doc, joinPath(folder, file))) continue;
    const TiXmlElement* top = doc.FirstChildElement("Stage");
    if (!top) continue;
    const char* name = top->Attribute("Name");
    const char* nameMore = top->Attribute("NameMore");
    const char* imgName = top->Attribute("ImgName");
    if (!name || !nameMore || !imgName) continue;

    boost::shared_ptr<CResStage> stage = stages->_createStage();
    // The converted text becomes the key in the stage map, so getStage() has to be given the name
    // in this converted form, not as it stands in the XML.
    Co::CUtility::utf2mbc(name, stage->name);
    Co::CUtility::utf2mbc(nameMore, stage->nameMore);
    Co::CUtility::utf2mbc(imgName, stage->imgName);
    // Stays 0 when Id is missing or is not a number.
    int id = 0;
    top->QueryIntAttribute("Id", &id);
    stage->id = id;
    // info repeats the identity fields because the stage list keeps only this part, for callers
    // that need no meshes or lights.
    stage->info.id = id;
    stage->info.name = stage->name;
    stage->info.nameMore = stage->nameMore;
    stage->info.imgName = stage->imgName;

    if (const TiXmlElement* m = top->FirstChildElement("MeshModule")) readMeshes(m, stage->meshes);
    if (const TiXmlElement* m = top->FirstChildElement("MirrorModule")) readMeshes(m, stage->mirrorMeshes);
    if (const TiXmlElement* m = top->FirstChildElement("WayPointModule")) readWayPoints(m, stage->wayPoints);
    if (const TiXmlElement* m = top->FirstChildElement("LightModule")) readLights(m, *stage);
    if (const TiXmlElement* m = top->FirstChildElement("ParticleUniverseModule")) readParticles(m, *stage);
    // Without a GlowModule the pointer stays null from the constructor, and deleting null in the
    // destructor does nothing.
    if (const TiXmlElement* m = top->FirstChildElement("GlowModule")) {
      // One scratch serves all three values, so a missing one repeats the value before it: Bright
      // 1.5 without Sharp gives a sharp of 1.5. Without Bright, bright is 0.
      double scratch = 0;
      stage->glow = new _tGlowCfg();
      stage->glow->bright = readValue(m, "Bright", scratch);
      stage->glow->sharp = readValue(m, "Sharp", scratch);
      stage->glow->blur = readValue(m, "Blur", scratch);
    }
    // Comes last because the manager takes the name as its key and copies info at this moment;
    // later changes to stage->info would not reach the list.
    stages->_addStage(stage);
  }
  return true;
}

// Appends to the camera store without emptying it. CScene::create() calls CResMgr::_clear() first;
// a second load without that would list each camera twice. Returns false only when the file cannot
// be read.
bool CResLoader::_loadCameraConfig() {
  TiXmlDocument doc;
  if (!loadDocument(doc, joinPath(getConfigFolder(), "cameraconfig.xml"))) return false;
  CResCamera* cameras = m_resMgr ? m_resMgr->getResCamera().get() : nullptr;
  const TiXmlElement* top = doc.FirstChildElement("CameraCfg");
  if (!top || !cameras) return true;
  double scratch = 0;
  for (const TiXmlElement* e = top->FirstChildElement("Camera"); e; e = e->NextSiblingElement("Camera")) {
    const char* type = e->Attribute("Type");
    const char* priority = e->Attribute("Priority");
    // Type and Priority are tested before the camera is created, because until _addCamera()
    // nothing else would free it.
    if (!type || !priority) continue;
    _tCameraInfo* cam = cameras->_createCamera();
    cam->type = type;
    cam->priority = parseId(priority);
    if (const TiXmlElement* t = e->FirstChildElement("Time")) {
      t->QueryDoubleAttribute("l", &scratch);
      cam->time = static_cast<float>(scratch);
    }
    if (const TiXmlElement* c = e->FirstChildElement("Position")) cam->position = readXyz(c, scratch);
    if (const TiXmlElement* c = e->FirstChildElement("Lookat")) cam->lookat = readXyz(c, scratch);
    if (const TiXmlElement* c = e->FirstChildElement("Offset")) cam->offset = readXyz(c, scratch);
    if (const TiXmlElement* anim = e->FirstChildElement("Anim"))
      for (const TiXmlElement* k = anim->FirstChildElement("Keyfram"); k; k = k->NextSiblingElement("Keyfram")) {
        _tCameraKeyframe key;
        k->QueryDoubleAttribute("Time", &scratch);
        key.time = static_cast<float>(scratch);
        key.position = readXyz(k, scratch);
        // Keyframes keep the order of the file; they are not sorted by time here.
        cam->keyframes.push_back(key);
      }
    cameras->_addCamera(cam);
  }
  return true;
}

bool CResLoader::_loadItemGift() {
  TiXmlDocument doc;
  if (!loadDocument(doc, joinPath(getConfigFolder(), "item_gift.xml"))) return false;
  CResItemGift* gifts = m_resMgr ? m_resMgr->getResItemGift().get() : nullptr;
  const TiXmlElement* top = doc.FirstChildElement("GiftList");
  if (!top || !gifts) return true;
  double scratch = 0;
  for (const TiXmlElement* e = top->FirstChildElement("Gift"); e; e = e->NextSiblingElement("Gift")) {
    const char* id = e->Attribute("ID");
    if (!id) continue;
    _tItemGift* gift = gifts->_createItemGift();
    gift->id = parseId(id);
    // A gift holds a single effect. Each complete Effect element overwrites the one before it, so
    // the last complete one wins; incomplete ones leave the fields as they are.
    for (const TiXmlElement* fx = e->FirstChildElement("Effect"); fx; fx = fx->NextSiblingElement("Effect")) {
      const char* link = fx->Attribute("Link");
      const char* type = fx->Attribute("Type");
      const char* file = fx->Attribute("File");
      const TiXmlElement* pos = fx->FirstChildElement("Position");
      const TiXmlElement* rot = fx->FirstChildElement("Rotate");
      if (!link || !type || !file || !pos || !rot) continue;
      gift->link = link;
      gift->type = type;
      gift->file = file;
      gift->position = readXyz(pos, scratch);
      gift->rotate = readXyz(rot, scratch);
    }
    // Hands over ownership. The gift is stored even when no Effect was complete, and a repeated ID
    // replaces the earlier gift.
    gifts->_addItemGift(gift);
  }
  return true;
}
