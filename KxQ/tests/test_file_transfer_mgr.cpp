// The file transfer manager of a robot against the file service of the
// fixture: gets, puts and deletes through loopback, the queue, cancelling,
// status texts and the ids.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientFileTransferMgr.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQCore/KxQEnv.h"
#include "KxQRobot/KxQFileTransferJob.h"

#include "fwtesting/RobotFileService.h"
#include "net/KxClientBase.h"
#include "net/KxClientDeleteFileOnServer.h"
#include "net/KxClientFileFromClient.h"
#include "net/KxClientFileToClient.h"
#include "fwtesting/TestUtil.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using fwtest::randomBytes;
using kxqtest::RobotLink;
using kxqtest::waitFor;

namespace
{
QByteArray transferMd5Of(const std::string &path)
{
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

class FileTransferTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    link.reset(new RobotLink({}));
    files.reset(new fwtest::RobotFileService(link->server, robot.dir()));
    ASSERT_TRUE(link->connect());
    link->serve();
    mgr.reset(new KxQClientFileTransferMgr(1, &link->client));
    log.reset(new QStringList);
    QObject::connect(mgr.get(), &KxQFileTransferMgr::transferPending,
                     [this](int id) { *log << QString("pending %1").arg(id); });
    QObject::connect(mgr.get(), &KxQFileTransferMgr::transferStarted,
                     [this](int id) { *log << QString("started %1").arg(id); });
    QObject::connect(mgr.get(), &KxQFileTransferMgr::transferComplete,
                     [this](int id, int status)
                     {
                       *log << QString("complete %1 %2").arg(id).arg(status);
                       results[id] = status;
                     });
  }
  void TearDown() override
  {
    // The manager leaves the connection before it goes.
    mgr.reset();
    link->halt();
    link.reset();
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  /// Waits for the completion of a transfer; its status.
  int waitDone(int id)
  {
    if (!waitFor([&] { return results.count(id) != 0; }))
      return 9999;
    return results[id];
  }

  /// A put that stays under way: the robot holds its acknowledgements.
  int stuckPut()
  {
    files->setHoldAcks(true);
    const std::string source = local.write("stuck.bin", randomBytes(100000, 3));
    const int id = mgr->putFile(QString::fromStdString(source), "stuck.bin");
    EXPECT_TRUE(waitFor([&] { return files->pendingAcks() > 0; }));
    return id;
  }

  fwtest::TempDir robot{"fw_transfer_robot"};
  fwtest::TempDir local{"fw_transfer_local"};
  std::unique_ptr<RobotLink> link;
  std::unique_ptr<fwtest::RobotFileService> files;
  std::unique_ptr<KxQClientFileTransferMgr> mgr;
  std::unique_ptr<QStringList> log;
  std::map<int, int> results;
};

TEST_F(FileTransferTest, AMegabyteGoesBothWaysUnchanged)
{
  EXPECT_TRUE(mgr->isTransferTypeAvailable(KxQFileTransferJob::GET_FILE));
  EXPECT_TRUE(mgr->isTransferTypeAvailable(KxQFileTransferJob::PUT_FILE));
  EXPECT_TRUE(mgr->isTransferTypeAvailable(KxQFileTransferJob::DELETE_FILE));
  const std::string onRobot = robot.write("logs/data.bin", randomBytes(1 << 20, 1));
  const std::string got = local.file("got.bin");
  const int getId = mgr->getFile("logs/data.bin", QString::fromStdString(got));
  ASSERT_EQ(0, waitDone(getId));
  EXPECT_EQ(transferMd5Of(onRobot), transferMd5Of(got));
  EXPECT_EQ(KxQFileTransferJob::SUCCEEDED, mgr->findRequest(getId)->state());

  const std::string source = local.write("src.bin", randomBytes(1 << 20, 2));
  robot.write("up/keep", "");
  const int putId = mgr->putFile(QString::fromStdString(source), "up/src.bin");
  ASSERT_EQ(0, waitDone(putId));
  EXPECT_EQ(transferMd5Of(source), transferMd5Of(robot.file("up/src.bin")));

  const int deleteId = mgr->deleteFile("up/src.bin");
  ASSERT_EQ(0, waitDone(deleteId));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(robot.file("up/src.bin"))));
  EXPECT_EQ(QList<int>({getId, putId, deleteId}), mgr->transferIds());
  EXPECT_EQ("", mgr->errorText(getId, 0));
}

TEST_F(FileTransferTest, RequestsTakeConsecutiveIdsAndRunOneAfterAnother)
{
  robot.write("a.txt", "a");
  const int first = mgr->getFile("a.txt", QString::fromStdString(local.file("1")));
  const int second = mgr->getFile("a.txt", QString::fromStdString(local.file("2")));
  const int third = mgr->getFile("a.txt", QString::fromStdString(local.file("3")));
  EXPECT_EQ(first + 1, second);
  EXPECT_EQ(second + 1, third);
  // All three are pending at once.
  EXPECT_EQ(QStringList({QString("pending %1").arg(first), QString("pending %1").arg(second),
                         QString("pending %1").arg(third)}),
            *log);
  ASSERT_EQ(0, waitDone(third));
  ASSERT_EQ(0, waitDone(first));
  ASSERT_EQ(0, waitDone(second));
  QStringList expected = log->mid(0, 3);
  for (int id : {first, second, third})
    expected << QString("started %1").arg(id) << QString("complete %1 0").arg(id);
  EXPECT_EQ(expected, *log);
  EXPECT_FALSE(mgr->isTransferInProgress());
  EXPECT_FALSE(mgr->hasPendingTransfers());
}

TEST_F(FileTransferTest, FailuresCarryTheirStatusAndText)
{
  // A put whose local file is missing never starts.
  const QString missing = QString::fromStdString(local.file("missing.bin"));
  const int putMissing = mgr->putFile(missing, "x.bin");
  EXPECT_EQ(KxQFileTransferMgr::LOCAL_FILE_UNREADABLE, waitDone(putMissing));
  EXPECT_EQ(QString("Error reading file %1.").arg(missing),
            mgr->errorText(putMissing, KxQFileTransferMgr::LOCAL_FILE_UNREADABLE));
  EXPECT_EQ(KxQFileTransferJob::FAILED, mgr->findRequest(putMissing)->state());
  EXPECT_EQ(KxQFileTransferMgr::LOCAL_FILE_UNREADABLE, mgr->findRequest(putMissing)->errorCode());

  // The robot refuses a put with status 1.
  files->setPutResult(1);
  const std::string source = local.write("s.bin", "data");
  const int refused = mgr->putFile(QString::fromStdString(source), "dir/s.bin");
  ASSERT_EQ(1, waitDone(refused));
  EXPECT_EQ("A file is currently being downloaded.", mgr->errorText(refused, 1));

  // A get of a file the robot does not have.
  const int absent = mgr->getFile("dir/none.txt", QString::fromStdString(local.file("n")));
  ASSERT_EQ(2, waitDone(absent));

  struct Case
  {
    int id;
    int status;
    QString text;
  };
  const Case cases[] = {
      {absent, 1, "Access to folder dir/ is not allowed on robot Robot1."},
      {absent, 2, "File dir/none.txt does not exist on\nrobot Robot1."},
      {absent, -1, "An internal error occurred (directory does not match)."},
      {absent, -2, QString("Error writing file %1").arg(QString::fromStdString(local.file("n")))},
      {absent, 7, ""},
      {absent, KxQFileTransferMgr::CANCELLED, ""},
      {refused, 2, "Access to folder dir/ is not allowed on robot Robot1."},
      {refused, 9, "The file dir/s.bin does not exist\non robot Robot1."},
      {refused, -1, ""},
      {refused, KxQFileTransferMgr::NOT_STARTED,
       "An internal scheduling error occurred.\nPlease try again in a few minutes."},
      {refused, 0, ""}};
  for (const Case &c : cases)
    EXPECT_EQ(c.text, mgr->errorText(c.id, c.status)) << c.id << " " << c.status;
}

// A robot that goes quiet, or sends what cannot be read: the job ends with
// the file client's code and a text that says what the robot did. The
// clients wait 200 ms here; the text gives the application's time-out.
TEST_F(FileTransferTest, ARobotThatAnswersNothingOrGarbleEndsTheJobSayingSo)
{
  robot.write("a.txt", "abc");
  const QString source = QString::fromStdString(local.write("up.bin", "data"));
  const QString got = QString::fromStdString(local.file("got.txt"));
  mgr->setTimeoutMsec(200);
  const QString silent = "Robot Robot1 sent nothing for 31 s.";
  struct Case
  {
    const char *what;
    std::function<void(fwtest::RobotFileService &, bool)> robotDoes;
    std::function<int()> start;
    int status;
    QString text;
  };
  const Case cases[] = {
      {"a get never answered", [](fwtest::RobotFileService &f, bool on) { f.setHoldGets(on); },
       [&] { return mgr->getFile("a.txt", got); }, KxClientFileToClient::TIMED_OUT, silent},
      {"a put's end never answered",
       [](fwtest::RobotFileService &f, bool on) { f.setHoldPutResults(on); },
       [&] { return mgr->putFile(source, "up.bin"); }, KxClientFileFromClient::TIMED_OUT, silent},
      {"a delete never answered", [](fwtest::RobotFileService &f, bool on) { f.setSilent(on); },
       [&] { return mgr->deleteFile("a.txt"); }, KxClientDeleteFileOnServer::TIMED_OUT, silent},
      {"a chunk longer than its reply",
       [](fwtest::RobotFileService &f, bool on) { f.setAnnouncedLengthOverride(on ? 20000 : 0); },
       [&] { return mgr->getFile("a.txt", got); }, KxClientFileToClient::BAD_REPLY,
       "Robot Robot1 sent a malformed reply."}};
  for (const Case &c : cases)
  {
    c.robotDoes(*files, true);
    const int id = c.start();
    EXPECT_EQ(c.status, waitDone(id)) << c.what;
    EXPECT_EQ(KxQFileTransferJob::FAILED, mgr->findRequest(id)->state()) << c.what;
    EXPECT_EQ(c.text.toStdString(), mgr->errorText(id, c.status).toStdString()) << c.what;
    c.robotDoes(*files, false);
  }
  EXPECT_FALSE(QFile::exists(got)) << "nothing of a failed get is kept";
}

TEST_F(FileTransferTest, CancelAllEndsTheRunningAndEveryQueuedJob)
{
  mgr->cancelCurrent();
  EXPECT_TRUE(log->isEmpty());

  const int running = stuckPut();
  robot.write("a.txt", "a");
  const int queued1 = mgr->getFile("a.txt", QString::fromStdString(local.file("1")));
  const int queued2 = mgr->deleteFile("a.txt");
  EXPECT_EQ(2, mgr->pendingTransferCount());
  mgr->cancelAll();
  for (int id : {running, queued1, queued2})
  {
    EXPECT_EQ(KxQFileTransferMgr::CANCELLED, waitDone(id)) << id;
    EXPECT_EQ(KxQFileTransferJob::CANCELLED, mgr->findRequest(id)->state()) << id;
    EXPECT_EQ("", mgr->errorText(id, KxQFileTransferMgr::CANCELLED));
  }
  // The put stopped on the robot too; the queued delete never ran.
  ASSERT_TRUE(waitFor([&] { return !files->puts().empty() && files->puts().back().aborted; }));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(robot.file("a.txt"))));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(robot.file("stuck.bin"))));

  // The manager takes new work afterwards.
  files->setHoldAcks(false);
  const int next = mgr->deleteFile("a.txt");
  EXPECT_EQ(0, waitDone(next));
}

TEST_F(FileTransferTest, CancelRequestEndsThatJobAloneWhetherItWaitsOrRuns)
{
  const int running = stuckPut();
  robot.write("a.txt", "a");
  const int waiting = mgr->getFile("a.txt", QString::fromStdString(local.file("1")));
  const int after = mgr->getFile("a.txt", QString::fromStdString(local.file("2")));

  // A waiting one leaves the queue; the running one and the rest go on.
  mgr->cancelRequest(waiting);
  EXPECT_EQ(KxQFileTransferMgr::CANCELLED, waitDone(waiting));
  EXPECT_EQ(KxQFileTransferJob::STARTED, mgr->findRequest(running)->state());
  EXPECT_EQ(1, mgr->pendingTransferCount());

  // The running one stops on the robot; the next then runs.
  mgr->cancelRequest(running);
  EXPECT_EQ(KxQFileTransferMgr::CANCELLED, waitDone(running));
  ASSERT_TRUE(waitFor([&] { return !files->puts().empty() && files->puts().back().aborted; }));
  files->setHoldAcks(false);
  EXPECT_EQ(0, waitDone(after));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(local.file("2"))));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(local.file("1"))));

  // Ended or unknown: nothing changes, nothing more is said.
  const int said = log->size();
  mgr->cancelRequest(after);
  mgr->cancelRequest(after + 100);
  kxqtest::flushEvents();
  EXPECT_EQ(KxQFileTransferJob::SUCCEEDED, mgr->findRequest(after)->state());
  EXPECT_EQ(said, log->size());
  EXPECT_EQ(1, log->filter(QString("complete %1 ").arg(waiting)).size());
  EXPECT_EQ(1, log->filter(QString("complete %1 ").arg(running)).size());
}

TEST_F(FileTransferTest, TheCompletionOfACancelledJobDoesNotEndItsSuccessor)
{
  const int running = stuckPut();
  robot.write("big.bin", randomBytes(1 << 20, 4));
  const int second = mgr->getFile("big.bin", QString::fromStdString(local.file("2")));
  const int third = mgr->getFile("big.bin", QString::fromStdString(local.file("3")));
  mgr->cancelCurrent();
  // The second starts while the first one's completion still waits for the
  // GUI thread.
  ASSERT_TRUE(fwtest::waitFor(
      [&]
      {
        return mgr->isTransferInProgress() &&
               mgr->findRequest(second)->state() == KxQFileTransferJob::STARTED;
      }));
  EXPECT_EQ(KxQFileTransferMgr::CANCELLED, waitDone(running));
  EXPECT_EQ(0, waitDone(second));
  EXPECT_EQ(0, waitDone(third));
  const int secondDone = log->indexOf(QString("complete %1 0").arg(second));
  const int thirdStarted = log->indexOf(QString("started %1").arg(third));
  EXPECT_LT(secondDone, thirdStarted);
  EXPECT_EQ(1, log->filter(QString("complete %1 ").arg(running)).size());
}

TEST_F(FileTransferTest, TheLateEndOfATransferGivenUpEndsNoOther)
{
  // A client's end that its transfer, cancelled or stopped meanwhile, no
  // longer waits for (it comes from the network thread).
  kxqtest::MessageCapture capture;
  mgr->handleFileReceived(0);
  mgr->handleFileSent(0);
  mgr->handleFileDeleted(0);
  const int running = stuckPut();
  // Of another kind, or of an earlier put while this one is under way.
  mgr->handleFileReceived(0);
  mgr->handleFileDeleted(0);
  mgr->handleFileSent(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(0u, results.count(running));
  EXPECT_EQ(KxQFileTransferJob::STARTED, mgr->findRequest(running)->state());
  EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT")))
      << capture.messages.join('\n').toStdString();
  mgr->cancelCurrent();
  EXPECT_EQ(KxQFileTransferMgr::CANCELLED, waitDone(running));
}

TEST_F(FileTransferTest, IdsComeRoundPastTheOnesStillInUse)
{
  robot.write("a.txt", "a");
  // 1 stays under way while the counter comes round.
  KxQFileTransferJob::setNextId(1);
  const int running = stuckPut();
  struct Case
  {
    int nextId;
    int expected;
  };
  // The last: 999999, 1, 2 and 3 are all queued or under way.
  const Case cases[] = {{999998, 999998}, {-1, 999999}, {-1, 2}, {-1, 3}, {999999, 4}};
  std::vector<int> ids;
  for (const Case &c : cases)
  {
    if (c.nextId > 0)
      KxQFileTransferJob::setNextId(c.nextId);
    ids.push_back(mgr->getFile("a.txt", QString::fromStdString(local.file("x"))));
    EXPECT_EQ(c.expected, ids.back()) << c.nextId;
  }
  EXPECT_EQ(1, running);
  EXPECT_EQ(KxQFileTransferJob::PUT_FILE, mgr->findRequest(1)->kind());

  // Once 1 is done, a new job of that id takes the place of the old one.
  mgr->cancelCurrent();
  files->setHoldAcks(false);
  for (int id : ids)
    waitDone(id);
  EXPECT_EQ(KxQFileTransferMgr::CANCELLED, results[1]);
  results.erase(1);
  KxQFileTransferJob::setNextId(1);
  EXPECT_EQ(1, mgr->deleteFile("a.txt"));
  EXPECT_EQ(KxQFileTransferJob::DELETE_FILE, mgr->findRequest(1)->kind());
  EXPECT_EQ(0, waitDone(1));
}

// A quit while a file goes up: the environment's shutdown ends the upload
// on the robot with the protocol's abort, before the connection's end.
TEST(FileTransferShutdown, AnUploadUnderWayWhenTheApplicationQuitsIsAbortedOnTheRobot)
{
  kxqtest::resetEnv();
  fwtest::TempDir robot{"fw_transfer_quit_robot"};
  fwtest::TempDir local{"fw_transfer_quit_local"};
  kxqtest::ToolkitLink link({"update"});
  fwtest::RobotFileService files(link.server, robot.dir());
  files.setHoldAcks(true);
  KxQClientRobotToolkit *toolkit = link.connect();
  ASSERT_NE(nullptr, toolkit);
  const int connection = link.connection();
  KxQFileTransferMgr *mgr = toolkit->getFileTransferMgr();
  ASSERT_NE(nullptr, mgr);
  const std::string source = local.write("up.bin", randomBytes(200000, 5));
  mgr->putFile(QString::fromStdString(source), "up.bin");
  ASSERT_TRUE(waitFor([&] { return files.pendingAcks() > 0; }));

  KxQEnv *env = KxQEnv::getIt();
  QSignalSpy completeSpy(env, SIGNAL(shutdownComplete()));
  env->shutdown();
  ASSERT_TRUE(waitFor([&] { return completeSpy.count() == 1; }, 10000));
  ASSERT_EQ(1u, files.puts().size());
  EXPECT_TRUE(files.puts()[0].aborted) << "the upload was cut without a word";
  EXPECT_FALSE(files.puts()[0].ended);
  EXPECT_EQ(1u, link.server.received(connection, 1).size()) << "the end frame";
  EXPECT_FALSE(QFile::exists(QString::fromStdString(robot.file("up.bin"))));
  kxqtest::resetEnv();
}

// The same with a robot that takes only plain puts and is slow to read: the
// upload's chunks fill the sockets and the connection's queue. The abort and
// the connection's end go before its close, behind no chunk of the queue.
TEST(FileTransferShutdown, APlainUploadUnderWayWhenTheApplicationQuitsIsAbortedBeforeTheClose)
{
  kxqtest::resetEnv();
  fwtest::TempDir robot{"fw_transfer_quit_robot"};
  fwtest::TempDir local{"fw_transfer_quit_local"};
  kxqtest::ToolkitLink link({"update"});
  fwtest::RobotFileService files(link.server, robot.dir(), {"putFile"});
  files.setHoldReadsAtPut(true);
  QPointer<KxQClientRobotToolkit> toolkit = link.connect();
  ASSERT_FALSE(toolkit.isNull());
  const int connection = link.connection();
  KxClientBase *client = toolkit->clientBase();
  ASSERT_NE(nullptr, client);
  const size_t size =
      link.server.heldBytesBound(connection) + 10 * KxClientFileFromClient::CHUNK_SIZE;
  const std::string source = local.write("up.bin", randomBytes(size, 5));
  toolkit->getFileTransferMgr()->putFile(QString::fromStdString(source), "up.bin");
  ASSERT_TRUE(fwtest::waitFor(
      [&]
      {
        return client->getTcpQueuedCount() >= KxClientFileFromClient::MAX_QUEUED_PACKETS &&
               client->isTcpSocketFull();
      }))
      << "the sockets took the whole file";

  KxQEnv *env = KxQEnv::getIt();
  QSignalSpy completeSpy(env, SIGNAL(shutdownComplete()));
  env->shutdown();
  // The robot reads again once the connection has begun to end, the sockets
  // still full: what the close does not wait for is lost.
  ASSERT_TRUE(waitFor(
      [&]
      {
        return toolkit.isNull() || toolkit->clientBase() == nullptr ||
               client->isDisconnectSoonStarted();
      },
      10000));
  link.server.setReadsHeld(false);
  ASSERT_TRUE(waitFor([&] { return completeSpy.count() == 1; }, 10000));
  // The robot reads what its socket took before it sees the connection end.
  ASSERT_TRUE(link.server.waitFor([&] { return !link.server.isOpen(connection); }));
  ASSERT_EQ(1u, files.puts().size());
  EXPECT_TRUE(files.puts()[0].aborted) << "the upload was cut without a word";
  EXPECT_FALSE(files.puts()[0].ended);
  EXPECT_EQ(0, files.puts()[0].afterAbort);
  EXPECT_EQ(1u, link.server.received(connection, 1).size()) << "the end frame";
  EXPECT_FALSE(QFile::exists(QString::fromStdString(robot.file("up.bin"))));
  kxqtest::resetEnv();
}
} // namespace
