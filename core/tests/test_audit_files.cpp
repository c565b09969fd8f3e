// File gets that end badly on the local side: a full disk and a cancel in the
// middle of a transfer.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "base/KxFunctor.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/TestUtil.h"
#include "net/KxClientBase.h"
#include "net/KxClientFileFromClient.h"
#include "net/KxClientFileLister.h"
#include "net/KxClientFileToClient.h"

namespace fs = std::filesystem;
using fwtest::BodyReader;
using fwtest::BodyWriter;
using fwtest::Bytes;
using fwtest::RobotFileService;
using fwtest::Codes;
using fwtest::RobotServer;
using fwtest::readAll;
using fwtest::writeAll;

namespace
{

size_t entries(const fs::path &dir)
{
  size_t n = 0;
  for (auto &e : fs::directory_iterator(dir))
    (void)e, n++;
  return n;
}

class AuditFileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    static std::atomic<int> counter{0};
    base = fs::temp_directory_path() /
           ("fw-audit-files-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    robot = base / "robot";
    local = base / "local";
    fs::create_directories(robot);
    fs::create_directories(local);
    service.reset(new RobotFileService(server, robot.string()));
  }
  void connect()
  {
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port(), true, "operator", "secret"));
    client.runAsync();
  }
  void TearDown() override
  {
    client.stopRunning();
    client.disconnect();
    server.stop();
    fs::remove_all(base);
  }

  fwtest::LogCapture log;
  fs::path base, robot, local;
  RobotServer server;
  std::unique_ptr<RobotFileService> service;
  KxClientBase client;
};

/// Caps the size of files this process may write, for one scope.
class FileSizeLimit
{
public:
  explicit FileSizeLimit(rlim_t bytes)
  {
    myOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &myOld);
    struct rlimit limit = myOld;
    limit.rlim_cur = bytes;
    myOk = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit()
  {
    ::setrlimit(RLIMIT_FSIZE, &myOld);
    std::signal(SIGXFSZ, myOldHandler);
  }
  bool ok() const { return myOk; }

private:
  struct rlimit myOld;
  void (*myOldHandler)(int);
  bool myOk = false;
};
} // namespace

TEST_F(AuditFileTest, FullDiskFailsTheGetAndKeepsTheOldFile)
{
  writeAll(robot / "big.bin", std::string(100000, 'r'));
  connect();
  KxClientFileToClient getter(&client);
  Codes codes;
  getter.addUpdateCallback(&codes.functor, 2);
  const fs::path target = local / "big.bin";
  writeAll(target, "keep me");
  {
    // Writes beyond 40,000 bytes fail as they would on a full disk.
    FileSizeLimit limit(40000);
    ASSERT_TRUE(limit.ok());
    ASSERT_TRUE(getter.getFileFromDirectory("", "big.bin", target.c_str()));
    ASSERT_TRUE(codes.waitCount(1));
  }
  EXPECT_EQ(codes.get()[0], KxClientFileToClient::LOCAL_FILE_ERROR);
  EXPECT_FALSE(getter.isWaitingForFile());
  EXPECT_EQ(readAll(target), "keep me");
  EXPECT_EQ(entries(local), 1u); // no temporary left behind
  EXPECT_FALSE(log.contains("Received file big.bin"));
  EXPECT_TRUE(log.contains("Could not"));
}

TEST_F(AuditFileTest, CancelInTheMiddleRemovesTheTemporaryAndIgnoresLateData)
{
  writeAll(robot / "next.txt", "next");
  std::atomic<int> connection{0};
  std::atomic<int> command{0};
  // "part.txt" gets one chunk and then nothing until the test sends more.
  server.onRequest("getFile", [&](const RobotServer::Request &r, Bytes &) {
    std::string path = BodyReader(r.body).str();
    if (path == "part.txt")
    {
      connection = r.connection;
      command = r.command;
      server.sendFrame(r.connection, r.command,
                       BodyWriter().u16(0).str(path).u32(5).bytes(Bytes{'h', 'e', 'l', 'l', 'o'}));
    }
    else
    {
      std::string data = readAll(robot / path);
      server.sendFrame(r.connection, r.command,
                       BodyWriter().u16(0).str(path).u32(static_cast<uint32_t>(data.size()))
                           .bytes(Bytes(data.begin(), data.end())));
      server.sendFrame(r.connection, r.command, BodyWriter().u16(0).str(path).u32(0));
    }
    return false;
  });
  connect();
  KxClientFileToClient getter(&client);
  Codes codes;
  getter.addUpdateCallback(&codes.functor, 2);
  const fs::path target = local / "part.txt";
  writeAll(target, "local");

  ASSERT_TRUE(getter.getFileFromDirectory("", "part.txt", target.c_str()));
  // The first chunk has gone into a temporary beside the target.
  ASSERT_TRUE(fwtest::waitFor([&] { return entries(local) == 2; }));
  getter.cancelGet();
  EXPECT_FALSE(getter.isWaitingForFile());
  EXPECT_EQ(entries(local), 1u);
  EXPECT_EQ(readAll(target), "local");

  // The rest of the cancelled file arrives late and is dropped; the next get
  // (answered after it on the same connection) works.
  ASSERT_TRUE(server.sendFrame(connection, static_cast<uint16_t>(command.load()),
                               BodyWriter().u16(0).str("part.txt").u32(0)));
  const fs::path next = local / "next.txt";
  ASSERT_TRUE(getter.getFileFromDirectory("", "next.txt", next.c_str()));
  ASSERT_TRUE(codes.waitCount(1));
  EXPECT_EQ(codes.get(), std::vector<int>{0});
  EXPECT_EQ(readAll(next), "next");
  EXPECT_EQ(readAll(target), "local");
  EXPECT_EQ(entries(local), 2u);
  EXPECT_FALSE(log.contains("Received file part.txt"));
}

TEST_F(AuditFileTest, MultiPacketListingWithTooLargeCountFails)
{
  server.onRequest("getDirListingMultiplePackets", [&](const RobotServer::Request &r, Bytes &) {
    std::string dir = BodyReader(r.body).str();
    // 500 entries announced, one present.
    server.sendFrame(r.connection, r.command,
                     BodyWriter().u16(0).str(dir).u16(500).u8(2).str("a.map").u32(0).u32(0)
                         .u32(0));
    server.sendFrame(r.connection, r.command, Bytes());
    return false;
  });
  connect();
  KxClientFileLister lister(&client);
  Codes codes;
  lister.addUpdateCallback(&codes.functor, 2);
  lister.changeToTopDir();
  ASSERT_TRUE(codes.waitCount(1));
  EXPECT_EQ(codes.get()[0], KxClientFileToClient::BAD_REPLY);
  EXPECT_TRUE(lister.getFiles().empty());
  EXPECT_TRUE(log.contains("Entry count 500 does not match the reply"));
}

TEST_F(AuditFileTest, InterleavedPutStopsOnAFinalCodeInsteadOfAnAcknowledgement)
{
  writeAll(local / "up.bin", std::string(60000, 'u'));
  // Another user is uploading the same file: 7 comes where 10 was awaited.
  server.onRequest("putFileInterleaved", [&](const RobotServer::Request &r, Bytes &reply) {
    BodyReader in(r.body);
    uint16_t code = in.u16();
    if (code != 0)
      return false;
    reply = BodyWriter().u16(7).str(in.str());
    return true;
  });
  connect();
  KxClientFileFromClient putter(&client);
  Codes codes;
  putter.addUpdateCallback(&codes.functor, 2);
  EXPECT_FALSE(putter.putFileToDirectory("", "up.bin", (local / "up.bin").c_str(),
                                         KxClientFileFromClient::SPEED_SLOW));
  ASSERT_TRUE(codes.waitCount(1));
  EXPECT_EQ(codes.get(), std::vector<int>{7});
  EXPECT_FALSE(putter.isWaitingForFile());
  EXPECT_TRUE(log.contains("Put was cancelled or failed."));
  auto sent = server.received(server.loggedInConnections().back(),
                              server.commandOf("putFileInterleaved"));
  EXPECT_EQ(sent.size(), 1u); // the opening packet only
}

// Counts the replies of one data name.
class Replies
{
public:
  Replies() : functor(this, &Replies::hit) {}
  void hit(KxNetPacket *) { ++count; }
  std::atomic<int> count{0};
  KxFunctor1C<Replies, KxNetPacket *> functor;
};

// A listing that failed part-way is not reported as a success at its end.
TEST_F(AuditFileTest, FailedMultiPacketListingIsNotFollowedBySuccess)
{
  std::atomic<int> requests{0};
  server.addData("ping");
  server.onRequest("ping", [](const RobotServer::Request &, Bytes &reply) {
    reply = BodyWriter().u16(1);
    return true;
  });
  server.onRequest("getDirListingMultiplePackets", [&](const RobotServer::Request &r, Bytes &) {
    std::string dir = BodyReader(r.body).str();
    if (requests++ == 0)
    {
      // Announces 500 entries with one present, then a good packet, then the end.
      server.sendFrame(r.connection, r.command,
                       BodyWriter().u16(0).str(dir).u16(500).u8(2).str("a.map").u32(0).u32(0)
                           .u32(0));
      server.sendFrame(r.connection, r.command,
                       BodyWriter().u16(0).str(dir).u16(1).u8(2).str("partial.map").u32(0)
                           .u32(0).u32(0));
    }
    else
    {
      server.sendFrame(r.connection, r.command,
                       BodyWriter().u16(0).str(dir).u16(1).u8(2).str("whole.map").u32(0)
                           .u32(0).u32(0));
    }
    server.sendFrame(r.connection, r.command, Bytes());
    return false;
  });
  connect();
  Replies pings;
  ASSERT_TRUE(client.addHandler("ping", &pings.functor));
  KxClientFileLister lister(&client);
  Codes codes;
  lister.addUpdateCallback(&codes.functor, 2);
  lister.changeToTopDir();
  ASSERT_TRUE(codes.waitCount(1));
  // The ping's reply follows the whole first listing on the connection.
  ASSERT_TRUE(client.requestOnce("ping", nullptr, true));
  ASSERT_TRUE(fwtest::waitFor([&] { return pings.count > 0; }));
  EXPECT_EQ(codes.get().size(), 1u);
  lister.changeToTopDir();
  ASSERT_TRUE(codes.waitCount(2));
  std::vector<int> got = codes.get();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], KxClientFileToClient::BAD_REPLY);
  EXPECT_EQ(got[1], 0);
  ASSERT_EQ(lister.getFiles().size(), 1u);
  EXPECT_STREQ(lister.getFiles().front().getName(), "whole.map");
  client.remHandler("ping", &pings.functor);
}
