#pragma once
// What the profile card and the own-info box of the gifts panel show alike: name and id,
// level, room, the experience bar of a level from the experience table, the sex
// picture, the crown badge and the online time.
#include <string>

#include "vela_forms/core/Window.h"
#include "vela_forms/forms/lobby_room_stage/CrownBadge.h"

namespace Gui {

struct ExperienceBar {
  int current = 0;
  int needed = 0;
  float fraction = 1.0f;
};

// In-level over needed from the experience table (element k: the experience at which
// level k + 1 begins). An empty table, a level of 0 or less or without a next entry, or a
// span of 0 or less gives a full bar with the experience twice.
VELA_FORMS_API ExperienceBar experienceBar(int level, int experience);

// The bar into the window's "Progress1", with the tooltip "经验值:%d/%d".
VELA_FORMS_API void showExperienceBar(Core::Window& window, const ExperienceBar& bar);

// "Text1" "%s(%d)" of the nickname cut to 13 bytes and the id, with the whole nickname as
// its tooltip; "Text2" the level; "Text3" the room; the experience bar; "DynamicImage1"
// the sex picture; the crown badge.
struct ProfileFields {
  int playerId;
  const std::string& nickname;
  int level;
  int experience;
  const std::string& roomName;
  bool sex;
  CrownBadge badge;
};
VELA_FORMS_API void showProfile(Core::Window& window, const ProfileFields& fields);

// The same from the own record or a player record.
template <class Record>
void showProfile(Core::Window& window, const Record& info) {
  showProfile(window, ProfileFields{info.playerId, info.nickname, info.level, info.experience, info.roomName, info.sex,
                                    crownBadge(info.vipLevel, info.beautyFlag, info.vipActive)});
}

// The tooltip of the crown badge "DynamicImage2".
VELA_FORMS_API void showBadgeTooltip(Core::Window& window, const std::string& text);

// "(%s)%s" of the two region texts; a missing one is left out with its parentheses, so an
// empty region shows nothing.
VELA_FORMS_API CEGUI::String regionText(const std::string& region1, const std::string& region2);

// "在线时间:%02d小时%02d分" of the minutes.
VELA_FORMS_API CEGUI::String onlineTimeText(int minutes);

}  // namespace Gui
