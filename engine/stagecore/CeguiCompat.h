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

// Global window names of 0.7. Every window gets one full name when it is registered,
// kept whatever later re-parents it: a layout's root window its (prefixed) own name, a
// window below it its parent's full name in that layout, "/" and its own name; a window
// of a layout with the user string "AbsoluteName" and a window created in code keep
// their own names. Two live windows never share a full name.
STAGECORE_API extern const char* const AbsoluteNameKey;
STAGECORE_API bool isWindowPresent(const CEGUI::String& fullName);
// The window of that full name, or null.
STAGECORE_API CEGUI::Window* getWindow(const CEGUI::String& fullName);
// A window's full name; its own name when it is not registered; empty for null.
STAGECORE_API CEGUI::String windowName(const CEGUI::Window* window);
// Renames a window and gives its subtree the new full names. False (nothing changed)
// when the new full name belongs to another live window or CEGUI refuses the name.
STAGECORE_API bool renameWindow(CEGUI::Window* window, const CEGUI::String& name);
// The window registered under that full name, else the first window whose own name it
// is, else null.
STAGECORE_API CEGUI::Window* findWindow(const CEGUI::String& globalName);

// "x:10 y:20" (a 0.7 point or a 0.8 vector). False when the text is no point.
STAGECORE_API bool readPoint(const CEGUI::String& value, CEGUI::Vector2f& point);

// The GUI sheet of 0.7: the root window of the default GUI context.
STAGECORE_API CEGUI::Window* getGuiSheet();
STAGECORE_API void setGuiSheet(CEGUI::Window* sheet);

// Who reads the "Anim" layout property: the UI animation manager registers itself; null
// takes the handler away.
typedef bool (*AnimPropertyHandler)(CEGUI::Window* window, const CEGUI::String& name, const CEGUI::String& value,
                                    void* userData);
STAGECORE_API void setAnimPropertyHandler(AnimPropertyHandler handler);
STAGECORE_API AnimPropertyHandler getAnimPropertyHandler();

// The layout property callback: maps names and values, and hands "Anim" to the handler
// above (0.8 knows no such property; the value stays as a user string).
STAGECORE_API bool layoutPropertyCallback(CEGUI::Window* window, CEGUI::String& name, CEGUI::String& value,
                                          void* userData);
// Loads a layout through the callback above and registers its windows; null (and a log
// line) when CEGUI fails or a full name of the layout belongs to a live window.
STAGECORE_API CEGUI::Window* loadLayout(const CEGUI::String& file, const CEGUI::String& group = "");
// The same with 0.7's name prefix: the layout's root window is renamed prefix + its name.
STAGECORE_API CEGUI::Window* loadWindowLayout(const CEGUI::String& file, const CEGUI::String& prefix,
                                              const CEGUI::String& group = "");

// Imagesets of 0.7 over the ImageManager: imageset X is defined while an image "X/..."
// exists. An imageset made from an image file is its texture X and the image
// "X/full_image" covering it. Creating one throws what CEGUI throws.
STAGECORE_API bool isImagesetDefined(const CEGUI::String& imageset);
STAGECORE_API void createImagesetFromImageFile(const CEGUI::String& imageset, const CEGUI::String& file,
                                               const CEGUI::String& group = "");
// Removes every image "X/..." and the texture X.
STAGECORE_API void destroyImageset(const CEGUI::String& imageset);

// The modal window of 0.7: the modal window of the default GUI context.
STAGECORE_API CEGUI::Window* getModalWindow();
STAGECORE_API bool getModalState(const CEGUI::Window* window);
STAGECORE_API void setModalState(CEGUI::Window* window, bool modal);

// The default tooltip of 0.7: its window type, hover time and excursion, the tip's offset
// from the cursor (0.8 offsets it by the cursor image's size; the excursion takes its
// place, the tip still turning to the other side of the cursor at the screen's edges).
// The default tooltip, or null when CEGUI cannot create one of that type.
STAGECORE_API CEGUI::Tooltip* setDefaultTooltip(const CEGUI::String& type, float hoverTime,
                                                const CEGUI::Vector2f& excursion);

// Draws an image into a window's own geometry (window coordinates).
STAGECORE_API void drawImage(CEGUI::Window* window, const CEGUI::Image& image, const CEGUI::Rectf& dest,
                             const CEGUI::Rectf* clip, const CEGUI::ColourRect& colours);

}  // namespace CeguiCompat
}  // namespace Ci
