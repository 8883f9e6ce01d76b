/*
 * Plays Theora video files in screen overlays. CMovieMgr owns the movies and makes a video manager
 * and an overlay system where none exist yet; its create has to run before createMovie, since a
 * movie keeps the video manager pointer it is given. Playing builds a material, has the file
 * decoded into a texture on it and shows it on an overlay panel. Each update then advances the
 * clips and stops movies that have reached their end.
 */
#include "stagecore/Movie.h"

#include <utility>
#include <vector>

#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgreOverlaySystem.h>
#include <OgrePass.h>
#include <OgreRoot.h>
#include <OgreTechnique.h>

#include "basekit/CUtility.h"
#include "stagecore/TheoraVideo.h"

#include "OwnedList.h"

namespace Ci {

namespace {

void logLine(const std::string& text) {
  if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr()) log->logMessage(text);
}

// The overlay system a movie manager made, and the scene managers that draw it.
Ogre::OverlaySystem* g_overlays = nullptr;
std::set<Ogre::SceneManager*> g_overlayScenes;

// Runs at each update and before a movie plays, so that scene managers made later draw the
// overlays too. The remembered set is replaced by the present one, which drops those Root no
// longer has and keeps the listener from being added twice.
void attachOverlays() {
  Ogre::Root* root = Ogre::Root::getSingletonPtr();
  if (!g_overlays || !root) return;
  std::set<Ogre::SceneManager*> current;
  for (const auto& entry : root->getSceneManagers()) {
    if (!g_overlayScenes.count(entry.second)) entry.second->addRenderQueueListener(g_overlays);
    current.insert(entry.second);
  }
  g_overlayScenes = std::move(current);
}

}  // namespace

CMovie::CMovie(ICoreOwner* owner, Ogre::TheoraVideoManager* videoMgr, const std::wstring& file)
    : m_owner(owner),
      m_videoMgr(videoMgr),
      m_clip(nullptr),
      m_file(file),
      m_overlay(nullptr),
      m_panel(nullptr),
      m_loop(true) {}

CMovie::~CMovie() { stop(); }

void CMovie::playInOverlay(int x, int y, int width, int height) {
  if (m_clip || !m_videoMgr || !m_owner) return;
  Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
  if (!overlays) {
    logLine("CMovie::playInOverlay(), no overlay system");
    return;
  }
  attachOverlays();

  const std::string name = m_owner->genUniqueName();
  m_material = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
  // createDefinedTexture later puts the clip's texture into this unit, the first of the pass.
  m_material->getTechnique(0)->getPass(0)->createTextureUnitState("aaaaadsfasfaa");

  std::string file;
  Co::CUtility::wc2mbc(m_file.c_str(), file);
  m_videoMgr->setInputName(file);
  m_videoMgr->createDefinedTexture(name, Ogre::RGN_DEFAULT);
  m_clip = m_videoMgr->getVideoClipByName(file);
  // Without a clip nothing can be shown, and stop returns early in that case, so the material and
  // its name have to be given back here.
  if (!m_clip) {
    Ogre::MaterialManager::getSingleton().remove(m_material);
    m_material.reset();
    m_owner->freeUniqueName(name);
    return;
  }
  m_clip->setAutoRestart(false);

  // Names from the owner's pool, so that several movies can be shown at once.
  m_overlayName = m_owner->genUniqueName();
  m_panelName = m_owner->genUniqueName();
  m_overlay = overlays->create(m_overlayName);
  m_panel = overlays->createOverlayElement("Panel", m_panelName);
  m_panel->setMetricsMode(Ogre::GMM_PIXELS);
  m_panel->setPosition(static_cast<Ogre::Real>(x), static_cast<Ogre::Real>(y));
  m_panel->setDimensions(static_cast<Ogre::Real>(width), static_cast<Ogre::Real>(height));
  m_panel->setMaterialName(name, Ogre::RGN_DEFAULT);
  m_overlay->add2D(static_cast<Ogre::OverlayContainer*>(m_panel));
  m_overlay->show();
}

void CMovie::playInCeguiWnd(const std::wstring&) {}

// Undoes playInOverlay from the panel back to the clip, as the panel uses the material and the
// material's unit uses the clip's texture. Clearing m_clip at the end turns a second call, such as
// the destructor's, into a no-op.
void CMovie::stop() {
  if (!m_clip) return;
  if (Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr()) {
    if (m_panel) overlays->destroyOverlayElement(m_panel);
    if (m_overlay) overlays->destroy(m_overlay);
  }
  m_panel = nullptr;
  m_overlay = nullptr;
  // The material's name goes back last, so that the next movie takes it again.
  _releaseNames();
  const std::string name = m_material ? m_material->getName() : std::string();
  if (m_material) {
    Ogre::MaterialManager::getSingleton().remove(m_material);
    m_material.reset();
  }
  if (m_owner && !name.empty()) m_owner->freeUniqueName(name);
  if (m_videoMgr) m_videoMgr->destroyVideoClip(m_clip);
  m_clip = nullptr;
}

void CMovie::_releaseNames() {
  if (!m_owner) return;
  if (!m_overlayName.empty()) m_owner->freeUniqueName(m_overlayName);
  if (!m_panelName.empty()) m_owner->freeUniqueName(m_panelName);
  m_overlayName.clear();
  m_panelName.clear();
}

void CMovie::_update(float) {
  if (!m_clip || m_clip->getAutoRestart()) return;
  // The position stops at the duration, so a 10 s clip looked at after 12 s has 0 s left and is
  // stopped; the small margin takes in rounding.
  const double left = m_clip->getDuration() - m_clip->getTimePosition();
  if (left <= static_cast<double>(1e-6f)) stop();
}

CMovieMgr::CMovieMgr(ICoreOwner* owner)
    : m_owner(owner), m_videoMgr(nullptr), m_ownVideoMgr(nullptr), m_ownOverlays(nullptr) {}

CMovieMgr::~CMovieMgr() {
  destroyAll();
  destroy();
}

// Starting with destroy lets create run again. Managers that already exist are used but not owned,
// so destroy leaves them alone.
void CMovieMgr::create() {
  destroy();
  if (!Ogre::TheoraVideoManager::getSingletonPtr()) m_ownVideoMgr = new Ogre::TheoraVideoManager();
  m_videoMgr = Ogre::TheoraVideoManager::getSingletonPtr();
  if (!Ogre::OverlayManager::getSingletonPtr() && Ogre::Root::getSingletonPtr()) {
    m_ownOverlays = new Ogre::OverlaySystem();
    g_overlays = m_ownOverlays;
    g_overlayScenes.clear();
  }
}

void CMovieMgr::destroy() {
  // Movies hold clips of the video manager and overlays of the overlay system.
  if (m_ownVideoMgr || m_ownOverlays) {
    for (auto& movie : m_movies) movie->stop();
  }
  m_videoMgr = nullptr;
  delete m_ownVideoMgr;
  m_ownVideoMgr = nullptr;
  if (m_ownOverlays) {
    if (Ogre::Root* root = Ogre::Root::getSingletonPtr()) {
      // Goes by the scene managers Root still has, as a remembered pointer may belong to one
      // already gone.
      for (const auto& entry : root->getSceneManagers())
        if (g_overlayScenes.count(entry.second)) entry.second->removeRenderQueueListener(m_ownOverlays);
    }
    if (g_overlays == m_ownOverlays) g_overlays = nullptr;
    g_overlayScenes.clear();
    delete m_ownOverlays;
    m_ownOverlays = nullptr;
  }
}

CMovie* CMovieMgr::createMovie(const std::wstring& file) {
  m_movies.push_back(std::make_unique<CMovie>(m_owner, m_videoMgr, file));
  return m_movies.back().get();
}

void CMovieMgr::destroyMovie(CMovie* movie) { destroyOwned(m_movies, movie); }

void CMovieMgr::destroyAll() { destroyAllOwned(m_movies); }

void CMovieMgr::update(float t) {
  attachOverlays();
  if (m_videoMgr) m_videoMgr->update();
  // Comes after the clips' update, so the end is checked last. A movie's stop leaves m_movies as
  // it is, so the loop can go on.
  for (auto& movie : m_movies) movie->_update(t);
}

}  // namespace Ci
