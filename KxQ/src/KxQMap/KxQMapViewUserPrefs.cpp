#include "KxQMap/KxQMapViewUserPrefs.h"

#include "KxQCore/DerivedSettings.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapItem.h"
#include "KxQMap/KxQMapKeys.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QCoreApplication>
#include <QSettings>
#include <QtDebug>

#include <map>
#include <string>

namespace
{
const char *const UNIT = "KxQMap/KxQMapViewUserPrefs";

std::string utf8(const QString &text)
{
  return text.toUtf8().toStdString();
}

QStringList readList(QSettings *settings, const QString &key, bool *found)
{
  if (auto *derived = qobject_cast<DerivedSettings *>(settings))
    return derived->readStringList(key, QLatin1Char('|'), found);
  *found = settings->contains(key);
  const QString text = settings->value(key).toString();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'));
}

void writeList(QSettings *settings, const QString &key, const QStringList &list)
{
  if (auto *derived = qobject_cast<DerivedSettings *>(settings))
    derived->writeStringList(key, list, QLatin1Char('|'));
  else
    settings->setValue(key, list.join(QLatin1Char('|')));
}

double readDouble(QSettings *settings, const QString &key, double current)
{
  bool ok = false;
  if (auto *derived = qobject_cast<DerivedSettings *>(settings))
  {
    const double value = derived->readDouble(key, current, &ok);
    return ok ? value : current;
  }
  const double value = settings->value(key, current).toDouble(&ok);
  return ok ? value : current;
}
} // namespace

struct KxQMapViewUserPrefs::Flags
{
  std::map<int, bool> layers;
  std::map<std::string, bool> scanTypes;
  std::map<std::string, bool> itemTypes;
};

KxQMapViewUserPrefs::KxQMapViewUserPrefs(const QString &settingsGroup, bool isReadAndSave,
                                         QObject *parent, const char *name)
    : KxQUserPrefs(parent, name),
      myGroup(settingsGroup.isEmpty() ? QStringLiteral("/MapViewPrefs") : settingsGroup),
      myIsCenterRobot(false), myIsShowGrid(false), myIsShowOrigin(false), myIsShowPoints(true),
      myIsShowLines(true), myIsShowGoalNameOverride(false), myUserDegreesRotated(0),
      myDirectionalDegreesRotated(0), myIsDirectional(false), myMinZoom(0.0001), myMaxZoom(10.0),
      myGridSize(1000), myRenderHint(9), myFlags(new Flags)
{
  if (isReadAndSave)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(saveState()));
  }
}

KxQMapViewUserPrefs::~KxQMapViewUserPrefs()
{
  delete myFlags;
}

bool KxQMapViewUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const KxQMapViewUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myGroup = prefs->myGroup;
  myIsCenterRobot = prefs->myIsCenterRobot;
  myIsShowGrid = prefs->myIsShowGrid;
  myIsShowOrigin = prefs->myIsShowOrigin;
  myIsShowPoints = prefs->myIsShowPoints;
  myIsShowLines = prefs->myIsShowLines;
  myIsShowGoalNameOverride = prefs->myIsShowGoalNameOverride;
  myUserDegreesRotated = prefs->myUserDegreesRotated;
  myDirectionalDegreesRotated = prefs->myDirectionalDegreesRotated;
  myIsDirectional = prefs->myIsDirectional;
  myMinZoom = prefs->myMinZoom;
  myMaxZoom = prefs->myMaxZoom;
  myGridSize = prefs->myGridSize;
  myRenderHint = prefs->myRenderHint;
  *myFlags = *prefs->myFlags;
  emit prefsChanged();
  emit subjectChanged();
  return true;
}

KxQUserPrefs *KxQMapViewUserPrefs::clone()
{
  auto *copy = new KxQMapViewUserPrefs(myGroup, false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQMapViewUserPrefs::createDefault()
{
  return new KxQMapViewUserPrefs(myGroup, false);
}

QString KxQMapViewUserPrefs::settingsGroup()
{
  return myGroup;
}

void KxQMapViewUserPrefs::doReadState(QSettings *settings)
{
  setCenterRobot(settings->value(QStringLiteral("/isCenterRobot"), myIsCenterRobot).toBool());
  setDirectional(settings->value(QStringLiteral("/isDirectional"), myIsDirectional).toBool());
  setUserDegreesRotated(
      readDouble(settings, QStringLiteral("/userDegreesRotated2"), myUserDegreesRotated));
  setDirectionalDegreesRotated(
      readDouble(settings, QStringLiteral("/dirDegreesRotated2"), myDirectionalDegreesRotated));
  setMinZoom(readDouble(settings, QStringLiteral("/minZoom2"), myMinZoom));
  setMaxZoom(readDouble(settings, QStringLiteral("/maxZoom2"), myMaxZoom));
  setGridSize(settings->value(QStringLiteral("/gridSize"), myGridSize).toInt());
  myIsShowGrid = settings->value(QStringLiteral("/isShowGrid"), myIsShowGrid).toBool();
  myIsShowOrigin = settings->value(QStringLiteral("/isShowOrigin"), myIsShowOrigin).toBool();
  myIsShowPoints = settings->value(QStringLiteral("/isShowPoints"), myIsShowPoints).toBool();
  myIsShowLines = settings->value(QStringLiteral("/isShowLines"), myIsShowLines).toBool();
  myRenderHint = settings->value(QStringLiteral("/renderHint"), myRenderHint).toInt();

  bool found = false;
  const QStringList layers = readList(settings, QStringLiteral("/layers"), &found);
  settings->beginGroup(QStringLiteral("/isShowLayer"));
  for (const QString &id : layers)
    if (!id.isEmpty())
      setShowMapLayer(id.toInt(),
                      settings->value(QStringLiteral("/layer_%1").arg(id), true).toBool());
  settings->endGroup();

  KxQMapKeys *keys = KxQMapKeys::getIt();
  if (!KXQ_ASSERT_TEXT(keys != nullptr, "keys != NULL", UNIT))
    return;
  const QStringList types = readList(settings, QStringLiteral("/types"), &found);
  if (found)
  {
    settings->beginGroup(QStringLiteral("/isShowItem"));
    for (const QString &type : types)
    {
      const QString key = keys->toKey(type);
      if (KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(key), "!KxQ::isStringEmpty(key)", UNIT))
        setShowMapItem(type, settings->value(key, true).toBool());
    }
    settings->endGroup();
  }
  const QStringList scans = readList(settings, QStringLiteral("/scanTypes"), &found);
  if (found)
  {
    settings->beginGroup(QStringLiteral("/isShowScan"));
    for (const QString &scan : scans)
    {
      const QString key = keys->toKey(scan);
      if (KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(key), "!KxQ::isStringEmpty(key)", UNIT))
        setShowScanType(scan, settings->value(key, true).toBool());
    }
    settings->endGroup();
  }
}

void KxQMapViewUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(QStringLiteral("/isCenterRobot"), myIsCenterRobot);
  settings->setValue(QStringLiteral("/isDirectional"), myIsDirectional);
  settings->setValue(QStringLiteral("/userDegreesRotated2"), myUserDegreesRotated);
  settings->setValue(QStringLiteral("/dirDegreesRotated2"), myDirectionalDegreesRotated);
  settings->setValue(QStringLiteral("/minZoom2"), myMinZoom);
  settings->setValue(QStringLiteral("/maxZoom2"), myMaxZoom);
  settings->setValue(QStringLiteral("/gridSize"), myGridSize);
  settings->setValue(QStringLiteral("/isShowGrid"), myIsShowGrid);
  settings->setValue(QStringLiteral("/isShowOrigin"), myIsShowOrigin);
  settings->setValue(QStringLiteral("/isShowPoints"), myIsShowPoints);
  settings->setValue(QStringLiteral("/isShowLines"), myIsShowLines);
  settings->setValue(QStringLiteral("/renderHint"), myRenderHint);

  QStringList layers;
  for (const auto &entry : myFlags->layers)
    layers.append(QString::number(entry.first));
  writeList(settings, QStringLiteral("/layers"), layers);
  settings->beginGroup(QStringLiteral("/isShowLayer"));
  for (const auto &entry : myFlags->layers)
    settings->setValue(QStringLiteral("/layer_%1").arg(entry.first), entry.second);
  settings->endGroup();

  KxQMapKeys *keys = KxQMapKeys::getIt();
  QStringList types;
  for (const auto &entry : myFlags->itemTypes)
    types.append(QString::fromStdString(entry.first));
  writeList(settings, QStringLiteral("/types"), types);
  settings->beginGroup(QStringLiteral("/isShowItem"));
  for (const auto &entry : myFlags->itemTypes)
    settings->setValue(keys->toKey(QString::fromStdString(entry.first)), entry.second);
  settings->endGroup();

  QStringList scans;
  for (const auto &entry : myFlags->scanTypes)
    scans.append(QString::fromStdString(entry.first));
  writeList(settings, QStringLiteral("/scanTypes"), scans);
  settings->beginGroup(QStringLiteral("/isShowScan"));
  for (const auto &entry : myFlags->scanTypes)
    if (!entry.first.empty())
      settings->setValue(keys->toKey(QString::fromStdString(entry.first)), entry.second);
  settings->endGroup();
}

bool KxQMapViewUserPrefs::isCenterRobot()
{
  return myIsCenterRobot;
}

bool KxQMapViewUserPrefs::isShowGrid()
{
  return myIsShowGrid;
}

bool KxQMapViewUserPrefs::isShowOrigin()
{
  return myIsShowOrigin;
}

bool KxQMapViewUserPrefs::isShowScanType(const QString &scanType)
{
  if (scanType.isNull())
    return false;
  const auto it = myFlags->scanTypes.find(utf8(scanType));
  return it == myFlags->scanTypes.end() ? true : it->second;
}

bool KxQMapViewUserPrefs::isShowPoints()
{
  return myIsShowPoints;
}

bool KxQMapViewUserPrefs::isShowLines()
{
  return myIsShowLines;
}

bool KxQMapViewUserPrefs::isShowGoalNameOverride()
{
  return myIsShowGoalNameOverride;
}

bool KxQMapViewUserPrefs::isShowMapLayer(int layerId)
{
  const auto it = myFlags->layers.find(layerId);
  return it == myFlags->layers.end() ? true : it->second;
}

bool KxQMapViewUserPrefs::isShowMapItem(const QString &type, KxQMapPrototypeMgr *mgr)
{
  int visibility = KxQMapPrototypeMgr::DEFAULT_ON;
  if (mgr != nullptr)
  {
    visibility = mgr->visibility(type);
    if (visibility == KxQMapPrototypeMgr::ALWAYS_ON)
      return true;
    if (visibility != KxQMapPrototypeMgr::DEFAULT_ON &&
        visibility != KxQMapPrototypeMgr::DEFAULT_OFF)
      return false;
  }
  const auto it = myFlags->itemTypes.find(utf8(type));
  if (it != myFlags->itemTypes.end())
    return it->second;
  return visibility == KxQMapPrototypeMgr::DEFAULT_ON;
}

bool KxQMapViewUserPrefs::isDirectional()
{
  return myIsDirectional;
}

double KxQMapViewUserPrefs::userDegreesRotated()
{
  return myUserDegreesRotated;
}

double KxQMapViewUserPrefs::directionalDegreesRotated()
{
  return myDirectionalDegreesRotated;
}

double KxQMapViewUserPrefs::minZoom()
{
  return myMinZoom;
}

double KxQMapViewUserPrefs::maxZoom()
{
  return myMaxZoom;
}

int KxQMapViewUserPrefs::gridSize()
{
  return myGridSize;
}

int KxQMapViewUserPrefs::renderHint()
{
  return myRenderHint;
}

bool KxQMapViewUserPrefs::isShowRobotLabels()
{
  return true;
}

void KxQMapViewUserPrefs::setShowMapItem(const QString &type, bool isVisible,
                                         KxQMapPrototypeMgr *mgr)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(type), "!KxQ::isStringEmpty(type)", UNIT))
    return;
  if (type == QLatin1String("Reflector"))
    qDebug("KxQMapViewUserPrefs::setShowMapItem(Reflector) = %i", int(isVisible));
  const bool old = isShowMapItem(type, mgr);
  myFlags->itemTypes[utf8(type)] = isVisible;
  if (mgr != nullptr)
    if (KxQMapItem *prototype = mgr->itemPrototype(type))
      prototype->setVisible(isVisible);
  if (old != isVisible)
    emit prefsChanged();
}

QStringList KxQMapViewUserPrefs::showMapItemTypes()
{
  QStringList types;
  for (const auto &entry : myFlags->itemTypes)
    types.append(QString::fromStdString(entry.first));
  return types;
}

bool KxQMapViewUserPrefs::hasShowScanType(const QString &scanType, bool *isVisible)
{
  if (scanType.isNull())
    return false;
  const auto it = myFlags->scanTypes.find(utf8(scanType));
  if (it == myFlags->scanTypes.end())
    return false;
  if (isVisible != nullptr)
    *isVisible = it->second;
  return true;
}

bool KxQMapViewUserPrefs::hasShowMapItem(const QString &type, bool *isVisible)
{
  if (type.isNull())
    return false;
  const auto it = myFlags->itemTypes.find(utf8(type));
  if (it == myFlags->itemTypes.end())
    return false;
  if (isVisible != nullptr)
    *isVisible = it->second;
  return true;
}

void KxQMapViewUserPrefs::setFlag(bool *flag, bool value)
{
  if (*flag == value)
    return;
  *flag = value;
  emit prefsChanged();
  emit subjectChanged();
}

void KxQMapViewUserPrefs::setCenterRobot(bool isCentered)
{
  setFlag(&myIsCenterRobot, isCentered);
}

void KxQMapViewUserPrefs::setShowGrid(bool isVisible)
{
  setFlag(&myIsShowGrid, isVisible);
}

void KxQMapViewUserPrefs::setShowOrigin(bool isVisible)
{
  setFlag(&myIsShowOrigin, isVisible);
}

void KxQMapViewUserPrefs::setShowScanType(const QString &scanType, bool isVisible)
{
  if (!KXQ_ASSERT_TEXT(!scanType.isNull(), "!scanType.isNull()", UNIT))
    return;
  const bool old = isShowScanType(scanType);
  myFlags->scanTypes[utf8(scanType)] = isVisible;
  if (old != isVisible)
    emit prefsChanged();
}

void KxQMapViewUserPrefs::setShowPoints(bool isVisible)
{
  setFlag(&myIsShowPoints, isVisible);
}

void KxQMapViewUserPrefs::setShowLines(bool isVisible)
{
  setFlag(&myIsShowLines, isVisible);
}

void KxQMapViewUserPrefs::setShowGoalNameOverride(bool override)
{
  setFlag(&myIsShowGoalNameOverride, override);
}

void KxQMapViewUserPrefs::setShowMapLayer(int layerId, bool isVisible)
{
  myFlags->layers[layerId] = isVisible;
  emit prefsChanged();
}

void KxQMapViewUserPrefs::setUserDegreesRotated(double degrees)
{
  if (degrees == myUserDegreesRotated)
    return;
  if (!KXQ_ASSERT_TEXT(degrees >= 0, "degrees >= 0", UNIT))
    return;
  myUserDegreesRotated = degrees;
  emit prefsChanged();
  emit subjectChanged();
}

void KxQMapViewUserPrefs::setDirectional(bool isDirectional)
{
  setFlag(&myIsDirectional, isDirectional);
}

void KxQMapViewUserPrefs::setDirectionalDegreesRotated(double degrees)
{
  if (degrees == myDirectionalDegreesRotated)
    return;
  if (!KXQ_ASSERT_TEXT(degrees >= 0, "degrees >= 0", UNIT))
    return;
  myDirectionalDegreesRotated = degrees;
  emit prefsChanged();
  emit subjectChanged();
}

bool KxQMapViewUserPrefs::setMinZoom(double zoom)
{
  if (zoom >= 1e-7 && zoom <= 0.1)
  {
    myMinZoom = zoom;
    return true;
  }
  qDebug("KxQMapViewUserPrefs::setMinZoom(%f) not valid", zoom);
  return false;
}

bool KxQMapViewUserPrefs::setMaxZoom(double zoom)
{
  if (zoom >= 0.1 && zoom <= 1000.0)
  {
    myMaxZoom = zoom;
    return true;
  }
  qDebug("KxQMapViewUserPrefs::setMaxZoom(%f) not valid", zoom);
  return false;
}

void KxQMapViewUserPrefs::setGridSize(int mm)
{
  if (!KXQ_ASSERT_TEXT(mm > 0, "mm > 0", UNIT))
    return;
  if (mm == myGridSize)
    return;
  myGridSize = mm;
  emit prefsChanged();
}
