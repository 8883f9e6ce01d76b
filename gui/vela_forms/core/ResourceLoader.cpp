/*
 * Loads GUI resources on a worker thread while the render thread does the work that needs the
 * renderer. start() turns an XML list into a LoadManager, a queue of packages that hold imageset,
 * look and scheme loaders, and run() steps it on the worker. A loader that makes textures passes
 * its call to RenderCalls::run() and blocks until the render thread pumps it through reserved().
 * The thread that calls start() counts as the render thread, so reserved() has to be called from
 * there. isLoaded() and isFailed() report the state left by the last step.
 */
#include "vela_forms/core/ResourceLoader.h"

#include <tinyxml.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include <CEGUI/CEGUI.h>
#include <CEGUI/falagard/XMLHandler.h>
#include <boost/chrono.hpp>

#include "base/ICommonMgr.h"
#include "basekit/XmlText.h"
#include "oskit/Clock.h"
#include "oskit/Text.h"
#include "stagecore/AtlasFonts.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"

// ---- render calls -------------------------------------------------------------------------

namespace Gui {
namespace Core {

RenderCalls::RenderCalls() = default;
RenderCalls::~RenderCalls() = default;

// Takes the calling thread as the render thread, so call it there and before the worker starts. It
// also undoes an earlier close().
void RenderCalls::open() {
  boost::lock_guard<boost::mutex> lock(m_mutex);
  m_renderThread = boost::this_thread::get_id();
  m_closed = false;
}

// Stays in force until the next open(): a waiting run() wakes and returns false, and later ones
// from the worker return false at once.
void RenderCalls::close() {
  boost::lock_guard<boost::mutex> lock(m_mutex);
  m_closed = true;
  m_changed.notify_all();
}

bool RenderCalls::isRenderThread() const {
  boost::lock_guard<boost::mutex> lock(m_mutex);
  return m_renderThread == boost::this_thread::get_id();
}

// Returns true once the call has run and false if the hand-over was closed first. An exception
// from the call reaches the caller of run(), whichever thread ran it.
bool RenderCalls::run(const std::function<void()>& call) {
  boost::unique_lock<boost::mutex> lock(m_mutex);
  // With no render thread recorded, or already on it, the call runs directly; waiting for itself
  // would never end.
  if (m_renderThread == boost::thread::id() || m_renderThread == boost::this_thread::get_id()) {
    lock.unlock();
    call();
    return true;
  }
  if (m_closed) return false;
  // Only the address is handed over, so the function must outlive the wait below. There is a
  // single slot, which suits one waiting thread at a time.
  m_pending = &call;
  m_done = false;
  m_error = nullptr;
  m_changed.notify_all();
  while (!m_done && !m_closed) m_changed.wait(lock);
  const bool done = m_done;
  m_pending = nullptr;
  std::exception_ptr error = m_error;
  m_error = nullptr;
  if (!done) return false;
  lock.unlock();
  // Rethrown on the worker, so LoaderQueue::step() sees it like an exception from a direct call.
  if (error) std::rethrow_exception(error);
  return true;
}

// Runs pending calls and returns how many ran. The budget limits the waiting between calls and
// does not interrupt a call: one that takes 200 ms runs to its end even with a budget of 10.
int RenderCalls::pump(int budgetMs) {
  if (!isRenderThread()) return 0;
  const auto deadline = boost::chrono::steady_clock::now() + boost::chrono::milliseconds(budgetMs);
  boost::unique_lock<boost::mutex> lock(m_mutex);
  int ran = 0;
  for (;;) {
    if (m_pending && !m_done && !m_closed) {
      const std::function<void()>* call = m_pending;
      // The mutex is released during the call, because a nested run() on this thread locks it
      // again.
      lock.unlock();
      std::exception_ptr error;
      try {
        (*call)();
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      m_error = error;
      // Besides waking the worker, this keeps the loop from running the same call again before the
      // worker clears it.
      m_done = true;
      ++ran;
      m_changed.notify_all();
      continue;
    }
    // Wait for the next hand-over only while they are coming.
    if (ran == 0 || m_closed) break;
    // With a budget of 10 ms, a call that ends at 4 ms leaves up to 6 ms for the next to arrive.
    // Past the deadline, only a call that is already pending still runs.
    if (!m_changed.wait_until(lock, deadline, [this] { return (m_pending && !m_done) || m_closed; })) break;
  }
  return ran;
}

}  // namespace Core
}  // namespace Gui

// ---- loaders --------------------------------------------------------------------------------

namespace CEGUI {

namespace {

// One line of the common log: colour 3, the channel prefix, the parts, the line end.
class LogLine {
 public:
  LogLine() {
    if (ICommonMgr* mgr = getCommonMgr()) m_log = mgr->getLog(0);
    if (m_log) *m_log << ICommonLog::LC_LIGHTCYAN << std::string("gui   ：");
  }
  // Ends the line when the object dies, which for a temporary is the end of its statement.
  ~LogLine() {
    if (m_log) *m_log << std::string("\n");
  }
  LogLine& operator<<(const std::string& text) {
    if (m_log) *m_log << text;
    return *this;
  }
  LogLine& operator<<(const String& text) { return *this << Ci::CUtility::CeguiString2mbc(text); }
  LogLine& operator<<(const char* text) { return *this << std::string(text); }
  LogLine& operator<<(int value) {
    if (m_log) *m_log << value;
    return *this;
  }
  LogLine& operator<<(float value) {
    if (m_log) *m_log << value;
    return *this;
  }
  LogLine& operator<<(ICommonLog::_eLogColour colour) {
    if (m_log) *m_log << colour;
    return *this;
  }

 private:
  ICommonLog* m_log = nullptr;
};

String attribute(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value ? Ci::CUtility::utf2CeguiString(value) : String();
}

// Binary mode keeps the bytes unchanged. An empty file counts as read; only a failed open or a
// broken read gives false.
bool readWhole(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

const char* const kCreateMissing = " ( CEGUIex @ Gui/Core ) CEGUI::LoadManager::create(...) 失败, 没有对应的配置文件";
const char* const kCreateNoRoot = " ( CEGUIex @ Gui/Core ) CEGUI::LoadManager::create(...) 失败, 加载配置文件出错";
const char* const kCreateSkipped = " ( CEGUIex @ Gui/Core ) CEGUI::LoadManager::create(...) 异常, 忽略此项的加载";

}  // namespace

LoaderBase::LoaderBase(const String& name, const String& fileName, bool onePass)
    : m_name(name), m_fileName(fileName), m_onePass(onePass) {}

LoaderBase::~LoaderBase() = default;

int LoaderBase::step() { return Loaded; }

// Without a RenderCalls object the call runs on the current thread. False means the hand-over was
// closed and the call is not to be counted as done.
bool LoaderBase::onRenderThread(const std::function<void()>& call) {
  if (!m_renderCalls) {
    call();
    return true;
  }
  return m_renderCalls->run(call);
}

ImagesetLoader::ImagesetLoader(const String& name, const String& fileName) : LoaderBase(name, fileName, false) {}
ImagesetLoader::~ImagesetLoader() = default;

int ImagesetLoader::step() {
  // A loader can be stepped once: a second step turns even a loaded one into a failed one, so
  // LoaderQueue::step() skips loaded items.
  if (m_state != NotStarted) return m_state = Failed;
  if (!ImageManager::getSingletonPtr() || (!m_name.empty() && Ci::CeguiCompat::isImagesetDefined(m_name)))
    return m_state = Failed;
  // The imageset's texture is made by the renderer.
  const bool ran = onRenderThread([this] { ImageManager::getSingleton().loadImageset(m_fileName, ""); });
  return m_state = ran ? Loaded : Failed;
}

LookNFeelLoader::LookNFeelLoader(const String& name, const String& fileName) : LoaderBase(name, fileName, false) {}
LookNFeelLoader::~LookNFeelLoader() = default;

int LookNFeelLoader::step() {
  if (m_state != NotStarted) return m_state = Failed;
  if (!WidgetLookManager::getSingletonPtr()) return m_state = Failed;
  // What the look manager's own file reader does: its handler over the system's parser.
  Falagard_xmlHandler handler(&WidgetLookManager::getSingleton());
  // Runs on the calling thread without a hand-over, unlike the imageset and scheme loaders.
  System::getSingleton().getXMLParser()->parseXMLFile(handler, m_fileName, "Falagard.xsd",
                                                      WidgetLookManager::getDefaultResourceGroup());
  return m_state = Loaded;
}

SchemeLoader::SchemeLoader(const String& name, const String& fileName) : LoaderBase(name, fileName, false) {}
SchemeLoader::~SchemeLoader() = default;

int SchemeLoader::step() {
  if (m_state != NotStarted) return m_state = Failed;
  if (!SchemeManager::getSingletonPtr()) return m_state = Failed;
  // A scheme loads imagesets and fonts, whose textures the renderer makes. Its fonts put
  // the glyphs they draw into shared textures, before any window takes them.
  const bool ran = onRenderThread([this] {
    // XREA_RETURN makes CEGUI hand back an existing scheme of the same name instead of throwing.
    SchemeManager::getSingleton().createFromFile(m_fileName, "", XREA_RETURN);
    Ci::useAtlasFonts();
  });
  return m_state = ran ? Loaded : Failed;
}

LoaderQueue::LoaderQueue(const String& name, bool onePass) : LoaderBase(name, String(), onePass) {}

LoaderQueue::~LoaderQueue() { clear(); }

// The queue owns its loaders, so they are deleted before the pointers are dropped.
void LoaderQueue::clear() {
  for (LoaderBase* loader : *this) delete loader;
  // Named with its class because plain clear() would call this method again.
  std::deque<LoaderBase*>::clear();
  m_state = NotStarted;
}

// A pass counts only items that were loaded before it reached them, so finishing takes one more
// pass. A package of three loads all three in the first pass with a count of 0, then counts 3 in
// the second and becomes Loaded. A finished, failed or empty queue returns its state unchanged.
int LoaderQueue::step() {
  if (m_state == Loaded || m_state == Failed || empty()) return m_state;
  m_state = Loading;
  for (;;) {
    size_t count = 0;
    for (LoaderBase* loader : *this) {
      if (loader->getState() == Loaded) {
        ++count;
        continue;
      }
      const uint32_t before = Os::tickCount();
      try {
        loader->step();
      } catch (...) {
        // A missing or malformed file: CEGUI throws, the item fails.
        loader->setState(Failed);
      }
      const float seconds = static_cast<float>(Os::tickCount() - before) / 1000.0f;
      if (loader->getState() == Failed) {
        LogLine() << " (" << seconds << ") (" << loader->getName() << ") " << loader->getFileName() << " load failed ";
        // One failure ends the whole queue and leaves the later items unloaded. A failed package
        // fails the manager in the same way, so the log gets a line for the item and one for its
        // package.
        m_state = Failed;
        break;
      }
      // Quick loads stay silent: 0.05 s logs nothing, 0.15 s a plain line and 0.25 s a yellow one.
      if (loader->getState() == Loaded && seconds >= 0.1f) {
        LogLine line;
        if (seconds >= 0.2f) line << ICommonLog::LC_YELLOW;
        line << " (" << seconds << ") (" << loader->getName() << ") " << loader->getFileName() << " loaded ";
      }
      // A slow item cuts the pass short. For the manager this ends the step, while a package
      // starts its next pass from the front.
      if (seconds > 0.5f) break;
    }
    if (m_state == Loading && count == size()) m_state = Loaded;
    if (m_onePass || m_state != Loading) break;
  }
  return m_state;
}

PackageLoader::PackageLoader(const String& name) : LoaderQueue(name, false) {}
PackageLoader::~PackageLoader() = default;

// One pass per step, so run() gets to release the queue mutex between passes.
LoadManager::LoadManager() : LoaderQueue(String(), true) {}
LoadManager::~LoadManager() = default;

// Replaces the queue's contents with the packs listed in the file. It returns true for a readable
// list even when that holds nothing to load.
bool LoadManager::create(const String& path) {
  clear();
  const std::string file = Os::gbkToUtf8(Ci::CUtility::CeguiString2mbc(path));
  std::string text;
  TiXmlDocument doc;
  const bool read = readWhole(file, text);
  if (read) Co::parseXmlText(text, doc);
  if (!read || doc.Error()) {
    if (doc.Error()) LogLine() << " TinyXML error :(" << doc.ErrorId() << ") " << std::string(doc.ErrorDesc());
    LogLine() << kCreateMissing;
    // Reported as a failed load, so a caller polling for the end sees one.
    m_state = Failed;
    return false;
  }
  const TiXmlNode* root = doc.FirstChild("GUILoader");
  if (!root) {
    LogLine() << kCreateNoRoot;
    m_state = Failed;
    return false;
  }
  for (const TiXmlElement* pack = root->FirstChildElement("Pack"); pack; pack = pack->NextSiblingElement("Pack")) {
    PackageLoader* package = new PackageLoader(attribute(pack, "CEGUI::String"));
    for (const TiXmlElement* element = pack->FirstChildElement(); element; element = element->NextSiblingElement()) {
      const char* tag = element->Value();
      if (!tag || !*tag) {
        LogLine() << kCreateSkipped;
        continue;
      }
      const char* fileName = element->Attribute("Filename");
      const String name = fileName ? attribute(element, "CEGUI::String") : String();
      const String itemFile = fileName ? Ci::CUtility::utf2CeguiString(fileName) : String();
      LoaderBase* item = nullptr;
      if (std::strcmp(tag, "Imageset") == 0)
        item = new ImagesetLoader(name, itemFile);
      else if (std::strcmp(tag, "LookNFeel") == 0)
        item = new LookNFeelLoader(name, itemFile);
      else if (std::strcmp(tag, "Scheme") == 0)
        item = new SchemeLoader(name, itemFile);
      // Elements with an unknown tag are skipped without a log line.
      if (!item) continue;
      // Copied into each item here, so setRenderCalls() must be called on the manager before
      // create().
      item->setRenderCalls(m_renderCalls);
      package->push_back(item);
    }
    // An empty package would never leave its first state, and the manager would wait for it
    // forever.
    if (package->empty())
      delete package;
    else
      push_back(package);
  }
  // Nothing to load is a finished load.
  if (empty()) m_state = Loaded;
  return true;
}

}  // namespace CEGUI

// ---- the exported loader --------------------------------------------------------------------

CGuiResourceLoader::CGuiResourceLoader() = default;

CGuiResourceLoader::~CGuiResourceLoader() {
  stop();
  delete m_manager;
}

// The manager is started even when create() fails: its state is Failed, the worker's step returns
// that, and isFailed() can report it.
bool CGuiResourceLoader::start(std::string path) {
  stop();
  CEGUI::LoadManager* manager = new CEGUI::LoadManager();
  manager->setRenderCalls(&m_renderCalls);
  const bool created = manager->create(Ci::CUtility::mbc2CeguiString(path));
  startManager(manager);
  return created;
}

// Takes ownership of the manager and deletes the previous one.
void CGuiResourceLoader::startManager(CEGUI::LoadManager* manager) {
  stop();
  // Comes after stop(), which may have closed the hand-over, and before the thread starts, so the
  // worker finds it open.
  m_renderCalls.open();
  {
    boost::lock_guard<boost::mutex> lock(m_queueMutex);
    delete m_manager;
    m_manager = manager;
    m_lastState = 0;
  }
  m_thread = new boost::thread(&CGuiResourceLoader::run, this);
}

void CGuiResourceLoader::stop() {
  if (m_thread) {
    // A step waiting for the main thread gives up, so the worker can end.
    m_renderCalls.close();
    // Holding this mutex is the stop signal: the worker's next try_lock fails and run() returns,
    // which lets the join finish.
    m_stopMutex.lock();
    m_thread->join();
    delete m_thread;
    m_thread = nullptr;
    m_stopMutex.unlock();
  }
  if (m_manager) {
    boost::lock_guard<boost::mutex> lock(m_queueMutex);
    m_manager->clear();
    m_lastState = 0;
  }
}

// Keeps running after loading has ended, idling until stop() takes the mutex.
void CGuiResourceLoader::run() {
  if (!m_stopMutex.try_lock()) return;
  for (;;) {
    m_stopMutex.unlock();
    if (m_queueMutex.try_lock()) {
      if (m_manager) m_lastState = m_manager->step();
      m_queueMutex.unlock();
    }
    // While loading it only yields between steps; otherwise it looks again every 100 ms.
    boost::this_thread::sleep_for(boost::chrono::milliseconds(m_lastState == CEGUI::LoaderBase::Loading ? 0 : 100));
    if (!m_stopMutex.try_lock()) return;
  }
}

// Runs the render calls that are waiting. Until this is called on the render thread, a loader that
// has handed over a call stays blocked.
void CGuiResourceLoader::reserved(float) { m_renderCalls.pump(FrameBudgetMs); }

bool CGuiResourceLoader::reservedQuery(int) { return false; }

// Never waits: during a step the worker holds the mutex and may itself be waiting for the render
// thread, so blocking here could lock both. False can therefore mean that the state is not
// readable yet, and callers have to ask again.
bool CGuiResourceLoader::lastStateIs(int32_t state) {
  if (!m_queueMutex.try_lock()) return false;
  const bool same = m_lastState == state;
  m_queueMutex.unlock();
  return same;
}

bool CGuiResourceLoader::isLoaded() { return lastStateIs(CEGUI::LoaderBase::Loaded); }

bool CGuiResourceLoader::isFailed() { return lastStateIs(CEGUI::LoaderBase::Failed); }

IGuiResourceLoader* createGuiResourceLoader() { return new CGuiResourceLoader(); }

// Ends the worker before the object goes; null is accepted.
void destroyGuiResourceLoader(IGuiResourceLoader* loader) {
  if (!loader) return;
  loader->stop();
  delete loader;
}
