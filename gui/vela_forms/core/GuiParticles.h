/*
 * Separates the state of a particle from what changes it: the emitter sets position, velocity and
 * life, affectors act on a particle at each tick, and CGuiAffectorSet owns them all and drives
 * them in order. CGuiRender knows no particles, only rectangles, which the set refills on each
 * update. CGuiRenderFactory lets CEGUI create and destroy that window by type name. CGuiImageFiles
 * keeps the names of loaded imagesets so that they can be released together.
 */
#pragma once
// The stage's sparkle effect: particles launched by an emitter, moved and re-textured by
// affectors, drawn as images into a "GuiRender" window. Also the list of imagesets that
// the bag and shop windows create from picture files.
#include <map>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "vela_forms/VelaFormsApi.h"
#include "vela_forms/core/GuiDrawList.h"

class CGuiRender;

class VELA_FORMS_API CGuiParticle {
 public:
  // The top-left corner; CGuiAffectorSet::update builds the particle's rectangle from it with
  // width and height.
  float x = 0, y = 0;
  float vx = 0, vy = 0;
  float width = 50, height = 50;
  CEGUI::String image;
  // Remaining life, counted down by update; at zero or below the emitter may launch the particle
  // again with lifeTime.
  float life = 0;
  float lifeTime = 0;
};

class VELA_FORMS_API CGuiParticleEmitter {
 public:
  explicit CGuiParticleEmitter(const CEGUI::String& name) : m_name(name) {}
  // Launches the particle when its life has run out.
  void emit(CGuiParticle& particle) const;
  const CEGUI::String& getName() const { return m_name; }

  // Each launch picks from the two lists independently, so they need not have equal lengths; if
  // either is empty, nothing is launched.
  std::vector<CEGUI::Vector2f> m_positions;
  std::vector<CEGUI::Vector2f> m_velocities;

 private:
  CEGUI::String m_name;
};

class VELA_FORMS_API CGuiAffector {
 public:
  explicit CGuiAffector(const CEGUI::String& kind) : m_kind(kind) {}
  // Virtual because CGuiAffectorSet deletes affectors through this base class.
  virtual ~CGuiAffector();
  virtual void apply(CGuiParticle& particle, float elapsed) = 0;
  const CEGUI::String& getKind() const { return m_kind; }

 private:
  CEGUI::String m_kind;
};

class VELA_FORMS_API CGuiAffectorLine : public CGuiAffector {
 public:
  CGuiAffectorLine() : CGuiAffector("line") {}
  void apply(CGuiParticle& particle, float elapsed) override;
};

class VELA_FORMS_API CGuiAffectorBox : public CGuiAffector {
 public:
  CGuiAffectorBox() : CGuiAffector("box") {}
  void apply(CGuiParticle&, float) override {}
};

class VELA_FORMS_API CGuiAffectorTexture : public CGuiAffector {
 public:
  CGuiAffectorTexture() : CGuiAffector("texture") {}
  void apply(CGuiParticle& particle, float elapsed) override;
  void addImage(const CEGUI::String& image) { m_images.push_back(image); }
  const std::vector<CEGUI::String>& images() const { return m_images; }

  float m_interval = 0;
  // Time counted since the last image change, shared by all particles this affector is applied to.
  float m_elapsed = 0;

 private:
  std::vector<CEGUI::String> m_images;
};

class VELA_FORMS_API CGuiAffectorSet {
 public:
  CGuiAffectorSet() = default;
  ~CGuiAffectorSet();
  // The set owns raw pointers; a copy would delete the same objects twice.
  CGuiAffectorSet(const CGuiAffectorSet&) = delete;
  CGuiAffectorSet& operator=(const CGuiAffectorSet&) = delete;

  void createParticles(float lifeTime);
  CGuiParticleEmitter* createEmitter(const CEGUI::String& name);
  // "line", "box" or "texture", made on first request; null for any other kind.
  CGuiAffector* getAffector(const CEGUI::String& kind);
  void start();
  void update(float elapsed);
  void clear();

  const std::vector<CGuiParticle*>& particles() const { return m_particles; }
  bool ready() const { return m_ready; }

  std::map<CEGUI::String, CGuiAffector*> m_affectors;
  std::vector<CGuiParticle*> m_particles;
  CGuiParticleEmitter* m_emitter = nullptr;
  // Borrowed: clear() does not delete it. Null is allowed and skips the drawing; a window set here
  // has to outlive the updates.
  CGuiRender* m_render = nullptr;
  bool m_ready = false;
  int32_t m_running = 0;
};

class VELA_FORMS_API CGuiRender : public CEGUI::Window {
 public:
  static const CEGUI::String WidgetTypeName;

  CGuiRender(const CEGUI::String& type, const CEGUI::String& name);
  ~CGuiRender() override;

  void setImage(const CEGUI::String& image);
  const CEGUI::String& getImage() const { return m_image; }
  void clearRects() { m_rects.clear(); }
  void addRect(const CEGUI::Rectf& rect) { m_rects.push_back(rect); }
  const std::vector<CEGUI::Rectf>& rects() const { return m_rects; }

  const Gui::GuiDrawList& buildDrawList();
  const Gui::GuiDrawList& drawList() const { return m_draw; }

 protected:
  void populateGeometryBuffer() override;

 private:
  std::vector<CEGUI::Rectf> m_rects;
  CEGUI::String m_image;
  CEGUI::Colour m_colour = CEGUI::Colour(1, 1, 1, 1);
  // Cached result of the skin lookup; it counts only while m_looked is true, and null then means
  // that the skin has no such image.
  const CEGUI::Image* m_skinImage = nullptr;
  bool m_looked = false;
  Gui::GuiDrawList m_draw;
};

class VELA_FORMS_API CGuiRenderFactory : public CEGUI::WindowFactory {
 public:
  CGuiRenderFactory();
  CEGUI::Window* createWindow(const CEGUI::String& name) override;
  void destroyWindow(CEGUI::Window* window) override;
};

class VELA_FORMS_API CGuiImageFiles {
 public:
  typedef std::vector<std::string> List;
  static List& getList();
  // Makes the imageset of the picture file; its name goes to `name` and is appended.
  static bool load(const std::string& path, std::string& name, List& list);
  static void unloadAll(List& list);
};
