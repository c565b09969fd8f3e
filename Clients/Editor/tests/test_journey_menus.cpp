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
// FW_JOURNEY_MENUS_ONLY=<state> walks one state ("robot", "scan", ...).
#include "journey_app_support.h"
#include "journey_robot_support.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEFileFormats.h"
#include "FWEFleet/FWEEditFleetWindow.h"
#include "FWEFleet/FWEEditFleetWindowUserPrefs.h"
#include "FWEMap/FWEButtonShowRobot.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEToolBarEditableMap.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEMap/FWEHasMapView.h"
#include "FWEMap/FWEMapViewModeManager.h"
#include "FWEMap/FWEMapInserter.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEMap/FWEPaneMap.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQLogUserPrefs.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQCheckToolButton.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "fwtesting/scan/ScanLogGen.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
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

const char *stateName(unsigned state)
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
  Off,     // disabled where it can do nothing; not picked
  Opens,   // a window or dialog of the class named shows (and is closed again)
  Wire,    // the robot receives the command named
  Changes, // the probe named reads otherwise ("probe") or reads a value ("probe=value")
  Url,     // an address of the scheme named is opened
  Submenu, // it holds a submenu, whose entries are rows of their own
  Waits,   // enabled, waiting for what the fixture does not offer
};

struct Row
{
  unsigned states;
  /// A menu path ("File", "Robot > Monitor") or a tool bar by object name
  /// ("@ConnectTools").
  const char *place;
  /// The entry's text as the application gives it (line breaks as "\n").
  const char *text;
  bool isEnabled;
  Effect effect;
  /// The class, command, probe or scheme the effect is checked by.
  const char *check;
  /// The button that answers a message box on the way; the box's own
  /// escape otherwise.
  const char *answer = nullptr;
  /// Picked after the state's other rows: it ends the state.
  bool isLast = false;
};

FWEMainWindow *mainWin()
{
  return FWEMainWindow::getIt();
}

/// An entry's text without its shortcut.
QString actionText(QAction *action)
{
  const QString text = action->text();
  const int tab = text.indexOf(QLatin1Char('\t'));
  return tab >= 0 ? text.left(tab) : text;
}

/// A tool-bar entry: its action and, for a widget, the button that a user
/// clicks.
struct Entry
{
  QAction *action = nullptr;
  QAbstractButton *button = nullptr;
  QWidget *widget = nullptr;
  QString text;
};

/// What a tool-bar entry shows: its action's text, or the text of the
/// button or box that stands for it ("[tool tip]" for a box).
Entry toolBarEntry(QAction *action, QToolBar *bar)
{
  Entry entry;
  entry.action = action;
  QWidget *widget = bar->widgetForAction(action);
  if (auto *inner = qobject_cast<QWidgetAction *>(action))
    if (inner->defaultWidget() != nullptr)
      widget = inner->defaultWidget();
  entry.widget = widget;
  if (auto *check = qobject_cast<KxQCheckToolButton *>(widget))
  {
    entry.button = check->findChild<QAbstractButton *>();
    entry.text = check->text();
    return entry;
  }
  if (!action->text().isEmpty())
  {
    entry.text = actionText(action);
    entry.button = qobject_cast<QAbstractButton *>(widget);
    return entry;
  }
  if (qobject_cast<QComboBox *>(widget) != nullptr)
  {
    entry.text = QStringLiteral("[server]");
    return entry;
  }
  entry.button = qobject_cast<QAbstractButton *>(widget);
  if (entry.button == nullptr && widget != nullptr)
    entry.button = widget->findChild<QAbstractButton *>();
  if (entry.button != nullptr && !entry.button->text().isEmpty())
    entry.text = entry.button->text();
  else if (widget != nullptr)
    entry.text = QStringLiteral("[%1]").arg(
        widget->toolTip().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                    : widget->toolTip());
  return entry;
}

/// A bare widget that only keeps a tool bar's buttons apart.
bool isSpacer(QAction *action, QToolBar *bar)
{
  QWidget *widget = bar->widgetForAction(action);
  return widget != nullptr && widget->metaObject() == &QWidget::staticMetaObject &&
         widget->children().isEmpty();
}

/// The visible tool bars, by object name.
QMap<QString, QToolBar *> visibleToolBars()
{
  QMap<QString, QToolBar *> bars;
  for (QToolBar *bar : mainWin()->findChildren<QToolBar *>())
    if (bar->isVisible() && !bar->objectName().isEmpty())
      bars.insert(bar->objectName(), bar);
  return bars;
}

/// An entry of the menus (with the action's own text as the entry's
/// text) or of a tool bar.
Entry findEntry(const QString &place, const QString &text)
{
  if (place.startsWith(QLatin1Char('@')))
  {
    QToolBar *bar = visibleToolBars().value(place.mid(1));
    if (bar != nullptr)
      for (QAction *action : bar->actions())
        if (action->isVisible() && !action->isSeparator() && !isSpacer(action, bar))
        {
          Entry entry = toolBarEntry(action, bar);
          if (entry.text == text)
            return entry;
        }
    return Entry();
  }
  const QStringList path = place.split(QStringLiteral(" > "));
  QList<QAction *> actions = mainWin()->menuBar()->actions();
  for (const QString &title : path)
  {
    QMenu *menu = nullptr;
    for (QAction *action : actions)
      if (action->menu() != nullptr && journeyapp::plainText(action->text()) == title)
        menu = action->menu();
    if (menu == nullptr)
      return Entry();
    emit menu->aboutToShow();
    actions = menu->actions();
  }
  for (QAction *action : actions)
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
bool isListEntry(QAction *action)
{
  bool isNumber = false;
  action->data().toInt(&isNumber);
  return isNumber && action->data().type() == QVariant::Int && action->data().toInt() >= 100;
}

/// Every place's entries, in order, as the state shows them.
void collectMenu(QMenu *menu, const QString &place, QMap<QString, QStringList> *entries)
{
  emit menu->aboutToShow();
  QStringList &list = (*entries)[place];
  for (QAction *action : menu->actions())
  {
    if (!action->isVisible() || action->isSeparator() || isListEntry(action))
      continue;
    list.append(actionText(action));
    if (action->menu() != nullptr && action->menu() != menu)
      collectMenu(action->menu(),
                  place + QStringLiteral(" > ") + journeyapp::plainText(action->text()), entries);
  }
}

QMap<QString, QStringList> shownEntries()
{
  QMap<QString, QStringList> entries;
  for (QAction *top : mainWin()->menuBar()->actions())
    if (top->menu() != nullptr && top->isVisible())
      collectMenu(top->menu(), journeyapp::plainText(top->text()), &entries);
  const QMap<QString, QToolBar *> bars = visibleToolBars();
  for (auto it = bars.constBegin(); it != bars.constEnd(); ++it)
  {
    QStringList &list = entries[QLatin1Char('@') + it.key()];
    for (QAction *action : it.value()->actions())
      if (action->isVisible() && !action->isSeparator() && !isSpacer(action, it.value()))
        list.append(toolBarEntry(action, it.value()).text);
  }
  return entries;
}

/// A row's text as the application shows it ("%app": its name).
QString rowText(const Row &row)
{
  return QString::fromUtf8(row.text).replace(QStringLiteral("%app"), KxQEnv::getIt()->appName());
}

QString quoted(const QString &text)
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
  explicit ModalCloser(const QString &answer) : myAnswer(answer)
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
    if (QWidget *popup = QApplication::activePopupWidget())
    {
      classes.append(QString::fromLatin1(popup->metaObject()->className()));
      popup->close();
      return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible())
      return;
    classes.append(QString::fromLatin1(modal->metaObject()->className()));
    for (const QMetaObject *meta = modal->metaObject()->superClass(); meta != nullptr;
         meta = meta->superClass())
      classes.append(QString::fromLatin1(meta->className()));
    if (auto *box = qobject_cast<QMessageBox *>(modal))
    {
      texts.append(box->text());
      for (QAbstractButton *button : box->buttons())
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
    if (auto *dialog = qobject_cast<QDialog *>(modal))
      dialog->reject();
    else
      modal->close();
  }

  QString myAnswer;
  QTimer myTimer;
};

/// The windows a user sees on top: top-level windows and the main
/// window's floating palettes.
QList<QWidget *> shownWindows()
{
  QList<QWidget *> shown;
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget != mainWin())
      shown.append(widget);
  for (QDockWidget *dock : mainWin()->findChildren<QDockWidget *>())
    if (dock->isVisible() && !shown.contains(dock))
      shown.append(dock);
  return shown;
}

bool inherits(QObject *object, const QString &className)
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
  void open(const QUrl &url) { urls.append(url); }
};

namespace journeymenus
{
// clang-format off
/// Every entry of the menus and tool bars, in the order of each menu and
/// tool bar, with the states it is shown in.
const Row ROWS[] = {
  // The menu bar: File.
  {ALL, "File", "&Open...", true, Effect::Opens, "QFileDialog"},
  {ALL, "File", "Open on &Robot", true, Effect::Submenu, ""},
  {ALL, "File > Open on Robot", "&Select Robot...", true, Effect::Opens, "FWERobotLoginDialog"},
  {NONE, "File", "&Close", false, Effect::Off, ""},
  {DOCS, "File", "&Close", true, Effect::Changes, "windows", "No", true},
  {ALL, "File", "Import Config...", false, Effect::Off, ""},
  // Enabled while the map window can draw: a robot's map is not edited.
  {NONE | INSERT | SCAN | ROBOT | FLEET, "File", "&Insert Map...", false, Effect::Off, ""},
  {MAP, "File", "&Insert Map...", true, Effect::Opens, "QFileDialog"},
  {NONE | INSERT | SCAN | FLEET, "File", "&Save", false, Effect::Off, ""},
  {MAP | ROBOT, "File", "&Save", true, Effect::Changes, "saved"},
  {NONE | FLEET, "File", "Save &As...", false, Effect::Off, ""},
  {MAP | INSERT | SCAN | ROBOT, "File", "Save &As...", true, Effect::Opens, "QFileDialog"},
  {NONE | INSERT | SCAN | FLEET, "File", "Save on Ro&bot", false, Effect::Off, ""},
  {MAP | ROBOT, "File", "Save on Ro&bot", true, Effect::Submenu, ""},
  {NONE | INSERT | SCAN | FLEET, "File > Save on Robot", "&Select Robot...", false, Effect::Off, ""},
  {MAP | ROBOT, "File > Save on Robot", "&Select Robot...", true, Effect::Opens, "FWERobotLoginDialog"},
  {ALL, "File", "&Download/Upload", true, Effect::Submenu, ""},
  {ALL, "File > Download/Upload", "&Select Robot...", true, Effect::Opens, "FWERobotLoginDialog"},
  {ALL, "File", "E&xit", true, Effect::Changes, "closes"},
  // Edit: nothing to undo in any state, no window offers the search.
  {ALL, "Edit", "Undo", false, Effect::Off, ""},
  {ALL, "Edit", "Redo", false, Effect::Off, ""},
  {ALL, "Edit", "Search", false, Effect::Off, ""},
  // Robot: the fixture robot's commands and tools.
  {ROBOT, "Robot", "Stop\n", true, Effect::Wire, "stop"},
  {ROBOT, "Robot", "Dock\n", true, Effect::Wire, "dock", "Yes"},
  {ROBOT | FLEET, "Robot", "Mo&nitor", true, Effect::Submenu, ""},
  {FLEET, "Robot > Monitor", "&Dashboard", true, Effect::Opens, "FWEDashboardDialog"},
  {ROBOT, "Robot > Monitor", "&Macros", true, Effect::Opens, "FWEMacrosDialog"},
  {ROBOT, "Robot", "&Debug", true, Effect::Submenu, ""},
  {ROBOT, "Robot > Debug", "T&ools", true, Effect::Opens, "FWEDebugToolsDialog"},
  {ROBOT, "Robot", "&Robot Tools", true, Effect::Submenu, ""},
  // A fleet server without stop offers the submenu with nothing in it.
  {FLEET, "Robot", "&Robot Tools", true, Effect::Submenu, "empty"},
  // The robot reloads its configuration and its map window with it: last.
  {ROBOT, "Robot > Robot Tools", "&Reload Configuration", true, Effect::Wire, "reloadConfig", "Yes", true},
  {ROBOT, "Robot > Robot Tools", "Auto &Dock", false, Effect::Off, ""},
  // Map.
  {DOCS, "Map", "Fit in\n&Window", true, Effect::Changes, "view"},
  {DOCS, "Map", "&Grid", true, Effect::Changes, "grid"},
  {DOCS, "Map", "Or&igin", true, Effect::Changes, "origin"},
  {FLEET, "Map", "Show Robot Data in Fleet", true, Effect::Changes, "fleetData"},
  {FLEET, "Map", "Show Robot Labels in Fleet", true, Effect::Changes, "fleetLabels"},
  // The fixture robot reports no data of its own to draw.
  {DOCS, "Map", "Ro&bot Data", false, Effect::Off, ""},
  {FLEET, "Map", "Dominor Manager Data", false, Effect::Off, ""},
  {DOCS, "Map", "Map &Data", true, Effect::Submenu, ""},
  {MAP | INSERT | ROBOT | FLEET, "Map > Map Data", "&Points", true, Effect::Changes, "points"},
  {MAP | INSERT | ROBOT, "Map > Map Data", "&Lines", true, Effect::Changes, "lines"},
  {FLEET, "Map > Map Data", "&Lines", true, Effect::Changes, "lines"},
  {SCAN, "Map > Map Data", "&Lines", false, Effect::Off, ""},
  {DOCS, "Map", "&Rotate", true, Effect::Submenu, ""},
  {DOCS, "Map > Rotate", "Rotate &Right", true, Effect::Changes, "rotation"},
  {DOCS, "Map > Rotate", "Rotate &Left", true, Effect::Changes, "rotation"},
  {DOCS, "Map > Rotate", "Rotate &Full 180\u00B0", true, Effect::Changes, "rotation=180"},
  {DOCS, "Map > Rotate", "Reset to &None", true, Effect::Changes, "rotation=0"},
  {MAP | INSERT | ROBOT, "Map > Rotate", "Save as Default", true, Effect::Changes, "undo"},
  {SCAN, "Map > Rotate", "Save as Default", false, Effect::Off, ""},
  {DOCS, "Map", "Legend...", true, Effect::Opens, "KxQMapLegendDialog"},
  // View.
  {ALL, "View", "&Units", true, Effect::Submenu, ""},
  {ALL, "View > Units", "&Millimeters", true, Effect::Changes, "units=0"},
  {ALL, "View > Units", "M&eters", true, Effect::Changes, "units=1"},
  {ALL, "View > Units", "&Feet/Inches", true, Effect::Changes, "units=2"},
  {ALL, "View > Units", "&Inches", true, Effect::Changes, "units=3"},
  {ALL, "View", "&Toolbar Labels", true, Effect::Changes, "labels"},
  // Tools.
  {MAP | INSERT | ROBOT, "Tools", "Update &Map Features...", true, Effect::Opens, "QMessageBox"},
  {ALL, "Tools", "&Preferences...", true, Effect::Opens, "KxQUserPrefsDialog"},
  // Window.
  {ALL, "Window", "&Cascade", true, Effect::Changes, "arrangement"},
  {ALL, "Window", "Ta&b", true, Effect::Changes, "arrangement"},
  {ALL, "Window", "&Tile", true, Effect::Changes, "arrangement"},
  // Help: the manual is not installed beside the test program.
  {ALL, "Help", "&Document Library (online)", true, Effect::Url, "https"},
  {ALL, "Help", "What's This?", true, Effect::Changes, "whatsThis=1"},
  {ALL, "Help", "&Open Output Log Folder", true, Effect::Url, "file"},
  {ALL, "Help", "&About %app...", true, Effect::Opens, "FWEHelpAboutDialog"},

  // The connect tool bar.
  {NONE | MAP | INSERT | SCAN, "@ConnectTools", "&Connect", true, Effect::Opens, "QMessageBox"},
  {ROBOT | FLEET, "@ConnectTools", "Dis&connect", true, Effect::Changes, "windows", "No", true},
  // Typing a server names it on the Connect button.
  {ALL, "@ConnectTools", "[server]", true, Effect::Changes, "connectTip"},
  {NONE | MAP | INSERT | SCAN, "@ConnectTools", "Fleet", false, Effect::Off, ""},
  {ROBOT, "@ConnectTools", "Fleet", true, Effect::Opens, "FWEEditFleetWindow", "OK"},
  {FLEET, "@ConnectTools", "Fleet", true, Effect::Opens, "FWEEditFleetWindow"},
  {NONE | MAP | INSERT | SCAN | FLEET, "@ConnectTools", "Config", false, Effect::Off, ""},
  {ROBOT, "@ConnectTools", "Config", true, Effect::Opens, "FWEEditConfigWindow"},
  {NONE | MAP | INSERT | SCAN, "@ConnectTools", "Map", false, Effect::Off, ""},
  // With another window in front, Map brings the robot's map forward. The
  // fleet server's map is opened once its configuration checker has read
  // the configuration, which the fixture's fleet server does not offer.
  {ROBOT, "@ConnectTools", "Map", true, Effect::Opens, "FWEEditMapWindow"},
  {FLEET, "@ConnectTools", "Map", true, Effect::Waits, ""},
  {NONE | MAP | INSERT | SCAN, "@ConnectTools", "Portalis", false, Effect::Off, ""},
  {ROBOT | FLEET, "@ConnectTools", "Portalis", true, Effect::Opens, "FWEEditPortalisWindow"},
  {NONE | INSERT | SCAN | FLEET, "@ConnectTools", "&Save", false, Effect::Off, ""},
  {MAP | ROBOT, "@ConnectTools", "&Save", true, Effect::Changes, "saved"},
  // The edit tool bar.
  // After Map > Rotate > Save as Default there is a step to undo, then one
  // to redo.
  {NONE | SCAN | FLEET, "@EditTools", "Undo", false, Effect::Off, ""},
  {MAP | INSERT | ROBOT, "@EditTools", "Undo", true, Effect::Changes, "undo"},
  {NONE | SCAN | FLEET, "@EditTools", "Redo", false, Effect::Off, ""},
  {MAP | INSERT | ROBOT, "@EditTools", "Redo", true, Effect::Changes, "undo"},
  {ALL, "@EditTools", "Search", false, Effect::Off, ""},

  // A map window's tool bar; with the robot shown, its commands.
  {ROBOT, "@FWEToolBarEditableMap", "Stop\n", true, Effect::Wire, "stop"},
  {ROBOT, "@FWEToolBarEditableMap", "Show\nRobot", true, Effect::Changes, "shownRobot", nullptr, true},
  {ROBOT, "@FWEToolBarEditableMap", "Send to\nPoint", false, Effect::Off, ""},
  {ROBOT, "@FWEToolBarEditableMap", "Send to\nGoal", true, Effect::Changes, "goalMode"},
  {ROBOT, "@FWEToolBarEditableMap", "Doc&k\n", true, Effect::Wire, "dock", "Yes"},
  {ROBOT, "@FWEToolBarEditableMap", "Drive\n", false, Effect::Off, ""},
  {ROBOT, "@FWEToolBarEditableMap", "&Localize\nRobot", false, Effect::Off, ""},
  {ROBOT, "@FWEToolBarEditableMap", "Item at\nRobot", true, Effect::Opens, "QMenu"},
  {ROBOT, "@FWEToolBarEditableMap", "Center on\n&Robot", true, Effect::Changes, "tracking"},
  {MAP | INSERT | SCAN | ROBOT, "@FWEToolBarEditableMap", "Fit in\n&Window", true, Effect::Changes, "view"},
  {MAP | INSERT | SCAN | ROBOT, "@FWEToolBarEditableMap", "Zoom\nOut", true, Effect::Changes, "view"},
  {MAP | INSERT | SCAN | ROBOT, "@FWEToolBarEditableMap", "Zoom\nIn", true, Effect::Changes, "view"},
  {MAP | INSERT | SCAN, "@FWEToolBarEditableMap", "Pan\nUp", true, Effect::Changes, "view"},
  {MAP | INSERT | SCAN, "@FWEToolBarEditableMap", "Pan\nDown", true, Effect::Changes, "view"},
  {MAP | INSERT | SCAN, "@FWEToolBarEditableMap", "Pan\nLeft", true, Effect::Changes, "view"},
  {MAP | INSERT | SCAN, "@FWEToolBarEditableMap", "Pan\nRight", true, Effect::Changes, "view"},
  {ROBOT, "@FWEToolBarEditableMap", "Pan\n", true, Effect::Opens, "KxQToolBarMapPan"},
  {ROBOT, "@FWEToolBarEditableMap", "Mon&itor", true, Effect::Opens, "QMenu"},
  // The fleet window's tool bar.
  {FLEET, "@FWEToolBarFleet", "Fit in\n&Window", true, Effect::Changes, "view"},
  {FLEET, "@FWEToolBarFleet", "Zoom\nOut", true, Effect::Changes, "view"},
  {FLEET, "@FWEToolBarFleet", "Zoom\nIn", true, Effect::Changes, "view"},
  {FLEET, "@FWEToolBarFleet", "Pan\n", true, Effect::Opens, "KxQToolBarMapPan"},
  {FLEET, "@FWEToolBarFleet", "Mon&itor", true, Effect::Opens, "QMenu"},

  // The insert palette while the annex is positioned.
  {INSERT, "@FWEToolBarMapInsert_ToolBar", "&Insert", true, Effect::Changes, "inserted", nullptr, true},
  {INSERT, "@FWEToolBarMapInsert_ToolBar", "&Cancel", true, Effect::Changes, "insert=0 0 0 0", nullptr, true},
  // Region locks the insert where it stands; the insert starts again after.
  {INSERT, "@FWEToolBarMapInsert_ToolBar", "Region", true, Effect::Changes, "insert", nullptr, true},
  {INSERT, "@FWEToolBarMapInsert_ToolBar", "Reset", false, Effect::Off, ""},
  {INSERT, "@FWEToolBarMapInsert_ToolBar", "Loc&k", true, Effect::Changes, "insert"},
  {INSERT, "@FWEToolBarMapInsert_ToolBar", "90\u00B0 Left", true, Effect::Changes, "insert"},
  {INSERT, "@FWEToolBarMapInsert_ToolBar", "90\u00B0 Right", true, Effect::Changes, "insert"},
  {INSERT, "@FWEToolBarMapInsert_ToolBar", "[Number of degrees the insert has been rotated]", true, Effect::Changes, "insert"},
  {INSERT, "@FWEToolBarMapInsert_ToolBar", "Up", true, Effect::Changes, "undo"},
  {INSERT, "@FWEToolBarMapInsert_ToolBar", "Down", true, Effect::Changes, "undo"},
  {INSERT, "@FWEToolBarMapInsert_ToolBar", "Left", true, Effect::Changes, "undo"},
  {INSERT, "@FWEToolBarMapInsert_ToolBar", "Right", true, Effect::Changes, "undo"},
  {INSERT, "@FWEToolBarMapInsert_ToolBar", "&Help", true, Effect::Opens, "QDialog"},

  // The scan palette before the processing starts.
  {SCAN, "@FWEToolBarMapScan_ToolBar", "&Start", true, Effect::Changes, "scan", nullptr, true},
  {SCAN, "@FWEToolBarMapScan_ToolBar", "&Pause", false, Effect::Off, ""},
  {SCAN, "@FWEToolBarMapScan_ToolBar", "&Rewind", false, Effect::Off, ""},
  {SCAN, "@FWEToolBarMapScan_ToolBar", "St&ep", true, Effect::Changes, "scan", nullptr, true},
  {SCAN, "@FWEToolBarMapScan_ToolBar", "&Finish", true, Effect::Changes, "windows", "Yes", true},
  {SCAN, "@FWEToolBarMapScan_ToolBar", "Save &As", false, Effect::Off, ""},
  {SCAN, "@FWEToolBarMapScan_ToolBar", "&Clean", false, Effect::Off, ""},
  {SCAN, "@FWEToolBarMapScan_ToolBar", "&Reset", false, Effect::Off, ""},
  {SCAN, "@FWEToolBarMapScan_ToolBar", "Settin&gs", true, Effect::Opens, "QDialog"},
  {SCAN, "@FWEToolBarMapScan_ToolBar", "A&uto Fit", true, Effect::Changes, "autoFit"},
  {SCAN, "@FWEToolBarMapScan_ToolBar", "&Track", true, Effect::Changes, "autoTrack"},
  {SCAN, "@FWEToolBarMapScan_ToolBar", "&Help", true, Effect::Opens, "QDialog"},
};
// clang-format on

/// Reads what a pick changes; prepare, when given, first moves it away from
/// where the pick would leave it (a fitted view zoomed in).
struct Probe
{
  std::function<QString()> read;
  std::function<void()> prepare;
};

/// Takes the main window's close requests without closing it, and counts
/// them.
class CloseCounter : public QObject
{
public:
  int count = 0;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (watched == mainWin() && event->type() == QEvent::Close)
    {
      ++count;
      event->ignore();
      return true;
    }
    return false;
  }
};

/// Brings about each state, picks the table's entries and checks them.
class MenuWalk
{
public:
  MenuWalk(const fwtest::TempDir &dir, journeyapp::WarningTrap *trap) : myDir(dir), myTrap(trap)
  {
    myPlant = QString::fromStdString(myDir.write("plant.map", plantWithLines()));
    myExtension = QString::fromStdString(myDir.write("annex.map", annexMap()));
    myLog = QString::fromStdString(myDir.write("office.2d", scantest::corridorLoop(20).text));
    myRobotRoot.write("plant.map", journey::plantMap());
    for (const char *scheme : {"file", "http", "https"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &myUrls, "open");
  }
  ~MenuWalk()
  {
    for (const char *scheme : {"file", "http", "https"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }

  /// The plant with two walls as lines, so that a map window offers both
  /// its points and its lines.
  static std::string plantWithLines()
  {
    std::string out = "2D-Map\nMinPos: 0 0\nMaxPos: 8000 6000\nNumPoints: 4\n"
                      "LineMinPos: 0 0\nLineMaxPos: 8000 6000\nNumLines: 2\n"
                      "PointsAreSorted: false\nResolution: 100\n"
                      "Cairn: Goal 6000 4500 0.000000 \"\" ICON \"Shelf\"\n";
    fwtest::appendMapLines(&out, "", {{0, 0, 8000, 0}, {0, 6000, 8000, 6000}});
    fwtest::appendMapPoints(&out, "", {{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}});
    return out;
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
    FWEEditWindow *keep = nullptr;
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
    if (auto *map = qobject_cast<FWEEditMapWindow *>(keep))
    {
      const bool isInserting = map->isInsertInProgress();
      if (state == MAP && isInserting)
        map->mapInserter()->cancelInsert();
      // Each visit starts the insert afresh: a row may have moved or locked it.
      if (state == INSERT && isInserting)
      {
        map->mapInserter()->cancelInsert();
        waitFor([&] { return !map->isInsertInProgress(); });
      }
      if (state == INSERT && !startInsert(map))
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
  QString pick(const Row &row)
  {
    activate();
    const Entry entry = findEntry(QString::fromUtf8(row.place), rowText(row));
    if (entry.action == nullptr)
      return QStringLiteral("missing");
    const bool isEnabled = isReachable(row, entry);
    if (isEnabled != row.isEnabled)
    {
      QString why;
      for (QWidget *w = entry.widget != nullptr ? entry.widget : entry.button; w != nullptr;
           w = w->parentWidget())
        if (!w->isEnabled())
          why = QStringLiteral(" (%1 off)").arg(QString::fromLatin1(w->metaObject()->className()));
      return (isEnabled ? QStringLiteral("enabled") : QStringLiteral("disabled")) + why;
    }
    switch (row.effect)
    {
    case Effect::Off:
    case Effect::Waits:
      return QString();
    case Effect::Submenu:
    {
      QMenu *menu = entry.action->menu();
      if (menu == nullptr)
        return QStringLiteral("no submenu");
      emit menu->aboutToShow();
      bool hasEntry = false;
      for (QAction *action : menu->actions())
        hasEntry = hasEntry || !action->isSeparator();
      const bool isEmptyMeant = QLatin1String(row.check) == QLatin1String("empty");
      if (hasEntry == isEmptyMeant)
        return isEmptyMeant ? QStringLiteral("not empty") : QStringLiteral("empty");
      return QString();
    }
    default:
      break;
    }
    const QString check = QString::fromUtf8(row.check);
    const QString probeName = check.section(QLatin1Char('='), 0, 0);
    const Probe found = probes.value(probeName);
    const std::function<QString()> probe = found.read;
    if (row.effect == Effect::Changes && !probe)
      return QStringLiteral("no probe %1").arg(probeName);
    const QList<FWEEditWindow *> editAtStart = journeyapp::openEditWindows();
    const std::function<void()> prepare =
        row.effect == Effect::Opens ? probes.value(check).prepare : found.prepare;
    if (prepare)
      prepare();
    flushEvents();
    const QString before = probe ? probe() : QString();
    const QList<QWidget *> windowsBefore = shownWindows();
    const QList<FWEEditWindow *> editBefore = journeyapp::openEditWindows();
    FWEEditWindow *activeBefore = mainWin()->activeEditWindow();
    const size_t wireBefore = row.effect == Effect::Wire ? wireCount(check) : 0;
    const int urlsBefore = myUrls.urls.size();
    QList<QPointer<QWidget>> activated;
    QMetaObject::Connection watch = QObject::connect(mainWin(), &FWEMainWindow::editWindowActivated,
                                                     [&](QWidget *w) { activated.append(w); });

    // A box typed into gets its text back afterwards.
    auto *combo = qobject_cast<QComboBox *>(entry.widget);
    const QString comboText = combo != nullptr ? combo->currentText() : QString();
    QStringList modals;
    QStringList boxTexts;
    bool isSeen = false;
    {
      ModalCloser closer(QString::fromUtf8(row.answer != nullptr ? row.answer : ""));
      pressEntry(entry);
      auto isEffect = [&]
      {
        switch (row.effect)
        {
        case Effect::Opens:
          if (closer.classes.contains(check))
            return true;
          for (QWidget *shown : shownWindows())
            if (!windowsBefore.contains(shown) && inherits(shown, check))
              return true;
          for (FWEEditWindow *window : journeyapp::openEditWindows())
            if (!editBefore.contains(window) && inherits(window, check))
              return true;
          for (const QPointer<QWidget> &w : activated)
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
      boxTexts = closer.texts;
    }
    QObject::disconnect(watch);
    QWhatsThis::leaveWhatsThisMode();
    if (combo != nullptr)
      combo->setEditText(comboText);
    // A switch goes back as it was, so that the rows after it meet the state.
    const bool isSwitch =
        entry.button != nullptr ? entry.button->isCheckable() : entry.action->isCheckable();
    if (isSeen && isSwitch && !row.isLast && row.effect == Effect::Changes &&
        !check.contains(QLatin1Char('=')))
    {
      ModalCloser closer(QString::fromUtf8(row.answer != nullptr ? row.answer : ""));
      pressEntry(entry);
      flushEvents();
    }
    // What the pick opened goes again, as a user closes it (without saving).
    ModalCloser discard(QStringLiteral("No"));
    for (QWidget *shown : shownWindows())
      if (!windowsBefore.contains(shown))
        shown->close();
    for (FWEEditWindow *window : journeyapp::openEditWindows())
      if (!editAtStart.contains(window) && window != myWindow.data())
        closeWindow(window);
    waitFor(
        [&]
        {
          for (FWEEditWindow *window : journeyapp::openEditWindows())
            if (!editAtStart.contains(window) && window != myWindow.data())
              return false;
          return true;
        });
    flushEvents();
    // The state's window, active again, is a window a user can work in.
    activate();
    if (!myWindow.isNull() && (!myWindow->isEnabled() || mainWin()->activeEditWindow() != myWindow))
      return QStringLiteral("leaves %1 %2")
          .arg(QString::fromLatin1(myWindow->metaObject()->className()),
               myWindow->isEnabled() ? QStringLiteral("inactive") : QStringLiteral("disabled"));
    if (isSeen)
      return QString();
    QString seen =
        modals.isEmpty() ? QString() : QStringLiteral(" (modal: %1)").arg(modals.first());
    if (!boxTexts.isEmpty())
      seen += QStringLiteral(" (box: %1)").arg(boxTexts.join(QStringLiteral(" | ")).simplified());
    if (probe)
      seen += QStringLiteral(" (%1: %2 -> %3)").arg(probeName, before, probe());
    return QStringLiteral("no effect") + seen;
  }

  /// Presses a button, steps a box up, or triggers an action.
  static void pressEntry(const Entry &entry)
  {
    if (auto *combo = qobject_cast<QComboBox *>(entry.widget))
    {
      static int typed = 0;
      combo->setEditText(QStringLiteral("plant-server-%1").arg(++typed));
      return;
    }
    QAbstractSpinBox *box = qobject_cast<QAbstractSpinBox *>(entry.widget);
    if (box == nullptr && entry.widget != nullptr && entry.button == nullptr)
      box = entry.widget->findChild<QAbstractSpinBox *>();
    if (box != nullptr)
      box->stepUp();
    else if (entry.button != nullptr)
      entry.button->click();
    else
      entry.action->trigger();
  }

  /// The robot's commands received so far of one name.
  size_t wireCount(const QString &name)
  {
    journey::Fixture *fixture = myRobot ? myRobot.get() : myFleet.get();
    if (fixture == nullptr)
      return 0;
    const std::vector<std::string> names = fixture->commandNames();
    return size_t(std::count(names.begin(), names.end(), name.toStdString()));
  }

  /// The local plant in front of the state's window, as a user may have it.
  void openAside() { mainWin()->activateEditWindow(openFile<FWEEditMapWindow>(myPlant)); }

  FWEEditWindow *window() const { return myWindow.data(); }
  State state() const { return myState; }

  QMap<QString, Probe> probes;

private:
  /// A menu entry is reachable through enabled menus only.
  static bool isReachable(const Row &row, const Entry &entry)
  {
    if (entry.button != nullptr)
    {
      if (auto *check = qobject_cast<KxQCheckToolButton *>(entry.widget))
        return check->isToolButtonEnabled() && entry.action->isEnabled();
      return entry.button->isEnabled() && entry.action->isEnabled();
    }
    if (entry.widget != nullptr)
      return entry.widget->isEnabled() && entry.action->isEnabled();
    if (!entry.action->isEnabled())
      return false;
    if (row.place[0] == '@')
      return true;
    QList<QAction *> actions = mainWin()->menuBar()->actions();
    for (const QString &title : QString::fromUtf8(row.place).split(QStringLiteral(" > ")))
      for (QAction *action : actions)
        if (action->menu() != nullptr && journeyapp::plainText(action->text()) == title)
        {
          if (!action->isEnabled() || !action->menu()->isEnabled())
            return false;
          actions = action->menu()->actions();
          break;
        }
    return true;
  }

  template <class W>
  W *openFile(const QString &path)
  {
    if (W *open = journeyapp::windowOf<W>(path))
      return open;
    journeyapp::answerFileDialog(path);
    if (!journeyapp::pick(QStringLiteral("File"), QStringLiteral("Open...")))
      return nullptr;
    W *window = nullptr;
    waitFor(
        [&]
        {
          window = journeyapp::windowOf<W>(path);
          if (window == nullptr || window->mapView() == nullptr)
            return false;
          // A scan has map data only once it has been processed.
          KxQMapData *data = window->mapView()->mapData();
          return data != nullptr ? data->readState() != KxQMapData::READ_PENDING
                                 : qobject_cast<FWEEditScanWindow *>(window) != nullptr;
        },
        60000);
    return window;
  }

  /// File > Insert Map..., the annex chosen in the file dialog.
  bool startInsert(FWEEditMapWindow *map)
  {
    journeyapp::answerFileDialog(myExtension);
    if (!journeyapp::pick(QStringLiteral("File"), QStringLiteral("Insert Map...")))
      return false;
    return waitFor(
        [&]
        {
          return map->isInsertInProgress() && map->mapInserter()->insertState() == 1 &&
                 mainWin()->insertToolBar()->isVisible();
        },
        30000);
  }

  static void closeWindow(FWEEditWindow *window)
  {
    if (auto *map = qobject_cast<FWEEditMapWindow *>(window))
      if (map->isInsertInProgress())
        map->mapInserter()->cancelInsert();
    if (window->undoStack() != nullptr)
      window->undoStack()->setClean();
    window->close();
  }

  void closeAllBut(FWEEditWindow *keep)
  {
    if (keep == nullptr || qobject_cast<FWEEditScanWindow *>(keep) == nullptr)
      FWEMapScanner::getIt()->closeScan();
    ModalCloser answer(QStringLiteral("No"));
    for (FWEEditWindow *window : journeyapp::openEditWindows())
      if (window != keep && (myRobotId == 0 || window->remoteRobotId() != myRobotId) &&
          (myCentralId == 0 || window->remoteRobotId() != myCentralId))
        closeWindow(window);
    waitFor(
        [&]
        {
          for (FWEEditWindow *window : journeyapp::openEditWindows())
            if (window != keep && (myRobotId == 0 || window->remoteRobotId() != myRobotId) &&
                (myCentralId == 0 || window->remoteRobotId() != myCentralId))
              return false;
          return true;
        });
  }

  FWEEditWindow *robotMap()
  {
    if (!myRobot)
    {
      myRobot.reset(new journey::Fixture);
      const int port = myRobot->start({"robot", myRobotRoot.dir(), "operator", "secret"});
      if (port == 0)
        return nullptr;
      myRobotServer = myRobot->server();
    }
    FWEMainWindow *main = mainWin();
    // The robot's last window closed ends its connection: it goes first.
    waitFor(
        [&]
        {
          const QList<QPointer<FWEEditWindow>> windows = main->findRemoteEditWindows(myRobotId);
          return KxQRobotToolkit::getIt(myRobotId) == nullptr ||
                 std::any_of(windows.begin(), windows.end(),
                             [](const QPointer<FWEEditWindow> &w)
                             { return !w.isNull() && !w->isClosing(); });
        });
    if (myRobotId == 0 || KxQRobotToolkit::getIt(myRobotId) == nullptr)
    {
      journey::chooseWindows(false, false, true);
      myRobotId =
          journey::connectAs(myRobotServer, QStringLiteral("operator"), QStringLiteral("secret"));
      if (myRobotId == 0)
        return nullptr;
    }
    // A map window closed a moment ago goes first; then the Map button
    // brings the robot's map back.
    waitFor(
        [&]
        {
          FWEEditWindow *old = main->findRemoteEditWindow(myRobotId, FWEFileFormats::MAP_TARGET);
          return old == nullptr || !old->isClosing();
        });
    if (main->findRemoteEditWindow(myRobotId, FWEFileFormats::MAP_TARGET) == nullptr)
      journey::connectBar()->targetButton(FWEFileFormats::MAP_TARGET)->toolButton()->click();
    FWEEditMapWindow *map = nullptr;
    waitFor(
        [&]
        {
          map = qobject_cast<FWEEditMapWindow *>(
              main->findRemoteEditWindow(myRobotId, FWEFileFormats::MAP_TARGET));
          return map != nullptr && !map->isClosing() && map->mapData() != nullptr &&
                 map->mapData()->readState() == KxQMapData::READ_SUCCEEDED &&
                 map->robotActions() != nullptr && map->robotActions()->isDockAvailable();
        },
        60000);
    if (map == nullptr)
    {
      std::printf("the robot's map window did not come (robot %d, toolkit %d)\n", myRobotId,
                  int(KxQRobotToolkit::getIt(myRobotId) != nullptr));
      return nullptr;
    }
    // The robot shown in its map: the Show Robot button of the map's tool
    // bar, as a user clicks it.
    if (!journey::showRobot(map, myRobotId))
    {
      std::printf("the robot's map window did not show its robot\n");
      return nullptr;
    }
    return map;
  }

  FWEEditWindow *fleetWindow()
  {
    if (!myFleet)
    {
      myFleet.reset(new journey::Fixture);
      const int port = myFleet->start({"fleet", "3", myPlant.toStdString()});
      if (port == 0)
        return nullptr;
      myFleetServer = myFleet->server();
    }
    waitFor(
        [&]
        {
          const QList<QPointer<FWEEditWindow>> windows =
              mainWin()->findRemoteEditWindows(myCentralId);
          return KxQRobotToolkit::getIt(myCentralId) == nullptr ||
                 std::any_of(windows.begin(), windows.end(),
                             [](const QPointer<FWEEditWindow> &w)
                             { return !w.isNull() && !w->isClosing(); });
        });
    if (myCentralId == 0 || KxQRobotToolkit::getIt(myCentralId) == nullptr)
    {
      journey::chooseWindows(true, false, false);
      myCentralId =
          journey::connectAs(myFleetServer, QStringLiteral("operator"), QStringLiteral("secret"));
      if (myCentralId == 0)
        return nullptr;
    }
    FWEEditWindow *fleet = nullptr;
    auto findFleet = [&]
    {
      for (FWEEditWindow *window : journeyapp::openEditWindows())
        if (auto *candidate = qobject_cast<FWEEditFleetWindow *>(window))
          if (candidate->isForRobot(myCentralId))
            return candidate;
      return static_cast<FWEEditFleetWindow *>(nullptr);
    };
    waitFor(
        [&]
        {
          for (FWEEditWindow *window : mainWin()->findRemoteEditWindows(myCentralId))
            if (window != nullptr && window->isClosing())
              return false;
          return true;
        });
    if (findFleet() == nullptr)
      journey::connectBar()->targetButton(FWEFileFormats::UNKNOWN_TARGET)->toolButton()->click();
    waitFor(
        [&]
        {
          for (FWEEditWindow *window : journeyapp::openEditWindows())
            if (auto *candidate = qobject_cast<FWEEditFleetWindow *>(window))
              if (candidate->isForRobot(myCentralId))
                fleet = candidate;
          return fleet != nullptr;
        },
        60000);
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

  const fwtest::TempDir &myDir;
  journeyapp::WarningTrap *myTrap;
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
  journeyapp::startApplication();
  FWEMainWindow *main = mainWin();
  main->resize(1280, 900);
  main->show();
  journeyapp::quietScanner();
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  flushEvents();

  fwtest::TempDir dir("journey_menus");
  // The log the Help menu's folder entry opens the folder of.
  KxQEnv::getIt()
      ->logUserPrefs(false, true)
      ->setFileName(QString::fromStdString(dir.file("journey.log")));
  MenuWalk walk(dir, &trap);
  // What the picks change, read from the windows themselves.
  CloseCounter closes;
  main->installEventFilter(&closes);
  auto view = [&]() -> KxQMapView *
  {
    auto *holder = dynamic_cast<FWEHasMapView *>(walk.window());
    return holder != nullptr ? holder->mapView() : nullptr;
  };
  auto mapWindow = [&] { return qobject_cast<FWEEditMapWindow *>(walk.window()); };
  auto flag = [](bool value) { return QString::number(int(value)); };
  walk.probes = {
      {QStringLiteral("windows"),
       {[] { return QString::number(journeyapp::openEditWindows().size()); }, {}}},
      {QStringLiteral("closes"), {[&] { return QString::number(closes.count); }, {}}},
      {QStringLiteral("saved"),
       {[&]
        {
          const QFileInfo file(walk.window() != nullptr ? walk.window()->filePathName()
                                                        : QString());
          return QString::number(file.lastModified().toMSecsSinceEpoch());
        },
        {}}},
      {QStringLiteral("view"),
       {[&]
        {
          KxQMapView *v = view();
          return v == nullptr ? QString()
                              : QStringLiteral("%1 %2 %3 %4")
                                    .arg(v->zoom())
                                    .arg(v->center().x())
                                    .arg(v->center().y())
                                    .arg(v->rotation());
        },
        [&]
        {
          // Zoomed in off the middle, as a user's wheel leaves a view.
          if (KxQMapView *v = view())
            v->setZoomAndCenter(v->center() + QPointF(400, 300), v->zoom() * 1.5);
        }}},
      {QStringLiteral("grid"),
       {[&] { return view() != nullptr ? flag(view()->isLineTypeShown(3)) : QString(); }, {}}},
      {QStringLiteral("origin"),
       {[&] { return view() != nullptr ? flag(view()->isLineTypeShown(0)) : QString(); }, {}}},
      {QStringLiteral("points"),
       {[&] { return view() != nullptr ? flag(view()->userPrefs()->isShowPoints()) : QString(); },
        {}}},
      {QStringLiteral("lines"),
       {[&] { return view() != nullptr ? flag(view()->userPrefs()->isShowLines()) : QString(); },
        {}}},
      {QStringLiteral("fleetData"),
       {[&]
        {
          auto *prefs = view() != nullptr
                            ? qobject_cast<FWEEditFleetWindowUserPrefs *>(view()->userPrefs(false))
                            : nullptr;
          return prefs != nullptr ? flag(prefs->isShowRobotItems()) : QString();
        },
        {}}},
      {QStringLiteral("fleetLabels"),
       {[&]
        {
          auto *prefs = view() != nullptr
                            ? qobject_cast<FWEEditFleetWindowUserPrefs *>(view()->userPrefs(false))
                            : nullptr;
          return prefs != nullptr ? flag(prefs->isShowRobotLabels()) : QString();
        },
        {}}},
      {QStringLiteral("rotation"),
       {[&]
        {
          return view() != nullptr
                     ? QString::number((qRound(view()->userRotation()) % 360 + 360) % 360)
                     : QString();
        },
        {}}},
      {QStringLiteral("undo"),
       {[&]
        {
          FWEUndoStack *stack = walk.window() != nullptr ? walk.window()->undoStack() : nullptr;
          return stack != nullptr ? QStringLiteral("%1 %2 %3")
                                        .arg(stack->count())
                                        .arg(int(stack->canUndo()))
                                        .arg(int(stack->canRedo()))
                                  : QString();
        },
        {}}},
      {QStringLiteral("units"), {[] { return QString::number(KxQ::coordDisplay()); }, {}}},
      {QStringLiteral("labels"),
       {[&] { return QString::number(int(main->toolButtonStyle())); }, {}}},
      {QStringLiteral("whatsThis"), {[&] { return flag(QWhatsThis::inWhatsThisMode()); }, {}}},
      {QStringLiteral("arrangement"),
       {[&]
        {
          QString text = QString::number(int(main->mdiArea()->viewMode()));
          for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            text += QStringLiteral(" %1,%2,%3,%4")
                        .arg(sub->x())
                        .arg(sub->y())
                        .arg(sub->width())
                        .arg(sub->height());
          return text;
        },
        {}}},
      {QStringLiteral("goalMode"),
       {[&]
        {
          FWEEditMapWindow *map = mapWindow();
          return map != nullptr
                     ? flag(map->modeManager()->isActive(FWEMapViewModeManager::GO_TO_GOAL_MODE))
                     : QString();
        },
        {}}},
      {QStringLiteral("tracking"),
       {[&] { return view() != nullptr ? flag(view()->trackingRobot() != nullptr) : QString(); },
        {}}},
      {QStringLiteral("shownRobot"),
       {[&]
        {
          return mapWindow() != nullptr ? QString::number(mapWindow()->robotIdOfMiniVigilux())
                                        : QString();
        },
        {}}},
      {QStringLiteral("insert"),
       {[&]
        {
          FWEMapInserter *inserter = mapWindow() != nullptr ? mapWindow()->mapInserter() : nullptr;
          return inserter == nullptr ? QString()
                                     : QStringLiteral("%1 %2 %3 %4")
                                           .arg(inserter->insertState())
                                           .arg(inserter->mapInsertRotation())
                                           .arg(int(inserter->isInsertLocked()))
                                           .arg(int(inserter->isCreateRegion()));
        },
        {}}},
      {QStringLiteral("inserted"),
       {[&]
        {
          FWEEditMapWindow *map = mapWindow();
          return map != nullptr && map->mapData() != nullptr
                     ? QString::number(map->mapData()->pointCount(""))
                     : QString();
        },
        {}}},
      {QStringLiteral("scan"),
       {[&]
        {
          return QStringLiteral("%1 %2 %3")
              .arg(int(scanner->isScanning()))
              .arg(scanner->highestDrawnIndex())
              .arg(int(scanner->isPaused()));
        },
        {}}},
      {QStringLiteral("connectTip"),
       {[] { return journey::connectBar()->connectButton()->toolTip(); }, {}}},
      // Another window in front first, for the buttons that bring a window up.
      {QStringLiteral("FWEEditMapWindow"), {{}, [&] { walk.openAside(); }}},
      {QStringLiteral("FWEEditFleetWindow"), {{}, [&] { walk.openAside(); }}},
      {QStringLiteral("autoFit"), {[&] { return flag(scanner->userPrefs()->isAutoFit()); }, {}}},
      {QStringLiteral("autoTrack"),
       {[&] { return flag(scanner->userPrefs()->isAutoTrack()); }, {}}},
  };
  int failures = 0;
  const QString only = qEnvironmentVariable("FW_JOURNEY_MENUS_ONLY");
  for (State state : STATES)
  {
    if (!only.isEmpty() && only != QLatin1String(stateName(state)))
      continue;
    ASSERT_TRUE(walk.enter(state)) << stateName(state);
    // The entries shown, in order, against the table's.
    QMap<QString, QStringList> expected;
    for (const Row &row : ROWS)
      if ((row.states & state) != 0)
        expected[QString::fromUtf8(row.place)].append(rowText(row));
    const QMap<QString, QStringList> shown = shownEntries();
    QStringList places = expected.keys() + shown.keys();
    places.removeDuplicates();
    for (const QString &place : places)
    {
      const QStringList want = expected.value(place);
      const QStringList have = shown.value(place);
      if (want == have)
        continue;
      ++failures;
      QStringList a;
      QStringList b;
      for (const QString &t : want)
        a.append(quoted(t));
      for (const QString &t : have)
        b.append(quoted(t));
      std::printf("[%s] %s: entries differ\n  table: %s\n  shown: %s\n", stateName(state),
                  qPrintable(place), qPrintable(a.join(QLatin1Char(' '))),
                  qPrintable(b.join(QLatin1Char(' '))));
    }
    // Each row, the last ones after the others.
    for (bool isLastPass : {false, true})
      for (const Row &row : ROWS)
      {
        if ((row.states & state) == 0 || row.isLast != isLastPass)
          continue;
        QElapsedTimer clock;
        clock.start();
        const QString fault = walk.pick(row);
        std::printf("[%s] %5lld ms %-26s %-36s %-7s %s\n", stateName(state),
                    static_cast<long long>(clock.elapsed()), row.place,
                    qPrintable(quoted(rowText(row))), row.isEnabled ? "on" : "off",
                    !fault.isEmpty()              ? qPrintable(QStringLiteral("FAULT: ") + fault)
                    : row.effect == Effect::Waits ? "ok (enabled; waits for what the fixture lacks)"
                                                  : "ok");
        std::fflush(stdout);
        if (!fault.isEmpty())
          ++failures;
        if (row.isLast)
        {
          clock.restart();
          ASSERT_TRUE(walk.enter(state)) << stateName(state) << " again after " << row.text;
          std::printf("[%s] %5lld ms (the state again)\n", stateName(state),
                      static_cast<long long>(clock.elapsed()));
        }
      }
  }
  main->removeEventFilter(&closes);
  walk.finish();
  flushEvents();
  EXPECT_EQ(0, failures);
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  if (!trap.known().isEmpty())
    std::printf("known warnings:\n%s\n", qPrintable(trap.known()));
}

#include "test_journey_menus.moc"
