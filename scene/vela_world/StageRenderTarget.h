#pragma once
// The stage viewport over a GUI window's rectangle, the glow post effect on it and the
// listener that keeps the singer out of the glow map.
#include <set>
#include <string>

#include <OgreRenderTargetListener.h>

namespace CEGUI {
class Window;
}
namespace Ogre {
class Camera;
class SceneNode;
class Viewport;
}  // namespace Ogre
namespace Ci {
class CPostEffectManager;
}
class IRenderTargetHost;

// Hides the singer while the glow compositor's "glowMap" renders.
class CGlowRenderTarget : public Ogre::RenderTargetListener {
 public:
  explicit CGlowRenderTarget(IRenderTargetHost* host);
  ~CGlowRenderTarget() override;
  CGlowRenderTarget(const CGlowRenderTarget&) = delete;
  CGlowRenderTarget& operator=(const CGlowRenderTarget&) = delete;

  // On the "glowMap" target of the viewport's first compositor instance; a chain without
  // it is logged and gets no listener.
  void attach(Ogre::Viewport* viewport);
  void detach(Ogre::Viewport* viewport);

  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& evt) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent& evt) override;

 private:
  IRenderTargetHost* m_host;
  Ogre::SceneNode* m_hidden;  // the singer node hidden by the last pre-update
};

class CStagePostEffects {
 public:
  static constexpr float kBright = 0.6f, kSharp = 1.0f, kBlur = 0.2f;

  explicit CStagePostEffects(Ogre::Viewport* viewport);
  ~CStagePostEffects();
  CStagePostEffects(const CStagePostEffects&) = delete;
  CStagePostEffects& operator=(const CStagePostEffects&) = delete;

  // Collects the compositor names and makes the post-effect manager; no effect yet.
  void setup(IRenderTargetHost* host);
  void teardown();
  void glowOn();
  void glowOff();
  // The stage's own glow values.
  void setGlow(float bright, float sharp, float blur);

  bool isSetUp() const { return m_setUp; }
  Ogre::Viewport* getViewport() const { return m_viewport; }
  const std::set<std::string>& getCompositorNames() const { return m_names; }
  const std::string& getCurrentEffect() const { return m_current; }
  Ci::CPostEffectManager* getPostEffectManager() const { return m_manager; }
  CGlowRenderTarget* getGlowListener() const { return m_glow; }
  bool hasGlow() const { return m_hasGlow; }

 private:
  bool m_setUp;
  Ogre::Viewport* m_viewport;
  std::set<std::string> m_names;
  std::string m_current;
  Ci::CPostEffectManager* m_manager;
  CGlowRenderTarget* m_glow;
  bool m_hasGlow;
  float m_bright, m_sharp, m_blur;
};

// A viewport of "camera_stage" on the render window, exactly over a GUI window, that
// alone draws the scene.
class CStageRenderTarget : public Ogre::RenderTargetListener {
 public:
  static const int kZOrder = 5;

  explicit CStageRenderTarget(IRenderTargetHost* host);
  ~CStageRenderTarget() override;
  CStageRenderTarget(const CStageRenderTarget&) = delete;
  CStageRenderTarget& operator=(const CStageRenderTarget&) = delete;

  // Unbinds first; an unknown window or a missing stage camera is logged and leaves the
  // target unbound.
  void bind(const std::string& window);
  void unbind();

  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& evt) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent& evt) override;
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) override;
  void postViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) override;

  bool isBound() const { return m_bound; }
  Ogre::Camera* getStageCamera() const { return m_camera; }
  CEGUI::Window* getWindow() const { return m_window; }
  CStagePostEffects* getPostEffects() const { return m_postEffects; }
  Ogre::Viewport* getViewport() const;

 private:
  void _showMain();
  void _hideAll();

  IRenderTargetHost* m_host;
  bool m_bound;
  Ogre::Camera* m_camera;
  CEGUI::Window* m_window;
  std::string m_windowName;  // the window is shown again by this name when the stage leaves
  CStagePostEffects* m_postEffects;
};
