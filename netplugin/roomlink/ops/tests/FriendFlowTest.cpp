// The friend and black-list operations of the running plug-in after a lobby
// login against the loopback lobby peer; the game clock is ticked by hand. Each
// case runs in a process of its own.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "LobbyCommands.h"
#include "LobbyPeer.h"
#include "LobbySessionTest.h"
#include "RecordingListener.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/Params.h"
#include "roomlink/frame/ThingQueue.h"
#include "roomlink/steps/DataThings.h"
#include "roomlink/steps/ThingList.h"

using rlkit::LobbyRequest;
using rlkit::waitUntil;
using Rows = std::vector<std::vector<std::string>>;

namespace {

using namespace lobbycmd;

// The cases play both ends: they call an operation on net, take the request it causes from
// lobbyPeer, answer it, and then compare what the listener was told. The helpers use ASSERT, which
// leaves only the helper itself, so a failure inside one is recorded but the calling case runs on.
class FriendFlowTest : public LobbySessionTest<rlkit::RecordingListener> {
 protected:
  // After the account and lobby logins: the lists so far are forgotten.
  void loggedIn() {
    accountLogin();
    lobbyLogin();
    listener.clear();
  }

  // The record of idx held (asked for with queryPlayerInfo); his place is not known.
  void hold(int32_t idx) {
    // Counted before the query, so that the wait below is for a new report and not for one left
    // from an earlier call.
    const int before = listener.count("onGetPlayerInfo");
    net->queryPlayerInfo(idx);
    LobbyRequest request;
    ASSERT_TRUE(lobbyPeer.expect(kUserInfo, request));
    ASSERT_TRUE(lobbyPeer.answerUserInfo(idx));
    ASSERT_TRUE(listener.waitCall("onGetPlayerInfo", before + 1));
  }

  // The friend-list (black-list) part of the lists after the lobby login, answered with
  // (idx, lobby id, room id) entries; the records not held are fetched and answered.
  void listPart(bool black, const std::vector<std::vector<uint32_t>>& entries) {
    // The steps are pushed last to first: the peer below sees the list request before the fetch of
    // the missing records, although the fetch is pushed first. Between them stands the wait for
    // the list's reply.
    ac::CThingsAdd* thing = ac::CThingsAdd::create(8);
    ASSERT_TRUE(thing);
    thing->pushRunStep(nullptr, black ? static_cast<ac::StepFn>(&ac::CDataThings::fetchBlackList)
                                      : static_cast<ac::StepFn>(&ac::CDataThings::fetchFriendList));
    thing->pushWaitStep(nullptr, false,
                        black ? static_cast<ac::StepFn>(&ac::CNetThings::blackListResult)
                              : static_cast<ac::StepFn>(&ac::CNetThings::friendListResult),
                        black ? 19 : 18);
    thing->pushRunStep(nullptr, black ? static_cast<ac::StepFn>(&ac::CMngRequest::getBlackList)
                                      : static_cast<ac::StepFn>(&ac::CMngRequest::getFriendList));
    thing->setTimeout(60, true, "get list");
    ac::CThingsAdd::submit(thing);
    const char* item = black ? "addBlackListItem" : "addFriendListItem";
    // Taken after the submit but before the peer answers, so no item of this list can be in the
    // count yet.
    const int before = listener.count(item);
    LobbyRequest request;
    ASSERT_TRUE(lobbyPeer.expect(black ? kBlackList : kFriendList, request));
    ASSERT_TRUE(lobbyPeer.answerRelationList(request, entries));
    std::vector<uint32_t> missing;
    for (const auto& e : entries) {
      ac::PlayerRecord record;
      // A record counts as held only when it is found and its userMark is 2. With entries 5, 6, 7
      // and only 5 held, missing becomes {6, 7}; it keeps the order of the entries, because the
      // request is compared with it in order.
      if (!ac::CMngData::instance().getPlayerInfo(record, e[0]) || record.userMark != 2) missing.push_back(e[0]);
    }
    if (!missing.empty()) {
      // One request carries all the missing idxs, while each record is answered with a message of
      // its own.
      ASSERT_TRUE(lobbyPeer.expect(kUserInfo, request));
      ASSERT_EQ(rlkit::RequestedIdxs(request), missing);
      for (uint32_t idx : missing) ASSERT_TRUE(lobbyPeer.answerUserInfo(static_cast<int32_t>(idx)));
    }
    ASSERT_TRUE(listener.waitCall(item, before + static_cast<int>(entries.size())));
  }

  // Answers the place query of idx: in lobby 11, room 0.
  void answerLocation(uint32_t idx) {
    LobbyRequest request;
    ASSERT_TRUE(lobbyPeer.expect(kFriendLocation, request));
    ASSERT_EQ(rlkit::FieldU32(request, 0), idx);
    rlkit::Bytes fields;
    peer::PutU32(fields, idx);
    peer::PutU32(fields, 11);
    peer::PutU32(fields, 0);
    // The reply carries the sequence of the query it answers, unlike the notices of this file,
    // which go out with sequence 0.
    ASSERT_TRUE(lobbyPeer.send(kFriendLocation, request.sequence, fields));
  }

  // The add-friend reply of the lobby with its result value.
  bool sendAddFriend(int32_t ret, uint32_t idx, uint16_t command = kAddFriend) {
    // Only kAddFriend starts with a result value. The other command carries the idx alone, so ret
    // has no effect there.
    rlkit::Bytes fields;
    if (command == kAddFriend) peer::PutU32(fields, uint32_t(ret));
    peer::PutU32(fields, idx);
    return lobbyPeer.send(command, 0, fields);
  }

  // In the cases below 1 is a friend, 2 a black-listed player and 0 one who was taken off the
  // friends or the black list.
  uint32_t listKind(uint32_t idx) {
    ac::PlayerRecord record;
    ac::CMngData::instance().getPlayerRecord(idx, record);
    return record.listKind;
  }

  // The calls the cases compare as whole rows. An extra, missing or reordered call of these names
  // fails a case, while others, such as the onGetPlayerInfo after a fetched record, stay out of
  // the comparison.
  const std::vector<std::string> friendCalls = {
      "onResponseAddFriend", "onReplyAddFriend",     "onAddBlack",       "onDeleteFriend",      "onDeleteBlack",
      "addFriendListItem",   "deleteFriendListItem", "addBlackListItem", "deleteBlackListItem", "forwardAddFriend"};
};

}  // namespace

// Result value 3 stands for code 2010 and counts as success: the report has failure flag 0, no
// text and a last column of 4. Player 5 is held with a place from the list, so the case has
// neither a record nor a place to serve.
TEST_F(FriendFlowTest, AddFriendAnswered2010AddsABlackListedPlayerAsFriend) {
  loggedIn();
  listPart(true, {{5, 11, 0}});
  listener.clear();
  net->addFriend(5, 99);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kAddFriend, request));
  EXPECT_EQ(rlkit::FieldU32(request, 0), 5u);
  ASSERT_TRUE(sendAddFriend(3, 5)) << "already friends: 2010";
  // Waits for the last of the three expected calls; waiting for an earlier one could compare the
  // rows before they are complete.
  ASSERT_TRUE(listener.waitCall("deleteBlackListItem"));
  EXPECT_EQ(rowsOf(friendCalls), (Rows{{"onResponseAddFriend", "0", "", "friend:5", "4"},
                                       {"addFriendListItem", "friend:5"},
                                       {"deleteBlackListItem", "5"}}));
  // Polled, since the listener's call alone does not prove that the record has its new kind
  // already.
  EXPECT_TRUE(waitUntil([&] { return listKind(5) == 1; }));
}

// The counterpart of the case before: nothing is held of player 6, so two more exchanges come
// before the report, first his record and then his place. If either stayed unanswered, the wait
// for the friend item would run out.
TEST_F(FriendFlowTest, AddFriendAnswered2010FetchesAnUnknownPlayerAndAsksWhereHeIs) {
  loggedIn();
  net->addFriend(6, 0);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kAddFriend, request));
  ASSERT_TRUE(sendAddFriend(3, 6));
  ASSERT_TRUE(lobbyPeer.expect(kUserInfo, request));
  EXPECT_EQ(rlkit::RequestedIdxs(request), (std::vector<uint32_t>{6}));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(6));
  answerLocation(6);
  ASSERT_TRUE(listener.waitCall("addFriendListItem"));
  EXPECT_EQ(rowsOf(friendCalls),
            (Rows{{"onResponseAddFriend", "0", "", "friend:6", "4"}, {"addFriendListItem", "friend:6"}}));
  EXPECT_TRUE(waitUntil([&] { return listKind(6) == 1; }));
  ac::PlayerRecord six;
  ac::CMngData::instance().getPlayerRecord(6, six);
  // Lobby 11 comes from answerLocation; the record alone does not give a place.
  EXPECT_EQ(six.lobbyId, 11u);
  EXPECT_TRUE(folder.logHas("onResponseAddFriend for 6"));
}

// Result value 7 becomes code 2019. The report then carries the text of the code and an empty
// player (friend:0) instead of the 5 that was asked for, and no list item follows.
TEST_F(FriendFlowTest, AnAddFriendRefusalIsReportedWithItsText) {
  loggedIn();
  net->addFriend(5, 0);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kAddFriend, request));
  ASSERT_TRUE(sendAddFriend(7, 5)) << "2019";
  ASSERT_TRUE(listener.waitCall("onResponseAddFriend"));
  EXPECT_EQ(rowsOf(friendCalls), (Rows{{"onResponseAddFriend", "1", text(2019), "friend:0", "0"}}));
  EXPECT_TRUE(waitUntil([&] { return folder.logHas("onResponseAddFriend with an error:2019!"); }));
}

TEST_F(FriendFlowTest, AnAddFriendReplyWith2007ReportsNothing) {
  loggedIn();
  // Nobody waits for it.
  ASSERT_TRUE(sendAddFriend(0, 5, kAddFriendRefused));
  settle(1);
  // The own request waits on.
  net->addFriend(5, 0);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kAddFriend, request));
  // The reply may only be sent once the request is parked under 34. Sent earlier, it would find
  // nobody waiting and merely repeat the first half of the case.
  ASSERT_TRUE(waitUntil([] { return ac::CThingQueue::instance().parkedCount(34) == 1; }));
  ASSERT_TRUE(sendAddFriend(0, 5, kAddFriendRefused));
  settle(2);
  // Still parked: this reply neither completes nor cancels the waiting request, and the checks
  // below show that it causes no report and no further request.
  EXPECT_EQ(ac::CThingQueue::instance().parkedCount(34), 1u);
  EXPECT_TRUE(rowsOf(friendCalls).empty());
  EXPECT_FALSE(lobbyPeer.next(request, 200));
}

// The notice has only the idx and no result value. Its report ends in 1, where the answer 2010
// gives 4, and the friend item is reported even though player 5 is in the list already.
TEST_F(FriendFlowTest, AnAcceptedNoticeWithoutAWaitingRequestIsReportedAsMode1) {
  loggedIn();
  listPart(false, {{5, 11, 0}});
  listener.clear();
  // The other player took the request after the own thing had given up.
  ASSERT_TRUE(lobbyPeer.send(12, 0, [] {
    rlkit::Bytes f;
    peer::PutU32(f, 5);
    return f;
  }()));
  ASSERT_TRUE(listener.waitCall("addFriendListItem"));
  EXPECT_EQ(rowsOf(friendCalls),
            (Rows{{"onResponseAddFriend", "0", "", "friend:5", "1"}, {"addFriendListItem", "friend:5"}}));
}

// The answer changes its value on the way: 1 from the caller is sent as byte 0. The request is 5
// bytes long, four for the idx and one for the answer. Here the black-list item goes before the
// friend item comes, the reverse of the order after an add-friend answered with 2010.
TEST_F(FriendFlowTest, AcceptingTheRequestOfABlackListedPlayerMovesHimToTheFriends) {
  loggedIn();
  listPart(true, {{5, 11, 0}});
  listener.clear();
  net->replyAddFriend(5, 1);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kApplyAddFriend, request));
  EXPECT_EQ(rlkit::FieldU32(request, 0), 5u);
  ASSERT_EQ(request.fields.size(), 5u);
  EXPECT_EQ(request.fields[4], 0) << "accept";
  ASSERT_TRUE(sendAddFriend(0, 5));
  ASSERT_TRUE(listener.waitCall("addFriendListItem"));
  EXPECT_EQ(rowsOf(friendCalls), (Rows{{"onReplyAddFriend", "0", "", "friend:5", "1"},
                                       {"deleteBlackListItem", "5"},
                                       {"addFriendListItem", "friend:5"}}));
  EXPECT_TRUE(waitUntil([&] { return listKind(5) == 1; }));
}

// Answer 2 is sent as byte 1, while answer 3 sends nothing and is still reported. In both cases
// the listener is told to drop the black-list item, but the record keeps kind 2, so the second
// pass again starts with a black-listed player.
TEST_F(FriendFlowTest, RefusingOrNotAnsweringARequestOnlyLeavesTheBlackList) {
  loggedIn();
  listPart(true, {{5, 11, 0}});
  struct Case {
    int answer;
    bool sent;
  };
  int n = 0;
  for (const Case& c : {Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(c.answer);
    listener.clear();
    net->replyAddFriend(5, c.answer);
    LobbyRequest request;
    if (c.sent) {
      ASSERT_TRUE(lobbyPeer.expect(kApplyAddFriend, request));
      ASSERT_EQ(request.fields.size(), 5u);
      EXPECT_EQ(request.fields[4], 1) << "refuse";
      ASSERT_TRUE(sendAddFriend(0, 5));
    }
    ASSERT_TRUE(listener.waitCall("deleteBlackListItem"));
    settle(++n);
    EXPECT_EQ(rowsOf(friendCalls), (Rows{{"onReplyAddFriend", "0", "", "friend:5", std::to_string(c.answer)},
                                         {"deleteBlackListItem", "5"}}));
    // For answer 3 this is the only look at the wire, so it listens longer than after an answer
    // that was already received.
    EXPECT_FALSE(lobbyPeer.next(request, c.sent ? 100 : 300)) << "nothing more is sent";
    EXPECT_EQ(listKind(5), 2u);
  }
}

// Player 8 has a record but no place, since hold fetches only the record and addBlack does not ask
// for the place. The case never serves a place query: a report that waited for one would not
// arrive before the wait ends.
TEST_F(FriendFlowTest, AReplyToAPlayerBlackListedWithoutAPlaceDoesNotWaitForIt) {
  loggedIn();
  hold(8);
  net->addBlack(8);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kAddBlack, request));
  ASSERT_TRUE(lobbyPeer.answerResult(request, 0));
  ASSERT_TRUE(listener.waitCall("addBlackListItem"));
  listener.clear();
  // His place was never asked for: the report does not ask for it either.
  net->replyAddFriend(8, 2);
  ASSERT_TRUE(lobbyPeer.expect(kApplyAddFriend, request));
  ASSERT_TRUE(sendAddFriend(0, 8));
  ASSERT_TRUE(listener.waitCall("deleteBlackListItem"));
  EXPECT_EQ(rowsOf(friendCalls), (Rows{{"onReplyAddFriend", "0", "", "friend:8", "2"}, {"deleteBlackListItem", "8"}}));
  EXPECT_FALSE(lobbyPeer.next(request, 200));
}

TEST_F(FriendFlowTest, DeletingAFriend) {
  loggedIn();
  listPart(false, {{5, 11, 0}, {6, 11, 0}});
  // The reply value 1 means deleted and anything reported here as an error still ends with kind 0.
  // The list item is reported as removed only in the error case; on success onDeleteFriend is the
  // single call.
  struct Case {
    int32_t idx;
    int32_t ret;
    Rows calls;
  };
  // "删除好友" (GBK)
  static const char kName[] = "\xc9\xbe\xb3\xfd\xba\xc3\xd3\xd1";
  const Case cases[] = {
      {5, 1, {{"onDeleteFriend", "0", "", "5"}}},
      // Not a friend on the server: removed from the list all the same.
      {6, 0, {{"onDeleteFriend", "1", text(2020, kName), "6"}, {"deleteFriendListItem", "6"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idx);
    listener.clear();
    net->delFriend(c.idx);
    LobbyRequest request;
    ASSERT_TRUE(lobbyPeer.expect(kDelFriend, request));
    EXPECT_EQ(rlkit::FieldU32(request, 0), uint32_t(c.idx));
    ASSERT_TRUE(lobbyPeer.answerResult(request, c.ret));
    ASSERT_TRUE(listener.waitCall("onDeleteFriend"));
    // The wait above ends with the first call. Letting the plug-in run on gives a following
    // deleteFriendListItem time to arrive, or an unwanted one time to show up.
    settle(c.idx);
    EXPECT_EQ(rowsOf(friendCalls), c.calls);
    EXPECT_EQ(listKind(static_cast<uint32_t>(c.idx)), 0u);
  }
}

// The first half moves a friend whose record is held, so the answer leads straight to the reports
// and his friend item is dropped last. The second takes a player of whom nothing is known: his
// record has to arrive before anything is reported, and no friend item is dropped.
TEST_F(FriendFlowTest, BlackListingAFriendAndAnUnknownPlayerThenDeletingThem) {
  loggedIn();
  listPart(false, {{6, 11, 0}});
  listener.clear();
  net->addBlack(6);
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kAddBlack, request));
  EXPECT_EQ(rlkit::FieldU32(request, 0), 6u);
  ASSERT_TRUE(lobbyPeer.answerResult(request, 0));
  ASSERT_TRUE(listener.waitCall("deleteFriendListItem"));
  EXPECT_EQ(rowsOf(friendCalls),
            (Rows{{"onAddBlack", "0", "", "black:6"}, {"addBlackListItem", "black:6"}, {"deleteFriendListItem", "6"}}));
  EXPECT_TRUE(waitUntil([&] { return listKind(6) == 2; }));

  listener.clear();
  net->addBlack(8);
  ASSERT_TRUE(lobbyPeer.expect(kAddBlack, request));
  ASSERT_TRUE(lobbyPeer.answerResult(request, 0));
  ASSERT_TRUE(lobbyPeer.expect(kUserInfo, request)) << "the unknown player is fetched first";
  EXPECT_EQ(rlkit::RequestedIdxs(request), (std::vector<uint32_t>{8}));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(8));
  ASSERT_TRUE(listener.waitCall("addBlackListItem"));
  EXPECT_EQ(rowsOf(friendCalls), (Rows{{"onAddBlack", "0", "", "black:8"}, {"addBlackListItem", "black:8"}}));
  EXPECT_FALSE(lobbyPeer.next(request, 200)) << "a black-listed player's place is not asked for";

  // "删除黑名单" (GBK)
  static const char kName[] = "\xc9\xbe\xb3\xfd\xba\xda\xc3\xfb\xb5\xa5";
  struct Case {
    int32_t idx;
    int32_t ret;
    Rows calls;
    uint32_t kind;
  };
  // Unlike a friend's deletion, a failed one here leaves the kind alone: 8 goes to 0 with reply
  // value 2, while 6 stays at 2 with -1, although the listener is told to drop his item as well.
  const Case cases[] = {
      {8, 2, {{"onDeleteBlack", "0", "", "8"}}, 0},
      {6, -1, {{"onDeleteBlack", "1", text(2026, kName), "6"}, {"deleteBlackListItem", "6"}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idx);
    listener.clear();
    net->delBlack(c.idx);
    ASSERT_TRUE(lobbyPeer.expect(kDelBlack, request));
    EXPECT_EQ(rlkit::FieldU32(request, 0), uint32_t(c.idx));
    ASSERT_TRUE(lobbyPeer.answerResult(request, c.ret));
    ASSERT_TRUE(listener.waitCall("onDeleteBlack"));
    settle(c.idx);
    EXPECT_EQ(rowsOf(friendCalls), c.calls);
    EXPECT_EQ(listKind(static_cast<uint32_t>(c.idx)), c.kind);
  }
}

// An ignored request makes no listener call to wait for, so its log line shows that it was handled
// before the next one is sent. The single row at the end then proves that player 5 was not shown.
TEST_F(FriendFlowTest, FriendRequestsOfBlackListedPlayersAreIgnored) {
  loggedIn();
  listPart(true, {{5, 11, 0}});
  listener.clear();
  // Sent with sequence 0 as an unasked notice, under the same command that carries the own
  // player's answer in the other direction.
  const auto request = [&](uint32_t idx) {
    rlkit::Bytes fields;
    peer::PutU32(fields, idx);
    return lobbyPeer.send(kApplyAddFriend, 0, fields);
  };
  ASSERT_TRUE(request(5));
  ASSERT_TRUE(waitUntil([&] { return folder.logHas("my black apply friend!"); }));
  // Another player's request is shown once his record is here.
  ASSERT_TRUE(request(6));
  LobbyRequest ask;
  ASSERT_TRUE(lobbyPeer.expect(kUserInfo, ask));
  EXPECT_EQ(rlkit::RequestedIdxs(ask), (std::vector<uint32_t>{6}));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(6));
  ASSERT_TRUE(listener.waitCall("forwardAddFriend"));
  EXPECT_EQ(rowsOf(friendCalls), (Rows{{"forwardAddFriend", "friend:6", ""}}));
  EXPECT_TRUE(folder.logHas("forwardAddFriend for 6"));
}

TEST_F(FriendFlowTest, RefusedRequestsReportTheirOwnTexts) {
  // No lobby: the protocol client refuses every lobby request.
  struct Case {
    const char* name;
    // The lambdas capture nothing and so convert to a plain function pointer; net is handed in by
    // the loop.
    void (*call)(Net::INet&);
    std::vector<std::string> row;
    // Each operation has its own code, and accepting (37) and refusing (40) a request differ
    // although both go through replyAddFriend. The two deletions report the idx asked for, the
    // others an empty player.
    int32_t code;
  };
  const Case cases[] = {
      {"addFriend", [](Net::INet& n) { n.addFriend(5, 0); }, {"onResponseAddFriend", "1", "", "friend:0", "0"}, 33},
      {"delFriend", [](Net::INet& n) { n.delFriend(5); }, {"onDeleteFriend", "1", "", "5"}, 34},
      {"addBlack", [](Net::INet& n) { n.addBlack(5); }, {"onAddBlack", "1", "", "black:0"}, 35},
      {"delBlack", [](Net::INet& n) { n.delBlack(5); }, {"onDeleteBlack", "1", "", "5"}, 36},
      {"accept", [](Net::INet& n) { n.replyAddFriend(5, 1); }, {"onReplyAddFriend", "1", "", "friend:0", "1"}, 37},
      {"refuse", [](Net::INet& n) { n.replyAddFriend(5, 2); }, {"onReplyAddFriend", "1", "", "friend:0", "2"}, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listener.clear();
    c.call(*net);
    ASSERT_TRUE(listener.waitCall(c.row[0]));
    std::vector<std::string> row = c.row;
    // The text column is empty in the table and filled in here from the code.
    row[2] = text(c.code);
    EXPECT_EQ(rowsOf(friendCalls), Rows{row});
  }
}

// Player 5 is held beforehand, so only 6 and 7 are fetched, yet all three are reported in the
// order of the list. Player 6 comes with lobby 0 and room 0, and even for him no place is asked.
TEST_F(FriendFlowTest, TheBlackListFetchesTheMissingPlayersAndReportsAll) {
  loggedIn();
  hold(5);
  listener.clear();
  listPart(true, {{5, 11, 0}, {6, 0, 0}, {7, 11, 301}});
  EXPECT_EQ(rowsOf(friendCalls),
            (Rows{{"addBlackListItem", "black:5"}, {"addBlackListItem", "black:6"}, {"addBlackListItem", "black:7"}}));
  for (uint32_t idx : {5u, 6u, 7u}) EXPECT_EQ(listKind(idx), 2u) << idx;
  LobbyRequest request;
  EXPECT_FALSE(lobbyPeer.next(request, 200));
}

namespace {

struct Served {
  int32_t code;
  int32_t idx;
  std::string nick;
};
// The callback is a plain function without a context argument, so what it gets has to live in
// globals. The lock is there because the case polls the list while the plug-in may be adding to
// it.
std::mutex g_servedLock;
std::vector<Served> g_served;

void keepServed(int32_t code, int32_t idx, const ac::PlayerRecord& record) {
  std::lock_guard<std::mutex> hold(g_servedLock);
  g_served.push_back({code, idx, record.user.textB});
}

// Returns a copy made under the lock, one "code idx nick" text per call, such as "0 5 user5".
std::vector<std::string> served() {
  std::lock_guard<std::mutex> hold(g_servedLock);
  std::vector<std::string> out;
  for (const Served& s : g_served) out.push_back(std::to_string(s.code) + " " + std::to_string(s.idx) + " " + s.nick);
  return out;
}

// Callback `id` keeps what it is served, from none.
void keepServedBy(int32_t id) {
  {
    // Held for the clearing only: keepServed takes the same lock, so it must be free again before
    // the callback is registered.
    std::lock_guard<std::mutex> hold(g_servedLock);
    g_served.clear();
  }
  ac::CDataThings::setUserCallback(id, &keepServed);
}

}  // namespace

// A null list with count 0 is turned down with false. Of {5, 7} the held 5 is served from the
// record and only 7 is requested; its answer brings the second callback.
TEST_F(FriendFlowTest, AUserInfoCallbackGetsEveryRecordAndAtMost500AreAskedFor) {
  loggedIn();
  hold(5);
  keepServedBy(9);
  EXPECT_FALSE(ac::CDataThings::requestUserInfoCallback(nullptr, 9, 0, false));
  const int32_t two[] = {5, 7};
  EXPECT_TRUE(ac::CDataThings::requestUserInfoCallback(two, 9, 2, false));
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kUserInfo, request));
  EXPECT_EQ(rlkit::RequestedIdxs(request), (std::vector<uint32_t>{7}));
  EXPECT_EQ(served(), (std::vector<std::string>{"0 5 user5"})) << "the held record at once";
  ASSERT_TRUE(lobbyPeer.answerUserInfo(7));
  ASSERT_TRUE(waitUntil([] { return served().size() == 2; }));
  EXPECT_EQ(served()[1], "0 7 user7");
  EXPECT_TRUE(folder.logHas("call back for 9 !!"));

  // None of these 600 is held. The request takes the first 500, 30000 to 30499, and the call still
  // returns true.
  std::vector<int32_t> many;
  for (int32_t i = 0; i < 600; ++i) many.push_back(30000 + i);
  EXPECT_TRUE(ac::CDataThings::requestUserInfoCallback(many.data(), 9, 600, false));
  ASSERT_TRUE(lobbyPeer.expect(kUserInfo, request));
  const std::vector<uint32_t> asked = rlkit::RequestedIdxs(request);
  ASSERT_EQ(asked.size(), 500u);
  EXPECT_EQ(asked.front(), 30000u);
  EXPECT_EQ(asked.back(), 30499u);
}

// With the flag set, a held record is both served at once and asked for again. The fresh answer
// shows up as onGetPlayerInfo.
TEST_F(FriendFlowTest, AUserInfoCallbackWithTheRefreshFlagAsksForHeldRecordsAgain) {
  loggedIn();
  hold(5);
  keepServedBy(9);
  // hold has left an onGetPlayerInfo call behind, which would otherwise satisfy the wait at the
  // end of the case.
  listener.clear();
  const int32_t one[] = {5};
  EXPECT_TRUE(ac::CDataThings::requestUserInfoCallback(one, 9, 1, true));
  LobbyRequest request;
  ASSERT_TRUE(lobbyPeer.expect(kUserInfo, request));
  EXPECT_EQ(rlkit::RequestedIdxs(request), (std::vector<uint32_t>{5}));
  EXPECT_EQ(served(), (std::vector<std::string>{"0 5 user5"}));
  ASSERT_TRUE(lobbyPeer.answerUserInfo(5));
  ASSERT_TRUE(listener.waitCall("onGetPlayerInfo"));
  EXPECT_EQ(argsOf("onGetPlayerInfo"), (std::vector<std::string>{"player:5"}));
}
