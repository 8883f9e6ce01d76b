#pragma once
// The mirror floor of a stage: each mirror mesh shows a reflection of the stage, drawn
// by its own camera into its own texture before the render window.
#include <string>
#include <vector>

#include <OgreRenderTargetListener.h>
#include <OgreTexture.h>
#include <OgreVector.h>

namespace Ogre {
class Camera;
class Entity;
class MovablePlane;
}  // namespace Ogre
class ISceneEngine;

struct _tMirrorSurface {
  Ogre::Vector3 normal = Ogre::Vector3::UNIT_Y;
  float distance = 0;
  Ogre::Camera* camera = nullptr;
  Ogre::MovablePlane* plane = nullptr;  // owned
  Ogre::Entity* entity = nullptr;
  Ogre::TexturePtr texture;
  std::string mirrorMaterial;
  std::string materialGroup;  // of the own material and its clone
  std::string ownMaterial;
  bool enabled = true;
};

class CStageMirror : public Ogre::RenderTargetListener {
 public:
  static const int kTextureSize = 512;

  CStageMirror(ISceneEngine* engine, const std::string& stageName, bool enabled);
  ~CStageMirror() override;
  CStageMirror(const CStageMirror&) = delete;
  CStageMirror& operator=(const CStageMirror&) = delete;

  // One surface per mirror mesh of the stage's entities; a surface that cannot be built
  // is logged and left out.
  void build(const std::vector<Ogre::Entity*>& stageEntities);
  // Removes what build made, the surfaces that were built.
  void release();
  // The reflection cameras follow the stage camera.
  void update();
  void setEnabled(bool on);

  void preRenderTargetUpdate(const Ogre::RenderTargetEvent& evt) override;
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent& evt) override;
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) override;

  bool isBuilt() const { return m_built; }
  bool isEnabled() const { return m_enabled; }
  bool isActive() const { return m_active; }
  const std::vector<_tMirrorSurface>& getSurfaces() const { return m_surfaces; }

 private:
  // Builds surface i of the mesh into `surface`; throws what OGRE throws.
  void _buildSurface(const std::string& mesh, size_t i, Ogre::Camera* stageCamera,
                     const std::vector<Ogre::Entity*>& stageEntities, _tMirrorSurface& surface);
  void _releaseSurface(_tMirrorSurface& surface);
  void _apply(_tMirrorSurface& surface);
  Ogre::Camera* _stageCamera() const;

  bool m_built;
  bool m_enabled;
  ISceneEngine* m_engine;
  std::string m_stageName;
  bool m_active;
  std::vector<_tMirrorSurface> m_surfaces;
};
