#pragma once
// Loads the CEGUI schemes, imagesets and looks on a worker thread while the client starts.
#include <string>

#include "gui/GuiContract.h"

class VELA_FORMS_API IGuiResourceLoader {
  VELA_GUI_INTERFACE(IGuiResourceLoader);
  // Starts loading from the loader file (GBK path).
  virtual bool start(std::string path) = 0;
  virtual void stop() = 0;
  virtual void reserved(float seconds) = 0;
  virtual bool reservedQuery(int value) = 0;
  virtual bool isLoaded() = 0;
  virtual bool isFailed() = 0;
};

VELA_FORMS_API IGuiResourceLoader* createGuiResourceLoader();
VELA_FORMS_API void destroyGuiResourceLoader(IGuiResourceLoader* loader);
