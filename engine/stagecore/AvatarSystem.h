#pragma once
// The avatar system: avatars in one branch of an OGRE scene graph.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "stagecore/IAvatarSystem.h"
#include "stagecore/UniqueId.h"

namespace Ci {

class CAvatar;
class CAnimation;

class STAGECORE_API CAvatarSystem : public IAvatarSystem {
 public:
  CAvatarSystem(Ogre::SceneManager* sceneMgr, Ogre::SceneNode* parent, const std::string& uniquePrefix);
  CAvatarSystem(const CAvatarSystem&) = delete;
  CAvatarSystem& operator=(const CAvatarSystem&) = delete;
  // Deletes avatars still registered, then destroys the root node.
  ~CAvatarSystem() override;

  void setAnimTrans(_eAnimTrans trans) override;
  void setCastShadows(bool cast, bool receive) override;
  bool getCastShadows() const override;
  void configPartName(const std::string& name) override;
  void configBoneAlias(const std::string& alias, const std::string& bone) override;
  void configAABoxAlias(const std::string& top, const std::string& center, const std::string& bottom) override;
  void configUserLink(const std::string& name) override;
  void registerDecorationFactory(const std::string& name, IDecorationFactory* factory) override;
  void setDecorationListener(IDecorationListener* listener) override;
  IAvatarState* createAvatar() override;
  void destroyAvatar(IAvatarState* state) override;
  void updateAvatar(float seconds) override;
  void updateDecoration() override;
  void removeDecal(const std::string& part, int subEntity, int layer) override;

  Ogre::SceneManager* getOgreSceneMgr() const { return m_sceneMgr; }
  Ogre::SceneNode* getAvatarSysNode() const { return m_root; }
  const std::string& getUniquePrefix() const { return m_prefix; }
  CUniqueId& getUniqueId() { return m_ids; }
  _eAnimTrans getAnimTrans() const { return m_animTrans; }
  IDecorationListener* getDecorationListener() const { return m_listener; }
  // The entry of a link name; a name not configured gets a new LINK_NONE entry.
  _tLinkInfo& getLinkInfo(const std::string& name);
  // The factory registered under the name, or null.
  IDecorationFactory* getDecorationFactory(const std::string& name) const;

  const std::set<std::string>& getPartNames() const { return m_partNames; }
  size_t getAvatarCount() const { return m_avatars.size(); }

 private:
  Ogre::SceneManager* m_sceneMgr;
  Ogre::SceneNode* m_parent;
  Ogre::SceneNode* m_root;
  std::string m_prefix;
  CUniqueId m_ids;
  _eAnimTrans m_animTrans;
  bool m_castShadows;
  IDecorationListener* m_listener;
  std::map<IAvatarState*, CAvatar*> m_avatars;
  std::vector<CAnimation*> m_updateOrder;  // the same avatars' animations, in the order they were made
  std::set<std::string> m_partNames;
  std::map<std::string, IDecorationFactory*> m_factories;
  std::map<std::string, _tLinkInfo> m_links;
};

}  // namespace Ci
