#pragma once
// Plain records of the scene: what the scene configuration files describe.
// Shared with the main program, so their layout is fixed for both sides.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <OgreColourValue.h>
#include <OgreVector.h>

#include "base/VelaExport.h"

// One wearable part of an avatar.
struct VELA_WORLD_API _tAvatarPart {
  _tAvatarPart();
  ~_tAvatarPart();
  _tAvatarPart(const _tAvatarPart&);
  _tAvatarPart& operator=(const _tAvatarPart&);

  uint32_t id;
  std::string file;  // mesh file
  std::string part;  // body slot
};

// One selectable skin: texture replacements.
struct VELA_WORLD_API _tAvatarSkin {
  _tAvatarSkin();
  ~_tAvatarSkin();
  _tAvatarSkin(const _tAvatarSkin&);
  _tAvatarSkin& operator=(const _tAvatarSkin&);

  uint32_t id;
  std::vector<std::pair<std::string, std::string>> textures;  // (texture file, body slot)
};

struct VELA_WORLD_API _tAvatarDecal {
  _tAvatarDecal();
  ~_tAvatarDecal();
  _tAvatarDecal(const _tAvatarDecal&);
  _tAvatarDecal& operator=(const _tAvatarDecal&);

  uint32_t id;
  std::string type;
  std::string part;
  std::string file;
};

// An object hung on the avatar (held item, effect).
struct VELA_WORLD_API _tAvatarDecoration {
  _tAvatarDecoration();
  ~_tAvatarDecoration();
  _tAvatarDecoration(const _tAvatarDecoration&);
  _tAvatarDecoration& operator=(const _tAvatarDecoration&);

  uint32_t id;
  std::string link;      // bone or anchor
  std::string fileType;  // selects the decoration factory
  std::string file;
  Ogre::Vector3 position;
  Ogre::Vector3 rotate;
};

struct VELA_WORLD_API _tAnimInfo {
  _tAnimInfo();
  ~_tAnimInfo();
  _tAnimInfo(const _tAnimInfo&);
  _tAnimInfo& operator=(const _tAnimInfo&);

  std::string name;
  std::string file;  // skeleton animation file
  float length;
  float moveSpeed;
  Ogre::Vector3 moveDir;
  Ogre::Vector3 actorDir;
};

// One entry of a play-animation unit.
struct VELA_WORLD_API _tPlayAnimInfo {
  _tPlayAnimInfo();
  ~_tPlayAnimInfo();
  _tPlayAnimInfo(const _tPlayAnimInfo&);
  _tPlayAnimInfo& operator=(const _tPlayAnimInfo&);

  std::string name;
  int32_t num;  // times queued in a row
};

// An action cue of the singer.
struct VELA_WORLD_API _tAnimInfoPack {
  _tAnimInfoPack();
  ~_tAnimInfoPack();
  _tAnimInfoPack(const _tAnimInfoPack&);
  _tAnimInfoPack& operator=(const _tAnimInfoPack&);

  float time;
  std::string name;
};

// What the room windows show of a stage. Texts are GBK.
struct VELA_WORLD_API _tSceneStageInfo {
  _tSceneStageInfo();
  ~_tSceneStageInfo();
  _tSceneStageInfo(const _tSceneStageInfo&);
  _tSceneStageInfo& operator=(const _tSceneStageInfo&);

  int32_t id;
  std::string name;
  std::string nameMore;
  std::string imgName;
};

// One directional light of a stage; both colours start white.
struct VELA_WORLD_API _tLightInfo {
  _tLightInfo();
  ~_tLightInfo();
  _tLightInfo(const _tLightInfo&);
  _tLightInfo& operator=(const _tLightInfo&);

  Ogre::ColourValue diffuse;
  Ogre::ColourValue specular;
  Ogre::Vector3 direction;
};

struct VELA_WORLD_API _tWaypoint {
  _tWaypoint();
  ~_tWaypoint();
  _tWaypoint(const _tWaypoint&);
  _tWaypoint& operator=(const _tWaypoint&);

  int32_t num;
  Ogre::Vector3 position;
};

// One walking graph: every segment is entered in both directions.
struct VELA_WORLD_API _tWayseg {
  _tWayseg();
  ~_tWayseg();
  _tWayseg(const _tWayseg&);
  _tWayseg& operator=(const _tWayseg&);

  int32_t initPoint;
  std::map<int32_t, std::vector<int32_t>> links;
};

// The way-point module of a stage. The stage description owns the pointed records;
// this record releases only its map and list.
struct VELA_WORLD_API _tWaypointCfg {
  _tWaypointCfg();
  ~_tWaypointCfg();
  _tWaypointCfg(const _tWaypointCfg&);
  _tWaypointCfg& operator=(const _tWaypointCfg&);

  std::map<int32_t, _tWaypoint*> points;
  std::vector<_tWayseg*> segs;
};

// One particle effect of a stage.
struct VELA_WORLD_API _tParticleUniverseCfg {
  _tParticleUniverseCfg();
  ~_tParticleUniverseCfg();
  _tParticleUniverseCfg(const _tParticleUniverseCfg&);
  _tParticleUniverseCfg& operator=(const _tParticleUniverseCfg&);

  std::string fileName;  // particle system script
  Ogre::Vector3 position;
  Ogre::Vector3 rotate;
  std::vector<std::pair<std::string, std::string>> events;  // (event, action)
};

struct VELA_WORLD_API _tGlowCfg {
  _tGlowCfg();
  ~_tGlowCfg();
  _tGlowCfg(const _tGlowCfg&);
  _tGlowCfg& operator=(const _tGlowCfg&);

  std::string type;
  float reserved1;
  float reserved2;
  float reserved3;
  float reserved4;
  float bright;
  float sharp;
  float blur;
};

struct VELA_WORLD_API _tCameraKeyframe {
  _tCameraKeyframe();
  ~_tCameraKeyframe();
  _tCameraKeyframe(const _tCameraKeyframe&);
  _tCameraKeyframe& operator=(const _tCameraKeyframe&);

  float time;
  Ogre::Vector3 position;
};

// One stage camera description.
struct VELA_WORLD_API _tCameraInfo {
  _tCameraInfo();
  ~_tCameraInfo();
  _tCameraInfo(const _tCameraInfo&);
  _tCameraInfo& operator=(const _tCameraInfo&);

  uint32_t priority;
  std::string type;  // camera kind
  float time;        // how long the camera stays active
  Ogre::Vector3 position;
  Ogre::Vector3 lookat;
  Ogre::Vector3 offset;
  std::vector<_tCameraKeyframe> keyframes;
};

// The 3D effect of a gift: the layout of _tAvatarDecoration, texts in another order.
struct VELA_WORLD_API _tItemGift {
  _tItemGift();
  ~_tItemGift();
  _tItemGift(const _tItemGift&);
  _tItemGift& operator=(const _tItemGift&);

  uint32_t id;
  std::string type;  // the decoration's file type
  std::string link;
  std::string file;
  Ogre::Vector3 position;
  Ogre::Vector3 rotate;
};

struct VELA_WORLD_API _tCamInfoPack {
  _tCamInfoPack();
  ~_tCamInfoPack();
  _tCamInfoPack(const _tCamInfoPack&);
  _tCamInfoPack& operator=(const _tCamInfoPack&);

  float time;
  _tCameraInfo info;
  float length;
};

struct VELA_WORLD_API _tPuInfoPack {
  _tPuInfoPack();
  ~_tPuInfoPack();
  _tPuInfoPack(const _tPuInfoPack&);
  _tPuInfoPack& operator=(const _tPuInfoPack&);

  float time;
  std::string name;
  std::string file;
  float x;
  float y;
  float z;
};

struct VELA_WORLD_API _tPath {
  int32_t begin = 0;
  int32_t end = 0;
};

struct VELA_WORLD_API _tStageSet {
  int32_t id = 0;
  bool flag = false;
};
