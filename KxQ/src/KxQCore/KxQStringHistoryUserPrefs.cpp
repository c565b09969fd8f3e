#include "KxQCore/KxQStringHistoryUserPrefs.h"

#include "KxQCore/KxQGlobal.h"

#include <QCoreApplication>
#include <QSettings>

namespace
{
const char *UNIT = "KxQCore/KxQStringHistoryUserPrefs";
}

KxQStringHistoryUserPrefs::KxQStringHistoryUserPrefs(const QString &group, bool isRead,
                                                     QObject *parent, const char *name)
    : KxQUserPrefs(parent, name), myGroup(group.toUtf8()), myCurrent(QStringLiteral("")),
      myMaxCount(5)
{
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

KxQStringHistoryUserPrefs::~KxQStringHistoryUserPrefs() = default;

bool KxQStringHistoryUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const KxQStringHistoryUserPrefs *prefs = qobject_cast<const KxQStringHistoryUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myCurrent = prefs->myCurrent;
  myMaxCount = prefs->myMaxCount;
  if (prefs != this)
    myHistory = prefs->myHistory;
  return true;
}

KxQUserPrefs *KxQStringHistoryUserPrefs::clone()
{
  KxQStringHistoryUserPrefs *copy =
      new KxQStringHistoryUserPrefs(QString::fromUtf8(myGroup), false, nullptr, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQStringHistoryUserPrefs::createDefault()
{
  return new KxQStringHistoryUserPrefs(QString::fromUtf8(myGroup), false, nullptr, nullptr);
}

QString KxQStringHistoryUserPrefs::settingsGroup()
{
  return QString::fromUtf8(myGroup);
}

QString KxQStringHistoryUserPrefs::getCurrent()
{
  return myCurrent;
}

int KxQStringHistoryUserPrefs::getMaxHistoryCount()
{
  return myMaxCount;
}

QStringList KxQStringHistoryUserPrefs::getHistory()
{
  return myHistory;
}

void KxQStringHistoryUserPrefs::clearHistory()
{
  myHistory.clear();
}

void KxQStringHistoryUserPrefs::setCurrent(const QString &str)
{
  if (str == myCurrent)
    return;
  const QString old = myCurrent;
  myCurrent = str;
  if (!str.isNull())
    myHistory.removeOne(str);
  if (!old.isEmpty())
  {
    myHistory.removeOne(old);
    myHistory.prepend(old);
  }
  while (myHistory.size() > myMaxCount)
    myHistory.removeLast();
  emit prefsChanged();
}

void KxQStringHistoryUserPrefs::setMaxHistoryCount(int maxCount)
{
  if (maxCount == myMaxCount)
    return;
  if (!KXQ_ASSERT(maxCount >= 0, UNIT))
    return;
  if (!KXQ_ASSERT(maxCount <= MAX_HISTORY_COUNT_MAX, UNIT))
    return;
  myMaxCount = maxCount;
  while (myHistory.size() > myMaxCount)
    myHistory.removeLast();
  emit prefsChanged();
}

void KxQStringHistoryUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(QStringLiteral("/current"), getCurrent());
  settings->beginGroup(QStringLiteral("/History"));
  settings->setValue(QStringLiteral("/count"), myHistory.size());
  settings->setValue(QStringLiteral("/maxCount"), myMaxCount);
  for (int n = 0; n < myHistory.size(); ++n)
    settings->setValue(QStringLiteral("/history_%1").arg(n), myHistory.at(n));
  for (int n = myHistory.size(); n < myMaxCount; ++n)
    settings->remove(QStringLiteral("/history_%1").arg(n));
  settings->endGroup();
}

void KxQStringHistoryUserPrefs::doReadState(QSettings *settings)
{
  const QString current = settings->value(QStringLiteral("/current"), QString("")).toString();
  myCurrent = current.isNull() ? QStringLiteral("") : current;
  settings->beginGroup(QStringLiteral("/History"));
  const int count = settings->value(QStringLiteral("/count"), 0).toInt();
  setMaxHistoryCount(settings->value(QStringLiteral("/maxCount"), myMaxCount).toInt());
  for (int n = 0; n < count; ++n)
  {
    const QString entry =
        settings->value(QStringLiteral("/history_%1").arg(n), QString("")).toString();
    if (!entry.isEmpty() && !myHistory.contains(entry))
      myHistory.append(entry);
  }
  settings->endGroup();
}

bool KxQStringHistoryUserPrefs::removeHistoryEntry(const QString &str)
{
  return myHistory.removeOne(str);
}

void KxQStringHistoryUserPrefs::prependHistoryEntry(const QString &str)
{
  if (!myHistory.contains(str))
    myHistory.prepend(str);
}

void KxQStringHistoryUserPrefs::setCurrentQuietly(const QString &str)
{
  myCurrent = str;
}
