#include "FWEScan/FWEMapScannerProcessUserPrefs.h"

#include <QCoreApplication>
#include <QSettings>

FWEMapScannerProcessUserPrefs::FWEMapScannerProcessUserPrefs(bool readState, QObject *parent,
                                                             const char *name)
    : KxQUserPrefs(parent, name), myIsRedrawOnTimer(false), myIsRedrawAllOnTimer(true),
      myRedrawInterval(2), myRedrawAllThreshold(20), myRedrawPeriod(200), myRedrawAllPeriod(20000),
      myMaxPendingCount(2), myMaxSkipCount(1000), myIsFlushX(true), myIsSyncX(false),
      myIsWakeupGuiThread(true)
{
  if (readState)
  {
    this->readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
              &KxQUserPrefs::saveState);
  }
}

FWEMapScannerProcessUserPrefs::~FWEMapScannerProcessUserPrefs() = default;

bool FWEMapScannerProcessUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *o = qobject_cast<const FWEMapScannerProcessUserPrefs *>(other);
  if (o == nullptr)
    return false;
  myIsRedrawOnTimer = o->myIsRedrawOnTimer;
  myIsRedrawAllOnTimer = o->myIsRedrawAllOnTimer;
  myRedrawInterval = o->myRedrawInterval;
  myRedrawAllThreshold = o->myRedrawAllThreshold;
  myRedrawPeriod = o->myRedrawPeriod;
  myRedrawAllPeriod = o->myRedrawAllPeriod;
  myMaxPendingCount = o->myMaxPendingCount;
  myMaxSkipCount = o->myMaxSkipCount;
  myIsFlushX = o->myIsFlushX;
  myIsSyncX = o->myIsSyncX;
  myIsWakeupGuiThread = o->myIsWakeupGuiThread;
  emit prefsChanged();
  return true;
}

KxQUserPrefs *FWEMapScannerProcessUserPrefs::clone()
{
  FWEMapScannerProcessUserPrefs *copy = new FWEMapScannerProcessUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEMapScannerProcessUserPrefs::createDefault()
{
  return new FWEMapScannerProcessUserPrefs(false);
}

QString FWEMapScannerProcessUserPrefs::settingsGroup()
{
  return QStringLiteral("/2dScanProcess");
}

void FWEMapScannerProcessUserPrefs::doSaveState(QSettings *s)
{
  s->setValue(QStringLiteral("/isRedrawOnTimer"), myIsRedrawOnTimer);
  s->setValue(QStringLiteral("/isRedrawAllOnTimer"), myIsRedrawAllOnTimer);
  s->setValue(QStringLiteral("/redrawInterval"), myRedrawInterval);
  s->setValue(QStringLiteral("/redrawAllThreshold"), myRedrawAllThreshold);
  s->setValue(QStringLiteral("/redrawPeriod"), myRedrawPeriod);
  s->setValue(QStringLiteral("/redrawAllPeriod"), myRedrawAllPeriod);
  s->setValue(QStringLiteral("/maxPendingCount"), myMaxPendingCount);
  s->setValue(QStringLiteral("/maxSkipCount"), myMaxSkipCount);
  s->setValue(QStringLiteral("/isFlushX"), myIsFlushX);
  s->setValue(QStringLiteral("/isSyncX"), myIsSyncX);
  s->setValue(QStringLiteral("/isWakeupGuiThread"), myIsWakeupGuiThread);
}

void FWEMapScannerProcessUserPrefs::doReadState(QSettings *s)
{
  auto b = [s](const char *key, bool current)
  { return s->value(QString::fromLatin1(key), current).toBool(); };
  auto i = [s](const char *key, int current)
  { return s->value(QString::fromLatin1(key), current).toInt(); };
  myIsRedrawOnTimer = b("/isRedrawOnTimer", myIsRedrawOnTimer);
  myIsRedrawAllOnTimer = b("/isRedrawAllOnTimer", myIsRedrawAllOnTimer);
  myRedrawInterval = i("/redrawInterval", myRedrawInterval);
  myRedrawAllThreshold = i("/redrawAllThreshold", myRedrawAllThreshold);
  myRedrawPeriod = i("/redrawPeriod", myRedrawPeriod);
  myRedrawAllPeriod = i("/redrawAllPeriod", myRedrawAllPeriod);
  myMaxPendingCount = i("/maxPendingCount", myMaxPendingCount);
  myMaxSkipCount = i("/maxSkipCount", myMaxSkipCount);
  myIsFlushX = b("/isFlushX", myIsFlushX);
  myIsSyncX = b("/isSyncX", myIsSyncX);
  myIsWakeupGuiThread = b("/isWakeupGuiThread", myIsWakeupGuiThread);
}
