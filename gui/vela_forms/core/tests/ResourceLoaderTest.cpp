// The resource loader: the loader file into packs and items, the queue steps with their
// log lines, failures, the worker thread and the main thread's texture steps.
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <CEGUI/RendererModules/Null/Renderer.h>

#include "FormsFixture.h"
#include "basekit/testing/DeepXml.h"
#include "oskit/Clock.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/ResourceLoader.h"

namespace Compat = Ci::CeguiCompat;
using CEGUI::LoaderBase;

namespace {

// Runs the resource loader from its XML file to defined imagesets, looks and schemes. The first
// tests call step() on packs and managers in the test's own thread, several of them with an
// injected tick counter that makes each item's time exact. The later ones use the exported loader,
// whose worker thread runs the steps while the test keeps calling reserved() until the load has
// ended. HeldItem stops the worker at a known point, and ThreadNotingRenderer records which thread
// makes textures. The last test loads the program's own staged loader file.
std::string imagesetXml(const std::string& name, const std::string& picture) {
  return "<?xml version=\"1.0\" ?>\n<Imageset version=\"2\" name=\"" + name + "\" imagefile=\"" + picture +
         "\" autoScaled=\"false\">\n  <Image name=\"Dot\" xPos=\"0\" yPos=\"0\" width=\"1\" height=\"1\"/>\n"
         "</Imageset>\n";
}

// Both states are empty, so the look draws nothing; it only has to exist under its name for the
// scheme's mapping to refer to.
const char* kLook = R"(<?xml version="1.0" ?>
<Falagard version="7">
  <WidgetLook name="LoaderTest/Plain">
    <StateImagery name="Enabled"/>
    <StateImagery name="Disabled"/>
  </WidgetLook>
</Falagard>
)";

// The mapping ties together the look and the renderer set that the entries above it bring in.
// Imageset S is named in this scheme, so finding S defined without an entry of its own in the
// loader file shows that the scheme loaded its resources.
const char* kScheme = R"(<?xml version="1.0" ?>
<GUIScheme version="5" name="LoaderTest">
  <Imageset filename="S.imageset"/>
  <LookNFeel filename="Plain.looknfeel"/>
  <WindowRendererSet filename="CEGUICoreWindowRendererSet"/>
  <FalagardMapping windowType="LoaderTest/Plain" targetType="DefaultWindow" renderer="Core/Default" lookNFeel="LoaderTest/Plain"/>
</GUIScheme>
)";

// The threads of this process.
size_t threadCount() {
  size_t count = 0;
  // Linux keeps one numbered entry per thread in this directory. The dot check leaves out the
  // entries for the directory itself and its parent. If the directory can't be opened, the count
  // stays 0.
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    closedir(dir);
  }
  return count;
}

// Polls as the main program does, once per simulated frame; bounded.
bool pollUntilDone(IGuiResourceLoader& loader) {
  // At 5 ms or more per round this gives a load at least five seconds before the answer is false,
  // so a stuck loader ends in a failed expectation and not in a hang.
  for (int frame = 0; frame < 1000; ++frame) {
    // Comes before the check because textures have to be made on this thread, and these calls are
    // the loader's chance to do that while its worker runs.
    loader.reserved(0.016f);
    if (loader.isLoaded() || loader.isFailed()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// These defaults are static in CEGUI and decide where a bare file name such as A.imageset is
// looked up. Without them the files written into the temporary directory would not be found by
// name alone.
void useTestGroups() {
  CEGUI::ImageManager::setImagesetDefaultResourceGroup("test");
  CEGUI::WidgetLookManager::setDefaultResourceGroup("test");
  CEGUI::Scheme::setDefaultResourceGroup("test");
}

// The injected clock: each item moves it by its own time.
std::atomic<uint32_t> g_now{1000};
// Time stands still unless a TimedItem moves it, so other items measure 0 ms on however slow a
// machine. The counter is not set back between tests, so only differences between two readings
// mean anything.
uint32_t fakeTicks() { return g_now.load(); }

class TimedItem : public LoaderBase {
 public:
  TimedItem(const char* name, uint32_t ms, int result = Loaded)
      : LoaderBase(name, "f.x", false), m_ms(ms), m_result(result) {}
  int step() override {
    // Moved during the step, so a caller that reads the clock before and after sees exactly m_ms
    // go by.
    g_now += m_ms;
    // Stores the result as well as returning it, because the tests look at getState() after the
    // step.
    return m_state = m_result;
  }
  uint32_t m_ms;
  int m_result;
};

// Leaves m_state alone, so a Failed state seen afterwards must have been set by whoever caught the
// exception.
class Throwing : public LoaderBase {
 public:
  Throwing() : LoaderBase("bad", "bad.scheme", false) {}
  int step() override { throw std::runtime_error("broken file"); }
};

// Held inside its step until released.
class HeldItem : public LoaderBase {
 public:
  HeldItem() : LoaderBase("held", "", false) {}
  int step() override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_entered = true;
    m_changed.notify_all();
    // Waiting gives up the mutex, which lets waitEntered() and release() take it meanwhile. The
    // condition also covers a release that came before the wait.
    m_changed.wait(lock, [this] { return m_released; });
    // Takes the next number from a counter shared with the destroying thread, so that comparing
    // two numbers tells which event came first.
    s_endedAt = ++s_sequence;
    return m_state = Loaded;
  }
  // Returns after 20 seconds even if the step was never entered, so the caller has to check
  // m_entered afterwards.
  void waitEntered() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_entered; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }
  // Static, so the numbers can be read after the loader is destroyed without touching the item.
  static std::atomic<int> s_sequence, s_endedAt;
  bool m_entered = false;

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_released = false;
};
std::atomic<int> HeldItem::s_sequence{0}, HeldItem::s_endedAt{0};

// Writes the imagesets, the look and the scheme to disk but loads none of them, so each test
// decides what gets defined. All four imagesets share the picture One.png.
class Loader : public formstest::GuiFixture {
 protected:
  void SetUp() override {
    GuiFixture::SetUp();
    useTestGroups();
    writeFile("One.png", formstest::pngBytes(2, 2));
    for (const char* name : {"A", "B", "C", "S"})
      writeFile(std::string(name) + ".imageset", imagesetXml(name, "One.png"));
    writeFile("Plain.looknfeel", kLook);
    writeFile("LoaderTest.scheme", kScheme);
  }
  void TearDown() override {
    // The tick source is global; leaving the fake one in place would freeze the clock for the
    // tests that follow.
    Os::setTickSource(nullptr);
    GuiFixture::TearDown();
  }
  // Each call overwrites the same loader.xml, so a path returned earlier then leads to the new
  // content.
  std::string loaderFile(const std::string& body) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
    writeFile("loader.xml", xml);
    return m_dir->file("loader.xml");
  }
  // The window library's lines, without the common manager's own.
  std::vector<std::string> guiLines() const {
    std::vector<std::string> out;
    // Picks the lines by their "gui" tag followed by three spaces, which the expected log lines
    // carry as well.
    for (const auto& line : lines())
      if (line.text.find("gui   ") != std::string::npos) out.push_back(line.text);
    return out;
  }
  int count(const std::string& piece) const {
    int n = 0;
    for (const auto& line : lines())
      if (line.text.find(piece) != std::string::npos) ++n;
    return n;
  }
};

TEST_F(Loader, APackOfThreeLoadsInOneStepAndReportsOnTheNext) {
  Os::setTickSource(&fakeTicks);  // a loaded machine must not make an item "slow"
  CEGUI::LoadManager manager;
  ASSERT_TRUE(manager.create(loaderFile(R"(<GUILoader>
  <Pack CEGUI::String="First">
    <Imageset CEGUI::String="A" Filename="A.imageset"/>
    <Font CEGUI::String="F" Filename="none.font"/>
    <LookNFeel CEGUI::String="Plain" Filename="Plain.looknfeel"/>
    <Imageset CEGUI::String="B" Filename="B.imageset"/>
  </Pack>
  <Pack CEGUI::String="OnlyUnknown"><Font Filename="x.font"/></Pack>
</GUILoader>)")));
  // The second pack held nothing but a Font, which is not a known item, so the pack was left out
  // altogether. In the first pack the Font is missing in the same way, leaving three items of
  // four.
  ASSERT_EQ(manager.size(), 1u);
  auto* pack = static_cast<CEGUI::PackageLoader*>(manager.front());
  EXPECT_EQ(pack->getName(), "First");
  ASSERT_EQ(pack->size(), 3u);
  // The pack is finished within this call, yet the manager still answers Loading; it says Loaded
  // only on the next call, when nothing is left to do.
  EXPECT_EQ(manager.step(), LoaderBase::Loading);
  for (LoaderBase* item : *pack) EXPECT_EQ(item->getState(), LoaderBase::Loaded);
  EXPECT_EQ(pack->getState(), LoaderBase::Loaded);
  EXPECT_TRUE(Compat::isImagesetDefined("A"));
  EXPECT_TRUE(Compat::isImagesetDefined("B"));
  EXPECT_TRUE(CEGUI::WidgetLookManager::getSingleton().isWidgetLookAvailable("LoaderTest/Plain"));
  EXPECT_EQ(manager.step(), LoaderBase::Loaded);
  // Nothing was logged: no failure, no slow item, the font skipped silently.
  EXPECT_TRUE(guiLines().empty());
  manager.clear();
  EXPECT_EQ(manager.getState(), LoaderBase::NotStarted);
  EXPECT_TRUE(manager.empty());
}

TEST_F(Loader, AnImagesetAlreadyDefinedFailsTheWholeLoadOnce) {
  Os::setTickSource(&fakeTicks);
  CEGUI::LoadManager manager;
  ASSERT_TRUE(manager.create(loaderFile(R"(<GUILoader>
  <Pack CEGUI::String="P1">
    <Imageset CEGUI::String="A" Filename="A.imageset"/>
    <Imageset Filename="C.imageset"/>
    <Imageset CEGUI::String="A" Filename="B.imageset"/>
    <LookNFeel CEGUI::String="Plain" Filename="Plain.looknfeel"/>
  </Pack>
  <Pack CEGUI::String="P2"><Imageset CEGUI::String="S" Filename="S.imageset"/></Pack>
</GUILoader>)")));
  // The third item is refused for its own name A, which the first item has defined. The file
  // behind it, B.imageset, would define a different imageset, so the check goes by the item's name
  // and not by the file's content.
  EXPECT_EQ(manager.step(), LoaderBase::Failed);
  auto* pack = static_cast<CEGUI::PackageLoader*>(manager.front());
  EXPECT_EQ((*pack)[0]->getState(), LoaderBase::Loaded);
  EXPECT_EQ((*pack)[1]->getState(), LoaderBase::Loaded);  // no name: never "already defined"
  EXPECT_EQ((*pack)[2]->getState(), LoaderBase::Failed);
  // Items after the failed one are not tried, and neither is the second pack.
  EXPECT_EQ((*pack)[3]->getState(), LoaderBase::NotStarted);
  EXPECT_FALSE(Compat::isImagesetDefined("S"));
  // One line for the item and one for the pack around it. The pack has no file name, which is why
  // two spaces follow its name.
  ASSERT_EQ(count("load failed"), 2);
  EXPECT_EQ(guiLines(), (std::vector<std::string>{"<3>gui   ： (0.000000) (A) B.imageset load failed \n",
                                                  "<3>gui   ： (0.000000) (P1)  load failed \n"}));
  // Final: nothing is retried.
  EXPECT_EQ(manager.step(), LoaderBase::Failed);
  EXPECT_EQ(count("load failed"), 2);
}

TEST_F(Loader, SlowItemsAreLoggedWithTheirTime) {
  Os::setTickSource(&fakeTicks);
  // From 200 ms on the line carries the extra <4> mark, from 100 to 199 ms it is plain, and below
  // 100 ms nothing is logged. The pairs 200/199 and 100/99 sit on either side of each limit.
  const struct {
    uint32_t ms;
    const char* line;
  } cases[] = {
      {250, "<3>gui   ：<4> (0.250000) (item) f.x loaded \n"},
      {200, "<3>gui   ：<4> (0.200000) (item) f.x loaded \n"},
      {199, "<3>gui   ： (0.199000) (item) f.x loaded \n"},
      {100, "<3>gui   ： (0.100000) (item) f.x loaded \n"},
      {99, nullptr},
      {0, nullptr},
  };
  for (const auto& c : cases) {
    // The log is shared by all the cases, so each one starts from an empty one.
    m_logs.mgr->lines.clear();
    CEGUI::PackageLoader pack("p");
    pack.push_back(new TimedItem("item", c.ms));
    EXPECT_EQ(pack.step(), LoaderBase::Loaded);
    if (c.line)
      EXPECT_EQ(guiLines(), std::vector<std::string>{c.line}) << c.ms;
    else
      EXPECT_TRUE(guiLines().empty()) << c.ms;
  }
}

TEST_F(Loader, APassEndsAfterAnItemOverHalfASecond) {
  Os::setTickSource(&fakeTicks);
  CEGUI::LoadManager manager;
  auto* slow = new CEGUI::PackageLoader("slow");
  slow->push_back(new TimedItem("a", 501));
  auto* next = new CEGUI::PackageLoader("next");
  next->push_back(new TimedItem("b", 0));
  manager.push_back(slow);
  manager.push_back(next);
  // The slow pack took 501 ms, just over the limit of 500, so the manager stops there and leaves
  // the next pack for a later call.
  EXPECT_EQ(manager.step(), LoaderBase::Loading);
  EXPECT_EQ(next->getState(), LoaderBase::NotStarted);
  // This call loads the second pack but still answers Loading; as above, the end is reported one
  // call later.
  EXPECT_EQ(manager.step(), LoaderBase::Loading);
  EXPECT_EQ(next->getState(), LoaderBase::Loaded);
  EXPECT_EQ(manager.step(), LoaderBase::Loaded);
  // The pack passes again after its own slow item and loads the rest in one call.
  CEGUI::PackageLoader pack("p");
  pack.push_back(new TimedItem("x", 600));
  pack.push_back(new TimedItem("y", 0));
  EXPECT_EQ(pack.step(), LoaderBase::Loaded);
}

TEST_F(Loader, WhatAnItemThrowsFailsThatItem) {
  CEGUI::PackageLoader pack("p");
  pack.push_back(new Throwing());
  EXPECT_EQ(pack.step(), LoaderBase::Failed);
  EXPECT_EQ(pack.front()->getState(), LoaderBase::Failed);
  EXPECT_EQ(count("(bad) bad.scheme load failed"), 1);
  // Item loaders step only from state 0.
  CEGUI::ImagesetLoader again("A", "A.imageset");
  again.setState(LoaderBase::Loaded);
  EXPECT_EQ(again.step(), LoaderBase::Failed);
}

TEST_F(Loader, ExportsAndIdleAnswers) {
  // Destroying null is allowed and does nothing.
  destroyGuiResourceLoader(nullptr);
  IGuiResourceLoader* loader = createGuiResourceLoader();
  EXPECT_FALSE(loader->reservedQuery(0));
  EXPECT_FALSE(loader->reservedQuery(7));
  loader->reserved(0.5f);
  // Before any start the loader is neither loaded nor failed, and calling reserved() or stop() on
  // it is harmless.
  EXPECT_FALSE(loader->isLoaded());
  EXPECT_FALSE(loader->isFailed());
  loader->stop();
  destroyGuiResourceLoader(loader);
}

TEST_F(Loader, StartAnswersForEveryKindOfLoaderFile) {
  // The table below keeps only a pointer into this string, so the string has to outlive it.
  static const std::string deep = "<GUILoader><Pack>" + testxml::deepXml();
  // start() answers false only when the loader file is missing, malformed, nested too deep or
  // without a GUILoader element. Trouble in a file that an item names comes to light later, in the
  // worker, so there start() is true and the load ends as failed. A file that leaves nothing to
  // load counts as loaded.
  const struct {
    const char* what;
    const char* body;  // null: no file
    bool started;
    bool loaded;
    std::vector<std::string> logged;
  } cases[] = {
      {"missing file", nullptr, false, false, {"失败, 没有对应的配置文件"}},
      {"malformed", "<GUILoader><Pack>", false, false, {" TinyXML error :(", "失败, 没有对应的配置文件"}},
      {"nested too deep",
       deep.c_str(),
       false,
       false,
       {"elements nested deeper than 256", " TinyXML error :(", "失败, 没有对应的配置文件"}},
      {"no GUILoader", "<Other/>", false, false, {"失败, 加载配置文件出错"}},
      {"empty GUILoader", "<GUILoader/>", true, true, {}},
      {"only unknown items", "<GUILoader><Pack><Font Filename=\"a.font\"/></Pack><Pack/></GUILoader>", true, true, {}},
      {"malformed scheme",
       "<GUILoader><Pack CEGUI::String=\"P\"><Scheme CEGUI::String=\"Bad\" "
       "Filename=\"Bad.scheme\"/></Pack></GUILoader>",
       true,
       false,
       {"(Bad) Bad.scheme load failed", "(P)  load failed"}},
      {"missing imageset",
       "<GUILoader><Pack><Imageset CEGUI::String=\"Z\" Filename=\"Z.imageset\"/></Pack></GUILoader>",
       true,
       false,
       {"(Z) Z.imageset load failed"}},
      {"scheme",
       "<GUILoader><Pack><Scheme CEGUI::String=\"LoaderTest\" Filename=\"LoaderTest.scheme\"/></Pack></GUILoader>",
       true,
       true,
       {}},
  };
  // Cut off inside a tag, so the scheme can't be parsed although the loader file that names it is
  // well formed.
  writeFile("Bad.scheme", "<GUIScheme version=\"5\" name=\"Bad\"><Imageset filename=");
  for (const auto& c : cases) {
    m_logs.mgr->lines.clear();
    std::string path = m_dir->file("absent.xml");
    if (c.body) path = loaderFile(c.body);
    IGuiResourceLoader* loader = createGuiResourceLoader();
    EXPECT_EQ(loader->start(path), c.started) << c.what;
    // A start that answered false leaves the loader failed as well, so the polling ends for those
    // cases too.
    ASSERT_TRUE(pollUntilDone(*loader)) << c.what;
    EXPECT_EQ(loader->isLoaded(), c.loaded) << c.what;
    EXPECT_EQ(loader->isFailed(), !c.loaded) << c.what;
    // Final either way: later steps change nothing.
    loader->reserved(0.016f);
    // Gives a worker that wrongly went on the time to change the answer before it is read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(loader->isLoaded(), c.loaded) << c.what;
    for (const std::string& piece : c.logged) EXPECT_TRUE(logged(piece)) << c.what << ": " << piece;
    destroyGuiResourceLoader(loader);
  }
  // What was loaded belongs to CEGUI and stays defined after the loader is destroyed.
  EXPECT_TRUE(CEGUI::SchemeManager::getSingleton().isDefined("LoaderTest"));
}

TEST_F(Loader, PollingNeverWaitsAndDestroyWaitsForTheStep) {
  const size_t before = threadCount();
  // The concrete class is needed for startManager(), which takes a ready-made queue in place of a
  // file and so lets the test put in its own item.
  auto* loader = static_cast<CGuiResourceLoader*>(createGuiResourceLoader());
  auto* manager = new CEGUI::LoadManager();
  auto* pack = new CEGUI::PackageLoader("held");
  auto* held = new HeldItem();
  pack->push_back(held);
  manager->push_back(pack);
  loader->startManager(manager);
  // From here the worker is known to be inside the step, and it stays there until release().
  held->waitEntered();
  ASSERT_TRUE(held->m_entered);

  // Asked from another thread so that a blocking answer shows as a time-out, not a hang.
  auto answers =
      std::async(std::launch::async, [loader] { return std::make_pair(loader->isLoaded(), loader->isFailed()); });
  ASSERT_EQ(answers.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // Neither loaded nor failed while a step is still running.
  EXPECT_EQ(answers.get(), std::make_pair(false, false));

  std::atomic<int> destroyedAt{0};
  // Destroying blocks until the held step ends, so it needs its own thread; on this one release()
  // would never be reached.
  std::thread destroyer([&] {
    destroyGuiResourceLoader(loader);
    destroyedAt = ++HeldItem::s_sequence;
  });
  // Time for the destroyer to reach its wait. A destroy that did not wait would take its sequence
  // number during this pause, ahead of the step's, and the comparison below would fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  held->release();
  destroyer.join();
  EXPECT_GT(HeldItem::s_endedAt.load(), 0);
  EXPECT_GT(destroyedAt.load(), HeldItem::s_endedAt.load());
  // The worker is gone once destroy has returned, not merely told to stop.
  EXPECT_EQ(threadCount(), before);
}

TEST_F(Loader, StartingAgainStopsTheFirstRun) {
  const size_t before = threadCount();
  IGuiResourceLoader* loader = createGuiResourceLoader();
  const std::string path =
      loaderFile("<GUILoader><Pack><Imageset CEGUI::String=\"A\" Filename=\"A.imageset\"/></Pack></GUILoader>");
  EXPECT_TRUE(loader->start(path));
  ASSERT_TRUE(pollUntilDone(*loader));
  EXPECT_TRUE(loader->isLoaded());
  // The worker stays alive after the load is done, until stop(), a new start or destroy.
  EXPECT_EQ(threadCount(), before + 1);
  // The second run finds imageset A defined by the first.
  EXPECT_TRUE(loader->start(path));
  // Still one thread more than before: the first worker was ended and not left running beside the
  // second.
  EXPECT_EQ(threadCount(), before + 1);
  ASSERT_TRUE(pollUntilDone(*loader));
  EXPECT_TRUE(loader->isFailed());
  loader->stop();
  // Stopping clears the result too, which brings the loader back to the idle answers.
  EXPECT_FALSE(loader->isFailed());
  EXPECT_FALSE(loader->isLoaded());
  EXPECT_EQ(threadCount(), before);
  destroyGuiResourceLoader(loader);
}

// A null renderer that notes the thread of every texture it creates.
class ThreadNotingRenderer : public CEGUI::NullRenderer {
 public:
  ThreadNotingRenderer() = default;
  ~ThreadNotingRenderer() override = default;
  // All three ways of creating a texture are overridden, by name, by file and by size, so none
  // goes unrecorded whichever one an imageset takes.
  CEGUI::Texture& createTexture(const CEGUI::String& name) override {
    note();
    return NullRenderer::createTexture(name);
  }
  CEGUI::Texture& createTexture(const CEGUI::String& name, const CEGUI::String& file,
                                const CEGUI::String& group) override {
    note();
    return NullRenderer::createTexture(name, file, group);
  }
  CEGUI::Texture& createTexture(const CEGUI::String& name, const CEGUI::Sizef& size) override {
    note();
    return NullRenderer::createTexture(name, size);
  }
  // Guards the list, since a texture made on the worker would be noted from there. Public so that
  // the test can hold it while reading.
  std::mutex mutex;
  std::vector<std::thread::id> threads;

 private:
  void note() {
    std::lock_guard<std::mutex> lock(mutex);
    threads.push_back(std::this_thread::get_id());
  }
};

TEST(LoaderThreads, TexturesAreCreatedOnTheMainThreadOnly) {
  // CEGUI::System is a singleton, so the one shared by the other tests has to go before this test
  // can create its own with a different renderer.
  formstest::releaseSharedGui();
  testlog::Scope logs;
  testsupport::TempDir dir("vela_forms_loader");
  ThreadNotingRenderer* renderer = new ThreadNotingRenderer();
  renderer->setDisplaySize(CEGUI::Sizef(800, 600));
  // No resource provider is passed, so CEGUI creates its default one; the cast on the next
  // statement relies on that.
  CEGUI::System::create(*renderer, nullptr, nullptr, nullptr, nullptr, "",
                        testsupport::outputFile("vela_forms_loader_cegui.log"));
  auto* rp = static_cast<CEGUI::DefaultResourceProvider*>(CEGUI::System::getSingleton().getResourceProvider());
  rp->setResourceGroupDirectory("test", dir.path() + "/");
  rp->setDefaultResourceGroup("test");
  useTestGroups();
  dir.write("One.png", formstest::pngBytes(2, 2));
  for (const char* name : {"A", "B", "S"}) dir.write(std::string(name) + ".imageset", imagesetXml(name, "One.png"));
  dir.write("Plain.looknfeel", kLook);
  dir.write("LoaderTest.scheme", kScheme);
  dir.write("loader.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<GUILoader>
  <Pack CEGUI::String="Images">
    <Imageset CEGUI::String="A" Filename="A.imageset"/>
    <Imageset CEGUI::String="B" Filename="B.imageset"/>
  </Pack>
  <Pack CEGUI::String="Skin"><Scheme CEGUI::String="LoaderTest" Filename="LoaderTest.scheme"/></Pack>
</GUILoader>)");
  {
    IGuiResourceLoader* loader = createGuiResourceLoader();
    ASSERT_TRUE(loader->start(dir.file("loader.xml")));
    EXPECT_TRUE(pollUntilDone(*loader));
    EXPECT_TRUE(loader->isLoaded());
    destroyGuiResourceLoader(loader);
  }
  {
    std::lock_guard<std::mutex> lock(renderer->mutex);
    // Imagesets A and B from the first pack and S through the scheme need one texture each, which
    // makes three. The lower bound also keeps the loop below from passing on an empty list.
    EXPECT_GE(renderer->threads.size(), 3u);
    for (const std::thread::id& id : renderer->threads) EXPECT_EQ(id, std::this_thread::get_id());
  }
  EXPECT_TRUE(Compat::isImagesetDefined("S"));
  // The system uses the renderer until it is destroyed and does not own it, so the order of these
  // two statements matters.
  CEGUI::System::destroy();
  delete renderer;
}

// The loader file the program stages, over the staged scheme, imageset and looks.
TEST(LoaderThreads, TheStagedLoaderFileLoads) {
  formstest::releaseSharedGui();
  testlog::Scope logs;
  testsupport::TempDir fonts("vela_forms_loader_fonts");
  testsupport::NullGui gui("vela_forms_staged_loader_cegui.log");
  // The directory names are appended without a separator, so this path has to end in a slash.
  const std::string data = VELA_FORMS_ENGINE_GUI;
  CEGUI::DefaultResourceProvider& rp = gui.resources();
  rp.setResourceGroupDirectory("schemes", data + "schemes/");
  rp.setResourceGroupDirectory("imagesets", data + "imagesets/");
  rp.setResourceGroupDirectory("looknfeels", data + "looknfeel/");
  // The font descriptions are copied next to the linked font below, because one resource group,
  // and so one directory, serves both.
  for (const char* font : {"simhei10.font", "simhei12.font", "simhei14.font", "simhei16.font", "simhei_chat.font"})
    fonts.write(font, testsupport::readFile(data + "fonts/" + font));
  // symlink() succeeds even if its target is absent, so a system without this font gets past this
  // check and the lack shows only when something reads the file.
  ASSERT_EQ(::symlink("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", fonts.file("wqy-microhei.ttc").c_str()), 0);
  rp.setResourceGroupDirectory("fontfiles", fonts.path() + "/");
  CEGUI::Scheme::setDefaultResourceGroup("schemes");
  CEGUI::ImageManager::setImagesetDefaultResourceGroup("imagesets");
  CEGUI::WidgetLookManager::setDefaultResourceGroup("looknfeels");
  // Fonts need a default group here too; useTestGroups() sets none, since its tests load no fonts.
  CEGUI::Font::setDefaultResourceGroup("fontfiles");
  IGuiResourceLoader* loader = createGuiResourceLoader();
  ASSERT_TRUE(loader->start(VELA_FORMS_UI_LOADER));
  EXPECT_TRUE(pollUntilDone(*loader));
  EXPECT_TRUE(loader->isLoaded());
  destroyGuiResourceLoader(loader);
  EXPECT_TRUE(CEGUI::SchemeManager::getSingleton().isDefined("TaharezLook"));
  // The skins the windows name as well.
  for (const char* imageset : {"TaharezLook", "Skin2", "Skin_Avatar", "Skin_Button", "Skin_Stage"})
    EXPECT_TRUE(Compat::isImagesetDefined(imageset)) << imageset;
}

}  // namespace
