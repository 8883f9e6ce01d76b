/*
 * Launches, moves and ages a pool of particles and hands their rectangles to a window that draws
 * them. The order is createParticles, an emitter with positions and velocities, the affectors,
 * start and then update on each tick. update feeds CGuiRender, whose draw list is built when CEGUI
 * asks for its geometry. The image file functions at the end are separate and share nothing with
 * the particles.
 */
#include "vela_forms/core/GuiParticles.h"

#include <OgreMath.h>

#include "vela_forms/core/Log.h"
#include "vela_forms/core/Window.h"

namespace {

// Entry trunc(U x (n - 1)) of a list that is not empty.
template <typename T>
const T& pick(const std::vector<T>& list) {
  size_t i = static_cast<size_t>(Ogre::Math::UnitRandom() * static_cast<float>(list.size() - 1));
  if (i >= list.size()) i = list.size() - 1;
  return list[i];
}

}  // namespace

void CGuiParticleEmitter::emit(CGuiParticle& p) const {
  // A living particle is left alone, so emit can be called on every update; lifeTime is the life
  // it restarts with.
  if (p.life > 0) return;
  // Nothing to launch from: the particle stays as it is.
  if (m_positions.empty() || m_velocities.empty()) return;
  const CEGUI::Vector2f& at = pick(m_positions);
  const CEGUI::Vector2f& v = pick(m_velocities);
  p.x = at.d_x;
  p.y = at.d_y;
  p.vx = v.d_x;
  p.vy = v.d_y;
  p.life = p.lifeTime;
}

CGuiAffector::~CGuiAffector() = default;

void CGuiAffectorLine::apply(CGuiParticle& p, float elapsed) {
  p.x += p.vx * elapsed;
  p.y += p.vy * elapsed;
}

void CGuiAffectorTexture::apply(CGuiParticle& p, float elapsed) {
  m_elapsed += elapsed;
  if (m_elapsed > m_interval) {
    if (m_images.empty()) return;
    p.image = pick(m_images);
    m_elapsed = 0;
  }
}

CGuiAffectorSet::~CGuiAffectorSet() { clear(); }

void CGuiAffectorSet::createParticles(float lifeTime) {
  // Particles start with life 0, so the first emit launches them. A second call adds twenty more
  // to the pool.
  for (int i = 0; i < 20; ++i) {
    CGuiParticle* p = new CGuiParticle;
    p->lifeTime = lifeTime;
    m_particles.push_back(p);
  }
  m_ready = true;
}

CGuiParticleEmitter* CGuiAffectorSet::createEmitter(const CEGUI::String& name) {
  delete m_emitter;
  m_emitter = new CGuiParticleEmitter(name);
  return m_emitter;
}

CGuiAffector* CGuiAffectorSet::getAffector(const CEGUI::String& kind) {
  auto it = m_affectors.find(kind);
  if (it != m_affectors.end()) return it->second;
  CGuiAffector* made = nullptr;
  if (kind == "line")
    made = new CGuiAffectorLine;
  else if (kind == "box")
    made = new CGuiAffectorBox;
  else if (kind == "texture")
    made = new CGuiAffectorTexture;
  else
    return nullptr;
  m_affectors.emplace(kind, made);
  return made;
}

void CGuiAffectorSet::start() {
  if (m_emitter)
    for (CGuiParticle* p : m_particles) m_emitter->emit(*p);
  m_running = 1;
}

void CGuiAffectorSet::update(float elapsed) {
  if (!m_ready || !m_running) return;
  if (m_render) {
    // Rectangles of the previous tick go first, or old positions would pile up; invalidate() makes
    // CEGUI ask for new geometry.
    m_render->clearRects();
    m_render->invalidate();
  }
  for (CGuiParticle* p : m_particles) {
    if (m_emitter) m_emitter->emit(*p);
    for (auto& affector : m_affectors) affector.second->apply(*p, elapsed);
    if (m_render) m_render->addRect(CEGUI::Rectf(p->x, p->y, p->x + p->width, p->y + p->height));
    // Ageing comes last, so a particle is drawn before it expires: life 1.0 with steps of 0.4 goes
    // to 0.6, 0.2 and -0.2 and is relaunched on the fourth update.
    p->life -= elapsed;
  }
}

// m_render is not deleted, as the set does not own it. m_ready goes false, so update does nothing
// until createParticles runs again.
void CGuiAffectorSet::clear() {
  delete m_emitter;
  m_emitter = nullptr;
  for (CGuiParticle* p : m_particles) delete p;
  m_particles.clear();
  for (auto& affector : m_affectors) delete affector.second;
  m_affectors.clear();
  m_ready = false;
}

const CEGUI::String CGuiRender::WidgetTypeName("GuiRender");

CGuiRender::CGuiRender(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Window(type, name) {}

CGuiRender::~CGuiRender() = default;

void CGuiRender::setImage(const CEGUI::String& image) {
  m_image = image;
  m_skinImage = nullptr;
  m_looked = false;
}

const Gui::GuiDrawList& CGuiRender::buildDrawList() {
  m_draw.clear();
  if (!m_image.empty() && !m_looked) {
    m_skinImage = Gui::skinImage(m_image);
    // Set even when the skin lacks the image, so the search is not repeated on each rebuild;
    // setImage allows a new one.
    m_looked = true;
  }
  const CEGUI::Sizef size = getPixelSize();
  const CEGUI::ColourRect corners(m_colour, CEGUI::Colour(1, 1, 1, 1), CEGUI::Colour(1, 1, 1, 1),
                                  CEGUI::Colour(1, 1, 1, 1));
  for (const CEGUI::Rectf& r : m_rects) {
    Gui::GuiDrawItem item;
    if (m_image.empty()) {
      item.kind = Gui::GuiDrawItem::KIND_QUAD;
      item.area = r;
      item.colours = CEGUI::ColourRect(m_colour);
      m_draw.push_back(item);
      continue;
    }
    // Tests only the top-left corner: in a window 200 wide, left must lie strictly between 5 and
    // 195. The image is then drawn at its natural size, whatever the rectangle's own size.
    if (!(r.left() > 5 && r.left() < size.d_width - 5 && r.top() > 5 && r.top() < size.d_height - 5)) continue;
    if (!m_skinImage) continue;
    item.kind = Gui::GuiDrawItem::KIND_IMAGE;
    item.image = m_skinImage;
    item.area = CEGUI::Rectf(r.getPosition(), Gui::naturalSize(m_skinImage));
    item.colours = corners;
    m_draw.push_back(item);
  }
  return m_draw;
}

void CGuiRender::populateGeometryBuffer() {
  getGeometryBuffer().reset();
  buildDrawList();
  Gui::renderDrawList(getGeometryBuffer(), m_draw);
}

CGuiRenderFactory::CGuiRenderFactory() : CEGUI::WindowFactory(CGuiRender::WidgetTypeName) {}
CEGUI::Window* CGuiRenderFactory::createWindow(const CEGUI::String& name) { return new CGuiRender(d_type, name); }
void CGuiRenderFactory::destroyWindow(CEGUI::Window* window) { delete window; }

CGuiImageFiles::List& CGuiImageFiles::getList() {
  static List list;
  return list;
}

bool CGuiImageFiles::load(const std::string& path, std::string& name, List& list) {
  const std::string made = Gui::Core::Window::createImagesetFromFile(path, name);
  if (made.empty()) return false;
  list.push_back(made);
  return true;
}

void CGuiImageFiles::unloadAll(List& list) {
  for (const std::string& name : list) Gui::Core::Window::destroyImageset(name);
  // Emptied so that a second call does not destroy the same names again.
  list.clear();
}
