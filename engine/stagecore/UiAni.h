/*
 * Holds an animation as a clock plus two maps by name, one of properties and one of renderers. A
 * property turns a time into a value by a step lookup over its key frames, with no blending
 * between them, and keeps that value until a later update replaces it. Properties and renderers
 * point back to the animation they belong to, which is why copying is deleted and clone takes the
 * new owner: a plain copy would still point to the old one.
 */
#pragma once
// UI key-frame animations: step-valued properties (image, position) shown over time
// and drawn into a CEGUI window's geometry.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "stagecore/StagecoreApi.h"

namespace Ci {

class CUiAni;
class CUiAniMgr;

template <class T>
struct _tUiKeyFrame {
  int32_t time;  // milliseconds from the start
  T value;
};

// Lets one map hold properties of different value types. The key-frame methods are not part of
// this interface, so a caller that got a property by name casts it to CUiAniProp<T> first, with T
// = std::string for images and positions.
class STAGECORE_API IUiAniProp {
 public:
  virtual ~IUiAniProp();
  virtual void update(int32_t time) = 0;
  virtual IUiAniProp* clone(CUiAni* owner) = 0;
};

template <class T>
class STAGECORE_API CUiAniProp : public IUiAniProp {
 public:
  typedef _tUiKeyFrame<T> KeyFrame;

  explicit CUiAniProp(CUiAni* owner) : m_owner(owner) {}
  ~CUiAniProp() override {}

  CUiAniProp(const CUiAniProp&) = delete;
  CUiAniProp& operator=(const CUiAniProp&) = delete;

  // The value of the last added key frame whose time has been reached.
  void update(int32_t time) override {
    // Runs from the back and stops at the first frame reached, so list order decides, not the
    // times: frames at 0, 100 and 200 give the one at 100 for time 150, but frames listed as 0,
    // 200, 100 give the one at 100 even for time 250. When no frame has been reached, m_current
    // keeps its old value.
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
      if (it->time <= time) {
        m_current = it->value;
        return;
      }
    }
  }
  // Null means the plain template cannot be cloned; the image and position classes override this.
  IUiAniProp* clone(CUiAni*) override { return nullptr; }

  virtual const T& getCurrentFrame() const { return m_current; }
  // A negative index appends; an index of an existing frame inserts before it.
  virtual void addKeyFrame(const KeyFrame& frame, int index) {
    // With two frames, -1 appends, 0 or 1 inserts, and 2 or more is ignored, so a frame gets to
    // the end only through a negative index.
    if (index < 0)
      m_frames.push_back(frame);
    else if (static_cast<size_t>(index) < m_frames.size())
      m_frames.insert(m_frames.begin() + index, frame);
  }
  // An index out of range is ignored. m_current is not touched, so a deleted frame's value stays
  // current until an update picks another.
  virtual void deleteKeyFrame(int index) {
    if (index >= 0 && static_cast<size_t>(index) < m_frames.size()) m_frames.erase(m_frames.begin() + index);
  }
  virtual void modifyKeyFrame(int index, const KeyFrame& frame) {
    if (index >= 0 && static_cast<size_t>(index) < m_frames.size()) m_frames[index] = frame;
  }

  // Refers to the live list, so adding or deleting a key frame can invalidate iterators and
  // element references taken from it.
  const std::vector<KeyFrame>& getKeyFrames() const { return m_frames; }
  CUiAni* getOwner() const { return m_owner; }

 protected:
  // Copies the current frame and the key frames into `to`.
  void copyFramesTo(CUiAniProp& to) const {
    // The owner is not copied: the target keeps the one it was constructed with.
    to.m_current = m_current;
    to.m_frames = m_frames;
  }

  CUiAni* m_owner;
  T m_current;
  std::vector<KeyFrame> m_frames;
};

// An image in its property-string form ("set:X image:Y" or "X/Y").
class STAGECORE_API CUiAniPropImage : public CUiAniProp<std::string> {
 public:
  explicit CUiAniPropImage(CUiAni* owner) : CUiAniProp<std::string>(owner) {}
  IUiAniProp* clone(CUiAni* owner) override;
};

// The top-left point of the image in the window, "x:10 y:20".
class STAGECORE_API CUiAniPropPosition : public CUiAniProp<std::string> {
 public:
  explicit CUiAniPropPosition(CUiAni* owner) : CUiAniProp<std::string>(owner) {}
  IUiAniProp* clone(CUiAni* owner) override;
};

class STAGECORE_API CUiAniRender {
 public:
  explicit CUiAniRender(CUiAni* owner) : m_owner(owner) {}
  virtual ~CUiAniRender();
  CUiAniRender(const CUiAniRender&) = delete;
  CUiAniRender& operator=(const CUiAniRender&) = delete;

  virtual void render();
  virtual CUiAniRender* clone(CUiAni* owner);

 protected:
  CUiAni* m_owner;
};

// How a quad is split into triangles; CEGUI 0.8 always splits top left to bottom right.
enum QuadSplitMode { TopLeftToBottomRight = 0, BottomLeftToTopRight = 1 };

class STAGECORE_API CUiAniRenderImage : public CUiAniRender {
 public:
  explicit CUiAniRenderImage(CUiAni* owner) : CUiAniRender(owner) {}
  void render() override;
  CUiAniRender* clone(CUiAni* owner) override;

 protected:
  const CEGUI::Image* _getPropImage() const;
  CEGUI::Rectf _getPropDestRect(float width, float height) const;
  CEGUI::Rectf _getPropClipRect(const CEGUI::Rectf& rect) const;
  CEGUI::Colour _getPropTopLeftColour() const;
  CEGUI::Colour _getPropTopRightColour() const;
  CEGUI::Colour _getPropBottomLeftColour() const;
  CEGUI::Colour _getPropBottomRightColour() const;
  QuadSplitMode _getPropQuadSplitMode() const;
};

class STAGECORE_API CUiAni {
 public:
  CUiAni(CUiAniMgr* manager, const std::string& name);
  virtual ~CUiAni();
  CUiAni(const CUiAni&) = delete;
  CUiAni& operator=(const CUiAni&) = delete;

  const std::string& getName() const { return m_name; }
  CUiAniMgr* getManager() const { return m_manager; }
  void setWindow(CEGUI::Window* window) { m_window = window; }
  CEGUI::Window* getWindow() const { return m_window; }
  void setTotalTime(int32_t ms) { m_totalTime = ms; }
  int32_t getTotalTime() const { return m_totalTime; }
  int32_t getTime() const { return m_time; }
  void setInitPlay(bool on);
  bool getInitPlay() const { return m_initPlay; }

  void play();
  void stop();
  // m_stopped starts at 1, so a newly constructed animation is not playing.
  bool playing() const { return m_stopped == 0; }
  bool loop() const { return m_loop; }
  void loop(bool on) { m_loop = on; }

  void update(int32_t elapsed);
  void render();
  CUiAni* clone();

  void setProp(std::string name, IUiAniProp* prop);
  IUiAniProp* getProp(std::string name) const;
  CUiAniRender* getRender(const std::string& name) const;
  size_t renderCount() const { return m_renders.size(); }

 protected:
  virtual void updateSelf(int32_t time);
  virtual void renderSelf();

 private:
  CEGUI::Window* m_window = nullptr;
  CUiAniMgr* m_manager;
  std::string m_name;
  bool m_loop = true;
  bool m_initPlay = false;
  int32_t m_time = 0;
  int32_t m_totalTime = 0;
  int32_t m_stopped = 1;
  std::map<std::string, IUiAniProp*> m_props;
  std::map<std::string, CUiAniRender*> m_renders;
};

}  // namespace Ci
