#pragma once
// Bases the scene library derives its decoration factories and listener from.
#include <string>
#include <vector>

#include "stagecore/StagecoreApi.h"

namespace Ogre {
class SceneNode;
}

namespace Ci {

class CAvatar;

class STAGECORE_API IDecorationFactory {
 public:
  IDecorationFactory();
  IDecorationFactory(const IDecorationFactory& other);
  IDecorationFactory& operator=(const IDecorationFactory& other);
  virtual ~IDecorationFactory();

  // The node of a new decoration, or null when the parameters do not suit.
  virtual Ogre::SceneNode* createDecoration(const std::vector<std::string>& params) = 0;
  virtual void destroyDecoration(Ogre::SceneNode* node) = 0;
  virtual void castShadows(Ogre::SceneNode* node, bool cast);

  const std::string& getName() const { return m_name; }

 protected:
  std::string m_name;
};

class STAGECORE_API IDecorationListener {
 public:
  virtual ~IDecorationListener();
  // Places the node of a decoration hung on a user link.
  virtual void onAttachDecoration(CAvatar* avatar, const std::string& target, Ogre::SceneNode* node) = 0;
};

}  // namespace Ci
