#pragma once
// The request interface of the game protocol client. Every call returns at
// once: requests are queued and encoded on the client's network thread;
// answers and connection events come back through ResponseBase.
#include <cstdint>

#include "ResponseBase.h"

#ifndef WIRETALK_API
#define WIRETALK_API __attribute__((visibility("default")))
#endif

class WIRETALK_API RequestBase {
public:
    RequestBase() = default;

    // Lifecycle. The client runs once per load of the library.
    void SetResponseHandle(ResponseBase* handler);
    int StartClient();
    void StopClient();
    bool IsConnectLobby();
    bool IsConnectRoom();
    const char* GetToken();
    unsigned GetTokenlen();

    // Tunnel commands: 0 queued, -1 refused.
    int ConnectAuth(const char* host, short port, int timeout);
    int DisConnectAuth();
    int ConnectLobby(const char* host, short port, int timeout);
    int DisConnectLobby();
    int ConnectChannellist(const char* host, short port, int timeout);
    int DisConnectChannellist();
    // mode 2 or 99.
    int ConnectRoom(const char* host, short port, int mode, int timeout);
    int DisConnectRoom();

    // Authentication, channel list and login.
    int IdPassAuth(const char* userId, const char* password);
    int IdxPassAuth(int userIdx, const char* password);
    int GetNewestToken();
    int GetChannellist(int value);
    int GetLobbyOnlineNum();
    int LoginLobby(int lobbyId);
    int LobbyKeepAlive();
    int ConfirmToken();

    // Web page: a GET when bodyLength <= 0, else a form POST. -1 for a URL of
    // 128 characters or more or a body over 1024 bytes.
    int GetWebPage(char* url, char* body, int bodyLength);
};

WIRETALK_API RequestBase& GetRequestInstance();
