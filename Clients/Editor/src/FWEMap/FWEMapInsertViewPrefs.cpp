#include "FWEMap/FWEMapInsertViewPrefs.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QCoreApplication>
#include <QSettings>

namespace
{
const char *INSERT_PREFS_UNIT = "..\\src\\FWEMap\\FWEMapInsertViewPrefs";
}

FWEMapInsertViewPrefs::FWEMapInsertViewPrefs(bool isBasicInsert, const QString &settingsGroup,
                                             bool isRead, QObject *parent, const char *name)
    : KxQMapViewUserPrefs(settingsGroup, false, parent, name), myIsBasicInsert(isBasicInsert),
      myIsIncludeUserTypes(false), myIsRemoveOverlapping(true),
      myCurrentScanType(QLatin1String("")), myGivenGroup(settingsGroup)
{
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

FWEMapInsertViewPrefs::~FWEMapInsertViewPrefs() = default;

bool FWEMapInsertViewPrefs::isIncludeUserTypes()
{
  return myIsBasicInsert ? false : myIsIncludeUserTypes;
}

bool FWEMapInsertViewPrefs::isRemoveOverlapping()
{
  return myIsBasicInsert ? true : myIsRemoveOverlapping;
}

void FWEMapInsertViewPrefs::setIncludeUserTypes(bool isInclude)
{
  if (myIsIncludeUserTypes == isInclude)
    return;
  myIsIncludeUserTypes = isInclude;
  emit prefsChanged();
}

void FWEMapInsertViewPrefs::setRemoveOverlapping(bool isRemove)
{
  if (myIsRemoveOverlapping == isRemove)
    return;
  myIsRemoveOverlapping = isRemove;
  emit prefsChanged();
}

void FWEMapInsertViewPrefs::setScanTypes(const QStringList &scanTypes)
{
  myScanTypes = scanTypes;
  myCurrentScanType = scanTypes.isEmpty() ? QLatin1String("") : scanTypes.first();
}

void FWEMapInsertViewPrefs::clearScanTypes()
{
  myScanTypes.clear();
  myCurrentScanType = QLatin1String("");
}

bool FWEMapInsertViewPrefs::isShowPoints()
{
  return myIsBasicInsert ? true : KxQMapViewUserPrefs::isShowPoints();
}

bool FWEMapInsertViewPrefs::isShowLines()
{
  return myIsBasicInsert ? true : KxQMapViewUserPrefs::isShowLines();
}

bool FWEMapInsertViewPrefs::storedScanFlag(const QString &scanType)
{
  bool isShown = true;
  if (!hasShowScanType(scanType, &isShown))
    return true;
  return isShown;
}

bool FWEMapInsertViewPrefs::isShowScanType(const QString &scanType)
{
  if (myIsBasicInsert)
    return true;
  for (const QString &known : myScanTypes)
    if (known.compare(scanType, Qt::CaseInsensitive) == 0)
      return storedScanFlag(scanType);
  if (scanType.isEmpty())
  {
    if (!myCurrentScanType.isEmpty())
      return storedScanFlag(myCurrentScanType);
    qDebug("FWEMapInsertViewPrefs::isShowScanType() unexpected state %s",
           scanType.toUtf8().constData());
    return false;
  }
  if (!myCurrentScanType.isEmpty())
    return false;
  return storedScanFlag(QLatin1String(""));
}

bool FWEMapInsertViewPrefs::isShowMapItem(const QString &type, KxQMapPrototypeMgr *mgr)
{
  bool isData = false;
  bool isRegistered = true;
  if (mgr != nullptr)
  {
    isData = mgr->isMapDataItem(type);
    isRegistered = mgr->subjectPrototype(type) != nullptr;
  }
  if (myIsBasicInsert)
    return isData;
  if (!isRegistered)
    return false;
  bool isShown = false;
  if (hasShowMapItem(type, &isShown))
    return isShown;
  return isData;
}

bool FWEMapInsertViewPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *insertSource = qobject_cast<const FWEMapInsertViewPrefs *>(other);
  if (!KXQ_ASSERT_TEXT(insertSource != nullptr, "insertSource != NULL", INSERT_PREFS_UNIT))
    return false;
  myIsBasicInsert = insertSource->myIsBasicInsert;
  myIsIncludeUserTypes = insertSource->myIsIncludeUserTypes;
  myIsRemoveOverlapping = insertSource->myIsRemoveOverlapping;
  myScanTypes = insertSource->myScanTypes;
  myCurrentScanType = insertSource->myCurrentScanType;
  return KxQMapViewUserPrefs::setPrefs(other);
}

KxQUserPrefs *FWEMapInsertViewPrefs::clone()
{
  auto *copy = new FWEMapInsertViewPrefs(myIsBasicInsert, myGivenGroup, false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEMapInsertViewPrefs::createDefault()
{
  return new FWEMapInsertViewPrefs(true, QString(), false);
}

void FWEMapInsertViewPrefs::doSaveState(QSettings *settings)
{
  KxQMapViewUserPrefs::doSaveState(settings);
  settings->setValue(QStringLiteral("/isIncludeUserTypes"), isIncludeUserTypes());
  settings->setValue(QStringLiteral("/isRemoveOverlapping"), isRemoveOverlapping());
}

void FWEMapInsertViewPrefs::doReadState(QSettings *settings)
{
  KxQMapViewUserPrefs::doReadState(settings);
  myIsIncludeUserTypes =
      settings->value(QStringLiteral("/isIncludeUserTypes"), myIsIncludeUserTypes).toBool();
  myIsRemoveOverlapping =
      settings->value(QStringLiteral("/isRemoveOverlapping"), myIsRemoveOverlapping).toBool();
}
