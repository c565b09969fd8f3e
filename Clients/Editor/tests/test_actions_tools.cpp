// The robot tools actions of an edit window: which tool windows a plain
// robot, a central server and a robot behind it offer, the creators that
// make the windows, and showing, closing and rebinding one window.
#include "FWECore/FWEActionsRobotTools.h"
#include "FWEGui/FWEMainWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQDialogWithRobotId.h"
#include "KxQRobot/KxQDataStoreData.h"
#include "KxQRobot/KxQSafetyStatusData.h"
#include "KxQRobot/KxQSubRobotListData.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QApplication>
#include <QMap>
#include <QWidget>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
/// A toolkit whose data the test chooses: a data store, a sub-robot list
/// and safety status, each present or not.
class ToolsFakeToolkit : public kxqtest::FakeToolkit
{
public:
  ToolsFakeToolkit(int id, const QString &name, bool isCentral, int central, bool hasStore,
                   bool hasSubRobots, bool hasSafety)
      : kxqtest::FakeToolkit(id, name, isCentral, central), myCentral(central)
  {
    if (hasStore)
      myStore.reset(new KxQDataStoreData(id, nullptr, QStringLiteral("Data Store")));
    if (hasSubRobots)
      mySubRobots.reset(new KxQSubRobotListData(id, nullptr));
    if (hasSafety)
      mySafety.reset(new KxQSafetyStatusData(id, nullptr));
  }
  KxQDataStoreData *getDataStoreData() override { return myStore.get(); }
  KxQSubRobotListData *getSubRobotListData() override { return mySubRobots.get(); }
  KxQSafetyStatusData *getSafetyStatusData() override { return mySafety.get(); }
  KxQQueueData *getQueueData() override { return nullptr; }
  int centralServerId() override { return myCentral; }

private:
  int myCentral;
  std::unique_ptr<KxQDataStoreData> myStore;
  std::unique_ptr<KxQSubRobotListData> mySubRobots;
  std::unique_ptr<KxQSafetyStatusData> mySafety;
};

/// A tool window of the tests: it takes its robot like the real ones.
class ToolsTestWindow : public KxQDialogWithRobotId
{
public:
  explicit ToolsTestWindow(QWidget *parent) : KxQDialogWithRobotId(parent) {}
};

int ourToolsMadeWindows = 0;

QWidget *toolsMakeWindow(int, QWidget *parent)
{
  ++ourToolsMadeWindows;
  return new ToolsTestWindow(parent);
}

const int TOOLS_CENTRAL = 41;
const int TOOLS_PLAIN = 42;
const int TOOLS_SUB = 43;
} // namespace

class FWEActionsRobotToolsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    FWEMainWindow::getIt();
    for (int dt : FWEWindowKinds::toolTypes())
      saved.insert(dt, FWEActionsRobotTools::dialogCreator(dt));
    KxQRobotToolkit::setIt(
        new ToolsFakeToolkit(TOOLS_CENTRAL, "Fleet", true, 0, true, true, false));
    KxQRobotToolkit::setIt(new ToolsFakeToolkit(TOOLS_PLAIN, "Plain", false, 0, true, false, true));
    KxQRobotToolkit::setIt(
        new ToolsFakeToolkit(TOOLS_SUB, "Sub", false, TOOLS_CENTRAL, true, false, false));
    ourToolsMadeWindows = 0;
  }
  void TearDown() override
  {
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
      FWEActionsRobotTools::setDialogCreator(it.key(), it.value());
    sets.clear();
    flushEvents();
    kxqtest::clearToolkits();
  }

  FWEActionsRobotTools *makeSet(int robotId)
  {
    sets.emplace_back(new FWEActionsRobotTools(0, &owner, false));
    sets.back()->setRobotId(robotId);
    return sets.back().get();
  }

  QWidget owner;
  std::vector<std::unique_ptr<FWEActionsRobotTools>> sets;
  QMap<int, FWEActionsRobotTools::DialogCreator> saved;
};

TEST_F(FWEActionsRobotToolsTest, AvailabilityFollowsTheRobotAndItsCentralServer)
{
  using T = FWEActionsRobotTools;
  const struct
  {
    int robotId;
    bool details, centralDetails, debugTools, dashboard, safety;
  } rows[] = {
      // A central server offers the central windows and the dashboard only.
      {TOOLS_CENTRAL, false, true, false, true, false},
      // A robot alone: its own windows, no central ones.
      {TOOLS_PLAIN, true, false, true, false, true},
      // A robot behind the central server: its own and the central ones.
      {TOOLS_SUB, true, true, true, true, false},
  };
  for (int dt : FWEWindowKinds::toolTypes())
    T::setDialogCreator(dt, toolsMakeWindow);
  for (const auto &row : rows)
  {
    T *set = makeSet(row.robotId);
    EXPECT_EQ(row.details, set->isDialogAvailable(T::DATA_STORE_DIALOG)) << row.robotId;
    EXPECT_EQ(row.centralDetails, set->isDialogAvailable(T::CENTRAL_DATA_STORE_DIALOG))
        << row.robotId;
    EXPECT_EQ(row.debugTools, set->isDialogAvailable(T::DEBUG_TOOLS_DIALOG)) << row.robotId;
    EXPECT_EQ(row.dashboard, set->isDialogAvailable(T::DASHBOARD_DIALOG)) << row.robotId;
    EXPECT_EQ(row.safety, set->isSafetyCommissioningAvailable()) << row.robotId;
    // Nothing of the robot offers these here.
    for (int dt : {T::MACROS_DIALOG, T::ROUTES_DIALOG, T::TESK_DIALOG, T::CENTRAL_TESK_DIALOG})
      EXPECT_FALSE(set->isDialogAvailable(dt)) << row.robotId << " " << dt;
    EXPECT_FALSE(set->isVirtualTouchscreenAvailable());
  }
}

TEST_F(FWEActionsRobotToolsTest, ToolWindowsAreOfferedOnlyOnceTheirCreatorIsInstalled)
{
  using T = FWEActionsRobotTools;
  for (int dt : FWEWindowKinds::toolTypes())
    T::setDialogCreator(dt, nullptr);
  T *set = makeSet(TOOLS_PLAIN);
  for (int dt : FWEWindowKinds::toolTypes())
  {
    EXPECT_FALSE(set->dialogAction(dt)->isEnabled()) << dt;
    EXPECT_FALSE(set->isDialogAvailable(dt)) << dt;
  }
  // Asking for a window without its creator makes nothing and leaves the
  // action unchecked.
  set->dataStoreAction()->setEnabled(true);
  set->dataStoreAction()->setChecked(true);
  EXPECT_EQ(nullptr, set->dialog(T::DATA_STORE_DIALOG));
  EXPECT_FALSE(set->dataStoreAction()->isChecked());

  T::setDialogCreator(T::DATA_STORE_DIALOG, toolsMakeWindow);
  T *later = makeSet(TOOLS_PLAIN);
  EXPECT_TRUE(later->dataStoreAction()->isEnabled());
  EXPECT_TRUE(later->isDialogAvailable(T::DATA_STORE_DIALOG));
}

TEST_F(FWEActionsRobotToolsTest, ShowBindsAndChecksCloseUnchecksAnotherRobotReusesTheWindow)
{
  using T = FWEActionsRobotTools;
  T::setDialogCreator(T::DATA_STORE_DIALOG, toolsMakeWindow);
  T *set = makeSet(TOOLS_PLAIN);
  KxQAction *action = set->dataStoreAction();
  action->setChecked(true);
  QPointer<QWidget> window = set->dialog(T::DATA_STORE_DIALOG);
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(TOOLS_PLAIN, dynamic_cast<KxQHasModifiableRobotId *>(window.data())->robotId());
  EXPECT_TRUE(action->isChecked());

  // Closed with its own close button: the check mark goes.
  window->close();
  EXPECT_FALSE(action->isChecked());

  set->setRobotId(TOOLS_SUB);
  action->setChecked(true);
  EXPECT_EQ(window.data(), set->dialog(T::DATA_STORE_DIALOG));
  EXPECT_EQ(1, ourToolsMadeWindows);
  EXPECT_EQ(TOOLS_SUB, dynamic_cast<KxQHasModifiableRobotId *>(window.data())->robotId());
  EXPECT_TRUE(window->isVisible());

  // A central server's toolkit is not shown a robot's window.
  action->setChecked(false);
  set->setRobotId(TOOLS_CENTRAL);
  action->setChecked(true);
  EXPECT_FALSE(window->isVisible());
  window->deleteLater();
}

TEST_F(FWEActionsRobotToolsTest, EachToolWindowKindHasItsActionAndItsToggleMakesItsWindow)
{
  using T = FWEActionsRobotTools;
  const QString central = KxQEnv::getIt()->centralServerName();
  const QString shortName = KxQEnv::getIt()->centralServerShortName();
  const struct
  {
    int dialogType;
    const char *key;
    QString text;
    QString toolTip;
  } rows[] = {
      {T::DIGITAL_IO_DIALOG, "/DigitalIO", "&Digital I/O", "Show the digital I/O of the robot"},
      {T::DATA_STORE_DIALOG, "/DataStore", "De&tails", "Show the robot's data details"},
      {T::CENTRAL_DATA_STORE_DIALOG, "/CentralDataStore", shortName + " D&etails",
       "Show the " + central + "'s data details"},
      {T::AUDIO_DIALOG, "/Audio", "&Audio", "Show the audio of the robot"},
      {T::VIDEO_DIALOG, "/Video", "&Video", "Show the video of the robot"},
      {T::TASKS_DIALOG, "/Tasks", "&Tasks", "Show the current task of the robot"},
      {T::DASHBOARD_DIALOG, "/Dashboard", "&Dashboard", "Show the dashboard of the robot"},
      {T::MACROS_DIALOG, "/Macros", "&Macros", "Show the macros of the robot"},
      {T::ROUTES_DIALOG, "/Routes", "&Routes", "Show the routes of the robot"},
      {T::TRACE_TASKS_DIALOG, "/TraceTasks", "&Trace Tasks",
       "Show the traces of the tasks of the robot"},
      {T::DEBUG_TOOLS_DIALOG, "/Tools", "T&ools", "Show the debug tools of the robot"},
      {T::TESK_DIALOG, "/TESKWindow", "&TESK Window", "Show the Robot TESK Window"},
      {T::CENTRAL_TESK_DIALOG, "/CentralTESKWindow", shortName + " TE&SK Window",
       "Show the " + central + " TESK Window"},
      {T::DEBUG_REPLAY_DIALOG, "/DebugReplay", "Robot Replay",
       "Show the Robot Replay transport control toolbar"},
      {T::CENTRAL_DEBUG_REPLAY_DIALOG, "/CentralDebugReplay", central + " R&eplay",
       "Show the " + central + " Replay transport control toolbar"},
  };
  const QList<int> types = FWEWindowKinds::toolTypes();
  ASSERT_EQ(int(std::size(rows)), types.size());
  for (int dt : types)
    T::setDialogCreator(dt, toolsMakeWindow);
  T *set = makeSet(TOOLS_SUB);
  for (const auto &row : rows)
  {
    EXPECT_EQ(1, types.count(row.dialogType)) << row.key;
    KxQAction *action = set->dialogAction(row.dialogType);
    ASSERT_NE(nullptr, action) << row.key;
    EXPECT_EQ(row.key, action->objectName());
    EXPECT_EQ(row.text, action->text()) << row.key;
    EXPECT_EQ(row.toolTip, action->toolTip()) << row.key;
    EXPECT_TRUE(action->isCheckable()) << row.key;
    // The toggle reaches the show slot of its own kind: that kind's window
    // is made, and no other.
    EXPECT_EQ(nullptr, set->dialog(row.dialogType)) << row.key;
    const int madeBefore = ourToolsMadeWindows;
    action->setChecked(true);
    EXPECT_NE(nullptr, set->dialog(row.dialogType)) << row.key;
    EXPECT_EQ(madeBefore + 1, ourToolsMadeWindows) << row.key;
  }
  for (const auto &row : rows)
    delete set->dialog(row.dialogType);
}
