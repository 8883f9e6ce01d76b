// On the GL render system under X (VELA_TEST_DISPLAY): the frame of stage "club" drawn
// through its stage viewport with two mirror surfaces, beside the same stage without
// mirror meshes; and the paper doll's show and hide of a dressed avatar (texture, camera
// and image made once, the texture's viewport and the window's image set by show) beside
// making, dressing and destroying that avatar directly in the doll's avatar system.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>
#include <Ogre.h>
#include <OgreMeshSerializer.h>
#include <OgreSkeletonSerializer.h>

#include "MedianRatio.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/CoreApp.h"
#include "stagecore/IAvatarSystem.h"
#include "support/Display.h"
#include "support/QuadMesh.h"
#include "support/TempDir.h"
#include "vela_world/ActorMgr.h"
#include "vela_world/PaperDoll.h"
#include "vela_world/Scene.h"
#include "vela_world/Stage.h"
#include "vela_world/StageMgr.h"
#include "vela_world/StageMirror.h"

namespace {

// Simulated time per frame, independent of how long a frame really takes, so the animation
// advances alike in both stage benchmarks: the 2 s "idle" animation spans 120 updates.
constexpr float kStep = 1.0f / 60.0f;
constexpr int kWidth = 1024, kHeight = 768;
// Resource group for the meshes and the skeleton while they exist only in memory. _writeAssets
// destroys it once they are exported, so later loads by name read the files.
const char* const kGen = "vela_world_bench_gen";

// Widens byte by byte without decoding, so the result is right for ASCII paths only.
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class Listener : public ISceneListener {
 public:
  void onSceneEvent(const char*, int) override {}
  void onSingReady() override {}
};

// Description of a stage with the same three meshes and light whatever `name` is; `mirrors` goes
// in verbatim before the closing tag. An empty string gives a stage without a MirrorModule, which
// leaves the mirrors as the only difference in content between "club" and "plain".
std::string stage(const char* name, const char* mirrors) {
  return std::string("<Stage Name='") + name +
         "' NameMore='' ImgName='' Id='1'><MeshModule><Mesh Name='floor.mesh'/><Mesh Name='wall.mesh'/>"
         "<Mesh Name='box.mesh'/></MeshModule><LightModule r='1' g='1' b='1'/>" +
         mirrors + "</Stage>";
}

// One engine on a host window, generated meshes and a skeleton, a scene over a
// configuration of one avatar and the stages "club" and "plain".
class World {
 public:
  // The first call builds the world and later calls return that same one, so benchmark repetitions
  // share one engine. A failed build is remembered too: m_ready stays false and every later call
  // returns null without trying again.
  static World* get() {
    static World* world = new World();  // lives until the process ends, as the engine does
    return world->m_ready ? world : nullptr;
  }

  Ci::CCoreApp* app() { return m_app.get(); }
  CScene* scene() { return m_scene.get(); }

 private:
  // Each early return leaves m_ready false, which get() reports as null. The order matters:
  // display, host window, engine, scene manager, GUI scheme, assets, configuration, windows and
  // the scene last, since it is created over all of these.
  World() {
    if (!testsupport::useTestDisplay()) return;
    m_window.reset(new testsupport::HostWindow(0, 0, kWidth, kHeight));
    if (!m_window->ok()) return;
    const std::string dir = m_dir.path() + "/";
    std::ofstream(dir + "plugins.cfg") << "PluginFolder=" << VELA_OGRE_PLUGINS << "\n"
                                       << "Plugin=RenderSystem_GL\nPlugin=Codec_STBI\nPlugin=Plugin_ParticleFX\n";
    std::ifstream config(std::string(VELA_ENGINE_MEDIA) + "ogre.cfg");
    std::ofstream(dir + "ogre.cfg") << config.rdbuf();
    const std::string gui = std::string(VELA_ENGINE_MEDIA) + "gui/";
    std::ofstream(dir + "resources.cfg") << "[Schemes]\nFileSystem=" << gui << "schemes\n"
                                         << "[Imagesets]\nFileSystem=" << gui << "imagesets\n"
                                         << "[Fonts]\nFileSystem=" << gui
                                         << "fonts\nFileSystem=/usr/share/fonts/truetype/wqy\n"
                                         << "[LookNFeel]\nFileSystem=" << gui << "looknfeel\n";
    m_app.reset(new Ci::CCoreApp());
    uintptr_t host = m_window->id();
    // The plugin, render system and resource files passed here must already be written. The engine
    // draws into the host window, so both have the same size.
    m_app->create(host, wide(dir + "plugins.cfg"), wide(dir + "ogre.cfg"), wide(dir + "resources.cfg"),
                  wide(dir + "ogre.log"), wide(dir + "cegui.log"), {}, kWidth, kHeight, false, false);
    Ogre::Root* root = m_app->getOgreRoot();
    Ogre::SceneManager* sm =
        root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "scenemgr_main");
    // The camera hangs on a node, from which Ogre takes its position, and becomes the viewport's
    // camera before any frame is rendered.
    Ogre::Camera* camera = sm->createCamera("camera_main");
    sm->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
    m_app->getViewport()->setCamera(camera);
    sm->getRootSceneNode()->createChildSceneNode("scenenode_main");
    sm->getRootSceneNode()->createChildSceneNode("scenenode_temp");
    Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups();
    // A scheme loads its imagesets, fonts and looks through these default groups, so all four must
    // be set before createFromFile. The names are the section names of resources.cfg above.
    CEGUI::Scheme::setDefaultResourceGroup("Schemes");
    CEGUI::ImageManager::setImagesetDefaultResourceGroup("Imagesets");
    CEGUI::Font::setDefaultResourceGroup("Fonts");
    CEGUI::WidgetLookManager::setDefaultResourceGroup("LookNFeel");
    CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
    _writeAssets(sm);
    _writeConfig();
    _makeWindows();
    // The program path lies under the same temporary directory as media/Sonara/config, where
    // _writeConfig put the descriptions. Those files, and the meshes they name, must exist before
    // the scene is created.
    m_scene.reset(new CScene(&m_listener, m_dir.file("App/bin/lumora")));
    m_scene->create(m_app.get());
    m_ready = true;
  }

  // Builds the skeleton and meshes in memory, exports them to files, drops the copies in memory
  // and then registers the directory, so that the scene loads them as ordinary resources.
  void _writeAssets(Ogre::SceneManager* sm) {
    const std::string dir = m_dir.path() + "/assets/";
    std::filesystem::create_directories(dir);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup(kGen);
    // A manual skeleton has no file behind it; load() only marks it loaded, and the bone and
    // animation are added by hand afterwards.
    Ogre::SkeletonPtr skeleton = Ogre::SkeletonManager::getSingleton().create("singer.skeleton", kGen, true);
    skeleton->load();
    // Handle 0 is what the animation track and the vertex assignments below refer to, and the name
    // "Bip01" is what the link "hand" in avatarconfig.xml attaches to. Changing either here breaks
    // those references.
    Ogre::Bone* hip = skeleton->createBone("Bip01", 0);
    hip->setPosition(0, 1, 0);
    // Fixes the current bone position as the rest pose, so it must follow setPosition. Key frames
    // are offsets from that pose: at 1 s the bone is at (0.5, 1, 0), at 2 s at (1, 1, 0).
    skeleton->setBindingPose();
    Ogre::NodeAnimationTrack* track = skeleton->createAnimation("idle", 2.0f)->createNodeTrack(0, hip);
    track->createNodeKeyFrame(0)->setTranslate(Ogre::Vector3::ZERO);
    track->createNodeKeyFrame(2.0f)->setTranslate(Ogre::Vector3(1, 0, 0));
    Ogre::SkeletonSerializer().exportSkeleton(skeleton.get(), dir + "singer.skeleton");
    Ogre::MeshPtr body = testsupport::makeQuadMesh("gen_body.mesh", kGen);
    // The mesh stores its skeleton by name, so the exported body.mesh asks for "singer.skeleton",
    // the name of the file exported above.
    body->_notifySkeleton(skeleton);
    // All four corners of the quad follow bone 0 with full weight, so the whole body moves with
    // the animation. The assignments must be compiled into the vertex data after the last one is
    // added.
    for (unsigned v = 0; v < 4; ++v) {
      Ogre::VertexBoneAssignment vba;
      vba.vertexIndex = v;
      vba.boneIndex = 0;
      vba.weight = 1.0f;
      body->addBoneAssignment(vba);
    }
    body->_compileBoneAssignments();
    testsupport::exportQuadMesh(body, dir + "body.mesh");
    Ogre::MeshPtr mic = testsupport::makeQuadMesh("gen_mic.mesh", kGen);
    testsupport::exportQuadMesh(mic, dir + "mic.mesh");
    // A mesh file keeps only its material's name. The material therefore lives in the default
    // group, which outlasts the destruction of kGen.
    Ogre::MaterialManager::getSingleton().create("bench_floor", Ogre::RGN_DEFAULT);
    Ogre::MeshSerializer serializer;
    // Two equal planes, 40 by 40 and facing up Y, under separate names: club.xml lists both as
    // mirrors, which gives the two surfaces that BM_MirrorStageFrame expects.
    for (const char* name : {"floor.mesh", "wall.mesh"}) {
      Ogre::MeshPtr plane = Ogre::MeshManager::getSingleton().createPlane(std::string("gen_") + name, kGen,
                                                                          Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 40, 40,
                                                                          1, 1, true, 1, 1, 1, Ogre::Vector3::UNIT_Z);
      plane->getSubMesh(0)->setMaterialName("bench_floor");
      serializer.exportMesh(plane.get(), dir + name);
    }
    // The entity is made only to reach Ogre's built-in cube mesh, and is destroyed after the
    // export so that it never appears in a timed frame.
    Ogre::Entity* cube = sm->createEntity(Ogre::SceneManager::PT_CUBE);
    serializer.exportMesh(cube->getMesh().get(), dir + "box.mesh");
    sm->destroyEntity(cube);
    // With the copies in memory gone, a request for "singer.skeleton" has to read the exported
    // file.
    groups.destroyResourceGroup(kGen);
    Ogre::SkeletonManager::getSingleton().removeAll();
    // The directory is added after the last export because a group indexes a location's files when
    // it is added; a file written later would not be found by name.
    groups.addResourceLocation(dir, "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
  }

  // The IDs and names here are used by the benchmarks: part 1 is the body, decoration 3 the mic,
  // and "idle" serves both singing and the paper doll. Renaming one means changing the calls below
  // too.
  void _writeConfig() {
    const std::string config = "media/Sonara/config/";
    m_dir.write(config + "avatarconfig.xml",
                "<AvatarConfig><PartList><Part Name='body'/></PartList>"
                "<LinkList><Link Name='hand' BoneName='Bip01'/></LinkList>"
                "<AvatarList><Avatar FileName='singer.xml'/></AvatarList>"
                "<AnimList><Anim FileName='singer_anim.xml'/></AnimList></AvatarConfig>");
    m_dir.write(config + "singer.xml",
                "<Avatar Name='singer'><PartList><Part ID='1' File='body.mesh' Part='body'/></PartList>"
                "<DecorationList><Decoration ID='3' Link='hand' FileType='entity' File='mic'><Position/><Rotate/>"
                "</Decoration></DecorationList></Avatar>");
    m_dir.write(config + "singer_anim.xml",
                "<AnimModule Name='singer'><AnimList><Anim Name='idle' File='singer.skeleton' MoveDir='' "
                "ActorDir=''/></AnimList><AnimCfgList>"
                "<AnimCfg Type='sing_middle_normal'><Anim Name='idle' Num='1'/></AnimCfg>"
                "<AnimCfg Type='paperdoll_idle'><Anim Name='idle' Num='1'/></AnimCfg></AnimCfgList></AnimModule>");
    m_dir.write(config + "stageconfig.xml", "<StageList><Stage Name='club.xml'/><Stage Name='plain.xml'/></StageList>");
    m_dir.write(config + "club.xml",
                stage("club", "<MirrorModule><Mesh Name='floor.mesh'/><Mesh Name='wall.mesh'/></MirrorModule>"));
    m_dir.write(config + "plain.xml", stage("plain", ""));
    m_dir.write(config + "cameraconfig.xml", "<CameraCfg><Camera Type='notrackmove' Priority='1'/></CameraCfg>");
    m_dir.write(config + "item_gift.xml", "<GiftList/>");
  }

  // Needs the TaharezLook scheme loaded, for the StaticImage type. Sizes are pure pixels (scale
  // 0): the stage window spans x 100 to 500 and the avatar window 600 to 900, so they don't
  // overlap and both fit in 1024 by 768.
  void _makeWindows() {
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* sheet = windows.createWindow("DefaultWindow", "bench_sheet");
    Ci::CeguiCompat::setGuiSheet(sheet);
    CEGUI::Window* stageWindow = windows.createWindow("DefaultWindow", "StageRenderTarget");
    stageWindow->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 100), CEGUI::UDim(0, 50)));
    stageWindow->setSize(CEGUI::USize(CEGUI::UDim(0, 400), CEGUI::UDim(0, 300)));
    sheet->addChild(stageWindow);
    CEGUI::Window* avatarWindow = windows.createWindow("TaharezLook/StaticImage", "AvatarRenderTarget");
    avatarWindow->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 600), CEGUI::UDim(0, 50)));
    avatarWindow->setSize(CEGUI::USize(CEGUI::UDim(0, 300), CEGUI::UDim(0, 600)));
    sheet->addChild(avatarWindow);
  }

  bool m_ready = false;
  testsupport::TempDir m_dir{"vela_world_view_bench"};
  std::unique_ptr<testsupport::HostWindow> m_window;
  std::unique_ptr<Ci::CCoreApp> m_app;
  Listener m_listener;
  std::unique_ptr<CScene> m_scene;
};

// Stage `name` entered and singing, drawn frame by frame.
void stageFrames(benchmark::State& state, const char* name, size_t surfaces) {
  World* world = World::get();
  if (!world) {
    state.SkipWithError("no display: set VELA_TEST_DISPLAY or DISPLAY");
    return;
  }
  CScene* scene = world->scene();
  // Entering and leaving the stage lie outside the timed loop. The avatar wears part 1 and no
  // decoration on both stages.
  scene->enterStage(name, "singer", {1}, {});
  scene->startSing(false, 0);
  CStage* current = scene->getStageMgr()->getStage();
  // Guards the comparison: a stage with the wrong number of surfaces would give a meaningless
  // ratio. Even "plain" must have a mirror object, with an empty surface list. The stage is left
  // before returning, so the next benchmark doesn't start inside it.
  if (!current || !current->getMirror() || current->getMirror()->getSurfaces().size() != surfaces) {
    state.SkipWithError("the stage's mirror is not as expected");
    scene->leaveStage();
    return;
  }
  // The first frames compile programs and make the textures' buffers.
  for (int i = 0; i < 3; ++i) world->app()->render();
  for (auto _ : state) {
    scene->update(kStep);
    world->app()->render();
  }
  scene->leaveStage();
}

void BM_MirrorStageFrame(benchmark::State& state) { stageFrames(state, "club", 2); }
BENCHMARK(BM_MirrorStageFrame)->Unit(benchmark::kMillisecond);

void BM_PlainStageFrame(benchmark::State& state) { stageFrames(state, "plain", 0); }
BENCHMARK(BM_PlainStageFrame)->Unit(benchmark::kMillisecond);

void BM_DollShowHide(benchmark::State& state) {
  World* world = World::get();
  if (!world) {
    state.SkipWithError("no display: set VELA_TEST_DISPLAY or DISPLAY");
    return;
  }
  CPaperDoll& doll = *world->scene()->getActorMgr()->getDollMe();
  // Both are expected to exist before the first show, as their making is not meant to be timed.
  if (!doll.getTexture() || !doll.getGuiTexture()) {
    state.SkipWithError("the doll has no render texture or image");
    return;
  }
  for (auto _ : state) {
    // Body part 1 and decoration 3, the same outfit that BM_AvatarDressDirect puts on by hand.
    // Hiding within the pass lets every show start from a hidden doll.
    doll.show("AvatarRenderTarget", "singer", {1}, {3});
    doll.hide();
  }
}
BENCHMARK(BM_DollShowHide);

void BM_AvatarDressDirect(benchmark::State& state) {
  World* world = World::get();
  if (!world) {
    state.SkipWithError("no display: set VELA_TEST_DISPLAY or DISPLAY");
    return;
  }
  Ci::IAvatarSystem& system = *world->scene()->getActorMgr()->getDollMe()->getAvatarSystem();
  // The file and two zero triples, matching decoration 3 of singer.xml with its empty Position and
  // Rotate. Built once, so that making the strings is not timed.
  const std::vector<std::string> params = {"mic", "0 0 0", "0 0 0"};
  for (auto _ : state) {
    // The avatar is destroyed at the end of each pass, so the number of avatars in the system
    // doesn't grow with the iteration count.
    Ci::IAvatarState* avatar = system.createAvatar();
    avatar->setSkin("body", "body.mesh");
    avatar->addDecoration("hand", "entity", params);
    avatar->loadAnimation("idle", "singer.skeleton");
    avatar->play("idle", false, 0);
    system.destroyAvatar(avatar);
  }
}
BENCHMARK(BM_AvatarDressDirect);

}  // namespace

int main(int argc, char** argv) {
  // Without a display the program exits with 0 before any benchmark runs, so a machine without X
  // counts as skipped, not failed, and no ratio is sought among absent results.
  if (!testsupport::useTestDisplay()) {
    std::printf("vela_world_view_bench: no display (VELA_TEST_DISPLAY or DISPLAY); skipped\n");
    return 0;
  }
  // Each mirror surface draws the stage once more into its texture: two surfaces, three
  // scene renders beside one, and the GUI pass both frames share.
  // The doll looks its description up, binds its texture's viewport and sets the image.
  // The dolls run before any stage is entered: a stage left behind changes what making an
  // avatar costs, on one side of their ratio or the other.
  return benchratio::RunAndCompare(argc, argv,
                                   {{"BM_MirrorStageFrame_median", "BM_PlainStageFrame_median", 4.0},
                                    {"BM_DollShowHide_median", "BM_AvatarDressDirect_median", 2.0}},
                                   {}, 5, {"BM_DollShowHide|BM_AvatarDressDirect", "StageFrame"});
}
