/*
 * Tests window animations read from XML, with CEGUI running on its null renderer. The loader turns
 * XML into animations made of key-frame properties; the manager keeps some as templates by name
 * and others per window. An update advances the playing ones and picks their current frames, the
 * manager's render prepares the drawing, and a CEGUI render pass then puts the quads into the
 * window's geometry, so drawing tests need these three in that order. CEGUI and its two images are
 * set up once, while the fixture gives its tests a new manager, a new root window and an emptied
 * log.
 */
#include "stagecore/UiAni.h"
#include "stagecore/UiAniMgr.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/GeometryBuffer.h>
#include <CEGUI/RendererModules/Null/Renderer.h>
#include <gtest/gtest.h>

#include "CaptureLog.h"
#include "basekit/testing/DeepXml.h"
#include "stagecore/CeguiCompat.h"
#include "support/NullGui.h"

namespace {

using Ci::CUiAni;
using Ci::CUiAniMgr;
using StrProp = Ci::CUiAniProp<std::string>;

// Shared by the tests of this file. The fixture installs it before making a manager and clears its
// lines, so a test sees just its own messages.
CaptureFactory g_logs;

// Error lines written since the test began.
std::vector<std::string> errorLines() {
  std::vector<std::string> out;
  for (const CapturedLine& l : g_logs.mgr.log.lines) {
    // Expects every captured line to be an error, so a caller that counts errors also checks that
    // nothing else was logged. The rfind from position 0 means "starts with".
    EXPECT_EQ(l.kind, 1);
    EXPECT_EQ(l.colour, ICommonLog::LC_LIGHTRED);
    EXPECT_EQ(l.text.rfind("gui   ：", 0), 0u) << l.text;
    out.push_back(l.text);
  }
  return out;
}

// The vertices a window's geometry holds under the null renderer.
struct VertexPeek : CEGUI::NullGeometryBuffer {
  // The vertices are a protected member of the base class. Naming the member through the derived
  // struct gives access, and the resulting member pointer still belongs to the base, so it works
  // on a buffer that is not a VertexPeek. The cast to the null buffer holds because the null
  // renderer made it. The result refers to the live buffer and changes with the next pass.
  static const std::vector<CEGUI::Vertex>& of(CEGUI::Window* w) {
    auto& buffer = static_cast<CEGUI::NullGeometryBuffer&>(w->getGeometryBuffer());
    return buffer.*(&VertexPeek::d_vertices);
  }
};

// CEGUI under the null renderer, once for all tests; images AniSet/Frame1 (16x8) and
// AniSet/Frame2 (20x10) on one texture.
class CeguiEnv : public ::testing::Environment {
 public:
  void SetUp() override {
    gui = std::make_unique<testsupport::NullGui>("stagecore_ui_tests_cegui.log");
    gui->resources().setResourceGroupDirectory("tests", STAGECORE_TEST_DATA);
    gui->resources().setDefaultResourceGroup("tests");
    CEGUI::Texture& tex = gui->renderer().createTexture("AniTex", CEGUI::Sizef(64, 64));
    testsupport::addImage("AniSet/Frame1", tex, 0, 0, 16, 8);
    // The numbers are left, top, right and bottom, not a size: 36 - 16 = 20 wide and 10 high.
    testsupport::addImage("AniSet/Frame2", tex, 16, 0, 36, 10);
  }
  // Shuts CEGUI down after the last test but before static objects are destroyed, so it does not
  // depend on their order of destruction.
  void TearDown() override { gui.reset(); }
  std::unique_ptr<testsupport::NullGui> gui;
};
// Runs as a global initializer, so the environment is registered before main starts the tests.
// GoogleTest takes ownership of the object, which must not be deleted here.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new CeguiEnv);

class UiAniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log comes first, so that whatever the manager reports is captured.
    createCommonMgr(&g_logs);
    g_logs.mgr.log.lines.clear();
    mgr = new CUiAniMgr;
    root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "TestRoot");
    CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(root);
  }
  void TearDown() override {
    // The manager goes first, while the windows its animations point to still exist. The root is
    // taken out of the GUI context before it is destroyed. destroyWindow just queues a window, so
    // the dead pool is emptied to free it. The log is removed last, so the earlier steps can still
    // write to it.
    delete mgr;
    CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(nullptr);
    CEGUI::WindowManager::getSingleton().destroyWindow(root);
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
    destroyCommonMgr(&g_logs);
  }
  // Makes a window of 200 by 100 pixels at the top left of the root, so positions inside it equal
  // screen positions. It is destroyed together with the root.
  CEGUI::Window* child(const char* name) {
    CEGUI::Window* w = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", name);
    w->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 200), CEGUI::UDim(0, 100)));
    root->addChild(w);
    return w;
  }
  static std::vector<int32_t> times(const StrProp* p) {
    std::vector<int32_t> t;
    for (const auto& f : p->getKeyFrames()) t.push_back(f.time);
    return t;
  }
  static void renderPass() { CEGUI::System::getSingleton().renderAllGUIContexts(); }

  CUiAniMgr* mgr = nullptr;
  CEGUI::Window* root = nullptr;
};

// Shows Frame1 from 0 ms and Frame2 from 100 ms, both at (5, 7), and starts by itself. The
// animation's name is Shine, by which templates and window animations are looked up.
const char* const kImageAni =
    "<Ani Name=\"Shine\" TotalTime=\"200\" InitPlay=\"True\">"
    "<P Name=\"Image\"><K Time=\"0\" Imageset=\"set:AniSet image:Frame1\"/>"
    "<K Time=\"100\" Imageset=\"set:AniSet image:Frame2\"/></P>"
    "<P Name=\"Position\"><K Time=\"0\" Position=\"x:5 y:7\"/></P></Ani>";

TEST_F(UiAniTest, FileGivesTemplates) {
  EXPECT_EQ(CUiAniMgr::mpAniMgr, mgr);
  mgr->setup({"anims.xml"});
  CUiAni* blink = mgr->getTemplate("Blink");
  CUiAni* walk = mgr->getTemplate("Walk");
  CUiAni* spin = mgr->getTemplate("Spin");
  ASSERT_TRUE(blink && walk && spin);
  EXPECT_TRUE(blink->loop());
  EXPECT_TRUE(blink->playing());  // InitPlay="True"
  EXPECT_EQ(blink->getTotalTime(), 300);
  auto* blinkImage = dynamic_cast<Ci::CUiAniPropImage*>(blink->getProp("Image"));
  ASSERT_NE(blinkImage, nullptr);
  EXPECT_EQ(times(blinkImage), (std::vector<int32_t>{0, 150}));
  EXPECT_EQ(blinkImage->getKeyFrames()[1].value, "set:AniSet image:Frame2");
  // The image property draws, so it can also be reached as a render under the same name.
  EXPECT_NE(blink->getRender("Image"), nullptr);

  EXPECT_FALSE(walk->loop());
  EXPECT_FALSE(walk->playing());
  auto* walkPos = dynamic_cast<Ci::CUiAniPropPosition*>(walk->getProp("Position"));
  ASSERT_NE(walkPos, nullptr);
  EXPECT_EQ(times(walkPos), (std::vector<int32_t>{0, 500, 500}));  // a frame without Time reuses the last
  EXPECT_EQ(walk->getProp("Colour"), nullptr);                     // unknown property skipped

  EXPECT_TRUE(spin->loop());             // "false" is not "False"
  EXPECT_EQ(spin->getTotalTime(), 500);  // no TotalTime: the value read last
  EXPECT_EQ(errorLines().size(), 1u);    // the nameless element
}

TEST_F(UiAniTest, LayoutWindowsGetIndependentClones) {
  // The templates are read before the layout, because the windows' animations are cloned from
  // them.
  mgr->setup({"anims.xml"});
  CEGUI::Window* layout = Ci::CeguiCompat::loadLayout("anim.layout");
  ASSERT_NE(layout, nullptr);
  root->addChild(layout);
  CEGUI::Window* star1 = Ci::CeguiCompat::findWindow("Star1");
  CEGUI::Window* star2 = Ci::CeguiCompat::findWindow("Star2");
  CEGUI::Window* walker = Ci::CeguiCompat::findWindow("Walker");
  CEGUI::Window* plain = Ci::CeguiCompat::findWindow("Plain");
  ASSERT_TRUE(star1 && star2 && walker && plain);
  EXPECT_EQ(star1->getParent(), layout);
  // "UnifiedAreaRect" reached the window as "Area".
  EXPECT_EQ(star1->getArea(),
            CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 20), CEGUI::UDim(0, 110), CEGUI::UDim(0, 70)));

  CUiAniMgr::WndAniMap& map = mgr->_getWndAniMap();
  ASSERT_EQ(map.size(), 3u);  // no template for Plain
  // Uses count because indexing the map with a missing window would insert an empty entry for it.
  EXPECT_EQ(map.count(plain), 0u);
  ASSERT_EQ(map[star1].size(), 1u);
  ASSERT_EQ(map[star2].size(), 1u);
  CUiAni* a = map[star1][0];
  CUiAni* b = map[star2][0];
  EXPECT_NE(a, b);
  EXPECT_NE(a, mgr->getTemplate("Blink"));
  EXPECT_EQ(a->getWindow(), star1);
  EXPECT_EQ(b->getWindow(), star2);
  EXPECT_TRUE(a->playing());                // InitPlay
  EXPECT_FALSE(map[walker][0]->playing());  // stays stopped until play

  auto* pa = static_cast<StrProp*>(a->getProp("Image"));
  auto* pb = static_cast<StrProp*>(b->getProp("Image"));
  EXPECT_NE(pa, pb);
  // Changes the clone of Star1 alone; the clone of Star2 must still hold the frame from the file,
  // which shows that key frames are not shared.
  pa->modifyKeyFrame(0, {0, "AniSet/Frame2"});
  EXPECT_EQ(pb->getKeyFrames()[0].value, "set:AniSet image:Frame1");
  // Takes both clones to 100 ms. Stopping b puts it back to 0, so the second update moves just a,
  // to 200 ms, which is still below its total of 300.
  mgr->update(0.1f);
  b->stop();
  mgr->update(0.1f);
  EXPECT_EQ(a->getTime(), 200);
  EXPECT_EQ(b->getTime(), 0);
  EXPECT_EQ(mgr->getTemplate("Blink")->getTime(), 0);  // templates are not advanced
}

struct TimeCase {
  const char* name;
  bool loop;
  std::vector<int32_t> times;  // after each update of 300 ms; -1: stopped
};
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }
class UiAniTimeTest : public ::testing::TestWithParam<TimeCase> {};

// With a total of 1000, a looping animation at 900 goes to 1200 and wraps to 200 in the same
// update. One that plays once keeps the 1200 and still counts as playing; the next update finds it
// past the end and stops it.
TEST_P(UiAniTimeTest, Advances) {
  CUiAni ani(nullptr, "t");
  ani.setTotalTime(1000);
  ani.loop(GetParam().loop);
  ani.play();
  std::vector<int32_t> seen;
  for (size_t i = 0; i < GetParam().times.size(); ++i) {
    ani.update(300);
    seen.push_back(ani.playing() ? ani.getTime() : -1);
  }
  EXPECT_EQ(seen, GetParam().times);
}

INSTANTIATE_TEST_SUITE_P(Tables, UiAniTimeTest,
                         ::testing::Values(TimeCase{"looping", true, {300, 600, 900, 200, 500}},
                                           TimeCase{"once", false, {300, 600, 900, 1200, -1, -1}}),
                         [](const ::testing::TestParamInfo<TimeCase>& i) { return std::string(i.param.name); });

struct OrderCase {
  const char* name;
  std::vector<int32_t> added;  // key-frame times in the order added; value "f<time>"
  int32_t at;
  const char* current;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
class UiAniOrderTest : public ::testing::TestWithParam<OrderCase> {};

// The search goes from the last stored frame to the first and takes the first one whose time has
// been reached, so the order of adding matters. For frames stored as 200, 0, 100 and a time of
// 250, it meets 100 first and picks it, though 200 has been reached as well. If no frame has been
// reached, the current frame is empty.
TEST_P(UiAniOrderTest, LatestReachedFromTheEnd) {
  Ci::CUiAniPropImage prop(nullptr);
  for (int32_t t : GetParam().added) prop.addKeyFrame({t, "f" + std::to_string(t)}, -1);
  prop.update(GetParam().at);
  EXPECT_EQ(prop.getCurrentFrame(), GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(Tables, UiAniOrderTest,
                         ::testing::Values(OrderCase{"sortedMid", {0, 100, 200}, 150, "f100"},
                                           OrderCase{"sortedEnd", {0, 100, 200}, 250, "f200"},
                                           OrderCase{"unsortedMid", {200, 0, 100}, 150, "f100"},
                                           OrderCase{"unsortedHidesLate", {200, 0, 100}, 250, "f100"},
                                           OrderCase{"notYetReached", {100, 200}, 50, ""}),
                         [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

TEST(UiAniPropTest, KeyFrameEditing) {
  Ci::CUiAniPropPosition prop(nullptr);
  // An index of -1 appends when adding, but does nothing when deleting. The list goes from a, b to
  // z, a, b, then to z, a, y, and the last deletion takes out a. Calls with an index out of range
  // leave it unchanged.
  prop.addKeyFrame({0, "a"}, -1);
  prop.addKeyFrame({1, "b"}, -1);
  prop.addKeyFrame({2, "c"}, 2);  // index == count: nothing
  EXPECT_EQ(prop.getKeyFrames().size(), 2u);
  prop.addKeyFrame({5, "z"}, 0);  // inserts before the first
  prop.modifyKeyFrame(2, {9, "y"});
  prop.modifyKeyFrame(3, {9, "x"});  // out of range
  prop.deleteKeyFrame(-1);
  prop.deleteKeyFrame(1);
  ASSERT_EQ(prop.getKeyFrames().size(), 2u);
  EXPECT_EQ(prop.getKeyFrames()[0].value, "z");
  EXPECT_EQ(prop.getKeyFrames()[1].value, "y");
  EXPECT_EQ(prop.getKeyFrames()[1].time, 9);
}

TEST(UiAniModelTest, SetPropCloneAndPlay) {
  CUiAni ani(nullptr, "m");
  auto* first = new Ci::CUiAniPropImage(&ani);
  ani.setProp("Image", first);
  // The animation owns its properties, so setting a name again has to free the old one and also
  // drop it from the renders; otherwise the count would be 2 and one entry would point to freed
  // memory.
  ani.setProp("Image", new Ci::CUiAniPropImage(&ani));  // the first is deleted (ASan would tell)
  EXPECT_EQ(ani.renderCount(), 1u);
  ani.setProp("Position", new Ci::CUiAniPropPosition(&ani));
  static_cast<StrProp*>(ani.getProp("Position"))->addKeyFrame({0, "x:1 y:2"}, -1);
  ani.setTotalTime(400);
  ani.setInitPlay(true);
  ani.update(50);
  ani.stop();
  EXPECT_FALSE(ani.playing());

  // A clone takes its start from the InitPlay mark, not from the state of its source: the source
  // is stopped, yet the copy plays from 0. It has its own properties, which name the copy as their
  // owner. The caller owns the clone.
  std::unique_ptr<CUiAni> copy(ani.clone());
  EXPECT_TRUE(copy->playing());
  EXPECT_EQ(copy->getTime(), 0);
  EXPECT_EQ(copy->getTotalTime(), 400);
  EXPECT_EQ(copy->getWindow(), nullptr);
  auto* pos = dynamic_cast<Ci::CUiAniPropPosition*>(copy->getProp("Position"));
  ASSERT_NE(pos, nullptr);
  EXPECT_NE(pos, ani.getProp("Position"));
  EXPECT_EQ(pos->getOwner(), copy.get());
  EXPECT_EQ(pos->getKeyFrames().size(), 1u);
  EXPECT_NE(copy->getRender("Image"), ani.getRender("Image"));
  EXPECT_EQ(copy->getProp("None"), nullptr);
}

TEST_F(UiAniTest, UpdateTruncatesToMilliseconds) {
  CUiAni* ani = mgr->createAni(child("Timed"), kImageAni, false);
  ASSERT_NE(ani, nullptr);
  // 16.6 ms counts as 16 and the later 0.9 ms as 0. The fractions are dropped at each update and
  // not carried over, or the sum of 17.5 would show as 17.
  mgr->update(0.0166f);
  EXPECT_EQ(ani->getTime(), 16);
  mgr->update(0.0009f);
  EXPECT_EQ(ani->getTime(), 16);
}

TEST_F(UiAniTest, ImageIsDrawnIntoTheWindowGeometry) {
  CEGUI::Window* w = child("Drawn");
  CUiAni* ani = mgr->createAni(w, kImageAni, false);
  ASSERT_NE(ani, nullptr);
  mgr->update(0.0f);  // frame at 0 ms: Frame1 (16x8) at (5, 7)
  mgr->render();
  renderPass();
  const std::vector<CEGUI::Vertex>& v = VertexPeek::of(w);
  // A quad is two triangles of three vertices each.
  ASSERT_EQ(v.size(), 6u);  // one quad
  // The box starts inside out, so the first vertex replaces all four limits. Frame1 at (5, 7) must
  // then reach to 5 + 16 = 21 and 7 + 8 = 15.
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const CEGUI::Vertex& p : v) {
    minX = std::min(minX, p.position.d_x);
    minY = std::min(minY, p.position.d_y);
    maxX = std::max(maxX, p.position.d_x);
    maxY = std::max(maxY, p.position.d_y);
  }
  EXPECT_FLOAT_EQ(minX, 5);
  EXPECT_FLOAT_EQ(minY, 7);
  EXPECT_FLOAT_EQ(maxX, 21);
  EXPECT_FLOAT_EQ(maxY, 15);
  EXPECT_EQ(w->getGeometryBuffer().getActiveTexture(),
            &CEGUI::System::getSingleton().getRenderer()->getTexture("AniTex"));

  // Later frames: still one quad per pass, of the image now current.
  mgr->update(0.15f);
  mgr->render();
  renderPass();
  // A second pass without a new update or render must not add to the geometry; quads piling up
  // would show here as 12 vertices.
  renderPass();
  ASSERT_EQ(VertexPeek::of(w).size(), 6u);
  float width = 0;
  for (const CEGUI::Vertex& p : VertexPeek::of(w)) width = std::max(width, p.position.d_x - 5);
  EXPECT_FLOAT_EQ(width, 20);  // Frame2

  ani->stop();
  mgr->update(0.1f);
  // Makes CEGUI build the window's geometry again; without this the quad of the earlier pass could
  // simply remain. The window draws nothing of its own, so no vertices are left.
  w->invalidate();
  renderPass();
  EXPECT_EQ(VertexPeek::of(w).size(), 0u);
}

TEST_F(UiAniTest, UnknownImageDrawsNothing) {
  CEGUI::Window* w = child("NoImage");
  // The XML is well formed, so the animation is made although its image does not exist. The
  // missing image matters at drawing time, where it must leave no quad and cause no failure.
  ASSERT_NE(mgr->createAni(w,
                           "<A Name=\"X\" TotalTime=\"100\" InitPlay=\"True\"><P Name=\"Image\">"
                           "<K Time=\"0\" Imageset=\"set:Nope image:Nothing\"/></P></A>",
                           false),
            nullptr);
  mgr->update(0.01f);
  mgr->render();
  renderPass();
  EXPECT_EQ(VertexPeek::of(w).size(), 0u);
}

TEST_F(UiAniTest, BadFilesAndTextLoadNothing) {
  mgr->setup({"missing.xml", "broken.xml"});
  EXPECT_EQ(mgr->getTemplate("Broken"), nullptr);
  // Copied before the calls with bad text below, so their messages are not part of the count.
  std::vector<std::string> lines = errorLines();
  ASSERT_EQ(lines.size(), 3u);  // missing; broken: parse error and nothing loaded
  EXPECT_NE(lines[0].find("missing.xml"), std::string::npos);
  EXPECT_NE(lines[2].find("broken.xml"), std::string::npos);
  CEGUI::Window* w = child("Bad");
  EXPECT_EQ(mgr->createAni(w, "<A Name=\"X\"", false), nullptr);
  EXPECT_EQ(mgr->createAni(w, "", false), nullptr);
  // An unknown window name gives no animation even with good XML. This differs from passing a null
  // window pointer, for which an animation is made and kept.
  EXPECT_EQ(mgr->createAni(CEGUI::String("NoSuchWindow"), kImageAni, false), nullptr);
  EXPECT_TRUE(mgr->_getWndAniMap().empty());
}

TEST_F(UiAniTest, TextNestedTooDeepLoadsNothingWithALogLine) {
  const std::string deep = "<A Name=\"Deep\" TotalTime=\"1\">" + testxml::deepXml();
  EXPECT_EQ(mgr->createAni(child("Deep"), deep, false), nullptr);
  EXPECT_EQ(mgr->getTemplate("Deep"), nullptr);
  // One line that names the depth limit is enough, so other messages about the failed load do not
  // disturb the test.
  bool refused = false;
  for (const CapturedLine& l : g_logs.mgr.log.lines)
    refused |= l.kind == 1 && l.text.find("elements nested deeper than 256") != std::string::npos;
  EXPECT_TRUE(refused);
}

TEST_F(UiAniTest, TimesOutsideTheirRangeAreRefusedWithALogLine) {
  struct Case {
    const char* what;
    const char* xml;
    bool made;                    // the template "T" exists afterwards
    int32_t total;                // its total time
    std::vector<int32_t> frames;  // its image key frames' times
    const char* logged;           // part of the one error line, or null for none
  };
  // A refused total time prevents the whole animation, while a refused key-frame time drops just
  // that frame: of 0, -5 and 50, the frames 0 and 50 remain. 4294967296 is 2 to the power of 32
  // and would become a valid-looking 0 if cut to 32 bits. In the last row, the frame without a
  // time follows a refused -1 and so takes the last accepted value, the total of 100.
  const Case cases[] = {
      {"smallest 32-bit total time",
       "<A Name=\"T\" TotalTime=\"-2147483648\"><P Name=\"Image\"><K Time=\"0\" Imageset=\"a\"/></P></A>",
       false,
       0,
       {},
       "TotalTime=\"-2147483648\" refused"},
      {"negative total time", "<A Name=\"T\" TotalTime=\"-1\"/>", false, 0, {}, "TotalTime=\"-1\" refused"},
      {"total time beyond 32 bits",
       "<A Name=\"T\" TotalTime=\"99999999999\"/>",
       false,
       0,
       {},
       "TotalTime=\"99999999999\" refused"},
      {"largest total time", "<A Name=\"T\" TotalTime=\"2147483647\"/>", true, INT32_MAX, {}, nullptr},
      {"negative key frame time",
       "<A Name=\"T\" TotalTime=\"100\"><P Name=\"Image\"><K Time=\"0\" Imageset=\"a\"/><K Time=\"-5\" Imageset=\"b\"/>"
       "<K Time=\"50\" Imageset=\"c\"/></P></A>",
       true,
       100,
       {0, 50},
       "Time=\"-5\" refused"},
      {"key frame time beyond 32 bits",
       "<A Name=\"T\" TotalTime=\"100\"><P Name=\"Image\"><K Time=\"4294967296\" Imageset=\"a\"/></P></A>",
       true,
       100,
       {},
       "Time=\"4294967296\" refused"},
      {"a refused time is not reused",
       "<A Name=\"T\" TotalTime=\"100\"><P Name=\"Image\"><K Time=\"-1\" Imageset=\"a\"/><K Imageset=\"b\"/></P></A>",
       true,
       100,
       {100},
       "Time=\"-1\" refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_logs.mgr.log.lines.clear();
    // A new manager for each case, or a "T" left by an earlier row would be found where none
    // should exist. The member is replaced, so TearDown deletes the last one.
    delete mgr;
    mgr = new CUiAniMgr;
    Ci::CUiAniLoader loader(mgr);
    // Passing true registers the result as a template with the manager, so it is not deleted here.
    // With false, the caller has to delete it.
    CUiAni* ani = loader.loadXmlInMemory(c.xml, true);
    EXPECT_EQ(ani != nullptr, c.made);
    CUiAni* t = mgr->getTemplate("T");
    ASSERT_EQ(t != nullptr, c.made);
    if (t) {
      EXPECT_EQ(t->getTotalTime(), c.total);
      const auto* image = static_cast<const StrProp*>(t->getProp("Image"));
      // An animation without an image property counts as having no frames.
      EXPECT_EQ(image ? times(image) : std::vector<int32_t>{}, c.frames);
    }
    const std::vector<std::string> lines = errorLines();
    if (c.logged) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

TEST(UiAniModelTest, AdvancingNeverOverflows) {
  struct Case {
    const char* what;
    int32_t total;
    bool loop;
    std::vector<int32_t> steps;
    int32_t time;  // after the steps
    bool playing;
  };
  // Sums that leave the 32-bit range stay at its limit: two steps of INT32_MIN end at INT32_MIN,
  // where plain wrapping would give 0. In the second row the time equals the total, which is not
  // yet past the end, so the animation keeps playing. In the fourth row the first step lands far
  // beyond 10, and the second update notices that, stops it and sets the time to 0.
  const Case cases[] = {
      {"longest animation, looping", INT32_MAX, true, {INT32_MAX, INT32_MAX}, INT32_MAX, true},
      {"longest animation, once", INT32_MAX, false, {INT32_MAX, INT32_MAX, 1}, INT32_MAX, true},
      {"negative total set by code, looping", INT32_MIN, true, {1, INT32_MAX}, INT32_MAX, true},
      {"large step beyond a short total", 10, false, {INT32_MAX, 1}, 0, false},
      {"negative steps", 100, true, {INT32_MIN, INT32_MIN}, INT32_MIN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUiAni ani(nullptr, "A");
    ani.setTotalTime(c.total);
    ani.loop(c.loop);
    ani.play();
    for (int32_t step : c.steps) ani.update(step);
    EXPECT_EQ(ani.getTime(), c.time);
    EXPECT_EQ(ani.playing(), c.playing);
  }
}

TEST_F(UiAniTest, FrameTimesBeyondTheRangeAreKeptInside) {
  CEGUI::Window* w = child("Huge");
  CUiAni* ani = mgr->createAni(w, "<A Name=\"L\" TotalTime=\"2147483647\" InitPlay=\"True\"/>", false);
  ASSERT_NE(ani, nullptr);
  // Converting a float that does not fit an int is undefined in C++, so the milliseconds have to
  // be limited before the conversion. A huge step counts as INT32_MAX, a huge negative one as
  // INT32_MIN, and a NaN leaves the time as it was.
  mgr->update(1e10f);
  EXPECT_EQ(ani->getTime(), INT32_MAX);
  mgr->update(std::nanf(""));
  EXPECT_EQ(ani->getTime(), INT32_MAX);
  mgr->update(-1e10f);
  EXPECT_EQ(ani->getTime(), -1);  // INT32_MAX + INT32_MIN
}

TEST_F(UiAniTest, TextEndingInsideAUtf8SequenceParsesWithinItsBuffer) {
  // A lead byte right before the terminator; the parser must not read past the text.
  const std::string text = std::string("<Ani Name=\"T\" TotalTime=\"5\"/>\n") + "\xCF";
  // A heap block of exactly the text and its terminator, so that a memory checker reports a read
  // of even one byte more. The byte CF announces a second byte, and the terminator stands in its
  // place.
  std::unique_ptr<char[]> exact(new char[text.size() + 1]);
  std::memcpy(exact.get(), text.c_str(), text.size() + 1);
  Ci::CUiAniLoader loader(mgr);
  // The animation was not registered, so it is deleted here. Deleting null is allowed, so the test
  // holds whether or not the text yields one.
  delete loader.loadXmlInMemory(exact.get(), false);
}

TEST_F(UiAniTest, DestroyAniRemovesTheFirstOfTheName) {
  CEGUI::Window* w = child("Twice");
  CUiAni* first = mgr->createAni(w, kImageAni, false);
  CUiAni* second = mgr->createAni(w, kImageAni, false);
  ASSERT_TRUE(first && second);
  // A name that matches nothing leaves the list alone. With two animations of the same name, one
  // call removes just the earlier one, so first must not be used afterwards.
  mgr->destroyAni(w, "Other");
  ASSERT_EQ(mgr->_getWndAniMap()[w].size(), 2u);
  mgr->destroyAni(w, "Shine");
  ASSERT_EQ(mgr->_getWndAniMap()[w].size(), 1u);
  EXPECT_EQ(mgr->_getWndAniMap()[w][0], second);
  // The property is created on the window's animation of that name. An unknown property name gives
  // null, and so does an animation name the window does not have.
  EXPECT_NE(mgr->createAniProp(w, "Shine", "Position"), nullptr);
  EXPECT_EQ(mgr->createAniProp(CEGUI::String("Twice"), "Shine", "Colour"), nullptr);
  EXPECT_EQ(mgr->createAniProp(w, "Other", "Image"), nullptr);
}

TEST_F(UiAniTest, RegisteredTextGivesATemplateAndAWindowCopy) {
  CEGUI::Window* w = child("Reg");
  // The parsed animation stays with the manager as the template, and the window receives a
  // separate copy, so later changes to one do not reach the other.
  CUiAni* ani = mgr->createAni(CEGUI::String("Reg"), kImageAni, true);
  ASSERT_NE(ani, nullptr);
  CUiAni* tmpl = mgr->getTemplate("Shine");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_NE(ani, tmpl);
  EXPECT_EQ(ani->getWindow(), w);
  CUiAni* again = mgr->createAni("Shine", true);  // replaces the template
  EXPECT_EQ(mgr->getTemplate("Shine"), again);
  EXPECT_EQ(mgr->cloneAni(w, "Missing"), nullptr);
  // Without a window the animation is still kept (and freed) by the manager.
  CUiAni* loose = mgr->createAni(static_cast<CEGUI::Window*>(nullptr), kImageAni, false);
  ASSERT_NE(loose, nullptr);
  // The animation is filed under a null window. The update and render below must therefore cope
  // with an animation that has no window.
  EXPECT_EQ(mgr->_getWndAniMap()[nullptr].size(), 1u);
  mgr->update(0.01f);
  mgr->render();
}

TEST_F(UiAniTest, DestroyedWindowTakesItsAnimationsAlong) {
  CEGUI::Window* w = child("Doomed");
  ASSERT_NE(mgr->createAni(w, kImageAni, false), nullptr);
  CEGUI::WindowManager::getSingleton().destroyWindow(w);
  // The entry is gone right after destroyWindow, before the dead pool is emptied, so no update in
  // between can reach an animation of the destroyed window.
  EXPECT_TRUE(mgr->_getWndAniMap().empty());
  mgr->update(0.02f);  // nothing left that points at the window
  mgr->render();
}

struct NameCase {
  const char* in;
  const char* out;
};

// An image string is converted to "set/image" when both parts are present, and extra spaces are
// ignored. A string with just the set part, or already in the new form, comes back unchanged. A
// point needs its x: and y: labels, so "3 4" is refused.
TEST(CeguiCompatTest, ImageStringsAndPropertyNames) {
  const NameCase images[] = {{"set:AniSet image:Frame1", "AniSet/Frame1"},
                             {" set:A  image:B ", "A/B"},
                             {"AniSet/Frame1", "AniSet/Frame1"},
                             {"set:OnlySet", "set:OnlySet"},
                             {"", ""}};
  for (const NameCase& c : images) EXPECT_EQ(Ci::CeguiCompat::imageName(c.in), c.out) << c.in;
  EXPECT_EQ(Ci::CeguiCompat::propertyName("UnifiedAreaRect"), "Area");
  EXPECT_EQ(Ci::CeguiCompat::propertyName("Text"), "Text");
  CEGUI::Vector2f p;
  EXPECT_TRUE(Ci::CeguiCompat::readPoint("x:3.5 y:-2", p));
  EXPECT_FLOAT_EQ(p.d_x, 3.5f);
  EXPECT_FLOAT_EQ(p.d_y, -2.0f);
  EXPECT_FALSE(Ci::CeguiCompat::readPoint("3 4", p));
  // Relies on the images that the global environment defined, although this test has no fixture.
  // The lookup accepts the old form of the name and gives null for an unknown image.
  EXPECT_NE(Ci::CeguiCompat::findImage("set:AniSet image:Frame2"), nullptr);
  EXPECT_EQ(Ci::CeguiCompat::findImage("set:AniSet image:Frame9"), nullptr);
}

}  // namespace
