// A modified window asks before it closes, also where it cannot save just
// now, end to end in the application's main window and its own event loop:
// a robot's edited map whose robot has gone (a quit while the notice of the
// robot's end is up, or the robot going while the quit's upload runs), a
// local map closed while an insert is under way, and the lost robot's own
// save-a-copy question with its Save As. Esc in a fleet's connect (in its
// login dialog, or in the main window) gives the connect up. Each quit is a suite of its own: a
// process quits its application once.
#include "journey_app_support.h"
#include "journey_map_robot.h"
#include "journey_quit_support.h"
#include "journey_robot_support.h"
#include "journey_silent_peer.h"

#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWEGui/FWEActionsMapInsert.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapInserter.h"
#include "FWEWidgets/FWERobotLoginDialog.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "KxQGui/KxQAction.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace journeycloseasks
{
using namespace journeyquitrobots;

const char *const COPY_QUESTION = "FWEEditWindowSaveCopyQueryMsgBox";
const char *const SAVE_QUESTION = "FWEEditWindowSaveQueryMsgBox";
const char *const LOST_QUESTION = "FWEActionsRobotServerSaveCopyMsgBox";
const char *const LOST_NOTICE = "FWEActionsRobotServerDisconnectMsgBox";

/// Where a map file has the Shelf goal; -1 when it cannot be read.
double shelfXIn(const QString &path)
{
  return storedGoalX(path.toStdString(), "Shelf");
}

/// What was asked, one after another, as one line.
std::string said(const QStringList &asked)
{
  return asked.join(QStringLiteral(", ")).toStdString();
}

/// What a Save As showed when it came up: its folder and the name in its
/// name box.
struct SaveAsSeen
{
  int count = 0;
  QString folder;
  QString name;
};

/// The Save As that is up (the application's own file dialog), or null.
QFileDialog *saveAsDialog()
{
  auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
  return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
}

/// Notes what the Save As shows, then saves to path, or cancels it (an empty
/// path) with its own Cancel button.
void answerSaveAs(QFileDialog *dialog, SaveAsSeen *seen, const QString &path)
{
  ++seen->count;
  seen->folder = dialog->directory().absolutePath();
  if (auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
    seen->name = nameBox->text();
  auto *buttons = dialog->findChild<QDialogButtonBox *>();
  if (path.isEmpty())
  {
    if (buttons != nullptr && buttons->button(QDialogButtonBox::Cancel) != nullptr)
      buttons->button(QDialogButtonBox::Cancel)->click();
    else
      dialog->reject();
    return;
  }
  kxqtest::chooseInFileDialog(dialog, path);
  if (buttons != nullptr)
    for (QAbstractButton *button : buttons->buttons())
      if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole && button->isEnabled())
      {
        button->click();
        return;
      }
  QMetaObject::invokeMethod(dialog, "accept");
}

/// A local map opened from File > Open and closed again: its folder is the
/// user's last map folder from then on.
bool visitMapFolder(const fwtest::TempDir &folder)
{
  const QString path = QString::fromStdString(folder.write("earlier.map", journey::plantMap()));
  FWEEditMapWindow *earlier = journeyapp::openMap(path);
  if (earlier == nullptr)
    return false;
  earlier->close();
  return kxqtest::waitFor([] { return journeyapp::openEditWindows().isEmpty(); });
}

/// A robot's map edited with a local copy in view: the user's last map
/// folder visited first, then the robot connected and its map edited; and
/// a folder for the copy.
struct EditedForACopy : EditedRobotMap
{
  explicit EditedForACopy(MapRobot &robot)
  {
    if (visitMapFolder(lastFolder))
      static_cast<EditedRobotMap &>(*this) = connectAndEditMap(robot);
  }

  fwtest::TempDir lastFolder{"fwe_journey_close_asks_last"};
  fwtest::TempDir saved{"fwe_journey_close_asks_copy"};
  const QString copy = QString::fromStdString(saved.file("kept.map"));
};

/// The folder and name the local copy's Save As must offer: the user's last
/// map folder, the robot's own name of the map.
void expectSaveAsStart(const SaveAsSeen &seen, const fwtest::TempDir &lastFolder)
{
  EXPECT_EQ(QDir(QString::fromStdString(lastFolder.dir())).canonicalPath().toStdString(),
            QDir(seen.folder).canonicalPath().toStdString())
      << "the Save As starts elsewhere than the last map folder";
  EXPECT_FALSE(FWEMainWindow::getIt()->isInTransferTempPath(seen.folder + QStringLiteral("/x")))
      << "the Save As starts in the private robot-files folder";
  EXPECT_TRUE(seen.name == QLatin1String("current") || seen.name == QLatin1String("current.map"))
      << "the Save As suggests " << seen.name.toStdString();
}

/// How a quit is asked for in the lost-robot journeys.
enum class QuitWay
{
  CLOSE_BUTTON,
  SIGTERM_SIGNAL,
  SIGINT_SIGNAL
};

void requestQuitBy(QuitWay way)
{
  if (way == QuitWay::CLOSE_BUTTON)
    requestQuit(Ending::CLOSE_BUTTON);
  else
    ::raise(way == QuitWay::SIGTERM_SIGNAL ? SIGTERM : SIGINT);
}

/// A robot's map edited, then the robot goes: its notice is up (not
/// modal), and the quit comes. The window cannot save to the robot any more
/// and asks whether to keep a local copy; the question stays through the
/// quit's turns. Yes opens the Save As in the user's last map folder, and
/// the copy holds the edit before the application ends.
void quitWithTheLostNoticeUp(QuitWay way)
{
  journeyapp::WarningTrap trap;
  journeyquitrobots::allowXServerFocusNote(trap);
  kxqtest::resetEnv(QStringLiteral("JourneyCloseAsks"));
  FWEMainWindow *main = journey::showMainWindow();
  MapRobot robot;
  const EditedForACopy edited(robot);
  ASSERT_TRUE(edited.isEdited());
  robot.server.shutdownAll();
  ASSERT_TRUE(kxqtest::waitFor([] { return visibleBox(LOST_NOTICE) != nullptr; }, 30000))
      << "the robot's end was not told";

  QStringList questions;
  SaveAsSeen seen;
  int ticksAsked = -1;
  journey::Poll step(
      [&]
      {
        if (QFileDialog *dialog = saveAsDialog())
        {
          answerSaveAs(dialog, &seen, edited.copy);
          return;
        }
        QMessageBox *question = visibleBox(COPY_QUESTION);
        if (question == nullptr)
          return;
        if (ticksAsked < 0)
          questions << question->text();
        // A quarter of a second of the quit's turns with it up.
        if (++ticksAsked < 25)
          return;
        clickButton(question, QStringLiteral("Yes"));
        ticksAsked = -1;
      });
  const int exitCode = journeyapp::runApplication([way] { requestQuitBy(way); }, 60000);
  std::printf("quit with a lost robot's notice up: asked %s\n",
              questions.join(QStringLiteral(" | ")).toUtf8().constData());
  std::fflush(stdout);
  EXPECT_EQ(0, exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  ASSERT_EQ(1, questions.size()) << "the edited window closed without a word";
  EXPECT_EQ(1, seen.count);
  expectSaveAsStart(seen, edited.lastFolder);
  EXPECT_NEAR(edited.movedX, shelfXIn(edited.copy), 1.0) << "the local copy lacks the edit";
  EXPECT_NEAR(6000, robot.storedGoalX("Shelf"), 1.0);
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

} // namespace journeycloseasks

using namespace journeycloseasks;

TEST(JourneyCloseAsksLostNoticeSignal, SigtermWithALostRobotsNoticeUpOffersTheLocalCopy)
{
  quitWithTheLostNoticeUp(QuitWay::SIGTERM_SIGNAL);
}

TEST(JourneyCloseAsksLostNoticeInterrupt, SigintWithALostRobotsNoticeUpOffersTheLocalCopy)
{
  quitWithTheLostNoticeUp(QuitWay::SIGINT_SIGNAL);
}

TEST(JourneyCloseAsksLostNoticeClose, CloseButtonWithALostRobotsNoticeUpOffersTheLocalCopy)
{
  quitWithTheLostNoticeUp(QuitWay::CLOSE_BUTTON);
}

/// A robot's edited map and a quit answered Yes: the map goes up to the
/// robot with the save's progress box up, and the robot's connection drops
/// before the robot has it all. The robot keeps its old map; the window,
/// still holding the edit, asks whether to keep a local copy, and the copy
/// has the edit before the application ends.
TEST(JourneyCloseAsksUploadDrop, RobotGoneDuringTheQuitsUploadOffersTheLocalCopy)
{
  journeyapp::WarningTrap trap;
  kxqtest::resetEnv(QStringLiteral("JourneyCloseAsks"));
  FWEMainWindow *main = journey::showMainWindow();
  // Each packet of the upload waits for an acknowledgement the test lets go.
  MapRobot robot(journey::bigPlantMap());
  robot.files.setHoldAcks(true);
  const EditedForACopy edited(robot);
  ASSERT_TRUE(edited.isEdited());

  QStringList asked;
  SaveAsSeen seen;
  bool isDropped = false;
  journey::Poll step(
      [&]
      {
        if (QMessageBox *question = visibleBox(SAVE_QUESTION))
        {
          asked << question->objectName();
          clickButton(question, QStringLiteral("Yes"));
          return;
        }
        if (!isDropped && saveProgressBox() != nullptr && robot.isUploadUnderWay())
        {
          isDropped = true;
          robot.server.shutdownAll();
          return;
        }
        if (QFileDialog *dialog = saveAsDialog())
        {
          answerSaveAs(dialog, &seen, edited.copy);
          return;
        }
        if (QMessageBox *question = visibleBox(COPY_QUESTION))
        {
          asked << question->objectName();
          clickButton(question, QStringLiteral("Yes"));
        }
      });
  const int exitCode = journeyapp::runApplication([] { requestQuit(Ending::QUIT_SIGNAL); }, 60000);
  std::printf("the robot gone during the quit's upload: asked %s\n",
              asked.join(QStringLiteral(", ")).toUtf8().constData());
  std::fflush(stdout);
  ASSERT_TRUE(isDropped) << "the upload never got under way";
  EXPECT_EQ(0, exitCode) << "99: the quit was lost";
  EXPECT_FALSE(main->isVisible());
  EXPECT_EQ(std::string(SAVE_QUESTION) + ", " + COPY_QUESTION, said(asked));
  EXPECT_NEAR(6000, robot.storedGoalX("Shelf"), 1.0) << "the robot was to keep its map";
  EXPECT_EQ(1, seen.count);
  expectSaveAsStart(seen, edited.lastFolder);
  EXPECT_NEAR(edited.movedX, shelfXIn(edited.copy), 1.0) << "the local copy lacks the edit";
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

namespace journeycloseasks
{
/// How an edited local map's close is asked for.
enum class CloseWay
{
  CTRL_W,
  TAB_CLOSE
};

/// Ctrl+W in the window, or the close button of its tab, as a user does.
bool askClose(FWEEditMapWindow *map, CloseWay way)
{
  if (way == CloseWay::CTRL_W)
  {
    // The map's view has the keyboard, as after a click into it.
    QWidget *view = map->mapViewQWidget();
    QApplication::setActiveWindow(view->window());
    view->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier);
    return true;
  }
  QMdiArea *area = FWEMainWindow::getIt()->mdiArea();
  const QList<QMdiSubWindow *> subs = area->subWindowList(QMdiArea::CreationOrder);
  for (QTabBar *bar : area->findChildren<QTabBar *>())
    for (int tab = 0; tab < bar->count() && tab < subs.size(); ++tab)
      if (subs.at(tab)->widget() == map)
        if (auto *button = qobject_cast<QAbstractButton *>(bar->tabButton(tab, QTabBar::RightSide)))
        {
          button->click();
          return true;
        }
  return false;
}
} // namespace journeycloseasks

/// An edited local map, another map being inserted into it (its preview up,
/// the Insert Map Tools shown), and its close by Ctrl+W or by its tab's
/// close button: the window stays and asks nothing while it cannot save;
/// once the insert ends (its tools' Cancel), it asks, and Yes writes the
/// edit before it closes.
TEST(JourneyCloseAsksInsert, AnEditedMapClosedDuringAnInsertAsksOnceTheInsertHasEnded)
{
  journeyapp::WarningTrap trap;
  kxqtest::resetEnv(QStringLiteral("JourneyCloseAsks"));
  FWEMainWindow *main = journey::showMainWindow();
  auto *insert = qobject_cast<FWEActionsMapInsert *>(main->actionSet(3));
  ASSERT_NE(nullptr, insert);
  fwtest::TempDir dir("fwe_journey_close_asks_insert");
  const QString annex = QString::fromStdString(dir.write("annex.map", journey::plantMap()));
  for (CloseWay way : {CloseWay::CTRL_W, CloseWay::TAB_CLOSE})
  {
    SCOPED_TRACE(way == CloseWay::CTRL_W ? "Ctrl+W" : "the tab's close button");
    const QString path = QString::fromStdString(dir.write("plant.map", journey::plantMap()));
    FWEEditMapWindow *map = journeyapp::openMap(path);
    ASSERT_NE(nullptr, map);
    ASSERT_TRUE(kxqtest::waitFor([&] { return map->isVisible(); }));
    const double movedX = dragShelf(map);
    ASSERT_GT(movedX, 0);
    journeyapp::answerFileDialog(annex);
    ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Insert Map...")));
    ASSERT_TRUE(kxqtest::waitFor(
        [&]
        {
          return map->isInsertInProgress() &&
                 map->mapInserter()->insertState() == FWEMapInserter::STATE_PREVIEW &&
                 main->insertToolBar()->isVisible();
        },
        30000));

    QStringList asked;
    bool isAskedDuringInsert = false;
    journey::Poll step(
        [&]
        {
          // A copy offered while the map could save once its insert ends
          // is given up here.
          QMessageBox *copy = visibleBox(COPY_QUESTION);
          QMessageBox *question = copy != nullptr ? copy : visibleBox(SAVE_QUESTION);
          if (question == nullptr)
            return;
          asked << question->text();
          isAskedDuringInsert = isAskedDuringInsert || map->isInsertInProgress();
          clickButton(question, copy != nullptr ? QStringLiteral("Cancel") : QStringLiteral("Yes"));
        });
    QPointer<FWEEditMapWindow> window = map;
    ASSERT_TRUE(askClose(map, way));
    kxqtest::flushEvents();
    ASSERT_FALSE(window.isNull()) << "closed with its edit while the insert was under way";
    EXPECT_FALSE(map->isClosing());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(map->isModified());

    insert->cancelAction()->trigger();
    EXPECT_TRUE(kxqtest::waitFor([&] { return window.isNull(); }, 30000))
        << "the close asked for during the insert was lost";
    EXPECT_EQ("Save changes to plant.map?", said(asked));
    EXPECT_FALSE(isAskedDuringInsert);
    EXPECT_NEAR(movedX, shelfXIn(path), 1.0) << "the edit was not written";
  }
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

namespace journeycloseasks
{
const int FLEET_ROBOTS = 12;

/// Where the user's Esc gives a fleet's connect up.
enum class FleetEsc
{
  /// The fleet server refuses the login without a user, its login dialog
  /// asks, and Connect there starts the fleet's login: Esc in the dialog.
  IN_THE_LOGIN_DIALOG,
  /// The fleet and its robots log in without a user: Esc in the main
  /// window, while the connect tool bar waits.
  IN_THE_MAIN_WINDOW
};

/// A fleet connected from the connect tool bar with its Fleet window
/// chosen, one of its robots silent. While the connect waits for that one
/// ("Press 'Esc' to cancel"), Esc gives the connect up: every connection it
/// made closes, the fleet's robots too, the tool bar offers Connect again,
/// no fleet window opens, and the status bar keeps no word of the robots
/// that were up ("... initialization complete.").
void escInAFleetConnectsWait(FleetEsc where)
{
  const bool isLogin = where == FleetEsc::IN_THE_LOGIN_DIALOG;
  journeyapp::WarningTrap trap;
  kxqtest::resetEnv(QStringLiteral("JourneyCloseAsks"));
  FWEMainWindow *main = journey::showMainWindow();
  journey::SilentMemberFleet fleet(FLEET_ROBOTS, isLogin ? journey::SilentMemberFleet::LOGIN_ASKED
                                                         : journey::SilentMemberFleet::NO_USER);
  ASSERT_TRUE(fleet.isStarted);
  // The silent robot holds the connect until the Esc: its connect does not
  // time out first, however slowly the fleet's other logins go.
  KxQClientRobotUserPrefs *prefs = KxQClientRobotUserPrefs::getIt();
  const int connectTimeout = prefs->getConnectTimeout();
  prefs->setConnectTimeout(600);
  const auto restoreTimeout = qScopeGuard([&] { prefs->setConnectTimeout(connectTimeout); });
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/connectWindowMsg"), false);
  journey::chooseWindows(true, false, false);
  FWEToolBarRobotServer *bar = journey::connectBar();
  journey::LoginAnswer login(QStringLiteral("operator"), QStringLiteral("secret"));
  QString waitText;
  bool isEscSent = false;
  bool isWaitSeen = false;
  QElapsedTimer sinceConnect;
  journey::Poll step(
      [&]
      {
        // What waits and takes the Esc: the login dialog, or the main
        // window while the tool bar is disabled.
        FWERobotLoginDialog *dialog = bar->loginDialog();
        QWidget *waiting = isLogin ? static_cast<QWidget *>(dialog) : main;
        if (isEscSent ||
            (isLogin && (!login.isAnswered() || dialog == nullptr || !dialog->isVisible())))
          return;
        // The fleet's robots are up but the silent one: the connect waits,
        // its status the last robot's word. The Connect's click runs the
        // connect's loop, so the bound of the wait is kept here: past it
        // the Esc goes all the same and the test fails.
        isWaitSeen = fleet.logins() >= FLEET_ROBOTS + 1 && fleet.silent.open() > 0 &&
                     !(isLogin ? dialog->loginBox()->isEnabled() : bar->isEnabled());
        if (!isWaitSeen && sinceConnect.elapsed() < 60000)
          return;
        auto *status =
            isLogin ? dialog->findChild<QLabel *>(QStringLiteral("statusLabel")) : nullptr;
        waitText = status != nullptr ? status->text() : main->statusBar()->currentMessage();
        isEscSent = true;
        QTest::keyClick(waiting, Qt::Key_Escape);
      });
  bar->serverComboBox()->setEditText(fleet.text());
  sinceConnect.start();
  bar->connectButton()->click();
  ASSERT_TRUE(kxqtest::waitFor([&] { return isEscSent; }, 60000));
  ASSERT_TRUE(isWaitSeen) << "the connect never waited";
  std::printf("Esc in the connect's wait: \"%s\"\n", waitText.toUtf8().constData());
  std::fflush(stdout);
  EXPECT_TRUE(kxqtest::waitFor([&] { return fleet.logins() == 0; }, 10000))
      << fleet.logins() << " connections of the given-up connect still logged in";
  EXPECT_TRUE(kxqtest::waitFor([] { return KxQEnv::getIt()->robotCount(false) == 0; }, 10000));
  kxqtest::flushEvents();
  EXPECT_EQ("Connect", bar->connectButton()->text().remove('&').toStdString());
  EXPECT_EQ("", main->statusBar()->currentMessage().toStdString());
  journeyapp::keepShot(isLogin ? QStringLiteral("journey_fleet_login_esc")
                               : QStringLiteral("journey_fleet_connect_esc"));
  EXPECT_FALSE(bar->loginDialog() != nullptr && bar->loginDialog()->isVisible());
  for (FWEEditWindow *window : journeyapp::openEditWindows())
    EXPECT_EQ(nullptr, qobject_cast<FWEEditFleetWindow *>(window)) << "a fleet window opened";
  EXPECT_EQ(0, fleet.logins());
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/connectWindowMsg"), true);
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}
} // namespace journeycloseasks

TEST(JourneyCloseAsksLoginEsc, EscInAFleetLoginsWaitGivesTheConnectUp)
{
  escInAFleetConnectsWait(FleetEsc::IN_THE_LOGIN_DIALOG);
}

TEST(JourneyCloseAsksConnectEsc, EscInTheMainWindowDuringAFleetsConnectGivesItUp)
{
  escInAFleetConnectsWait(FleetEsc::IN_THE_MAIN_WINDOW);
}

namespace journeycloseasks
{
/// What the user answers after a Cancel in the lost robot's Save As, when
/// the question comes back.
enum class SecondAnswer
{
  NO,
  YES_AND_SAVE
};
} // namespace journeycloseasks

/// A robot's map edited, the robot gone, its notice read: the window asks
/// whether to save a local copy. Yes opens the Save As in the user's last
/// map folder with the robot's name of the map; its Cancel brings the
/// question back. There No drops the edit with no further word, and Yes
/// saves the copy.
TEST(JourneyCloseAsksLostCopy, TheLostRobotsSaveAsStartsInTheLastMapFolderAndItsCancelAsksAgain)
{
  journeyapp::WarningTrap trap;
  kxqtest::resetEnv(QStringLiteral("JourneyCloseAsks"));
  journey::showMainWindow();
  for (SecondAnswer second : {SecondAnswer::NO, SecondAnswer::YES_AND_SAVE})
  {
    const bool isSaving = second == SecondAnswer::YES_AND_SAVE;
    SCOPED_TRACE(isSaving ? "then Yes" : "then No");
    MapRobot robot;
    const EditedForACopy edited(robot);
    ASSERT_TRUE(edited.isEdited());

    QStringList asked;
    SaveAsSeen seen;
    SaveAsSeen first;
    journey::Poll step(
        [&]
        {
          if (QMessageBox *notice = visibleBox(LOST_NOTICE))
            clickButton(notice, QStringLiteral("OK"));
          if (QFileDialog *dialog = saveAsDialog())
          {
            answerSaveAs(dialog, &seen, seen.count == 0 || !isSaving ? QString() : edited.copy);
            if (seen.count == 1)
              first = seen;
            return;
          }
          for (const char *name : {LOST_QUESTION, COPY_QUESTION, SAVE_QUESTION})
            if (QMessageBox *question = visibleBox(name))
            {
              asked << question->objectName();
              clickButton(question, asked.size() == 1 || isSaving ? QStringLiteral("Yes")
                                                                  : QStringLiteral("No"));
            }
        });
    robot.server.shutdownAll();
    EXPECT_TRUE(kxqtest::waitFor([] { return journeyapp::openEditWindows().isEmpty(); }, 30000))
        << "the lost robot's window stayed";
    kxqtest::flushEvents();
    EXPECT_EQ(std::string(LOST_QUESTION) + ", " + LOST_QUESTION, said(asked))
        << "the Save As's Cancel did not come back to the question, or the window asked again";
    EXPECT_EQ(isSaving ? 2 : 1, seen.count);
    expectSaveAsStart(first, edited.lastFolder);
    if (isSaving)
      EXPECT_NEAR(edited.movedX, shelfXIn(edited.copy), 1.0) << "the local copy lacks the edit";
    else
      EXPECT_FALSE(QFileInfo::exists(edited.copy));
    EXPECT_NEAR(6000, robot.storedGoalX("Shelf"), 1.0);
    journey::connectBar()->serverComboBox()->setEditText(QString());
  }
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}
