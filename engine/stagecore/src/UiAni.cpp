/*
 * Plays key-framed UI animations: the animation advances a clock in milliseconds, hands the time
 * to its properties so that they settle on a current text value, and its renderer turns those
 * texts into an image drawn on the window. The animation owns its properties and renderers, and
 * each is built with the animation as its owner, so a copied animation needs clones bound to
 * itself. Setting the "Image" property is also what creates the image renderer. update() moves the
 * clock and render() draws, and both do nothing while the animation is stopped.
 */
#include "stagecore/UiAni.h"

#include <algorithm>
#include <cstdint>

#include "stagecore/CeguiCompat.h"

namespace Ci {

IUiAniProp::~IUiAniProp() = default;

template class CUiAniProp<std::string>;

IUiAniProp* CUiAniPropImage::clone(CUiAni* owner) {
  auto* copy = new CUiAniPropImage(owner);
  copyFramesTo(*copy);
  return copy;
}

IUiAniProp* CUiAniPropPosition::clone(CUiAni* owner) {
  auto* copy = new CUiAniPropPosition(owner);
  copyFramesTo(*copy);
  return copy;
}

// ---------------------------------------------------------------- renderers

CUiAniRender::~CUiAniRender() = default;
void CUiAniRender::render() {}
CUiAniRender* CUiAniRender::clone(CUiAni* owner) { return new CUiAniRender(owner); }

CUiAniRender* CUiAniRenderImage::clone(CUiAni* owner) { return new CUiAniRenderImage(owner); }

namespace {
const CUiAniProp<std::string>* stringProp(const CUiAni* ani, const char* name) {
  return dynamic_cast<const CUiAniProp<std::string>*>(ani->getProp(name));
}
}  // namespace

// The current frame's text is the image name looked up in CEGUI. A null result makes render() draw
// nothing.
const CEGUI::Image* CUiAniRenderImage::_getPropImage() const {
  const CUiAniProp<std::string>* prop = stringProp(m_owner, "Image");
  if (!prop) return nullptr;
  return CeguiCompat::findImage(prop->getCurrentFrame().c_str());
}

// The size comes from the image and only the corner from the "Position" property. A 64 by 32 image
// at point (10, 20) covers (10, 20) to (74, 52); without a readable point it stays at (0, 0).
CEGUI::Rectf CUiAniRenderImage::_getPropDestRect(float width, float height) const {
  CEGUI::Rectf rect(0, 0, width, height);
  const CUiAniProp<std::string>* prop = stringProp(m_owner, "Position");
  CEGUI::Vector2f at;
  if (prop && CeguiCompat::readPoint(prop->getCurrentFrame().c_str(), at)) rect.setPosition(at);
  return rect;
}

// Clipping to the destination itself cuts nothing off the image.
CEGUI::Rectf CUiAniRenderImage::_getPropClipRect(const CEGUI::Rectf& rect) const { return rect; }
CEGUI::Colour CUiAniRenderImage::_getPropTopLeftColour() const { return CEGUI::Colour(1, 1, 1, 1); }
CEGUI::Colour CUiAniRenderImage::_getPropTopRightColour() const { return CEGUI::Colour(1, 1, 1, 1); }
CEGUI::Colour CUiAniRenderImage::_getPropBottomLeftColour() const { return CEGUI::Colour(1, 1, 1, 1); }
CEGUI::Colour CUiAniRenderImage::_getPropBottomRightColour() const { return CEGUI::Colour(1, 1, 1, 1); }
QuadSplitMode CUiAniRenderImage::_getPropQuadSplitMode() const { return TopLeftToBottomRight; }

void CUiAniRenderImage::render() {
  CEGUI::Window* window = m_owner->getWindow();
  if (!window || !m_owner->getProp("Image")) return;
  const CEGUI::Image* image = _getPropImage();
  if (!image) return;
  const CEGUI::Sizef& size = image->getRenderedSize();
  const CEGUI::Rectf dest = _getPropDestRect(size.d_width, size.d_height);
  const CEGUI::Rectf clip = _getPropClipRect(dest);
  const CEGUI::ColourRect colours(_getPropTopLeftColour(), _getPropTopRightColour(), _getPropBottomLeftColour(),
                                  _getPropBottomRightColour());
  CeguiCompat::drawImage(window, *image, dest, &clip, colours);
}

// ---------------------------------------------------------------- CUiAni

CUiAni::CUiAni(CUiAniMgr* manager, const std::string& name) : m_manager(manager), m_name(name) {}

CUiAni::~CUiAni() {
  for (auto& p : m_props) delete p.second;
  for (auto& r : m_renders) delete r.second;
}

void CUiAni::setInitPlay(bool on) {
  m_initPlay = on;
  if (on) play();
}

// Restarts from time 0 even when the animation is already running.
void CUiAni::play() {
  m_stopped = 0;
  m_time = 0;
}

void CUiAni::stop() {
  if (m_stopped) return;
  m_stopped = 1;
  m_time = 0;
}

void CUiAni::update(int32_t elapsed) {
  if (m_stopped) return;
  // The test sees the time left by the previous call, so a non-looping animation is shown once
  // past its end before it stops. With a length of 1000, 990 plus 20 gives 1010 in this call, and
  // the next call stops it.
  if (m_time > m_totalTime && !m_loop) {
    stop();
    return;
  }
  // In 64 bits, then kept to the 32-bit range: no time or elapsed value can overflow.
  int64_t time = static_cast<int64_t>(m_time) + elapsed;
  // The overshoot carries into the next round: with a length of 1000, a time of 1010 becomes 10.
  if (m_loop && time > m_totalTime) time -= m_totalTime;
  m_time = static_cast<int32_t>(std::clamp<int64_t>(time, INT32_MIN, INT32_MAX));
  for (auto& p : m_props)
    if (p.second) p.second->update(m_time);
  updateSelf(m_time);
  if (m_window) m_window->invalidate();
}

void CUiAni::render() {
  if (m_stopped) return;
  // Only the first renderer in the map draws.
  if (!m_renders.empty() && m_renders.begin()->second) m_renders.begin()->second->render();
  renderSelf();
}

// The window is not copied; the caller sets it with setWindow(). Properties and renderers go
// straight into the maps, so setProp() adds no second renderer.
CUiAni* CUiAni::clone() {
  auto* copy = new CUiAni(m_manager, m_name);
  copy->m_loop = m_loop;
  copy->m_time = m_time;
  copy->m_totalTime = m_totalTime;
  copy->m_stopped = m_stopped;
  for (auto& p : m_props) copy->m_props[p.first] = p.second ? p.second->clone(copy) : nullptr;
  for (auto& r : m_renders) copy->m_renders[r.first] = r.second ? r.second->clone(copy) : nullptr;
  copy->m_initPlay = m_initPlay;
  // This resets the copied time and stopped state, so such a copy starts at 0 and running.
  if (m_initPlay) copy->play();
  return copy;
}

// Takes ownership of the property. An earlier one under the same name is deleted, unless it is the
// same pointer.
void CUiAni::setProp(std::string name, IUiAniProp* prop) {
  auto it = m_props.find(name);
  if (it != m_props.end()) {
    if (it->second != prop) delete it->second;
    it->second = prop;
  } else {
    m_props[name] = prop;
  }
  // An existing renderer is kept when the property is replaced, because it looks the property up
  // by name at each draw.
  if (name == "Image" && m_renders.find("Image") == m_renders.end()) m_renders["Image"] = new CUiAniRenderImage(this);
}

IUiAniProp* CUiAni::getProp(std::string name) const {
  auto it = m_props.find(name);
  return it == m_props.end() ? nullptr : it->second;
}

CUiAniRender* CUiAni::getRender(const std::string& name) const {
  auto it = m_renders.find(name);
  return it == m_renders.end() ? nullptr : it->second;
}

void CUiAni::updateSelf(int32_t) {}
void CUiAni::renderSelf() {}

}  // namespace Ci
