#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/KxFunctor.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/ClientSession.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/TestUtil.h"
#include "net/KxClientBase.h"
#include "net/KxClientDeleteFileOnServer.h"
#include "net/KxClientFileFromClient.h"
#include "net/KxClientFileLister.h"
#include "net/KxClientFileToClient.h"
#include "net/KxNetPacket.h"

namespace fs = std::filesystem;
using fwtest::BodyReader;
using fwtest::BodyWriter;
using fwtest::Bytes;
using fwtest::Codes;
using fwtest::randomBytes;
using fwtest::readAll;
using fwtest::RobotFileService;
using fwtest::RobotServer;
using fwtest::writeAll;

namespace
{

/// A temporary folder pair: the robot's root and the local side.
struct Dirs
{
  Dirs() : tmp("fw-files"), base(tmp.path()), robot(base / "robot"), local(base / "local")
  {
    fs::create_directories(robot);
    fs::create_directories(local);
  }
  /// Files in the local folder, hidden temporaries included.
  size_t localCount()
  {
    size_t n = 0;
    for (auto &e : fs::directory_iterator(local))
      (void)e, n++;
    return n;
  }
  fwtest::TempDir tmp;
  fs::path base, robot, local;
};

class FileTransferTest : public ::testing::Test
{
protected:
  /// Offers the file services (all of them when names is empty); a test
  /// may then replace some of their handlers before start().
  void serve(const std::vector<std::string> &names = {})
  {
    service.reset(new RobotFileService(server, dirs.robot.string(), names));
  }
  void start(const std::vector<std::string> &names = {})
  {
    if (!service)
      serve(names);
    ASSERT_TRUE(fwtest::startSession(server, client));
  }
  void TearDown() override { fwtest::endSession(server, client); }

  fwtest::LogCapture log;
  Dirs dirs;
  RobotServer server;
  std::unique_ptr<RobotFileService> service;
  KxClientBase client;
};
// One fixture, named after each class it tests.
class KxClientFileListerTest : public FileTransferTest
{
};
class KxClientDeleteFileOnServerTest : public FileTransferTest
{
};
class KxClientFileToClientTest : public FileTransferTest
{
};
class KxClientFileFromClientTest : public FileTransferTest
{
};
} // namespace

TEST_F(KxClientFileListerTest, RefusesNamesThatLeaveTheFolder)
{
  struct Case
  {
    const char *name;
    bool safe;
  } cases[] = {{"a.map", true},   {"sub\\b.map", true}, {"..x", true},       {"", false},
               {"..", false},     {"../evil", false},   {"a\\..\\b", false}, {"/etc/passwd", false},
               {"\\root", false}, {"C:\\x", false}};
  for (const Case &c : cases)
    EXPECT_EQ(KxClientFileLister::isSafeEntryName(c.name), c.safe) << c.name;
  EXPECT_FALSE(KxClientFileLister::isSafeEntryName(nullptr));
}

TEST_F(KxClientFileListerTest, MultiPacketListingAndNavigation)
{
  writeAll(dirs.robot / "a.txt", "aa");
  writeAll(dirs.robot / "b.txt", "bbbb");
  writeAll(dirs.robot / "c.txt", "c");
  writeAll(dirs.robot / "maps" / "sub" / "x.map", "xyz");
  start();
  service->setEntriesPerPacket(2);
  KxClientFileLister lister(&client);
  Codes codes;
  lister.addUpdateCallback(&codes.functor, 2);

  lister.changeToTopDir();
  ASSERT_TRUE(codes.waitCount(1));
  EXPECT_EQ(codes.get(), std::vector<int>{0});
  auto files = lister.getFiles();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_STREQ(files.front().getName(), "a.txt");
  EXPECT_EQ(files.front().getSize(), 2u);
  EXPECT_STREQ(files.back().getName(), "c.txt");
  ASSERT_EQ(lister.getDirectories().size(), 1u);
  EXPECT_STREQ(lister.getDirectories().front().getName(), "maps");

  lister.changeToRelativeDir("maps");
  ASSERT_TRUE(codes.waitCount(2));
  lister.changeToRelativeDir("sub");
  EXPECT_EQ("maps\\sub", lister.getWaitingForDir());
  ASSERT_TRUE(codes.waitCount(3));
  EXPECT_EQ("maps\\sub", lister.getCurrentDir());
  ASSERT_EQ(lister.getFiles().size(), 1u);
  EXPECT_STREQ(lister.getFiles().front().getName(), "x.map");

  lister.upOneDir();
  EXPECT_EQ("maps", lister.getWaitingForDir());
  ASSERT_TRUE(codes.waitCount(4));
  EXPECT_EQ("maps", lister.getCurrentDir());
  lister.upOneDir();
  EXPECT_EQ("", lister.getWaitingForDir());
  ASSERT_TRUE(codes.waitCount(5));
  EXPECT_EQ(lister.getFiles().size(), 3u);

  lister.changeToAbsoluteDir(std::string(3000, 'd').c_str()); // refused, not cut
  EXPECT_EQ("", lister.getWaitingForDir());
  EXPECT_TRUE(log.contains("is too long, not listed"));

  lister.changeToAbsoluteDir("missing");
  ASSERT_TRUE(codes.waitCount(6));
  EXPECT_EQ(codes.get().back(), 1);
  EXPECT_EQ(lister.getFiles().size(), 3u); // previous listing kept
  lister.remUpdateCallback(&codes.functor);
}

TEST_F(KxClientFileListerTest, UnsafeAndMalformedListingEntries)
{
  // A hand-made single-packet server: names from the robot that would leave
  // a local folder are dropped; a count beyond the reply fails the listing.
  server.addData("getDirListing");
  std::atomic<int> mode{0};
  server.onRequest("getDirListing",
                   [&](const RobotServer::Request &r, Bytes &reply)
                   {
                     std::string dir = BodyReader(r.body).str();
                     BodyWriter w;
                     w.u16(0).str(dir);
                     if (mode == 0)
                       w.u16(1)
                           .str("../up")
                           .u32(0)
                           .u32(0)
                           .u32(0)
                           .u16(3)
                           .str("ok.map")
                           .u32(1)
                           .u32(2)
                           .u32(3)
                           .str("/abs")
                           .u32(0)
                           .u32(0)
                           .u32(0)
                           .str("sub\\..\\..\\x")
                           .u32(0)
                           .u32(0)
                           .u32(0);
                     else
                       w.u16(0).u16(500).str("a").u32(0).u32(0).u32(0);
                     reply = w;
                     return true;
                   });
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port(), true, "operator", "secret"));
  client.runAsync();
  KxClientFileLister lister(&client);
  Codes codes;
  lister.addUpdateCallback(&codes.functor, 1);
  lister.changeToTopDir();
  ASSERT_TRUE(codes.waitCount(1));
  EXPECT_EQ(codes.get()[0], 0);
  EXPECT_TRUE(lister.getDirectories().empty());
  ASSERT_EQ(lister.getFiles().size(), 1u);
  EXPECT_STREQ(lister.getFiles().front().getName(), "ok.map");
  EXPECT_EQ(lister.getFiles().front().getLastModifiedTime(), 2);

  mode = 1;
  lister.changeToTopDir();
  ASSERT_TRUE(codes.waitCount(2));
  EXPECT_EQ(codes.get()[1], KxClientFileToClient::BAD_REPLY);
  EXPECT_EQ(lister.getFiles().size(), 1u);
  EXPECT_TRUE(log.contains("Malformed getDirListing reply"));
}

TEST_F(KxClientDeleteFileOnServerTest, DeleteUsesRobotSeparatorsAndReportsCodes)
{
  writeAll(dirs.robot / "maps" / "old" / "a" / "b.map", "x");
  // The test runs the client's cycle itself: no reply can be handled
  // between a request and the busy check after it.
  serve();
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port(), true, "operator", "secret"));
  KxClientDeleteFileOnServer deleter(&client);
  Codes codes;
  auto cycleUntilCount = [&](size_t count)
  {
    return fwtest::waitFor(
        [&]
        {
          client.loopOnce();
          return codes.get().size() >= count;
        });
  };
  deleter.addUpdateCallback(&codes.functor, 2);
  ASSERT_TRUE(deleter.isAvailable());
  ASSERT_TRUE(deleter.deleteFileFromDirectory("maps/old", "a/b.map"));
  EXPECT_FALSE(deleter.deleteFileFromDirectory("maps", "other.map")); // busy
  ASSERT_TRUE(cycleUntilCount(1));
  EXPECT_EQ(codes.get()[0], 0);
  EXPECT_FALSE(fs::exists(dirs.robot / "maps" / "old" / "a" / "b.map"));
  auto sent = server.received(server.loggedInConnections().back(), server.commandOf("deleteFile"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(BodyReader(sent[0].body).str(), "maps\\old\\a\\b.map");

  ASSERT_TRUE(deleter.deleteFileFromDirectory(nullptr, "gone.map"));
  ASSERT_TRUE(cycleUntilCount(2));
  EXPECT_EQ(codes.get()[1], 2);
  EXPECT_FALSE(deleter.deleteFileFromDirectory("x", ""));
}

TEST_F(KxClientFileToClientTest, GetOfOneMegabyteEqualsSourceWithItsTime)
{
  const std::string data = randomBytes(1024 * 1024 + 17, 1);
  writeAll(dirs.robot / "maps" / "big.map", data);
  fs::last_write_time(dirs.robot / "maps" / "big.map",
                      fs::file_time_type::clock::now() - std::chrono::hours(48));
  writeAll(dirs.local / "big.map", "old contents");
  start();
  KxClientFileToClient getter(&client);
  Codes codes;
  getter.addUpdateCallback(&codes.functor, 2);
  const std::string target = (dirs.local / "big.map").string();
  ASSERT_TRUE(getter.getFileFromDirectory("maps", "big.map", target.c_str(), true));
  EXPECT_TRUE(getter.isWaitingForFile());
  EXPECT_FALSE(getter.getFileFromDirectory("maps", "big.map", target.c_str()));
  ASSERT_TRUE(codes.waitCount(1, 20000));
  EXPECT_EQ(codes.get()[0], 0);
  EXPECT_FALSE(getter.isWaitingForFile());
  EXPECT_TRUE(readAll(target) == data);
  struct stat robotSt, localSt;
  ASSERT_EQ(::stat((dirs.robot / "maps" / "big.map").c_str(), &robotSt), 0);
  ASSERT_EQ(::stat(target.c_str(), &localSt), 0);
  EXPECT_EQ(localSt.st_mtime, robotSt.st_mtime);
  EXPECT_EQ(dirs.localCount(), 1u); // no temporary left

  // An empty file arrives as an empty local file.
  writeAll(dirs.robot / "empty.txt", "");
  const std::string emptyTarget = (dirs.local / "empty.txt").string();
  ASSERT_TRUE(getter.getFileFromDirectory("", "empty.txt", emptyTarget.c_str()));
  ASSERT_TRUE(codes.waitCount(2));
  EXPECT_EQ(codes.get()[1], 0);
  EXPECT_TRUE(fs::exists(emptyTarget));
  EXPECT_EQ(fs::file_size(emptyTarget), 0u);
}

TEST_F(KxClientFileToClientTest, FailedGetsKeepTheOldLocalFile)
{
  for (int i = 0; i < 3; i++)
    writeAll(dirs.robot / ("f" + std::to_string(i) + ".bin"), randomBytes(70000, 2));
  start();
  KxClientFileToClient getter(&client);
  Codes codes;
  getter.addUpdateCallback(&codes.functor, 2);
  const std::string target = (dirs.local / "f.bin").string();

  struct Case
  {
    const char *what;
    uint32_t announced;
    uint16_t errorAfterFirst;
    int expected;
  } cases[] = {
      {"announced length beyond the chunk buffer", 40000, 0, KxClientFileToClient::BAD_REPLY},
      {"announced length beyond the packet", 31000, 0, KxClientFileToClient::BAD_REPLY},
      {"server error after data", 0, 4, 4}};
  size_t n = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    writeAll(target, "keep me");
    service->setAnnouncedLengthOverride(c.announced);
    service->setGetErrorAfterFirstChunk(c.errorAfterFirst);
    // Each case gets its own robot file: the rest of an abandoned get may
    // still be on its way.
    const std::string robotName = "f" + std::to_string(n) + ".bin";
    ASSERT_TRUE(getter.getFileFromDirectory("", robotName.c_str(), target.c_str()));
    ASSERT_TRUE(codes.waitCount(++n));
    EXPECT_EQ(codes.get().back(), c.expected);
    EXPECT_TRUE(readAll(target) == "keep me");
    EXPECT_EQ(dirs.localCount(), 1u);
    EXPECT_FALSE(getter.isWaitingForFile());
  }
  EXPECT_TRUE(log.contains("does not fit the reply"));

  // A missing robot file reports the server's code and creates nothing.
  service->setAnnouncedLengthOverride(0);
  service->setGetErrorAfterFirstChunk(0);
  const std::string other = (dirs.local / "none.bin").string();
  ASSERT_TRUE(getter.getFileFromDirectory("", "none.bin", other.c_str()));
  ASSERT_TRUE(codes.waitCount(++n));
  EXPECT_EQ(codes.get().back(), 2);
  EXPECT_FALSE(fs::exists(other));
}

TEST_F(KxClientFileToClientTest, SilentServerTimesOutAndLaterTransfersWork)
{
  writeAll(dirs.robot / "f.txt", "robot data");
  writeAll(dirs.robot / "d.txt", "x");
  start();
  service->setSilent(true);
  KxClientFileToClient getter(&client);
  KxClientDeleteFileOnServer deleter(&client);
  Codes getCodes, deleteCodes;
  getter.addUpdateCallback(&getCodes.functor, 2);
  deleter.addUpdateCallback(&deleteCodes.functor, 2);
  getter.setTimeoutMsec(150);
  deleter.setTimeoutMsec(150);
  const std::string target = (dirs.local / "f.txt").string();
  writeAll(target, "local");
  ASSERT_TRUE(getter.getFileFromDirectory("", "f.txt", target.c_str()));
  ASSERT_TRUE(deleter.deleteFileFromDirectory("", "d.txt"));
  ASSERT_TRUE(getCodes.waitCount(1));
  ASSERT_TRUE(deleteCodes.waitCount(1));
  EXPECT_EQ(getCodes.get()[0], KxClientFileToClient::TIMED_OUT);
  EXPECT_EQ(deleteCodes.get()[0], KxClientDeleteFileOnServer::TIMED_OUT);
  EXPECT_EQ(readAll(target), "local");

  // A put whose final answer never comes gives up too.
  KxClientFileFromClient putter(&client);
  Codes putCodes;
  putter.addUpdateCallback(&putCodes.functor, 2);
  putter.setTimeoutMsec(150);
  ASSERT_TRUE(putter.putFileToDirectory("", "up.txt", target.c_str()));
  ASSERT_TRUE(putCodes.waitCount(1));
  EXPECT_EQ(putCodes.get()[0], KxClientFileFromClient::TIMED_OUT);
  EXPECT_FALSE(putter.isWaitingForFile());

  service->setSilent(false);
  ASSERT_TRUE(getter.getFileFromDirectory("", "f.txt", target.c_str()));
  ASSERT_TRUE(getCodes.waitCount(2));
  EXPECT_EQ(getCodes.get()[1], 0);
  EXPECT_EQ(readAll(target), "robot data");
}

TEST_F(KxClientFileToClientTest, CancelledGetCleansUp)
{
  writeAll(dirs.robot / "f.txt", "robot data");
  start();
  service->setSilent(true);
  KxClientFileToClient getter(&client);
  const std::string target = (dirs.local / "f.txt").string();
  writeAll(target, "local");
  ASSERT_TRUE(getter.getFileFromDirectory("", "f.txt", target.c_str()));
  getter.cancelGet();
  EXPECT_FALSE(getter.isWaitingForFile());
  EXPECT_EQ(readAll(target), "local");
  EXPECT_EQ(dirs.localCount(), 1u);
}

TEST_F(KxClientFileFromClientTest, InterleavedPutWaitsForEachAcknowledgement)
{
  const std::string data = randomBytes(60000, 3);
  writeAll(dirs.local / "up.bin", data);
  fs::create_directories(dirs.robot / "maps");
  start();
  service->setHoldAcks(true);
  KxClientFileFromClient putter(&client);
  Codes codes;
  putter.addUpdateCallback(&codes.functor, 2);
  ASSERT_TRUE(putter.isInterleavedAvailable());
  std::atomic<bool> result{false};
  std::thread sender(
      [&]
      {
        result = putter.putFileToDirectory("maps", "up.bin", (dirs.local / "up.bin").c_str(),
                                           KxClientFileFromClient::SPEED_SLOW);
      });
  auto chunks = [&]
  {
    auto p = service->puts();
    return p.empty() ? size_t(0) : p[0].chunkLengths.size();
  };
  for (size_t i = 0; i < 2; i++)
  {
    ASSERT_TRUE(fwtest::waitFor([&] { return service->pendingAcks() == 1; }));
    // Without the acknowledgement no further chunk may come.
    EXPECT_FALSE(fwtest::waitFor([&] { return chunks() > i; }, 100));
    ASSERT_TRUE(service->releaseAck());
    ASSERT_TRUE(fwtest::waitFor([&] { return chunks() > i; }));
  }
  sender.join();
  EXPECT_TRUE(result);
  ASSERT_TRUE(codes.waitCount(1));
  EXPECT_EQ(codes.get()[0], 0);
  auto puts = service->puts();
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].path, "maps\\up.bin");
  EXPECT_EQ(puts[0].chunkLengths, (std::vector<uint32_t>{30000, 30000, 0}));
  EXPECT_EQ(puts[0].acksBeforeChunk[0], 1);
  EXPECT_EQ(puts[0].acksBeforeChunk[1], 2);
  EXPECT_TRUE(puts[0].ended);
  EXPECT_TRUE(readAll(dirs.robot / "maps" / "up.bin") == data);
}

TEST_F(KxClientFileFromClientTest, PlainPutsOfLargeAndEmptyFilesWithTime)
{
  const std::string data = randomBytes(2 * 1024 * 1024 + 5, 4);
  writeAll(dirs.local / "big.bin", data);
  writeAll(dirs.local / "empty.bin", "");
  fs::last_write_time(dirs.local / "big.bin",
                      fs::file_time_type::clock::now() - std::chrono::hours(30));
  start();
  KxClientFileFromClient putter(&client);
  Codes codes;
  putter.addUpdateCallback(&codes.functor, 2);
  // The send queue stays short: the file is never queued whole.
  std::atomic<bool> sending{true};
  std::atomic<int> mostQueued{0};
  std::thread watcher(
      [&]
      {
        while (sending)
        {
          mostQueued = std::max(mostQueued.load(), client.getTcpQueuedCount());
          std::this_thread::yield();
        }
      });
  ASSERT_TRUE(putter.putFileToDirectory("", "big.bin", (dirs.local / "big.bin").c_str(),
                                        KxClientFileFromClient::SPEED_FAST, false));
  sending = false;
  watcher.join();
  // The watcher samples when it gets the processor, so it may see no queue at
  // all on a busy machine; what it does see must stay short.
  EXPECT_LE(mostQueued.load(), KxClientFileFromClient::MAX_QUEUED_PACKETS + 2);
  ASSERT_TRUE(codes.waitCount(1, 20000));
  EXPECT_EQ(codes.get()[0], 0);
  EXPECT_TRUE(readAll(dirs.robot / "big.bin") == data);
  EXPECT_EQ(service->puts()[0].chunkLengths.size(), data.size() / 30000 + 1);

  ASSERT_TRUE(putter.putFileToDirectory("", "empty.bin", (dirs.local / "empty.bin").c_str(),
                                        KxClientFileFromClient::SPEED_FAST, false));
  ASSERT_TRUE(codes.waitCount(2));
  EXPECT_EQ(service->puts()[1].chunkLengths, std::vector<uint32_t>{0});
  EXPECT_TRUE(fs::exists(dirs.robot / "empty.bin"));

  // The server's refusal is passed on.
  service->setPutResult(7);
  ASSERT_TRUE(putter.putFileToDirectory("", "refused.bin", (dirs.local / "empty.bin").c_str()));
  ASSERT_TRUE(codes.waitCount(3));
  EXPECT_EQ(codes.get()[2], 7);
  EXPECT_FALSE(fs::exists(dirs.robot / "refused.bin"));
}

TEST_F(KxClientFileFromClientTest, PutRefusalsAndStampedFallback)
{
  writeAll(dirs.local / "a.bin", "abc");
  writeAll(dirs.robot / "r.txt", "r");
  start({"putFile", "getFile"});
  KxClientFileFromClient putter(&client);
  EXPECT_FALSE(putter.isInterleavedAvailable());
  EXPECT_FALSE(putter.putFileToDirectory("", "a.bin", (dirs.local / "a.bin").c_str(),
                                         KxClientFileFromClient::SPEED_SLOW));
  EXPECT_TRUE(log.contains("doesn't support it at the speed requested"));
  // A put with time stamp never falls back to a plain one.
  EXPECT_FALSE(putter.putFileToDirectory("", "a.bin", (dirs.local / "a.bin").c_str(),
                                         KxClientFileFromClient::SPEED_AUTO, true));
  EXPECT_FALSE(putter.putFileToDirectory("", "a.bin", (dirs.local / "missing").c_str()));
  EXPECT_FALSE(putter.isWaitingForFile());

  KxClientFileToClient getter(&client);
  Codes codes;
  getter.addUpdateCallback(&codes.functor, 2);
  EXPECT_FALSE(getter.isTimestampAvailable());
  ASSERT_TRUE(getter.getFileFromDirectory("", "r.txt", (dirs.local / "r.txt").c_str(), true));
  EXPECT_TRUE(log.contains("File timestamps are not available, using getFile"));
  ASSERT_TRUE(codes.waitCount(1));
  EXPECT_EQ(readAll(dirs.local / "r.txt"), "r");
}

// Transfers that end badly on the local side, and replies that do not add up.

TEST_F(KxClientFileToClientTest, FullDiskFailsTheGetAndKeepsTheOldFile)
{
  writeAll(dirs.robot / "big.bin", std::string(100000, 'r'));
  start();
  KxClientFileToClient getter(&client);
  Codes codes;
  getter.addUpdateCallback(&codes.functor, 2);
  const fs::path target = dirs.local / "big.bin";
  writeAll(target, "keep me");
  {
    // Writes beyond 40,000 bytes fail as they would on a full disk.
    fwtest::FileSizeLimit limit(40000);
    ASSERT_TRUE(getter.getFileFromDirectory("", "big.bin", target.c_str()));
    ASSERT_TRUE(codes.waitCount(1));
  }
  EXPECT_EQ(codes.get()[0], KxClientFileToClient::LOCAL_FILE_ERROR);
  EXPECT_FALSE(getter.isWaitingForFile());
  EXPECT_EQ(readAll(target), "keep me");
  EXPECT_EQ(dirs.localCount(), 1u); // no temporary left behind
  EXPECT_FALSE(log.contains("Received file big.bin"));
  EXPECT_TRUE(log.contains("Could not"));
}

TEST_F(KxClientFileToClientTest, CancelInTheMiddleRemovesTheTemporaryAndIgnoresLateData)
{
  serve();
  writeAll(dirs.robot / "next.txt", "next");
  std::atomic<int> connection{0};
  std::atomic<int> command{0};
  // "part.txt" gets one chunk and then nothing until the test sends more.
  server.onRequest(
      "getFile",
      [&](const RobotServer::Request &r, Bytes &)
      {
        std::string path = BodyReader(r.body).str();
        if (path == "part.txt")
        {
          connection = r.connection;
          command = r.command;
          server.sendFrame(
              r.connection, r.command,
              BodyWriter().u16(0).str(path).u32(5).bytes(Bytes{'h', 'e', 'l', 'l', 'o'}));
        }
        else
        {
          std::string data = readAll(dirs.robot / path);
          server.sendFrame(r.connection, r.command,
                           BodyWriter()
                               .u16(0)
                               .str(path)
                               .u32(static_cast<uint32_t>(data.size()))
                               .bytes(Bytes(data.begin(), data.end())));
          server.sendFrame(r.connection, r.command, BodyWriter().u16(0).str(path).u32(0));
        }
        return false;
      });
  start();
  KxClientFileToClient getter(&client);
  Codes codes;
  getter.addUpdateCallback(&codes.functor, 2);
  const fs::path target = dirs.local / "part.txt";
  writeAll(target, "local");

  ASSERT_TRUE(getter.getFileFromDirectory("", "part.txt", target.c_str()));
  // The first chunk has gone into a temporary beside the target.
  ASSERT_TRUE(fwtest::waitFor([&] { return dirs.localCount() == 2; }));
  getter.cancelGet();
  EXPECT_FALSE(getter.isWaitingForFile());
  EXPECT_EQ(dirs.localCount(), 1u);
  EXPECT_EQ(readAll(target), "local");

  // The rest of the cancelled file arrives late and is dropped; the next get
  // (answered after it on the same connection) works.
  ASSERT_TRUE(server.sendFrame(connection, static_cast<uint16_t>(command.load()),
                               BodyWriter().u16(0).str("part.txt").u32(0)));
  const fs::path next = dirs.local / "next.txt";
  ASSERT_TRUE(getter.getFileFromDirectory("", "next.txt", next.c_str()));
  ASSERT_TRUE(codes.waitCount(1));
  EXPECT_EQ(codes.get(), std::vector<int>{0});
  EXPECT_EQ(readAll(next), "next");
  EXPECT_EQ(readAll(target), "local");
  EXPECT_EQ(dirs.localCount(), 2u);
  EXPECT_FALSE(log.contains("Received file part.txt"));
}

TEST_F(KxClientFileListerTest, MultiPacketListingWithTooLargeCountFails)
{
  serve();
  server.onRequest(
      "getDirListingMultiplePackets",
      [&](const RobotServer::Request &r, Bytes &)
      {
        std::string dir = BodyReader(r.body).str();
        // 500 entries announced, one present.
        server.sendFrame(
            r.connection, r.command,
            BodyWriter().u16(0).str(dir).u16(500).u8(2).str("a.map").u32(0).u32(0).u32(0));
        server.sendFrame(r.connection, r.command, Bytes());
        return false;
      });
  start();
  KxClientFileLister lister(&client);
  Codes codes;
  lister.addUpdateCallback(&codes.functor, 2);
  lister.changeToTopDir();
  ASSERT_TRUE(codes.waitCount(1));
  EXPECT_EQ(codes.get()[0], KxClientFileToClient::BAD_REPLY);
  EXPECT_TRUE(lister.getFiles().empty());
  EXPECT_TRUE(log.contains("Entry count 500 does not match the reply"));
}

TEST_F(KxClientFileFromClientTest, InterleavedPutStopsOnAFinalCodeInsteadOfAnAcknowledgement)
{
  serve();
  writeAll(dirs.local / "up.bin", std::string(60000, 'u'));
  // Another user is uploading the same file: 7 comes where 10 was awaited.
  server.onRequest("putFileInterleaved",
                   [&](const RobotServer::Request &r, Bytes &reply)
                   {
                     BodyReader in(r.body);
                     uint16_t code = in.u16();
                     if (code != 0)
                       return false;
                     reply = BodyWriter().u16(7).str(in.str());
                     return true;
                   });
  start();
  KxClientFileFromClient putter(&client);
  Codes codes;
  putter.addUpdateCallback(&codes.functor, 2);
  EXPECT_FALSE(putter.putFileToDirectory("", "up.bin", (dirs.local / "up.bin").c_str(),
                                         KxClientFileFromClient::SPEED_SLOW));
  ASSERT_TRUE(codes.waitCount(1));
  EXPECT_EQ(codes.get(), std::vector<int>{7});
  EXPECT_FALSE(putter.isWaitingForFile());
  EXPECT_TRUE(log.contains("Put was cancelled or failed."));
  auto sent =
      server.received(server.loggedInConnections().back(), server.commandOf("putFileInterleaved"));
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
TEST_F(KxClientFileListerTest, FailedMultiPacketListingIsNotFollowedBySuccess)
{
  serve();
  std::atomic<int> requests{0};
  server.addData("ping");
  server.onRequest("ping",
                   [](const RobotServer::Request &, Bytes &reply)
                   {
                     reply = BodyWriter().u16(1);
                     return true;
                   });
  server.onRequest(
      "getDirListingMultiplePackets",
      [&](const RobotServer::Request &r, Bytes &)
      {
        std::string dir = BodyReader(r.body).str();
        if (requests++ == 0)
        {
          // Announces 500 entries with one present, then a good packet, then the end.
          server.sendFrame(
              r.connection, r.command,
              BodyWriter().u16(0).str(dir).u16(500).u8(2).str("a.map").u32(0).u32(0).u32(0));
          server.sendFrame(
              r.connection, r.command,
              BodyWriter().u16(0).str(dir).u16(1).u8(2).str("partial.map").u32(0).u32(0).u32(0));
        }
        else
        {
          server.sendFrame(
              r.connection, r.command,
              BodyWriter().u16(0).str(dir).u16(1).u8(2).str("whole.map").u32(0).u32(0).u32(0));
        }
        server.sendFrame(r.connection, r.command, Bytes());
        return false;
      });
  start();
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

// A listing that never ends fails once it passes the bound on its entries
// or on its name text, and keeps nothing of what it gathered.
TEST_F(KxClientFileListerTest, EndlessListingFailsPastItsBound)
{
  struct Case
  {
    const char *what;
    int perPacket;
    size_t entries, nameLength;
  } cases[] = {
      {"many short names", 1000, 2 * KxClientFileLister::MAX_LISTING_ENTRIES, 0},
      {"long names", 1, 2 * KxClientFileLister::MAX_LISTING_NAME_BYTES / 30000, 30000},
  };
  // The lists being gathered, seen from inside.
  class Lister : public KxClientFileLister
  {
  public:
    using KxClientFileLister::KxClientFileLister;
    size_t pending()
    {
      std::lock_guard<KxMutex> guard(myDataMutex);
      return myPendingDirectories.size() + myPendingFiles.size();
    }
  };
  writeAll(dirs.robot / "a.txt", "aa");
  serve();
  server.addData("ping");
  server.onRequest("ping",
                   [](const RobotServer::Request &, Bytes &reply)
                   {
                     reply = BodyWriter().u16(1);
                     return true;
                   });
  start();
  Replies pings;
  ASSERT_TRUE(client.addHandler("ping", &pings.functor));
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    log.clear();
    service->setEntriesPerPacket(c.perPacket);
    service->setEndlessListing(c.entries, c.nameLength);
    Lister lister(&client);
    Codes codes;
    lister.addUpdateCallback(&codes.functor, 2);
    lister.changeToTopDir();
    ASSERT_TRUE(codes.waitCount(1));
    EXPECT_EQ(codes.get(), std::vector<int>{KxClientFileToClient::BAD_REPLY});
    EXPECT_TRUE(log.contains("entries or 16777216 bytes of names, refused"));
    // The ping's reply follows every packet of the listing.
    const int before = pings.count;
    ASSERT_TRUE(client.requestOnce("ping", nullptr, true));
    ASSERT_TRUE(fwtest::waitFor([&] { return pings.count > before; }));
    EXPECT_EQ(lister.pending(), 0u);
    EXPECT_TRUE(lister.getFiles().empty());
    EXPECT_EQ(codes.get().size(), 1u);
    lister.remUpdateCallback(&codes.functor);
  }
  client.remHandler("ping", &pings.functor);
}

// Names and paths longer than any fixed buffer the clients once read them
// into arrive whole, in both listing layouts; a reply for a longer
// directory is not taken for the one awaited.
TEST_F(KxClientFileListerTest, LongNamesArriveWholeInBothLayouts)
{
  const std::string longFile = std::string(3000, 'f') + ".map";
  const std::string longDir = std::string(3000, 'd');
  const std::string awaited(KxClientFileLister::DIR_LENGTH - 1, 'w');
  for (const std::string layout : {"getDirListing", "getDirListingMultiplePackets"})
  {
    SCOPED_TRACE(layout);
    const bool multi = layout == "getDirListingMultiplePackets";
    RobotServer robot;
    robot.addData(layout);
    robot.onRequest(layout,
                    [&](const RobotServer::Request &r, Bytes &reply)
                    {
                      std::string dir = BodyReader(r.body).str();
                      if (!dir.empty())
                        dir += "-and-more"; // another directory whose start is the one asked for
                      if (!multi)
                      {
                        reply = BodyWriter()
                                    .u16(0)
                                    .str(dir)
                                    .u16(1)
                                    .str(longDir)
                                    .u32(1)
                                    .u32(2)
                                    .u32(3)
                                    .u16(1)
                                    .str(longFile)
                                    .u32(4)
                                    .u32(5)
                                    .u32(6);
                        return true;
                      }
                      robot.sendFrame(r.connection, r.command,
                                      BodyWriter()
                                          .u16(0)
                                          .str(dir)
                                          .u16(2)
                                          .u8(1)
                                          .str(longDir)
                                          .u32(1)
                                          .u32(2)
                                          .u32(3)
                                          .u8(2)
                                          .str(longFile)
                                          .u32(4)
                                          .u32(5)
                                          .u32(6));
                      reply.clear(); // the end of the listing
                      return true;
                    });
    KxClientBase robotClient;
    ASSERT_TRUE(fwtest::startSession(robot, robotClient));
    {
      KxClientFileLister lister(&robotClient);
      Codes codes;
      lister.addUpdateCallback(&codes.functor, 2);
      lister.changeToTopDir();
      ASSERT_TRUE(codes.waitCount(1));
      EXPECT_EQ(codes.get()[0], 0);
      ASSERT_EQ(lister.getDirectories().size(), 1u);
      EXPECT_TRUE(lister.getDirectories().front().getName() == longDir);
      ASSERT_EQ(lister.getFiles().size(), 1u);
      EXPECT_TRUE(lister.getFiles().front().getName() == longFile);
      EXPECT_EQ(lister.getFiles().front().getSize(), 6u);

      lister.changeToAbsoluteDir(awaited.c_str());
      ASSERT_TRUE(codes.waitCount(2));
      EXPECT_EQ(codes.get()[1], -1);
      EXPECT_TRUE(lister.getCurrentDir().empty());
      EXPECT_EQ(lister.getFiles().size(), 1u);
      lister.remUpdateCallback(&codes.functor);
    }
    fwtest::endSession(robot, robotClient);
  }
}

TEST_F(KxClientFileToClientTest, GetOfAPathLongerThanAnyBuffer)
{
  fs::path deep = dirs.robot;
  std::string robotDir;
  for (int i = 0; i < 12; ++i)
  {
    const std::string part(200, static_cast<char>('a' + i));
    deep /= part;
    robotDir += (robotDir.empty() ? "" : "\\") + part;
  }
  const std::string data = randomBytes(5000, 3);
  writeAll(deep / "deep.bin", data);
  serve();
  service->setChunkSize(1000); // room for the long path in every reply
  start();
  KxClientFileToClient getter(&client);
  Codes codes;
  getter.addUpdateCallback(&codes.functor, 2);
  const std::string target = (dirs.local / "deep.bin").string();
  ASSERT_TRUE(getter.getFileFromDirectory(robotDir.c_str(), "deep.bin", target.c_str()));
  ASSERT_TRUE(codes.waitCount(1, 10000));
  EXPECT_EQ(codes.get()[0], 0);
  EXPECT_TRUE(readAll(target) == data);
}

// A cancelled plain put. The robot holds its reading, so that the put's
// packets wait in the sockets and in the connection's queue; the cancel
// takes back what is still unsent, and the abort is the last the robot
// hears of the put.

TEST_F(KxClientFileFromClientTest, ACancelTakesBackWhatIsUnsentAndNothingOfThePutFollowsItsAbort)
{
  serve({"putFile"});
  server.addData("filler");
  start();
  const int connection = server.loggedInConnections().back();
  const size_t chunk = KxClientFileFromClient::CHUNK_SIZE;
  struct Case
  {
    const char *name;
    /// Whether other packets fill the sockets before the put.
    bool isFilled;
    /// At least this many of the put's packets are taken back.
    int dropped;
  } cases[] = {
      // The put waits for room in the queue: its end is not queued yet.
      {"chunks queued", false, KxClientFileFromClient::MAX_QUEUED_PACKETS - 1},
      // The sockets are full before the put: all of it, its end too, is
      // queued and unsent when putFileToDirectory returns.
      {"end queued", true, 2},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    if (c.isFilled)
      server.setReadsHeld(true);
    // More than the sockets hold when the robot reads nothing, taken as
    // the case begins: the receive buffer grew as the robot read the case
    // before.
    const size_t held = server.heldBytesBound(connection);
    const size_t size = c.isFilled ? 1000 : held + 10 * chunk;
    const size_t filler = c.isFilled ? held : 0;
    const std::string name = std::string(c.isFilled ? "end" : "chunks") + ".bin";
    writeAll(dirs.local / name, randomBytes(size, 9));
    const size_t putsBefore = service->puts().size();
    service->setHoldReadsAtPut(!c.isFilled);
    if (c.isFilled)
    {
      for (size_t sent = 0; sent < filler; sent += chunk)
      {
        KxNetPacket filler;
        filler.dataToBuf(std::string(chunk, 'f').data(), static_cast<int>(chunk));
        ASSERT_TRUE(client.requestOnce("filler", &filler, true));
      }
    }
    KxClientFileFromClient putter(&client);
    Codes codes;
    putter.addUpdateCallback(&codes.functor, 2);
    std::atomic<bool> isSending{true};
    std::atomic<bool> result{false};
    std::thread sender(
        [&]
        {
          result = putter.putFileToDirectory("", name.c_str(), (dirs.local / name).c_str(),
                                             KxClientFileFromClient::SPEED_FAST);
          isSending = false;
        });
    // Held: either the put waits on a full queue in front of a full socket,
    // or it has queued it all.
    if (!c.isFilled)
      ASSERT_TRUE(fwtest::waitFor(
          [&]
          {
            return client.getTcpQueuedCount() >= KxClientFileFromClient::MAX_QUEUED_PACKETS &&
                   client.isTcpSocketFull();
          }))
          << "the sockets took the whole file";
    else
      ASSERT_TRUE(fwtest::waitFor([&] { return !isSending; }));
    EXPECT_TRUE(isSending == (!c.isFilled));
    const int before = client.getTcpQueuedCount();
    EXPECT_TRUE(putter.cancelPut());
    // The abort came in place of what was taken back.
    EXPECT_GE(before + 1 - client.getTcpQueuedCount(), c.dropped);
    EXPECT_FALSE(putter.isWaitingForFile());
    server.setReadsHeld(false);
    sender.join();
    EXPECT_EQ(c.isFilled, result.load());
    ASSERT_TRUE(fwtest::waitFor(
        [&]
        {
          auto puts = service->puts();
          return puts.size() > putsBefore && (puts.back().aborted || puts.back().ended);
        }));
    auto put = service->puts().back();
    EXPECT_TRUE(put.aborted);
    EXPECT_FALSE(put.ended) << "the end went before the abort";
    EXPECT_EQ(0, put.afterAbort) << "the put went on after its abort";
    EXPECT_FALSE(fs::exists(dirs.robot / name));
    // Whatever comes after the abort is read, and reported by nobody.
    ASSERT_TRUE(server.waitForReceived(connection, server.commandOf("filler"),
                                       filler / chunk + (filler % chunk != 0)));
    EXPECT_TRUE(codes.get().empty());
  }
}

// A put that the sockets take whole, to a robot that reads nothing after
// its opening: every chunk leaves the connection's queue, but the socket
// cannot send them all. Its end waits in the queue meanwhile, and a cancel
// takes it back.
TEST_F(KxClientFileFromClientTest, ThePutsEndWaitsWhileTheSocketHasChunksToSend)
{
  serve({"putFile"});
  server.setReceiveBufferSize(4096);
  start();
  const int connection = server.loggedInConnections().back();
  // More than reaches the robot while it reads nothing (its receive
  // buffer, which grows only as it reads), less than the socket keeps
  // unsent besides.
  const size_t size = 2 * server.receiveBufferSize(connection) + KxClientBase::TCP_UNSENT_LIMIT / 2;
  writeAll(dirs.local / "up.bin", randomBytes(size, 12));
  service->setHoldReadsAtPut(true);
  KxClientFileFromClient putter(&client);
  Codes codes;
  putter.addUpdateCallback(&codes.functor, 2);
  // It returns once it has queued all of it.
  ASSERT_TRUE(putter.putFileToDirectory("", "up.bin", (dirs.local / "up.bin").c_str(),
                                        KxClientFileFromClient::SPEED_FAST));
  ASSERT_TRUE(fwtest::waitFor([&] { return client.getTcpQueuedCount() <= 1; }));
  EXPECT_EQ(1, client.getTcpQueuedCount()) << "the end was written behind unsent chunks";
  // The robot has read the opening and holds its reads (both under the
  // service's lock): let go before that, its hold would come after.
  ASSERT_TRUE(fwtest::waitFor([&] { return !service->puts().empty(); }));
  EXPECT_TRUE(putter.cancelPut());
  server.setReadsHeld(false);
  ASSERT_TRUE(fwtest::waitFor(
      [&]
      {
        auto puts = service->puts();
        return !puts.empty() && (puts.back().aborted || puts.back().ended);
      }));
  const RobotFileService::PutRecord put = service->puts().back();
  EXPECT_TRUE(put.aborted);
  EXPECT_FALSE(put.ended) << "the robot stored a cancelled file";
  EXPECT_EQ(0, put.afterAbort);
  EXPECT_FALSE(fs::exists(dirs.robot / "up.bin"));
  EXPECT_TRUE(codes.get().empty());
}

TEST_F(KxClientFileFromClientTest, ACancelAfterThePutsEndLeavesTheRobotsReplyToDecide)
{
  serve({"putFile"});
  start();
  const std::string data = randomBytes(3 * KxClientFileFromClient::CHUNK_SIZE + 7, 11);
  writeAll(dirs.local / "up.bin", data);
  // The robot has the end and is still busy with its reply.
  service->setHoldPutResults(true);
  Replies replies;
  ASSERT_TRUE(client.addHandler("putFile", &replies.functor));
  const bool forgets[] = {false, true};
  for (bool isForgetting : forgets)
  {
    SCOPED_TRACE(isForgetting ? "forgetting" : "waiting");
    fs::remove(dirs.robot / "up.bin");
    KxClientFileFromClient putter(&client);
    Codes codes;
    putter.addUpdateCallback(&codes.functor, 2);
    ASSERT_TRUE(putter.putFileToDirectory("", "up.bin", (dirs.local / "up.bin").c_str()));
    ASSERT_TRUE(fwtest::waitFor([&] { return service->heldPutResults() == 1; }));
    const int repliesBefore = replies.count;
    // Past its end the put cannot be stopped: no abort goes.
    EXPECT_EQ(isForgetting, putter.cancelPut(isForgetting));
    EXPECT_EQ(!isForgetting, putter.isWaitingForFile());
    ASSERT_TRUE(service->releasePutResult());
    ASSERT_TRUE(fwtest::waitFor([&] { return replies.count > repliesBefore; }));
    EXPECT_TRUE(readAll(dirs.robot / "up.bin") == data);
    EXPECT_FALSE(service->puts().back().aborted);
    if (isForgetting)
      EXPECT_TRUE(codes.get().empty());
    else
      EXPECT_TRUE(codes.waitCount(1) && codes.get() == std::vector<int>{0});
    EXPECT_FALSE(putter.isWaitingForFile());
  }
  client.remHandler("putFile", &replies.functor);
}

// Cancels racing puts, round after round. Every other round the putting
// thread waits, once the put is claimed, for a cancel from another thread;
// in the others a thread cancels over and over until the put returns, so
// that its cancel lands anywhere from the claim to after the end. The robot
// hears no abort before a put's opening, and every put it heard opened is
// ended or aborted.
TEST_F(KxClientFileFromClientTest, ACancelRacingThePutsStartNeverSendsItsAbortFirst)
{
  serve({"putFile"});
  const uint16_t marker = server.addData("marker");
  start();
  const int connection = server.loggedInConnections().back();
  writeAll(dirs.local / "small.bin", randomBytes(100, 13));
  KxClientFileFromClient putter(&client);
  std::atomic<bool> isClaimed{false};
  std::atomic<bool> isCancelled{false};
  struct Held
  {
    std::atomic<bool> *isClaimed;
    std::atomic<bool> *isCancelled;
    void wait()
    {
      *isClaimed = true;
      EXPECT_TRUE(fwtest::waitFor([&] { return isCancelled->load(); }));
    }
  } held{&isClaimed, &isCancelled};
  KxFunctorC<Held> hook(&held, &Held::wait);
  const int rounds = 400;
  for (int round = 0; round < rounds; round++)
  {
    const bool isHeld = round % 2 == 0;
    putter.setClaimedHook(isHeld ? &hook : nullptr);
    isClaimed = false;
    isCancelled = false;
    const std::string name = "r" + std::to_string(round) + ".bin";
    std::atomic<bool> isPutReturned{false};
    std::thread canceller(
        [&]
        {
          if (isHeld)
          {
            ASSERT_TRUE(fwtest::waitFor([&] { return isClaimed.load(); }));
            EXPECT_TRUE(putter.cancelPut());
            isCancelled = true;
            return;
          }
          // With no put waiting a cancel does nothing: the first one to
          // find it claimed stops it.
          while (!isPutReturned)
            putter.cancelPut();
        });
    const bool isPut = putter.putFileToDirectory(
        "", name.c_str(), (dirs.local / "small.bin").c_str(), KxClientFileFromClient::SPEED_FAST);
    EXPECT_FALSE(isHeld && isPut) << "a put cancelled once claimed went on";
    isPutReturned = true;
    canceller.join();
    // A put whose end went before the cancel waits for the robot's reply.
    ASSERT_TRUE(fwtest::waitFor([&] { return !putter.isWaitingForFile(); }));
    // Everything of the round is read once the marker behind it is.
    ASSERT_TRUE(client.requestOnce("marker", nullptr, true));
    ASSERT_TRUE(server.waitForReceived(connection, marker, size_t(round) + 1));
  }
  putter.setClaimedHook(nullptr);
  EXPECT_EQ(0, service->strayAborts()) << "an abort went before its put's opening";
  int aborted = 0;
  std::vector<std::string> leftOpen;
  for (const RobotFileService::PutRecord &put : service->puts())
  {
    if (!put.ended && !put.aborted)
      leftOpen.push_back(put.path);
    EXPECT_EQ(0, put.afterAbort) << put.path;
    aborted += put.aborted ? 1 : 0;
  }
  EXPECT_TRUE(leftOpen.empty()) << leftOpen.size() << " puts opened and left open, "
                                << leftOpen.front() << " first";
  // The held rounds at least met puts under way.
  EXPECT_GE(aborted, rounds / 2);
}

// Plain puts to a robot that reads 3 MB a second, which the fixture paces
// by its own clock. Once the robot has read a second's worth, the sockets
// hold what they will hold for the rest of the file: a cancel's abort, and
// a quit's abort and end, must reach the robot within the time a quit waits
// for them to go.
class KxClientFileFromClientSlowRobotTiming : public FileTransferTest
{
protected:
  enum
  {
    RATE = 3000000
  };
  void startSlowPut()
  {
    serve({"putFile"});
    // A robot that reports while it takes the file, as robots do: what the
    // client has not read when it closes resets the connection.
    server.addData("status");
    server.onRequest("status",
                     [](const RobotServer::Request &, fwtest::Bytes &reply)
                     {
                       reply = fwtest::BodyWriter().u32(1);
                       return true;
                     });
    start();
    connection = server.loggedInConnections().back();
    ASSERT_TRUE(client.request("status", 20));
    writeAll(dirs.local / "slow.bin", randomBytes(4 * RATE, 14));
    server.setReadRate(RATE);
    sender = std::thread(
        [this]
        {
          putter.putFileToDirectory("", "slow.bin", (dirs.local / "slow.bin").c_str(),
                                    KxClientFileFromClient::SPEED_FAST);
        });
    ASSERT_TRUE(server.waitFor([&] { return server.bytesRead(connection) >= RATE; }));
    startedAt = std::chrono::steady_clock::now();
    readAtStart = server.bytesRead(connection);
  }
  void TearDown() override
  {
    if (sender.joinable())
      sender.join();
    FileTransferTest::TearDown();
  }
  /// The robot's first frame of a command on the connection (code 3 of the
  /// put: its abort); false when there is none.
  bool findFrame(uint16_t command, int code, RobotServer::Received *found)
  {
    for (const RobotServer::Received &r : server.received(connection, command))
    {
      if (code >= 0 && (r.body.size() < 2 || fwtest::BodyReader(r.body).u16() != code))
        continue;
      *found = r;
      return true;
    }
    return false;
  }
  /// What the robot read after the start ahead of the frame is no more than
  /// it reads within the flush bound, and it had it within that bound.
  void expectWithinTheBound(const RobotServer::Received &frame)
  {
    const double bound = KxClientBase::CLOSE_FLUSH_MAX_MSEC / 1000.0;
    EXPECT_LE(frame.offset - readAtStart, size_t(RATE * bound)) << "bytes the robot read before it";
    EXPECT_LE(std::chrono::duration<double>(frame.at - startedAt).count(), bound);
  }
  /// The put ends with its abort, and nothing of it after.
  void expectAborted()
  {
    const std::vector<RobotFileService::PutRecord> puts = service->puts();
    ASSERT_EQ(1u, puts.size());
    EXPECT_TRUE(puts[0].aborted);
    EXPECT_FALSE(puts[0].ended);
    EXPECT_EQ(0, puts[0].afterAbort);
  }

  KxClientFileFromClient putter{&client};
  std::thread sender;
  int connection = 0;
  std::chrono::steady_clock::time_point startedAt;
  size_t readAtStart = 0;
};

TEST_F(KxClientFileFromClientSlowRobotTiming, ACancelsAbortReachesTheRobotWithinTheBound)
{
  ASSERT_NO_FATAL_FAILURE(startSlowPut());
  EXPECT_TRUE(putter.cancelPut());
  const uint16_t put = server.commandOf("putFile");
  RobotServer::Received abort;
  ASSERT_TRUE(server.waitFor([&] { return findFrame(put, 3, &abort); }));
  expectWithinTheBound(abort);
  expectAborted();
}

TEST_F(KxClientFileFromClientSlowRobotTiming, AQuitsAbortAndEndReachTheRobotWithinTheBound)
{
  ASSERT_NO_FATAL_FAILURE(startSlowPut());
  // As the application quits: the put is given up, the connection ends.
  putter.cancelPut(true);
  client.disconnectSoon();
  ASSERT_TRUE(server.waitFor([&] { return !server.isOpen(connection); }));
  RobotServer::Received abort;
  RobotServer::Received end;
  ASSERT_TRUE(findFrame(server.commandOf("putFile"), 3, &abort)) << "the abort never came";
  ASSERT_TRUE(findFrame(1, -1, &end)) << "the connection's end never came";
  expectWithinTheBound(end);
  expectAborted();
}

// A quit during a put to a robot that reads 3 MB a second and reports as it
// reads, with the connection's cycle on its own thread and polled by its
// owner. The robot takes nothing from the put's opening until the client has
// queued the connection's end: the sockets are full, and the reports the
// robot sends as it then reads come to a client that is closing. The robot
// gets the put's abort and then the end, and its connection ends without a
// reset: closed with reports unread, the client's socket would reset it. One
// robot closes at the end; another waits, after the client's end of stream,
// until the client either waits for it or has closed, so that a reset
// cannot miss it.
class KxClientBaseQuitDuringSlowPut : public ::testing::Test
{
protected:
  enum
  {
    RATE = 3000000
  };
  struct Run
  {
    Run(bool isOwnThread, bool isCloseHeld)
        : service(server, dirs.robot.string(), {"putFile"}), isPolling(!isOwnThread)
    {
      server.addData("status");
      // What the sockets hold is read well within the close's bound.
      server.setReceiveBufferSize(64 * 1024);
      server.setReadRate(RATE);
      server.setReportWhileReading("status", 16 * 1024);
      server.setKeepOpenAfterEnd(isCloseHeld);
      server.setCloseHeldAtEndOfStream(isCloseHeld);
      service.setHoldReadsAtPut(true);
    }
    ~Run()
    {
      putter.cancelPut(true);
      server.setReadsHeld(false);
      server.setCloseHeldAtEndOfStream(false);
      if (sender.joinable())
        sender.join();
      isPolling = false;
      if (poller.joinable())
        poller.join();
      client.stopRunning();
      client.disconnect();
      server.stop();
    }
    void startCycle()
    {
      if (!isPolling)
      {
        client.runAsync();
        return;
      }
      poller = std::thread(
          [this]
          {
            std::vector<KxClientBase::WaitSet> sets(1);
            std::vector<char> ready;
            while (isPolling)
            {
              client.loopOnce();
              sets[0] = client.getWaitSet();
              KxClientBase::waitForAny(sets, ready, 1);
            }
          });
    }

    Dirs dirs;
    RobotServer server;
    RobotFileService service;
    KxClientBase client;
    KxClientFileFromClient putter{&client};
    std::atomic<bool> isPolling;
    std::thread poller;
    std::thread sender;
  };

  fwtest::LogCapture log;
};

TEST_F(KxClientBaseQuitDuringSlowPut, TheRobotGetsTheAbortThenTheEndAndNoReset)
{
  struct Case
  {
    const char *name;
    bool isOwnThread;
    bool isCloseHeld;
  } cases[] = {
      {"own thread, robot closes at the end", true, false},
      {"own thread, robot waits for the client", true, true},
      {"polled, robot closes at the end", false, false},
      {"polled, robot waits for the client", false, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    log.clear();
    Run run(c.isOwnThread, c.isCloseHeld);
    RobotServer &server = run.server;
    KxClientBase &client = run.client;
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port(), true,
                                       server.login().user.c_str(),
                                       server.login().password.c_str()));
    const int connection = server.loggedInConnections().back();
    run.startCycle();
    const std::string local = (run.dirs.local / "up.bin").string();
    writeAll(local,
             randomBytes(
                 server.heldBytesBound(connection) + 10 * KxClientFileFromClient::CHUNK_SIZE, 15));
    run.sender = std::thread(
        [&]
        {
          run.putter.putFileToDirectory("", "up.bin", local.c_str(),
                                        KxClientFileFromClient::SPEED_FAST);
        });
    ASSERT_TRUE(fwtest::waitFor(
        [&]
        {
          return client.getTcpQueuedCount() >= KxClientFileFromClient::MAX_QUEUED_PACKETS &&
                 client.isTcpSocketFull();
        }))
        << "the sockets took the whole file";
    // As the application quits: the put is given up, the connection ends.
    run.putter.cancelPut(true);
    client.disconnectSoon();
    ASSERT_TRUE(fwtest::waitFor([&] { return client.isDisconnectSoonStarted(); }));
    server.setReadsHeld(false);
    if (c.isCloseHeld)
    {
      ASSERT_TRUE(server.waitFor(
          [&] { return server.isStreamEnded(connection) || !server.isOpen(connection); }));
      ASSERT_TRUE(fwtest::waitFor(
          [&]
          {
            return client.isWaitingForServerEnd() ||
                   client.getState() == KxClientBase::STATE_NO_CONNECTION;
          }));
      server.setCloseHeldAtEndOfStream(false);
    }
    ASSERT_TRUE(server.waitFor([&] { return !server.isOpen(connection); }));
    EXPECT_TRUE(
        fwtest::waitFor([&] { return client.getState() == KxClientBase::STATE_NO_CONNECTION; }));

    std::vector<uint16_t> frames;
    for (const RobotServer::Received &r : server.received())
      if (r.connection == connection && !r.udp)
        frames.push_back(r.command);
    const uint16_t put = server.commandOf("putFile");
    const std::vector<RobotServer::Received> puts = server.received(connection, put);
    ASSERT_FALSE(puts.empty());
    EXPECT_EQ(3, BodyReader(puts.back().body).u16()) << "the put's last frame is no abort";
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(1, frames.back()) << "the end did not come last";
    EXPECT_EQ(put, frames[frames.size() - 2]) << "the abort did not come just before the end";
    const std::vector<RobotFileService::PutRecord> records = run.service.puts();
    ASSERT_EQ(1u, records.size());
    EXPECT_TRUE(records[0].aborted);
    EXPECT_FALSE(records[0].ended);
    EXPECT_EQ(0, records[0].afterAbort);
    const int error = server.connectionError(connection);
    EXPECT_EQ(0, error) << std::strerror(error);
    EXPECT_FALSE(log.contains("before the server ended the connection"))
        << "the close's bound, not the robot's end, ended the wait";
  }
}
