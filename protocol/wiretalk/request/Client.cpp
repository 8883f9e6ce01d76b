#include "wiretalk/request/Client.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "wiretalk/codec/Frame.h"
#include "wiretalk/request/Blocks.h"
#include "wiretalk/request/Catalogue.h"
#include "wiretalk/transport/NetTrace.h"
#include "wiretalk/transport/WallClock.h"

namespace ac {
namespace {

// The client version text: the float 1.0 printed with "%f".
const char kClientVersion[] = "1.000000";

// Reads and traces; the first failed read rejects the frame.
#define WT_READ(expr, text)        \
    do {                           \
        if (!(expr)) {             \
            NetTrace("%s", text);  \
            return -1;             \
        }                          \
    } while (0)

bool OpenInto(FrameSource source, const uint8_t* frame, uint32_t length, const CipherKey* key,
              std::vector<uint8_t>& plain, uint32_t& plainLength) {
    plain.assign(kMaxFrame, 0);
    plainLength = kMaxFrame;
    if (OpenFrame(source, frame, length, key, plain.data(), plainLength)) return true;
    NetTrace("cann't decrypt");
    return false;
}

int32_t AsInt(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace

int AuthDataDecoder::Decode(ClientSocketBase&, const uint8_t* frame, uint32_t length) {
    std::vector<uint8_t> plain;
    uint32_t n;
    if (!OpenInto(FrameSource::kAuth, frame, length, nullptr, plain, n)) return -1;
    BinaryReadStream in(plain.data(), n);
    uint16_t service, command;
    uint32_t sequence;
    WT_READ(in.ReadU16(service), "read cmd_yewu error");
    WT_READ(in.ReadU16(command), "read cmd error");
    WT_READ(in.ReadU32(sequence), "read seq error");
    ResponseBase* r = app_.responder();

    if (command == 1 || command == 2) {
        uint32_t result;
        WT_READ(in.ReadU32(result), "read ret error");
        char token[257] = {};
        uint32_t tokenLength = 0;
        int flag = -1, code;
        switch (AsInt(result)) {
            case 0:
                WT_READ(in.ReadBlob(token, 256, tokenLength), "read token error");
                app_.SetToken(reinterpret_cast<const uint8_t*>(token), tokenLength);
                flag = 0;
                code = 1000;
                break;
            case -2: code = 1001; break;
            case -1: code = 1002; break;
            default: code = 1003; break;
        }
        if (r) {
            const char* t = flag == 0 ? token : nullptr;
            const int len = flag == 0 ? int(tokenLength) : 0;
            if (command == 2) r->RecvIdAuth(flag, code, t, len);
            else r->RecvIdxAuth(flag, code, t, len);
        }
        return 0;
    }
    if (command == 8) {
        ReserveDataS** found = app_.pending().Find(AsInt(sequence));
        if (!found) return -1;
        ReserveDataS* record = *found;
        uint32_t result;
        int rc = 0;
        char token[257] = {};
        uint32_t tokenLength = 0;
        if (!in.ReadU32(result)) {
            NetTrace("read ret error");
            rc = -1;
        } else if (result == 0) {
            if (in.ReadBlob(token, 256, tokenLength)) {
                app_.SetToken(reinterpret_cast<const uint8_t*>(token), tokenLength);
                if (r) r->RecvNewestToken(0, 1000);
            } else {
                NetTrace("read token error");
                rc = -1;
            }
        } else if (r) {
            r->RecvNewestToken(-1, 1004);
        }
        app_.pending().ReleasePending(record, AsInt(sequence));
        return rc;
    }
    return 0;
}

int ChannellistDataDecoder::Decode(ClientSocketBase&, const uint8_t* frame, uint32_t length) {
    std::vector<uint8_t> plain;
    uint32_t n;
    if (!OpenInto(FrameSource::kChannelList, frame, length, nullptr, plain, n)) return -1;
    BinaryReadStream in(plain.data(), n);
    uint8_t type;
    uint16_t command;
    uint32_t sequence;
    WT_READ(in.ReadU8(type), "read c error");
    WT_READ(in.ReadU16(command), "read cmd error");
    WT_READ(in.ReadU32(sequence), "read seq error");
    ResponseBase* r = app_.responder();

    if (command == 37) {
        uint32_t flag;
        WT_READ(in.ReadU32(flag), "read flag error");
        if (AsInt(flag) == -1) {
            if (r) r->RecvChannellist(-1, 2001, nullptr, 0);
            return 0;
        }
        if (flag != 0) return 0;
        uint16_t count;
        WT_READ(in.ReadU16(count), "read count error");
        std::vector<ChannelLobbyRecord> records(count);
        for (ChannelLobbyRecord& rec : records) {
            std::memset(&rec, 0, sizeof rec);
            uint32_t v, len;
            WT_READ(in.ReadU32(v), "read sectionid error");
            rec.sectionId = AsInt(v);
            WT_READ(in.ReadBlob(rec.sectionName, sizeof rec.sectionName, len), "read sectionname error");
            WT_READ(in.ReadU32(v), "read lobbyid error");
            rec.lobbyId = AsInt(v);
            WT_READ(in.ReadBlob(rec.lobbyName, sizeof rec.lobbyName, len), "read lobbyname error");
            WT_READ(in.ReadBlob(rec.lobbyIp1, sizeof rec.lobbyIp1, len), "read lobbyip_1 error");
            WT_READ(in.ReadU16(rec.lobbyPort1), "read lobbyport_1 error");
            WT_READ(in.ReadBlob(rec.lobbyIp2, sizeof rec.lobbyIp2, len), "read lobbyip_2 error");
        }
        ChannelLobbyList list{int32_t(count), records.data()};
        if (r) r->RecvChannellist(0, 2000, &list, 0);
        return 0;
    }
    if (command == 85) {
        if (r) r->RecvChannellist(-1, 2002, nullptr, 0);
        return 0;
    }
    if (command == 1001) {
        ReserveDataS** found = app_.pending().Find(AsInt(sequence));
        if (!found) return 0;
        ReserveDataS* record = *found;
        int rc = 0;
        uint16_t count = 0;
        std::vector<LobbyOnlineEntry> entries;
        if (!in.ReadU16(count)) {
            NetTrace("read count error");
            rc = -1;
        } else {
            entries.resize(count);
            for (LobbyOnlineEntry& e : entries) {
                uint32_t id, online;
                if (!in.ReadU32(id) || !in.ReadU32(online)) {
                    NetTrace("read lobbyid error");
                    rc = -1;
                    break;
                }
                e.lobbyId = AsInt(id);
                e.onlineCount = AsInt(online);
            }
        }
        if (rc == 0 && r) {
            LobbyOnlineList list{int16_t(count), entries.data()};
            r->RecvLobbyOnlineNum(0, 2000, &list);
        }
        app_.pending().ReleasePending(record, AsInt(sequence));
        return rc;
    }
    return 0;
}

int TunnelDataDecoder::Decode(ClientSocketBase&, const uint8_t* frame, uint32_t length) {
    std::vector<uint8_t> plain;
    uint32_t n;
    const CipherKey* key = tunnel_.hasSessionKey() ? &tunnel_.sessionKey() : nullptr;
    if (!OpenInto(source_, frame, length, key, plain, n)) return -1;
    BinaryReadStream in(plain.data(), n);
    uint8_t type;
    uint16_t command;
    uint32_t sequence;
    WT_READ(in.ReadU8(type), "read c error");
    WT_READ(in.ReadU16(command), "read cmd error");
    WT_READ(in.ReadU32(sequence), "read seq error");
    return source_ == FrameSource::kLobby ? decodeLobbyCommand(command, sequence, in, *this)
                                          : decodeRoomCommand(command, sequence, in, *this);
}

bool TunnelDataDecoder::findPending(uint32_t sequence, PendingRequest& out) {
    ReserveDataS** found = app_.pending().Find(AsInt(sequence));
    if (!found || !*found) return false;
    out.command = (*found)->command;
    out.ctx = (*found)->ctx;
    for (int i = 0; i < 3; ++i) out.values[i] = (*found)->values[i];
    return true;
}

void TunnelDataDecoder::releasePending(uint32_t sequence) {
    ReserveDataS** found = app_.pending().Find(AsInt(sequence));
    if (found) app_.pending().ReleasePending(*found, AsInt(sequence));
}

void TunnelDataDecoder::setSessionKey(const uint8_t (&key)[16]) {
    tunnel_.SetSessionKey(KeyFromBlob(key, 16));
}

void TunnelDataDecoder::storeToken(const char* token, uint32_t length) {
    app_.SetToken(reinterpret_cast<const uint8_t*>(token), length);
}

char TunnelDataDecoder::roomMode() const {
    const auto* room = dynamic_cast<const RoomTunnel*>(&tunnel_);
    return room && room->connectKind() == kReqConnectRoom ? ';' : ':';
}

void TunnelDataDecoder::trace(const char* text) {
    NetTrace("%s", text ? text : "");
}

void ReportExpired(ResponseBase* r, const ReserveDataS& rec) {
    if (!r || rec.kind != kRoomTunnel) return;
    const int ctx = rec.ctx;
    switch (rec.command) {
        case 1001: r->RecvConfirmToken(-1, 9999); break;
        case 1002: r->RecvEnterRoom(-1, 9999, nullptr, ctx); break;
        case 1047: r->RecvSetRoomAffiche(-1, 9999, ctx); break;
        case 1049: r->RecvSendFlower(-1, 9999, rec.values[0], rec.values[1], rec.values[2], 0, 0); break;
        case 1055: r->RecvApplyRoomMember(-1, 9999, ctx); break;
        case 1056: r->RecvAuditAddApply(-1, 9999, 0, ctx); break;
        case 1059: r->RecvUnchainMember(-1, 9999, 0, ctx); break;
        case 1061: r->RecvSetRoomPesideAssistant(-1, 9999, 0, ctx); break;
        case 1063: r->RecvSetRoomPeside(-1, 9999, 0, ctx); break;
        case 1065: r->RecvSetRoomSubHost(-1, 9999, 0, ctx); break;
        case 1067: r->RecvSetRoomPassword(-1, 9999, ctx); break;
        case 1069: r->RecvSetRoomSwitch(-1, 9999, 0, ctx); break;
        case 1071: r->RecvSetRoomPrivate(-1, 9999, 0, ctx); break;
        case 1073: r->RecvSetUserInOutSwitch(-1, 9999, 0, ctx); break;
        case 1075: r->RecvSetGetMicSwitch(-1, 9999, 0, ctx); break;
        case 1077: r->RecvModifyRoomName(-1, 9999, ctx); break;
        case 1079: r->RecvAllowRoomAllChat(-1, 9999, 0, ctx); break;
        case 1081: r->RecvSetRoomSalutatory(-1, 9999, ctx); break;
        case 1083: r->RecvSetRoomLogo(-1, 9999, ctx); break;
        case 1085: r->RecvRoomMemberList(-1, 9999, nullptr, ctx); break;
        case 1086: r->RecvRoomBlackList(-1, 9999, nullptr, ctx); break;
        case 1087: r->RecvRoomApplyList(-1, 9999, nullptr, ctx); break;
        case 1091: r->RecvExitRoomMember(-1, 9999); break;
        case 1126: r->RecvSetOnMicSwitch(-1, 9999, 0, ctx); break;
        default: break;
    }
}

namespace {

void Pend(NetApp& app, TunnelKind kind, int32_t command, int32_t sequence, int32_t ctx = 0) {
    auto* record = new ReserveDataS;
    record->kind = kind;
    record->command = command;
    record->sequence = sequence;
    record->sentAt = WallSeconds();
    record->ctx = ctx;
    if (!app.pending().Insert(sequence, record)) delete record;
}

bool WriteToken(NetApp& app, BinaryWriteStream& w) {
    uint8_t token[256];
    const size_t n = app.GetToken(token, sizeof token);
    return w.WriteString(token, uint32_t(n));
}

void Connect(ClientSocket& socket, const RequestBlock* block) {
    const auto* b = dynamic_cast<const ConnectBlock*>(block);
    if (b) socket.Connect(b->host, b->port, b->timeout);
}

}  // namespace

void EncodeRequest(NetApp& app, int32_t type, RequestBlock* block, int32_t extra) {
    if (EncodeCatalogueRequest(app, type, block, extra)) return;  // lobby and room catalogue
    switch (type) {
        case kReqConnectAuth: Connect(app.auth(), block); return;
        case kReqConnectLobby: Connect(app.lobby(), block); return;
        case kReqConnectChannelList: Connect(app.channelList(), block); return;
        case kReqConnectRoom:
        case kReqConnectRoomInfo:
            app.room().setConnectKind(type);
            Connect(app.room(), block);
            return;
        case kReqDisconnectAuth: app.auth().HandleClose(); return;
        case kReqDisconnectLobby: app.lobby().HandleClose(); return;
        case kReqDisconnectChannelList: app.channelList().HandleClose(); return;
        case kReqDisconnectRoom: app.room().HandleClose(); return;
        case kReqWebPage:
            if (const auto* web = dynamic_cast<const WebPageBlock*>(block))
                app.http().Request(web->url, web->body, size_t(web->bodyLength));
            return;
        default: break;
    }

    std::vector<uint8_t> buf(512);
    const auto* auth = dynamic_cast<const AuthBlock*>(block);
    const auto* value = dynamic_cast<const ValueBlock*>(block);
    switch (type) {
        case kReqIdPassAuth:
        case kReqIdxPassAuth: {
            if (!auth) return;
            BinaryWriteStream w(buf.data(), 256);
            const bool byId = type == kReqIdPassAuth;
            BeginAuthFrame(w, byId ? 2 : 1, uint32_t(app.NextSequence()));
            if (byId) w.WriteString(auth->userId, uint32_t(std::strlen(auth->userId)));
            else w.WriteU32(uint32_t(auth->userIdx));
            w.WriteString(auth->password, uint32_t(std::strlen(auth->password)));
            w.Finish();
            SendPlainFrame(app.auth(), w);
            return;
        }
        case kReqNewestToken: {
            BinaryWriteStream w(buf.data(), 512);
            const int32_t seq = app.NextSequence();
            BeginAuthFrame(w, 8, uint32_t(seq));
            WriteToken(app, w);
            w.Finish();
            if (SendPlainFrame(app.auth(), w) == 0) Pend(app, kAuthTunnel, 8, seq);
            return;
        }
        case kReqChannelList: {
            BinaryWriteStream w(buf.data(), 256);
            BeginUntypedFrame(w, 37, uint32_t(app.NextSequence()));
            WriteToken(app, w);
            w.WriteU32(uint32_t(value ? value->value : 0));
            w.Finish();
            SendPlainFrame(app.channelList(), w);
            return;
        }
        case kReqLobbyOnlineNum: {
            BinaryWriteStream w(buf.data(), 256);
            const int32_t seq = app.NextSequence();
            BeginUntypedFrame(w, 1001, uint32_t(seq));
            WriteToken(app, w);
            w.Finish();
            if (SendPlainFrame(app.channelList(), w) == 0) Pend(app, kChannelListTunnel, 1001, seq);
            return;
        }
        case kReqLoginLobby:
        case kReqConfirmToken: {
            const bool lobby = type == kReqLoginLobby;
            BinaryWriteStream w(buf.data(), 512);
            const int32_t seq = app.NextSequence();
            const uint16_t command = lobby ? 1 : 1001;
            BeginUntypedFrame(w, command, uint32_t(seq));
            WriteToken(app, w);
            w.WriteString(kClientVersion, uint32_t(std::strlen(kClientVersion)));
            w.Finish();
            Tunnel& tunnel = lobby ? static_cast<Tunnel&>(app.lobby()) : app.room();
            if (SendPlainFrame(tunnel, w) == 0)
                Pend(app, lobby ? kLobbyTunnel : kRoomTunnel, command, seq, lobby && value ? value->value : 0);
            return;
        }
        case kReqLobbyKeepAlive: {
            BinaryWriteStream w(buf.data(), 64);
            BeginTypedFrame(w, kLobbyTag, 4, 0);
            w.Finish();
            app.lobby().SendFrame(w);
            return;
        }
        default:
            return;  // no encoding: released unsent
    }
}

ClientState::ClientState() {
    app.setDecoders(&authDecoder, &lobbyDecoder, &roomDecoder, &channelDecoder);
    app.setEncoder(&EncodeRequest);
    app.pending().setReporter([this](const ReserveDataS& record) { ReportExpired(app.responder(), record); });
}

ClientState& Client() {
    static ClientState* state = new ClientState;  // lives as long as the process
    return *state;
}

}  // namespace ac
