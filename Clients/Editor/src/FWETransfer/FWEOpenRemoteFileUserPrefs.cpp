#include "FWETransfer/FWEOpenRemoteFileUserPrefs.h"

#include <QCoreApplication>
#include <QSettings>

namespace
{
/// Sub-groups of the targets, in target order; target 0 has none.
const char *const ourTargetSubGroups[FWEFileFormats::TARGET_COUNT] = {
    "", "/config", "/map", "/scan", "/portalis", "/other"};
} // namespace

FWEOpenRemoteFileUserPrefs::FWEOpenRemoteFileUserPrefs(const QString &settingsGroup, bool isRead,
                                                       QObject *parent)
    : KxQUserPrefs(parent), myGroup(settingsGroup)
{
  for (int t = 0; t < FWEFileFormats::TARGET_COUNT; ++t)
  {
    myIsTargetSelected[t] = t <= FWEFileFormats::MAP_TARGET;
    myIsSpecialSelected[t] = true;
  }
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
              &KxQUserPrefs::saveState);
  }
}

FWEOpenRemoteFileUserPrefs::~FWEOpenRemoteFileUserPrefs() = default;

bool FWEOpenRemoteFileUserPrefs::isValidTarget(int target)
{
  return target >= 0 && target < FWEFileFormats::TARGET_COUNT;
}

bool FWEOpenRemoteFileUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const FWEOpenRemoteFileUserPrefs *prefs = qobject_cast<const FWEOpenRemoteFileUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  for (int t = 0; t < FWEFileFormats::TARGET_COUNT; ++t)
  {
    myIsTargetSelected[t] = prefs->myIsTargetSelected[t];
    myIsSpecialSelected[t] = prefs->myIsSpecialSelected[t];
    myTargetFileNames[t] = prefs->myTargetFileNames[t];
  }
  myCurrentTarget = prefs->myCurrentTarget;
  notifyObservers();
  return true;
}

KxQUserPrefs *FWEOpenRemoteFileUserPrefs::clone()
{
  FWEOpenRemoteFileUserPrefs *copy = new FWEOpenRemoteFileUserPrefs(myGroup, false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEOpenRemoteFileUserPrefs::createDefault()
{
  return new FWEOpenRemoteFileUserPrefs(QStringLiteral("/OpenRemote"), false);
}

QString FWEOpenRemoteFileUserPrefs::settingsGroup()
{
  return myGroup;
}

bool FWEOpenRemoteFileUserPrefs::isTargetSelected(int target)
{
  return isValidTarget(target) && myIsTargetSelected[target];
}

bool FWEOpenRemoteFileUserPrefs::isSpecialSelected(int target)
{
  return isValidTarget(target) && myIsSpecialSelected[target];
}

QString FWEOpenRemoteFileUserPrefs::targetFileName(int target)
{
  return isValidTarget(target) ? myTargetFileNames[target] : QString();
}

int FWEOpenRemoteFileUserPrefs::currentTarget()
{
  return myCurrentTarget;
}

void FWEOpenRemoteFileUserPrefs::setTargetSelected(int target, bool isSelected)
{
  if (!isValidTarget(target) || myIsTargetSelected[target] == isSelected)
    return;
  myIsTargetSelected[target] = isSelected;
  notifyObservers();
}

void FWEOpenRemoteFileUserPrefs::setSpecialSelected(int target, bool isSelected)
{
  if (!isValidTarget(target) || myIsSpecialSelected[target] == isSelected)
    return;
  myIsSpecialSelected[target] = isSelected;
  notifyObservers();
}

void FWEOpenRemoteFileUserPrefs::setTargetFileName(int target, const QString &fileName)
{
  if (!isValidTarget(target) || myTargetFileNames[target] == fileName)
    return;
  myTargetFileNames[target] = fileName;
  notifyObservers();
}

void FWEOpenRemoteFileUserPrefs::setCurrentTarget(int target)
{
  if (myCurrentTarget == target)
    return;
  myCurrentTarget = target;
  notifyObservers();
}

void FWEOpenRemoteFileUserPrefs::doSaveState(QSettings *settings)
{
  for (int t = 0; t < FWEFileFormats::TARGET_COUNT; ++t)
  {
    const QString prefix = QString::fromLatin1(ourTargetSubGroups[t]);
    settings->setValue(prefix + QStringLiteral("/isTarget"), myIsTargetSelected[t]);
    settings->setValue(prefix + QStringLiteral("/isSpecial"), myIsSpecialSelected[t]);
    if (!myIsSpecialSelected[t] && !myTargetFileNames[t].isEmpty())
      settings->setValue(prefix + QStringLiteral("/fileName"), myTargetFileNames[t]);
  }
  settings->setValue(QStringLiteral("/currentTarget"), myCurrentTarget);
}

void FWEOpenRemoteFileUserPrefs::doReadState(QSettings *settings)
{
  for (int t = 0; t < FWEFileFormats::TARGET_COUNT; ++t)
  {
    const QString prefix = QString::fromLatin1(ourTargetSubGroups[t]);
    myIsTargetSelected[t] =
        settings->value(prefix + QStringLiteral("/isTarget"), myIsTargetSelected[t]).toBool();
    myIsSpecialSelected[t] =
        settings->value(prefix + QStringLiteral("/isSpecial"), myIsSpecialSelected[t]).toBool();
    myTargetFileNames[t] =
        settings->value(prefix + QStringLiteral("/fileName"), myTargetFileNames[t]).toString();
  }
  myCurrentTarget = settings->value(QStringLiteral("/currentTarget"), myCurrentTarget).toInt();
}
