#ifndef JOURNEY_ROBOT_SUPPORT_H
#define JOURNEY_ROBOT_SUPPORT_H

// What the journeys with robots share: the robots as a program of their own
// (testing/tools/fw_journey_fixture) spoken to through pipes, a guard that
// fails the journey on a Qt warning or an assertion line, and the place the
// screenshots are kept.

#include "journey_app_support.h"

#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEWidgets/FWERobotLoginDialog.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "KxQGui/KxQCheckToolButton.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQGui/KxQLoginInfoBox.h"
#include "KxQGui/KxQPushButton.h"
#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWEMap/FWEButtonShowRobot.h"
#include "FWEMap/FWEToolBarEditableMap.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEPaneMap.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "fwe_open_windows.h"
#include "journey_expected.h"
#include "fwtesting/ChildProcess.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cerrno>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace journey
{
/// The fixture program as a child process (no shell): lines out of it,
/// commands into it, each answer up to its "END".
class Fixture
{
public:
  Fixture() = default;
  Fixture(const Fixture &) = delete;
  Fixture &operator=(const Fixture &) = delete;
  ~Fixture() { stop(); }

  /// Starts the program with the arguments; its port once it listens (0
  /// when it did not start).
  int start(const std::vector<std::string> &arguments)
  {
    if (!fwtest::spawnPiped(FW_JOURNEY_FIXTURE, arguments, &myPid, &myInput, &myOutput))
      return 0;
    const std::string first = readLine(60000);
    if (first.compare(0, 5, "PORT ") != 0)
      return 0;
    myPort = std::atoi(first.c_str() + 5);
    return myPort;
  }

  int port() const { return myPort; }
  /// The address the connect tool bar takes for it.
  QString server() const { return QStringLiteral("127.0.0.1:%1").arg(myPort); }

  /// Sends a command; the lines of its answer (without the "END").
  std::vector<std::string> ask(const std::string &command)
  {
    std::vector<std::string> lines;
    const std::string line = command + "\n";
    if (myInput < 0 || write(myInput, line.data(), line.size()) != ssize_t(line.size()))
      return lines;
    for (std::string answer = readLine(30000); answer != "END"; answer = readLine(30000))
    {
      if (answer.empty() && myOutput < 0)
        break;
      lines.push_back(answer);
    }
    return lines;
  }

  /// The names of the commands the robot received, in order.
  std::vector<std::string> commandNames(const std::string &robot = std::string())
  {
    std::vector<std::string> names;
    for (const std::string &line : ask(robot.empty() ? "COMMANDS" : "COMMANDS " + robot))
      if (line.compare(0, 8, "COMMAND ") == 0)
        names.push_back(line.substr(8, line.find(' ', 8) - 8));
    return names;
  }

  /// The bodies (hex) of one command the robot received, in order.
  std::vector<std::string> commandBodies(const std::string &name)
  {
    std::vector<std::string> bodies;
    const std::string prefix = "COMMAND " + name + " ";
    for (const std::string &line : ask("COMMANDS"))
      if (line.compare(0, prefix.size(), prefix) == 0)
        bodies.push_back(line.substr(prefix.size()));
    return bodies;
  }

  /// Stops the program and waits for it.
  void stop()
  {
    if (myPid > 0 && myInput >= 0)
      ask("STOP");
    if (myInput >= 0)
      close(myInput);
    myInput = -1;
    if (myPid > 0)
    {
      int status = 0;
      // It ends once its input is closed; it is not killed.
      waitpid(myPid, &status, 0);
      myPid = -1;
    }
    if (myOutput >= 0)
      close(myOutput);
    myOutput = -1;
  }

private:
  /// A line without its end; empty at the end of the output or after the
  /// time-out.
  std::string readLine(int timeoutMs)
  {
    for (;;)
    {
      const size_t newline = myBuffer.find('\n');
      if (newline != std::string::npos)
      {
        std::string line = myBuffer.substr(0, newline);
        myBuffer.erase(0, newline + 1);
        return line;
      }
      if (myOutput < 0)
        return std::string();
      pollfd p{myOutput, POLLIN, 0};
      const int ready = poll(&p, 1, timeoutMs);
      // The stall monitor's stack samples interrupt the wait: not an end.
      if (ready < 0 && errno == EINTR)
        continue;
      if (ready <= 0)
        return std::string();
      char chunk[4096];
      const ssize_t got = read(myOutput, chunk, sizeof(chunk));
      if (got <= 0)
      {
        close(myOutput);
        myOutput = -1;
        continue;
      }
      myBuffer.append(chunk, size_t(got));
    }
  }

  pid_t myPid = -1;
  int myInput = -1;
  int myOutput = -1;
  int myPort = 0;
  std::string myBuffer;
};

/// Fails the journey on every Qt warning and on every assertion line of the
/// core log, while it lives.
class QuietGuard
{
public:
  QuietGuard() : myLog(KxLog::Terse)
  {
    {
      std::lock_guard<std::mutex> lock(mutex());
      messages().clear();
    }
    myPrevious = qInstallMessageHandler(&QuietGuard::handle);
  }
  ~QuietGuard() { qInstallMessageHandler(myPrevious); }
  QuietGuard(const QuietGuard &) = delete;
  QuietGuard &operator=(const QuietGuard &) = delete;

  /// Adds a failure per warning or assertion line so far.
  void check()
  {
    std::vector<std::string> seen;
    {
      std::lock_guard<std::mutex> lock(mutex());
      seen.swap(messages());
    }
    for (const std::string &message : seen)
      ADD_FAILURE() << "Qt warning: " << message;
    for (const std::string &line : myLog.take())
      if (line.find("ASSERT") != std::string::npos)
        ADD_FAILURE() << "log: " << line;
  }

private:
  static std::mutex &mutex()
  {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string> &messages()
  {
    static std::vector<std::string> list;
    return list;
  }
  static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
  {
    // The offscreen platform's own notices about the top-level windows and
    // menus it shows are no fault of the application's.
    if (type == QtDebugMsg || type == QtInfoMsg ||
        message == QLatin1String("This plugin does not support propagateSizeHints()") ||
        message == QLatin1String("This plugin does not support raise()") ||
        message == QLatin1String("This plugin does not support grabbing the keyboard"))
      return;
    if (journeyexpected::isMeantAssertion(message))
      return;
    std::fprintf(stderr, "journey: Qt message: %s\n", qPrintable(message));
    std::lock_guard<std::mutex> lock(mutex());
    messages().push_back(message.toStdString());
  }

  fwtest::LogCapture myLog;
  QtMessageHandler myPrevious = nullptr;
};

/// Keeps a picture of the main window in the build folder's journeys/.
inline QString keepShot(const QString &name)
{
  const QString dir = QStringLiteral(FW_JOURNEY_SHOTS);
  QDir().mkpath(dir);
  const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
  FWEMainWindow::getIt()->grab().save(path);
  return path;
}

using fwetest::openEditWindows;

/// The text of a visible message box, or empty.
inline QString visibleBoxText()
{
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *box = qobject_cast<QMessageBox *>(widget))
      if (box->isVisible())
        return box->text();
  return QString();
}

/// Runs a step on the GUI thread every 10 ms while it lives, also inside a
/// modal box or a connect that waits.
class Poll : public QObject
{
public:
  explicit Poll(std::function<void()> step) : myStep(std::move(step))
  {
    connect(&myTimer, &QTimer::timeout, this, [this] { myStep(); });
    myTimer.start(10);
  }

private:
  std::function<void()> myStep;
  QTimer myTimer;
};

inline FWEToolBarRobotServer *connectBar()
{
  return qobject_cast<FWEToolBarRobotServer *>(FWEMainWindow::getIt()->toolBar(0));
}

/// Ticks the connect tool bar's window check boxes: fleet, config, map.
inline void chooseWindows(bool fleet, bool config, bool map)
{
  const bool states[FWEFileFormats::TARGET_COUNT] = {fleet, config, map, false, false, false};
  for (int target = 0; target < FWEFileFormats::TARGET_COUNT; ++target)
    if (KxQCheckToolButton *button = connectBar()->targetButton(target))
      button->setOn(states[target]);
}

/// While it lives, the connect tool bar's login dialog is answered once with
/// the user and password, typed as a user types them.
class LoginAnswer
{
public:
  LoginAnswer(const QString &user, const QString &password)
      : myPoll([this, user, password] { answer(user, password); })
  {
  }
  /// Whether the dialog's Connect has been clicked.
  bool isAnswered() const { return myIsAnswered; }

private:
  void answer(const QString &user, const QString &password)
  {
    FWERobotLoginDialog *dialog = connectBar()->loginDialog();
    if (myIsAnswered || dialog == nullptr || !dialog->isVisible() ||
        !dialog->loginBox()->isEnabled())
      return;
    myIsAnswered = true;
    KxQLoginInfoBox *box = dialog->loginBox();
    box->userNameCombo()->setEditText(user);
    box->passwordField()->clear();
    QTest::keyClicks(box->passwordField(), password);
    dialog->connectButton()->click();
  }

  bool myIsAnswered = false;
  Poll myPoll;
};

/// Types the server into the connect tool bar and clicks Connect; the login
/// dialog that asks is answered with the user and password. The robot id,
/// 0 when the connect failed.
inline int connectAs(const QString &server, const QString &user, const QString &password)
{
  FWEToolBarRobotServer *bar = connectBar();
  LoginAnswer login(user, password);
  bar->serverComboBox()->setEditText(server);
  bar->connectButton()->click();
  kxqtest::waitFor([&] { return bar->currentRobotId() != 0; }, 60000);
  return bar->currentRobotId();
}

/// The Show Robot button of a map window's tool bar, once it is shown and
/// enabled; null when it does not come.
inline FWEButtonShowRobot *showRobotButton(FWEEditMapWindow *map)
{
  auto *pane = qobject_cast<FWEPaneMap *>(map->pane(FWEEditMapWindow::MAP_PANE));
  if (pane == nullptr || pane->mapToolBar() == nullptr)
    return nullptr;
  FWEButtonShowRobot *show = nullptr;
  kxqtest::waitFor(
      [&]
      {
        for (FWEButtonShowRobot *button : pane->mapToolBar()->findChildren<FWEButtonShowRobot *>())
          if (button->isVisible() && button->isEnabled())
            show = button;
        return show != nullptr;
      });
  return show;
}

/// Shows the robot in its map window as a user does, with the Show Robot
/// button; true once it is shown (at once when it is already).
inline bool showRobot(FWEEditMapWindow *map, int robotId)
{
  if (map->robotIdOfMiniVigilux() == robotId)
    return true;
  FWEButtonShowRobot *show = showRobotButton(map);
  if (show == nullptr)
    return false;
  show->click();
  return kxqtest::waitFor([&] { return map->robotIdOfMiniVigilux() == robotId; });
}

/// A robot's map window once its map is read; null when it does not come.
inline FWEEditMapWindow *robotMapWindow(int robotId)
{
  FWEEditMapWindow *map = nullptr;
  kxqtest::waitFor(
      [&]
      {
        map = qobject_cast<FWEEditMapWindow *>(
            FWEMainWindow::getIt()->findRemoteEditWindow(robotId, FWEFileFormats::MAP_TARGET));
        return map != nullptr && map->mapData() != nullptr &&
               map->mapData()->readState() == KxQMapData::READ_SUCCEEDED;
      },
      60000);
  return map != nullptr && map->mapData() != nullptr &&
                 map->mapData()->readState() == KxQMapData::READ_SUCCEEDED
             ? map
             : nullptr;
}

/// A robot connected with its map and fleet windows; while this lives, the
/// fleet window's word about a robot without a fleet queue is answered.
struct RobotWindows
{
  int robotId = 0;
  FWEEditMapWindow *map = nullptr;
  FWEEditFleetWindow *fleet = nullptr;
  std::unique_ptr<Poll> answer;
};

/// Connects with the Fleet and Map windows chosen; the robot id is 0 when
/// the connect failed, the windows null when they did not come.
inline RobotWindows connectWithMapAndFleet(const QString &server, const QString &user,
                                           const QString &password)
{
  RobotWindows windows;
  chooseWindows(true, false, true);
  windows.answer.reset(new Poll(
      []
      {
        for (QWidget *widget : QApplication::topLevelWidgets())
          if (auto *box = qobject_cast<KxQMessageBox *>(widget))
            if (box->isVisible())
              box->done(0);
      }));
  windows.robotId = connectAs(server, user, password);
  if (windows.robotId == 0)
    return windows;
  kxqtest::waitFor(
      [&]
      {
        auto *map = qobject_cast<FWEEditMapWindow *>(FWEMainWindow::getIt()->findRemoteEditWindow(
            windows.robotId, FWEFileFormats::MAP_TARGET));
        if (map != nullptr && map->mapData() != nullptr &&
            map->mapData()->readState() != KxQMapData::READ_PENDING &&
            map->mapViewWidget() != nullptr && map->mapViewWidget()->map() != nullptr &&
            map->mapViewWidget()->map()->areMapItemsCreated())
          windows.map = map;
        return windows.map != nullptr;
      },
      60000);
  kxqtest::waitFor(
      [&]
      {
        for (FWEEditWindow *window : openEditWindows())
          if (auto *fleet = qobject_cast<FWEEditFleetWindow *>(window))
            windows.fleet = fleet;
        return windows.fleet != nullptr;
      },
      60000);
  return windows;
}

/// Disconnects a robot through the connect tool bar as a user does (its
/// server named, Disconnect pressed); true once every window has gone.
inline bool disconnectRobot(const QString &server, int robotId)
{
  FWEToolBarRobotServer *bar = connectBar();
  bar->serverComboBox()->setEditText(server);
  if (!kxqtest::waitFor([&] { return bar->currentRobotId() == robotId; }))
    return false;
  bar->connectButton()->click();
  return kxqtest::waitFor([] { return openEditWindows().isEmpty(); }, 30000);
}

/// The main window shown at a journey's size, with every window kind.
inline FWEMainWindow *showMainWindow()
{
  journeyapp::startApplication();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->resize(1200, 900);
  main->show();
  kxqtest::flushEvents();
  return main;
}

/// A plant of 8 by 6 m with its two goals and these points.
inline std::string plantMap(const std::vector<std::pair<int, int>> &points)
{
  std::string out =
      "2D-Map\nMinPos: 0 0\nMaxPos: 8000 6000\nNumPoints: " + std::to_string(points.size()) +
      "\nPointsAreSorted: false\nResolution: 100\n"
      "Cairn: Goal 6000 4500 0.000000 \"\" ICON \"Shelf\"\n"
      "Cairn: Goal 2000 4500 0.000000 \"\" ICON \"Packing\"\n";
  fwtest::appendMapPoints(&out, "", points);
  return out;
}

/// A plant of 8 by 6 m with its corners and two goals.
inline std::string plantMap()
{
  return plantMap({{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}});
}

/// Points in rows of columns from (100, 100), dx and dy apart.
inline std::vector<std::pair<int, int>> gridPoints(int count, int columns, int dx, int dy)
{
  std::vector<std::pair<int, int>> points;
  for (int i = 0; i < count; ++i)
    points.emplace_back(100 + (i % columns) * dx, 100 + (i / columns) * dy);
  return points;
}

/// The plant's map with enough points to take many packets to send.
inline std::string bigPlantMap()
{
  return plantMap(gridPoints(20000, 200, 39, 58));
}
} // namespace journey

#endif // JOURNEY_ROBOT_SUPPORT_H
