// A client toolkit's services on its connection: directories, file
// transfers and messages, made when the robot offers them, awaited at
// start-up, and let go of before a connection goes.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQClient/KxQClientDirData.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQGui/KxQApplication.h"
#include "KxQGui/KxQMessageMgr.h"
#include "KxQRobot/KxQFileTransferMgr.h"

#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotPopupService.h"
#include "fwtesting/TestUtil.h"

#include <QFile>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::ToolkitLink;
using kxqtest::waitFor;

namespace
{
class ToolkitServicesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv();
    main.reset(new QWidget);
    KxQApplication::getIt()->setMainWidget(main.get());
    tree.write("logs/today.txt", "contents");
  }
  void TearDown() override
  {
    link.reset();
    main.reset();
    kxqtest::flushEvents();
    kxqtest::resetEnv();
  }

  void start(bool isOffering)
  {
    link.reset(new ToolkitLink({"update"}));
    if (isOffering)
    {
      files.reset(new fwtest::RobotFileService(link->server, tree.dir()));
      files->setDefaultDir("logs");
      popups.reset(new fwtest::RobotPopupService(link->server));
    }
  }

  fwtest::TempDir tree{"fw_services"};
  std::unique_ptr<QWidget> main;
  std::unique_ptr<ToolkitLink> link;
  std::unique_ptr<fwtest::RobotFileService> files;
  std::unique_ptr<fwtest::RobotPopupService> popups;
};

TEST_F(ToolkitServicesTest, ServicesComeWithWhatTheRobotOffers)
{
  start(true);
  KxQClientRobotToolkit *toolkit = link->connect();
  ASSERT_NE(nullptr, toolkit);
  // The directory was awaited: it is listed once the toolkit is ready.
  KxQDirData *dir = toolkit->getDirData();
  ASSERT_NE(nullptr, dir);
  EXPECT_TRUE(dir->isInitialized());
  EXPECT_EQ("logs", dir->path());
  EXPECT_EQ(dir, toolkit->getDirData());
  KxQFileTransferMgr *transfers = toolkit->getFileTransferMgr();
  ASSERT_NE(nullptr, transfers);
  EXPECT_EQ(transfers, toolkit->getFileTransferMgr());
  KxQMessageMgr *messages = toolkit->getMessageMgr();
  ASSERT_NE(nullptr, messages);
  EXPECT_FALSE(messages->isShowImmediately());
  EXPECT_TRUE(messages->hasMessageOfTheDay());

  // A file comes through the toolkit's manager.
  QSignalSpy done(transfers, SIGNAL(transferComplete(int, int)));
  const std::string local = tree.file("copy.txt");
  transfers->getFile("logs/today.txt", QString::fromStdString(local));
  ASSERT_TRUE(waitFor([&] { return done.count() == 1; }));
  EXPECT_EQ(0, done[0].at(1).toInt());
  EXPECT_EQ("contents", fwtest::readAll(local));
}

TEST_F(ToolkitServicesTest, ARobotWithoutThemHasNone)
{
  start(false);
  KxQClientRobotToolkit *toolkit = link->connect();
  ASSERT_NE(nullptr, toolkit);
  EXPECT_EQ(nullptr, toolkit->getDirData());
  EXPECT_EQ(nullptr, toolkit->getFileTransferMgr());
  EXPECT_EQ(nullptr, toolkit->getMessageMgr());
  EXPECT_EQ(nullptr, toolkit->getSubRobotListData());
}

TEST_F(ToolkitServicesTest, ANewConnectionGetsServicesOfItsOwn)
{
  start(true);
  KxQClientRobotToolkit *toolkit = link->connect();
  ASSERT_NE(nullptr, toolkit);
  QPointer<KxQClientDirData> dir = qobject_cast<KxQClientDirData *>(toolkit->getDirData());
  QPointer<KxQFileTransferMgr> transfers = toolkit->getFileTransferMgr();
  QPointer<KxQMessageMgr> messages = toolkit->getMessageMgr();
  ASSERT_FALSE(dir.isNull());

  // The old connection is left before it goes.
  toolkit->cancelConnection();
  EXPECT_EQ(nullptr, dir->clientBase());
  ASSERT_TRUE(waitFor([&] { return transfers.isNull() && messages.isNull(); }));

  toolkit->requestRestart();
  ASSERT_TRUE(link->waitReady());
  EXPECT_EQ(dir.data(), toolkit->getDirData());
  EXPECT_EQ(toolkit->clientBase(), dir->clientBase());
  ASSERT_TRUE(waitFor([&] { return dir->isInitialized(); }));
  KxQFileTransferMgr *again = toolkit->getFileTransferMgr();
  ASSERT_NE(nullptr, again);
  QSignalSpy done(again, SIGNAL(transferComplete(int, int)));
  again->deleteFile("logs/today.txt");
  ASSERT_TRUE(waitFor([&] { return done.count() == 1; }));
  EXPECT_EQ(0, done[0].at(1).toInt());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(tree.file("logs/today.txt"))));
}
} // namespace
