#pragma once
// A paper doll: an avatar of its own avatar system drawn by its own camera into a
// render texture that a GUI window shows as an image.
#include <set>
#include <string>
#include <vector>

#include <CEGUI/String.h>
#include <OgreRenderTargetListener.h>
#include <OgreTexture.h>

#include "scene/SceneTypes.h"

namespace CEGUI {
class Texture;
class Window;
}  // namespace CEGUI
namespace Ogre {
class Camera;
class SceneNode;
}  // namespace Ogre
namespace Ci {
class IAvatarSystem;
class IAvatarState;
}  // namespace Ci
class ISceneEngine;
class COrbitCamera;
class CDecorationFactoryPUEffect;
class CDecorationFactoryEntity;
class CDecorationListener;

class CPaperDoll : public Ogre::RenderTargetListener {
 public:
  static const int kTextureWidth = 512;
  static const int kTextureHeight = 1024;

  CPaperDoll(const std::string& name, ISceneEngine* engine);
  ~CPaperDoll() override;
  CPaperDoll(const CPaperDoll&) = delete;
  CPaperDoll& operator=(const CPaperDoll&) = delete;

  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& evt) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent& evt) override;
  // Drawn on its own viewport with the scissor test off, whatever the GUI left on.
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) override;
  // The camera's aspect ratio from the shown window's own size.
  void fitCameraToWindow();

  // The hidden node, the avatar system and its factories.
  void init();
  // The render texture (taken over when OGRE holds one of that name), the camera and its orbit.
  void createTexture();
  // The render texture as the GUI image "<name>/<name>".
  void createImageset();
  void show(const std::string& window, const std::string& avatar, const std::vector<uint32_t>& parts,
            const std::vector<uint32_t>& decorations);
  void hide();
  void setPart(uint32_t part);
  void addDecoration(const _tAvatarDecoration& decoration);
  void playUnit(const std::string& type);
  void update(float seconds);
  void release();
  // Places the shown avatar's decorations; a failure is logged.
  void updateDecoration();

  const std::string& getName() const { return m_name; }
  bool isInitialised() const { return m_initialised; }
  void setInitialised(bool on) { m_initialised = on; }
  // The render texture's name in OGRE.
  const std::string& getTextureName() const { return m_textureName; }
  const Ogre::TexturePtr& getTexture() const { return m_texture; }
  CEGUI::Texture* getGuiTexture() const { return m_guiTexture; }
  Ogre::Camera* getCamera() const { return m_camera; }
  COrbitCamera* getOrbit() const { return m_orbit; }
  Ogre::SceneNode* getNode() const { return m_node; }
  CEGUI::Window* getWindow() const { return m_window; }
  Ci::IAvatarSystem* getAvatarSystem() const { return m_avatarSystem; }
  Ci::IAvatarState* getAvatar() const { return m_avatar; }
  const std::string& getAvatarName() const { return m_avatarName; }
  // "set:<name> image:<name>".
  std::string imageProperty() const;

 protected:
  void setTextureName(const std::string& name) { m_textureName = name; }

 private:
  void _setSkin(const std::string& part, const std::string& file);
  void _unbind();

  ISceneEngine* m_engine;
  bool m_initialised;
  std::string m_name;
  std::string m_textureName;
  Ogre::TexturePtr m_texture;
  CEGUI::Texture* m_guiTexture;
  Ogre::Camera* m_camera;
  COrbitCamera* m_orbit;
  CEGUI::Window* m_window;
  CEGUI::String m_windowName;
  Ogre::SceneNode* m_node;
  Ci::IAvatarSystem* m_avatarSystem;
  CDecorationFactoryPUEffect* m_effectFactory;
  CDecorationFactoryEntity* m_entityFactory;
  CDecorationListener* m_listener;
  Ci::IAvatarState* m_avatar;
  std::string m_avatarName;
  std::set<std::string> m_failedFiles;   // skeleton files logged once each
  std::set<std::string> m_missingBones;  // logged once each
};

// "paperdoll_me", drawn into "OgreRttTex".
class CPaperDollMe : public CPaperDoll {
 public:
  explicit CPaperDollMe(ISceneEngine* engine);
  ~CPaperDollMe() override;
};

// "paperdoll_mirror", drawn into "OgreRttTexMirror".
class CPaperDollMirror : public CPaperDoll {
 public:
  explicit CPaperDollMirror(ISceneEngine* engine);
  ~CPaperDollMirror() override;
};
