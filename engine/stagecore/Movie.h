#pragma once
// Theora movies shown as 2D panels in OGRE overlays, and their manager.
#include <memory>
#include <string>
#include <vector>

#include <OgreMaterial.h>

#include "stagecore/CoreOwner.h"
#include "stagecore/StagecoreApi.h"

namespace Ogre {
class TheoraVideoManager;
class TheoraVideoClip;
class Overlay;
class OverlayElement;
class OverlaySystem;
class SceneManager;
}  // namespace Ogre

namespace Ci {

class STAGECORE_API CMovie {
 public:
  CMovie(ICoreOwner* owner, Ogre::TheoraVideoManager* videoMgr, const std::wstring& file);
  virtual ~CMovie();

  // Shows the clip in a pixel rectangle of a new overlay; nothing while playing.
  void playInOverlay(int x, int y, int width, int height);
  void playInCeguiWnd(const std::wstring& windowName);
  void stop();
  bool playing() const { return m_clip != nullptr; }
  void loop(bool on) { m_loop = on; }
  bool loop() const { return m_loop; }

  Ogre::TheoraVideoClip* clip() const { return m_clip; }
  const Ogre::MaterialPtr& material() const { return m_material; }
  Ogre::Overlay* overlay() const { return m_overlay; }
  Ogre::OverlayElement* panel() const { return m_panel; }

 private:
  friend class CMovieMgr;
  void _update(float);
  void _releaseNames();

  ICoreOwner* m_owner;
  Ogre::TheoraVideoManager* m_videoMgr;
  Ogre::TheoraVideoClip* m_clip;
  std::wstring m_file;
  Ogre::MaterialPtr m_material;
  Ogre::Overlay* m_overlay;
  Ogre::OverlayElement* m_panel;
  bool m_loop;
  std::string m_overlayName;
  std::string m_panelName;
};

class STAGECORE_API CMovieMgr {
 public:
  explicit CMovieMgr(ICoreOwner* owner);
  // Stops and deletes the movies still held.
  virtual ~CMovieMgr();

  // Takes the video manager singleton, making one (owned) when none exists, and the
  // overlay system when the process has none.
  void create();
  void destroy();
  Ogre::TheoraVideoManager* videoMgr() const { return m_videoMgr; }

  CMovie* createMovie(const std::wstring& file);
  void destroyMovie(CMovie* movie);
  void destroyAll();
  size_t movieCount() const { return m_movies.size(); }
  // Advances the clips, then stops every movie whose clip reached its end.
  void update(float);

 private:
  std::vector<std::unique_ptr<CMovie>> m_movies;
  ICoreOwner* m_owner;
  Ogre::TheoraVideoManager* m_videoMgr;
  Ogre::TheoraVideoManager* m_ownVideoMgr;
  Ogre::OverlaySystem* m_ownOverlays;
};

}  // namespace Ci
