// What the quit journeys share: the three ways a user ends the application
// and a suite of its own for each, the window system's close and keys as a
// user makes them, the boxes met on the way, the application's loop run
// until its quit and how it ended, and what the fixture program's servers
// saw of it.
#ifndef FWE_JOURNEY_QUIT_SUPPORT_H
#define FWE_JOURNEY_QUIT_SUPPORT_H

#include "journey_app_support.h"
#include "journey_robot_support.h"

#include "FWEGui/FWEMainWindow.h"
#include "map/KxMapObject.h"
#include "map/KxMapSimple.h"

#include "fwtesting/ChildProcess.h"
#include "fwtesting/RobotConfigService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace journeyquitrobots
{
enum class Ending
{
  CLOSE_BUTTON,
  FILE_EXIT,
  QUIT_SIGNAL
};

/// How an ending is named: in what the journeys print, at the end of a
/// suite's name and at the start of a test's.
struct EndingWords
{
  const char *name;
  const char *suite;
  const char *test;
};

inline const EndingWords &wordsOf(Ending ending)
{
  // In the order of the endings.
  static const EndingWords WORDS[] = {{"close button", "Close", "CloseButton"},
                                      {"File > Exit", "Exit", "FileExit"},
                                      {"SIGTERM", "Signal", "Sigterm"}};
  return WORDS[static_cast<int>(ending)];
}

inline const char *nameOf(Ending ending)
{
  return wordsOf(ending).name;
}

/// A journey run as a test of its own.
class RegisteredJourney : public ::testing::Test
{
public:
  explicit RegisteredJourney(std::function<void()> run) : myRun(std::move(run)) {}
  void TestBody() override { myRun(); }

private:
  std::function<void()> myRun;
};

/// Registers the journey as the one test of a suite (before the tests run:
/// from a namespace-scope initializer).
inline void registerJourney(const std::string &suite, const std::string &test,
                            const std::function<void()> &run, const char *file = __builtin_FILE(),
                            int line = __builtin_LINE())
{
  ::testing::RegisterTest(suite.c_str(), test.c_str(), nullptr, nullptr, file, line,
                          [run]() -> ::testing::Test * { return new RegisteredJourney(run); });
}

/// Registers run(ending) once for each ending, each a suite of its own (a
/// process quits its application once): suite + "Close", "Exit" or
/// "Signal", its test "CloseButton", "FileExit" or "Sigterm" + what. True.
inline bool registerQuits(const char *suite, const char *what,
                          std::initializer_list<Ending> endings,
                          const std::function<void(Ending)> &run,
                          const char *file = __builtin_FILE(), int line = __builtin_LINE())
{
  for (Ending ending : endings)
    registerJourney(
        std::string(suite) + wordsOf(ending).suite, std::string(wordsOf(ending).test) + what,
        [run, ending] { run(ending); }, file, line);
  return true;
}

/// The window system's input as a user makes it. Under an X server (the
/// xcb platform, ctest's FloorwrightXvfbQuit* entries) it goes through the
/// server, from a small program of Debian's own python3 with the X library
/// (tests/x_window_events.py, started once); elsewhere through the entries
/// the platform itself calls. Either way Qt drops a close to a window that
/// a modal box blocks, as it drops a user's; each request comes after the
/// one before.
class WindowSystem
{
public:
  /// The window manager's close message, as the close button sends it.
  static void close(QWidget *window)
  {
    if (isX())
      it().send("close", window, nullptr);
    else if (window->windowHandle() != nullptr)
      QWindowSystemInterface::handleCloseEvent(window->windowHandle());
  }
  /// The key pressed and let go with the window focused (an X keysym name).
  static void pressKey(QWidget *window, Qt::Key key, const char *keysym)
  {
    if (isX())
      it().send("key", window, keysym);
    else if (QWindow *handle = window->windowHandle())
    {
      QWindowSystemInterface::handleKeyEvent(handle, QEvent::KeyPress, key, Qt::NoModifier);
      QWindowSystemInterface::handleKeyEvent(handle, QEvent::KeyRelease, key, Qt::NoModifier);
    }
  }

private:
  WindowSystem() = default;
  ~WindowSystem()
  {
    if (myInput >= 0)
      ::close(myInput);
    if (myOutput >= 0)
      ::close(myOutput);
    if (myPid > 0)
      waitpid(myPid, nullptr, 0);
  }
  static bool isX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }
  static WindowSystem &it()
  {
    static WindowSystem sender;
    return sender;
  }
  void send(const char *what, QWidget *window, const char *keysym)
  {
    if (myPid < 0)
    {
      const std::string script = std::string(FW_EDITOR_SOURCE_DIR) + "/tests/x_window_events.py";
      if (!fwtest::spawnPiped("/usr/bin/python3", {script}, &myPid, &myInput, &myOutput))
        return;
    }
    std::string line = std::string(what) + " " + std::to_string(window->winId());
    if (keysym != nullptr)
      line += std::string(" ") + keysym;
    line += "\n";
    // Not waited for: the server delivers what the program sends in order.
    if (write(myInput, line.data(), line.size()) != ssize_t(line.size()))
      std::fprintf(stderr, "the X input program took no request\n");
  }

  pid_t myPid = -1;
  int myInput = -1;
  int myOutput = -1;
};

/// A box answered at once under an X server without a window manager asks
/// the server for the focus after it has gone: Qt notes the server's
/// refusal, which is no fault of the journey.
inline void allowXServerFocusNote(journeyapp::WarningTrap &trap)
{
  trap.allow(QStringLiteral("(BadMatch), sequence:"),
             QStringLiteral("a dialog answered at once asks the X server for the focus after "
                            "it has gone"));
}

/// The visible message box of that name, or null.
inline QMessageBox *visibleBox(const char *objectName)
{
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *box = qobject_cast<QMessageBox *>(widget))
      if (box->isVisible() && box->objectName() == QLatin1String(objectName))
        return box;
  return nullptr;
}

/// Clicks the box's button of that text; false when it has none.
inline bool clickButton(QMessageBox *box, const QString &text)
{
  for (QAbstractButton *button : box->buttons())
    if (button->text().remove('&') == text)
    {
      button->click();
      return true;
    }
  return false;
}

/// The quit asked for once: the close button's close message (dropped while
/// a modal box is up), File > Exit picked, or SIGTERM.
inline void requestQuit(Ending ending)
{
  if (ending == Ending::CLOSE_BUTTON)
    WindowSystem::close(FWEMainWindow::getIt());
  else if (ending == Ending::FILE_EXIT)
    journeyapp::pick(QStringLiteral("File"), QStringLiteral("Exit"));
  else
    ::raise(SIGTERM);
}

/// A user's quit, one step a tick (call step() from a journey::Poll) until
/// the application has taken it. SIGTERM needs no more than its signal. The
/// close button does nothing while an application-modal box is up, and the
/// menus are out of reach then: the user first answers the box with its
/// Esc (or, with WAIT_BOXES, waits until it goes by itself), then quits
/// again. What the user met is kept for the journey to check.
class UserQuit
{
public:
  enum Boxes
  {
    ESC_BOXES,
    WAIT_BOXES
  };
  explicit UserQuit(Ending ending, Boxes boxes = ESC_BOXES) : myEnding(ending), myBoxes(boxes) {}

  void step()
  {
    FWEMainWindow *main = FWEMainWindow::getIt();
    QWidget *modal = QApplication::activeModalWidget();
    if (!myBox.isNull() && (myBox != modal || !myBox->isVisible()))
      myBox = nullptr;
    if (myIsUnderBox && myBox.isNull())
    {
      // The box went: the close tried under it came before its Esc, and
      // came to nothing.
      myIsUnderBox = false;
      if (main->isQuitRequested())
        isCloseTakenUnderABox = true;
    }
    if (main->isQuitRequested())
    {
      isTaken = true;
      return;
    }
    if (myEnding == Ending::QUIT_SIGNAL)
    {
      if (!isTaken)
        ::raise(SIGTERM);
      isTaken = true;
      return;
    }
    if (modal != nullptr)
    {
      if (!myBox.isNull())
        return;
      myBox = modal;
      myIsUnderBox = true;
      boxes << (qobject_cast<QMessageBox *>(modal) != nullptr
                    ? qobject_cast<QMessageBox *>(modal)->text()
                    : modal->windowTitle());
      if (myEnding == Ending::CLOSE_BUTTON)
      {
        WindowSystem::close(main);
        ++closesUnderBoxes;
      }
      if (myBoxes == ESC_BOXES)
        WindowSystem::pressKey(modal, Qt::Key_Escape, "Escape");
      return;
    }
    requestQuit(myEnding);
    ++requests;
  }

  bool isTaken = false;
  /// The modal boxes met, by their text or title.
  QStringList boxes;
  int closesUnderBoxes = 0;
  /// A close under a box was taken all the same: Qt dropped none.
  bool isCloseTakenUnderABox = false;
  /// The quits asked for with no box up.
  int requests = 0;

private:
  Ending myEnding;
  Boxes myBoxes;
  QPointer<QWidget> myBox;
  bool myIsUnderBox = false;
};

/// What a quit came to: the event loop's exit code and how long after the
/// request the loop ended.
struct Quit
{
  int exitCode = -1;
  qint64 msec = -1;
};

/// Runs the application's event loop, as the program does, and asks it to
/// quit once the loop turns; a quit that does not end the loop within a
/// minute ends it with 99.
inline Quit runAndQuit(Ending ending)
{
  QElapsedTimer clock;
  Quit quit;
  quit.exitCode = journeyapp::runApplication(
      [&clock, ending]
      {
        clock.start();
        requestQuit(ending);
      },
      60000);
  quit.msec = clock.elapsed();
  return quit;
}

/// Keeps the journey's warnings, and the main window's word that the
/// environment's shutdown ended it, not its time limit.
struct EndWatch
{
  EndWatch()
  {
    allowXServerFocusNote(trap);
    trap.watch(QStringLiteral("FWEMainWindow::handleEnvShutdownComplete()"));
    trap.watch(QStringLiteral("FWEMainWindow::handleShutdownTimeout()"));
  }
  void expectEndedByShutdown()
  {
    EXPECT_TRUE(trap.logged(QStringLiteral("FWEMainWindow::handleEnvShutdownComplete()")));
    EXPECT_FALSE(trap.logged(QStringLiteral("FWEMainWindow::handleShutdownTimeout()")))
        << "the main window's time limit ended it: something in flight was never ended";
  }
  journeyapp::WarningTrap trap;
};

/// The end frames the fixture's servers received and the connections still
/// logged in, as it reports them.
inline std::pair<int, int> endsAndLogins(journey::Fixture &fixture)
{
  int ends = -1;
  int logins = -1;
  for (const std::string &line : fixture.ask("ENDS"))
    if (line.compare(0, 5, "ENDS ") == 0)
      ends = std::atoi(line.c_str() + 5);
  for (const std::string &line : fixture.ask("LOGINS"))
    if (line.compare(0, 7, "LOGINS ") == 0)
      logins = std::atoi(line.c_str() + 7);
  return {ends, logins};
}

/// A robot configuration that names its map file.
inline std::vector<fwtest::ConfigSection> mapFileConfig()
{
  fwtest::ConfigSection files;
  files.name = "Files";
  files.category = "Files";
  files.params.push_back(fwtest::ConfigParam::Text("Map", "current.map"));
  return {files};
}

/// Where a stored map has the goal; -1 when it cannot be read.
inline double storedGoalX(const std::string &mapPath, const char *name)
{
  KxMapSimple stored;
  if (!stored.readFile(mapPath.c_str()))
    return -1;
  KxMapObject *goal = stored.findMapObject(name, "Goal");
  return goal != nullptr ? goal->getPose().getX() : -1;
}
} // namespace journeyquitrobots

#endif // FWE_JOURNEY_QUIT_SUPPORT_H
