#ifndef FWEWINDOWKINDS_H
#define FWEWINDOWKINDS_H

#include "FWECore/FWEEditWindow.h"

#include <QList>
#include <QString>

class QWidget;

/// The one table of the kinds of window the application makes: documents by
/// file extension (tested in the order they were added, the first matching
/// suffix wins), a robot's windows that are not files by format, the robot
/// tool windows by dialog type (FWEActionsRobotTools::DialogType) and the
/// safety commissioning wizard. registerAll() fills it with every kind;
/// main, the tests and the benchmarks call it, and its first use does. The
/// table sits here, below the windows; registerAll() is defined with the
/// main window (FWEGui/FWEWindowKindsAll.cpp), above every window it names.
class FWEWindowKinds
{
public:
  enum Family
  {
    FILE_WINDOW,
    ROBOT_WINDOW,
    TOOL_WINDOW,
    WIZARD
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
  };

  static Kind fileKind(const QString &format, const QString &extension, FileCreator creator);
  static Kind robotWindowKind(const QString &format, RobotWindowName name,
                              RobotWindowCreator creator);
  static Kind toolKind(int dialogType, ToolCreator creator);
  static Kind wizardKind(WizardCreator creator);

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
  static WizardCreator wizardCreator();
};

#endif // FWEWINDOWKINDS_H
