#pragma once
// Records shared between the avatar system and the scene library.
#include <cstdint>
#include <string>
#include <vector>

#include "stagecore/StagecoreApi.h"

namespace Ogre {
class SceneNode;
}

namespace Ci {

// Which animation player an avatar gets; other values act as ANIM_TRANS_SWITCH.
enum _eAnimTrans : int32_t {
  ANIM_TRANS_SWITCH = 0,   // hard switch
  ANIM_TRANS_BLEND = 1,    // cross-fade
  ANIM_TRANS_FADEOUT = 2,  // play out while fading
};

// Link kinds. LINK_NONE marks an entry made for a name nobody configured.
enum : int32_t {
  LINK_NONE = -1,
  LINK_BONE = 0,
  LINK_AABOX = 1,
  LINK_USER = 2,
};

struct STAGECORE_API _tLinkInfo {
  int32_t type = LINK_NONE;
  std::string target;  // bone name, "top"/"center"/"bottom", or the link name
  std::string name;    // the name the entry is stored under
};

struct STAGECORE_API _tTexture {
  _tTexture();
  ~_tTexture();
  std::string part;
  std::string texture;
  int32_t reserved1;
  int32_t reserved2;
};

struct STAGECORE_API _tDecalBlendOption {
  _tDecalBlendOption();
  bool alphaBlend;
  bool colourBlend;
  int32_t source1;  // Ogre::LayerBlendSource
  int32_t source2;
  int32_t operation;  // Ogre::LayerBlendOperationEx
  float colour[4];    // r, g, b, a
};

struct STAGECORE_API _tDecal {
  _tDecal();
  int32_t subEntity;
  int32_t layer;
  std::string part;
  std::string texture;
  _tDecalBlendOption blend;
  bool operator<(const _tDecal& o) const { return layer < o.layer; }
};

struct STAGECORE_API _tDecoration {
  Ogre::SceneNode* node = nullptr;
  std::string factory;
  std::vector<std::string> params;
  _tLinkInfo link;
};

}  // namespace Ci
