#pragma once
// The scene editing tool: console commands that pick a stage, an avatar, its parts,
// decorations and action, shown on the login screen and kept in "toolsconfig.xml".
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scene/SceneResource.h"

class IToolsHost;

struct _tToolsAvatar {
  std::string skin;  // written back unchanged
  std::string name;
  std::string action;
  std::vector<uint32_t> parts;
  std::vector<uint32_t> decorations;
};

class CToolsConfig {
 public:
  typedef std::map<std::string, _tToolsAvatar*> AvatarMap;

  explicit CToolsConfig(IToolsHost* host);
  ~CToolsConfig();
  CToolsConfig(const CToolsConfig&) = delete;
  CToolsConfig& operator=(const CToolsConfig&) = delete;

  // readFile, then the current avatar's tables and the stage names.
  bool load();
  // Writes the default document when the file cannot be opened; false when it does not parse.
  bool readFile();
  void writeDefault();
  // The selection into the file as it is; false (nothing written) when it does not load.
  bool save();
  void refresh();

  bool selectAvatar(const std::string& name);
  bool setPart(uint32_t id);
  bool addDecoration(uint32_t id);
  bool setAction(const std::string& type);
  bool hasStage(const std::string& name) const;
  bool hasDecoration(uint32_t id) const;
  void removeDecoration(_tToolsAvatar* record, uint32_t id);

  // The current avatar's record, or null.
  _tToolsAvatar* current() const;
  std::string path() const;
  const std::string& getCurrentStage() const { return m_stage; }
  void setCurrentStage(const std::string& name) { m_stage = name; }
  const std::string& getCurrentAvatar() const { return m_avatar; }
  const AvatarMap& getAvatars() const { return m_avatars; }
  const std::vector<std::string>& getStageNames() const { return m_stageNames; }

  // The default document, as written.
  static std::string defaultDocument();

 private:
  void _clear();

  IToolsHost* m_host;
  std::string m_stage;
  std::string m_avatar;
  AvatarMap m_avatars;
  std::vector<std::string> m_stageNames;
  CResAvatar::PlayAnimUnitMap m_units;
  CResAvatar::PartMap m_parts;
  CResAvatar::DecorationMap m_decorations;
};

class CToolsMgr {
 public:
  explicit CToolsMgr(IToolsHost* host);
  // Gives the login screen back, then deletes the configuration.
  virtual ~CToolsMgr();
  CToolsMgr(const CToolsMgr&) = delete;
  CToolsMgr& operator=(const CToolsMgr&) = delete;

  // A stage with one dressed actor playing the unit type, the cameras started.
  virtual void loadStage(const std::string& stage, const std::string& avatar, const std::string& unit,
                         const std::vector<uint32_t>& parts, const std::vector<uint32_t>& decorations);

  // Word 1 is the command, word 2 its argument; word 0 is not read.
  void execCommand(const std::vector<std::string>& words);
  void applyCurrent();
  void activate();
  void deactivate();

  CToolsConfig* getConfig() const { return m_config; }
  bool isLoaded() const { return m_loaded; }
  bool isActive() const { return m_active; }

 private:
  void _load();
  // The commands "delete" and "add".
  void _delete(const std::string& what);
  void _add(const std::string& what);
  // The singer's controller stopped when it runs, then run again from its queue.
  void _restartController();
  // Switches the camera mode while the cameras run.
  void _switchCameras();

  CToolsConfig* m_config;
  IToolsHost* m_host;
  bool m_loaded;
  bool m_active;
};
