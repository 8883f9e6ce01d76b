/*
 * Loads the faces of a directory into the face window and passes the face a player picks to
 * m_handler, if one is set.
 */
#include "lumora/features/CFaces.h"

#include "gui/IGuiMgr.h"
#include "oskit/Path.h"

void CFaces::setDir(const std::string& dir) {
  if (IGuiFaces* faces = m_gui ? m_gui->getFaces() : nullptr) faces->load(Os::toSlashes(dir));
}

int CFaces::onFaceChosen(const std::string& imageset, const std::string& image, const std::string& file) {
  if (!m_handler) return 0;
  // The record lives on the stack for this one call, so the handler must copy what it wants to
  // keep.
  _tFaceInfo info{imageset, image, file};
  m_handler(&info);
  return 0;
}
