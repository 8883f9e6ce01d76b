/*
 * Fills a profile window's children from one set of fields: showProfile writes the texts and
 * pictures and passes level and experience through experienceBar to showExperienceBar. Texts go
 * through the window's numbered setters, while tooltips are set on the CEGUI child found by name,
 * which needs an attached window. regionText and onlineTimeText only build strings and touch no
 * window.
 */
#include "vela_forms/forms/lobby_room_stage/ProfileCard.h"

#include <vector>

#include "basekit/CUtility.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/Names.h"

namespace Gui {

ExperienceBar experienceBar(int level, int experience) {
  const std::vector<int>& table = Core::experienceTable();
  ExperienceBar bar;
  bar.current = bar.needed = experience;
  if (table.empty() || level <= 0 || static_cast<size_t>(level) >= table.size()) return bar;
  // With a table of 0, 100, 300, level 2 and experience 150 start at 100 and span 200, so the bar
  // reads 50 of 200 and the fraction is 0.25. Level 3 has no next entry and has returned above.
  const int start = table[static_cast<size_t>(level) - 1];
  const int span = table[static_cast<size_t>(level)] - start;
  if (span <= 0) return bar;
  bar.current = experience - start;
  bar.needed = span;
  bar.fraction = static_cast<float>(bar.current) / static_cast<float>(span);
  return bar;
}

void showExperienceBar(Core::Window& window, const ExperienceBar& bar) {
  window.setProgress(0, bar.fraction);
  if (!window.isAttached()) return;
  if (CEGUI::Window* progress = Core::Window::findCeguiWindow(window.getWindowName() + "/Progress1"))
    progress->setTooltipText(Ci::CUtility::fmtAsCeguiString("经验值:%d/%d", bar.current, bar.needed));
}

void showProfile(Core::Window& window, const ProfileFields& fields) {
  using Ci::CUtility;
  window.setText(0, CUtility::fmtAsCeguiString("%s(%d)", Co::CUtility::divideString(fields.nickname, 0, 13, 3).c_str(),
                                               fields.playerId));
  if (CEGUI::Window* name =
          window.isAttached() ? Core::Window::findCeguiWindow(window.getWindowName() + "/Text1") : nullptr)
    name->setTooltipText(CUtility::mbc2CeguiString(fields.nickname));
  window.setText(1, CUtility::fmtAsCeguiString("%d", fields.level));
  window.setText(2, CUtility::mbc2CeguiString(fields.roomName));
  showExperienceBar(window, experienceBar(fields.level, fields.experience));
  window.setDynamicImage(0, fields.sex ? 0 : 1);
  showCrownBadge(window, fields.badge);
}

void showBadgeTooltip(Core::Window& window, const std::string& text) {
  if (CEGUI::Window* badge =
          window.isAttached() ? Core::Window::findCeguiWindow(window.getWindowName() + "/DynamicImage2") : nullptr)
    badge->setTooltipText(Ci::CUtility::mbc2CeguiString(text));
}

CEGUI::String regionText(const std::string& region1, const std::string& region2) {
  if (region1.empty()) return Ci::CUtility::mbc2CeguiString(region2);
  return Ci::CUtility::mbc2CeguiString(region2.empty() ? region1 : "(" + region1 + ")" + region2);
}

CEGUI::String onlineTimeText(int minutes) {
  // 125 minutes give 02 and 05; the hours do not wrap at 24, so 1500 minutes give 25 and 00.
  return Ci::CUtility::fmtAsCeguiString("在线时间:%02d小时%02d分", minutes / 60, minutes % 60);
}

}  // namespace Gui
