/*
 * Supplies the fake factories, the listener and the rig through which decoration tests watch what
 * the avatar system does. The factories build real scene nodes and entities with the scene manager
 * of Engine. NodeFactory and EntityFactory write destroy and shadow calls into one shared CallLog,
 * so the order of calls can be compared across factories. DecoRig configures links and factories,
 * then adds the avatar; a test adds decorations through it, drives the system, and reads the log,
 * the factories' counters or the listener's calls.
 */
#pragma once
// Recording decoration factories and listener around one avatar of a SkinRig.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <Ogre.h>

#include "SkinRig.h"
#include "stagecore/Decoration.h"

namespace avatar_test {

// Every factory call, in order, as "<factory label>:<call>".
struct CallLog {
  std::vector<std::string> lines;
  // Runs parallel to lines: nodes[i] is the node passed in the call lines[i]. A node may be
  // destroyed right after it is logged, so compare these pointers but do not dereference them.
  std::vector<Ogre::SceneNode*> nodes;
  void add(const std::string& line, Ogre::SceneNode* node) {
    lines.push_back(line);
    nodes.push_back(node);
  }
};

// Plain scene nodes. Parameter "reuse" hands out the last node again.
class NodeFactory : public Ci::IDecorationFactory {
 public:
  // The name is what the system registers, the label is only for the log. Two factories can thus
  // share the name "node" and still be told apart after one replaces the other.
  NodeFactory(const std::string& name, const std::string& label, CallLog* log) : m_label(label), m_log(log) {
    m_name = name;
  }
  Ogre::SceneNode* createDecoration(const std::vector<std::string>& params) override {
    asked.push_back(params);
    Ogre::SceneManager* sm = Engine::get().sceneMgr();
    // With no previous node, "reuse" falls through and makes a new one. A reused node is first
    // taken from its parent, because Ogre refuses to add a child that already has one.
    if (!params.empty() && params[0] == "reuse" && m_last) {
      if (Ogre::Node* parent = m_last->getParent()) parent->removeChild(m_last);
      return m_last;
    }
    m_last = sm->createSceneNode();
    m_live.insert(m_last);
    return m_last;
  }
  void destroyDecoration(Ogre::SceneNode* node) override {
    m_log->add(m_label + ":destroy", node);
    // Only a node made here and still live is destroyed. A node recorded twice is therefore logged
    // twice but freed once, and a node made by another factory is logged and left alone.
    if (m_live.erase(node)) Engine::get().sceneMgr()->destroySceneNode(node);
    // Keeps a later "reuse" from handing out a destroyed node.
    if (node == m_last) m_last = nullptr;
  }
  void castShadows(Ogre::SceneNode* node, bool cast) override {
    m_log->add(m_label + (cast ? ":cast" : ":nocast"), node);
  }
  size_t live() const { return m_live.size(); }

  std::vector<std::vector<std::string>> asked;

 private:
  std::string m_label;
  CallLog* m_log;
  Ogre::SceneNode* m_last = nullptr;
  std::set<Ogre::SceneNode*> m_live;
};

// A node holding an entity of the mesh named by the first parameter.
class EntityFactory : public Ci::IDecorationFactory {
 public:
  EntityFactory(const std::string& name, CallLog* log) : m_log(log) { m_name = name; }
  Ogre::SceneNode* createDecoration(const std::vector<std::string>& params) override {
    if (params.empty()) return nullptr;
    Ogre::SceneManager* sm = Engine::get().sceneMgr();
    Ogre::Entity* entity = sm->createEntity(params[0]);
    // Starts with shadows off, so that a later castShadows(true) leaves a visible change.
    entity->setCastShadows(false);
    Ogre::SceneNode* node = sm->createSceneNode();
    node->attachObject(entity);
    return node;
  }
  void destroyDecoration(Ogre::SceneNode* node) override {
    m_log->add(m_name + ":destroy", node);
    Ogre::SceneManager* sm = Engine::get().sceneMgr();
    // Must be read before detachAllObjects, since entityOf looks at the attached object 0.
    Ogre::Entity* entity = entityOf(node);
    node->detachAllObjects();
    sm->destroyEntity(entity);
    sm->destroySceneNode(node);
  }
  void castShadows(Ogre::SceneNode* node, bool cast) override {
    m_log->add(m_name + (cast ? ":cast" : ":nocast"), node);
    entityOf(node)->setCastShadows(cast);
  }
  // Needs a node made by this factory: the cast is unchecked and relies on the entity being the
  // first attached object.
  static Ogre::Entity* entityOf(Ogre::SceneNode* node) {
    return static_cast<Ogre::Entity*>(node->getAttachedObject(0));
  }

 private:
  CallLog* m_log;
};

// Makes nothing, whatever it is given.
class RefusingFactory : public Ci::IDecorationFactory {
 public:
  explicit RefusingFactory(const std::string& name) { m_name = name; }
  Ogre::SceneNode* createDecoration(const std::vector<std::string>& params) override {
    asked.push_back(params);
    return nullptr;
  }
  void destroyDecoration(Ogre::SceneNode*) override { ++destroyed; }
  std::vector<std::vector<std::string>> asked;
  int destroyed = 0;
};

struct Attach {
  Ci::CAvatar* avatar;
  std::string target;
  Ogre::SceneNode* node;
};

// Records each call and puts the node at a fixed point.
class RecordingListener : public Ci::IDecorationListener {
 public:
  void onAttachDecoration(Ci::CAvatar* avatar, const std::string& target, Ogre::SceneNode* node) override {
    calls.push_back({avatar, target, node});
    // Moves the node, so a test can see that the listener's position was kept and not overwritten.
    node->setPosition(place);
  }
  std::vector<Attach> calls;
  Ogre::Vector3 place{7, 8, 9};
};

// Links: bone aliases "hand"/"weapon" on "tip" and "pelvis" on "root", the
// anchors "centertop"/"center"/"centerbottom", the user link "barycenter".
// Factories "node", "other" (not registered), "entity", "refuse".
struct DecoRig {
  DecoRig() {
    Ci::CAvatarSystem* sys = skin.system;
    sys->configBoneAlias("hand", "tip");
    sys->configBoneAlias("weapon", "tip");
    sys->configBoneAlias("pelvis", "root");
    sys->configAABoxAlias("centertop", "center", "centerbottom");
    sys->configUserLink("barycenter");
    sys->registerDecorationFactory(node.getName(), &node);
    sys->registerDecorationFactory(entity.getName(), &entity);
    sys->registerDecorationFactory(refuse.getName(), &refuse);
    avatar = skin.add();
    state = avatar->getAvatarState();
  }
  ~DecoRig() {
    // A test that removes the avatar itself must set avatar to null, or it would be removed a
    // second time here.
    if (avatar) skin.remove(avatar);
  }
  DecoRig(const DecoRig&) = delete;
  DecoRig& operator=(const DecoRig&) = delete;

  // Gives the avatar one part. Tests of bone links and box anchors call this first, because
  // without a part those decorations are not moved.
  void dress() { meshOf(avatar)->setSkin("body", "part_torso"); }
  Ogre::SceneNode* add(const char* link, const char* factory, std::vector<std::string> params = {}) {
    return state->addDecoration(link, factory, params);
  }

  // Declared before the rig so that they outlive the avatars.
  CallLog log;
  NodeFactory node{"node", "node", &log};
  NodeFactory other{"node", "other", &log};
  EntityFactory entity{"entity", &log};
  RefusingFactory refuse{"refuse"};
  RecordingListener listener;
  SkinRig skin;
  Ci::CAvatar* avatar = nullptr;
  Ci::IAvatarState* state = nullptr;
};

// Includes the transforms of the parents, while getPosition is relative to the avatar node.
inline Ogre::Vector3 worldPos(Ogre::SceneNode* node) { return node->_getDerivedPosition(); }

}  // namespace avatar_test
