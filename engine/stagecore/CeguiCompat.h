#pragma once
// The one place where the windows' CEGUI 0.7 idioms meet CEGUI 0.8: image strings
// "set:X image:Y" are images "X/Y" of the ImageManager, windows are found by a global
// name, "UnifiedAreaRect" is "Area", the GUI sheet is the default GUI context's root.
#include <CEGUI/CEGUI.h>

#include "stagecore/StagecoreApi.h"

namespace Ci {
namespace CeguiCompat {

// "set:X image:Y" -> "X/Y"; any other text is returned unchanged.
STAGECORE_API CEGUI::String imageName(const CEGUI::String& value);
// The image named in either form, or null (empty text, unknown image).
STAGECORE_API const CEGUI::Image* findImage(const CEGUI::String& value);
// Image Y of imageset X: "X/Y".
STAGECORE_API CEGUI::String imageName(const CEGUI::String& imageset, const CEGUI::String& image);
// Image Y of imageset X; CEGUI's UnknownObjectException when there is none.
STAGECORE_API const CEGUI::Image& getImage(const CEGUI::String& imageset, const CEGUI::String& image);
// The size of the image's area on its texture (the rendered size for other kinds).
STAGECORE_API CEGUI::Sizef imageAreaSize(const CEGUI::Image& image);

// A 0.7 property name under its 0.8 name.
STAGECORE_API CEGUI::String propertyName(const CEGUI::String& name);
// A 0.7 property value in its 0.8 form (image strings).
STAGECORE_API CEGUI::String propertyValue(const CEGUI::String& value);
STAGECORE_API void setProperty(CEGUI::Window* window, const CEGUI::String& name, const CEGUI::String& value);
STAGECORE_API CEGUI::String getProperty(const CEGUI::Window* window, const CEGUI::String& name);

// The first window of that name among all windows of the window manager, or null.
STAGECORE_API CEGUI::Window* findWindow(const CEGUI::String& globalName);

// "x:10 y:20" (a 0.7 point or a 0.8 vector). False when the text is no point.
STAGECORE_API bool readPoint(const CEGUI::String& value, CEGUI::Vector2f& point);

// The GUI sheet of 0.7: the root window of the default GUI context.
STAGECORE_API CEGUI::Window* getGuiSheet();
STAGECORE_API void setGuiSheet(CEGUI::Window* sheet);

// The layout property callback: maps names and values, and hands "Anim" to the UI
// animation manager (0.8 knows no such property; the value stays as a user string).
STAGECORE_API bool layoutPropertyCallback(CEGUI::Window* window, CEGUI::String& name, CEGUI::String& value,
                                          void* userData);
// Loads a layout through the callback above; null (and a log line) when it fails.
STAGECORE_API CEGUI::Window* loadLayout(const CEGUI::String& file, const CEGUI::String& group = "");

// Draws an image into a window's own geometry (window coordinates).
STAGECORE_API void drawImage(CEGUI::Window* window, const CEGUI::Image& image, const CEGUI::Rectf& dest,
                             const CEGUI::Rectf* clip, const CEGUI::ColourRect& colours);

}  // namespace CeguiCompat
}  // namespace Ci
