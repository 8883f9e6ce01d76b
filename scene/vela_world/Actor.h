#pragma once
// The singer on the stage: an avatar of the actor manager's avatar system, its dresser
// and its animation controller.
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "scene/SceneTypes.h"

namespace Ci {
class IAvatarState;
}
namespace Ogre {
class SceneNode;
}
class IActorHost;
class CActor;

// Puts the parts, the basic skin and the decorations on the avatar when made.
class CActorDresser {
 public:
  CActorDresser(Ci::IAvatarState* avatar, CActor* actor);
  CActorDresser(const CActorDresser&) = delete;
  CActorDresser& operator=(const CActorDresser&) = delete;

  // The decoration's node; null when it cannot be added (no factory, the factory
  // refused, or its link names a bone the avatar's skeleton lacks).
  Ogre::SceneNode* addDecoration(const _tAvatarDecoration& decoration);

 private:
  CActor* m_actor;
  Ci::IAvatarState* m_avatar;
  std::set<std::string> m_missingBones;  // logged once each
};

// The animation controller: queues units of animations and plays them one after the
// other, by song phase or by cues.
class CActorState {
 public:
  // Uniform integers of 0 to 32767.
  typedef std::function<int()> RandomSource;

  CActorState(CActor* actor, Ci::IAvatarState* avatar);
  CActorState(const CActorState&) = delete;
  CActorState& operator=(const CActorState&) = delete;

  void startPhaseDriven(int tempo);
  void start(int cueDriven, int tempo, int phase);
  void startCueDriven();
  void reset();
  // Stopped (mode 2) with the avatar's animation stopped; the queue and the values stay.
  void halt();
  // Running (mode 0) with the queue and the values as they are.
  void run() { m_mode = 0; }
  void setPhase(int phase, int poor);
  void playAnimUnit(const std::string& type);
  void pushCue(const _tAnimInfoPack& cue) { m_cues.push_back(cue); }
  void enqueue(const std::vector<_tPlayAnimInfo>& entries);
  void update();
  void resetWayPath();
  // One unit of the type, its skeleton files loaded; empty when the type has none.
  std::vector<_tPlayAnimInfo> pickUnit(const std::string& type);

  // "prelude"/"sing"/"finale", "_slow"/"_fast"/"_middle", and in phase 1 "_poor"/"_normal".
  static std::string unitType(int phase, int tempo, int poor);
  // The draw of pickUnit; a default-constructed source restores the built-in one.
  static void setRandomSource(const RandomSource& source);

  void setRestart(bool on) { m_restart = on; }
  bool getRestart() const { return m_restart; }
  int getMode() const { return m_mode; }
  bool isRunning() const { return m_mode == 0; }
  int getCueDriven() const { return m_cueDriven; }
  int getTempo() const { return m_tempo; }
  int getPhase() const { return m_phase; }
  int getPoor() const { return m_poor; }
  const std::string& getLastPlayed() const { return m_lastPlayed; }
  const std::deque<std::string>& getQueue() const { return m_queue; }
  const std::deque<_tAnimInfoPack>& getCues() const { return m_cues; }
  const _tWayseg& getWaySeg() const { return m_waySeg; }

 private:
  CActor* m_actor;
  Ci::IAvatarState* m_avatar;
  _tWayseg m_waySeg;
  int m_wayIndex;
  std::string m_lastPlayed;
  bool m_restart;
  std::deque<std::string> m_queue;
  std::deque<_tAnimInfoPack> m_cues;
  int m_cueDriven;
  int m_tempo;
  int m_phase;
  int m_poor;
  int m_mode;
  std::set<std::string> m_failedFiles;  // skeleton files logged once each
};

class CActor {
 public:
  // An avatar of the host's avatar system.
  CActor(const std::string& avatarName, IActorHost* host, const std::vector<uint32_t>& parts,
         const std::vector<uint32_t>& decorations);
  ~CActor();
  CActor(const CActor&) = delete;
  CActor& operator=(const CActor&) = delete;

  // Dresses the avatar with a new dresser.
  void start();
  void playAction(std::string type);
  void updateSingPhase(int phase, int poor);

  IActorHost* getHost() const { return m_host; }
  Ci::IAvatarState* getAvatar() const { return m_avatar; }
  CActorDresser* getDresser() const { return m_dresser; }
  CActorState* getController() const { return m_controller; }
  const std::string& getAvatarName() const { return m_avatarName; }
  const std::vector<uint32_t>& getPartIds() const { return m_parts; }
  const std::vector<uint32_t>& getDecorationIds() const { return m_decorations; }
  bool isStarted() const { return m_started; }

 private:
  IActorHost* m_host;
  Ci::IAvatarState* m_avatar;
  CActorDresser* m_dresser;
  CActorState* m_controller;
  std::string m_avatarName;
  std::vector<uint32_t> m_parts;
  std::vector<uint32_t> m_decorations;
  bool m_started;
};
