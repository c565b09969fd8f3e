// The robot dialogs against the robot-server fixture: data store marks and
// the details tables, digital I/O switching, login, the lost robot, the
// start-up save question, the sub-robot choice and the replay transport.
// With FW_SCREENSHOT_DIR set, each dialog is photographed there.

#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECore/FWEDialogUserPrefs.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWERobot/FWECentralDataStoreDialog.h"
#include "FWERobot/FWEDebugReplayDialog.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWERobot/FWERobotDataStoreDialog.h"
#include "FWEWidgets/FWERobotDataStoreMultiTable.h"
#include "FWEWidgets/FWERobotDataStoreUserPrefs.h"
#include "FWERobot/FWERobotDigitalIODialog.h"
#include "FWERobot/FWERobotDigitalIOWidget.h"
#include "FWEWidgets/FWERobotLoginDialog.h"
#include "FWEMap/FWERobotLostStatusDialog.h"
#include "FWERobot/FWERobotStartupStatusDialog.h"
#include "FWERobot/FWESubRobotListDialog.h"
#include "FWEMap/FWEHasMapView.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQClient/KxQClientDataStoreProducer.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQUserNameUserPrefs.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQListBox.h"
#include "KxQGui/KxQLoginInfoBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQDataStoreData.h"
#include "KxQRobot/KxQDebugReplayData.h"
#include "KxQRobot/KxQDigitalOutputData.h"
#include "KxQRobot/KxQRobotServerUserPrefs.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "fwtesting/RobotDataStoreService.h"
#include "fwtesting/RobotDigitalIOService.h"
#include "fwtesting/RobotTaskService.h"
#include "fwtesting/WireCodec.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using fwtest::Bytes;
using fwtest::ConfigParam;
using fwtest::DataStoreGroup;
using fwtest::DataStoreItem;
using fwtest::RobotDataStoreService;
using fwtest::RobotDigitalIOService;
using fwtest::RobotTaskService;
using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
using AppLink = kxqtest::ToolkitLinkOf<FWEClientRobotToolkit>;

/// The text of an item name, as a string request body: zero-terminated.
Bytes textBody(const std::string &text)
{
  Bytes b(text.begin(), text.end());
  b.push_back(0);
  return b;
}

/// The requests of one name the robot received, their bodies in order.
std::vector<Bytes> requestBodies(AppLink &link, const std::string &name)
{
  std::vector<Bytes> bodies;
  for (const auto &frame : link.server.received(link.connection(), link.server.commandOf(name)))
    bodies.push_back(frame.body);
  return bodies;
}

int16_t firstI16(const Bytes &body)
{
  fwtest::BodyReader reader(body);
  return reader.i16();
}

std::vector<DataStoreGroup> storeGroups()
{
  return {{"Counters", "Counters of the robot", "Server"}};
}

std::vector<DataStoreItem> storeItems(const std::string &prefix)
{
  std::vector<DataStoreItem> items;
  for (int i = 1; i <= 5; ++i)
    items.push_back({ConfigParam::Int(prefix + std::to_string(i), i, 0, 100), "Counters"});
  return items;
}

/// Waits until a modal box opens and hands it to act.
void whenBoxOpens(const std::function<void(QMessageBox *)> &act, int *seen = nullptr)
{
  QTimer *timer = kxqtest::armedPoll(qApp);
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout,
                   [timer, act, seen]
                   {
                     auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                     if (box == nullptr)
                     {
                       for (QWidget *w : QApplication::topLevelWidgets())
                         if (qobject_cast<QMessageBox *>(w) != nullptr && w->isVisible())
                           box = qobject_cast<QMessageBox *>(w);
                     }
                     if (box == nullptr)
                       return;
                     timer->stop();
                     timer->deleteLater();
                     if (seen != nullptr)
                       ++*seen;
                     act(box);
                   });
  timer->start();
}

class RobotDialogsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    FWEMainWindow::getIt();
    const QString icons = kxqtest::projectIconFolder();
    if (!icons.isEmpty())
      KxQEnv::getIt()->setIconPath(icons);
  }
  void TearDown() override
  {
    // The server's thread calls the services until the link is gone.
    link.reset();
    store.reset();
    kxqtest::clearToolkits();
    flushEvents();
  }

  FWEMainWindow *mainWindow() { return FWEMainWindow::getIt(); }
  FWERobotDataStoreUserPrefs *marks(int type)
  {
    return qobject_cast<FWERobotDataStoreUserPrefs *>(mainWindow()->userPrefsOfType(type));
  }
  /// Unmarks everything of both marks objects.
  void clearMarks()
  {
    for (int type : {11, 12})
      marks(type)->setShowDataItems(marks(type)->getShowDataItems(), false);
  }

  std::unique_ptr<AppLink> link;
  std::unique_ptr<RobotDataStoreService> store;
};

} // namespace

// --- data store: marks, dialog and tables -------------------------------------

TEST_F(RobotDialogsTest, MarksChangeOnceForAMixedListAndReadTheirSettings)
{
  auto settings = kxqtest::settingsStore();
  settings->remove("MarksTest");
  {
    kxqtest::MessageCapture messages;
    FWERobotDataStoreUserPrefs fresh("MarksTest", true);
    EXPECT_TRUE(fresh.getShowDataItems().isEmpty());
    EXPECT_EQ(1, messages.count("\"ok\""));
  }
  FWERobotDataStoreUserPrefs prefs("MarksTest", false);
  QSignalSpy changed(&prefs, &KxQUserPrefs::prefsChanged);
  EXPECT_TRUE(prefs.setShowDataItem("b", true));
  EXPECT_FALSE(prefs.setShowDataItem("b", true));
  EXPECT_TRUE(prefs.setShowDataItems({"a", "b", "c"}, true));
  EXPECT_EQ(2, changed.count());
  EXPECT_FALSE(prefs.setShowDataItems({"a", "c"}, true));
  EXPECT_EQ(2, changed.count());
  EXPECT_TRUE(prefs.setShowDataItem("c", false));
  prefs.saveState();
  flushEvents();
  FWERobotDataStoreUserPrefs read("MarksTest", true);
  EXPECT_EQ(QStringList({"a", "b"}), read.getShowDataItems());
}

TEST_F(RobotDialogsTest, DataStoreDialogShowsTheTreeAndMarksAMixedSelectionAtOnce)
{
  clearMarks();
  link.reset(new AppLink({"update"}, 1, "R1"));
  store.reset(new RobotDataStoreService(link->server, storeGroups(), storeItems("Item")));
  ASSERT_NE(nullptr, link->connect());
  KxQDataStoreData *data = link->toolkit->getDataStoreData();
  ASSERT_NE(nullptr, data);
  ASSERT_TRUE(waitFor([&] { return data->isInitialized(); }));

  auto *dialog = new FWERobotDataStoreDialog(mainWindow(), true);
  QPointer<FWERobotDataStoreDialog> guard(dialog);
  dialog->setRobotId(1);
  dialog->show();
  flushEvents();
  EXPECT_EQ("Robot Details", dialog->titleLabel()->text());
  EXPECT_TRUE(dialog->windowTitle().endsWith(" - R1"));
  KxQArgTreeView *tree = dialog->treeView();
  ASSERT_NE(nullptr, tree->model());
  ASSERT_EQ(1, tree->model()->rowCount());
  const QModelIndex category = tree->model()->index(0, 0);
  EXPECT_TRUE(tree->isExpanded(category));
  const QModelIndex group = tree->model()->index(0, 0, category);
  ASSERT_EQ(5, tree->model()->rowCount(group));
  tree->expand(group);
  EXPECT_FALSE(tree->isRowHidden(0, group));
  EXPECT_FALSE(dialog->visibleInMapButton()->isEnabled());

  // Items 2 and 4 are marked already: a selection of 1 to 4 offers "Show".
  marks(11)->setShowDataItems({"Item2", "Item4"}, true);
  QSignalSpy changed(marks(11), &KxQUserPrefs::prefsChanged);
  QItemSelectionModel *selection = tree->selectionModel();
  for (int row = 0; row < 4; ++row)
    selection->select(tree->model()->index(row, 0, group),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ("Show in Map", dialog->visibleInMapButton()->text());
  ASSERT_TRUE(dialog->visibleInMapButton()->isEnabled());
  QTest::mouseClick(dialog->visibleInMapButton(), Qt::LeftButton);
  EXPECT_EQ(1, changed.count());
  EXPECT_EQ(QStringList({"Item1", "Item2", "Item3", "Item4"}), marks(11)->getShowDataItems());
  EXPECT_EQ("Hide in Map", dialog->visibleInMapButton()->text());
  flushEvents();
  kxqtest::saveShot(dialog, "data_store_dialog");
  // Marks of the robot dialog are not the central server's.
  EXPECT_TRUE(marks(12)->getShowDataItems().isEmpty());

  // Unmarking all of them through the button.
  QTest::mouseClick(dialog->visibleInMapButton(), Qt::LeftButton);
  EXPECT_TRUE(marks(11)->getShowDataItems().isEmpty());

  // The same robot again changes nothing; closing deletes the dialog.
  dialog->setRobotId(1);
  EXPECT_EQ(1, tree->model()->rowCount());
  dialog->close();
  flushEvents();
  EXPECT_TRUE(guard.isNull());
}

TEST_F(RobotDialogsTest, CentralDataStoreDialogKeepsItsOwnMarks)
{
  clearMarks();
  link.reset(new AppLink({"update"}, 1, "R1"));
  store.reset(new RobotDataStoreService(link->server, storeGroups(), storeItems("Item")));
  ASSERT_NE(nullptr, link->connect());
  // A robot that is no central server leaves the central dialog empty.
  auto *central = new FWECentralDataStoreDialog(mainWindow(), true);
  central->setRobotId(1);
  EXPECT_EQ(KxQEnv::getIt()->appName(), central->windowTitle());
  EXPECT_EQ(nullptr, central->treeView()->model() != nullptr
                         ? central->treeView()->model()->index(0, 0).internalPointer()
                         : nullptr);
  EXPECT_EQ(marks(12), central->dataStoreUserPrefs());
  delete central;
}

namespace
{
/// A toolkit without connection that hands out a data store of the test.
class StoreToolkit : public kxqtest::FakeToolkit
{
public:
  StoreToolkit(int id, const QString &name, KxQDataStoreData *data, bool isCentral, int central)
      : kxqtest::FakeToolkit(id, name, isCentral, central), myData(data), myCentral(central)
  {
  }
  KxQDataStoreData *getDataStoreData() override { return myData; }
  int centralServerId() override { return myCentral; }
  KxQDataStoreData *myData;
  int myCentral;
};

/// A data store filled from the fixture through its own connection.
struct FixtureStore
{
  FixtureStore(const std::string &prefix, int linkId, int dataRobotId)
      : link({}, linkId), myDataRobotId(dataRobotId)
  {
    // The link's own toolkit is the link's to delete.
    KxQEnv::getIt()->clearRobotToolkit(linkId);
    service.reset(new RobotDataStoreService(link.server, storeGroups(), storeItems(prefix)));
  }
  bool start()
  {
    if (!link.connect())
      return false;
    link.serve();
    producer.reset(new KxQClientDataStoreProducer(&link.client));
    data.reset(new KxQDataStoreData(myDataRobotId, producer.get(), "Data Store"));
    producer->startProduction(data.get());
    return waitFor([&] { return data->isInitialized(); });
  }
  ~FixtureStore()
  {
    link.halt();
    if (producer)
      producer->stopProduction();
    data.reset();
    producer.reset();
    flushEvents();
    link.server.stop();
  }
  kxqtest::RobotLink link;
  std::unique_ptr<RobotDataStoreService> service;
  std::unique_ptr<KxQClientDataStoreProducer> producer;
  std::unique_ptr<KxQDataStoreData> data;
  int myDataRobotId;
};

QStringList names(const QList<KxQFlatDataItem> &items)
{
  QStringList result;
  for (const KxQFlatDataItem &item : items)
    result << (item.notCentral ? "" : "C:") + item.text;
  return result;
}
} // namespace

TEST_F(RobotDialogsTest, DetailsTablesDealMarkedItemsInStoreOrder)
{
  clearMarks();
  FixtureStore store("Item", 51, 61);
  ASSERT_TRUE(store.start());
  auto *toolkit = new StoreToolkit(61, "R61", store.data.get(), false, 0);
  KxQRobotToolkit::setIt(toolkit);
  mainWindow()->userPrefs()->setCustomDetailsColumnCount(2);

  FWERobotDataStoreMultiTable tables(nullptr, "Robot");
  tables.resize(600, 200);
  tables.setRobotId(61);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(tables.container(i)->isHidden()) << i;

  marks(11)->setShowDataItems({"Item5", "Item3", "Item1", "Item4", "Item2"}, true);
  EXPECT_EQ(QStringList({"Item1", "Item3", "Item5"}), names(tables.tableItems(0)));
  EXPECT_EQ(QStringList({"Item2", "Item4"}), names(tables.tableItems(1)));
  EXPECT_FALSE(tables.container(0)->isHidden());
  EXPECT_FALSE(tables.container(1)->isHidden());
  EXPECT_TRUE(tables.container(2)->isHidden());
  EXPECT_EQ(3, tables.table(0)->model()->rowCount());
  tables.show();
  flushEvents();
  kxqtest::saveShot(&tables, "details_tables");

  // The context menu hides the clicked row's item.
  KxQArgTreeView *first = tables.table(0);
  const QRect rowRect = first->visualRect(first->model()->index(0, 1));
  std::unique_ptr<QMenu> menu(tables.createContextMenu(first, rowRect.center()));
  ASSERT_NE(nullptr, menu);
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_EQ("Hide Item1 in Map", menu->actions().first()->text());
  menu->actions().first()->trigger();
  EXPECT_FALSE(marks(11)->isShowDataItem("Item1"));

  // A count beyond the four tables, edited in the settings, is kept in range.
  mainWindow()->userPrefs()->setCustomDetailsColumnCount(7);
  EXPECT_EQ(4, tables.columnCountInUse());
  EXPECT_EQ(QStringList({"Item2"}), names(tables.tableItems(0)));
  EXPECT_EQ(QStringList({"Item5"}), names(tables.tableItems(3)));
  mainWindow()->userPrefs()->setCustomDetailsColumnCount(2);
  tables.setRobotId(0);
  clearMarks();
  kxqtest::clearToolkits();
  flushEvents();
}

TEST_F(RobotDialogsTest, DetailsTablesOfASubRobotShowItsAndTheCentralMarksInOneSequence)
{
  clearMarks();
  FixtureStore centralStore("Central", 52, 70);
  FixtureStore robotStore("Item", 53, 71);
  ASSERT_TRUE(centralStore.start());
  ASSERT_TRUE(robotStore.start());
  KxQRobotToolkit::setIt(new StoreToolkit(70, "Hub", centralStore.data.get(), true, 0));
  KxQRobotToolkit::setIt(new StoreToolkit(71, "R71", robotStore.data.get(), false, 70));
  mainWindow()->userPrefs()->setCustomDetailsColumnCount(1);

  FWERobotDataStoreMultiTable tables(nullptr, QString());
  marks(11)->setShowDataItems({"Item2"}, true);
  marks(12)->setShowDataItems({"Central1", "Central3"}, true);
  tables.setRobotId(71);
  EXPECT_EQ(QStringList({"C:Central1", "C:Central3", "Item2"}), names(tables.tableItems(0)));
  EXPECT_EQ(3, tables.table(0)->model()->rowCount());
  mainWindow()->userPrefs()->setCustomDetailsColumnCount(2);
  tables.setRobotId(0);
  clearMarks();
  kxqtest::clearToolkits();
  flushEvents();
}

// --- digital I/O ---------------------------------------------------------------

namespace
{
FWERobotDigitalOutputWidget *outputWidget(FWERobotDigitalIODialog *dialog, int row)
{
  QListView *list = dialog->outputListView();
  if (list->model() == nullptr)
    return nullptr;
  return qobject_cast<FWERobotDigitalOutputWidget *>(
      list->indexWidget(list->model()->index(row, 0)));
}
} // namespace

TEST_F(RobotDialogsTest, DigitalOutputsSwitchOnAClickOfTheirIconAndStayPendingUntilTheUpdate)
{
  link.reset(new AppLink({"update", "stop"}, 1, "R1"));
  RobotDigitalIOService io(link->server, {{"Bumper", true}, {"Door", false}},
                           {{"Lamp", false}, {"Horn", false}, {"Beacon with a long name", true}});
  // The server's thread calls the service until the link is gone.
  auto linkFirst = qScopeGuard([&] { link.reset(); });
  ASSERT_NE(nullptr, link->connect());
  ASSERT_NE(nullptr, link->toolkit->getDigitalOutputData());
  ASSERT_TRUE(waitFor([&] { return link->toolkit->getDigitalOutputData()->rowCount() == 3; }));

  auto *dialog = new FWERobotDigitalIODialog(mainWindow());
  dialog->setRobotId(1);
  dialog->show();
  ASSERT_TRUE(waitFor([&] { return outputWidget(dialog, 2) != nullptr; }));
  flushEvents();
  EXPECT_FALSE(dialog->inputContainer()->isHidden());
  EXPECT_FALSE(dialog->outputContainer()->isHidden());
  FWERobotDigitalOutputWidget *lamp = outputWidget(dialog, 0);
  ASSERT_NE(nullptr, lamp);
  EXPECT_EQ("Lamp", lamp->ioName());
  EXPECT_EQ(int(FWERobotDigitalIOWidget::STATE_OFF), lamp->ioState());
  FWERobotDigitalOutputWidget *beacon = outputWidget(dialog, 2);
  EXPECT_EQ("Beacon with a long name", beacon->nameLabel()->toolTip());
  EXPECT_NE(beacon->ioName(), beacon->nameLabel()->text());
  kxqtest::saveShot(dialog, "digital_io_dialog");

  // Pressed and dragged out of the icon: back to off, nothing sent.
  const QPoint icon = lamp->iconLabel()->geometry().center();
  QTest::mousePress(lamp, Qt::LeftButton, Qt::NoModifier, icon);
  EXPECT_EQ(int(FWERobotDigitalIOWidget::STATE_PENDING), lamp->ioState());
  QMouseEvent move(QEvent::MouseMove, QPointF(lamp->width() + 30, icon.y()), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(lamp, &move);
  EXPECT_EQ(int(FWERobotDigitalIOWidget::STATE_OFF), lamp->ioState());
  QTest::mouseRelease(lamp, Qt::LeftButton, Qt::NoModifier, QPoint(lamp->width() + 30, icon.y()));
  link->commandsUntilStop();
  EXPECT_TRUE(requestBodies(*link, "digitalOutputOn").empty());

  // Pressed and released on the icon: switched on, pending until the update.
  QTest::mousePress(lamp, Qt::LeftButton, Qt::NoModifier, icon);
  QTest::mouseRelease(lamp, Qt::LeftButton, Qt::NoModifier, icon);
  EXPECT_EQ(int(FWERobotDigitalIOWidget::STATE_PENDING), lamp->ioState());
  ASSERT_TRUE(waitFor([&] { return requestBodies(*link, "digitalOutputOn").size() == 1; }));
  EXPECT_EQ(textBody("Lamp"), requestBodies(*link, "digitalOutputOn").front());
  ASSERT_TRUE(waitFor([&] { return lamp->ioState() == FWERobotDigitalIOWidget::STATE_ON; }));

  // Fewer outputs leave no widgets on the rows that went.
  io.setPorts({{"Bumper", true}}, {{"Lamp", true}});
  io.announceRestart(2);
  ASSERT_TRUE(waitFor([&] { return link->toolkit->getDigitalOutputData()->rowCount() == 1; }));
  flushEvents();
  int widgets = 0;
  for (QObject *child : dialog->outputListView()->viewport()->children())
    if (qobject_cast<FWERobotDigitalOutputWidget *>(child) != nullptr)
      ++widgets;
  EXPECT_EQ(1, widgets);
  dialog->close();
  flushEvents();
}

// --- replay --------------------------------------------------------------------

TEST_F(RobotDialogsTest, ReplayTransportSendsItsJumpsAndWaitsForTheReplayToSettle)
{
  link.reset(new AppLink({"update", "stop"}, 1, "R1"));
  RobotTaskService replay(link->server,
                          {"debugReplayMetaData", "debugReplayCurrentState",
                           "debugReplayCurrentTimeSecs", "debugReplayRun", "debugReplayPause",
                           "debugReplaySetTimeSecs", "debugReplayAdjustTimeSecs"});
  auto linkFirst = qScopeGuard([&] { link.reset(); });
  RobotTaskService::Replay r;
  r.duration = 100;
  r.startTime = 1700000000;
  r.texts[0] = "server 6.1";
  r.texts[3] = "10.0.0.9";
  r.texts[5] = "run.log";
  r.state = 3;
  r.seconds = 3;
  replay.setReplay(r);
  ASSERT_NE(nullptr, link->connect());
  KxQDebugReplayData *data = link->toolkit->getDebugReplayData();
  ASSERT_NE(nullptr, data);
  ASSERT_TRUE(
      waitFor([&] { return data->replayDuration() == 100 && data->currentTimeSecs() == 3; }));

  auto *dialog = new FWEDebugReplayDialog(mainWindow());
  dialog->setSettleMs(50, 20);
  dialog->setRobotId(1);
  dialog->show();
  flushEvents();
  EXPECT_EQ("Floorwright Replay", dialog->windowTitle());
  EXPECT_EQ("00:01:40", dialog->labelDebugReplayLength->text());
  EXPECT_EQ("00:00:03", dialog->lineEditReadOnlyCurrentTime->text());
  EXPECT_EQ("5s", dialog->lineEditJump->text());
  EXPECT_EQ("run.log", dialog->labelFileName->text());
  kxqtest::saveShot(dialog, "replay_dialog");

  // Skip back at 3 s: to zero, then wait.
  QTest::mouseClick(dialog->toolButtonSkipBackward, Qt::LeftButton);
  EXPECT_TRUE(dialog->isWaiting());
  EXPECT_FALSE(dialog->toolButtonPlay->isEnabled());
  ASSERT_TRUE(waitFor([&] { return requestBodies(*link, "debugReplaySetTimeSecs").size() == 1; }));
  EXPECT_EQ(0, firstI16(requestBodies(*link, "debugReplaySetTimeSecs").back()));
  ASSERT_TRUE(waitFor([&] { return !dialog->isWaiting(); }));
  EXPECT_TRUE(dialog->toolButtonPlay->isEnabled());

  // -10 typed into the skip field with Return: back 10 s, "10s" shown.
  r.seconds = 50;
  replay.setReplay(r);
  ASSERT_TRUE(waitFor(
      [&] {
        return dialog->lineEditReadOnlyCurrentTime->text() == "00:00:50" && !dialog->isWaiting();
      }));
  QTest::mouseClick(dialog->lineEditJump, Qt::LeftButton);
  EXPECT_EQ(int(FWEDebugReplayDialog::ENTER_EDIT_RELATIVE_JUMP_STATE), dialog->transition());
  dialog->lineEditJump->setText("-10");
  QTest::keyClick(dialog->lineEditJump, Qt::Key_Return);
  ASSERT_TRUE(
      waitFor([&] { return requestBodies(*link, "debugReplayAdjustTimeSecs").size() == 1; }));
  EXPECT_EQ(-10, firstI16(requestBodies(*link, "debugReplayAdjustTimeSecs").back()));
  EXPECT_EQ("10s", dialog->lineEditJump->text());
  ASSERT_TRUE(waitFor([&] { return !dialog->isWaiting(); }));

  // Skip forward past the end: the duration, and the end controls.
  r.seconds = 98;
  replay.setReplay(r);
  ASSERT_TRUE(waitFor(
      [&] {
        return dialog->lineEditReadOnlyCurrentTime->text() == "00:01:38" && !dialog->isWaiting();
      }));
  QTest::mouseClick(dialog->toolButtonSkipForward, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return requestBodies(*link, "debugReplaySetTimeSecs").size() == 2; }));
  EXPECT_EQ(100, firstI16(requestBodies(*link, "debugReplaySetTimeSecs").back()));
  EXPECT_FALSE(dialog->toolButtonSkipForward->isEnabled());
  EXPECT_FALSE(dialog->toolButtonPlay->isEnabled());

  // Escape while editing the time jumps nowhere.
  r.seconds = 20;
  replay.setReplay(r);
  ASSERT_TRUE(waitFor(
      [&] {
        return dialog->lineEditReadOnlyCurrentTime->text() == "00:00:20" && !dialog->isWaiting();
      }));
  QTest::mouseClick(dialog->lineEditReadOnlyCurrentTime, Qt::LeftButton);
  ASSERT_FALSE(dialog->timeEditJumpAbsolute->isHidden());
  dialog->timeEditJumpAbsolute->setTime(QTime(0, 0, 40));
  QTest::keyClick(dialog->timeEditJumpAbsolute, Qt::Key_Escape);
  flushEvents();
  EXPECT_TRUE(dialog->timeEditJumpAbsolute->isHidden());
  link->commandsUntilStop();
  EXPECT_EQ(2u, requestBodies(*link, "debugReplaySetTimeSecs").size());
  dialog->close();
  flushEvents();
}

TEST_F(RobotDialogsTest, ReplayTimesAndSkipToolTips)
{
  FWEDebugReplayDialog dialog;
  struct Case
  {
    int seconds;
    const char *text;
  };
  for (const Case &c :
       {Case{0, "00:00:00"}, Case{3661, "01:01:01"}, Case{86399, "23:59:59"}, Case{86400, ""}})
  {
    QString shown;
    QMetaObject::invokeMethod(&dialog, "formatTimeString", Q_RETURN_ARG(QString, shown),
                              Q_ARG(int, c.seconds));
    EXPECT_EQ(QString(c.text), shown) << c.seconds;
  }
  dialog.lineEditJump->setText("1");
  EXPECT_EQ("Skip forward 1 second", dialog.toolButtonSkipForward->toolTip());
  dialog.lineEditJump->setText("7");
  EXPECT_EQ("Skip backward 7 seconds", dialog.toolButtonSkipBackward->toolTip());
}

// --- robot lost ----------------------------------------------------------------

namespace
{
/// The interaction modes of a map view: switched by name, as the dialog does.
class FakeModeManager : public QObject
{
  Q_OBJECT
public:
  enum ModeType
  {
    NORMAL_MODE = 1,
    LOC_TO_POINT_EXTENDED_MODE = 13
  };
  Q_ENUM(ModeType)
  QSet<int> active;
public slots:
  void activate(ModeType mode, QString) { set(mode, true); }
  void deactivate(ModeType mode, QString) { set(mode, false); }
  bool isActive(int mode) { return active.contains(mode); }
signals:
  void activeChanged(int mode, bool isActive);

public:
  void set(int mode, bool on)
  {
    if (active.contains(mode) == on)
      return;
    if (on)
      active.insert(mode);
    else
      active.remove(mode);
    emit activeChanged(mode, on);
  }
};

class FakeMapViewOwner : public FWEHasMapView
{
public:
  FakeModeManager modes;
  QObject *editableModeManager() override { return &modes; }
  QWidget *mapViewQWidget() override { return nullptr; }
  int selectedRobotId() override { return 0; }
  QString selectedRobotName() override { return QString(); }
  KxQActionsMap *mapActions() override { return nullptr; }
  bool canDraw() override { return false; }
  bool canSelect() override { return false; }
  KxQMapViewWidget *mapViewWidget() override { return nullptr; }
  KxQMapView *mapView() override { return nullptr; }
};
} // namespace

TEST_F(RobotDialogsTest, LostRobotShowsTheDialogFollowsTheScoreAndLocalizesToAPoint)
{
  link.reset(new AppLink({"update", "getLocState", "localizeToPose", "stop"}, 1, "<b>R</b>"));
  ASSERT_NE(nullptr, link->connect());
  KxQRobotStatusData *status = link->toolkit->getRobotStatusData();
  ASSERT_NE(nullptr, status);
  ASSERT_TRUE(
      waitFor([&] { return status->isStatusAvailable(KxQRobotStatusData::LOCALIZATION_STATE); }));

  FakeMapViewOwner owner;
  auto *dialog = new FWERobotLostStatusDialog("Floorwright", 1, &owner, mainWindow());
  QPointer<FWERobotLostStatusDialog> guard(dialog);
  EXPECT_FALSE(dialog->isVisible());
  link->robot.change(
      [](fwtest::SimulatedRobot::State &s)
      {
        s.locState = 2;
        s.locScore = 800;
      });
  ASSERT_TRUE(waitFor([&] { return dialog->isVisible(); }));
  // The robot's name is text, not markup.
  EXPECT_TRUE(dialog->stateLabel()->text().contains("Robot &lt;b&gt;R&lt;/b&gt; is lost."));
  ASSERT_TRUE(
      waitFor([&] { return dialog->locScoreLabel()->text() == "Localization score:  80.00%"; }));
  link->robot.change([](fwtest::SimulatedRobot::State &s) { s.locScore = 50; });
  ASSERT_TRUE(
      waitFor([&] { return dialog->locScoreLabel()->text() == "Localization score:   5.00%"; }));
  kxqtest::saveShot(dialog, "robot_lost_dialog");

  ASSERT_NE(nullptr, dialog->localizeButton());
  dialog->localizeButton()->click();
  EXPECT_TRUE(owner.modes.isActive(13));
  // Leaving the mode in the map unchecks the button and hides the dialog.
  owner.modes.set(13, false);
  EXPECT_FALSE(dialog->localizeButton()->isChecked());
  EXPECT_FALSE(dialog->isVisible());

  // A lost connection closes it.
  dialog->show();
  emit KxQEnv::getIt()->robotConnectionChanged(1, false);
  EXPECT_FALSE(dialog->isVisible());
  delete guard.data();
}

// --- start-up ------------------------------------------------------------------

namespace
{
/// An edit window that only reports its name and whether it is modified.
class ModifiedWindow : public FWEEditWindow
{
public:
  explicit ModifiedWindow(const QString &name)
      : FWEEditWindow(name, nullptr, nullptr, false), myName(name)
  {
  }
  QString editWindowName() override { return myName; }
  bool isModified() override { return true; }
  int remoteTargetType() override { return 0; }
  bool isSearchable() override { return false; }
  QWidget *searchOptions() override { return nullptr; }
  QWidget *searchResults() override { return nullptr; }
  QString myName;
};

/// The file actions' save: records the windows it saved.
class FileActions : public QObject
{
  Q_OBJECT
public:
  QStringList saved;
public slots:
  bool saveEditWindow(FWEEditWindow *w)
  {
    saved << w->editWindowName();
    return true;
  }
};

class StartupDialog : public FWERobotStartupStatusDialog
{
public:
  using FWERobotStartupStatusDialog::FWERobotStartupStatusDialog;
  FileActions actions;
  QList<QPointer<FWEEditWindow>> windows;
  void restart() { restartNow(); }
  void update(int state, int secs) { updateStartupState(state, QString(), secs, robotId()); }
  bool confirm(int id) { return confirmRestartNow(id); }

protected:
  QObject *fileActions() override { return &actions; }
  QList<QPointer<FWEEditWindow>> robotEditWindows(int) override { return windows; }
};
} // namespace

// The main window renumbering a robot renumbers the dialog of that robot
// only.
TEST_F(RobotDialogsTest, StartupDialogFollowsItsRobotRenumbered)
{
  StartupDialog dialog("Floorwright", 71, mainWindow());
  emit mainWindow()->replacingRobotId(70, 72);
  EXPECT_EQ(71, dialog.robotId());
  emit mainWindow()->replacingRobotId(71, 73);
  EXPECT_EQ(73, dialog.robotId());
}

TEST_F(RobotDialogsTest, RestartNowAsksToSaveEachModifiedWindowFirst)
{
  link.reset(new AppLink({"update", "startupGetState", "startupSetRestartDelay", "stop"}, 1, "R1"));
  link->robot.change(
      [](fwtest::SimulatedRobot::State &s)
      {
        s.startupState = 1;
        s.startupSecs = 120;
      });
  ASSERT_NE(nullptr, link->connect());
  StartupDialog dialog("Floorwright", 1, mainWindow());
  ModifiedWindow map1("Map <b>one</b>"), map2("Map two");
  ASSERT_TRUE(waitFor([&] { return dialog.restartButton()->isEnabled(); }));
  kxqtest::saveShot(&dialog, "startup_dialog");

  // No modified window: the restart goes out at once.
  dialog.restart();
  ASSERT_TRUE(waitFor([&] { return requestBodies(*link, "startupSetRestartDelay").size() == 1; }));
  EXPECT_EQ(0, firstI16(requestBodies(*link, "startupSetRestartDelay").back()));

  // Two modified windows: Cancel at the first question sends nothing more.
  dialog.windows = {&map1, &map2};
  int asked = 0;
  QString question;
  whenBoxOpens(
      [&](QMessageBox *box)
      {
        question = box->text();
        box->button(QMessageBox::Cancel)->click();
      },
      &asked);
  dialog.restart();
  EXPECT_EQ(1, asked);
  // The window name is text in the rich-text question.
  EXPECT_TRUE(question.startsWith("Changes have been made to Map &lt;b&gt;one&lt;/b&gt;."))
      << qPrintable(question);

  // Yes, then No: one save, and the restart goes out after the last window.
  whenBoxOpens(
      [&](QMessageBox *box)
      {
        whenBoxOpens([&](QMessageBox *second) { second->button(QMessageBox::No)->click(); },
                     &asked);
        box->button(QMessageBox::Yes)->click();
      });
  dialog.restart();
  EXPECT_EQ(2, asked);
  EXPECT_EQ(QStringList({"Map <b>one</b>"}), dialog.actions.saved);
  ASSERT_TRUE(waitFor([&] { return requestBodies(*link, "startupSetRestartDelay").size() == 2; }));

  // The countdown ends while the question is open: it goes, nothing is sent.
  whenBoxOpens([&](QMessageBox *) { dialog.update(1, 0); });
  dialog.restart();
  EXPECT_EQ(nullptr, dialog.unsavedChangesBox());
  link->commandsUntilStop();
  EXPECT_EQ(2u, requestBodies(*link, "startupSetRestartDelay").size());
}

TEST_F(RobotDialogsTest, TheSaveQuestionWaitsWithoutSpinning)
{
  kxqtest::FakeToolkit *toolkit = new kxqtest::FakeToolkit(5, "R5");
  KxQRobotToolkit::setIt(toolkit);
  StartupDialog dialog("Floorwright", 5, mainWindow());
  ModifiedWindow map("Map");
  dialog.windows = {&map};
  // While the question is open for a fifth of a second, the event loop
  // wakes for the timers only, not in a loop of its own.
  int wakes = 0;
  QMetaObject::Connection counting = QObject::connect(
      QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakes; });
  whenBoxOpens([&](QMessageBox *box)
               { QTimer::singleShot(200, box, [box] { box->button(QMessageBox::No)->click(); }); });
  EXPECT_TRUE(dialog.confirm(5));
  QObject::disconnect(counting);
  EXPECT_LT(wakes, 200);
}

// --- login ---------------------------------------------------------------------

namespace
{
struct LoginFixture
{
  LoginFixture() : link({"update", "stop"}, 1, "R1") {}
  bool start() { return link.server.start(); }
  QString server() const { return QString("127.0.0.1:%1").arg(link.server.port()); }
  FWERobotLoginDialog *makeDialog(QWidget *parent)
  {
    KxQEnv *env = KxQEnv::getIt();
    auto *dialog = new FWERobotLoginDialog(
        "Floorwright - Robot Login", FWERobotLoginDialog::FILE_OPERATIONS_FEATURE, nullptr,
        env->userNameUserPrefs(), env->robotServerUserPrefs(), parent, "loginDlg", false);
    dialog->show();
    dialog->setSelectedRobotServer(server());
    return dialog;
  }
  void enter(FWERobotLoginDialog *dialog, const QString &user, const QString &password)
  {
    dialog->loginBox()->userNameCombo()->setEditText(user);
    dialog->loginBox()->passwordField()->setText(password);
    dialog->loginBox()->serverCombo()->setEditText(server());
  }
  AppLink link;
};

} // namespace

TEST_F(RobotDialogsTest, LoginConnectsChecksTheFeatureAndKeepsTheHistoriesForSuccessOnly)
{
  LoginFixture fixture;
  ASSERT_TRUE(fixture.start());
  KxQEnv *env = KxQEnv::getIt();
  const QString serverBefore = env->robotServerUserPrefs()->getCurrent();
  const QString userBefore = env->userNameUserPrefs()->getCurrent();
  FWERobotLoginDialog *dialog = fixture.makeDialog(mainWindow());
  kxqtest::saveShot(dialog, "login_dialog");

  // A wrong password: the error stays in the status line; no history changes.
  fixture.enter(dialog, "operator", "wrong");
  ASSERT_TRUE(dialog->connectButton()->isEnabled());
  QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return !dialog->isConnecting(); }));
  EXPECT_FALSE(dialog->statusLabel()->text().startsWith("Please enter"));
  EXPECT_FALSE(dialog->statusLabel()->text().trimmed().isEmpty());
  EXPECT_EQ(serverBefore, env->robotServerUserPrefs()->getCurrent());
  EXPECT_EQ(userBefore, env->userNameUserPrefs()->getCurrent());
  for (int id : env->robotIds(false))
    EXPECT_FALSE(KxQRobotToolkit::getIt(id)->isConnected());
  // The initializer keeps a refused toolkit for another try; start afresh.
  kxqtest::clearToolkits();
  flushEvents();

  // The right one: connected, but the robot has no file operations.
  fixture.enter(dialog, "operator", "secret");
  QString told;
  whenBoxOpens(
      [&](QMessageBox *box)
      {
        told = box->text();
        box->buttons().first()->click();
      });
  QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
  EXPECT_TRUE(told.endsWith(" does not support file operations for this user.\n\nPlease "
                            "select another robot server.\n"))
      << qPrintable(told);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->statusLabel()->text().startsWith("Please enter"));
  const int robotId = env->robotIds(false).value(0);
  QPointer<KxQRobotToolkit> first = KxQRobotToolkit::getIt(robotId);
  ASSERT_NE(nullptr, first.data());
  EXPECT_TRUE(first->isConnected());
  EXPECT_EQ(fixture.server(), env->robotServerUserPrefs()->getCurrent());
  EXPECT_EQ("operator", env->userNameUserPrefs()->getCurrent());
  const size_t logins = fixture.link.server.loggedInConnections().size();

  // The same user again: no new connection.
  whenBoxOpens([](QMessageBox *box) { box->buttons().first()->click(); });
  QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
  flushEvents();
  EXPECT_EQ(logins, fixture.link.server.loggedInConnections().size());
  EXPECT_EQ(first.data(), KxQRobotToolkit::getIt(robotId));

  // Another user: the old connection is shut down before the new login.
  fixture.link.server.login().user = "guest";
  fixture.enter(dialog, "guest", "secret");
  whenBoxOpens([](QMessageBox *box) { box->buttons().first()->click(); });
  QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return first.isNull() || first->isShuttingDown(); }));
  ASSERT_TRUE(waitFor(
      [&]
      {
        KxQRobotToolkit *now = KxQRobotToolkit::getIt(env->robotIds(false).value(0));
        auto *client = qobject_cast<KxQClientRobotToolkit *>(now);
        return client != nullptr && client->userInfo().userName() == "guest" &&
               client->isConnected();
      }));
  EXPECT_EQ("guest", env->userNameUserPrefs()->getCurrent());
  delete dialog;
}

TEST_F(RobotDialogsTest, CancelWhileConnectingLeavesNoToolkit)
{
  LoginFixture fixture;
  ASSERT_TRUE(fixture.start());
  KxQEnv *env = KxQEnv::getIt();
  FWERobotLoginDialog *dialog = fixture.makeDialog(mainWindow());
  fixture.enter(dialog, "operator", "secret");
  EXPECT_EQ(nullptr, FWERobotLoginDialog::findConnectingDialog("127.0.0.1"));
  bool wasRegistered = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout,
                   [&]
                   {
                     if (!dialog->isConnecting() || !dialog->isVisible())
                       return;
                     wasRegistered =
                         FWERobotLoginDialog::findConnectingDialog("127.0.0.1") == dialog;
                     poll.stop();
                     QMetaObject::invokeMethod(dialog, "reject");
                   });
  poll.start();
  QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
  EXPECT_TRUE(wasRegistered);
  EXPECT_EQ(QDialog::Rejected, dialog->result());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(nullptr, FWERobotLoginDialog::findConnectingDialog("127.0.0.1"));
  ASSERT_TRUE(waitFor([&] { return env->robotIds(false).isEmpty(); }));
  delete dialog;
}

// --- sub-robots ----------------------------------------------------------------

namespace
{
/// A toolkit without connection that keeps its own map or not.
class SubToolkit : public kxqtest::FakeToolkit
{
public:
  SubToolkit(int id, const QString &name, int central, bool isOwnMap)
      : kxqtest::FakeToolkit(id, name, false, central), myIsOwnMap(isOwnMap)
  {
  }
  bool isManagingOwnMapData() override { return myIsOwnMap; }
  int centralServerId() override { return myParentId; }
  bool myIsOwnMap;
};

/// A central server whose list of robots the test fills.
class CentralToolkit : public kxqtest::FakeToolkit
{
public:
  CentralToolkit(int id, const QString &name) : kxqtest::FakeToolkit(id, name, true, 0)
  {
    list = new KxQSubRobotListData(id, nullptr);
  }
  ~CentralToolkit() override { delete list; }
  KxQSubRobotListData *getSubRobotListData() override { return list; }
  KxQSubRobotListData *list;
};

QStringList listed(FWESubRobotListDialog &dialog)
{
  QStringList names;
  for (int i = 0; i < dialog.listBox()->count(); ++i)
    names << dialog.listBox()->item(i)->text();
  return names;
}
} // namespace

TEST_F(RobotDialogsTest, SubRobotListOffersTheRobotsOnTheCentralMapSorted)
{
  auto *central = new CentralToolkit(20, "Hub");
  KxQRobotToolkit::setIt(central);
  const struct
  {
    int id;
    const char *name;
    bool isOwnMap;
  } robots[] = {{21, "Zeta", false}, {22, "Alpha", false}, {23, "Own", true}};
  for (const auto &r : robots)
  {
    auto *sub = new SubToolkit(r.id, r.name, 20, r.isOwnMap);
    KxQRobotToolkit::setIt(sub);
    central->list->append(KxQRobotServerInfo("127.0.0.1", 7000 + r.id, r.name));
  }
  // From now on robots come and go as the list announces them.
  central->list->setInitialized(true);
  flushEvents();

  FWESubRobotListDialog dialog("Zeta", "/maps/floor.map", 20, "Floorwright", mainWindow());
  dialog.show();
  flushEvents();
  EXPECT_EQ(QStringList({"Alpha", "Zeta"}), listed(dialog));
  EXPECT_EQ("Please select a robot:\n", dialog.messageLabel()->text());
  EXPECT_TRUE(dialog.okButton()->isEnabled());
  kxqtest::saveShot(&dialog, "sub_robot_dialog");

  // A robot joins while the dialog is open: inserted in its place.
  KxQRobotToolkit::setIt(new SubToolkit(24, "Mid", 20, false));
  central->list->append(KxQRobotServerInfo("127.0.0.1", 7024, "Mid"));
  ASSERT_TRUE(waitFor([&] { return dialog.listBox()->count() == 3; }));
  EXPECT_EQ(QStringList({"Alpha", "Mid", "Zeta"}), listed(dialog));

  // The listed robots leave: the message changes and OK goes off.
  for (const char *name : {"Alpha", "Mid", "Zeta"})
    central->list->remove(central->list->robotServerInfo(central->list->findIndex(QString(name))));
  ASSERT_TRUE(waitFor([&] { return dialog.listBox()->count() == 0; }));
  EXPECT_EQ(QString("None of the connected robots are using %1's map (floor.map).\n\nPlease "
                    "connect a robot and then try again.")
                .arg(central->robotDisplayName(true)),
            dialog.messageLabel()->text());
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  dialog.close();
}

TEST_F(RobotDialogsTest, SubRobotListNamesAreTextAndARobotWithAToolkitClosesTheDialog)
{
  auto *central = new CentralToolkit(30, "<i>Hub</i>");
  KxQRobotToolkit::setIt(central);
  KxQRobotToolkit::setIt(new SubToolkit(31, "<b>R</b>", 30, false));
  central->list->append(KxQRobotServerInfo("127.0.0.1", 7031, "<b>R</b>"));
  flushEvents();
  FWESubRobotListDialog dialog(QString(), "/maps/floor.map", 30, "Floorwright", mainWindow());
  EXPECT_EQ(Qt::PlainText, dialog.messageLabel()->textFormat());
  ASSERT_EQ(1, dialog.listBox()->count());
  dialog.listBox()->setCurrentRow(0);
  QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  EXPECT_EQ(QDialog::Accepted, dialog.result());
  EXPECT_EQ(31, dialog.selectedRobotId());
}

#include "test_robot_dialogs.moc"
