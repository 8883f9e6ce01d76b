/*
 * Inserts a chosen face as an image into the speaker input box, if present.
 */
#include "lumora/features/CSpeakerSend.h"

#include "gui/IGuiMgr.h"

int CSpeakerSend::insertFace(CFaces::_tFaceInfo* face) {
  if (!face || !m_gui) return 0;
  if (IGuiSpeakerSend* input = m_gui->getSpeakerSend()) input->insertImage(face->imageset, face->image, face->file);
  return 0;
}
