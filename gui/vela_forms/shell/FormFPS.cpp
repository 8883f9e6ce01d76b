/*
 * Writes four frame rates and two counts into the form's texts 0 to 5, doing nothing while the
 * form is detached or hidden.
 */
#include "vela_forms/shell/FormFPS.h"

#include "stagecore/CUtility.h"

CGuiFormFPS::CGuiFormFPS() = default;

CGuiFormFPS::~CGuiFormFPS() = default;

void CGuiFormFPS::show() {
  if (!isAttached()) return;
  if (CEGUI::Window* window = getCeguiWindow()) window->setVisible(true);
}

void CGuiFormFPS::hide() {
  if (isAttached()) Gui::Core::Window::hide();
}

void CGuiFormFPS::setFrameStats(const Gui::_tGuiFrameStats& stats) {
  if (!isAttached()) return;
  CEGUI::Window* window = getCeguiWindow();
  if (!window || !window->isVisible()) return;
  const float rates[4] = {stats.lastFPS, stats.avgFPS, stats.bestFPS, stats.worstFPS};
  // The array order decides which text gets which rate; a rate of 59.9375 is written as 59.94.
  for (int i = 0; i < 4; ++i) setText(i, Ci::CUtility::fmtAsCeguiString("%.02f", rates[i]));
  setText(4, Ci::CUtility::fmtAsCeguiString("%d", stats.triangleCount));
  setText(5, Ci::CUtility::fmtAsCeguiString("%d", stats.batchCount));
}
