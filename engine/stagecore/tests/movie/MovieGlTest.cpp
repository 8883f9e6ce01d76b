/*
 * Plays a generated clip through real engine rendering and checks movie state, shown frames,
 * pixels and released resources. The suite shares one engine, one manager and one clip, so each
 * test has to destroy the movies it creates before the next one counts clips or overlays. Time
 * moves only when a test assigns the static clock, which the video manager reads through the
 * injected function. A test therefore sets the clock, runs an update or a render, and then looks
 * at the result.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <OgreCamera.h>
#include <OgreMaterialManager.h>
#include <OgreOverlay.h>
#include <OgreOverlayElement.h>
#include <OgreOverlayManager.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreViewport.h>

#include "EngineEnv.h"
#include "TheoraGen.h"
#include "stagecore/CoreApp.h"
#include "stagecore/Movie.h"
#include "stagecore/TheoraVideo.h"

namespace {

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// One engine on a host window for the whole suite, a scene camera on its viewport,
// a movie manager on an injected clock and a generated two-second clip.
class MovieGl : public ::testing::Test {
 protected:
  // Both early returns leave app null, and SetUp() turns that into a skip. The clip is encoded
  // last and its result kept in clipOk, so a failed encoder shows up as a test failure and not as
  // a skip.
  static void SetUpTestSuite() {
    if (!engine_test::useTestDisplay()) return;
    engine = new engine_test::Engine("movie", "", 320, 240);
    if (!engine->ok()) return;
    app = engine->app();
    Ogre::SceneManager* scene = app->getOgreRoot()->createSceneManager();
    Ogre::Camera* camera = scene->createCamera("movie_test_camera");
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
    app->getViewport()->setCamera(camera);

    mgr = new Ci::CMovieMgr(app);
    mgr->create();
    // The lambda needs no capture because clock is static; assigning it in a test moves video time
    // at once.
    mgr->videoMgr()->setClock([] { return clock; });

    clip = "/tmp/stagecore_movie_" + std::to_string(getpid()) + ".ogv";
    clipOk = movie_test::writeTheoraClip(clip, 64, 48, 10, 20);
  }
  // The manager was built on the engine's app, so it is deleted before the engine. Both pointers
  // may still be null here when there was no display.
  static void TearDownTestSuite() {
    delete mgr;
    mgr = nullptr;
    delete engine;
    engine = nullptr;
    app = nullptr;
    std::remove(clip.c_str());
  }
  void SetUp() override {
    if (!app) GTEST_SKIP() << "no display: set VELA_TEST_DISPLAY or DISPLAY";
    ASSERT_TRUE(clipOk) << "the Theora encoder failed";
    // Back to the same start for each test, so a clip begun at 100.0 ends at 102.0.
    clock = 100.0;
  }

  static engine_test::Engine* engine;
  static Ci::CCoreApp* app;
  static Ci::CMovieMgr* mgr;
  static std::string clip;
  static bool clipOk;
  static double clock;
};

engine_test::Engine* MovieGl::engine = nullptr;
Ci::CCoreApp* MovieGl::app = nullptr;
Ci::CMovieMgr* MovieGl::mgr = nullptr;
std::string MovieGl::clip;
bool MovieGl::clipOk = false;
double MovieGl::clock = 0.0;

TEST_F(MovieGl, PlaysInOverlayAndStopsAtItsEnd) {
  Ci::CMovie* movie = mgr->createMovie(wide(clip));
  // The overlay covers the whole 320x240 window, which lets the lit share below stand for the
  // panel alone.
  movie->playInOverlay(0, 0, 320, 240);
  ASSERT_TRUE(movie->playing());
  const std::string material = movie->material()->getName();
  EXPECT_EQ(material.rfind("cicore_", 0), 0u);
  ASSERT_TRUE(movie->overlay());
  EXPECT_TRUE(movie->overlay()->isVisible());
  EXPECT_EQ(movie->clip()->getWidth(), 64u);
  // 20 frames at 10 per second make the two seconds checked next.
  EXPECT_EQ(movie->clip()->getFrameCount(), 20);
  EXPECT_NEAR(movie->clip()->getDuration(), 2.0, 1e-9);
  EXPECT_FALSE(movie->clip()->getAutoRestart());

  // The frame is the elapsed time times 10, rounded down: 1.95 s gives 19.5 and so frame 19. At
  // 1.999 s the last frame is still up; at exactly 2.0 s the movie has stopped, and -1 merely
  // fills the unused field.
  struct Step {
    double at;
    bool playing;
    int frame;
  } steps[] = {{0.0, true, 0}, {1.0, true, 10}, {1.95, true, 19}, {1.999, true, 19}, {2.0, false, -1}};
  std::vector<unsigned char> previous;
  for (const Step& s : steps) {
    clock = 100.0 + s.at;
    // Fetched before the update, because the update at 2.0 s ends the movie and the manager then
    // holds no clip.
    Ogre::TheoraVideoClip* shown = movie->clip();
    mgr->update(0.016f);
    EXPECT_EQ(movie->playing(), s.playing) << "at " << s.at;
    if (s.playing) {
      EXPECT_EQ(shown->getShownFrame(), s.frame) << "at " << s.at;
      app->render();
      EXPECT_GT(engine_test::litShare(app->getRenderWnd()), 0.5) << "the panel shows the video at " << s.at;
      std::vector<unsigned char> pixels = engine_test::grab(app->getRenderWnd());
      // previous holds the pixels of the step before, here frame 0 taken at 0.0 s.
      if (s.at == 1.0) {
        EXPECT_NE(pixels, previous) << "frame 10 differs from frame 0";
      }
      previous.swap(pixels);
    }
  }
  EXPECT_EQ(mgr->movieCount(), 1u);  // stopped, still held
  EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(material, Ogre::RGN_DEFAULT));
  EXPECT_EQ(mgr->videoMgr()->getClipCount(), 0u);
  // The material's name went back to the pool.
  const std::string next = app->genUniqueName();
  // Getting the very same name again shows that stopping released it; it is handed back at once so
  // the pool is left as it was.
  EXPECT_EQ(next, material);
  app->freeUniqueName(next);

  app->render();
  EXPECT_LT(engine_test::litShare(app->getRenderWnd()), 0.01) << "the overlay is gone";
  mgr->destroyMovie(movie);
}

// Overlay and panel names come from the pool: movies play side by side and again.
TEST_F(MovieGl, SeveralMoviesAndReplays) {
  Ci::CMovie* a = mgr->createMovie(wide(clip));
  Ci::CMovie* b = mgr->createMovie(wide(clip));
  a->playInOverlay(0, 0, 160, 120);
  // Ogre throws when an overlay name is already taken, so two movies sharing a name would fail
  // here.
  ASSERT_NO_THROW(b->playInOverlay(160, 120, 160, 120));
  ASSERT_TRUE(a->playing());
  ASSERT_TRUE(b->playing());
  EXPECT_NE(a->overlay()->getName(), b->overlay()->getName());
  EXPECT_NE(a->panel()->getName(), b->panel()->getName());
  EXPECT_NE(a->clip(), b->clip());
  app->render();

  // Each round needs stop() to have removed the overlay and panel, otherwise the replay could
  // collide with what the last one left.
  for (int round = 0; round < 3; ++round) {
    a->stop();
    EXPECT_FALSE(a->playing());
    ASSERT_NO_THROW(a->playInOverlay(0, 0, 160, 120));
    EXPECT_TRUE(a->playing());
  }
  a->playInOverlay(10, 10, 20, 20);  // while playing: nothing
  // Two movies, two clips: neither the three replays nor the ignored call left an extra one.
  EXPECT_EQ(mgr->videoMgr()->getClipCount(), 2u);
  mgr->destroyAll();
  EXPECT_EQ(mgr->videoMgr()->getClipCount(), 0u);
  EXPECT_EQ(Ogre::OverlayManager::getSingleton().getOverlayIterator().hasMoreElements(), false);
}

// The second manager shares the video manager with the first, so the clips it starts are counted
// through mgr. Deleting it without stopping anything must bring that count from 2 back to 0 and
// leave no overlay in Ogre.
TEST_F(MovieGl, DestroyedManagerStopsItsMovies) {
  auto other = std::make_unique<Ci::CMovieMgr>(app);
  other->create();
  ASSERT_EQ(other->videoMgr(), mgr->videoMgr());  // the one video manager
  other->createMovie(wide(clip))->playInOverlay(0, 0, 64, 48);
  other->createMovie(wide(clip))->playInOverlay(64, 0, 64, 48);
  EXPECT_EQ(mgr->videoMgr()->getClipCount(), 2u);
  other.reset();
  EXPECT_EQ(mgr->videoMgr()->getClipCount(), 0u);
  EXPECT_FALSE(Ogre::OverlayManager::getSingleton().getOverlayIterator().hasMoreElements());
}

// Covers a file with the wrong content and a file that does not exist; both must leave
// playInOverlay() without effect.
TEST_F(MovieGl, UnreadableFilesLeaveTheMovieIdle) {
  const std::string junk = clip + ".junk";
  std::ofstream(junk) << "not an ogg file at all";
  struct Case {
    std::string file;
  } cases[] = {{junk}, {"/tmp/stagecore_movie_missing.ogv"}};
  for (const Case& c : cases) {
    Ci::CMovie* movie = mgr->createMovie(wide(c.file));
    // Taking a name and returning it tells which one the pool gives out next. After the failed
    // start no material may exist under that name, and the pool must offer it again.
    const std::string probe = app->genUniqueName();
    app->freeUniqueName(probe);
    movie->playInOverlay(0, 0, 64, 48);
    EXPECT_FALSE(movie->playing()) << c.file;
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(probe, Ogre::RGN_DEFAULT)) << c.file;
    EXPECT_EQ(app->genUniqueName(), probe) << "the name is given back";
    app->freeUniqueName(probe);
    mgr->destroyMovie(movie);
  }
  std::remove(junk.c_str());
}

}  // namespace

namespace {

// The engine makes its own movie manager, updated every frame, on the one video manager.
TEST_F(MovieGl, EngineOwnsAMovieManager) {
  // This manager belongs to the app, so the test destroys only its movie. No update is called by
  // hand: app->render() has to do it.
  Ci::CMovieMgr* own = app->getMovieMgr();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->videoMgr(), mgr->videoMgr());
  Ci::CMovie* movie = own->createMovie(wide(clip));
  movie->playInOverlay(0, 0, 320, 240);
  ASSERT_TRUE(movie->playing());
  app->render();
  EXPECT_GT(engine_test::litShare(app->getRenderWnd()), 0.5);
  // Two seconds after the start at 100.0, the clip's full length. The clock was injected through
  // mgr but governs this movie too, as both use one video manager.
  clock = 102.0;
  app->render();  // the frame's update ends the clip
  EXPECT_FALSE(movie->playing());
  own->destroyMovie(movie);
}

}  // namespace
