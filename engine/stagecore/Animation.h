#pragma once
// Skeletal animation players of an avatar and the facade that owns one.
#include <memory>
#include <string>

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include "stagecore/AvatarTypes.h"
#include "stagecore/Fsm.h"

namespace Ogre {
class AnimationState;
}

namespace Ci {

class CAvatarSystem;
class CAvatar;

class STAGECORE_API CAnimationBase {
 public:
  explicit CAnimationBase(CAvatar* avatar);
  CAnimationBase(const CAnimationBase&) = delete;
  CAnimationBase& operator=(const CAnimationBase&) = delete;
  // Leaves the states it enabled as they are.
  virtual ~CAnimationBase();

  virtual void updateAnimation(float seconds) = 0;
  virtual void play(const std::string& name, bool loop, float blendTime) = 0;
  virtual void stop() = 0;
  virtual float getLeftRate() = 0;
  virtual float getLeftTime() = 0;

  // Links the animation of a ".skeleton" file into the skin source's skeleton.
  void loadAnimation(const std::string& name, const std::string& file);
  void unloadAnimation(const std::string& file);
  void setBoneManuallyTransform(const std::string& bone, bool manual, const Ogre::Vector3& position,
                                const Ogre::Quaternion& orientation, const Ogre::Vector3& scale);
  void setTimeScale(float scale) { m_timeScale = scale; }
  float getTimeScale() const { return m_timeScale; }
  // Drops the states of the previous source, rebinds the last loaded animation.
  void onSkinSourceChanged();

  Ogre::AnimationState* getCurrent() const { return m_current; }
  Ogre::AnimationState* getSecond() const { return m_second; }
  const std::string& getLastLoadedName() const { return m_lastLoaded; }

 protected:
  // The skin source's state of that name, or null.
  Ogre::AnimationState* _getAnimationState(const std::string& name) const;
  // The state to play, with the loop flag applied; null when it cannot play.
  Ogre::AnimationState* _prepareTarget(const std::string& name, bool loop) const;

  CAvatar* m_avatar;
  Ogre::AnimationState* m_current;
  Ogre::AnimationState* m_second;
  float m_timeScale;
  std::string m_lastLoaded;
};

// Cuts from one animation to the next.
class STAGECORE_API CAnimationSwitch : public CAnimationBase {
 public:
  explicit CAnimationSwitch(CAvatar* avatar);
  ~CAnimationSwitch() override;

  void updateAnimation(float seconds) override;
  void play(const std::string& name, bool loop, float blendTime) override;
  void stop() override;
  float getLeftRate() override;
  float getLeftTime() override;
};

// States and events of the cross-fading players.
enum : short { ANIM_STATE_NONE = 0, ANIM_STATE_ONE = 1, ANIM_STATE_TWODIFF = 2 };
enum : short { ANIM_EVENT_PLAY = 0, ANIM_EVENT_STOP = 1, ANIM_EVENT_UPDATE = 2 };

// Cross-fades the running animation into the new one.
class STAGECORE_API CAnimationBlend : public CAnimationBase {
 public:
  explicit CAnimationBlend(CAvatar* avatar);
  ~CAnimationBlend() override;

  void updateAnimation(float seconds) override;
  void play(const std::string& name, bool loop, float blendTime) override;
  void stop() override;
  float getLeftRate() override;
  float getLeftTime() override;

  short getFsmState() const { return m_fsm.getState(); }
  float getBlendStart() const { return m_blendStart; }
  float getBlendDuration() const { return m_blendDuration; }

 private:
  struct PlayParam : CFsmParam {
    Ogre::AnimationState* target = nullptr;
    bool loop = false;
    float blendTime = 0.0f;
  };
  struct UpdateParam : CFsmParam {
    float seconds = 0.0f;
  };

  short _onPlayNone(CFsmParam* p);
  short _onPlayOne(CFsmParam* p);
  short _onPlayTwoDiff(CFsmParam* p);
  short _onStop(CFsmParam* p);
  short _onUpdateNone(CFsmParam* p);
  short _onUpdateOne(CFsmParam* p);
  short _onUpdateTwoDiff(CFsmParam* p);
  void _takeBlendWindow(float blendTime);
  short _handOver();

  float m_blendStart;
  float m_blendDuration;
  CFsm m_fsm;
  PlayParam m_playParam;
  UpdateParam m_updateParam;
};

// Lets the running animation play out while the new one fades in.
class STAGECORE_API CAnimationFadeout : public CAnimationBase {
 public:
  explicit CAnimationFadeout(CAvatar* avatar);
  ~CAnimationFadeout() override;

  void updateAnimation(float seconds) override;
  void play(const std::string& name, bool loop, float blendTime) override;
  void stop() override;
  float getLeftRate() override;
  float getLeftTime() override;

  short getFsmState() const { return m_fsm.getState(); }
  int32_t getRepeat() const { return m_repeat; }

 private:
  struct PlayParam : CFsmParam {
    Ogre::AnimationState* target = nullptr;
    bool loop = false;
  };
  struct UpdateParam : CFsmParam {
    float seconds = 0.0f;
  };

  short _onPlayNone(CFsmParam* p);
  short _onPlayOne(CFsmParam* p);
  short _onPlayTwoDiff(CFsmParam* p);
  short _onStop(CFsmParam* p);
  short _onUpdateNone(CFsmParam* p);
  short _onUpdateOne(CFsmParam* p);
  short _onUpdateTwoDiff(CFsmParam* p);

  int32_t m_repeat;  // -1 forever, 0 stop at the end, n more runs
  float m_fadeStart;
  CFsm m_fsm;
  PlayParam m_playParam;
  UpdateParam m_updateParam;
};

// The avatar's animation entry point; owns one player of the system's kind.
class STAGECORE_API CAnimation {
 public:
  CAnimation(CAvatarSystem* system, CAvatar* avatar);
  CAnimation(const CAnimation&) = delete;
  CAnimation& operator=(const CAnimation&) = delete;
  ~CAnimation();

  void updateAnimation(float seconds) {
    if (m_player) m_player->updateAnimation(seconds);
  }
  void loadAnimation(const std::string& name, const std::string& file);
  void unloadAnimation(const std::string& file);
  void play(const std::string& name, bool loop, float blendTime);
  void stop();
  void setTimeScale(float scale);
  float getLeftRate();
  float getLeftTime();
  void setBoneManuallyTransform(const std::string& bone, bool manual, const Ogre::Vector3& position,
                                const Ogre::Quaternion& orientation, const Ogre::Vector3& scale);
  void onSkinSourceChanged();
  // Replaces the player when the kind differs.
  void onAnimTransChanged(_eAnimTrans kind);

  _eAnimTrans getAnimTrans() const { return m_kind; }
  CAnimationBase* getPlayer() const { return m_player.get(); }

 private:
  void _createAnimation();
  void _destroyAnimation();

  CAvatarSystem* m_system;
  CAvatar* m_avatar;
  std::unique_ptr<CAnimationBase> m_player;
  _eAnimTrans m_kind;
};

}  // namespace Ci
