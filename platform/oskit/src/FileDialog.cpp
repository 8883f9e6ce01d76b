/*
 * Shows a GTK 3 open-file dialog and returns the chosen path, loading GTK at the first request.
 * The function table is filled once and then shared. If a GTK main loop is already running, the
 * dialog is queued to it and the caller blocks until it is done; otherwise GTK is initialised and
 * the dialog runs on the calling thread. A missing library, a missing display and a cancelled
 * dialog all give an empty result, and the first two are also traced.
 */
#include "oskit/FileDialog.h"

#include <dlfcn.h>

#include <cctype>
#include <condition_variable>
#include <mutex>

#include "DlSymbol.h"
#include "oskit/Text.h"
#include "oskit/Trace.h"

namespace Os {
namespace {

// The GTK calls used, resolved at run time so that programs linking oskit do not load
// GTK unless they show a dialog.
struct Api {
  int (*gtk_init_check)(int*, char***);
  unsigned (*gtk_main_level)();
  void* (*gtk_file_chooser_dialog_new)(const char*, void*, int, const char*, ...);
  void* (*gtk_file_filter_new)();
  void (*gtk_file_filter_set_name)(void*, const char*);
  void (*gtk_file_filter_add_pattern)(void*, const char*);
  void (*gtk_file_chooser_add_filter)(void*, void*);
  int (*gtk_dialog_run)(void*);
  char* (*gtk_file_chooser_get_filename)(void*);
  void (*gtk_widget_destroy)(void*);
  int (*gtk_events_pending)();
  int (*gtk_main_iteration_do)(int);
  unsigned (*g_idle_add)(int (*)(void*), void*);
  void (*g_free)(void*);
  bool ok = false;
  std::string error;
};

// The static is initialised once, even with several threads calling, so a failed load is
// remembered and not tried again.
const Api& api() {
  static Api a = [] {
    Api r{};
    void* lib = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      r.error = why ? why : "cannot load libgtk-3";
      return r;
    }
    // GLib comes in with GTK and resolves through its handle.
    bool ok = resolveSymbol(lib, "gtk_init_check", r.gtk_init_check, r.error);
    // The &= does not short-circuit, so the lookups go on after a failure, while error keeps the
    // first missing name.
    ok &= resolveSymbol(lib, "gtk_main_level", r.gtk_main_level, r.error);
    ok &= resolveSymbol(lib, "gtk_file_chooser_dialog_new", r.gtk_file_chooser_dialog_new, r.error);
    ok &= resolveSymbol(lib, "gtk_file_filter_new", r.gtk_file_filter_new, r.error);
    ok &= resolveSymbol(lib, "gtk_file_filter_set_name", r.gtk_file_filter_set_name, r.error);
    ok &= resolveSymbol(lib, "gtk_file_filter_add_pattern", r.gtk_file_filter_add_pattern, r.error);
    ok &= resolveSymbol(lib, "gtk_file_chooser_add_filter", r.gtk_file_chooser_add_filter, r.error);
    ok &= resolveSymbol(lib, "gtk_dialog_run", r.gtk_dialog_run, r.error);
    ok &= resolveSymbol(lib, "gtk_file_chooser_get_filename", r.gtk_file_chooser_get_filename, r.error);
    ok &= resolveSymbol(lib, "gtk_widget_destroy", r.gtk_widget_destroy, r.error);
    ok &= resolveSymbol(lib, "gtk_events_pending", r.gtk_events_pending, r.error);
    ok &= resolveSymbol(lib, "gtk_main_iteration_do", r.gtk_main_iteration_do, r.error);
    ok &= resolveSymbol(lib, "g_idle_add", r.g_idle_add, r.error);
    ok &= resolveSymbol(lib, "g_free", r.g_free, r.error);
    r.ok = ok;
    return r;
  }();
  return a;
}

// These repeat the values of GTK's own enumerations, as its headers are not included.
constexpr int kActionOpen = 0;
constexpr int kResponseAccept = -3;
constexpr int kResponseCancel = -6;

struct Request {
  std::string title;
  std::string filterName;
  std::vector<std::string> patterns;
  // Stays empty unless the user accepts a file.
  std::optional<std::string> chosen;
};

// Runs the dialog on the thread that owns GTK's main loop.
void runDialog(const Api& a, Request& request) {
  void* dialog = a.gtk_file_chooser_dialog_new(request.title.c_str(), nullptr, kActionOpen, "_Cancel", kResponseCancel,
                                               "_Open", kResponseAccept, nullptr);
  if (!dialog) return;
  void* filter = a.gtk_file_filter_new();
  a.gtk_file_filter_set_name(filter, request.filterName.c_str());
  for (const std::string& pattern : request.patterns) a.gtk_file_filter_add_pattern(filter, pattern.c_str());
  // The dialog takes over the filter's floating reference, so the filter is not released here.
  a.gtk_file_chooser_add_filter(dialog, filter);
  if (a.gtk_dialog_run(dialog) == kResponseAccept) {
    // The returned string belongs to the caller and has to go back through g_free.
    if (char* name = a.gtk_file_chooser_get_filename(dialog)) {
      request.chosen = std::string(name);
      a.g_free(name);
    }
  }
  // The window disappears once GTK handles the resulting events. With no main loop running
  // afterwards nothing else would do that, so they are worked off here.
  a.gtk_widget_destroy(dialog);
  while (a.gtk_events_pending()) a.gtk_main_iteration_do(0);
}

// A dialog handed to a GTK main loop running on another thread (the tray icon's).
struct Handoff {
  const Api* api;
  Request* request;
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
};

int runHandedOff(void* data) {
  auto* handoff = static_cast<Handoff*>(data);
  runDialog(*handoff->api, *handoff->request);
  {
    std::lock_guard<std::mutex> lock(handoff->mutex);
    handoff->done = true;
  }
  handoff->cv.notify_all();
  // Zero removes the idle source; any other value would run the dialog again.
  return 0;
}

}  // namespace

// Turns "*.bmp" into "*.[bB][mM][pP]", since GTK's patterns are case-sensitive. Patterns should
// not contain bracket sets, whose letters would be bracketed a second time.
std::string caseFreePattern(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The limit to ASCII keeps the bytes of multi-byte UTF-8 characters together, whatever the
    // locale calls a letter.
    if (std::isalpha(u) && u < 0x80) {
      out += '[';
      out += static_cast<char>(std::tolower(u));
      out += static_cast<char>(std::toupper(u));
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> chooseFileToOpen(const std::string& titleGbk, const std::string& filterNameGbk,
                                            const std::vector<std::string>& patterns) {
  const Api& a = api();
  if (!a.ok) {
    trace("open-file dialog: GTK 3 unavailable (%s), no dialog shown\n", a.error.c_str());
    return std::nullopt;
  }
  Request request;
  request.title = gbkToUtf8(titleGbk);
  request.filterName = gbkToUtf8(filterNameGbk);
  for (const std::string& pattern : patterns) request.patterns.push_back(caseFreePattern(pattern));
  // A level above 0 means a main loop is running. The caller must not be on that loop's thread,
  // because the wait below would keep the queued call from ever running.
  if (a.gtk_main_level() > 0) {
    Handoff handoff;
    handoff.api = &a;
    handoff.request = &request;
    a.g_idle_add(&runHandedOff, &handoff);
    std::unique_lock<std::mutex> lock(handoff.mutex);
    // The predicate covers a dialog that finishes before the wait begins. There is no timeout, so
    // this lasts as long as the dialog is open.
    handoff.cv.wait(lock, [&handoff] { return handoff.done; });
    return request.chosen;
  }
  // Unlike gtk_init, this reports a missing display instead of ending the process.
  if (a.gtk_init_check(nullptr, nullptr) == 0) {
    trace("open-file dialog: GTK could not start (no display?), no dialog shown\n");
    return std::nullopt;
  }
  runDialog(a, request);
  return request.chosen;
}

}  // namespace Os
