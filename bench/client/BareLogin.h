#pragma once
// The bare program the client is compared with: OGRE and CEGUI alone, with the staged
// tree's plug-ins, render settings and resource groups, the window resources of the
// tree's loader list and the login screen's layouts shown at the client's frame limit;
// each SIGUSR1 switches to the next screen's layouts (the lobby, then a room); SIGTERM
// ends it.
#include <string>

namespace clientbench {

// Runs in the staged tree `stage` (its bin/release is the working folder, as the
// client's relative resource locations need); the exit status.
int runBareLogin(const std::string& stage, const std::string& logFolder);

// The layouts the client loads for its login screen, the sheet first; the message
// boxes it loads there stay hidden until a message comes.
struct LoginLayout {
  const char* name;
  bool shown;
};
extern const LoginLayout kLoginLayouts[];
extern const int kLoginLayoutCount;

}  // namespace clientbench
