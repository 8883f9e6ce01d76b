#pragma once
// The scene's resource store: what the scene configuration files describe, read once
// when the scene is created. The main program reads the avatar descriptions. Used on the
// main thread; the getters hand out the store's own records (null for an unknown id),
// valid while the scene lives.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/scoped_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include "base/VelaExport.h"
#include "scene/SceneTypes.h"

class CScene;
class CResLoader;
class CResAvatarMgr;
class CResStageMgr;
class CResCamera;
class CResItemGift;

// One avatar model; owns every record it holds.
class VELA_WORLD_API CResAvatar {
 public:
  typedef std::vector<_tPlayAnimInfo*> PlayAnimUnit;
  typedef std::vector<PlayAnimUnit*> PlayAnimUnitList;
  typedef std::map<uint32_t, _tAvatarPart*> PartMap;
  typedef std::map<uint32_t, _tAvatarSkin*> SkinMap;
  typedef std::map<uint32_t, _tAvatarDecal*> DecalMap;
  typedef std::map<uint32_t, _tAvatarDecoration*> DecorationMap;
  typedef std::map<std::string, _tAnimInfo*> AnimInfoMap;
  typedef std::map<std::string, PlayAnimUnitList> PlayAnimUnitMap;

  CResAvatar();
  ~CResAvatar();
  CResAvatar(const CResAvatar&) = delete;
  CResAvatar& operator=(const CResAvatar&) = delete;

  const _tAvatarPart* getPart(uint32_t id) const;
  const _tAvatarSkin* getSkin(uint32_t id) const;
  const _tAvatarDecal* getDecal(uint32_t id) const;
  const _tAvatarDecoration* getDecoration(uint32_t id) const;
  const _tAnimInfo* getAnimInfo(const std::string& name) const;
  const PlayAnimUnitList* getPlayAnimUnitList(const std::string& type) const;
  // The body slot of a part; empty when the avatar has no such part.
  std::string getPartNameById(uint32_t id) const;

  uint32_t getBasicSkinId() const { return m_basicSkin; }
  const std::vector<uint32_t>& getBasicPartList() const { return m_basicParts; }
  const PartMap& getPartMap() const { return m_parts; }
  const SkinMap& getSkinMap() const { return m_skins; }
  const DecorationMap& getDecorationMap() const { return m_decorations; }
  const AnimInfoMap& getAnimInfoMap() const { return m_anims; }
  const PlayAnimUnitMap& getPlayAnimUnitMap() const { return m_playAnimUnits; }

  std::string name;
  std::string sex;

 private:
  friend class CResLoader;

  void _setBasicSkin(uint32_t id) { m_basicSkin = id; }
  void _addBasicPart(uint32_t id) { m_basicParts.push_back(id); }
  _tAvatarPart* _createPart() const { return new _tAvatarPart(); }
  _tAvatarSkin* _createSkin() const { return new _tAvatarSkin(); }
  _tAvatarDecal* _createDecal() const { return new _tAvatarDecal(); }
  _tAvatarDecoration* _createDecoration() const { return new _tAvatarDecoration(); }
  _tAnimInfo* _createAnimInfo() const { return new _tAnimInfo(); }
  _tPlayAnimInfo* _createPlayAnimInfo() const { return new _tPlayAnimInfo(); }
  PlayAnimUnit* _createPlayAnimInfoUnit() const { return new PlayAnimUnit(); }
  // The add operations take ownership.
  void _addPart(_tAvatarPart* part);
  void _addSkin(_tAvatarSkin* skin);
  void _addDecal(_tAvatarDecal* decal);
  void _addDecoration(_tAvatarDecoration* decoration);
  // Keeps the first animation of a name; a later one is freed.
  void _addAnimInfo(_tAnimInfo* anim);
  void _addPlayAnimUnit(const std::string& type, PlayAnimUnit* unit);

  std::vector<uint32_t> m_basicParts;
  uint32_t m_basicSkin;
  PartMap m_parts;
  SkinMap m_skins;
  DecalMap m_decals;
  DecorationMap m_decorations;
  AnimInfoMap m_anims;
  PlayAnimUnitMap m_playAnimUnits;
};

// Avatars by name, read on first request, and the body slots and bone aliases.
class VELA_WORLD_API CResAvatarMgr {
 public:
  explicit CResAvatarMgr(CResLoader* loader);
  ~CResAvatarMgr();
  CResAvatarMgr(const CResAvatarMgr&) = delete;
  CResAvatarMgr& operator=(const CResAvatarMgr&) = delete;

  // The avatar of that name; with load true an avatar not yet read is read now.
  // Empty when no avatar file holds the name (nothing is remembered then).
  boost::shared_ptr<CResAvatar> getResAvatar(const std::string& name, bool load);
  // Forgets the avatar; holders of its pointer keep it. Always true.
  bool destroyAvatar(const std::string& name);

  const std::vector<std::string>& getAvatarPartList() const { return m_partNames; }
  const std::map<std::string, std::string>& getAvatarBonealiasMap() const { return m_boneAliases; }

 private:
  friend class CResLoader;
  friend class CResMgr;

  void _addAvatarPart(const std::string& name) { m_partNames.push_back(name); }
  void _addAvatarBonealias(const std::string& name, const std::string& bone) { m_boneAliases[name] = bone; }
  boost::shared_ptr<CResAvatar> _createResAvatar() const;
  void _addResAvatar(const std::string& name, const boost::shared_ptr<CResAvatar>& avatar);
  // Empties the store before the configuration is read again.
  void _clear();

  std::map<std::string, boost::shared_ptr<CResAvatar>> m_avatars;
  std::vector<std::string> m_partNames;
  std::map<std::string, std::string> m_boneAliases;
  CResLoader* m_loader;
};

// One stage, read from one stage file; owns every record it holds. Texts are GBK.
class VELA_WORLD_API CResStage {
 public:
  CResStage();
  ~CResStage();
  CResStage(const CResStage&) = delete;
  CResStage& operator=(const CResStage&) = delete;

  std::string name;  // key of the stage map
  std::string nameMore;
  int32_t id;
  std::string imgName;
  _tSceneStageInfo info;
  std::vector<std::string> meshes;
  std::vector<std::string> mirrorMeshes;
  std::vector<_tParticleUniverseCfg*> particles;
  _tWaypointCfg wayPoints;
  Ogre::ColourValue ambient;  // black without a light module
  std::vector<_tLightInfo*> lights;
  _tGlowCfg* glow;  // null without a glow module
};

// Stages by name and the stage list in reading order.
class VELA_WORLD_API CResStageMgr {
 public:
  CResStageMgr();
  ~CResStageMgr();
  CResStageMgr(const CResStageMgr&) = delete;
  CResStageMgr& operator=(const CResStageMgr&) = delete;

  boost::shared_ptr<CResStage> getStage(const std::string& name) const;
  // The first entry of the stage list with that id, or null.
  const _tSceneStageInfo* getStageInfoById(int32_t id) const;
  const std::vector<_tSceneStageInfo>& stageList() const { return m_stageList; }
  // Every stage name, ascending by byte value.
  std::vector<std::string> getStageNames() const;

 private:
  friend class CResLoader;
  friend class CResMgr;

  boost::shared_ptr<CResStage> _createStage() const;
  // Stores the stage under its name (replacing one of that name) and lists its info.
  void _addStage(const boost::shared_ptr<CResStage>& stage);
  void _clearStages() { m_stages.clear(); }
  void _clear();

  std::map<std::string, boost::shared_ptr<CResStage>> m_stages;
  std::vector<_tSceneStageInfo> m_stageList;
};

// Gift effects by gift id.
class VELA_WORLD_API CResItemGift {
 public:
  CResItemGift();
  ~CResItemGift();
  CResItemGift(const CResItemGift&) = delete;
  CResItemGift& operator=(const CResItemGift&) = delete;

  const _tItemGift* getItemGift(uint32_t id) const;

 private:
  friend class CResLoader;
  friend class CResMgr;

  _tItemGift* _createItemGift() const { return new _tItemGift(); }
  // Takes ownership; replaces an earlier gift of the same id.
  void _addItemGift(_tItemGift* gift);
  void _clear();

  std::map<uint32_t, _tItemGift*> m_gifts;
};

// Stage camera descriptions in file order. Copies share the descriptions; the last
// holder frees them.
class VELA_WORLD_API CResCamera {
 public:
  CResCamera();
  ~CResCamera();
  CResCamera(const CResCamera&);
  CResCamera& operator=(const CResCamera&);

  unsigned int getCameraNum() const { return static_cast<unsigned int>(m_cameras.size()); }
  // Null for an index at or beyond getCameraNum().
  const _tCameraInfo* getCamera(unsigned int index) const;

 private:
  friend class CResLoader;
  friend class CResMgr;

  _tCameraInfo* _createCamera() const { return new _tCameraInfo(); }
  // Takes ownership.
  void _addCamera(_tCameraInfo* camera);
  void _clear() { m_cameras.clear(); }

  std::vector<boost::shared_ptr<_tCameraInfo>> m_cameras;
};

// The scene's store of everything the configuration files describe.
class VELA_WORLD_API CResMgr {
 public:
  explicit CResMgr(CScene* scene);
  ~CResMgr();
  CResMgr(const CResMgr&) = delete;
  CResMgr& operator=(const CResMgr&) = delete;

  // Runs the readers in their order; true whatever they found.
  bool load();

  const boost::scoped_ptr<CResLoader>& getResLoader() const { return m_loader; }
  const boost::scoped_ptr<CResAvatarMgr>& getResAvatarMgr() const { return m_avatarMgr; }
  const boost::scoped_ptr<CResStageMgr>& getResStageMgr() const { return m_stageMgr; }
  const boost::scoped_ptr<CResCamera>& getResCamera() const { return m_camera; }
  const boost::scoped_ptr<CResItemGift>& getResItemGift() const { return m_itemGift; }

 private:
  friend class CScene;

  // Empties every store before the files are read again.
  void _clear();

  CScene* m_scene;
  boost::scoped_ptr<CResLoader> m_loader;
  boost::scoped_ptr<CResAvatarMgr> m_avatarMgr;
  boost::scoped_ptr<CResStageMgr> m_stageMgr;
  boost::scoped_ptr<CResCamera> m_camera;
  boost::scoped_ptr<CResItemGift> m_itemGift;
};
