/*
 * Shows a tray icon through libayatana-appindicator3, loaded at run time. create first checks that
 * a session bus can be reached and that api() found its functions, then starts a thread that sets
 * up GTK and reports back through Impl before it enters the GTK main loop. destroy asks that loop
 * to quit and joins the thread. Without a bus, library or display, create traces the reason and
 * returns false, so the program can go on without an icon.
 */
#include "oskit/TrayIcon.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "DlSymbol.h"
#include "oskit/Text.h"
#include "oskit/Trace.h"

namespace Os {
namespace {

// The few GTK / GLib / appindicator calls used, resolved at run time so that programs
// linking oskit do not load GTK unless they show an icon.
struct Api {
  int (*gtk_init_check)(int*, char***);
  void (*gtk_main)();
  void (*gtk_main_quit)();
  void* (*gtk_menu_new)();
  void (*gtk_widget_show_all)(void*);
  unsigned (*g_idle_add)(int (*)(void*), void*);
  void (*g_object_unref)(void*);
  void* (*app_indicator_new)(const char*, const char*, int);
  void (*app_indicator_set_status)(void*, int);
  void (*app_indicator_set_title)(void*, const char*);
  void (*app_indicator_set_menu)(void*, void*);
  // True when every pointer above was resolved; check it before calling through them.
  bool ok = false;
  std::string error;
};

// Loaded once, on first use. The library is not closed, as the pointers lead into it. A failed
// load is kept too, so later calls do not try again.
const Api& api() {
  static Api a = [] {
    Api r{};
    void* lib = dlopen("libayatana-appindicator3.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      r.error = why ? why : "cannot load libayatana-appindicator3";
      return r;
    }
    // GTK and GLib come in with the indicator library and resolve through its handle.
    bool ok = resolveSymbol(lib, "gtk_init_check", r.gtk_init_check, r.error);
    ok &= resolveSymbol(lib, "gtk_main", r.gtk_main, r.error);
    ok &= resolveSymbol(lib, "gtk_main_quit", r.gtk_main_quit, r.error);
    ok &= resolveSymbol(lib, "gtk_menu_new", r.gtk_menu_new, r.error);
    ok &= resolveSymbol(lib, "gtk_widget_show_all", r.gtk_widget_show_all, r.error);
    ok &= resolveSymbol(lib, "g_idle_add", r.g_idle_add, r.error);
    ok &= resolveSymbol(lib, "g_object_unref", r.g_object_unref, r.error);
    ok &= resolveSymbol(lib, "app_indicator_new", r.app_indicator_new, r.error);
    ok &= resolveSymbol(lib, "app_indicator_set_status", r.app_indicator_set_status, r.error);
    ok &= resolveSymbol(lib, "app_indicator_set_title", r.app_indicator_set_title, r.error);
    ok &= resolveSymbol(lib, "app_indicator_set_menu", r.app_indicator_set_menu, r.error);
    r.ok = ok;
    return r;
  }();
  return a;
}

// Values of the indicator library's enums, written out because its header is not included.
constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusActive = 1;

bool connectUnix(const std::string& path, bool abstract) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  // sun_path holds 108 bytes on Linux, so a file path may have up to 107 characters, which leaves
  // room for its NUL.
  if (path.empty() || path.size() + offset >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path + offset, path.data(), path.size());
  // An abstract name starts with a NUL and ends where the length says, while a file path counts
  // its closing NUL. On Linux "/run/bus" gives 2 + 8 + 1 = 11 and the abstract name "bus" gives 2
  // + 1 + 3 = 6.
  const socklen_t len =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
  close(fd);
  return ok;
}

// The value of `key=` in a D-Bus address such as "unix:path=/run/user/1000/bus,guid=...".
std::string addressValue(std::string_view address, std::string_view key) {
  size_t pos = address.find(':');
  if (pos == std::string_view::npos) return std::string();
  address.remove_prefix(pos + 1);
  while (!address.empty()) {
    const size_t comma = address.find(',');
    const std::string_view pair = address.substr(0, comma);
    // The '=' must follow at once, so "path" does not match a longer key that begins with it.
    if (pair.size() > key.size() && pair.substr(0, key.size()) == key && pair[key.size()] == '=')
      return std::string(pair.substr(key.size() + 1));
    if (comma == std::string_view::npos) break;
    address.remove_prefix(comma + 1);
  }
  return std::string();
}

}  // namespace

// The variable may list several addresses parted by semicolons, and one that works is enough. Unix
// sockets are tried with a real connection, as the variable can outlive its bus; other transports
// count as reachable untested.
bool sessionBusReachable() {
  const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!env || !*env) return false;
  std::string_view all(env);
  while (!all.empty()) {
    const size_t semi = all.find(';');
    const std::string_view address = all.substr(0, semi);
    if (address.substr(0, 5) == "unix:") {
      const std::string path = addressValue(address, "path");
      const std::string abstract = addressValue(address, "abstract");
      if ((!path.empty() && connectUnix(path, false)) || (!abstract.empty() && connectUnix(abstract, true)))
        return true;
    } else if (!address.empty()) {
      return true;
    }
    if (semi == std::string_view::npos) break;
    all.remove_prefix(semi + 1);
  }
  return false;
}

// GTK runs on a thread of its own for the life of the icon.
struct CTrayIcon::Impl {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable cv;
  // Set once the GTK setup has ended, well or not; `shown` then holds the outcome. Both are
  // guarded by the mutex.
  bool started = false;
  bool shown = false;
};

CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon() { destroy(); }

bool CTrayIcon::create(const std::string& id, const std::string& iconPath, const std::string& tooltipGbk) {
  destroy();
  if (!sessionBusReachable()) {
    trace("tray icon: no reachable session bus, no icon shown\n");
    return false;
  }
  const Api& a = api();
  if (!a.ok) {
    trace("tray icon: libayatana-appindicator3 unavailable (%s), no icon shown\n", a.error.c_str());
    return false;
  }
  auto impl = std::make_unique<Impl>();
  // Stays valid when impl is moved into impl_, since the object itself does not move.
  Impl* p = impl.get();
  const std::string title = gbkToUtf8(tooltipGbk);
  p->thread = std::thread([p, &a, id, iconPath, title] {
    void* indicator = nullptr;
    bool ok = a.gtk_init_check(nullptr, nullptr) != 0;
    if (ok) {
      indicator = a.app_indicator_new(id.c_str(), iconPath.c_str(), kCategoryApplicationStatus);
      ok = indicator != nullptr;
    }
    if (ok) {
      a.app_indicator_set_title(indicator, title.c_str());
      void* menu = a.gtk_menu_new();  // an indicator is shown only with a menu
      a.gtk_widget_show_all(menu);
      a.app_indicator_set_menu(indicator, menu);
      a.app_indicator_set_status(indicator, kStatusActive);
    }
    {
      std::lock_guard<std::mutex> lock(p->mutex);
      p->started = true;
      p->shown = ok;
    }
    p->cv.notify_all();
    if (!ok) return;
    a.gtk_main();
    a.g_object_unref(indicator);
  });
  bool shown;
  {
    std::unique_lock<std::mutex> lock(p->mutex);
    // The predicate covers a thread that reported before this wait began.
    p->cv.wait(lock, [p] { return p->started; });
    shown = p->shown;
  }
  if (!shown) {
    // The thread must be joined before impl goes, as destroying a joinable std::thread ends the
    // program.
    p->thread.join();
    trace("tray icon: GTK could not start (no display?), no icon shown\n");
    return false;
  }
  impl_ = std::move(impl);
  return true;
}

void CTrayIcon::destroy() {
  if (!impl_) return;
  const Api& a = api();
  // gtk_main_quit has to run on the GTK thread, and g_idle_add may be called from another one. If
  // the loop has not started yet, the idle call waits for it, so the request is not lost.
  // Returning 0 removes the call after one run.
  a.g_idle_add(
      [](void* fn) -> int {
        reinterpret_cast<void (*)()>(fn)();
        return 0;
      },
      reinterpret_cast<void*>(a.gtk_main_quit));
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_.reset();
}

// impl_ is set only after the thread has reported success.
bool CTrayIcon::isShown() const { return impl_ != nullptr; }

}  // namespace Os
