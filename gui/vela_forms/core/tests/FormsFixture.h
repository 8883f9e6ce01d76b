#pragma once
// CEGUI over the null renderer for the window library's tests: the staged scheme and a
// generated test scheme, layouts written into a temporary folder, a recording log. The
// cases of one program share the system, its schemes and fonts; each starts with no
// windows, the fixture's own "Skin2" and a folder and log of its own.
#include <memory>
#include <set>
#include <string>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "support/NullGui.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace formstest {

// One window of a layout: type, own name, properties ("Name", "Value" pairs), children.
struct Win {
  std::string type;
  std::string name;
  std::vector<std::pair<std::string, std::string>> props = {};
  std::vector<Win> children = {};
  std::vector<std::pair<std::string, std::string>> userStrings = {};
};
std::string layoutXml(const Win& root);
// An area property value in pixels.
std::string area(float x, float y, float w, float h);

class GuiFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes <name>.layout into the resource folder.
  void writeLayout(const std::string& name, const Win& root);
  void writeFile(const std::string& name, const std::string& bytes);
  // Copies every ".layout" file of `folder` into the resource folder, but those named
  // (without the extension) in `skip`.
  void writeLayoutsFrom(const std::string& folder, const std::set<std::string>& skip = {});
  // Loads a written layout under the GUI sheet.
  CEGUI::Window* loadUnderSheet(const std::string& name, const std::string& prefix = "");
  CEGUI::Window* sheet() const { return m_sheet; }
  CEGUI::GUIContext& context() const;
  // Lines written to the common log so far.
  const std::vector<testlog::Line>& lines() const;
  bool logged(const std::string& piece) const;

  std::unique_ptr<testsupport::TempDir> m_dir;
  testsupport::NullGui* m_gui = nullptr;
  testlog::Factory m_logs;
  CEGUI::Window* m_sheet = nullptr;
};

// Destroys the system the fixture's cases share, for a test that makes one of its own.
void releaseSharedGui();

// The bytes of a PNG picture of width x height pixels.
std::string pngBytes(int width, int height);
// The number of windows the window manager holds.
size_t windowCount();

}  // namespace formstest
