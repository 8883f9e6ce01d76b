#pragma once
// The client's listener, kept by createNetPlugin; every report goes through it
// on the logic thread.
#include <string>

namespace Net {
class INetListener;
}

namespace ac {

Net::INetListener* netListener();
void setNetListener(Net::INetListener* listener);

// "<directory>/err_msg.ini" with '/' separators.
std::string settingsFile(const char* directory);

}  // namespace ac
