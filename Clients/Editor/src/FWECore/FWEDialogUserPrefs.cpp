#include "FWECore/FWEDialogUserPrefs.h"

FWEDialogUserPrefs::FWEDialogUserPrefs(const QString &subGroup, int width, int height, bool isRead,
                                       QObject *parent, const char *name)
    : KxQDialogUserPrefs(subGroup, width, height, false, parent, name)
{
  if (isRead)
    readState();
}

FWEDialogUserPrefs::FWEDialogUserPrefs(const QString &subGroup, bool isRead, QObject *parent,
                                       const char *name)
    : KxQDialogUserPrefs(subGroup, false, parent, name)
{
  if (isRead)
    readState();
}

FWEDialogUserPrefs::~FWEDialogUserPrefs() = default;

bool FWEDialogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  if (qobject_cast<const FWEDialogUserPrefs *>(other) == nullptr)
    return false;
  return KxQDialogUserPrefs::setPrefs(other);
}

KxQUserPrefs *FWEDialogUserPrefs::clone()
{
  auto *copy = new FWEDialogUserPrefs(QString(), 0, 0, false, nullptr, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEDialogUserPrefs::createDefault()
{
  return new FWEDialogUserPrefs(QString(), 0, 0, false, nullptr, nullptr);
}

void FWEDialogUserPrefs::doSaveState(QSettings *settings)
{
  KxQDialogUserPrefs::doSaveState(settings);
}

void FWEDialogUserPrefs::doReadState(QSettings *settings)
{
  KxQDialogUserPrefs::doReadState(settings);
}
