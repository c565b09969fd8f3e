#include "FWERobot/FWEDebugToolsDialogUserPrefs.h"

FWEDebugToolsDialogUserPrefs::FWEDebugToolsDialogUserPrefs(const QString &subGroup, bool isRead,
                                                           QObject *parent, const char *name)
    : FWEDialogUserPrefs(subGroup, 240, 90, false, parent, name)
{
  if (isRead)
    readState();
}

FWEDebugToolsDialogUserPrefs::~FWEDebugToolsDialogUserPrefs() = default;

bool FWEDebugToolsDialogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  if (qobject_cast<const FWEDebugToolsDialogUserPrefs *>(other) == nullptr)
    return false;
  return FWEDialogUserPrefs::setPrefs(other);
}

KxQUserPrefs *FWEDebugToolsDialogUserPrefs::clone()
{
  auto *copy = new FWEDebugToolsDialogUserPrefs(QString(), false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEDebugToolsDialogUserPrefs::createDefault()
{
  return new FWEDebugToolsDialogUserPrefs(QString(), false);
}
