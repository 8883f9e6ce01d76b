#pragma once
// What the song window's two lists ask of the window that holds them.
#include <CEGUI/String.h>

#include "gui/IGuiStageWindows.h"

class ISongListOwner {
 public:
  virtual ~ISongListOwner() = default;
  // The window's listener; null while none is set.
  virtual IGuiSong::IListener* listener() const = 0;
  // The song list kind the window shows.
  virtual int listKind() const = 0;
  virtual void categoryClicked(int index) = 0;
  // Page label n of the window (0 the categories', 1 the songs').
  virtual void setPageText(int index, const CEGUI::String& text) = 0;
  // A tip anchored on the window.
  virtual void tipOnWindow(const char* text, float seconds, int style) = 0;
};
