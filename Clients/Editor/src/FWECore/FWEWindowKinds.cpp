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
  return {FILE_WINDOW, format, extension, -1, creator, nullptr, nullptr, nullptr, nullptr};
}

FWEWindowKinds::Kind FWEWindowKinds::robotWindowKind(const QString &format, RobotWindowName name,
                                                     RobotWindowCreator creator)
{
  return {ROBOT_WINDOW, format, QString(), -1, nullptr, name, creator, nullptr, nullptr};
}

FWEWindowKinds::Kind FWEWindowKinds::toolKind(int dialogType, ToolCreator creator)
{
  return {TOOL_WINDOW, QString(), QString(), dialogType, nullptr,
          nullptr,     nullptr,   creator,   nullptr};
}

FWEWindowKinds::Kind FWEWindowKinds::wizardKind(WizardCreator creator)
{
  return {WIZARD, QString(), QString(), -1, nullptr, nullptr, nullptr, nullptr, creator};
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
