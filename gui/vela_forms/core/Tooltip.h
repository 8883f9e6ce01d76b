#pragma once
// Hover cards: a form shown beside its target windows while the mouse is over them,
// fading in and out.
#include <map>

#include "vela_forms/core/Form.h"

namespace Gui {
namespace Core {

class VELA_FORMS_API Tooltip : public Form {
 public:
  enum State { Idle = 0, FadingIn = 1, FadingOut = 2 };
  // Placement tags: right of the target, left of it.
  enum { PlaceRight = 1, PlaceLeft = 2 };

  Tooltip();
  ~Tooltip() override;

  void onMouseLeaves() override;
  // Advances the fade.
  void update(float elapsed) override;
  virtual void showForTarget(const CEGUI::String& target);
  virtual bool onTargetLeave(const CEGUI::String& target);
  virtual void onShowBegin();
  virtual void onHidden();

  bool addTarget(const CEGUI::String& name, int tag);
  void removeTarget(const CEGUI::String& name);
  void removeAllTargets();
  void beginShow(float duration);
  void beginHide();

  int getState() const { return m_state; }
  void setFadeState(int state, float remaining) { m_state = state, m_remaining = remaining, m_elapsed = 0; }
  void setFadeTimes(float in, float out) { m_fadeIn = in, m_fadeOut = out; }
  bool hasTarget(const CEGUI::String& name) const { return m_targets.count(name) != 0; }
  int targetTag(const CEGUI::String& name) const;
  const CEGUI::Vector2f& getShowPosition() const { return m_position; }

 protected:
  struct Target {
    int tag = 0;
    CEGUI::Event::Connection enters, leaves, down;
  };
  float m_fadeIn = 0.2f;
  float m_fadeOut = 0.3f;
  int32_t m_state = Idle;
  float m_remaining = 0;
  float m_elapsed = 0;
  CEGUI::Vector2f m_position;
  // The shown target's rectangle.
  CEGUI::Rectf m_target;
  std::map<CEGUI::String, Target> m_targets;

 private:
  bool cursorInside() const;
  void keepInsideScreen();
  bool evTargetEnters(const CEGUI::EventArgs& args);
  bool evTargetLeaves(const CEGUI::EventArgs& args);
};

}  // namespace Core
}  // namespace Gui
