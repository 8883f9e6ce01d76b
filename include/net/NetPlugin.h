#pragma once
// The network plug-in's three exports, resolved by name ("roomlink.dll").
#include "base/VelaExport.h"
#include "net/INet.h"
#include "net/INetGameInfo.h"
#include "net/INetListener.h"

extern "C" {
// Starts the plug-in for the client folder `directory` reporting to `listener`;
// null without a listener, when it already runs or when it can not start.
ROOMLINK_API Net::INet* createNetPlugin(const char* directory, Net::INetListener* listener);
// The server-data queries; valid with or without createNetPlugin.
ROOMLINK_API Net::INetGameInfo* getNetGameInfo();
// Leaves room and lobby, waits for the links (about a minute at most) and stops.
ROOMLINK_API void destroyNetPlugin();
}

namespace Net {
using CreateNetPluginFn = INet* (*)(const char*, INetListener*);
using GetNetGameInfoFn = INetGameInfo* (*)();
using DestroyNetPluginFn = void (*)();
}  // namespace Net
