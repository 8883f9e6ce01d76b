#pragma once
// The resource loader: the UI loader file read into a tree of loaders (the load manager
// holds packs, a pack holds item loaders) that a worker thread steps. Steps that create
// renderer textures are handed to the thread that renders, which runs them from
// `reserved` once per frame.
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <CEGUI/String.h>

#include "gui/IGuiResourceLoader.h"
#include "vela_forms/VelaFormsApi.h"

namespace Gui {
namespace Core {

// Runs calls on the thread that renders. Another thread hands a call over and waits
// until that thread's `pump` has run it.
class VELA_FORMS_API RenderCalls {
 public:
  RenderCalls();
  ~RenderCalls();
  RenderCalls(const RenderCalls&) = delete;
  RenderCalls& operator=(const RenderCalls&) = delete;

  // The calling thread becomes the render thread; hand-overs are accepted again.
  void open();
  // Hand-overs waiting now and later return false without running.
  void close();
  bool isRenderThread() const;
  // Runs `call` on the render thread (at once when called there or before `open`) and
  // rethrows what it threw. False when closed before it ran.
  bool run(const std::function<void()>& call);
  // On the render thread: runs the calls handed over, waiting for further ones while
  // they keep coming, for at most `budgetMs`. Never waits when none is pending.
  // Returns the number of calls run.
  int pump(int budgetMs);

 private:
  mutable boost::mutex m_mutex;
  boost::condition_variable m_changed;
  boost::thread::id m_renderThread;
  const std::function<void()>* m_pending = nullptr;
  bool m_done = false;
  bool m_closed = false;
  std::exception_ptr m_error;
};

}  // namespace Core
}  // namespace Gui

namespace CEGUI {

class VELA_FORMS_API LoaderBase {
 public:
  enum State { NotStarted = 0, Loaded = 1, Loading = 2, Failed = 3 };

  LoaderBase(const String& name, const String& fileName, bool onePass);
  virtual ~LoaderBase();
  LoaderBase(const LoaderBase&) = delete;
  LoaderBase& operator=(const LoaderBase&) = delete;
  virtual int step();

  const String& getName() const { return m_name; }
  const String& getFileName() const { return m_fileName; }
  int getState() const { return m_state; }
  void setState(int state) { m_state = state; }
  bool isOnePass() const { return m_onePass; }
  // Where texture-creating steps run; null: on the calling thread.
  void setRenderCalls(Gui::Core::RenderCalls* calls) { m_renderCalls = calls; }

 protected:
  // Runs `call` on the render thread; false when that was refused.
  bool onRenderThread(const std::function<void()>& call);

  String m_name;
  String m_fileName;
  int32_t m_state = NotStarted;
  bool m_onePass;
  Gui::Core::RenderCalls* m_renderCalls = nullptr;
};

class VELA_FORMS_API ImagesetLoader : public LoaderBase {
 public:
  ImagesetLoader(const String& name, const String& fileName);
  ~ImagesetLoader() override;
  int step() override;
};

class VELA_FORMS_API LookNFeelLoader : public LoaderBase {
 public:
  LookNFeelLoader(const String& name, const String& fileName);
  ~LookNFeelLoader() override;
  int step() override;
};

class VELA_FORMS_API SchemeLoader : public LoaderBase {
 public:
  SchemeLoader(const String& name, const String& fileName);
  ~SchemeLoader() override;
  int step() override;
};

// Owns the loaders it queues.
class VELA_FORMS_API LoaderQueue : public LoaderBase, public std::deque<LoaderBase*> {
 public:
  LoaderQueue(const String& name, bool onePass);
  ~LoaderQueue() override;
  int step() override;
  // Deletes every queued loader; state 0.
  void clear();
};

class VELA_FORMS_API PackageLoader : public LoaderQueue {
 public:
  explicit PackageLoader(const String& name);
  ~PackageLoader() override;
};

class VELA_FORMS_API LoadManager : public LoaderQueue {
 public:
  LoadManager();
  ~LoadManager() override;
  // Reads the loader file into packs. False when it does not load or has no
  // "GUILoader"; the manager is then in state 3, and in state 1 when nothing was queued.
  // The item loaders it makes take the manager's render calls.
  bool create(const String& path);
};

}  // namespace CEGUI

class VELA_FORMS_API CGuiResourceLoader : public IGuiResourceLoader {
 public:
  // Time the main thread spends per frame on texture-creating steps.
  enum { FrameBudgetMs = 10 };

  CGuiResourceLoader();
  ~CGuiResourceLoader() override;

  bool start(std::string path) override;
  void stop() override;
  void reserved(float elapsed) override;
  bool reservedQuery(int value) override;
  bool isLoaded() override;
  bool isFailed() override;

  // Starts the worker on a manager the caller has filled; the loader owns it.
  void startManager(CEGUI::LoadManager* manager);
  bool isRunning() const { return m_thread != nullptr; }

 private:
  void run();
  bool lastStateIs(int32_t state);

  int32_t m_lastState = 0;
  CEGUI::LoadManager* m_manager = nullptr;
  boost::thread* m_thread = nullptr;
  boost::mutex m_queueMutex;
  boost::mutex m_stopMutex;
  Gui::Core::RenderCalls m_renderCalls;
};
