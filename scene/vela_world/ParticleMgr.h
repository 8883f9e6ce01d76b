#pragma once
// The scene's particle systems: made from templates whose ".pu" scripts are parsed on
// demand, the stage particles with their event actions.
#include <map>
#include <string>
#include <vector>

#include "scene/SceneTypes.h"

namespace ParticleUniverse {
class ParticleSystem;
}
class ISceneEngine;

struct _tStageParticle {
  std::map<std::string, std::string> events;  // event -> action
  ParticleUniverse::ParticleSystem* system = nullptr;
  std::string name;
};

class CParticleMgr {
 public:
  explicit CParticleMgr(ISceneEngine* engine);
  ~CParticleMgr();
  CParticleMgr(const CParticleMgr&) = delete;
  CParticleMgr& operator=(const CParticleMgr&) = delete;

  // A new, unstarted, unattached system named "<template>_<id>"; null (with a log line)
  // when the template has no script or the system cannot be made.
  ParticleUniverse::ParticleSystem* createSystem(const std::string& templateName);
  // A system from the configuration's file name, kept with its (event, action) pairs;
  // the first action of an event wins. Null when the system cannot be made.
  ParticleUniverse::ParticleSystem* createStageParticle(const _tParticleUniverseCfg& cfg);
  // Every system of the scene manager, every template and alias.
  void destroyAll();
  // The enabled switch of every stage particle.
  void setEnabled(bool on);
  // "start", "stop" or "play" (enable) for every stage particle that lists the event.
  void fireEvent(const std::string& event);

  bool isSwitchedOff() const { return m_switchedOff; }
  void setSwitchedOff(bool off) { m_switchedOff = off; }
  const std::vector<_tStageParticle*>& getStageParticles() const { return m_stageParticles; }

 private:
  ISceneEngine* m_engine;
  bool m_switchedOff;
  std::vector<_tStageParticle*> m_stageParticles;
};
