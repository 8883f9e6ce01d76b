#pragma once
// The emoticon chooser: hands the emoticon window its folder and passes a chosen
// emoticon to the handler bound last (the chat or the loudspeaker input).
#include <functional>
#include <string>

class IGuiMgr;

class CFaces {
 public:
  struct _tFaceInfo {
    std::string imageset;
    std::string image;
    std::string file;
  };
  typedef std::function<void(_tFaceInfo*)> FaceHandler;

  explicit CFaces(IGuiMgr* gui) : m_gui(gui) {}
  virtual ~CFaces() = default;
  // The folder, "\" turned into "/", to the emoticon window.
  virtual void setDir(const std::string& dir);
  virtual void reserved() {}

  void setFaceHandler(FaceHandler handler) { m_handler = std::move(handler); }
  // Ignored while no handler is bound. Returns 0.
  int onFaceChosen(const std::string& imageset, const std::string& image, const std::string& file);

 private:
  IGuiMgr* m_gui;
  FaceHandler m_handler;
};
