#pragma once
// A resource store reading from a temporary configuration folder, with a recording log.
#include <string>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "scene/SceneResource.h"
#include "vela_root/testing/RecordingLog.h"
#include "vela_world/ResLoader.h"

namespace worldtest {

class ResFixture : public ::testing::Test {
 protected:
  ResFixture() : m_res(nullptr) {
    loader().setConfigFolder(m_dir.path());
    m_log.lines().clear();  // the registry's own line
  }

  CResLoader& loader() { return *m_res.getResLoader(); }
  CResAvatarMgr& avatars() { return *m_res.getResAvatarMgr(); }
  void write(const std::string& name, const std::string& xml) { m_dir.write(name, xml); }

  testlog::Scope m_log;
  TempFolder m_dir;
  CResMgr m_res;
};

}  // namespace worldtest
