// The service client against a real SOCK_SEQPACKET peer.
#include "service_link/vexo_client.h"

#include <capnp/any.h>
#include <capnp/serialize.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "tests/support/service_peer.h"
#include "tests/support/test_env.h"

namespace {

using testing_support::ServicePeer;
using Bytes = std::vector<unsigned char>;

// Each test of this fixture runs with its own ScopedTestEnv for the whole test. The ServicePeer
// and the vexo::Client a test creates live and die inside it.
class VexoClientTest : public testing::Test {
 protected:
  testing_support::ScopedTestEnv env_;
};

// One client command, paired with the exact twelve bytes the peer must receive for it. `send`
// returns the client's result, so the loop below can compare it with the value the peer was told
// to reply.
struct CommandCase {
  const char* name;
  std::function<int(vexo::Client&)> send;
  Bytes expected;
};

TEST_F(VexoClientTest, CommandsSendTheirTwelveByteHeaderAndReturnTheReply) {
  const std::vector<CommandCase> cases = {
      {"start",
       [](auto& c) { return c.StartMaintenance(); },
       {0x09, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"end",
       [](auto& c) { return c.EndMaintenance(); },
       {0x0A, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"skin list rebuilt",
       [](auto& c) { return c.Notify(vexo::kSkinListRebuilt); },
       {0x13, 0x80, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
  };
  // The peer runs for the rest of the test and records every message it receives, with the number
  // of the connection it came on.
  ServicePeer peer;
  // Every command gets the result 0x01020304. Its four bytes all differ, so a reply read in the
  // wrong byte order or cut short would not compare equal.
  peer.SetReply(ServicePeer::ReplyMode::kResult, 0x01020304);
  vexo::Client client;
  ASSERT_TRUE(client.Connect());
  // All three commands go through the one client after a single Connect.
  for (const auto& c : cases) EXPECT_EQ(c.send(client), 0x01020304) << c.name;
  auto messages = peer.Messages();
  ASSERT_EQ(messages.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(messages[i].bytes, cases[i].expected) << cases[i].name;
    // The peer numbers its connections. All messages coming on connection 1 shows that the client
    // kept its first socket and did not reconnect for each command.
    EXPECT_EQ(messages[i].connection, 1) << "one connection serves the whole operation";
  }
}

// A notification with text sends the twelve-byte header and then one Cap'n Proto message in flat
// form. That form is a segment table (segment count minus one, then each segment's size in words)
// followed by the segment's words.
TEST_F(VexoClientTest, NotifyWithTextCarriesOneCapnProtoMessage) {
  const std::string guid = "{6F3C1E1A-2B4D-4E5F-8A9B-0C1D2E3F4A5B}";
  ServicePeer peer;
  vexo::Client client;
  ASSERT_TRUE(client.Connect());
  client.Notify(vexo::kCurrentSkinChanged, guid);
  auto messages = peer.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const auto& m = messages[0];
  EXPECT_EQ(m.command(), vexo::kNotify);
  EXPECT_EQ(m.parameter(), vexo::kCurrentSkinChanged);
  EXPECT_EQ(m.Word(2), 0u);

  Bytes payload = m.payload();
  // The framing is checked by hand before any parsing. The payload must be whole 8-byte words,
  // hold one segment, and be exactly 8 bytes of table plus that segment. For example, a 6-word
  // segment gives 8 + 48 = 56 bytes, and any trailing byte makes the sizes differ.
  ASSERT_GE(payload.size(), 8u);
  ASSERT_EQ(payload.size() % 8, 0u);
  std::uint32_t segments_minus_one;
  std::memcpy(&segments_minus_one, payload.data(), 4);
  EXPECT_EQ(segments_minus_one, 0u) << "a single segment";
  std::uint32_t segment_words;
  std::memcpy(&segment_words, payload.data() + 4, 4);
  EXPECT_EQ(payload.size(), 8 + 8u * segment_words) << "nothing after the message";

  // The bytes are copied into an array of capnp::word because FlatArrayMessageReader reads whole
  // words. A vector of unsigned char gives no such alignment.
  kj::Array<capnp::word> words = kj::heapArray<capnp::word>(payload.size() / 8);
  std::memcpy(words.begin(), payload.data(), payload.size());
  capnp::FlatArrayMessageReader reader(words);
  // The reader ending exactly at the array's end means it used every word and nothing is left
  // after the message.
  EXPECT_EQ(reader.getEnd(), words.end());
  // The root is read as AnyStruct, without a schema. The test pins the raw layout: a data section
  // of 16 bytes, all zero, and a single pointer holding the text.
  auto root = reader.getRoot<capnp::AnyStruct>();
  auto data = root.getDataSection();
  ASSERT_EQ(data.size(), 16u) << "a data section of two words";
  for (auto byte : data) EXPECT_EQ(byte, 0);
  auto pointers = root.getPointerSection();
  ASSERT_EQ(pointers.size(), 1u);
  EXPECT_EQ(std::string(pointers[0].getAs<capnp::Text>().cStr()), guid);
  // The text's bytes end with the terminating zero.
  auto bytes = pointers[0].getAs<capnp::Data>();
  // The same pointer read as Data also covers the zero byte stored after the Text content. Its
  // size is therefore the GUID's length plus one.
  ASSERT_EQ(bytes.size(), guid.size() + 1);
  EXPECT_EQ(bytes[guid.size()], 0);
}

// A text of kPayloadSize characters is too long, so Notify returns kResultWriteFailed. The plain
// notification sent next must be the only message the peer ever sees, and only header-sized. That
// shows the failed attempt wrote no partial bytes onto the shared connection.
TEST_F(VexoClientTest, ATextThatDoesNotFitSendsNothingAndSpoilsNothing) {
  ServicePeer peer;
  vexo::Client client;
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.Notify(vexo::kCurrentSkinChanged, std::string(vexo::kPayloadSize, 'x')),
            vexo::kResultWriteFailed);
  client.Notify(vexo::kSkinListRebuilt);
  // Messages reach the peer asynchronously, so the test waits for one before reading the list.
  ASSERT_TRUE(peer.WaitForMessages(1));
  auto messages = peer.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].bytes.size(), vexo::kHeaderSize);
  EXPECT_EQ(messages[0].parameter(), vexo::kSkinListRebuilt);
}

// How the peer answers StartMaintenance: the reply mode, how many bytes it appends after the
// result, and the value the client must return.
struct ReplyCase {
  const char* name;
  ServicePeer::ReplyMode mode;
  std::size_t extra_bytes;
  int expected;
};

class VexoReplyTest : public testing::TestWithParam<ReplyCase> {
 protected:
  testing_support::ScopedTestEnv env_;
};

TEST_P(VexoReplyTest, ResultOfACommand) {
  ServicePeer peer;
  peer.SetReply(GetParam().mode, 7, GetParam().extra_bytes);
  vexo::Client client;
  ASSERT_TRUE(client.Connect());
  // In kCloseOnAccept the peer closes the connection as soon as it accepts it. Waiting for that
  // close makes the command meet a dead socket every time. The outcome is then a write failure,
  // whatever the timing.
  if (GetParam().mode == ServicePeer::ReplyMode::kCloseOnAccept) {
    ASSERT_TRUE(peer.WaitForClosed(1));
  }
  EXPECT_EQ(client.StartMaintenance(), GetParam().expected);
}

// A reply carrying 300 extra bytes still yields the result 7. A reply too short to hold the
// result, or a connection closed with no reply, yields kResultReadFailed.
INSTANTIATE_TEST_SUITE_P(
    Replies, VexoReplyTest,
    testing::Values(
        ReplyCase{"Result", ServicePeer::ReplyMode::kResult, 0, 7},
        ReplyCase{"ResultWithMoreData", ServicePeer::ReplyMode::kResult, 300, 7},
        ReplyCase{"ShortReply", ServicePeer::ReplyMode::kShort, 0, vexo::kResultReadFailed},
        ReplyCase{"NoReply", ServicePeer::ReplyMode::kClose, 0, vexo::kResultReadFailed},
        ReplyCase{"PeerGone", ServicePeer::ReplyMode::kCloseOnAccept, 0, vexo::kResultWriteFailed}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Without a socket file, Connect fails. A command on that unconnected client then reports a write
// failure instead of blocking.
TEST_F(VexoClientTest, WithoutAServiceNothingConnectsAndNothingIsSent) {
  vexo::Client client;
  EXPECT_FALSE(client.Connect()) << "no socket file";
  EXPECT_EQ(client.StartMaintenance(), vexo::kResultWriteFailed);

  // A socket file left behind by a service that is gone.
  auto path = vexo::PipePath();
  ASSERT_TRUE(path);
  // A socket file that no one listens on must not count as a service either.
  ASSERT_TRUE(testing_support::LeaveStaleSocket(*path));
  ASSERT_TRUE(std::filesystem::exists(*path));
  EXPECT_FALSE(client.Connect()) << "nobody listens";
}

// A failed first Connect leaves the client usable: once a peer exists, a second Connect succeeds
// and the client can send.
TEST_F(VexoClientTest, AClientWhoseFirstConnectFailedTriesAgain) {
  vexo::Client client;
  ASSERT_FALSE(client.Connect());
  ServicePeer peer;
  ASSERT_TRUE(client.Connect());
  client.EndMaintenance();
  EXPECT_TRUE(peer.WaitForMessages(1));
}

TEST_F(VexoClientTest, ABusyServiceIsWaitedFor) {
  // A backlog of 0 with accepting switched off lets the kernel queue only a few pending
  // connections.
  ServicePeer peer(std::nullopt, /*backlog=*/0);
  peer.SetAccepting(false);
  // Fill the backlog with connections nobody accepts yet.
  std::vector<int> fillers;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, peer.path().c_str());
  // Non-blocking connects succeed while the queue has room. The first one that does not fits must
  // fail with EAGAIN, and that ends the loop. The loop stops after at most 16 tries.
  while (fillers.size() < 16) {
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ASSERT_EQ(errno, EAGAIN);
      close(fd);
      break;
    }
    fillers.push_back(fd);
  }
  ASSERT_FALSE(fillers.empty());
  // Fewer than 16 fillers proves that an EAGAIN was actually seen, so the queue really was full
  // when the client starts.
  ASSERT_LT(fillers.size(), 16u) << "the backlog never filled";

  vexo::Client client;
  // Connect runs on another thread because it keeps retrying while the queue is full. The test
  // thread meanwhile opens room after the delay below.
  auto connected = std::async(std::launch::async, [&] { return client.Connect(); });
  // Room appears while the client waits between its attempts.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  peer.SetAccepting(true);
  ASSERT_TRUE(connected.get());
  client.StartMaintenance();
  ASSERT_TRUE(peer.WaitForMessages(1));
  // The peer numbers connections in the order it accepts them. The fillers take 1 to N, so the
  // client's connection must be N + 1; for example, three fillers make it 4.
  EXPECT_EQ(peer.Messages()[0].connection, static_cast<int>(fillers.size()) + 1);
  // The fillers stay open until here so they keep their places ahead of the client in the queue.
  for (int fd : fillers) close(fd);
}

}  // namespace
