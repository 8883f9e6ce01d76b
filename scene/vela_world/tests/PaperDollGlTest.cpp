// The paper dolls on the engine: built once with the scene, shown in TaharezLook image
// windows, drawn into their render textures, turned, dressed and released.
#include "ActorFixture.h"

#include <CEGUI/RendererModules/Ogre/Texture.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderSystem.h>
#include <OgreRenderTexture.h>
#include <OgreRenderWindow.h>

#include "stagecore/Animation.h"
#include "stagecore/CeguiCompat.h"
#include "vela_world/OrbitCamera.h"
#include "vela_world/PaperDoll.h"

namespace {

using namespace worldtest;

const float kPi = Ogre::Math::PI;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
Ogre::Vector3 position(const Ogre::Camera* camera) { return camera->getPosition(); }
Ogre::Vector3 direction(const Ogre::Camera* camera) { return camera->getDirection(); }
#pragma GCC diagnostic pop

// Records, at each update of a doll's texture, whether the doll's and the singer's
// entities are visible; added after the doll, so it sees the doll's own changes.
class Probe : public Ogre::RenderTargetListener {
 public:
  void preRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {
    ++pre;
    dollVisibleBefore = visible(doll);
    singerVisibleBefore = visible(singer);
  }
  void postRenderTargetUpdate(const Ogre::RenderTargetEvent&) override {
    ++post;
    dollVisibleAfter = visible(doll);
    singerVisibleAfter = visible(singer);
  }
  static bool visible(Ogre::SceneNode* node) {
    if (!node) return false;
    for (unsigned short i = 0; i < node->numAttachedObjects(); ++i)
      if (node->getAttachedObject(i)->getVisible()) return true;
    return false;
  }
  Ogre::SceneNode* doll = nullptr;
  Ogre::SceneNode* singer = nullptr;
  int pre = 0, post = 0;
  bool dollVisibleBefore = false, dollVisibleAfter = true, singerVisibleBefore = false, singerVisibleAfter = true;
};

class DollGl : public ActorGl {
 protected:
  void SetUp() override {
    ActorGl::SetUp();
    if (IsSkipped()) return;
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    m_sheet = windows.createWindow("DefaultWindow", "dollgl_sheet");
    Ci::CeguiCompat::setGuiSheet(m_sheet);
    m_avatarWindow = image("AvatarRenderTarget", 20, 30, 300, 600);
    m_shopWindow = image("ShopRenderTarget", 400, 30, 200, 200);
    // The generated meshes are lit: without light they are drawn black.
    sm->setAmbientLight(Ogre::ColourValue::White);
  }
  void TearDown() override {
    if (sm) sm->setAmbientLight(Ogre::ColourValue::Black);
    if (m_sheet) {
      Ci::CeguiCompat::setGuiSheet(nullptr);
      CEGUI::WindowManager::getSingleton().destroyWindow(m_sheet);
      CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }
    ActorGl::TearDown();
  }
  CEGUI::Window* image(const char* name, float x, float y, float w, float h) {
    CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow("TaharezLook/StaticImage", name);
    window->setPosition(CEGUI::UVector2(CEGUI::UDim(0, x), CEGUI::UDim(0, y)));
    window->setSize(CEGUI::USize(CEGUI::UDim(0, w), CEGUI::UDim(0, h)));
    m_sheet->addChild(window);
    return window;
  }
  static std::string imageOf(CEGUI::Window* window) { return window->getProperty("Image").c_str(); }

  CPaperDoll& me() { return *actors().getDollMe(); }
  CPaperDoll& mirror() { return *actors().getDollMirror(); }
  Ci::CAvatarSystem* dollSystem(CPaperDoll& doll) { return static_cast<Ci::CAvatarSystem*>(doll.getAvatarSystem()); }
  Ci::CAvatar* avatarOf(CPaperDoll& doll) { return static_cast<Ci::CAvatarState*>(doll.getAvatar())->getAvatar(); }
  std::string playing(CPaperDoll& doll) {
    Ogre::AnimationState* current = avatarOf(doll)->getAnimation()->getPlayer()->getCurrent();
    return current ? current->getAnimationName() : std::string();
  }
  std::vector<std::string> meshes(CPaperDoll& doll) {
    std::vector<std::string> out;
    Ogre::SceneNode* node = doll.getAvatar()->getOgreSceneNode();
    for (unsigned short i = 0; i < node->numAttachedObjects(); ++i)
      if (Ogre::Entity* e = dynamic_cast<Ogre::Entity*>(node->getAttachedObject(i)))
        out.push_back(e->getMesh()->getName());
    std::sort(out.begin(), out.end());
    return out;
  }
  Ogre::RenderTarget* target(CPaperDoll& doll) { return doll.getTexture()->getBuffer()->getRenderTarget(); }
  // Share of the texture's texels that are not transparent black.
  double textureShare(CPaperDoll& doll) {
    Ogre::HardwarePixelBufferSharedPtr buffer = doll.getTexture()->getBuffer();
    std::vector<unsigned char> texels(buffer->getWidth() * buffer->getHeight() * 4);
    Ogre::PixelBox box(buffer->getWidth(), buffer->getHeight(), 1, Ogre::PF_BYTE_RGBA, texels.data());
    buffer->getRenderTarget()->copyContentsToMemory(box, box);
    size_t n = 0;
    for (size_t i = 0; i < texels.size(); i += 4) n += texels[i] > 24 || texels[i + 1] > 24 || texels[i + 2] > 24;
    return double(n) / double(buffer->getWidth() * buffer->getHeight());
  }
  // Pixels of the render window inside the window's rectangle that differ from the dark red background.
  size_t shownPixels(CEGUI::Window* window) {
    Ogre::RenderWindow* render = app->getRenderWnd();
    const unsigned width = render->getWidth(), height = render->getHeight();
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    Ogre::PixelBox box(width, height, 1, Ogre::PF_BYTE_RGBA, pixels.data());
    render->copyContentsToMemory(box, box);
    const CEGUI::Rectf area = window->getOuterRectClipper();
    size_t n = 0;
    for (unsigned y = unsigned(area.top()); y < unsigned(area.bottom()) && y < height; ++y)
      for (unsigned x = unsigned(area.left()); x < unsigned(area.right()) && x < width; ++x) {
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        n += std::abs(p[0] - 128) > 24 || p[1] > 24 || p[2] > 24;
      }
    return n;
  }
  int errorLines(const std::string& fragment) {
    int n = 0;
    for (const testlog::Line& l : m_log.lines())
      n += l.kind == 1 && l.text.find("scene ：CPaperDoll") != std::string::npos &&
           l.text.find(fragment) != std::string::npos;
    return n;
  }

  CEGUI::Window* m_sheet = nullptr;
  CEGUI::Window* m_avatarWindow = nullptr;
  CEGUI::Window* m_shopWindow = nullptr;
};

TEST_F(DollGl, EachDollIsBuiltWithTheScene) {
  struct {
    CPaperDoll* doll;
    const char* name;
    const char* texture;
  } dolls[] = {{&me(), "paperdoll_me", "OgreRttTex"}, {&mirror(), "paperdoll_mirror", "OgreRttTexMirror"}};
  for (const auto& d : dolls) {
    SCOPED_TRACE(d.name);
    CPaperDoll& doll = *d.doll;
    EXPECT_TRUE(doll.isInitialised());
    ASSERT_TRUE(sm->hasSceneNode(d.name));
    Ogre::SceneNode* node = sm->getSceneNode(d.name);
    EXPECT_EQ(node, doll.getNode());
    EXPECT_EQ(node->getParent(), sm->getRootSceneNode());
    EXPECT_EQ(node->getPosition(), Ogre::Vector3::ZERO);
    Ci::CAvatarSystem* system = dollSystem(doll);
    ASSERT_TRUE(system);
    EXPECT_NE(system, avatarSystem());
    EXPECT_EQ(system->getAvatarSysNode()->getParent(), node);
    EXPECT_EQ(system->getUniquePrefix(), d.name);
    EXPECT_EQ(system->getAnimTrans(), Ci::ANIM_TRANS_SWITCH);
    EXPECT_TRUE(system->getDecorationFactory("entity"));
    EXPECT_TRUE(system->getDecorationFactory("pueffect"));
    EXPECT_FALSE(system->getDecorationFactory("cameranode"));
    EXPECT_NE(system->getDecorationFactory("entity"), avatarSystem()->getDecorationFactory("entity"));
    EXPECT_TRUE(system->getDecorationListener());
    EXPECT_EQ(system->getPartNames().size(), 2u);
    EXPECT_EQ(system->getLinkInfo("rhand").target, "Bip01");
    EXPECT_EQ(system->getAvatarCount(), 0u);
    // The render texture.
    ASSERT_TRUE(doll.getTexture());
    EXPECT_EQ(doll.getTexture()->getName(), d.texture);
    EXPECT_EQ(doll.getTexture()->getWidth(), 512u);
    EXPECT_EQ(doll.getTexture()->getHeight(), 1024u);
    EXPECT_EQ(doll.getTexture()->getFormat(), Ogre::PF_A8R8G8B8);
    EXPECT_EQ(doll.getTexture()->getNumMipmaps(), 0u);
    EXPECT_TRUE(doll.getTexture()->getUsage() & Ogre::TU_RENDERTARGET);
    EXPECT_EQ(target(doll)->getNumViewports(), 0u);
    EXPECT_FALSE(target(doll)->isActive()) << "a doll not shown is drawn each frame";
    // The camera and its orbit.
    Ogre::Camera* camera = doll.getCamera();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->getName(), std::string(d.name) + "_camera");
    EXPECT_FLOAT_EQ(camera->getNearClipDistance(), 5);
    EXPECT_TRUE(position(camera).positionEquals(Ogre::Vector3(0, 8.5f, 23.436f), 1e-3f)) << position(camera);
    EXPECT_TRUE(direction(camera).positionEquals(Ogre::Vector3::NEGATIVE_UNIT_Z, 1e-4f));
    ASSERT_TRUE(doll.getOrbit());
    EXPECT_TRUE(doll.getOrbit()->isEnabled());
    // The image "<name>/<name>" on the wrapped texture.
    const CEGUI::String image = Ci::CeguiCompat::imageName(d.name, d.name);
    ASSERT_TRUE(CEGUI::ImageManager::getSingleton().isDefined(image));
    const CEGUI::BasicImage& basic =
        static_cast<const CEGUI::BasicImage&>(CEGUI::ImageManager::getSingleton().get(image));
    EXPECT_EQ(Ci::CeguiCompat::imageAreaSize(basic), CEGUI::Sizef(512, 1024));
    EXPECT_EQ(basic.getRenderedOffset(), CEGUI::Vector2f(0, 0));
    ASSERT_TRUE(doll.getGuiTexture());
    EXPECT_EQ(doll.getGuiTexture()->getName(), d.name);
    EXPECT_EQ(static_cast<CEGUI::OgreTexture*>(doll.getGuiTexture())->getOgreTexture(), doll.getTexture());
  }
  EXPECT_EQ(me().imageProperty(), "set:paperdoll_me image:paperdoll_me");
}

TEST_F(DollGl, ShowDressesTheAvatarAndBindsTheTexture) {
  scene->showPaperDollMe("AvatarRenderTarget", "xiawa", {1, 2, 99}, {30, 77});
  CPaperDoll& doll = me();
  ASSERT_TRUE(doll.getAvatar());
  EXPECT_EQ(doll.getAvatarName(), "xiawa");
  EXPECT_EQ(doll.getWindow(), m_avatarWindow);
  EXPECT_FLOAT_EQ(doll.getCamera()->getAspectRatio(), 0.5f);
  EXPECT_EQ(imageOf(m_avatarWindow), "paperdoll_me/paperdoll_me");
  EXPECT_EQ(meshes(doll), (std::vector<std::string>{"body.mesh", "hair.mesh"}));
  ASSERT_EQ(doll.getAvatar()->getDecorationList().size(), 1u);
  EXPECT_EQ(doll.getAvatar()->getDecorationList()[0].link.name, "hand");
  EXPECT_EQ(doll.getAvatar()->getOgreSceneNode()->getParentSceneNode()->getParentSceneNode(), doll.getNode());
  // Unknown ids and the basic skin are left out without a word.
  EXPECT_EQ(errorLines("invalid"), 0);
  EXPECT_EQ(playing(doll), "b");  // "paperdoll_idle", switched to at once
  EXPECT_NEAR(doll.getAvatar()->getLeftTime(), kLengthB, 1e-4f);
  ASSERT_EQ(target(doll)->getNumViewports(), 1u);
  Ogre::Viewport* viewport = target(doll)->getViewport(0);
  EXPECT_EQ(viewport->getCamera(), doll.getCamera());
  EXPECT_EQ(viewport->getZOrder(), 0);
  EXPECT_EQ(viewport->getBackgroundColour(), Ogre::ColourValue(0, 0, 0, 0));
  EXPECT_TRUE(viewport->getClearEveryFrame());
  EXPECT_EQ(viewport->getClearBuffers(), unsigned(Ogre::FBT_COLOUR | Ogre::FBT_DEPTH | Ogre::FBT_STENCIL));
  EXPECT_TRUE(target(doll)->isActive());
  EXPECT_FALSE(viewport->getOverlaysEnabled());
  EXPECT_FALSE(viewport->getSkiesEnabled());
  EXPECT_FALSE(viewport->getShadowsEnabled());
  EXPECT_EQ(viewport->getActualWidth(), 512);
  EXPECT_EQ(viewport->getActualHeight(), 1024);
  render(2);
  EXPECT_GT(textureShare(doll), 0.001) << "the doll is not drawn";
  // The other doll is untouched.
  EXPECT_EQ(mirror().getAvatar(), nullptr);
  EXPECT_EQ(target(mirror())->getNumViewports(), 0u);
  EXPECT_FALSE(target(mirror())->isActive());
}

TEST_F(DollGl, ASecondShowBuildsAfresh) {
  scene->showPaperDollMe("AvatarRenderTarget", "xiawa", {1}, {});
  EXPECT_EQ(dollSystem(me())->getAvatarCount(), 1u);
  // The image is cleared by the hide inside show and then set again.
  m_avatarWindow->setProperty("Image", "TaharezLook/MouseArrow");
  scene->showPaperDollMe("AvatarRenderTarget", "nofoot", {1}, {});
  ASSERT_TRUE(me().getAvatar());
  EXPECT_EQ(dollSystem(me())->getAvatarCount(), 1u);
  EXPECT_EQ(me().getAvatarName(), "nofoot");
  EXPECT_EQ(meshes(me()), std::vector<std::string>{"nofoot_body.mesh"});
  EXPECT_EQ(imageOf(m_avatarWindow), "paperdoll_me/paperdoll_me");
  EXPECT_EQ(target(me())->getNumViewports(), 1u);
}

TEST_F(DollGl, AnUnknownWindowStillBuildsAndRendersTheDoll) {
  const float aspect = me().getCamera()->getAspectRatio();
  scene->showPaperDollMe("NoSuchWindow", "xiawa", {1}, {});
  ASSERT_TRUE(me().getAvatar());
  EXPECT_EQ(me().getWindow(), nullptr);
  EXPECT_FLOAT_EQ(me().getCamera()->getAspectRatio(), aspect);
  EXPECT_EQ(imageOf(m_avatarWindow), "");
  EXPECT_EQ(imageOf(m_shopWindow), "");
  EXPECT_EQ(target(me())->getNumViewports(), 1u);
  render(2);
  EXPECT_GT(textureShare(me()), 0.001);
}

// A lobby's frame places the preview where its box says and may clip it while the doll is
// shown: the camera follows the window's own shape, so the doll is never squeezed.
TEST_F(DollGl, TheCameraFollowsTheWindowsOwnShape) {
  CEGUI::Window* box = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "dollgl_box");
  box->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 300), CEGUI::UDim(0, 4)));
  m_sheet->addChild(box);
  box->addChild(m_avatarWindow);
  m_avatarWindow->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 180), CEGUI::UDim(0, 456)));
  scene->showPaperDollMe("AvatarRenderTarget", "xiawa", {1}, {});
  EXPECT_NEAR(me().getCamera()->getAspectRatio(), 180.0f / 456.0f, 1e-4f);
  // Moved into its frame at another size after the show.
  m_sheet->addChild(m_avatarWindow);
  m_avatarWindow->setArea(
      CEGUI::URect(CEGUI::UDim(0, 20), CEGUI::UDim(0, 30), CEGUI::UDim(0, 260), CEGUI::UDim(0, 320)));
  render(1);
  EXPECT_NEAR(me().getCamera()->getAspectRatio(), 240.0f / 290.0f, 1e-4f);
  EXPECT_GT(textureShare(me()), 0.001);
}

TEST_F(DollGl, HideAndSetPart) {
  // On a hidden doll both do nothing.
  scene->setPaperDollMePart(3);
  m_shopWindow->setProperty("Image", "TaharezLook/MouseArrow");
  scene->hidePaperDollMe();
  EXPECT_EQ(imageOf(m_shopWindow), "TaharezLook/MouseArrow");

  scene->showPaperDollMe("ShopRenderTarget", "xiawa", {1, 2}, {});
  EXPECT_FLOAT_EQ(me().getCamera()->getAspectRatio(), 1.0f);
  EXPECT_EQ(imageOf(m_shopWindow), "paperdoll_me/paperdoll_me");
  scene->setPaperDollMePart(3);  // hair2 in the hair slot
  EXPECT_EQ(meshes(me()), (std::vector<std::string>{"body.mesh", "hair2.mesh"}));
  scene->setPaperDollMePart(99);
  EXPECT_EQ(meshes(me()), (std::vector<std::string>{"body.mesh", "hair2.mesh"}));

  Probe probe;
  target(me())->addListener(&probe);
  scene->hidePaperDollMe();
  EXPECT_EQ(me().getAvatar(), nullptr);
  EXPECT_EQ(dollSystem(me())->getAvatarCount(), 0u);
  EXPECT_EQ(target(me())->getNumViewports(), 0u);
  EXPECT_FALSE(target(me())->isActive()) << "a hidden doll is drawn each frame";
  EXPECT_EQ(imageOf(m_shopWindow), "");
  target(me())->removeListener(&probe);
  // The doll is no listener of its texture any more: a manual update calls nobody.
  target(me())->addListener(&probe);
  render(1);
  target(me())->removeListener(&probe);
  // The second hide leaves the window alone.
  m_shopWindow->setProperty("Image", "TaharezLook/MouseArrow");
  scene->hidePaperDollMe();
  EXPECT_EQ(imageOf(m_shopWindow), "TaharezLook/MouseArrow");
}

TEST_F(DollGl, NewGlassesAndMicrophoneAreShownOffOnce) {
  const _tAvatarDecoration* rhand =
      scene->getResMgr()->getResAvatarMgr()->getResAvatar("xiawa", true)->getDecoration(33);
  const _tAvatarDecoration* glasses =
      scene->getResMgr()->getResAvatarMgr()->getResAvatar("xiawa", true)->getDecoration(34);
  ASSERT_TRUE(rhand && glasses);
  me().addDecoration(*rhand);  // hidden: nothing
  scene->showPaperDollMe("AvatarRenderTarget", "xiawa", {1}, {});
  EXPECT_EQ(playing(me()), "b");
  me().addDecoration(*rhand);
  EXPECT_EQ(me().getAvatar()->getDecorationList().size(), 1u);
  EXPECT_EQ(playing(me()), "a");  // the first entry of the first "paperdoll_microphone" unit
  EXPECT_NEAR(me().getAvatar()->getLeftTime(), kLengthA, 1e-4f);
  scene->update(1.0f);
  EXPECT_EQ(playing(me()), "a");
  scene->update(0.995f);  // under 0.01 s left: back to idle
  EXPECT_EQ(playing(me()), "b");
  EXPECT_NEAR(me().getAvatar()->getLeftTime(), kLengthB, 1e-4f);
  me().addDecoration(*glasses);
  EXPECT_EQ(playing(me()), "c");
  EXPECT_EQ(me().getAvatar()->getDecorationList().size(), 2u);
  // Idle again and again.
  scene->update(1.5f);
  EXPECT_EQ(playing(me()), "b");
  scene->update(1.0f);
  EXPECT_EQ(playing(me()), "b");
  EXPECT_NEAR(me().getAvatar()->getLeftTime(), kLengthB, 1e-4f);
}

TEST_F(DollGl, TurningMovesTheDollsOwnCamera) {
  const Ogre::Vector3 target(0, 8.5f, 0);
  const float distance = Ogre::Vector3(0, 13, 23).distance(target);
  const struct {
    const char* what;
    void (CScene::*slot)(float);
    float angle;
    float meYaw, mirrorYaw;
  } turns[] = {
      {"me left", &CScene::turnPaperDollMeLeft, 1.0f, 1.0f, 0.0f},
      {"me right", &CScene::turnPaperDollMeRight, 0.25f, 0.75f, 0.0f},
      {"mirror right", &CScene::turnPaperDollMirrorRight, 0.5f, 0.75f, -0.5f},
      {"mirror left", &CScene::turnPaperDollMirrorLeft, 7.0f, 0.75f, 6.5f - 2 * kPi},
      {"me left, wrapped", &CScene::turnPaperDollMeLeft, 6.0f, 6.75f - 2 * kPi, 6.5f - 2 * kPi},
  };
  for (const auto& t : turns) {
    SCOPED_TRACE(t.what);
    (scene.get()->*t.slot)(t.angle);
    EXPECT_NEAR(me().getOrbit()->getYaw(), t.meYaw, 1e-5f);
    EXPECT_NEAR(mirror().getOrbit()->getYaw(), t.mirrorYaw, 1e-5f);
    for (CPaperDoll* doll : {&me(), &mirror()}) {
      const float yaw = doll->getOrbit()->getYaw();
      const Ogre::Vector3 want = target + Ogre::Vector3(std::sin(yaw), 0, std::cos(yaw)) * distance;
      EXPECT_TRUE(position(doll->getCamera()).positionEquals(want, 1e-3f)) << position(doll->getCamera());
    }
  }
}

TEST_F(DollGl, RenderingShowsOnlyTheDoll) {
  CActor* singer = enter({1}, {});
  scene->startSing(false, 0);
  scene->showPaperDollMe("AvatarRenderTarget", "xiawa", {1}, {30});
  Probe probe;
  probe.doll = me().getAvatar()->getOgreSceneNode();
  probe.singer = singer->getAvatar()->getOgreSceneNode();
  target(me())->addListener(&probe);
  render(1);
  EXPECT_EQ(probe.pre, 1);
  EXPECT_TRUE(probe.dollVisibleBefore);  // shown by the doll's pre-render
  EXPECT_FALSE(probe.dollVisibleAfter);  // the whole scene hidden after
  EXPECT_FALSE(probe.singerVisibleAfter);
  render(1);
  EXPECT_TRUE(probe.dollVisibleBefore);
  EXPECT_FALSE(Probe::visible(probe.singer));
  // The doll's decoration is placed on its bone in the main group's callback.
  const Ogre::SceneNode* decoration = me().getAvatar()->getDecorationList().at(0).node;
  const Ogre::Bone* bone = avatarOf(me())->getSkinSource()->getSkeleton()->getBone("Bip01");
  EXPECT_TRUE(decoration->getPosition().positionEquals(bone->_getDerivedPosition(), 1e-4f));
  // With the stage drawn in the same frame Mesa reads the texture back blank: the faces drawn count.
  EXPECT_GT(target(me())->getViewport(0)->_getNumRenderedFaces(), 0u);
  target(me())->removeListener(&probe);
}

TEST_F(DollGl, ReleaseLeavesOnlyTheTexture) {
  scene->showPaperDollMe("AvatarRenderTarget", "xiawa", {1}, {});
  scene->destroy();
  CEGUI::Renderer* renderer = CEGUI::System::getSingleton().getRenderer();
  for (const char* name : {"paperdoll_me", "paperdoll_mirror"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(CEGUI::ImageManager::getSingleton().isDefined(Ci::CeguiCompat::imageName(name, name)));
    EXPECT_FALSE(renderer->isTextureDefined(name));
    EXPECT_FALSE(sm->hasCamera(std::string(name) + "_camera"));
    EXPECT_FALSE(sm->hasSceneNode(name));
  }
  EXPECT_EQ(imageOf(m_avatarWindow), "");
  EXPECT_TRUE(Ogre::TextureManager::getSingleton().resourceExists("OgreRttTex", Ogre::RGN_DEFAULT));
  EXPECT_TRUE(Ogre::TextureManager::getSingleton().resourceExists("OgreRttTexMirror", Ogre::RGN_DEFAULT));
  EXPECT_EQ(actors().getDollMe(), nullptr);
}

// The texture stays with OGRE: a scene built again takes it over instead of failing on its name.
TEST_F(DollGl, ASceneBuiltAgainShowsItsDolls) {
  scene->showPaperDollMe("AvatarRenderTarget", "xiawa", {1}, {});
  Ogre::Texture* first = me().getTexture().get();
  scene->destroy();
  scene->create(app);
  ASSERT_TRUE(actors().getDollMe());
  ASSERT_TRUE(me().getTexture());
  EXPECT_EQ(me().getTexture().get(), first);
  ASSERT_TRUE(mirror().getTexture());
  EXPECT_FALSE(logged("CActorMgr::create()"));
  scene->showPaperDollMe("AvatarRenderTarget", "xiawa", {1}, {});
  scene->showPaperDollMirror("ShopRenderTarget", "nofoot", {1}, {});
  EXPECT_EQ(imageOf(m_avatarWindow), "paperdoll_me/paperdoll_me");
  EXPECT_EQ(imageOf(m_shopWindow), "paperdoll_mirror/paperdoll_mirror");
  render(2);
  EXPECT_GT(textureShare(me()), 0.001);
  // With two dolls drawn in one frame Mesa reads the second texture back blank: the faces drawn count.
  EXPECT_GT(target(mirror())->getViewport(0)->_getNumRenderedFaces(), 0u);
}

// A missing idle skeleton, a missing mesh and a decoration on a missing bone: the doll
// renders the parts it has, each failure logged once, nothing leaves the frame.
TEST_F(DollGl, ABrokenAvatarStillRendersItsParts) {
  EXPECT_NO_THROW(scene->showPaperDollMe("AvatarRenderTarget", "lost", {1, 4}, {31, 30}));
  ASSERT_TRUE(me().getAvatar());
  EXPECT_EQ(meshes(me()), std::vector<std::string>{"body.mesh"});
  EXPECT_EQ(me().getAvatar()->getDecorationList().size(), 1u);  // the hand's, not the foot's
  EXPECT_EQ(errorLines("ghost.mesh"), 1);
  EXPECT_EQ(errorLines("nosuchbone"), 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NO_THROW(scene->update(0.1f));
    EXPECT_NO_THROW(render(1));
  }
  EXPECT_EQ(errorLines("missing.skeleton"), 1);
  EXPECT_NO_THROW(scene->setPaperDollMePart(4));
  EXPECT_EQ(errorLines("ghost.mesh"), 2);
  EXPECT_TRUE(me().getAvatar());
  EXPECT_GT(textureShare(me()), 0.001);
}

// The GUI is drawn after the textures and leaves the scissor test on with the rectangle
// of the window it drew last, here a button far from the doll: the doll's pictures, and
// the window that shows them, still hold the whole doll.
TEST_F(DollGl, TheGuiDrawnBeforeLeavesTheDollWhole) {
  CEGUI::Window* button = CEGUI::WindowManager::getSingleton().createWindow("TaharezLook/Button", "dollgl_button");
  button->setArea(CEGUI::URect(CEGUI::UDim(0, 900), CEGUI::UDim(0, 700), CEGUI::UDim(0, 960), CEGUI::UDim(0, 726)));
  button->setText("OK");
  m_sheet->addChild(button);
  render(1);  // the GUI drawn before the doll's first picture
  scene->showPaperDollMe("AvatarRenderTarget", "xiawa", {1}, {});
  render(2);
  const double shown = textureShare(me());
  const size_t inWindow = shownPixels(m_avatarWindow);
  // The same picture drawn alone with the scissor test off.
  Ogre::RenderSystem* rs = Ogre::Root::getSingleton().getRenderSystem();
  rs->_setViewport(target(me())->getViewport(0));
  rs->setScissorTest(false);
  target(me())->update();
  const double alone = textureShare(me());
  EXPECT_GT(alone, 0.001);
  EXPECT_NEAR(shown, alone, alone * 0.02);
  // The window shows the doll's texels, scaled to its own size.
  EXPECT_GT(double(inWindow), alone * 300 * 600 * 0.5);
}

}  // namespace
