/*
 * Carries out the commands of a tool that composes a stage and its singer: choice of stage,
 * avatar, parts, decorations and action. CToolsConfig keeps these choices in memory, read from an
 * XML file and checked against the avatar's resources; CToolsMgr turns a command into a change
 * there and then rebuilds the scene from the current record. The file is changed only by the
 * "save" command, apart from the default one written when it is missing. While the tool is active,
 * the stage render target is bound over a GUI window and the login panel is hidden.
 */
#include "vela_world/ToolsMgr.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include <CEGUI/CEGUI.h>
#include <tinyxml.h>

#include "SceneLog.h"
#include "basekit/XmlText.h"
#include "stagecore/CeguiCompat.h"
#include "vela_world/Actor.h"
#include "vela_world/ActorMgr.h"
#include "vela_world/CameraMgr.h"
#include "vela_world/IToolsHost.h"
#include "vela_world/ParticleMgr.h"
#include "vela_world/ResLoader.h"
#include "vela_world/Stage.h"
#include "vela_world/StageMgr.h"
#include "vela_world/StageRenderTarget.h"

namespace {

const char* const kFile = "toolsconfig.xml";

void logError(const std::string& text) { scene::log(1, ICommonLog::LC_LIGHTRED, text); }

// A missing element and a missing attribute both read as an empty string, so the reader needs no
// checks of its own.
std::string attribute(const TiXmlElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value ? value : "";
}

// Passes null on, so nested calls such as child(child(tools, "AvatarList"), "Avatar") need no test
// in between.
TiXmlElement* child(TiXmlNode* parent, const char* name) { return parent ? parent->FirstChildElement(name) : nullptr; }

// The ids of the first `name` child of the list and of every element after it.
std::vector<uint32_t> readIds(const TiXmlElement* list, const char* name) {
  std::vector<uint32_t> ids;
  for (const TiXmlElement* e = list ? list->FirstChildElement(name) : nullptr; e; e = e->NextSiblingElement())
    ids.push_back(CResLoader::parseId(e->Attribute("ID")));
  return ids;
}

// Replaces all children of the list. InsertEndChild() stores a copy, so the local element may go
// out of scope.
void writeIds(TiXmlElement* list, const char* name, const std::vector<uint32_t>& ids) {
  if (!list) return;
  list->Clear();
  for (uint32_t id : ids) {
    TiXmlElement e(name);
    e.SetAttribute("ID", std::to_string(id));
    list->InsertEndChild(e);
  }
}

void setAttribute(TiXmlElement* element, const char* name, const std::string& value) {
  if (element) element->SetAttribute(name, value);
}

std::string avatarElement(const char* name, const char* action, const std::vector<int>& parts,
                          const std::vector<int>& decorations) {
  std::string xml =
      std::string("<Avatar Name=\"") + name + "\">\n<Skin ID=\"1\"/>\n<Action Name=\"" + action + "\"/>\n<PartList>\n";
  for (int id : parts) xml += "<Part ID=\"" + std::to_string(id) + "\"/>\n";
  xml += "</PartList>\n<DecorationList>\n";
  for (int id : decorations) xml += "<Decoration ID=\"" + std::to_string(id) + "\"/>\n";
  return xml + "</DecorationList>\n</Avatar>\n";
}

}  // namespace

// ---- configuration

CToolsConfig::CToolsConfig(IToolsHost* host) : m_host(host) {}

CToolsConfig::~CToolsConfig() { _clear(); }

// The map owns its records, so pointers handed out by current() end here, and with them at every
// successful reload.
void CToolsConfig::_clear() {
  for (AvatarMap::value_type& entry : m_avatars) delete entry.second;
  m_avatars.clear();
}

std::string CToolsConfig::path() const { return CResLoader::joinPath(m_host->getToolsFolder(), kFile); }

std::string CToolsConfig::defaultDocument() {
  return "<Tools>\n<CurStage Name=\"stage0012\"/>\n<CurAvatar Name=\"xiawa\"/>\n<AvatarList Name=\"xiawa\">\n" +
         avatarElement("xiawa", "sing_slow_poor", {1, 5, 71, 72, 73, 74}, {1, 13, 16, 17, 18, 19}) +
         avatarElement("yadang", "prelude_slow", {1, 5, 67, 68, 69, 70}, {5}) + "</AvatarList>\n</Tools>\n";
}

// readFile() comes first because it sets m_avatar, by which refresh() looks up the resources.
bool CToolsConfig::load() {
  if (!readFile()) return false;
  refresh();
  m_stageNames = m_host->getResMgr()->getResStageMgr()->getStageNames();
  return true;
}

bool CToolsConfig::readFile() {
  const std::string file = path();
  // Opening the file serves only to see whether it exists. A missing one is written with the
  // defaults and then read like any other.
  if (std::FILE* f = std::fopen(file.c_str(), "rb"))
    std::fclose(f);
  else
    writeDefault();
  TiXmlDocument doc;
  if (!Co::loadXmlFile(file, doc)) {
    logError("CToolsConfig::readFile() cannot read " + file);
    return false;
  }
  // The old records go only after the new document has been parsed, so an unreadable file leaves
  // the previous configuration in place.
  _clear();
  TiXmlElement* tools = doc.FirstChildElement("Tools");
  m_stage = attribute(child(tools, "CurStage"), "Name");
  m_avatar = attribute(child(tools, "CurAvatar"), "Name");
  for (const TiXmlElement* e = child(child(tools, "AvatarList"), "Avatar"); e; e = e->NextSiblingElement()) {
    _tToolsAvatar* record = new _tToolsAvatar();
    record->name = attribute(e, "Name");
    record->skin = attribute(e->FirstChildElement("Skin"), "ID");
    record->action = attribute(e->FirstChildElement("Action"), "Name");
    record->parts = readIds(e->FirstChildElement("PartList"), "Part");
    record->decorations = readIds(e->FirstChildElement("DecorationList"), "Decoration");
    // For a new name operator[] puts in a null, which makes the delete below do nothing.
    _tToolsAvatar*& slot = m_avatars[record->name];
    delete slot;  // a later element of the name wins
    slot = record;
  }
  return true;
}

void CToolsConfig::writeDefault() {
  // Append mode creates the file if needed but never cuts down one that is already there.
  std::FILE* f = std::fopen(path().c_str(), "ab");
  if (!f) {
    logError("CToolsConfig::writeDefault() cannot write " + path());
    return;
  }
  const std::string doc = defaultDocument();
  std::fwrite(doc.data(), 1, doc.size(), f);
  std::fclose(f);
}

// Loads the file again and edits that document, so elements and attributes this class does not
// know survive the save.
bool CToolsConfig::save() {
  const std::string file = path();
  TiXmlDocument doc;
  if (!Co::loadXmlFile(file, doc)) return false;
  TiXmlElement* tools = doc.FirstChildElement("Tools");
  setAttribute(child(tools, "CurStage"), "Name", m_stage);
  setAttribute(child(tools, "CurAvatar"), "Name", m_avatar);
  TiXmlElement* element = child(child(tools, "AvatarList"), "Avatar");
  // Records and elements are paired by position, not by name: the first record of the map
  // overwrites the first element, its Name included. The loop ends with the shorter of the two, so
  // elements are neither added nor removed.
  for (AvatarMap::const_iterator it = m_avatars.begin(); it != m_avatars.end() && element;
       ++it, element = element->NextSiblingElement()) {
    const _tToolsAvatar& record = *it->second;
    element->SetAttribute("Name", record.name);
    setAttribute(element->FirstChildElement("Skin"), "ID", record.skin);
    setAttribute(element->FirstChildElement("Action"), "Name", record.action);
    writeIds(element->FirstChildElement("PartList"), "Part", record.parts);
    writeIds(element->FirstChildElement("DecorationList"), "Decoration", record.decorations);
  }
  if (!doc.SaveFile(file.c_str())) {
    logError("CToolsConfig::save() cannot write " + file);
    return false;
  }
  return true;
}

// Fills the lookup tables for the current avatar. If it has no resource they stay empty, and
// setPart(), addDecoration() and setAction() then refuse everything.
void CToolsConfig::refresh() {
  m_units.clear();
  m_parts.clear();
  m_decorations.clear();
  boost::shared_ptr<CResAvatar> res = m_host->getResMgr()->getResAvatarMgr()->getResAvatar(m_avatar, true);
  if (!res) return;
  m_units = res->getPlayAnimUnitMap();
  m_parts = res->getPartMap();
  m_decorations = res->getDecorationMap();
}

// Null when the current avatar's name has no record, as with a CurAvatar that is not in the list.
// The record stays the map's property.
_tToolsAvatar* CToolsConfig::current() const {
  AvatarMap::const_iterator it = m_avatars.find(m_avatar);
  return it == m_avatars.end() ? nullptr : it->second;
}

bool CToolsConfig::selectAvatar(const std::string& name) {
  if (!m_avatars.count(name)) return false;
  m_avatar = name;
  // The tables still describe the previous avatar, and ids and actions are checked against them.
  refresh();
  return true;
}

// Puts the part in place of the first worn one of the same kind. If part 1 is a body and parts 2
// and 3 are hair, setting 3 on {1, 2} passes over 1 and gives {1, 3}. An id the avatar does not
// have is refused.
bool CToolsConfig::setPart(uint32_t id) {
  _tToolsAvatar* record = current();
  CResAvatar::PartMap::const_iterator part = m_parts.find(id);
  if (!record || part == m_parts.end() || !part->second) return false;
  for (uint32_t& worn : record->parts) {
    CResAvatar::PartMap::const_iterator old = m_parts.find(worn);
    if (old != m_parts.end() && old->second && old->second->part == part->second->part) {
      worn = id;
      break;
    }
  }
  return true;
}

// Duplicates are accepted: an id added twice stands in the list twice, and removeDecoration()
// takes out one of them at a time.
bool CToolsConfig::addDecoration(uint32_t id) {
  _tToolsAvatar* record = current();
  if (!record || !m_decorations.count(id)) return false;
  record->decorations.push_back(id);
  return true;
}

bool CToolsConfig::setAction(const std::string& type) {
  _tToolsAvatar* record = current();
  if (!record || !m_units.count(type)) return false;
  record->action = type;
  return true;
}

bool CToolsConfig::hasStage(const std::string& name) const {
  return std::find(m_stageNames.begin(), m_stageNames.end(), name) != m_stageNames.end();
}

bool CToolsConfig::hasDecoration(uint32_t id) const {
  const _tToolsAvatar* record = current();
  return record && std::find(record->decorations.begin(), record->decorations.end(), id) != record->decorations.end();
}

void CToolsConfig::removeDecoration(_tToolsAvatar* record, uint32_t id) {
  if (!record) return;
  std::vector<uint32_t>::iterator it = std::find(record->decorations.begin(), record->decorations.end(), id);
  if (it != record->decorations.end()) record->decorations.erase(it);
}

// ---- tool

CToolsMgr::CToolsMgr(IToolsHost* host)
    : m_config(new CToolsConfig(host)), m_host(host), m_loaded(false), m_active(false) {}

// deactivate() works through m_host, which therefore has to outlive this object.
CToolsMgr::~CToolsMgr() {
  deactivate();
  delete m_config;
}

// A failed load leaves m_loaded as it was, so after a failed first load the next command tries
// again.
void CToolsMgr::_load() {
  if (m_config->load()) m_loaded = true;
}

void CToolsMgr::execCommand(const std::vector<std::string>& words) {
  if (words.size() == 2) {
    if (words[1] == "tools") {
      _load();
      if (m_config->current()) applyCurrent();
      activate();
    } else if (words[1] == "save") {
      m_config->save();
    }
  }
  // Whatever the first command is, the configuration is loaded and the view bound before a
  // three-word command is carried out, so its change meets filled tables.
  if (!m_loaded) {
    _load();
    activate();
  }
  if (words.size() != 3) return;
  const std::string& command = words[1];
  const std::string& argument = words[2];
  // Each editing command below rebuilds the scene only if the configuration accepted the change; a
  // refused argument has no effect and gives no message here. Accepted changes stay in memory
  // until "save".
  if (command == "stage") {
    if (m_config->hasStage(argument)) {
      m_config->setCurrentStage(argument);
      applyCurrent();
    }
  } else if (command == "part") {
    if (m_config->setPart(CResLoader::parseId(argument.c_str()))) applyCurrent();
  } else if (command == "avatar") {
    if (m_config->selectAvatar(argument)) applyCurrent();
  } else if (command == "action") {
    if (m_config->setAction(argument)) applyCurrent();
  } else if (command == "decoration_add") {
    if (m_config->addDecoration(CResLoader::parseId(argument.c_str()))) applyCurrent();
  } else if (command == "decoration_remove") {
    const uint32_t id = CResLoader::parseId(argument.c_str());
    if (m_config->hasDecoration(id)) {
      m_config->removeDecoration(m_config->current(), id);
      applyCurrent();
    }
  } else if (command == "fire_event") {
    m_host->getParticleMgr()->fireEvent(argument);
  } else if (command == "delete") {
    _delete(argument);
  } else if (command == "add") {
    _add(argument);
  }
}

// Rebuilds the stage and the singer as a whole, even when a single part has changed. Without a
// current record nothing happens.
void CToolsMgr::applyCurrent() {
  const _tToolsAvatar* record = m_config->current();
  if (!record) return;
  loadStage(m_config->getCurrentStage(), m_config->getCurrentAvatar(), record->action, record->parts,
            record->decorations);
}

// Its callers come here right after playAction(). It works on the current actor, so that one must
// have been set before.
void CToolsMgr::_restartController() {
  CActor* actor = m_host->getActorMgr()->getCurrentActor();
  if (!actor || !m_host->showsActor()) return;
  CActorState* controller = actor->getController();
  if (controller->getMode() != 2) controller->halt();
  controller->run();
  controller->resetWayPath();
}

void CToolsMgr::_switchCameras() {
  if (m_host->getCameraMgr()->isRunning()) m_host->getCameraMgr()->switchMode();
}

void CToolsMgr::loadStage(const std::string& stage, const std::string& avatar, const std::string& unit,
                          const std::vector<uint32_t>& parts, const std::vector<uint32_t>& decorations) {
  m_host->getStageMgr()->loadStage(stage);
  CActorMgr* actors = m_host->getActorMgr();
  // The host lets go of its singer before the actors are destroyed; _delete() and _add() keep the
  // same order.
  m_host->forgetSinger();
  actors->destroyAllActors();
  CActor* actor = actors->createActor(avatar, parts, decorations);
  // Set before _restartController(), which asks the manager for the current actor. If no actor
  // could be made, playing the action is skipped and the stage still starts.
  actors->setCurrentActor(actor);
  actors->startActors();
  if (CStage* current = m_host->getStageMgr()->getStage()) current->start();
  if (actor) actor->playAction(unit);
  _restartController();
  // The cameras start last, when the stage and the actor are in place.
  m_host->getCameraMgr()->start();
}

void CToolsMgr::_delete(const std::string& what) {
  if (what == "wutai") {
    m_host->getStageMgr()->destroyStage();
  } else if (what == "avatar") {
    m_host->forgetSinger();
    m_host->getActorMgr()->destroyAllActors();
    _switchCameras();
  } else if (what == "action") {
    // Only the controller is halted. The action stays in the record, so adding "action" plays it
    // again.
    CActor* actor = m_host->getActorMgr()->getCurrentActor();
    if (actor && m_host->showsActor() && actor->getController()->getMode() != 2) actor->getController()->halt();
  }
}

// The counterpart of _delete(): it brings back one piece from the configuration. The stage needs
// no avatar record, the other two do.
void CToolsMgr::_add(const std::string& what) {
  const _tToolsAvatar* record = m_config->current();
  if (what == "wutai") {
    m_host->getStageMgr()->loadStage(m_config->getCurrentStage());
  } else if (what == "avatar") {
    if (!record) return;
    CActorMgr* actors = m_host->getActorMgr();
    m_host->forgetSinger();
    // Clearing first means that adding the avatar twice still leaves one actor.
    actors->destroyAllActors();
    actors->setCurrentActor(actors->createActor(m_config->getCurrentAvatar(), record->parts, record->decorations));
    // Unlike loadStage(), this plays no action; that takes a separate add of "action".
    _switchCameras();
  } else if (what == "action") {
    CActor* actor = m_host->getActorMgr()->getCurrentActor();
    if (!actor || !record) return;
    actor->playAction(record->action);
    _restartController();
  }
}

void CToolsMgr::activate() {
  // Every "tools" command comes through here, and only the first one may bind and hide the panel
  // until deactivate() has run.
  if (m_active) return;
  m_host->getStageRenderTarget()->bind("FrameLogin");
  CEGUI::Window* panel =
      CEGUI::System::getSingletonPtr() ? Ci::CeguiCompat::findWindow(CEGUI::String("FormLoginPanel")) : nullptr;
  if (panel)
    panel->hide();
  else
    logError("CToolsMgr::activate() no GUI window FormLoginPanel");
  m_active = true;
}

// Gives back what activate() took. The GUI is tested again, since it may already be gone when the
// destructor calls this.
void CToolsMgr::deactivate() {
  if (!m_active) return;
  m_host->getStageRenderTarget()->unbind();
  CEGUI::Window* panel =
      CEGUI::System::getSingletonPtr() ? Ci::CeguiCompat::findWindow(CEGUI::String("FormLoginPanel")) : nullptr;
  if (panel) panel->show();
  m_active = false;
}
