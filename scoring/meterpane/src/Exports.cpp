// The library's exports: the font start-up in place of the graphics library's, and
// the view factory.
#include <new>

#include "CGradeView.h"
#include "Fonts.h"

extern "C" {

METERPANE_API void InitGradeViewDll() { meterpane::startFonts(); }

METERPANE_API void UnInitGradeViewDll() { meterpane::stopFonts(); }

METERPANE_API IGradeView* CreateGradeViewObject() {
  try {
    return new meterpane::CGradeView();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
}
