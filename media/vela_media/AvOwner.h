#pragma once
// What the facade's listeners read of the facade and report to it.
#include <string>

#include "av/IAv.h"
#include "sound/IAvSound.h"

namespace Av {

class CGradeListener;

class IAvOwner {
 public:
  virtual ~IAvOwner() = default;
  virtual IAvListener* listener() const = 0;
  virtual IAvSound* sound() const = 0;
  virtual float frameRate() const = 0;
  virtual int localUserId() const = 0;
  virtual int singerUserId() const = 0;
  virtual int vjUserId() const = 0;
  virtual CGradeListener* gradeListener() const = 0;
  virtual void logError(const std::string& text) = 0;
  // An audio/video status change the transport reported.
  virtual void onChangeAudioOrVideoStatus(int user, int unused, bool video) = 0;
};

}  // namespace Av
