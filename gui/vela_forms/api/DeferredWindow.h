#pragma once
// A pop-up window that is not made until it shows: it takes the window's calls and keeps
// what they give (texts, lists, money, enabled states) in order; the first call that shows
// the window, or asks it for an answer, makes the window, hands it the kept calls in their
// order and from then on passes every call on. A kept call with a key replaces the one
// kept before under the same key (a setter's last value is what the window shows).
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Gui {

// What the window manager keeps of every stand-in.
class CDeferredBase {
 public:
  virtual ~CDeferredBase() = default;
  virtual bool isMade() const = 0;
  virtual size_t keptCount() const = 0;
  // Makes the window now, with what was kept.
  virtual void make() = 0;
};

template <class I>
class CDeferredWindow : public I, public CDeferredBase {
 public:
  // Makes the window, or finds it when it is made already.
  using Make = std::function<I*()>;
  // Past this many kept calls the window is made: what is kept stays bounded.
  static const size_t MaxKept = 256;

  explicit CDeferredWindow(Make make) : m_make(std::move(make)) {}

  bool isMade() const override { return m_made; }
  size_t keptCount() const override { return m_kept.size(); }
  void make() override { made(); }

 protected:
  using Call = std::function<void(I&)>;

  // The window, made now if it is not yet, with every kept call handed to it.
  I* made() {
    I* window = m_make ? m_make() : nullptr;
    if (!m_made && window) {
      m_made = true;
      std::vector<std::pair<std::string, Call>> kept;
      kept.swap(m_kept);
      for (auto& entry : kept) entry.second(*window);
    }
    return window;
  }

  // A call that only sets what the window holds: kept until the window is made, passed on
  // once it is.
  void keep(const std::string& key, Call call) {
    if (m_made) {
      if (I* window = made()) call(*window);
      return;
    }
    if (!key.empty()) {
      for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
        if (it->first == key) {
          m_kept.erase(it);
          break;
        }
    }
    m_kept.emplace_back(key, std::move(call));
    if (m_kept.size() > MaxKept) made();
  }

 private:
  Make m_make;
  bool m_made = false;
  std::vector<std::pair<std::string, Call>> m_kept;
};

}  // namespace Gui
