#pragma once
// Puts a chosen emoticon into the loudspeaker input.
#include "lumora/features/CFaces.h"

class IGuiMgr;

class CSpeakerSend {
 public:
  explicit CSpeakerSend(IGuiMgr* gui) : m_gui(gui) {}
  virtual ~CSpeakerSend() = default;
  virtual void reserved1() {}
  virtual void reserved2() {}

  // The emoticon's imageset, image and file into the input. Returns 0.
  int insertFace(CFaces::_tFaceInfo* face);

 private:
  IGuiMgr* m_gui;
};
