#pragma once
// The stage camera kinds the director runs: each moves the stage camera from one
// camera description until its time is up (or for ever).
#include <string>

#include <OgreVector.h>

#include "scene/SceneTypes.h"
#include "vela_world/CameraPlacement.h"

namespace Ogre {
class Animation;
class AnimationState;
class Camera;
class SceneNode;
}  // namespace Ogre
namespace Ci {
class IAvatarState;
}
class ICameraHost;

class ICamera_Base {
 public:
  explicit ICamera_Base(ICameraHost* host);
  virtual ~ICamera_Base();
  ICamera_Base(const ICamera_Base&) = delete;
  ICamera_Base& operator=(const ICamera_Base&) = delete;

  // Keeps the camera and a copy of the description; active.
  virtual void start(Ogre::Camera* camera, const _tCameraInfo& info);
  virtual void stop() {}
  virtual void update(float seconds) = 0;

  bool isActive() const { return m_active; }
  Ogre::Camera* getCamera() const { return m_camera; }
  // The copy; its time is the time left. Null before the first start.
  const _tCameraInfo* getInfo() const { return m_info; }

  // The object of a type name, or null for a name outside the seven kinds.
  static ICamera_Base* create(const std::string& type, ICameraHost* host);
  static const char* const kTypes[7];

 protected:
  // Counts the time left down; inactive at 0 or less.
  void _countDown(float seconds);
  // The singer actor's avatar state and node, or null.
  Ci::IAvatarState* _singerAvatar() const;
  Ogre::SceneNode* _singerNode() const;
  // A node below "scenenode_temp" (the root node without it) at the origin.
  Ogre::SceneNode* _makeNode() const;
  void _destroyNode(Ogre::SceneNode*& node) const;
  void _attach(Ogre::SceneNode* node);
  void _detach(Ogre::SceneNode* node);

  ICameraHost* m_host;
  Ogre::Camera* m_camera;
  _tCameraInfo* m_info;
  bool m_active;
};

class CCamera_NoTrackFix : public ICamera_Base {
 public:
  explicit CCamera_NoTrackFix(ICameraHost* host) : ICamera_Base(host) {}
  void start(Ogre::Camera* camera, const _tCameraInfo& info) override;
  void update(float seconds) override { _countDown(seconds); }
};

// Leaves the stage camera as it is and never ends.
class CCamera_NoTrackMove : public ICamera_Base {
 public:
  explicit CCamera_NoTrackMove(ICameraHost* host) : ICamera_Base(host) {}
  void update(float) override {}
};

class CCamera_TrackMove : public ICamera_Base {
 public:
  explicit CCamera_TrackMove(ICameraHost* host) : ICamera_Base(host) {}
  void update(float) override {}
};

// Placed at the description's position, hung on a node of its own, turned towards the singer.
class CCamera_TrackFix : public ICamera_Base {
 public:
  explicit CCamera_TrackFix(ICameraHost* host);
  ~CCamera_TrackFix() override;
  void start(Ogre::Camera* camera, const _tCameraInfo& info) override;
  void stop() override;
  void update(float seconds) override { _countDown(seconds); }
  Ogre::SceneNode* getNode() const { return m_node; }

 private:
  Ogre::SceneNode* m_node;
};

// Its node flown along the key frames by "anim_camtrack", the camera turned towards the singer.
class CCamera_TrackAnim : public ICamera_Base {
 public:
  explicit CCamera_TrackAnim(ICameraHost* host);
  ~CCamera_TrackAnim() override;
  void start(Ogre::Camera* camera, const _tCameraInfo& info) override;
  void stop() override;
  void update(float seconds) override;
  Ogre::SceneNode* getNode() const { return m_node; }
  Ogre::Animation* getAnimation() const { return m_animation; }
  Ogre::AnimationState* getAnimationState() const { return m_state; }

 private:
  Ogre::SceneNode* m_node;
  Ogre::Animation* m_animation;
  Ogre::AnimationState* m_state;
};

// Follows a "cameranode" decoration on the singer's "badorm" link.
class CCamera_TrackAvatar : public ICamera_Base {
 public:
  explicit CCamera_TrackAvatar(ICameraHost* host);
  ~CCamera_TrackAvatar() override;
  void start(Ogre::Camera* camera, const _tCameraInfo& info) override;
  void stop() override;
  void update(float seconds) override;
  Ogre::SceneNode* getNode() const { return m_node; }

 protected:
  // Hangs the decoration on the singer; false without a singer or decoration.
  bool _addNode();
  void _removeNode();

  Ci::IAvatarState* m_avatar;
  Ogre::SceneNode* m_node;
  Ogre::Vector3 m_base;
  Ogre::Vector3 m_previous;
  Ogre::Vector3 m_current;
  float m_total;
};

class CCamera_MoveToAvatar : public CCamera_TrackAvatar {
 public:
  explicit CCamera_MoveToAvatar(ICameraHost* host) : CCamera_TrackAvatar(host), m_start(Ogre::Vector3::ZERO) {}
  void start(Ogre::Camera* camera, const _tCameraInfo& info) override;
  void update(float seconds) override;

 private:
  Ogre::Vector3 m_start;
};
