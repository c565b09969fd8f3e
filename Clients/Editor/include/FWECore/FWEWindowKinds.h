#ifndef FWEWINDOWKINDS_H
#define FWEWINDOWKINDS_H

#include "FWECore/FWEEditWindow.h"

#include <QList>
#include <QString>

class KxQRobotTaskData;
class QDialog;
class QWidget;

/// The one table of the kinds of window the application makes: documents by
/// file extension (tested in the order they were added, the first matching
/// suffix wins), a robot's windows that are not files by format, the robot
/// tool windows by dialog type (FWEActionsRobotTools::DialogType) with the
/// action that opens each, the safety commissioning wizard, and the map
/// window's parts from the task folder above it (its task pane and its
/// robot task download dialog). registerAll() fills it with every
/// kind; main, the tests and the benchmarks call it, and its first use does. The table sits here,
/// below the windows; registerAll() is defined with the main window (FWEGui/FWEWindowKindsAll.cpp),
/// above every window it names.
class FWEWindowKinds
{
public:
  enum Family
  {
    FILE_WINDOW,
    ROBOT_WINDOW,
    TOOL_WINDOW,
    WIZARD,
    TASK_PANE,
    TASK_LIST_DIALOG
  };

  /// Makes the edit window of a document.
  using FileCreator = FWEEditWindow *(*)(const QString &filePathName, bool isNew,
                                         const QString &format,
                                         FWEEditWindow::EditWindowAddAction addAction);
  /// The name of a robot's window, by which it is found again.
  using RobotWindowName = QString (*)(const QString &fullServerName);
  using RobotWindowCreator = FWEEditWindow *(*)(const QString &fullServerName, QWidget *parent);
  /// Makes a tool window; it takes its robot through KxQHasModifiableRobotId
  /// and reports its end through finished(int).
  using ToolCreator = QWidget *(*)(int dialogType, QWidget *parent);
  using WizardCreator = QWidget *(*)(int robotId, QWidget *parent);
  /// Makes the task pane of a map window (an FWEMapTaskPane).
  using TaskPaneCreator = QWidget *(*)(FWEEditWindow *mapWindow);
  /// Opens the robot task download dialog of a map window: the dialog
  /// while it stays open (it deletes itself on close), else null.
  using TaskListDialogOpener = QDialog *(*)(const QString &title, int robotId,
                                            KxQRobotTaskData *robotTasks, FWEEditWindow *mapWindow,
                                            QWidget *parent);

  /// Which robot a tool window is shown for.
  enum ToolScope
  {
    FOR_ROBOT,
    FOR_CENTRAL,
    /// The central server, or the robot itself when it has none.
    FOR_ROBOT_OR_CENTRAL
  };

  /// The action of a tool window in every edit window's robot tools: its
  /// settings key, text and tool tip (translated in the context
  /// "FWEActionsRobotTools"; a central window's %1 names the central
  /// server), the slot its toggle calls, the icon folder, the robot it
  /// serves and whether it is a monitor page (made on the robot's window).
  struct ToolAction
  {
    const char *key;
    const char *text;
    const char *toolTip;
    const char *slot;
    const char *iconDir;
    ToolScope scope;
    bool isMonitor;
  };

  struct Kind
  {
    Family family;
    /// File and robot windows: the format name.
    QString format;
    /// File windows: the extension, with its dot.
    QString extension;
    /// Tool windows: the dialog type.
    int dialogType;
    FileCreator makeFile;
    RobotWindowName robotWindowName;
    RobotWindowCreator makeRobotWindow;
    ToolCreator makeTool;
    WizardCreator makeWizard;
    TaskPaneCreator makeTaskPane;
    TaskListDialogOpener openTaskListDialog;
    /// Tool windows: the action that opens one.
    ToolAction toolAction;
  };

  static Kind fileKind(const QString &format, const QString &extension, FileCreator creator);
  static Kind robotWindowKind(const QString &format, RobotWindowName name,
                              RobotWindowCreator creator);
  static Kind toolKind(int dialogType, const ToolAction &action, ToolCreator creator);
  static Kind wizardKind(WizardCreator creator);
  static Kind taskPaneKind(TaskPaneCreator creator);
  static Kind taskListDialogKind(TaskListDialogOpener opener);

  /// Every kind of window of the application, in place of what the table
  /// held.
  static void registerAll();
  /// The table's kinds, in place of what it held.
  static void setAll(const QList<Kind> &kinds);
  /// Adds a kind at the end, in place of the kind of its family and key.
  static void add(const Kind &kind);
  /// Removes the kind of a family with the format (file and robot windows)
  /// or the dialog type (tool windows).
  static void remove(Family family, const QString &format, int dialogType = -1);

  static const QList<Kind> &all();
  static const Kind *find(Family family, const QString &format, int dialogType = -1);
  static ToolCreator toolCreator(int dialogType);
  /// Replaces the creator of a tool window's kind (null: its window is not
  /// offered, its action stays); false when the table has no such kind.
  /// A test's hook: the application's creators come with registerAll.
  static bool setToolCreator(int dialogType, ToolCreator creator);
  /// The dialog types of the tool windows, in the table's order.
  static QList<int> toolTypes();
  static WizardCreator wizardCreator();
  static TaskPaneCreator taskPaneCreator();
  static TaskListDialogOpener taskListDialogOpener();
};

#endif // FWEWINDOWKINDS_H
