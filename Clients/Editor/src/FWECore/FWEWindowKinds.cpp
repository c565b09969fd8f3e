#include "FWECore/FWEWindowKinds.h"

namespace
{
using Kind = FWEWindowKinds::Kind;

QList<Kind> &kindTable()
{
  static QList<Kind> kinds;
  static bool isFilled = false;
  if (!isFilled)
  {
    isFilled = true;
    FWEWindowKinds::registerAll();
  }
  return kinds;
}

bool sameKey(const Kind &kind, FWEWindowKinds::Family family, const QString &format, int dialogType)
{
  if (kind.family != family)
    return false;
  switch (family)
  {
  case FWEWindowKinds::FILE_WINDOW:
  case FWEWindowKinds::ROBOT_WINDOW:
    return kind.format == format;
  case FWEWindowKinds::TOOL_WINDOW:
    return kind.dialogType == dialogType;
  default:
    return true;
  }
}
} // namespace

FWEWindowKinds::Kind FWEWindowKinds::fileKind(const QString &format, const QString &extension,
                                              FileCreator creator)
{
  Kind kind{};
  kind.family = FILE_WINDOW;
  kind.format = format;
  kind.extension = extension;
  kind.dialogType = -1;
  kind.makeFile = creator;
  return kind;
}

FWEWindowKinds::Kind FWEWindowKinds::robotWindowKind(const QString &format, RobotWindowName name,
                                                     RobotWindowCreator creator)
{
  Kind kind{};
  kind.family = ROBOT_WINDOW;
  kind.format = format;
  kind.dialogType = -1;
  kind.robotWindowName = name;
  kind.makeRobotWindow = creator;
  return kind;
}

FWEWindowKinds::Kind FWEWindowKinds::toolKind(int dialogType, const ToolAction &action,
                                              ToolCreator creator)
{
  Kind kind{};
  kind.family = TOOL_WINDOW;
  kind.dialogType = dialogType;
  kind.makeTool = creator;
  kind.toolAction = action;
  return kind;
}

FWEWindowKinds::Kind FWEWindowKinds::wizardKind(WizardCreator creator)
{
  Kind kind{};
  kind.family = WIZARD;
  kind.dialogType = -1;
  kind.makeWizard = creator;
  return kind;
}

FWEWindowKinds::Kind FWEWindowKinds::taskPaneKind(TaskPaneCreator creator)
{
  Kind kind{};
  kind.family = TASK_PANE;
  kind.dialogType = -1;
  kind.makeTaskPane = creator;
  return kind;
}

FWEWindowKinds::Kind FWEWindowKinds::taskListDialogKind(TaskListDialogOpener opener)
{
  Kind kind{};
  kind.family = TASK_LIST_DIALOG;
  kind.dialogType = -1;
  kind.openTaskListDialog = opener;
  return kind;
}

void FWEWindowKinds::setAll(const QList<Kind> &kinds)
{
  kindTable() = kinds;
}

void FWEWindowKinds::add(const Kind &kind)
{
  remove(kind.family, kind.format, kind.dialogType);
  kindTable().append(kind);
}

void FWEWindowKinds::remove(Family family, const QString &format, int dialogType)
{
  QList<Kind> &kinds = kindTable();
  for (int i = 0; i < kinds.size(); ++i)
  {
    if (sameKey(kinds.at(i), family, format, dialogType))
    {
      kinds.removeAt(i);
      return;
    }
  }
}

const QList<FWEWindowKinds::Kind> &FWEWindowKinds::all()
{
  return kindTable();
}

const FWEWindowKinds::Kind *FWEWindowKinds::find(Family family, const QString &format,
                                                 int dialogType)
{
  for (const Kind &kind : kindTable())
  {
    if (sameKey(kind, family, format, dialogType))
      return &kind;
  }
  return nullptr;
}

FWEWindowKinds::ToolCreator FWEWindowKinds::toolCreator(int dialogType)
{
  const Kind *kind = find(TOOL_WINDOW, QString(), dialogType);
  return kind != nullptr ? kind->makeTool : nullptr;
}

FWEWindowKinds::WizardCreator FWEWindowKinds::wizardCreator()
{
  const Kind *kind = find(WIZARD, QString());
  return kind != nullptr ? kind->makeWizard : nullptr;
}

FWEWindowKinds::TaskPaneCreator FWEWindowKinds::taskPaneCreator()
{
  const Kind *kind = find(TASK_PANE, QString());
  return kind != nullptr ? kind->makeTaskPane : nullptr;
}

FWEWindowKinds::TaskListDialogOpener FWEWindowKinds::taskListDialogOpener()
{
  const Kind *kind = find(TASK_LIST_DIALOG, QString());
  return kind != nullptr ? kind->openTaskListDialog : nullptr;
}

bool FWEWindowKinds::setToolCreator(int dialogType, ToolCreator creator)
{
  for (Kind &kind : kindTable())
  {
    if (sameKey(kind, TOOL_WINDOW, QString(), dialogType))
    {
      kind.makeTool = creator;
      return true;
    }
  }
  return false;
}

QList<int> FWEWindowKinds::toolTypes()
{
  QList<int> types;
  for (const Kind &kind : kindTable())
  {
    if (kind.family == TOOL_WINDOW)
      types.append(kind.dialogType);
  }
  return types;
}
