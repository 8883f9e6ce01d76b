#pragma once
// What the two room guides share: the room's windows they lock, the glows they stop, the
// tip beside the element to click, the guide window with its texts and the three mission
// error windows, and what a guide leaves behind when its room is left.
#include <cstddef>
#include <string>

class IGuiMgr;

namespace RoomGuide {

// A guide window: its code, heading, step name and tip.
struct Window {
  int code;
  const char* heading;
  const char* name;
  const char* tip;
};

// The code of the error windows, shown with the step -1 too.
const int kErrorCode = -1;

// The window of the code in a table; null when the table has none.
const Window* find(const Window* table, size_t count, int code);

// The guide window with its texts, shown with the step and the code.
void show(IGuiMgr* gui, const std::string& heading, const std::string& name, const std::string& tip, int step,
          int code);

enum class MissionError { StartFailed, CompleteFailed, Refused };
// The error window, shown with -1 and -1.
void showError(IGuiMgr* gui, MissionError error);
// The error window of a step-complete answer that failed (the error flag first, then the
// step -1); false when the answer is a success.
bool showCompleteError(IGuiMgr* gui, int step, int error);

// The tip window with only the text.
void showTip(IGuiMgr* gui, const std::string& text);

// Stops the waiting animation of every window a guide makes glow.
void stopGlows(IGuiMgr* gui);
// Locks (false) or unlocks (true) the room's windows.
void setRoomEnabled(IGuiMgr* gui, bool enabled);
// After the room's exit steps: the room unlocked, every glow stopped, the tip hidden.
void finish(IGuiMgr* gui);

}  // namespace RoomGuide
