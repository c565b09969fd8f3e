#ifndef FWE_JOURNEY_APP_SUPPORT_H
#define FWE_JOURNEY_APP_SUPPORT_H

// What the end-to-end journeys share: Qt's warnings (assertions among them)
// kept to fail the journey, the main window's menu entries as a user picks
// them, answers to the application's own file dialog, mouse input on a map
// view, and pictures kept in the build folder.

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEQuitSignalNotifier.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"
#include "journey_expected.h"

#include <QApplication>
#include <QCoreApplication>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPair>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>
#include <functional>
#include <mutex>

namespace journeyapp
{
/// Keeps every Qt warning, critical message and "ASSERT" line while alive
/// (from any thread); the debug lines it only searches on request.
class WarningTrap
{
public:
  WarningTrap()
  {
    std::lock_guard<std::mutex> guard(lock());
    current() = this;
    myPrevious = qInstallMessageHandler(&WarningTrap::handle);
  }
  ~WarningTrap()
  {
    qInstallMessageHandler(myPrevious);
    std::lock_guard<std::mutex> guard(lock());
    current() = nullptr;
  }
  WarningTrap(const WarningTrap &) = delete;
  WarningTrap &operator=(const WarningTrap &) = delete;

  /// The warnings so far, one a line.
  QString warnings() const
  {
    std::lock_guard<std::mutex> guard(lock());
    return myWarnings.join(QLatin1Char('\n'));
  }
  bool isClean() const
  {
    std::lock_guard<std::mutex> guard(lock());
    return myWarnings.isEmpty();
  }
  /// Whether any message so far, of any kind, held the text.
  bool logged(const QString &text) const
  {
    std::lock_guard<std::mutex> guard(lock());
    for (const QString &line : myLines)
      if (line.contains(text))
        return true;
    return false;
  }
  /// A warning known to come and reported elsewhere: kept apart and
  /// printed at the end instead of failing the journey.
  void allow(const QString &text, const QString &reason)
  {
    std::lock_guard<std::mutex> guard(lock());
    myAllowed.append(qMakePair(text, reason));
  }
  /// The generated test maps' scan record carries no times; the reader says so.
  void allowGeneratedScanRecord()
  {
    allow(QStringLiteral("KxQMetaInfoScan::processParams() scan file last modified not found"),
          QStringLiteral("the generated map's scan record has no file time"));
    allow(QStringLiteral("KxQMetaInfoScan::processParams() process timestamp not found"),
          QStringLiteral("the generated map's scan record has no processing time"));
  }
  /// The known warnings met, each once, with their reasons.
  QString known() const
  {
    std::lock_guard<std::mutex> guard(lock());
    QStringList lines = myKnown;
    lines.removeDuplicates();
    return lines.join(QLatin1Char('\n'));
  }
  /// Names the part of the journey under way; warnings carry it.
  void stage(const QString &name)
  {
    std::lock_guard<std::mutex> guard(lock());
    myStage = name;
  }
  /// Debug lines that hold this text are kept for logged().
  void watch(const QString &text)
  {
    std::lock_guard<std::mutex> guard(lock());
    myWatched.append(text);
  }

private:
  static WarningTrap *&current()
  {
    static WarningTrap *trap = nullptr;
    return trap;
  }
  static std::mutex &lock()
  {
    static std::mutex mutex;
    return mutex;
  }
  /// What the offscreen platform says of itself, not of the application.
  static bool isPlatformNote(const QString &message)
  {
    return QGuiApplication::platformName() == QLatin1String("offscreen") &&
           message.startsWith(QLatin1String("This plugin does not support "));
  }
  static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
  {
    QtMessageHandler previous = nullptr;
    {
      std::lock_guard<std::mutex> guard(lock());
      WarningTrap *trap = current();
      if (trap == nullptr)
        return;
      previous = trap->myPrevious;
      const bool isWarning = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg ||
                             message.contains(QLatin1String("ASSERT"));
      bool isKnown = false;
      for (const auto &allowed : trap->myAllowed)
        if (isWarning && message.contains(allowed.first))
        {
          isKnown = true;
          trap->myKnown.append(
              QStringLiteral("[%1] %2 (%3)").arg(trap->myStage, allowed.first, allowed.second));
        }
      if (isWarning && !isKnown && !isPlatformNote(message) &&
          !journeyexpected::isMeantAssertion(message))
        trap->myWarnings.append(QStringLiteral("[%1] %2").arg(trap->myStage, message));
      bool isWatched = isWarning;
      for (const QString &text : trap->myWatched)
        isWatched = isWatched || message.contains(text);
      if (isWatched)
        trap->myLines.append(message);
    }
    // Warnings still reach the test's output (FW_JOURNEY_DEBUG: all).
    static const bool isAll = qEnvironmentVariableIsSet("FW_JOURNEY_DEBUG");
    if (previous != nullptr && (isAll || (type != QtDebugMsg && type != QtInfoMsg)))
      previous(type, context, message);
  }

  QtMessageHandler myPrevious = nullptr;
  QStringList myWarnings;
  QStringList myLines;
  QStringList myWatched;
  QString myStage;
  QList<QPair<QString, QString>> myAllowed;
  QStringList myKnown;
};

/// A menu's or an entry's text as a user reads it: no mnemonic marks, one
/// line, no shortcut.
inline QString plainText(QString text)
{
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  const int tab = text.indexOf(QLatin1Char('\t'));
  return tab >= 0 ? text.left(tab) : text;
}

/// The entry of a menu of the main window's menu bar, opened as a user
/// opens it (submenus too): the first whose text starts with entry.
inline QAction *findEntry(QMenu *menu, const QString &entry)
{
  emit menu->aboutToShow();
  for (bool isWhole : {true, false})
    for (QAction *action : menu->actions())
    {
      if (action->isSeparator())
        continue;
      const QString text = plainText(action->text());
      if (isWhole ? text == entry : text.startsWith(entry))
        return action;
    }
  for (QAction *action : menu->actions())
    if (action->menu() != nullptr && action->menu() != menu)
      if (QAction *inner = findEntry(action->menu(), entry))
        return inner;
  return nullptr;
}

inline QAction *menuEntry(const QString &menuTitle, const QString &entry)
{
  FWEMainWindow *main = FWEMainWindow::getIt();
  for (QAction *top : main->menuBar()->actions())
    if (top->menu() != nullptr && plainText(top->text()) == menuTitle)
      return findEntry(top->menu(), entry);
  return nullptr;
}

/// Picks a menu entry; false when it is missing or disabled.
inline bool pick(const QString &menuTitle, const QString &entry)
{
  QAction *action = menuEntry(menuTitle, entry);
  if (action == nullptr || !action->isEnabled())
  {
    std::fprintf(stderr, "menu entry %s > %s is %s\n", qPrintable(menuTitle), qPrintable(entry),
                 action == nullptr ? "missing" : "disabled");
    return false;
  }
  action->trigger();
  return true;
}

/// Chooses the file in the dialog and clicks its Open or Save button, as a
/// user does.
inline void acceptFileDialog(QFileDialog *dialog, const QString &path)
{
  kxqtest::chooseInFileDialog(dialog, path);
  if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
    for (QAbstractButton *button : buttons->buttons())
      if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole && button->isEnabled())
      {
        button->click();
        return;
      }
  QMetaObject::invokeMethod(dialog, "accept");
}

/// Answers the next file dialog: the file typed in, the filter of the
/// format chosen when given, then the dialog's own accept.
inline void answerFileDialog(const QString &path, const QString &filter = QString())
{
  kxqtest::whenModal<QFileDialog>(
      [path, filter](QFileDialog *dialog)
      {
        if (!filter.isEmpty())
          dialog->selectNameFilter(filter);
        acceptFileDialog(dialog, path);
      });
}

using fwetest::openEditWindows;

/// The open window of a file, once it is there.
template <class W>
W *windowOf(const QString &path)
{
  for (FWEEditWindow *window : openEditWindows())
    if (QDir::cleanPath(window->filePathName()) == QDir::cleanPath(path))
      return qobject_cast<W *>(window);
  return nullptr;
}

/// A map window whose file is read and whose items are made.
inline bool isMapShown(FWEEditMapWindow *window)
{
  return window != nullptr && window->mapData() != nullptr &&
         window->mapData()->readState() != KxQMapData::READ_PENDING &&
         window->mapViewWidget() != nullptr && window->mapViewWidget()->map() != nullptr &&
         window->mapViewWidget()->map()->areMapItemsCreated();
}

/// The scanner as the journeys want it: it starts when the user says, with
/// no box about another or a busy scan, no question about the file's name,
/// and no save or word of its own at the end.
inline void quietScanner()
{
  for (const char *key : {"/scanStartOther", "/scanBusy"})
    KxQOptionalMessageBox::setShowMessage(QString::fromLatin1(key), false);
  FWEMapScannerUserPrefs *prefs = FWEMapScanner::getIt()->userPrefs();
  prefs->setAutoStart(false);
  prefs->setAutoSave(false);
  prefs->setShowFileRename(false);
  prefs->setShowRegistrationComplete(false);
}

/// A map opened from File > Open as a user does: its window once the map is
/// shown, else null.
inline FWEEditMapWindow *openMap(const QString &path, int msec = 60000)
{
  answerFileDialog(path);
  if (!pick(QStringLiteral("File"), QStringLiteral("Open...")))
    return nullptr;
  FWEEditMapWindow *window = nullptr;
  kxqtest::waitFor(
      [&]
      {
        window = windowOf<FWEEditMapWindow>(path);
        return isMapShown(window);
      },
      msec);
  return isMapShown(window) ? window : nullptr;
}

/// A scan log opened from File > Open as a user does: its window once its
/// view is made, else null.
inline FWEEditScanWindow *openScanLog(const QString &log)
{
  answerFileDialog(log);
  if (!pick(QStringLiteral("File"), QStringLiteral("Open...")))
    return nullptr;
  FWEEditScanWindow *window = nullptr;
  kxqtest::waitFor(
      [&]
      {
        window = windowOf<FWEEditScanWindow>(log);
        return window != nullptr && window->mapView() != nullptr;
      },
      60000);
  return window != nullptr && window->mapView() != nullptr ? window : nullptr;
}

inline void mouse(QWidget *view, QEvent::Type type, const QPoint &at, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  QMouseEvent event(type, QPointF(at), view->mapToGlobal(at), button, buttons, modifiers);
  QApplication::sendEvent(view, &event);
}

/// A press, a move in steps of a few pixels and a release, as a hand drags.
inline void drag(QWidget *view, const QPoint &from, const QPoint &to,
                 Qt::MouseButton button = Qt::LeftButton)
{
  mouse(view, QEvent::MouseButtonPress, from, button, button);
  const QPoint delta = to - from;
  const int steps = qMax(1, qMax(qAbs(delta.x()), qAbs(delta.y())) / 3);
  for (int i = 1; i <= steps; ++i)
    mouse(view, QEvent::MouseMove, from + delta * i / steps, Qt::NoButton, button);
  mouse(view, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
  kxqtest::flushEvents();
}

inline void click(QWidget *view, const QPoint &at)
{
  mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  mouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  kxqtest::flushEvents();
}

/// One notch of the wheel: forward (positive) zooms in.
inline void wheel(QWidget *view, const QPoint &at, int notches)
{
  // The pointer over the view: its window active, the view with the focus.
  if (!view->hasFocus())
  {
    QApplication::setActiveWindow(view->window());
    view->setFocus(Qt::MouseFocusReason);
  }
  QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &event);
  kxqtest::flushEvents();
}

inline QPoint pixelOf(KxQMapViewWidget *view, double x, double y)
{
  return view->mapPointToScreen(QPointF(x, y)).toPoint();
}

/// Before the main window is made: every window kind registered, and the
/// project's icons used, as the program finds its own beside its folder.
inline void startApplication()
{
  // Each environment (a journey may make a fresh one) gets them.
  const QString icons = kxqtest::projectIconFolder();
  if (!icons.isEmpty())
    KxQEnv::getIt()->setIconPath(icons);
  FWEWindowKinds::registerAll();
}

/// A fresh environment named appName, the main window shown at 1280x900
/// with every window kind registered.
inline FWEMainWindow *showMain(const QString &appName)
{
  kxqtest::resetEnv(appName);
  startApplication();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->userPrefs()->readState();
  main->resize(1280, 900);
  main->show();
  kxqtest::flushEvents();
  return main;
}

/// Every edit window closed, its edits dropped.
inline void closeAll()
{
  fwetest::closeEditWindowsUnasked();
}

/// The folder of the journeys' pictures in the build folder.
inline QString artefactFolder()
{
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/journeys");
  QDir().mkpath(folder);
  return folder;
}

/// The main window as a user sees it, kept as <name>.png in the build
/// folder; returns the path.
inline QString keepShot(const QString &name)
{
  kxqtest::flushEvents();
  const QString path = artefactFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
  FWEMainWindow::getIt()->grab().save(path);
  return path;
}

/// A box as the user sees it, kept as <name>.png in the build folder:
/// under an X server the whole screen, offscreen the box alone.
inline void keepBoxShot(QWidget *box, const QString &name)
{
  const QPixmap shot = QGuiApplication::platformName() == QLatin1String("xcb")
                           ? box->screen()->grabWindow(0)
                           : box->grab();
  shot.save(artefactFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline QByteArray fileBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A whole number from the environment, or the fallback.
inline int envNumber(const char *name, int fallback)
{
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
}

/// Runs the application's event loop as the program does, its quit signals
/// taken to the main window; start runs once the loop turns. A loop still
/// running after limitMs ends with 99.
inline int runApplication(const std::function<void()> &start, int limitMs)
{
  FWEQuitSignalNotifier quitSignals;
  QObject::connect(&quitSignals, &FWEQuitSignalNotifier::quitRequested,
                   &FWEMainWindow::quitRequested);
  quitSignals.listen();
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(limitMs);
  QTimer::singleShot(0, start);
  const int exitCode = QApplication::exec();
  // The last window's close may have posted a quit of its own: delivered
  // later, it would end at once every event loop the process runs next.
  QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
  return exitCode;
}
} // namespace journeyapp

#endif // FWE_JOURNEY_APP_SUPPORT_H
