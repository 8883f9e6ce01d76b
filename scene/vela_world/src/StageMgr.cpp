/*
 * Keeps at most one CStage: loadStage() destroys the current one before constructing the next, and
 * leaves starting it to the caller.
 */
#include "vela_world/StageMgr.h"

#include "vela_world/Stage.h"

CStageMgr::CStageMgr(IStageHost* host) : m_host(host), m_stage(nullptr), m_mirrorOn(true) {}

CStageMgr::~CStageMgr() { destroyStage(); }

bool CStageMgr::loadStage(const std::string& name) {
  destroyStage();
  m_stageName = name;
  m_stage = new CStage(m_host, name, m_mirrorOn);
  return true;
}

void CStageMgr::destroyStage() {
  if (!m_stage) return;
  m_stage->stop();
  m_stage->release();
  delete m_stage;
  m_stage = nullptr;
}
