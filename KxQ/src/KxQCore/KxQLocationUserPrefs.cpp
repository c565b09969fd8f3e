#include "KxQCore/KxQLocationUserPrefs.h"

#include <QCoreApplication>
#include <QSettings>

KxQLocationUserPrefs::KxQLocationUserPrefs(bool isRead, QObject *parent, const char *name)
    : KxQUserPrefs(parent, name), myIsUserPrompted(false)
{
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

KxQLocationUserPrefs::~KxQLocationUserPrefs() = default;

bool KxQLocationUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const KxQLocationUserPrefs *prefs = qobject_cast<const KxQLocationUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myIsUserPrompted = prefs->myIsUserPrompted;
  myComputerName = prefs->myComputerName;
  myNearestGoalName = prefs->myNearestGoalName;
  emit prefsChanged();
  return true;
}

KxQUserPrefs *KxQLocationUserPrefs::clone()
{
  KxQLocationUserPrefs *copy = new KxQLocationUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQLocationUserPrefs::createDefault()
{
  return new KxQLocationUserPrefs(false);
}

QString KxQLocationUserPrefs::settingsGroup()
{
  return QStringLiteral("/Location");
}

bool KxQLocationUserPrefs::isUserPrompted()
{
  return myIsUserPrompted;
}

QString KxQLocationUserPrefs::getComputerName()
{
  return myComputerName;
}

QString KxQLocationUserPrefs::getNearestGoalName()
{
  return myNearestGoalName;
}

void KxQLocationUserPrefs::setUserPrompted(bool isPrompted)
{
  if (isPrompted == myIsUserPrompted)
    return;
  myIsUserPrompted = isPrompted;
  emit prefsChanged();
}

void KxQLocationUserPrefs::setComputerName(const QString &name)
{
  if (name == myComputerName)
    return;
  myComputerName = name;
  emit prefsChanged();
}

void KxQLocationUserPrefs::setNearestGoalName(const QString &name)
{
  if (name == myNearestGoalName)
    return;
  myNearestGoalName = name;
  emit prefsChanged();
}

void KxQLocationUserPrefs::doReadState(QSettings *settings)
{
  myIsUserPrompted = settings->value(QStringLiteral("/isUserPrompted"), myIsUserPrompted).toBool();
  myComputerName = settings->value(QStringLiteral("/computerName"), QString()).toString();
  myNearestGoalName = settings->value(QStringLiteral("/nearestGoalName"), QString()).toString();
}

void KxQLocationUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(QStringLiteral("/isUserPrompted"), myIsUserPrompted);
  settings->setValue(QStringLiteral("/computerName"), myComputerName);
  settings->setValue(QStringLiteral("/nearestGoalName"), myNearestGoalName);
}
