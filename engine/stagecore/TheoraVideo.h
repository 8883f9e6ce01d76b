#pragma once
// Ogg Theora clips decoded with libtheora into OGRE dynamic textures.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <OgreTexture.h>

#include "basekit/Singleton.h"
#include "stagecore/StagecoreApi.h"

namespace Ogre {

class TheoraVideoManager;

class STAGECORE_API TheoraVideoClip {
 public:
  ~TheoraVideoClip();

  const std::string& getName() const { return m_name; }
  const TexturePtr& getTexture() const { return m_texture; }
  unsigned getWidth() const;
  unsigned getHeight() const;
  double getFps() const;
  int getFrameCount() const;

  void setAutoRestart(bool restart) { m_autoRestart = restart; }
  bool getAutoRestart() const { return m_autoRestart; }
  // Seconds since the clip started, at most its duration unless it restarts.
  double getTimePosition() const;
  double getDuration() const;
  // Index of the frame last written into the texture, -1 before the first.
  int getShownFrame() const { return m_shownFrame; }

  // Decodes up to the frame of the current time and uploads it.
  void update();

 private:
  friend class TheoraVideoManager;
  struct Stream;
  TheoraVideoClip(TheoraVideoManager* mgr, const std::string& name, std::unique_ptr<Stream> stream);
  void restart();
  void upload();

  TheoraVideoManager* m_mgr;
  std::string m_name;
  std::unique_ptr<Stream> m_stream;
  TexturePtr m_texture;
  bool m_autoRestart = false;
  double m_start = 0;
  int m_shownFrame = -1;
};

class STAGECORE_API TheoraVideoManager : public Co::Singleton<TheoraVideoManager> {
 public:
  TheoraVideoManager();
  ~TheoraVideoManager();

  // The file of the next clip: a path, or a resource name of any group.
  void setInputName(const std::string& name) { m_inputName = name; }
  const std::string& getInputName() const { return m_inputName; }

  // Opens the input file as a clip and gives its texture to the material's first
  // texture unit. A file that cannot be read yields no clip (logged).
  void createDefinedTexture(const std::string& materialName, const std::string& groupName);
  TheoraVideoClip* getVideoClipByName(const std::string& name) const;
  void destroyVideoClip(TheoraVideoClip* clip);
  void destroyAllVideoClips();
  size_t getClipCount() const { return m_clips.size(); }

  // Seconds of a monotonic clock; tests inject their own.
  void setClock(std::function<double()> clock);
  double now() const { return m_clock(); }

  // Advances every clip to the clock's time.
  void update();

 private:
  std::string m_inputName;
  std::vector<std::unique_ptr<TheoraVideoClip>> m_clips;
  std::function<double()> m_clock;
};

}  // namespace Ogre
