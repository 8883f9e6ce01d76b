// The stage drawn through its own viewport over a GUI window on the engine: binding,
// which viewport draws the scene, the glow effect with the staged compositor and the
// mirror floor's reflection cameras, textures and materials.
#include "ActorFixture.h"

#include <OgreCompositorChain.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositorManager.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderSystem.h>
#include <OgreRenderTexture.h>
#include <OgreRoot.h>

#include "stagecore/CeguiCompat.h"
#include "stagecore/IAvatarSystem.h"
#include "stagecore/PostEffectManager.h"
#include "vela_world/Camera.h"
#include "vela_world/CameraMgr.h"
#include "vela_world/Stage.h"
#include "vela_world/StageMgr.h"
#include "vela_world/StageMirror.h"
#include "vela_world/StageRenderTarget.h"

namespace {

using namespace worldtest;

// TearDown destroys both resource groups by these names, each only if it exists, because a test
// without staged effects has no effects group.
const char* const kMeshes = "vela_world_view_meshes";
const char* const kEffects = "vela_world_view_effects";
// The test meshes carry this material by name, so the mirror tests can build the expected clone
// names from it, such as "view_test_floorclub0" for the club's first surface.
const char* const kFloorMaterial = "view_test_floor";

// How many times a render target holds the listener.
struct TargetPeek : Ogre::RenderTarget {
  // The listener list is a protected member of Ogre::RenderTarget. Naming it through the derived
  // struct is allowed and yields a pointer to a member of the base, which then reads the list of a
  // target that is no TargetPeek.
  static size_t count(Ogre::RenderTarget* target, Ogre::RenderTargetListener* listener) {
    const RenderTargetListenerList Ogre::RenderTarget::*member = &TargetPeek::mListeners;
    const RenderTargetListenerList& list = target->*member;
    // Counts instead of searching, so a listener registered twice gives 2 and a test that expects
    // 1 fails.
    return static_cast<size_t>(std::count(list.begin(), list.end(), listener));
  }
};

// Looks at the objects on the node and then goes down through its children, stopping at the first
// visible one. A null node or an empty subtree counts as not visible. It reads the object's own
// visible switch, not whether a camera can see it.
bool anyVisible(Ogre::SceneNode* node) {
  if (!node) return false;
  for (unsigned short i = 0; i < node->numAttachedObjects(); ++i)
    if (node->getAttachedObject(i)->getVisible()) return true;
  // Ogre returns children as plain nodes. The cast holds because the children of a scene node are
  // scene nodes themselves.
  for (Ogre::Node* child : node->getChildren())
    if (anyVisible(static_cast<Ogre::SceneNode*>(child))) return true;
  return false;
}

// Records, per event, whether a stage entity and the singer are visible; added after the
// scene's own listeners, so it sees their changes.
class Probe : public Ogre::RenderTargetListener {
 public:
  // One snapshot of both switches at the moment of an event. The values have to be stored, since
  // the scene changes them again before the test gets to look.
  struct Seen {
    bool stage, singer;
  };
  // Comes once for each update of the target, before its viewports. Several probes can write their
  // names into one shared log, which gives the order in which different targets were rendered.
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {
    if (log) log->push_back(name);
    pre.push_back(seen());
  }
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override { post.push_back(seen()); }
  // Stores the Z-order with the snapshot, so that a test can tell the stage viewport (5) from the
  // others on the same window.
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& evt) override {
    viewports.push_back(std::make_pair(evt.source->getZOrder(), seen()));
  }
  // An entity or node that was not set counts as not visible, so a test may fill in just the one
  // it checks.
  Seen seen() const { return Seen{stage && stage->getVisible(), anyVisible(singer)}; }

  std::string name;
  // Not owned, and null turns the naming off. A vector shared by several probes has to outlive
  // their time as listeners.
  std::vector<std::string>* log = nullptr;
  Ogre::Entity* stage = nullptr;
  Ogre::SceneNode* singer = nullptr;
  // One entry per update of the target, so two rendered frames leave two entries in each list.
  std::vector<Seen> pre, post;
  std::vector<std::pair<unsigned short, Seen>> viewports;
};

// Builds a stage description with three meshes and a white light. The mirrors text goes inside a
// MirrorModule and the extra text is put as it is before the closing tag, which is where the club
// adds its glow values.
std::string stageFile(const std::string& name, int id, const std::string& mirrors, const std::string& extra = "") {
  std::string xml = "<Stage Name='" + name + "' NameMore='' ImgName='' Id='" + std::to_string(id) +
                    "'><MeshModule><Mesh Name='floor.mesh'/><Mesh Name='wall.mesh'/><Mesh Name='box.mesh'/>"
                    "</MeshModule><LightModule r='1' g='1' b='1'/>";
  // Without mirror meshes the whole module is left out, not written empty. This is how "plain"
  // becomes a stage with no reflecting surface.
  if (!mirrors.empty()) xml += "<MirrorModule>" + mirrors + "</MirrorModule>";
  return xml + extra + "</Stage>";
}

// Puts small generated meshes, three stage files and a GUI window in place around the engine of
// ActorGl. A test then calls sing() and checks what the stage left in Ogre: viewports, listeners,
// compositors, cameras, textures and materials.
class StageViewGl : public ActorGl {
 protected:
  void writeConfig() override {
    ActorGl::writeConfig();
    writeFile("stageconfig.xml",
              "<StageList><Stage Name='club.xml'/><Stage Name='plain.xml'/><Stage Name='broken.xml'/></StageList>");
    // Floor and wall reflect and the box does not. The three glow values differ from each other
    // and from the defaults 0.6, 1.0 and 0.2, so a swapped or ignored value shows up in the glow
    // tests.
    writeFile("club.xml", stageFile("club", 4, "<Mesh Name='floor.mesh'/><Mesh Name='wall.mesh'/>",
                                    "<GlowModule><Bright value='0.3'/><Sharp value='0.7'/><Blur value='0.9'/>"
                                    "</GlowModule>"));
    writeFile("plain.xml", stageFile("plain", 5, ""));
    // The ghost mesh is missing from the stage's mesh list and stands first among the mirrors, so
    // the valid wall keeps index 1 and the test can see which index goes into the names.
    writeFile("broken.xml", stageFile("broken", 6, "<Mesh Name='ghost.mesh'/><Mesh Name='wall.mesh'/>"));
  }
  // Effects staged before the scene binds its viewport; none by default.
  virtual void addEffects() {}

  void SetUp() override {
    ActorGl::SetUp();
    // A skip in the base SetUp returns from that function alone, so this one has to ask as well
    // before it touches an engine that may not be there.
    if (IsSkipped()) return;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(kMeshes);
    // Made before the meshes, which refer to it by name. It has no texture units, so a unit found
    // later on an entity's material was added for the reflection.
    Ogre::MaterialPtr floor = Ogre::MaterialManager::getSingleton().create(kFloorMaterial, kMeshes);
    floor->getTechnique(0)->getPass(0)->setDiffuse(Ogre::ColourValue(0.2f, 0.6f, 0.9f));
    floor->getTechnique(0)->getPass(0)->setAmbient(Ogre::ColourValue(0.2f, 0.6f, 0.9f));
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    Ogre::MeshSerializer serializer;
    // Each plane is built in memory, written to a file and removed again, so the stage has to load
    // it from the folder like a real mesh. The "gen_" prefix keeps the built mesh apart from the
    // file's name.
    for (const char* name : {"floor.mesh", "wall.mesh"}) {
      Ogre::MeshPtr plane =
          meshes.createPlane(std::string("gen_") + name, kMeshes, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 40, 40, 1, 1,
                             true, 1, 1, 1, Ogre::Vector3::UNIT_Z);
      plane->getSubMesh(0)->setMaterialName(kFloorMaterial);
      serializer.exportMesh(plane.get(), m_meshes.file(name));
      meshes.remove(plane);
    }
    // The cube goes to a file in the same way, by way of a temporary entity. No material is set on
    // it here, and the mirror test later expects plain "BaseWhite" on the box.
    Ogre::Entity* cube = sm->createEntity(Ogre::SceneManager::PT_CUBE);
    serializer.exportMesh(cube->getMesh().get(), m_meshes.file("box.mesh"));
    sm->destroyEntity(cube);
    // The location is added after the three files are written, because Ogre lists the files of a
    // location when it is added.
    groups.addResourceLocation(m_meshes.path(), "FileSystem", kMeshes);
    groups.initialiseResourceGroup(kMeshes);
    // Has to run before a test enters a stage, since the compositors must be known by the time the
    // scene binds its viewport.
    addEffects();

    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    m_sheet = windows.createWindow("DefaultWindow", "viewgl_sheet");
    Ci::CeguiCompat::setGuiSheet(m_sheet);
    // The window's name is what the scene looks for when it binds. Tests that rename the window
    // get an unbound target.
    m_window = windows.createWindow("DefaultWindow", "StageRenderTarget");
    // Pixel offsets with no relative part. On a screen of 1024 by 768 this gives a viewport at
    // 0.0977, 0.0651 with a size of 0.3906 by 0.3906, the fractions the binding test expects.
    m_window->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 100), CEGUI::UDim(0, 50)));
    m_window->setSize(CEGUI::USize(CEGUI::UDim(0, 400), CEGUI::UDim(0, 300)));
    m_sheet->addChild(m_window);
    // Drops what the set-up logged, so that the counts of error lines cover the test's own actions
    // alone.
    m_log.lines().clear();
  }
  void TearDown() override {
    if (m_sheet) {
      // The GUI lets go of the sheet before the sheet is destroyed. destroyWindow only puts
      // windows in the dead pool, and cleanDeadPool then deletes them while the GUI still exists.
      Ci::CeguiCompat::setGuiSheet(nullptr);
      CEGUI::WindowManager::getSingleton().destroyWindow(m_sheet);
      CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }
    ActorGl::TearDown();
    // A run without an engine has no resource manager, so there is nothing to clean up. Otherwise
    // the groups go after the base TearDown, and the next test can create them again under the
    // same names.
    if (!Ogre::ResourceGroupManager::getSingletonPtr()) return;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const char* group : {kMeshes, kEffects})
      if (groups.resourceGroupExists(group)) groups.destroyResourceGroup(group);
  }

  CStageRenderTarget& target() { return *scene->getStageRenderTarget(); }
  Ogre::RenderWindow* window() { return app->getRenderWnd(); }
  CStage* stage() { return scene->getStageMgr()->getStage(); }
  // Null when there is no current stage, so tests assert on it before they read the surfaces.
  CStageMirror* mirror() { return stage() ? stage()->getMirror() : nullptr; }
  Ogre::Camera* stageCamera() { return sm->getCamera("camera_stage"); }
  // Recognises the stage viewport by its Z-order of 5 and counts all such viewports. A second bind
  // that leaves the old viewport behind gives 2 here.
  size_t stageViewports() {
    size_t n = 0;
    for (unsigned short i = 0; i < window()->getNumViewports(); ++i) n += window()->getViewport(i)->getZOrder() == 5;
    return n;
  }
  size_t listeners() { return TargetPeek::count(window(), &target()); }
  // The singer dressed and singing on the stage, the stage camera above the floor.
  CActor* sing(const std::string& stageName = "club") {
    // Enters with one actor and a part list holding just part 1. Calling sing() again while a
    // stage is up makes a new stage, which the F8 test uses to see which mirror switch a new stage
    // takes.
    CActor* actor = scene->enterStage(stageName, "xiawa", {1}, {});
    scene->startSing(false, 0);
    ::scene::setCameraPosition(stageCamera(), Ogre::Vector3(0, 10, 30));
    ::scene::cameraLookAt(stageCamera(), Ogre::Vector3(0, 0, 0));
    return actor;
  }
  Ogre::SceneNode* singerNode(CActor* actor) { return actor->getAvatar()->getOgreSceneNode(); }
  // Share of the stage viewport's pixels that are not its black background.
  double stageDrawnShare() {
    // Reads the whole window back as four bytes per pixel, then samples the inside of the stage's
    // rectangle. The result is a share between 0 and 1, and a test passes with more than 0.05,
    // which is over 5320 of the 106400 sampled pixels.
    const unsigned width = window()->getWidth(), height = window()->getHeight();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGBA, pixels.data());
    window()->copyContentsToMemory(box, box);
    size_t n = 0;
    // The stage covers x from 100 to 500 and y from 50 to 350. Ten pixels are left out on each
    // side, so the edges don't matter and 380 by 280 pixels remain, the divisor below. A change of
    // the window's place in SetUp has to be followed here.
    for (unsigned y = 60; y < 340; ++y)
      for (unsigned x = 110; x < 490; ++x) {
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        // One colour channel above 16 of 255 is enough to count as drawn. Nearly black pixels
        // count as background.
        n += p[0] > 16 || p[1] > 16 || p[2] > 16;
      }
    return static_cast<double>(n) / (380.0 * 280.0);
  }
  // Null when the target is unbound or its viewport has no chain. Existence is asked first because
  // getCompositorChain creates a chain when there is none, and the check would then change what it
  // looks at.
  Ogre::CompositorChain* chain() {
    Ogre::Viewport* viewport = target().getViewport();
    Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
    return viewport && compositors.hasCompositorChain(viewport) ? compositors.getCompositorChain(viewport) : nullptr;
  }
  // An empty string stands for no chain as well as for a chain without compositors, so a test that
  // expects "" accepts both.
  std::string lastCompositor() {
    Ogre::CompositorChain* c = chain();
    return c && !c->getCompositorInstances().empty() ? c->getCompositorInstances().back()->getCompositor()->getName()
                                                     : std::string();
  }
  // Counts the lines of kind 1 that contain the fragment. An empty fragment is found in every
  // text, so errorLines("") counts all of them.
  int errorLines(const std::string& fragment) {
    int n = 0;
    for (const testlog::Line& l : m_log.lines()) n += l.kind == 1 && l.text.find(fragment) != std::string::npos;
    return n;
  }

  // A member of the fixture, so the folder is still there when TearDown destroys the resource
  // group that reads from it.
  TempFolder m_meshes;
  // Stays null until SetUp gets as far as the GUI, and TearDown uses that to know whether there
  // are windows to destroy. The stage window hangs below the sheet and goes with it.
  CEGUI::Window* m_sheet = nullptr;
  CEGUI::Window* m_window = nullptr;
};

// ---- binding

TEST_F(StageViewGl, TheStageViewportCoversTheWindow) {
  // The baseline: creating the scene alone adds no viewport, so the one counted after sing() comes
  // from the bind.
  EXPECT_EQ(stageViewports(), 0u);
  sing();
  ASSERT_TRUE(target().isBound());
  ASSERT_EQ(stageViewports(), 1u);
  Ogre::Viewport* viewport = target().getViewport();
  ASSERT_NE(viewport, nullptr);
  EXPECT_EQ(viewport->getZOrder(), 5);
  EXPECT_EQ(viewport->getCamera(), stageCamera());
  EXPECT_FLOAT_EQ(viewport->getLeft(), 100.0f / 1024.0f);
  EXPECT_FLOAT_EQ(viewport->getTop(), 50.0f / 768.0f);
  EXPECT_FLOAT_EQ(viewport->getWidth(), 400.0f / 1024.0f);
  EXPECT_FLOAT_EQ(viewport->getHeight(), 300.0f / 768.0f);
  EXPECT_FALSE(viewport->getOverlaysEnabled());
  EXPECT_TRUE(viewport->getClearEveryFrame());
  EXPECT_EQ(viewport->getClearBuffers(), unsigned(Ogre::FBT_COLOUR | Ogre::FBT_DEPTH | Ogre::FBT_STENCIL));
  // The camera takes the shape of the stage window, 400 / 300 = 1.333, and not that of the screen.
  // A wrong ratio would stretch the stage.
  EXPECT_FLOAT_EQ(stageCamera()->getAspectRatio(), 400.0f / 300.0f);
  EXPECT_FALSE(m_window->isVisible());
  EXPECT_EQ(listeners(), 1u);
  ASSERT_NE(target().getPostEffects(), nullptr);
  // The manager of the effects exists as soon as the target is bound, while the empty name means
  // that no effect is switched on.
  EXPECT_TRUE(target().getPostEffects()->getCurrentEffect().empty());

  // Binding again leaves one viewport and one listener.
  target().bind("StageRenderTarget");
  scene->startSingAt(0, 0, 0);
  EXPECT_EQ(stageViewports(), 1u);
  EXPECT_EQ(listeners(), 1u);
  render(1);

  EXPECT_EQ(scene->leaveStage(), -1);
  EXPECT_FALSE(target().isBound());
  EXPECT_EQ(stageViewports(), 0u);
  EXPECT_EQ(listeners(), 0u);
  EXPECT_EQ(target().getPostEffects(), nullptr);

  // Enters once more to show that a target can be bound again after leaving. This time destroy()
  // runs with the stage still up and has to remove the viewport and the listener by itself.
  sing();
  EXPECT_EQ(stageViewports(), 1u);
  scene->destroy();
  EXPECT_EQ(stageViewports(), 0u);
  EXPECT_EQ(listeners(), 0u);
  render(1);
}

// The song ends between the frame's viewport updates and the GUI's drawing, which then
// finds a current viewport to begin its frame with.
TEST_F(StageViewGl, TheGuiDrawsAfterTheStageLeavesWithinAFrame) {
  sing();
  ASSERT_TRUE(target().isBound());
  render(1);
  Ogre::RenderSystem* system = Ogre::Root::getSingleton().getRenderSystem();
  // Makes the stage's viewport the render system's current one, the state in which a song would
  // end within a frame. Leaving then removes the very viewport that is current, and the GUI needs
  // another to draw with.
  system->_setViewport(target().getViewport());
  EXPECT_EQ(scene->leaveStage(), -1);
  EXPECT_NE(system->_getViewport(), nullptr);
  EXPECT_NO_THROW(CEGUI::System::getSingleton().renderAllGUIContexts());
  render(1);
}

// The stage's window hides while the stage draws over its place and shows again when the
// stage leaves: its black picture covers what the stage drew last.
TEST_F(StageViewGl, TheWindowCoversThePlaceAgainWhenTheStageLeaves) {
  sing();
  ASSERT_TRUE(target().isBound());
  EXPECT_FALSE(m_window->isVisible());
  render(1);
  scene->leaveStage();
  EXPECT_TRUE(m_window->isVisible());
  // A window gone with its frame is not touched.
  sing();
  ASSERT_TRUE(target().isBound());
  // The rename leaves the window alive but not to be found under its name, like a frame that has
  // gone. That it stays hidden after leaving shows that it was looked up by name and not reached
  // through a kept pointer.
  ASSERT_TRUE(Ci::CeguiCompat::renameWindow(m_window, "SomethingElse"));
  scene->leaveStage();
  EXPECT_FALSE(m_window->isVisible());
  render(1);
}

TEST_F(StageViewGl, AnUnknownWindowIsLoggedAndLeavesTheTargetUnbound) {
  ASSERT_TRUE(Ci::CeguiCompat::renameWindow(m_window, "SomethingElse"));
  // A missing window costs the picture but not the song: the singing goes on unbound, with a
  // single error line that names the window.
  EXPECT_NO_THROW(sing());
  EXPECT_TRUE(scene->isSinging());
  EXPECT_FALSE(target().isBound());
  EXPECT_EQ(stageViewports(), 0u);
  EXPECT_EQ(listeners(), 0u);
  EXPECT_EQ(errorLines("StageRenderTarget"), 1);
  // F6 without post effects does nothing.
  scene->onDebugKey(0x40);
  render(1);
  scene->leaveStage();
}

// ---- visibility

TEST_F(StageViewGl, OnlyTheStageViewportDrawsTheScene) {
  CActor* actor = sing();
  ASSERT_TRUE(target().isBound());
  Probe probe;
  // Stage entities are named after their mesh files, which is how the tests find them. The box is
  // no mirror, so it stands for the plain scenery.
  probe.stage = sm->getEntity("box.mesh");
  probe.singer = singerNode(actor);
  window()->addListener(&probe);
  render(1);
  window()->removeListener(&probe);
  ASSERT_FALSE(probe.viewports.empty());
  // Both flags are checked after the loop. Without them the test would pass even if one kind of
  // viewport had not been updated at all.
  bool sawStage = false, sawOther = false;
  for (const auto& v : probe.viewports) {
    SCOPED_TRACE(testing::Message() << "Z-order " << v.first);
    if (v.first == 5) {
      sawStage = true;
      EXPECT_TRUE(v.second.stage);
      EXPECT_TRUE(v.second.singer);
    } else {
      sawOther = true;
      // The main viewport shares the scene manager with the stage, so the stage would show up
      // behind the GUI as well if its objects were left visible here.
      EXPECT_FALSE(v.second.stage);
      EXPECT_FALSE(v.second.singer);
    }
  }
  EXPECT_TRUE(sawStage);
  EXPECT_TRUE(sawOther);  // the main viewport
  // After the frame nothing is visible.
  EXPECT_FALSE(sm->getEntity("box.mesh")->getVisible());
  EXPECT_FALSE(sm->getEntity("floor.mesh")->getVisible());
  EXPECT_FALSE(anyVisible(singerNode(actor)));
  EXPECT_GT(stageDrawnShare(), 0.05) << "the stage viewport is blank";
}

// ---- glow

TEST_F(StageViewGl, WithoutAGlowCompositorF6DoesNothing) {
  sing();
  ASSERT_NE(target().getPostEffects(), nullptr);
  EXPECT_EQ(target().getPostEffects()->getCompositorNames().count("Glow"), 0u);
  // Ogre itself makes a compositor of this name for the plain scene, so it must not be offered as
  // an effect.
  EXPECT_EQ(target().getPostEffects()->getCompositorNames().count("Ogre/Scene"), 0u);
  scene->onDebugKey(0x40);
  EXPECT_TRUE(target().getPostEffects()->getCurrentEffect().empty());
  EXPECT_EQ(lastCompositor(), "");
  // The key press is logged even though there is no effect to switch, so the line shows that the
  // key arrived.
  EXPECT_EQ(linesWith("键F6：切换glow效果"), 1);
  render(1);
}

class StagedGlowGl : public StageViewGl {
 protected:
  // Stages the engine's own effect files. Their "Glow" compositor renders into a texture called
  // "glowMap", which the glow tests look up by that name.
  void addEffects() override {
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(kEffects);
    groups.addResourceLocation(std::string(VELA_ENGINE_MEDIA) + "effects", "FileSystem", kEffects);
    groups.initialiseResourceGroup(kEffects);
  }
  const float* offset() { return target().getPostEffects()->getPostEffectManager()->glowListener()->offset(); }
  const float* offsetGlow() { return target().getPostEffects()->getPostEffectManager()->glowListener()->offsetGlow(); }
  // Takes the first compositor of the chain, so Glow has to be switched on before this is called.
  // The target belongs to the compositor and goes when Glow is switched off.
  Ogre::RenderTarget* glowMap() { return chain()->getCompositorInstances()[0]->getRenderTarget("glowMap"); }
};

TEST_F(StagedGlowGl, F6TwiceInsertsAndRemovesGlowWithTheStagesValues) {
  sing();
  ASSERT_EQ(target().getPostEffects()->getCompositorNames().count("Glow"), 1u);
  scene->onDebugKey(0x40);
  EXPECT_EQ(target().getPostEffects()->getCurrentEffect(), "Glow");
  EXPECT_EQ(lastCompositor(), "Glow");
  // The club's three values arrive in two arrays: Bright 0.3 in offset()[0], Sharp 0.7 in
  // offsetGlow()[0] and Blur 0.9 in offsetGlow()[1].
  EXPECT_FLOAT_EQ(offset()[0], 0.3f);
  EXPECT_FLOAT_EQ(offsetGlow()[0], 0.7f);
  EXPECT_FLOAT_EQ(offsetGlow()[1], 0.9f);
  render(1);
  EXPECT_GT(stageDrawnShare(), 0.05) << "the glowing stage is blank";
  scene->onDebugKey(0x40);
  EXPECT_TRUE(target().getPostEffects()->getCurrentEffect().empty());
  EXPECT_EQ(lastCompositor(), "");
  render(1);
}

TEST_F(StagedGlowGl, AStageWithoutGlowValuesTakesTheDefaults) {
  sing("plain");
  scene->onDebugKey(0x40);
  ASSERT_EQ(target().getPostEffects()->getCurrentEffect(), "Glow");
  // The plain stage has no GlowModule, so the listener holds 0.6, 1.0 and 0.2 in the places where
  // the club has 0.3, 0.7 and 0.9.
  EXPECT_FLOAT_EQ(offset()[0], 0.6f);
  EXPECT_FLOAT_EQ(offsetGlow()[0], 1.0f);
  EXPECT_FLOAT_EQ(offsetGlow()[1], 0.2f);
}

TEST_F(StagedGlowGl, TheSingerIsHiddenWhileTheGlowMapRenders) {
  CActor* actor = sing();
  scene->onDebugKey(0x40);
  ASSERT_EQ(lastCompositor(), "Glow");
  Ogre::RenderTarget* map = glowMap();
  ASSERT_NE(map, nullptr);
  CGlowRenderTarget* glow = target().getPostEffects()->getGlowListener();
  EXPECT_EQ(TargetPeek::count(map, glow), 1u);
  Probe probe;
  probe.stage = sm->getEntity("box.mesh");
  probe.singer = singerNode(actor);
  // Added after the glow listener, so in each event the probe sees what that listener has just
  // changed. Added before it, the probe would still find the singer visible at the start.
  map->addListener(&probe);
  render(1);
  map->removeListener(&probe);
  ASSERT_EQ(probe.pre.size(), 1u);
  ASSERT_EQ(probe.post.size(), 1u);
  // The singer is hidden for the glow map alone while the scenery stays. He must be back right
  // after it, or he would be missing from the passes that follow.
  EXPECT_FALSE(probe.pre[0].singer);
  EXPECT_TRUE(probe.pre[0].stage);
  EXPECT_TRUE(probe.post[0].singer);
  // Off again: the glow map goes with the compositor.
  scene->onDebugKey(0x40);
  // The chain itself remains after the effect is taken out, so its list of compositors is empty
  // rather than gone.
  EXPECT_EQ(chain()->getCompositorInstances().size(), 0u);
}

// A "Glow" compositor whose textures have other names.
class OddGlowGl : public StageViewGl {
 protected:
  void addEffects() override {
    // A valid compositor that merely passes the picture on through a texture named rt_other. It
    // can be inserted and drawn, but a look-up of "glowMap" finds nothing.
    m_effects.write(
        "odd.compositor",
        "compositor Glow\n{\n  technique\n  {\n    texture rt_other target_width target_height PF_A8R8G8B8\n"
        "    target rt_other { input previous }\n    target_output { input previous }\n  }\n}\n");
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(kEffects);
    groups.addResourceLocation(m_effects.path(), "FileSystem", kEffects);
    groups.initialiseResourceGroup(kEffects);
  }
  TempFolder m_effects;
};

TEST_F(OddGlowGl, AGlowWithoutAGlowMapIsInsertedAndLoggedOnce) {
  sing();
  m_log.lines().clear();
  scene->onDebugKey(0x40);
  EXPECT_EQ(target().getPostEffects()->getCurrentEffect(), "Glow");
  EXPECT_EQ(lastCompositor(), "Glow");
  EXPECT_EQ(errorLines("glowMap"), 1);
  // The empty fragment counts all error lines since the log was cleared, so the missing glow map
  // is the single complaint.
  EXPECT_EQ(errorLines(""), 1);
  render(1);
  EXPECT_GT(stageDrawnShare(), 0.05);
  scene->onDebugKey(0x40);
  EXPECT_EQ(lastCompositor(), "");
}

// ---- mirror

Ogre::TextureUnitState* mirrorUnit(const Ogre::MaterialPtr& material) {
  // Takes the last texture unit, so a material's own units in front of the reflection would not
  // matter. Null means that the pass has no units.
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  return pass->getNumTextureUnitStates() ? pass->getTextureUnitState(pass->getNumTextureUnitStates() - 1) : nullptr;
}

TEST_F(StageViewGl, TheClubGetsTwoReflectionSurfaces) {
  sing();
  ASSERT_NE(mirror(), nullptr);
  EXPECT_TRUE(mirror()->isBuilt());
  EXPECT_TRUE(mirror()->isActive());
  EXPECT_TRUE(mirror()->isEnabled());
  ASSERT_EQ(mirror()->getSurfaces().size(), 2u);
  const char* meshes[] = {"floor.mesh", "wall.mesh"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // One index runs through all the names of a surface. For the floor, index 0 gives
    // "camera_stagemirror_club_0", "clubtexture0" and "view_test_floorclub0".
    const std::string n = std::to_string(i);
    const _tMirrorSurface& s = mirror()->getSurfaces()[i];
    ASSERT_TRUE(sm->hasCamera("camera_stagemirror_club_" + n));
    Ogre::Camera* camera = sm->getCamera("camera_stagemirror_club_" + n);
    EXPECT_EQ(s.camera, camera);
    EXPECT_TRUE(camera->isReflected());
    // The custom near plane cuts off what lies behind the mirror, which would otherwise stand
    // between the reflected camera and the scene.
    EXPECT_TRUE(camera->isCustomNearClipPlaneEnabled());
    // Clip distances, field of view and aspect ratio have to match the stage camera, or the
    // projected reflection would not line up with the picture on the screen.
    EXPECT_FLOAT_EQ(camera->getNearClipDistance(), stageCamera()->getNearClipDistance());
    EXPECT_FLOAT_EQ(camera->getFarClipDistance(), stageCamera()->getFarClipDistance());
    EXPECT_FLOAT_EQ(camera->getFOVy().valueRadians(), stageCamera()->getFOVy().valueRadians());
    EXPECT_FLOAT_EQ(camera->getAspectRatio(), stageCamera()->getAspectRatio());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    EXPECT_FALSE(camera->getAutoTrackTarget());
#pragma GCC diagnostic pop

    Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName("clubtexture" + n, Ogre::RGN_DEFAULT);
    ASSERT_TRUE(texture);
    EXPECT_EQ(s.texture, texture);
    EXPECT_EQ(texture->getWidth(), 512u);
    EXPECT_EQ(texture->getHeight(), 512u);
    EXPECT_EQ(texture->getFormat(), Ogre::PF_A8R8G8B8);
    EXPECT_EQ(texture->getNumMipmaps(), 0u);
    EXPECT_TRUE(texture->getUsage() & Ogre::TU_RENDERTARGET);
    Ogre::RenderTarget* rt = texture->getBuffer()->getRenderTarget();
    // Ogre updates targets with a lower priority number first. With 1 the reflection is ready
    // before the window, whose default is 4, draws the surface that shows it.
    EXPECT_EQ(rt->getPriority(), 1);
    // The target has to be registered with the render system to be updated along with each frame.
    EXPECT_EQ(Ogre::Root::getSingleton().getRenderSystem()->getRenderTarget(rt->getName()), rt);
    ASSERT_EQ(rt->getNumViewports(), 1u);
    EXPECT_EQ(rt->getViewport(0)->getCamera(), camera);
    EXPECT_EQ(rt->getViewport(0)->getBackgroundColour(), Ogre::ColourValue::Black);
    EXPECT_FALSE(rt->getViewport(0)->getOverlaysEnabled());
    EXPECT_EQ(TargetPeek::count(rt, mirror()), 1u);

    Ogre::Entity* entity = sm->getEntity(meshes[i]);
    EXPECT_EQ(s.entity, entity);
    // Both names are kept in the surface, so that F8 can go back and forth between the plain
    // material and the mirroring clone.
    EXPECT_EQ(s.ownMaterial, kFloorMaterial);
    EXPECT_EQ(s.mirrorMaterial, std::string(kFloorMaterial) + "club" + n);
    EXPECT_EQ(entity->getSubEntity(0)->getMaterialName(), s.mirrorMaterial);
    Ogre::MaterialPtr material = entity->getSubEntity(0)->getMaterial();
    Ogre::TextureUnitState* unit = mirrorUnit(material);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->getTextureName(), "clubtexture" + n);
    const Ogre::LayerBlendModeEx& blend = unit->getColourBlendMode();
    EXPECT_EQ(blend.operation, Ogre::LBX_BLEND_MANUAL);
    EXPECT_EQ(blend.source1, Ogre::LBS_TEXTURE);
    EXPECT_EQ(blend.source2, Ogre::LBS_CURRENT);
    // The manual blend takes a quarter of the reflection and three quarters of the surface's own
    // colour. A reflection of 1.0 over a surface of 0.2 gives 0.25 + 0.15 = 0.40.
    EXPECT_FLOAT_EQ(blend.factor, 0.25f);
    EXPECT_EQ(unit->getTextureAddressingMode().u, Ogre::TAM_CLAMP);
    EXPECT_EQ(unit->getTextureAddressingMode().v, Ogre::TAM_CLAMP);
    // A unit can hold several effects, so all are searched for a projective one bound to this
    // surface's own camera. Bound to the other camera, the surface would show the wrong
    // reflection.
    bool projective = false;
    for (const auto& effect : unit->getEffects())
      projective |=
          effect.second.type == Ogre::TextureUnitState::ET_PROJECTIVE_TEXTURE && effect.second.frustum == camera;
    EXPECT_TRUE(projective);
  }
  // The own material is untouched.
  Ogre::MaterialPtr own = Ogre::MaterialManager::getSingleton().getByName(kFloorMaterial, kMeshes);
  // The reflection unit goes into a clone. Added to the shared material itself, it would show on
  // both surfaces and stay after the stage has left.
  EXPECT_EQ(own->getTechnique(0)->getPass(0)->getNumTextureUnitStates(), 0u);
  // The box does not reflect.
  EXPECT_EQ(sm->getEntity("box.mesh")->getSubEntity(0)->getMaterialName(), "BaseWhite");
}

TEST_F(StageViewGl, ATakenMaterialNameGetsASuffix) {
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  // Takes the wanted name and also the first name with a suffix. The search goes from "club0" to
  // "club00", both taken, and ends at "club01". The wall's "club1" is free and needs no suffix.
  materials.create(std::string(kFloorMaterial) + "club0", kMeshes);
  materials.create(std::string(kFloorMaterial) + "club00", kMeshes);
  sing();
  ASSERT_EQ(mirror()->getSurfaces().size(), 2u);
  EXPECT_EQ(mirror()->getSurfaces()[0].mirrorMaterial, std::string(kFloorMaterial) + "club01");
  EXPECT_EQ(mirror()->getSurfaces()[1].mirrorMaterial, std::string(kFloorMaterial) + "club1");
  scene->leaveStage();
  // Only the clones go.
  EXPECT_TRUE(materials.resourceExists(std::string(kFloorMaterial) + "club0", kMeshes));
  EXPECT_TRUE(materials.resourceExists(std::string(kFloorMaterial) + "club00", kMeshes));
  EXPECT_FALSE(materials.resourceExists(std::string(kFloorMaterial) + "club01", kMeshes));
}

TEST_F(StageViewGl, ReleaseRemovesEverythingAndASecondBuildReusesTheNames) {
  sing();
  render(1);
  // Keeps the names and not the pointers, because the targets are destroyed with the stage and can
  // then only be asked for by name.
  std::vector<std::string> targets;
  for (const _tMirrorSurface& s : mirror()->getSurfaces())
    targets.push_back(s.texture->getBuffer()->getRenderTarget()->getName());
  scene->leaveStage();
  Ogre::RenderSystem* rs = Ogre::Root::getSingleton().getRenderSystem();
  Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_FALSE(sm->hasCamera("camera_stagemirror_club_" + n));
    EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("clubtexture" + n, Ogre::RGN_DEFAULT));
    EXPECT_FALSE(materials.resourceExists(std::string(kFloorMaterial) + "club" + n, kMeshes));
    EXPECT_EQ(rs->getRenderTarget(targets[i]), nullptr);
  }
  // Again: the same names, and the reflections are drawn.
  sing();
  ASSERT_EQ(mirror()->getSurfaces().size(), 2u);
  EXPECT_EQ(mirror()->getSurfaces()[0].mirrorMaterial, std::string(kFloorMaterial) + "club0");
  EXPECT_TRUE(sm->hasCamera("camera_stagemirror_club_1"));
  Probe probe;
  Ogre::RenderTarget* rt = mirror()->getSurfaces()[1].texture->getBuffer()->getRenderTarget();
  rt->addListener(&probe);
  render(1);
  rt->removeListener(&probe);
  // One update in one frame shows that the rebuilt texture is really rendered again and not just
  // created.
  EXPECT_EQ(probe.pre.size(), 1u);
  // A second sing start on the stage rebuilds it in place.
  scene->startSingAt(0, 0, 0);
  // Still two surfaces and not four, so the old ones were released before the new ones were built.
  EXPECT_EQ(mirror()->getSurfaces().size(), 2u);
  EXPECT_TRUE(sm->hasCamera("camera_stagemirror_club_0"));
  render(1);
}

TEST_F(StageViewGl, F8SwitchesReflectionAndMaterials) {
  sing();
  const std::string mirrored = std::string(kFloorMaterial) + "club0";
  Ogre::Entity* floor = sm->getEntity("floor.mesh");
  // Key 0x42 is F8. Switching off keeps the surfaces, cameras and textures and only changes their
  // state, so switching on again needs no new build.
  scene->onDebugKey(0x42);
  EXPECT_FALSE(mirror()->isEnabled());
  for (const _tMirrorSurface& s : mirror()->getSurfaces()) {
    EXPECT_FALSE(s.enabled);
    EXPECT_FALSE(s.camera->isReflected());
    EXPECT_EQ(s.entity->getSubEntity(0)->getMaterialName(), kFloorMaterial);
  }
  render(1);
  scene->onDebugKey(0x42);
  EXPECT_TRUE(mirror()->isEnabled());
  EXPECT_EQ(floor->getSubEntity(0)->getMaterialName(), mirrored);
  EXPECT_TRUE(mirror()->getSurfaces()[0].camera->isReflected());
  // Off once more; the next sing start on this stage builds with the stage's own switch.
  scene->onDebugKey(0x42);
  // There are two switches. The key has turned the manager's off, while the current stage has its
  // own that still says on, and the rebuild of the same stage follows that one.
  EXPECT_FALSE(scene->getStageMgr()->getMirrorOn());
  scene->startSingAt(0, 0, 0);
  ASSERT_NE(mirror(), nullptr);
  EXPECT_TRUE(mirror()->isEnabled());
  EXPECT_EQ(sm->getEntity("floor.mesh")->getSubEntity(0)->getMaterialName(), mirrored);
  // A stage made now takes the manager's switch.
  sing();
  EXPECT_FALSE(mirror()->isEnabled());
  // A mirror that starts switched off still builds its surfaces. They just begin with the plain
  // material and an unreflected camera.
  ASSERT_EQ(mirror()->getSurfaces().size(), 2u);
  EXPECT_EQ(sm->getEntity("floor.mesh")->getSubEntity(0)->getMaterialName(), kFloorMaterial);
  EXPECT_FALSE(mirror()->getSurfaces()[0].camera->isReflected());
}

TEST_F(StageViewGl, AStageWithoutMirrorMeshesStaysInactive) {
  sing("plain");
  ASSERT_NE(mirror(), nullptr);
  // Built and active are separate states: the build has run, but there is nothing to reflect. F8,
  // the update and the frame below have to cope with the empty list.
  EXPECT_TRUE(mirror()->isBuilt());
  EXPECT_FALSE(mirror()->isActive());
  EXPECT_TRUE(mirror()->getSurfaces().empty());
  EXPECT_FALSE(sm->hasCamera("camera_stagemirror_plain_0"));
  scene->onDebugKey(0x42);
  EXPECT_FALSE(mirror()->isActive());
  EXPECT_EQ(sm->getEntity("floor.mesh")->getSubEntity(0)->getMaterialName(), kFloorMaterial);
  scene->update(0.01f);
  render(1);
}

TEST_F(StageViewGl, AMirrorMeshThatIsNoStageEntityIsLoggedAndLeftOut) {
  EXPECT_NO_THROW(sing("broken"));
  EXPECT_TRUE(scene->isSinging());
  ASSERT_NE(mirror(), nullptr);
  EXPECT_TRUE(mirror()->isActive());
  ASSERT_EQ(mirror()->getSurfaces().size(), 1u);
  // The wall is first in the list although its index in the stage file is 1. Code that goes from a
  // place in the list to a name must not assume that the two numbers are equal.
  EXPECT_EQ(mirror()->getSurfaces()[0].entity, sm->getEntity("wall.mesh"));
  // Index 1 names what it builds.
  EXPECT_TRUE(sm->hasCamera("camera_stagemirror_broken_1"));
  EXPECT_FALSE(sm->hasCamera("camera_stagemirror_broken_0"));
  EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("brokentexture0", Ogre::RGN_DEFAULT));
  EXPECT_EQ(errorLines("ghost.mesh"), 1);
  render(1);
  // Leaving must cope with the gap and remove what index 1 had built.
  EXPECT_NO_THROW(scene->leaveStage());
  EXPECT_FALSE(sm->hasCamera("camera_stagemirror_broken_1"));
  EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("brokentexture1", Ogre::RGN_DEFAULT));
}

TEST_F(StageViewGl, TheReflectionCamerasFollowTheStageCamera) {
  sing();
  // The director's camera ("notrackmove") leaves the stage camera alone.
  Ogre::Camera* stageCam = stageCamera();
  ::scene::setCameraPosition(stageCam, Ogre::Vector3(3, 4, 5));
  ::scene::cameraLookAt(stageCam, Ogre::Vector3(0, 1, 0));
  // The reflection cameras take over the stage camera's pose in the scene's update, so each change
  // below needs an update before the check.
  scene->update(0.01f);
  const Ogre::Quaternion turned = stageCam->getRealOrientation();
  for (const _tMirrorSurface& s : mirror()->getSurfaces()) {
    EXPECT_EQ(::scene::getCameraPosition(s.camera), Ogre::Vector3(3, 4, 5));
    // Compared within 0.0001 radian, since the orientation is worked out in floating point.
    EXPECT_TRUE(s.camera->getRealOrientation().equals(turned, Ogre::Radian(1e-4f)));
    EXPECT_EQ(s.camera->getParentSceneNode(), nullptr);
  }
  // Hung on a node, tracking another.
  Ogre::SceneNode* holder = sm->getRootSceneNode()->createChildSceneNode("view_test_holder");
  Ogre::SceneNode* tracked = sm->getRootSceneNode()->createChildSceneNode("view_test_tracked");
  // The new node sits at the origin without rotation, so the camera's position in it is still 3,
  // 4, 5. The reflection cameras have to hang on the same node, or they would miss the node's
  // movement.
  holder->attachObject(stageCam);
  ::scene::setCameraTracking(stageCam, tracked, Ogre::Vector3(0, 2, 0));
  scene->update(0.01f);
  for (const _tMirrorSurface& s : mirror()->getSurfaces()) {
    EXPECT_EQ(s.camera->getParentSceneNode(), holder);
    EXPECT_EQ(::scene::getCameraPosition(s.camera), Ogre::Vector3(3, 4, 5));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    EXPECT_EQ(s.camera->getAutoTrackTarget(), tracked);
    EXPECT_EQ(s.camera->getAutoTrackOffset(), Ogre::Vector3(0, 2, 0));
#pragma GCC diagnostic pop
  }
  render(1);
  // Back on no node, tracking nothing.
  ::scene::setCameraTracking(stageCam, nullptr, Ogre::Vector3::ZERO);
  holder->detachObject(stageCam);
  ::scene::setCameraPosition(stageCam, Ogre::Vector3(-1, 2, -3));
  scene->update(0.01f);
  for (const _tMirrorSurface& s : mirror()->getSurfaces()) {
    EXPECT_EQ(s.camera->getParentSceneNode(), nullptr);
    EXPECT_EQ(::scene::getCameraPosition(s.camera), Ogre::Vector3(-1, 2, -3));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    EXPECT_EQ(s.camera->getAutoTrackTarget(), nullptr);
#pragma GCC diagnostic pop
  }
  // Switched off, they stay where they are.
  scene->onDebugKey(0x42);
  ::scene::setCameraPosition(stageCam, Ogre::Vector3(7, 7, 7));
  scene->update(0.01f);
  // Still the place from before the key press, so the update skips cameras whose reflection is
  // switched off.
  EXPECT_EQ(::scene::getCameraPosition(mirror()->getSurfaces()[0].camera), Ogre::Vector3(-1, 2, -3));
  scene->leaveStage();
  // The nodes belong to the test and go last, after the stage and its reflection cameras.
  sm->destroySceneNode(holder);
  sm->destroySceneNode(tracked);
}

TEST_F(StageViewGl, TheReflectionsRenderBeforeTheWindowAndTheFrameIsDrawn) {
  sing();
  std::vector<std::string> order;
  Probe windowProbe, floorProbe, wallProbe;
  windowProbe.name = "window";
  floorProbe.name = "floor";
  wallProbe.name = "wall";
  Ogre::RenderTarget* floorTarget = mirror()->getSurfaces()[0].texture->getBuffer()->getRenderTarget();
  Ogre::RenderTarget* wallTarget = mirror()->getSurfaces()[1].texture->getBuffer()->getRenderTarget();
  // All three probes watch the box and write into one list. The singer is left unset, as this test
  // does not look at him.
  floorProbe.stage = wallProbe.stage = windowProbe.stage = sm->getEntity("box.mesh");
  floorProbe.log = wallProbe.log = windowProbe.log = &order;
  window()->addListener(&windowProbe);
  floorTarget->addListener(&floorProbe);
  wallTarget->addListener(&wallProbe);
  render(2);
  window()->removeListener(&windowProbe);
  floorTarget->removeListener(&floorProbe);
  wallTarget->removeListener(&wallProbe);
  ASSERT_EQ(floorProbe.pre.size(), 2u);
  ASSERT_EQ(wallProbe.pre.size(), 2u);
  ASSERT_EQ(windowProbe.pre.size(), 2u);
  // The stage is visible while each reflection renders.
  EXPECT_TRUE(floorProbe.pre[0].stage);
  EXPECT_TRUE(wallProbe.pre[1].stage);
  EXPECT_GT(stageDrawnShare(), 0.05) << "the mirrored stage is blank";
  // Both reflections come before the window, frame by frame.
  ASSERT_EQ(order.size(), 6u);
  for (size_t frame = 0; frame < 2; ++frame) {
    // Three targets per frame make six names in two frames: entries 0 to 2 belong to the first
    // frame and 3 to 5 to the second.
    const std::vector<std::string> one(order.begin() + 3 * frame, order.begin() + 3 * frame + 3);
    // The window must come last. The order of floor and wall between themselves is left open,
    // since both have the same priority.
    EXPECT_EQ(one.back(), "window") << frame;
    EXPECT_EQ(std::count(one.begin(), one.end(), "floor"), 1) << frame;
    EXPECT_EQ(std::count(one.begin(), one.end(), "wall"), 1) << frame;
  }
}

}  // namespace
