// A modified window asks before it closes, also where it cannot save just
// now, end to end in the application's main window and its own event loop:
// a robot's edited map whose robot has gone (a quit while the notice of the
// robot's end is up, or the robot going while the quit's upload runs), a
// local map closed while an insert is under way, and the lost robot's own
// save-a-copy question with its Save As. Esc in a fleet login's wait gives
// the connect up. Each quit is a suite of its own: a process quits its
// application once.
#include "journey_app_support.h"
#include "journey_quit_support.h"
#include "journey_robot_support.h"

#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWEGui/FWEActionsMapInsert.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapInserter.h"
#include "FWEWidgets/FWERobotLoginDialog.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotFileService.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedFleet.h"
#include "fwtesting/SimulatedRobot.h"

#include "KxQGui/KxQAction.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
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

/// The plant's map with enough points to take many packets to send.
std::string bigPlantMap()
{
  std::vector<std::pair<int, int>> points;
  for (int i = 0; i < 20000; ++i)
    points.emplace_back(100 + (i % 200) * 39, 100 + (i / 200) * 58);
  std::string out =
      "2D-Map\nMinPos: 0 0\nMaxPos: 8000 6000\nNumPoints: " + std::to_string(points.size()) +
      "\nPointsAreSorted: false\nResolution: 100\n"
      "Cairn: Goal 6000 4500 0.000000 \"\" ICON \"Shelf\"\n"
      "Cairn: Goal 2000 4500 0.000000 \"\" ICON \"Packing\"\n";
  fwtest::appendMapPoints(&out, "", points);
  return out;
}

/// A robot of the robot-server fixture in this process with its map named
/// by its configuration; it logs in without a user. With held uploads each
/// packet of an upload waits for an acknowledgement the test lets go.
struct MapRobot
{
  explicit MapRobot(bool isUploadHeld = false)
  {
    dir.write("current.map", isUploadHeld ? bigPlantMap() : journey::plantMap());
    server.login().protocolVersion = "4VYQ";
    server.login().user = "";
    server.login().password = "";
    robot.offer({"update", "stop", "getLocState", "idleProcessingPending", "queryMotors",
                 "pathPlannerStatus", "reloadConfig"});
    files.setHoldAcks(isUploadHeld);
    server.start();
  }
  QString text() const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }
  double storedGoalX(const char *name) const
  {
    return journeyquitrobots::storedGoalX(dir.dir() + "/current.map", name);
  }
  /// Lets an upload take its first few packets, then holds it; true once
  /// it has them.
  bool isUploadUnderWay()
  {
    const std::vector<fwtest::RobotFileService::PutRecord> puts = files.puts();
    if (puts.empty() || puts.back().ended || puts.back().aborted)
      return false;
    if (puts.back().chunkLengths.size() >= 3)
      return true;
    files.releaseAck();
    return false;
  }

  fwtest::TempDir dir{"fwe_journey_close_asks_robot"};
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot{server};
  fwtest::RobotFileService files{server, dir.dir()};
  fwtest::RobotConfigService settings{server, mapFileConfig(), mapFileConfig(),
                                      fwtest::RobotConfigService::allNames()};
};

/// The Shelf goal dragged 60 pixels left, as a hand drags it; its new x, or
/// -1 when the drag made no edit.
double dragShelf(FWEEditMapWindow *map)
{
  KxQGoalData *goal = map->mapData()->findGoal(QStringLiteral("Shelf"));
  if (goal == nullptr)
    return -1;
  KxQMapViewWidget *view = map->mapViewWidget();
  const QPoint at = journeyapp::pixelOf(view, goal->x(), goal->y());
  journeyapp::mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  journeyapp::drag(view, at, at - QPoint(60, 0));
  return map->isModified() ? goal->x() : -1;
}

/// Where a map file has the Shelf goal; -1 when it cannot be read.
double shelfXIn(const QString &path)
{
  return storedGoalX(path.toStdString(), "Shelf");
}

/// The visible message box of that name, or null.
QMessageBox *visibleBox(const char *objectName)
{
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *box = qobject_cast<QMessageBox *>(widget))
      if (box->isVisible() && box->objectName() == QLatin1String(objectName))
        return box;
  return nullptr;
}

/// What was asked, one after another, as one line.
std::string said(const QStringList &asked)
{
  return asked.join(QStringLiteral(", ")).toStdString();
}

/// Clicks the box's button of that text; false when it has none.
bool clickButton(QMessageBox *box, const QString &text)
{
  for (QAbstractButton *button : box->buttons())
    if (button->text().remove('&') == text)
    {
      button->click();
      return true;
    }
  return false;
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

/// A robot's map window connected and edited, the user's last map folder
/// visited first; the robot's id and the goal's new x, 0 and -1 when they
/// did not come.
struct EditedRobotMap
{
  int robotId = 0;
  FWEEditMapWindow *map = nullptr;
  double movedX = -1;
};

EditedRobotMap connectAndEdit(MapRobot &robot, const fwtest::TempDir &lastFolder)
{
  EditedRobotMap edited;
  if (!visitMapFolder(lastFolder))
    return edited;
  journey::chooseWindows(false, false, true);
  edited.robotId = journey::connectAs(robot.text(), QString(), QString());
  if (edited.robotId == 0)
    return edited;
  edited.map = journey::robotMapWindow(edited.robotId);
  if (edited.map == nullptr ||
      !kxqtest::waitFor([&] { return journeyapp::isMapShown(edited.map); }, 60000))
    return edited;
  edited.movedX = dragShelf(edited.map);
  return edited;
}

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
  fwtest::TempDir lastFolder("fwe_journey_close_asks_last");
  const EditedRobotMap edited = connectAndEdit(robot, lastFolder);
  ASSERT_NE(0, edited.robotId);
  ASSERT_GT(edited.movedX, 0);
  robot.server.shutdownAll();
  ASSERT_TRUE(kxqtest::waitFor([] { return visibleBox(LOST_NOTICE) != nullptr; }, 30000))
      << "the robot's end was not told";
  fwtest::TempDir saved("fwe_journey_close_asks_copy");
  const QString copy = QString::fromStdString(saved.file("kept.map"));

  QStringList questions;
  SaveAsSeen seen;
  int ticksAsked = -1;
  journey::Poll step(
      [&]
      {
        if (QFileDialog *dialog = saveAsDialog())
        {
          answerSaveAs(dialog, &seen, copy);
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
  expectSaveAsStart(seen, lastFolder);
  EXPECT_NEAR(edited.movedX, shelfXIn(copy), 1.0) << "the local copy lacks the edit";
  EXPECT_NEAR(6000, robot.storedGoalX("Shelf"), 1.0);
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

/// The save's progress box of a robot file, while it is up.
QDialog *saveProgressBox()
{
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *dialog = qobject_cast<QDialog *>(widget))
      if (dialog->objectName() == QLatin1String("SaveAsRemoteProgress") && dialog->isVisible())
        return dialog;
  return nullptr;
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
  MapRobot robot(true);
  fwtest::TempDir lastFolder("fwe_journey_close_asks_last");
  const EditedRobotMap edited = connectAndEdit(robot, lastFolder);
  ASSERT_NE(0, edited.robotId);
  ASSERT_GT(edited.movedX, 0);
  fwtest::TempDir saved("fwe_journey_close_asks_copy");
  const QString copy = QString::fromStdString(saved.file("kept.map"));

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
          answerSaveAs(dialog, &seen, copy);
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
  expectSaveAsStart(seen, lastFolder);
  EXPECT_NEAR(edited.movedX, shelfXIn(copy), 1.0) << "the local copy lacks the edit";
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
/// A server on loopback that takes every connection and never says a word.
class SilentPeer
{
public:
  SilentPeer()
  {
    myListener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (myListener < 0 ||
        ::bind(myListener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        ::listen(myListener, 16) != 0 ||
        ::getsockname(myListener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
      return;
    myPort = ntohs(address.sin_port);
  }
  SilentPeer(const SilentPeer &) = delete;
  SilentPeer &operator=(const SilentPeer &) = delete;
  ~SilentPeer()
  {
    for (int socket : myOpen)
      ::close(socket);
    if (myListener >= 0)
      ::close(myListener);
  }

  int port() const { return myPort; }

  /// Takes what waits and drops what came, without answering; the
  /// connections still open.
  int poll()
  {
    for (int socket = ::accept4(myListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
         socket >= 0;
         socket = ::accept4(myListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC))
      myOpen.push_back(socket);
    for (auto it = myOpen.begin(); it != myOpen.end();)
    {
      char bytes[4096];
      ssize_t got = 0;
      while ((got = ::recv(*it, bytes, sizeof(bytes), 0)) > 0)
      {
      }
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
      {
        ::close(*it);
        it = myOpen.erase(it);
      }
      else
        ++it;
    }
    return int(myOpen.size());
  }

private:
  int myListener = -1;
  int myPort = 0;
  std::vector<int> myOpen;
};

const int FLEET_ROBOTS = 12;

/// A fleet server in this process that asks for a login, its robots behind
/// it, and one robot more in its list whose server takes the connection and
/// never answers: the fleet's login waits for that one until it is given
/// up.
struct HeldFleet
{
  HeldFleet() : fleet({"identGetConnectionID"})
  {
    for (int i = 0; i < FLEET_ROBOTS; ++i)
    {
      const std::string name = (i < 9 ? "R0" : "R") + std::to_string(i + 1);
      fleet.list(fleet.startRobot(name, {"update", "stop", "identSetConnectionID"}));
      names.push_back(name);
    }
    fwtest::SimulatedFleet::Entry waiting;
    waiting.port = uint16_t(silent.port());
    waiting.robotName = "Silent";
    fleet.list(waiting);
    isStarted = fleet.startCentral();
  }
  QString text() { return QStringLiteral("127.0.0.1:%1").arg(fleet.central().port()); }
  /// The connections of the fleet's servers still logged in.
  int logins()
  {
    int count = int(fleet.central().loggedInConnections().size()) + silent.poll();
    for (const std::string &name : names)
      count += int(fleet.server(name).loggedInConnections().size());
    return count;
  }

  SilentPeer silent;
  fwtest::SimulatedFleet fleet;
  std::vector<std::string> names;
  bool isStarted = false;
};
} // namespace journeycloseasks

/// A fleet connected from the connect tool bar with its Fleet window chosen:
/// the fleet server refuses the login without a user, its login dialog asks,
/// and Connect there starts the fleet's login. While it waits ("Press 'Esc'
/// to cancel"), Esc in the dialog gives the connect up: every connection it
/// made closes, the tool bar offers Connect again, and no fleet window
/// opens.
TEST(JourneyCloseAsksLoginEsc, EscInAFleetLoginsWaitGivesTheConnectUp)
{
  journeyapp::WarningTrap trap;
  kxqtest::resetEnv(QStringLiteral("JourneyCloseAsks"));
  journey::showMainWindow();
  HeldFleet fleet;
  ASSERT_TRUE(fleet.isStarted);
  // The silent robot holds the login until the Esc: its connect does not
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
  journey::Poll step(
      [&]
      {
        FWERobotLoginDialog *dialog = bar->loginDialog();
        if (isEscSent || !login.isAnswered() || dialog == nullptr || !dialog->isVisible())
          return;
        // The fleet's robots are up but the silent one: the login waits.
        if (fleet.logins() < FLEET_ROBOTS + 1 || fleet.silent.poll() == 0)
          return;
        auto *status = dialog->findChild<QLabel *>(QStringLiteral("statusLabel"));
        if (status == nullptr || !status->text().contains(QStringLiteral("'Esc' to cancel")))
          return;
        waitText = status->text();
        isEscSent = true;
        QTest::keyClick(dialog, Qt::Key_Escape);
      });
  bar->serverComboBox()->setEditText(fleet.text());
  bar->connectButton()->click();
  ASSERT_TRUE(kxqtest::waitFor([&] { return isEscSent; }, 60000)) << "the login never waited";
  std::printf("Esc in the login's wait: \"%s\"\n", waitText.toUtf8().constData());
  std::fflush(stdout);
  EXPECT_TRUE(kxqtest::waitFor([&] { return fleet.logins() == 0; }, 10000))
      << fleet.logins() << " connections of the given-up login still logged in";
  EXPECT_TRUE(kxqtest::waitFor([] { return KxQEnv::getIt()->robotCount(false) == 0; }, 10000));
  kxqtest::flushEvents();
  EXPECT_EQ("Connect", bar->connectButton()->text().remove('&').toStdString());
  EXPECT_FALSE(bar->loginDialog() != nullptr && bar->loginDialog()->isVisible());
  for (FWEEditWindow *window : journeyapp::openEditWindows())
    EXPECT_EQ(nullptr, qobject_cast<FWEEditFleetWindow *>(window)) << "a fleet window opened";
  EXPECT_EQ(0, fleet.logins());
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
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
    fwtest::TempDir lastFolder("fwe_journey_close_asks_last");
    const EditedRobotMap edited = connectAndEdit(robot, lastFolder);
    ASSERT_NE(0, edited.robotId);
    ASSERT_GT(edited.movedX, 0);
    fwtest::TempDir saved("fwe_journey_close_asks_copy");
    const QString copy = QString::fromStdString(saved.file("kept.map"));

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
            answerSaveAs(dialog, &seen, seen.count == 0 || !isSaving ? QString() : copy);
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
    expectSaveAsStart(first, lastFolder);
    if (isSaving)
      EXPECT_NEAR(edited.movedX, shelfXIn(copy), 1.0) << "the local copy lacks the edit";
    else
      EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_NEAR(6000, robot.storedGoalX("Shelf"), 1.0);
    journey::connectBar()->serverComboBox()->setEditText(QString());
  }
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}
