#pragma once
// The scene's one current stage.
#include <string>

class IStageHost;
class CStage;

class CStageMgr {
 public:
  explicit CStageMgr(IStageHost* host);
  ~CStageMgr();
  CStageMgr(const CStageMgr&) = delete;
  CStageMgr& operator=(const CStageMgr&) = delete;

  // Stops and deletes the current stage and makes a new, unstarted one. Always true.
  bool loadStage(const std::string& name);
  // Stops and deletes the current stage; nothing without one.
  void destroyStage();

  CStage* getStage() const { return m_stage; }
  bool getMirrorOn() const { return m_mirrorOn; }
  void setMirrorOn(bool on) { m_mirrorOn = on; }
  const std::string& getStageName() const { return m_stageName; }

 private:
  IStageHost* m_host;
  CStage* m_stage;
  bool m_mirrorOn;
  std::string m_stageName;
};
