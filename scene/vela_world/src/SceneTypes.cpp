// Construction and copying of the scene records.
#include "scene/SceneTypes.h"

// Only id is given a value; another member starts as its own default initialisation leaves it. The
// same holds for the constructors below, so a new scalar member needs an entry in the list or an
// initialiser in the class, or it holds an indeterminate value.
_tAvatarPart::_tAvatarPart() : id(0) {}
// The destructor and copy operations are defaulted here instead of at their first declaration,
// which makes them user-provided: the record is not trivially copyable and must not be copied with
// memcpy. Declaring them also keeps the compiler from generating move operations. The records
// below follow the same pattern.
_tAvatarPart::~_tAvatarPart() = default;
_tAvatarPart::_tAvatarPart(const _tAvatarPart&) = default;
// Copying goes member by member, so a newly added member is copied without a change here.
_tAvatarPart& _tAvatarPart::operator=(const _tAvatarPart&) = default;

_tAvatarSkin::_tAvatarSkin() : id(0) {}
_tAvatarSkin::~_tAvatarSkin() = default;
_tAvatarSkin::_tAvatarSkin(const _tAvatarSkin&) = default;
_tAvatarSkin& _tAvatarSkin::operator=(const _tAvatarSkin&) = default;

_tAvatarDecal::_tAvatarDecal() : id(0) {}
_tAvatarDecal::~_tAvatarDecal() = default;
_tAvatarDecal::_tAvatarDecal(const _tAvatarDecal&) = default;
_tAvatarDecal& _tAvatarDecal::operator=(const _tAvatarDecal&) = default;

// Ogre::Vector3's default constructor leaves its components unset, so both vectors are given ZERO
// explicitly. The other constructors with vectors do the same.
_tAvatarDecoration::_tAvatarDecoration() : id(0), position(Ogre::Vector3::ZERO), rotate(Ogre::Vector3::ZERO) {}
_tAvatarDecoration::~_tAvatarDecoration() = default;
_tAvatarDecoration::_tAvatarDecoration(const _tAvatarDecoration&) = default;
_tAvatarDecoration& _tAvatarDecoration::operator=(const _tAvatarDecoration&) = default;

_tAnimInfo::_tAnimInfo() : length(0), moveSpeed(0), moveDir(Ogre::Vector3::ZERO), actorDir(Ogre::Vector3::ZERO) {}
_tAnimInfo::~_tAnimInfo() = default;
_tAnimInfo::_tAnimInfo(const _tAnimInfo&) = default;
_tAnimInfo& _tAnimInfo::operator=(const _tAnimInfo&) = default;

_tPlayAnimInfo::_tPlayAnimInfo() : num(0) {}
_tPlayAnimInfo::~_tPlayAnimInfo() = default;
_tPlayAnimInfo::_tPlayAnimInfo(const _tPlayAnimInfo&) = default;
_tPlayAnimInfo& _tPlayAnimInfo::operator=(const _tPlayAnimInfo&) = default;

_tAnimInfoPack::_tAnimInfoPack() : time(0) {}
_tAnimInfoPack::~_tAnimInfoPack() = default;
_tAnimInfoPack::_tAnimInfoPack(const _tAnimInfoPack&) = default;
_tAnimInfoPack& _tAnimInfoPack::operator=(const _tAnimInfoPack&) = default;

_tSceneStageInfo::_tSceneStageInfo() : id(0) {}
_tSceneStageInfo::~_tSceneStageInfo() = default;
_tSceneStageInfo::_tSceneStageInfo(const _tSceneStageInfo&) = default;
_tSceneStageInfo& _tSceneStageInfo::operator=(const _tSceneStageInfo&) = default;

// White leaves a light's colours at full strength when the table gives none. The zero direction
// points nowhere, so it has to be filled before CStage::start() hands it to setDirection.
_tLightInfo::_tLightInfo()
    : diffuse(Ogre::ColourValue::White), specular(Ogre::ColourValue::White), direction(Ogre::Vector3::ZERO) {}
_tLightInfo::~_tLightInfo() = default;
_tLightInfo::_tLightInfo(const _tLightInfo&) = default;
_tLightInfo& _tLightInfo::operator=(const _tLightInfo&) = default;

_tWaypoint::_tWaypoint() : num(0), position(Ogre::Vector3::ZERO) {}
_tWaypoint::~_tWaypoint() = default;
_tWaypoint::_tWaypoint(const _tWaypoint&) = default;
_tWaypoint& _tWaypoint::operator=(const _tWaypoint&) = default;

_tWayseg::_tWayseg() : initPoint(0) {}
_tWayseg::~_tWayseg() = default;
_tWayseg::_tWayseg(const _tWayseg&) = default;
_tWayseg& _tWayseg::operator=(const _tWayseg&) = default;

// An empty body still counts as a user-provided constructor, so even _tWaypointCfg() with
// parentheses zeroes no scalar member by itself.
_tWaypointCfg::_tWaypointCfg() {}
_tWaypointCfg::~_tWaypointCfg() = default;
_tWaypointCfg::_tWaypointCfg(const _tWaypointCfg&) = default;
_tWaypointCfg& _tWaypointCfg::operator=(const _tWaypointCfg&) = default;

// With both vectors zero the particle sits unturned at the origin of the stage's root:
// CStage::start() uses position as the node's offset and rotate as angles in degrees.
_tParticleUniverseCfg::_tParticleUniverseCfg() : position(Ogre::Vector3::ZERO), rotate(Ogre::Vector3::ZERO) {}
_tParticleUniverseCfg::~_tParticleUniverseCfg() = default;
_tParticleUniverseCfg::_tParticleUniverseCfg(const _tParticleUniverseCfg&) = default;
_tParticleUniverseCfg& _tParticleUniverseCfg::operator=(const _tParticleUniverseCfg&) = default;

_tGlowCfg::_tGlowCfg() : reserved1(0), reserved2(0), reserved3(0), reserved4(0), bright(0), sharp(0), blur(0) {}
_tGlowCfg::~_tGlowCfg() = default;
_tGlowCfg::_tGlowCfg(const _tGlowCfg&) = default;
_tGlowCfg& _tGlowCfg::operator=(const _tGlowCfg&) = default;

_tCameraKeyframe::_tCameraKeyframe() : time(0), position(Ogre::Vector3::ZERO) {}
_tCameraKeyframe::~_tCameraKeyframe() = default;
_tCameraKeyframe::_tCameraKeyframe(const _tCameraKeyframe&) = default;
_tCameraKeyframe& _tCameraKeyframe::operator=(const _tCameraKeyframe&) = default;

// Position and lookat start at the same point, so a default record defines no viewing direction
// until at least one of them is filled.
_tCameraInfo::_tCameraInfo()
    : priority(0), time(0), position(Ogre::Vector3::ZERO), lookat(Ogre::Vector3::ZERO), offset(Ogre::Vector3::ZERO) {}
_tCameraInfo::~_tCameraInfo() = default;
_tCameraInfo::_tCameraInfo(const _tCameraInfo&) = default;
_tCameraInfo& _tCameraInfo::operator=(const _tCameraInfo&) = default;

_tItemGift::_tItemGift() : id(0), position(Ogre::Vector3::ZERO), rotate(Ogre::Vector3::ZERO) {}
_tItemGift::~_tItemGift() = default;
_tItemGift::_tItemGift(const _tItemGift&) = default;
_tItemGift& _tItemGift::operator=(const _tItemGift&) = default;

_tCamInfoPack::_tCamInfoPack() : time(0), length(0) {}
_tCamInfoPack::~_tCamInfoPack() = default;
_tCamInfoPack::_tCamInfoPack(const _tCamInfoPack&) = default;
_tCamInfoPack& _tCamInfoPack::operator=(const _tCamInfoPack&) = default;

_tPuInfoPack::_tPuInfoPack() : time(0), x(0), y(0), z(0) {}
_tPuInfoPack::~_tPuInfoPack() = default;
_tPuInfoPack::_tPuInfoPack(const _tPuInfoPack&) = default;
_tPuInfoPack& _tPuInfoPack::operator=(const _tPuInfoPack&) = default;
