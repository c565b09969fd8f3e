// Every menu entry and tool-bar button of the real main window, in each
// state that changes them: no document; a map file's window; the same map
// while another map is inserted into it; a robot's map window with the
// fixture robot (a program of its own) connected; a scan log's window; the
// fleet window of the fixture's fleet server. One table, one row per entry:
// where it is, in which states, whether it is enabled, and what a user sees
// when it is picked (a window, a dialog, a command on the fixture's wire, a
// changed document or view, an address opened) or that it is disabled. The
// menus and tool bars must hold the table's entries in the table's order,
// and nothing else. Every row's outcome is printed; a Qt warning or an
// assertion fails the journey.
//
// FW_JOURNEY_MENUS_DUMP=1 prints what each state's menus and tool bars
// hold instead.
#include "journey_app_support.h"
#include "journey_robot_support.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEEditScanWindow.h"
#include "FWEMap/FWEMapInserter.h"
#include "FWEMap/FWEMapScanner.h"
#include "FWEMap/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQCheckToolButton.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "../../../scanengine/tests/ScanLogGen.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QWhatsThis>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journeymenus
{
/// The states that change what the menus and tool bars hold.
enum State : unsigned
{
  NONE = 1,   // no document
  MAP = 2,    // a map file's window
  INSERT = 4, // that window while another map is inserted into it
  ROBOT = 8,  // the fixture robot's map window, the robot connected
  SCAN = 16,  // a scan log's window
  FLEET = 32, // the fixture fleet server's fleet window
};
const unsigned DOCS = MAP | INSERT | ROBOT | SCAN | FLEET;
const unsigned ALL = NONE | DOCS;
const State STATES[] = {NONE, MAP, INSERT, SCAN, ROBOT, FLEET};

const char* stateName(unsigned state)
{
  switch (state)
  {
  case NONE:
    return "no document";
  case MAP:
    return "map";
  case INSERT:
    return "inserting";
  case ROBOT:
    return "robot";
  case SCAN:
    return "scan";
  default:
    return "fleet";
  }
}

/// What a user sees when an entry is picked.
enum class Effect
{
  Off,     // disabled, as its Part gives for the state; not picked
  Opens,   // a window or dialog of the class named shows (and is closed again)
  Wire,    // the robot receives the command named
  Changes, // the probe named reads otherwise ("probe") or reads a value ("probe=value")
  Url,     // an address of the scheme named is opened
  Submenu, // it holds a submenu, whose entries are rows of their own
  SetUp,   // the state's own set-up picks it (the server typed, Connect, Insert Map...)
};

struct Row
{
  unsigned states;
  /// A menu path ("File", "Robot/Monitor") or a tool bar by object name
  /// ("@ConnectTools").
  const char* place;
  /// The entry's text as its Part quotes it (line breaks as "\n").
  const char* text;
  bool isEnabled;
  Effect effect;
  /// The class, command, probe or scheme the effect is checked by.
  const char* check;
  /// The button that answers a message box on the way; the box's own
  /// escape otherwise.
  const char* answer = nullptr;
  /// Picked after the state's other rows: it ends the state.
  bool isLast = false;
};

FWEMainWindow* mainWin()
{
  return FWEMainWindow::getIt();
}

/// An entry's text without its shortcut.
QString actionText(QAction* action)
{
  const QString text = action->text();
  const int tab = text.indexOf(QLatin1Char('\t'));
  return tab >= 0 ? text.left(tab) : text;
}

/// A tool-bar entry: its action and, for a widget, the button that a user
/// clicks.
struct Entry
{
  QAction* action = nullptr;
  QAbstractButton* button = nullptr;
  QWidget* widget = nullptr;
  QString text;
};

/// What a tool-bar entry shows: its action's text, or the text of the
/// button or box that stands for it ("[tool tip]" for a box).
Entry toolBarEntry(QAction* action, QToolBar* bar)
{
  Entry entry;
  entry.action = action;
  QWidget* widget = bar->widgetForAction(action);
  if (auto* inner = qobject_cast<QWidgetAction*>(action))
    if (inner->defaultWidget() != nullptr)
      widget = inner->defaultWidget();
  entry.widget = widget;
  if (auto* check = qobject_cast<KxQCheckToolButton*>(widget))
  {
    entry.button = check->findChild<QAbstractButton*>();
    entry.text = check->text();
    return entry;
  }
  if (!action->text().isEmpty())
  {
    entry.text = actionText(action);
    entry.button = qobject_cast<QAbstractButton*>(widget);
    return entry;
  }
  entry.button = qobject_cast<QAbstractButton*>(widget);
  if (entry.button == nullptr && widget != nullptr)
    entry.button = widget->findChild<QAbstractButton*>();
  if (entry.button != nullptr && !entry.button->text().isEmpty())
    entry.text = entry.button->text();
  else if (widget != nullptr)
    entry.text = QStringLiteral("[%1]").arg(widget->toolTip().isEmpty()
                                              ? QString::fromLatin1(widget->metaObject()->className())
                                              : widget->toolTip());
  return entry;
}

/// The visible tool bars, by object name.
QMap<QString, QToolBar*> visibleToolBars()
{
  QMap<QString, QToolBar*> bars;
  for (QToolBar* bar : mainWin()->findChildren<QToolBar*>())
    if (bar->isVisible() && !bar->objectName().isEmpty())
      bars.insert(bar->objectName(), bar);
  return bars;
}

/// An entry of the menus (with the action's own text as the entry's
/// text) or of a tool bar.
Entry findEntry(const QString& place, const QString& text)
{
  if (place.startsWith(QLatin1Char('@')))
  {
    QToolBar* bar = visibleToolBars().value(place.mid(1));
    if (bar != nullptr)
      for (QAction* action : bar->actions())
        if (action->isVisible() && !action->isSeparator())
        {
          Entry entry = toolBarEntry(action, bar);
          if (entry.text == text)
            return entry;
        }
    return Entry();
  }
  const QStringList path = place.split(QLatin1Char('/'));
  QList<QAction*> actions = mainWin()->menuBar()->actions();
  for (const QString& title : path)
  {
    QMenu* menu = nullptr;
    for (QAction* action : actions)
      if (action->menu() != nullptr && journeyapp::plainText(action->text()) == title)
        menu = action->menu();
    if (menu == nullptr)
      return Entry();
    emit menu->aboutToShow();
    actions = menu->actions();
  }
  for (QAction* action : actions)
    if (action->isVisible() && !action->isSeparator() && actionText(action) == text)
    {
      Entry entry;
      entry.action = action;
      entry.text = text;
      return entry;
    }
  return Entry();
}

/// Lists entries that stand for the user's own files and windows (the
/// recent files, the open windows): they carry a number as their data.
bool isListEntry(QAction* action)
{
  bool isNumber = false;
  action->data().toInt(&isNumber);
  return isNumber && action->data().type() == QVariant::Int && action->data().toInt() >= 100;
}

/// Every place's entries, in order, as the state shows them.
void collectMenu(QMenu* menu, const QString& place, QMap<QString, QStringList>* entries)
{
  emit menu->aboutToShow();
  QStringList& list = (*entries)[place];
  for (QAction* action : menu->actions())
  {
    if (!action->isVisible() || action->isSeparator() || isListEntry(action))
      continue;
    list.append(actionText(action));
    if (action->menu() != nullptr && action->menu() != menu)
      collectMenu(action->menu(), place + QLatin1Char('/') + journeyapp::plainText(action->text()),
                  entries);
  }
}

QMap<QString, QStringList> shownEntries()
{
  QMap<QString, QStringList> entries;
  for (QAction* top : mainWin()->menuBar()->actions())
    if (top->menu() != nullptr && top->isVisible())
      collectMenu(top->menu(), journeyapp::plainText(top->text()), &entries);
  const QMap<QString, QToolBar*> bars = visibleToolBars();
  for (auto it = bars.constBegin(); it != bars.constEnd(); ++it)
  {
    QStringList& list = entries[QLatin1Char('@') + it.key()];
    for (QAction* action : it.value()->actions())
      if (action->isVisible() && !action->isSeparator())
        list.append(toolBarEntry(action, it.value()).text);
  }
  return entries;
}

QString quoted(const QString& text)
{
  QString shown = text;
  shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  return QLatin1Char('"') + shown + QLatin1Char('"');
}

/// Closes every modal dialog that opens while armed: a message box by the
/// button named (its escape otherwise), any other dialog by rejecting it;
/// keeps their classes and texts.
class ModalCloser
{
public:
  explicit ModalCloser(const QString& answer) : myAnswer(answer)
  {
    myTimer.setInterval(5);
    QObject::connect(&myTimer, &QTimer::timeout, [this] { closeModal(); });
    myTimer.start();
  }

  QStringList classes;
  QStringList texts;

private:
  void closeModal()
  {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible())
      return;
    classes.append(QString::fromLatin1(modal->metaObject()->className()));
    for (const QMetaObject* meta = modal->metaObject()->superClass(); meta != nullptr;
         meta = meta->superClass())
      classes.append(QString::fromLatin1(meta->className()));
    if (auto* box = qobject_cast<QMessageBox*>(modal))
    {
      texts.append(box->text());
      for (QAbstractButton* button : box->buttons())
        if (!myAnswer.isEmpty() && button->text().remove(QLatin1Char('&')) == myAnswer)
        {
          button->click();
          return;
        }
      if (box->escapeButton() != nullptr)
        box->escapeButton()->click();
      else
        box->reject();
      return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }

  QString myAnswer;
  QTimer myTimer;
};

/// The windows a user sees on top: top-level windows and the main
/// window's floating palettes.
QList<QWidget*> shownWindows()
{
  QList<QWidget*> shown;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget != mainWin())
      shown.append(widget);
  for (QDockWidget* dock : mainWin()->findChildren<QDockWidget*>())
    if (dock->isVisible() && !shown.contains(dock))
      shown.append(dock);
  return shown;
}

bool inherits(QObject* object, const QString& className)
{
  return object != nullptr && object->inherits(className.toLatin1().constData());
}
} // namespace journeymenus

/// Catches the addresses the application asks the desktop to open.
class UrlCatcher : public QObject
{
  Q_OBJECT

public:
  QList<QUrl> urls;

public slots:
  void open(const QUrl& url) { urls.append(url); }
};

namespace journeymenus
{
// clang-format off
/// Every entry of the menus and tool bars, in the order of each menu and
/// tool bar, with the states it is shown in.
const Row ROWS[] = {
  {NONE, "File", "&Open...", true, Effect::Opens, "QFileDialog"},
};
// clang-format on

/// Brings about each state, picks the table's entries and checks them.
class MenuWalk
{
public:
  MenuWalk(const fwtest::TempDir& dir, journeyapp::WarningTrap* trap) : myDir(dir), myTrap(trap)
  {
    myPlant = QString::fromStdString(myDir.write("plant.map", journey::plantMap()));
    myExtension = QString::fromStdString(myDir.write("annex.map", annexMap()));
    myLog = QString::fromStdString(myDir.write("office.2d", scantest::corridorLoop(20).text));
    myRobotRoot.write("plant.map", journey::plantMap());
    for (const char* scheme : {"file", "http", "https"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &myUrls, "open");
  }
  ~MenuWalk()
  {
    for (const char* scheme : {"file", "http", "https"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }

  /// A second map for the insert: its name differs from the open one's.
  static std::string annexMap()
  {
    std::string out = "2D-Map\nMinPos: 0 0\nMaxPos: 3000 2000\nNumPoints: 3\n"
                      "PointsAreSorted: false\nResolution: 100\n";
    fwtest::appendMapPoints(&out, "", {{0, 0}, {3000, 0}, {3000, 2000}});
    return out;
  }

  /// Brings the state about; it may already be there, in part or whole.
  bool enter(State state)
  {
    myTrap->stage(QString::fromLatin1(stateName(state)));
    myState = state;
    if (state != ROBOT)
      stopRobot();
    if (state != FLEET)
      stopFleet();
    FWEEditWindow* keep = nullptr;
    switch (state)
    {
    case NONE:
      break;
    case MAP:
    case INSERT:
      keep = openFile<FWEEditMapWindow>(myPlant);
      break;
    case SCAN:
      keep = openFile<FWEEditScanWindow>(myLog);
      break;
    case ROBOT:
      keep = robotMap();
      break;
    case FLEET:
      keep = fleetWindow();
      break;
    }
    if (state != NONE && keep == nullptr)
      return false;
    closeAllBut(keep);
    myWindow = keep;
    if (keep != nullptr)
      activate();
    if (auto* map = qobject_cast<FWEEditMapWindow*>(keep))
    {
      const bool isInserting = map->isInsertInProgress();
      if (state == MAP && isInserting)
        map->mapInserter()->cancelInsert();
      if (state == INSERT && !isInserting && !startInsert(map))
        return false;
    }
    flushEvents();
    return true;
  }

  /// The state's window active again, as a user clicks it.
  void activate()
  {
    if (!myWindow.isNull() && mainWin()->activeEditWindow() != myWindow.data())
      mainWin()->activateEditWindow(myWindow.data());
    flushEvents();
  }

  /// Leaves nothing behind: every window closed, every robot gone.
  void finish()
  {
    stopRobot();
    stopFleet();
    closeAllBut(nullptr);
  }

  /// Picks a row's entry as the state shows it; empty when it does what
  /// the row says, else what went wrong.
  QString pick(const Row& row)
  {
    activate();
    const Entry entry = findEntry(QString::fromUtf8(row.place), QString::fromUtf8(row.text));
    if (entry.action == nullptr)
      return QStringLiteral("missing");
    const bool isEnabled = isReachable(row, entry);
    if (isEnabled != row.isEnabled)
      return isEnabled ? QStringLiteral("enabled") : QStringLiteral("disabled");
    switch (row.effect)
    {
    case Effect::Off:
    case Effect::SetUp:
      return QString();
    case Effect::Submenu:
      return entry.action->menu() != nullptr && !entry.action->menu()->actions().isEmpty()
               ? QString()
               : QStringLiteral("no submenu");
    default:
      break;
    }
    const QString check = QString::fromUtf8(row.check);
    const QString probeName = check.section(QLatin1Char('='), 0, 0);
    const std::function<QString()> probe = probes.value(probeName);
    if (row.effect == Effect::Changes && !probe)
      return QStringLiteral("no probe %1").arg(probeName);
    const QString before = probe ? probe() : QString();
    const QList<QWidget*> windowsBefore = shownWindows();
    const QList<FWEEditWindow*> editBefore = journeyapp::openEditWindows();
    FWEEditWindow* activeBefore = mainWin()->activeEditWindow();
    const size_t wireBefore = row.effect == Effect::Wire ? wireCount(check) : 0;
    const int urlsBefore = myUrls.urls.size();
    QList<QPointer<QWidget>> activated;
    QMetaObject::Connection watch = QObject::connect(
      mainWin(), &FWEMainWindow::editWindowActivated, [&](QWidget* w) { activated.append(w); });

    QStringList modals;
    bool isSeen = false;
    {
      ModalCloser closer(QString::fromUtf8(row.answer != nullptr ? row.answer : ""));
      if (entry.button != nullptr)
        entry.button->click();
      else
        entry.action->trigger();
      auto isEffect = [&] {
        switch (row.effect)
        {
        case Effect::Opens:
          if (closer.classes.contains(check))
            return true;
          for (QWidget* shown : shownWindows())
            if (!windowsBefore.contains(shown) && inherits(shown, check))
              return true;
          for (FWEEditWindow* window : journeyapp::openEditWindows())
            if (!editBefore.contains(window) && inherits(window, check))
              return true;
          for (const QPointer<QWidget>& w : activated)
            if (!w.isNull() && w.data() != activeBefore && inherits(w.data(), check))
              return true;
          return false;
        case Effect::Wire:
          return wireCount(check) > wireBefore;
        case Effect::Changes:
          return check.contains(QLatin1Char('=')) ? probe() == check.section(QLatin1Char('='), 1)
                                                  : probe() != before;
        case Effect::Url:
          return myUrls.urls.size() > urlsBefore && myUrls.urls.last().scheme() == check;
        default:
          return false;
        }
      };
      isSeen = waitFor(isEffect, row.effect == Effect::Wire ? 15000 : 8000);
      modals = closer.classes;
      modals.removeDuplicates();
    }
    QObject::disconnect(watch);
    QWhatsThis::leaveWhatsThisMode();
    // What the pick opened goes again, as a user closes it.
    for (QWidget* shown : shownWindows())
      if (!windowsBefore.contains(shown))
        shown->close();
    for (FWEEditWindow* window : journeyapp::openEditWindows())
      if (!editBefore.contains(window) && window != myWindow.data())
        closeWindow(window);
    flushEvents();
    if (isSeen)
      return QString();
    QString seen = modals.isEmpty() ? QString() : QStringLiteral(" (modal: %1)").arg(modals.first());
    if (probe)
      seen += QStringLiteral(" (%1: %2 -> %3)").arg(probeName, before, probe());
    return QStringLiteral("no effect") + seen;
  }

  /// The robot's commands received so far of one name.
  size_t wireCount(const QString& name)
  {
    journey::Fixture* fixture = myRobot ? myRobot.get() : myFleet.get();
    if (fixture == nullptr)
      return 0;
    const std::vector<std::string> names = fixture->commandNames();
    return size_t(std::count(names.begin(), names.end(), name.toStdString()));
  }

  FWEEditWindow* window() const { return myWindow.data(); }
  State state() const { return myState; }

  QMap<QString, std::function<QString()>> probes;

private:
  /// A menu entry is reachable through enabled menus only.
  static bool isReachable(const Row& row, const Entry& entry)
  {
    if (entry.button != nullptr)
    {
      if (auto* check = qobject_cast<KxQCheckToolButton*>(entry.widget))
        return check->isToolButtonEnabled() && entry.action->isEnabled();
      return entry.button->isEnabled() && entry.action->isEnabled();
    }
    if (entry.widget != nullptr)
      return entry.widget->isEnabled() && entry.action->isEnabled();
    if (!entry.action->isEnabled())
      return false;
    if (row.place[0] == '@')
      return true;
    QList<QAction*> actions = mainWin()->menuBar()->actions();
    for (const QString& title : QString::fromUtf8(row.place).split(QLatin1Char('/')))
      for (QAction* action : actions)
        if (action->menu() != nullptr && journeyapp::plainText(action->text()) == title)
        {
          if (!action->isEnabled() || !action->menu()->isEnabled())
            return false;
          actions = action->menu()->actions();
          break;
        }
    return true;
  }

  template <class W> W* openFile(const QString& path)
  {
    if (W* open = journeyapp::windowOf<W>(path))
      return open;
    journeyapp::answerFileDialog(path);
    if (!journeyapp::pick(QStringLiteral("File"), QStringLiteral("Open...")))
      return nullptr;
    W* window = nullptr;
    waitFor([&] {
      window = journeyapp::windowOf<W>(path);
      return window != nullptr && window->mapView() != nullptr &&
             window->mapView()->mapData() != nullptr &&
             window->mapView()->mapData()->readState() != KxQMapData::READ_PENDING;
    }, 60000);
    return window;
  }

  /// File > Insert Map..., the annex chosen in the file dialog.
  bool startInsert(FWEEditMapWindow* map)
  {
    journeyapp::answerFileDialog(myExtension);
    if (!journeyapp::pick(QStringLiteral("File"), QStringLiteral("Insert Map...")))
      return false;
    return waitFor([&] {
      return map->isInsertInProgress() && map->mapInserter()->insertState() == 1 &&
             mainWin()->insertToolBar()->isVisible();
    }, 30000);
  }

  static void closeWindow(FWEEditWindow* window)
  {
    if (auto* map = qobject_cast<FWEEditMapWindow*>(window))
      if (map->isInsertInProgress())
        map->mapInserter()->cancelInsert();
    if (window->undoStack() != nullptr)
      window->undoStack()->setClean();
    window->close();
  }

  void closeAllBut(FWEEditWindow* keep)
  {
    if (keep == nullptr || qobject_cast<FWEEditScanWindow*>(keep) == nullptr)
      FWEMapScanner::getIt()->closeScan();
    ModalCloser answer(QStringLiteral("No"));
    for (FWEEditWindow* window : journeyapp::openEditWindows())
      if (window != keep && (myRobotId == 0 || window->remoteRobotId() != myRobotId) &&
          (myCentralId == 0 || window->remoteRobotId() != myCentralId))
        closeWindow(window);
    waitFor([&] {
      for (FWEEditWindow* window : journeyapp::openEditWindows())
        if (window != keep && (myRobotId == 0 || window->remoteRobotId() != myRobotId) &&
            (myCentralId == 0 || window->remoteRobotId() != myCentralId))
          return false;
      return true;
    });
  }

  FWEEditWindow* robotMap()
  {
    if (!myRobot)
    {
      myRobot.reset(new journey::Fixture);
      const int port = myRobot->start({"robot", myRobotRoot.dir(), "operator", "secret"});
      if (port == 0)
        return nullptr;
      myRobotServer = QStringLiteral("127.0.0.1:%1").arg(port);
    }
    FWEMainWindow* main = mainWin();
    if (myRobotId == 0 || KxQRobotToolkit::getIt(myRobotId) == nullptr)
    {
      journey::chooseWindows(false, false, true);
      myRobotId = journey::connectAs(myRobotServer, QStringLiteral("operator"), QStringLiteral("secret"));
      if (myRobotId == 0)
        return nullptr;
    }
    FWEEditMapWindow* map = nullptr;
    waitFor([&] {
      map = qobject_cast<FWEEditMapWindow*>(main->findRemoteEditWindow(myRobotId, FWEFileFormats::MAP_TARGET));
      return map != nullptr && map->mapData() != nullptr &&
             map->mapData()->readState() == KxQMapData::READ_SUCCEEDED &&
             map->robotActions() != nullptr && map->robotActions()->isDockAvailable();
    }, 60000);
    return map;
  }

  FWEEditWindow* fleetWindow()
  {
    if (!myFleet)
    {
      myFleet.reset(new journey::Fixture);
      const int port = myFleet->start({"fleet", "3", myPlant.toStdString()});
      if (port == 0)
        return nullptr;
      myFleetServer = QStringLiteral("127.0.0.1:%1").arg(port);
    }
    if (myCentralId == 0 || KxQRobotToolkit::getIt(myCentralId) == nullptr)
    {
      journey::chooseWindows(true, false, false);
      myCentralId = journey::connectAs(myFleetServer, QStringLiteral("operator"), QStringLiteral("secret"));
      if (myCentralId == 0)
        return nullptr;
    }
    FWEEditWindow* fleet = nullptr;
    waitFor([&] {
      for (FWEEditWindow* window : journeyapp::openEditWindows())
        if (auto* candidate = qobject_cast<FWEEditFleetWindow*>(window))
          if (candidate->isForRobot(myCentralId))
            fleet = candidate;
      return fleet != nullptr;
    }, 60000);
    return fleet;
  }

  void stopRobot()
  {
    if (myRobotId != 0 && KxQRobotToolkit::getIt(myRobotId) != nullptr)
    {
      ModalCloser answer(QStringLiteral("No"));
      journey::disconnectRobot(myRobotServer, myRobotId);
    }
    myRobotId = 0;
    myRobot.reset();
  }

  void stopFleet()
  {
    if (myCentralId != 0 && KxQRobotToolkit::getIt(myCentralId) != nullptr)
    {
      ModalCloser answer(QStringLiteral("No"));
      journey::disconnectRobot(myFleetServer, myCentralId);
    }
    myCentralId = 0;
    myFleet.reset();
  }

  const fwtest::TempDir& myDir;
  journeyapp::WarningTrap* myTrap;
  fwtest::TempDir myRobotRoot{"journey_menus_robot"};
  QString myPlant;
  QString myExtension;
  QString myLog;
  UrlCatcher myUrls;
  State myState = NONE;
  QPointer<FWEEditWindow> myWindow;
  std::unique_ptr<journey::Fixture> myRobot;
  std::unique_ptr<journey::Fixture> myFleet;
  QString myRobotServer;
  QString myFleetServer;
  int myRobotId = 0;
  int myCentralId = 0;
};

void dump(const char* state)
{
  std::printf("state %s\n", state);
  const QMap<QString, QStringList> entries = shownEntries();
  for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
    for (const QString& text : it.value())
    {
      const Entry entry = findEntry(it.key(), text);
      std::printf("  %-28s %-40s %s\n", qPrintable(it.key()), qPrintable(quoted(text)),
                  entry.action != nullptr && entry.action->isEnabled() ? "" : "off");
    }
  std::fflush(stdout);
}
} // namespace journeymenus

using namespace journeymenus;

TEST(JourneyMenus, EveryEntryAndButtonInEachState)
{
  // The web configuration window's engine draws in software here and runs
  // without its sandbox only when the test runs as root, as CI does.
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging");
  qputenv("QT_QUICK_BACKEND", "software");
  if (geteuid() == 0)
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  journeyapp::WarningTrap trap;
  kxqtest::resetEnv(QStringLiteral("JourneyMenus"));
  FWEEditMapWindow::registerKinds();
  FWEEditScanWindow::registerKind();
  FWEMainWindow* main = mainWin();
  main->resize(1280, 900);
  main->show();
  for (const char* key : {"/scanStartOther", "/scanBusy"})
    KxQOptionalMessageBox::setShowMessage(QString::fromLatin1(key), false);
  FWEMapScanner* scanner = FWEMapScanner::getIt();
  scanner->userPrefs()->setAutoStart(false);
  scanner->userPrefs()->setAutoSave(false);
  scanner->userPrefs()->setShowFileRename(false);
  scanner->userPrefs()->setShowRegistrationComplete(false);
  flushEvents();

  fwtest::TempDir dir("journey_menus");
  MenuWalk walk(dir, &trap);
  const bool isDump = qEnvironmentVariableIsSet("FW_JOURNEY_MENUS_DUMP");
  int failures = 0;
  for (State state : STATES)
  {
    ASSERT_TRUE(walk.enter(state)) << stateName(state);
    if (isDump)
    {
      dump(stateName(state));
      continue;
    }
    // The entries shown, in order, against the table's.
    QMap<QString, QStringList> expected;
    for (const Row& row : ROWS)
      if ((row.states & state) != 0)
        expected[QString::fromUtf8(row.place)].append(QString::fromUtf8(row.text));
    const QMap<QString, QStringList> shown = shownEntries();
    QStringList places = expected.keys() + shown.keys();
    places.removeDuplicates();
    for (const QString& place : places)
    {
      const QStringList want = expected.value(place);
      const QStringList have = shown.value(place);
      if (want == have)
        continue;
      ++failures;
      QStringList a;
      QStringList b;
      for (const QString& t : want)
        a.append(quoted(t));
      for (const QString& t : have)
        b.append(quoted(t));
      std::printf("[%s] %s: entries differ\n  table: %s\n  shown: %s\n", stateName(state),
                  qPrintable(place), qPrintable(a.join(QLatin1Char(' '))),
                  qPrintable(b.join(QLatin1Char(' '))));
    }
    // Each row, the last ones after the others.
    for (bool isLastPass : {false, true})
      for (const Row& row : ROWS)
      {
        if ((row.states & state) == 0 || row.isLast != isLastPass)
          continue;
        const QString fault = walk.pick(row);
        std::printf("[%s] %-26s %-36s %-7s %s\n", stateName(state), row.place,
                    qPrintable(quoted(QString::fromUtf8(row.text))),
                    row.isEnabled ? "on" : "off",
                    fault.isEmpty() ? "ok" : qPrintable(QStringLiteral("FAULT: ") + fault));
        std::fflush(stdout);
        if (!fault.isEmpty())
          ++failures;
        if (row.isLast)
        {
          ASSERT_TRUE(walk.enter(state)) << stateName(state) << " again after " << row.text;
        }
      }
  }
  walk.finish();
  flushEvents();
  EXPECT_EQ(0, failures);
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  if (!trap.known().isEmpty())
    std::printf("known warnings:\n%s\n", qPrintable(trap.known()));
}

#include "test_journey_menus.moc"
