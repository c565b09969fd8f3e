// Scan types, points, features, edited categories and saving of the map.

#include "KxQMapDataImpl.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQWMatrix.h"
#include "KxQMap/KxQMapDefaultPrototypesMap.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <QPointer>
#include <QtDebug>

#include <algorithm>
#include <climits>
#include <cstring>

using namespace KxQMapDataDetail;

const char *const KxQMapData::TEMPLATES_FEATURE = "Templates";
const char *const KxQMapData::CHANGE_PROCESSING_FEATURE = "ChangeProcessing";

namespace
{
const QString DATA_LINE_TYPE = QStringLiteral("DataLine");
const QString DATA_POINT_TYPE = QStringLiteral("DataPoint");

bool pointLess(const QPoint &a, const QPoint &b)
{
  return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
}

/// The stored points of a record, cut to what was filled.
void trimToStored(KxQMapScan *scan)
{
  if (int(scan->myPoints.size()) > scan->myPointIndex)
    scan->myPoints.resize(size_t(scan->myPointIndex));
}

/// Stores points after the stored ones: over entries already there, the
/// rest appended.
void storeNext(KxQMapScan *scan, const QPoint *points, int count)
{
  std::vector<QPoint> &stored = scan->myPoints;
  const size_t at = size_t(scan->myPointIndex);
  if (stored.size() < at)
    stored.resize(at, QPoint(0, 0));
  const size_t over = std::min(stored.size() - at, size_t(count));
  std::copy(points, points + over, stored.begin() + std::ptrdiff_t(at));
  stored.insert(stored.end(), points + over, points + count);
  scan->myPointIndex += count;
}

/// After an edit the record holds exactly its stored points.
void setStored(KxQMapScan *scan, std::vector<QPoint> &&points)
{
  scan->myPoints = std::move(points);
  scan->myPointIndex = int(scan->myPoints.size());
  scan->myNumPoints = scan->myPointIndex;
}

int snap(int v, int resolution)
{
  const int half = resolution / 2 - 1;
  const long long w = v >= 0 ? (long long)v + half : (long long)v - half;
  return int(w - (w % resolution));
}
} // namespace

// ---------------------------------------------------------------------------
// Scan types

void KxQMapData::addDefaultScanType(KxQMapScan *record)
{
  myImpl->myScanTypes.append(QString(QLatin1String("")));
  myImpl->myDataLineTypes.append(DATA_LINE_TYPE);
  myImpl->myScans[std::string()] = record != nullptr ? record : new KxQMapScan();
  KxQMapDefaultPrototypesMap registrar;
  registrar.registerDataLineType("DataLine", -40, prototypeMgr(), QString(), QString());
}

bool KxQMapData::addScanType(const QString &name)
{
  if (hasScanType(name))
    return false;
  if (name.isEmpty())
  {
    if (myImpl->myScanTypes.isEmpty())
      addDefaultScanType(nullptr);
    else
      qDebug("KxQMapData::addScanType() default scan type is %s",
             qPrintable(myImpl->myScanTypes.first()));
    return true;
  }
  KxQMapScan *record = nullptr;
  if (myImpl->myScanTypes.size() == 1 && myImpl->myScanTypes.first().isEmpty())
  {
    {
      Guard guard(*this);
      settleLentPoints();
    }
    auto it = myImpl->myScans.find(std::string());
    if (it != myImpl->myScans.end())
    {
      record = it->second;
      myImpl->myScans.erase(it);
      qDebug("KxQMapData::addScanType() scan type %s replaces default", qPrintable(name));
    }
    for (auto &entry : myImpl->myScans)
      delete entry.second;
    myImpl->myScans.clear();
    myImpl->myScanTypes.clear();
    myImpl->myDataLineTypes.clear();
  }
  if (record == nullptr)
    record = new KxQMapScan();
  const QString dataLineType =
      myImpl->myScanTypes.isEmpty() ? DATA_LINE_TYPE : name + QStringLiteral("_") + DATA_LINE_TYPE;
  const int index = myImpl->myScanTypes.size();
  myImpl->myScanTypes.append(name);
  myImpl->myDataLineTypes.append(dataLineType);
  myImpl->myScans[key(name)] = record;
  const QByteArray typeName = name.toUtf8();
  const QString display = tr("%1 Line").arg(toScanTypeDisplay(typeName.constData()));
  KxQMapDefaultPrototypesMap registrar;
  registrar.registerDataLineType(dataLineType.toUtf8().constData(), index - 40, prototypeMgr(),
                                 DATA_LINE_TYPE, display);
  return true;
}

bool KxQMapData::removeScanType(const QString &name)
{
  if (!hasScanType(name))
    return false;
  {
    Guard guard(*this);
    settleLentPoints();
  }
  int position = -1;
  for (int i = 0; i < myImpl->myScanTypes.size(); ++i)
    if (myImpl->myScanTypes.at(i).toLower() == name.toLower())
    {
      position = i;
      break;
    }
  KxQMapScan *record = nullptr;
  auto it = myImpl->myScans.find(key(name));
  if (it != myImpl->myScans.end())
  {
    record = it->second;
    myImpl->myScans.erase(it);
  }
  else
    qWarning("KxQMapData::removeScanType(%s) cannot find entry in map", qPrintable(name));
  if (position >= 0)
  {
    myImpl->myScanTypes.removeAt(position);
    myImpl->myDataLineTypes.removeAt(position);
  }
  if (myImpl->myScanTypes.isEmpty())
    addDefaultScanType(record);
  else
    delete record;
  return true;
}

bool KxQMapData::setScanTypes(const std::list<std::string> &names)
{
  if (names.empty())
    return false;
  {
    Guard guard(*this);
    settleLentPoints();
  }
  KxQMapPrototypeMgr *mgr = prototypeMgr();
  for (const QString &dataLineType : myImpl->myDataLineTypes)
    mgr->unregisterType(dataLineType, true, true);
  myImpl->myScanTypes.clear();
  myImpl->myDataLineTypes.clear();
  for (auto &entry : myImpl->myScans)
    delete entry.second;
  myImpl->myScans.clear();
  int position = 0;
  for (const std::string &name : names)
  {
    if (name.empty() && (position != 0 || names.size() > 1))
    {
      qWarning("KxQMapData::setScanTypes() unexpected empty scan type, not registering default "
               "prototype");
      break;
    }
    addScanType(QString::fromUtf8(name.c_str()));
    ++position;
  }
  return true;
}

bool KxQMapData::hasScanType(const QString &name)
{
  return myImpl->myScans.count(key(name)) > 0;
}

QStringList KxQMapData::scanTypeList()
{
  Guard guard(*this);
  return myImpl->myScanTypes;
}

QString KxQMapData::toScanTypeDisplay(const char *scanType)
{
  if (scanType == nullptr)
    return QString();
  const QString type = QString::fromUtf8(scanType);
  Guard guard(*this);
  const QString display = myImpl->myScanTypeDisplay.value(type);
  return display.isEmpty() ? type : display;
}

void KxQMapData::setScanTypeDisplay(const char *scanType, const char *display)
{
  if (scanType == nullptr)
    return;
  Guard guard(*this);
  if (display == nullptr)
    myImpl->myScanTypeDisplay.remove(QString::fromUtf8(scanType));
  else
    myImpl->myScanTypeDisplay[QString::fromUtf8(scanType)] = QString::fromUtf8(display);
}

bool KxQMapData::isDataLineType(const QString &type)
{
  if (type.isEmpty())
    return false;
  if (type == DATA_LINE_TYPE)
    return true;
  Guard guard(*this);
  return myImpl->myDataLineTypes.contains(type);
}

QString KxQMapData::getDataLineType(const char *scanType)
{
  if (scanType == nullptr)
    return QString();
  if (*scanType == '\0')
    return DATA_LINE_TYPE;
  Guard guard(*this);
  const int i = myImpl->myScanTypes.indexOf(QString::fromUtf8(scanType));
  return i >= 0 ? myImpl->myDataLineTypes.at(i) : QString(QLatin1String(""));
}

QString KxQMapData::scanTypeOfDataLineType(const QString &dataLineType)
{
  Guard guard(*this);
  if (dataLineType == DATA_LINE_TYPE)
    return myImpl->myScanTypes.value(0, QString(QLatin1String("")));
  const int i = myImpl->myDataLineTypes.indexOf(dataLineType);
  return i >= 0 ? myImpl->myScanTypes.at(i) : QString(QLatin1String(""));
}

bool KxQMapData::adjustDataLineCount(const QString &dataLineType, int delta)
{
  KxQMapScan *scan = nullptr;
  if (isDataLineType(dataLineType))
  {
    Guard guard(*this);
    // Looked up as getMapScan does, without its copies of the name; a miss
    // goes through it for its message.
    const QString scanType = scanTypeOfDataLineType(dataLineType);
    if (!scanType.isEmpty() || !myImpl->myScanTypes.isEmpty())
    {
      const auto it =
          myImpl->myScans.find(key(scanType.isEmpty() ? myImpl->myScanTypes.first() : scanType));
      scan = it != myImpl->myScans.end() ? it->second : getMapScan(scanType.toUtf8().constData());
    }
    if (scan != nullptr)
      scan->myLineCount += delta;
  }
  if (scan == nullptr)
  {
    qDebug("KxQMapData::adjustDataLineCount() error finding scan data for type %s",
           qPrintable(dataLineType));
    return false;
  }
  setEdited(LINE_DATA, true);
  if (isInitialized())
    updateSummaryScan();
  return true;
}

// ---------------------------------------------------------------------------
// Scan records

KxQMapScan *KxQMapData::getMapScan(const char *scanType)
{
  Guard guard(*this);
  if (scanType == nullptr)
  {
    if (myImpl->mySummaryScan == nullptr)
      updateSummaryScan();
    return myImpl->mySummaryScan;
  }
  std::string name(scanType);
  if (name.empty())
  {
    if (myImpl->myScanTypes.isEmpty())
      return nullptr;
    name = key(myImpl->myScanTypes.first());
  }
  auto it = myImpl->myScans.find(name);
  if (it == myImpl->myScans.end())
  {
    qDebug("KxQMapData::getMapScan() cannot find scan for type %s", name.c_str());
    return nullptr;
  }
  return it->second;
}

void KxQMapData::updateSummaryScan()
{
  Guard guard(*this);
  if (myImpl->mySummaryScan == nullptr)
    myImpl->mySummaryScan = new KxQMapScan();
  KxQMapScan *summary = myImpl->mySummaryScan;
  summary->myMinPos = QPoint(INT_MAX, INT_MAX);
  summary->myMaxPos = QPoint(INT_MIN, INT_MIN);
  summary->myNumPoints = 0;
  summary->myResolution = -1;
  summary->myLineCount = 0;
  for (const auto &entry : myImpl->myScans)
  {
    const KxQMapScan *cur = entry.second;
    if (!KXQ_ASSERT_TEXT(cur != nullptr, "curScan != NULL", UNIT))
      continue;
    summary->myMinPos.setX(std::min(summary->myMinPos.x(), cur->myMinPos.x()));
    summary->myMinPos.setY(std::min(summary->myMinPos.y(), cur->myMinPos.y()));
    summary->myMaxPos.setX(std::max(summary->myMaxPos.x(), cur->myMaxPos.x()));
    summary->myMaxPos.setY(std::max(summary->myMaxPos.y(), cur->myMaxPos.y()));
    summary->myResolution = std::max(summary->myResolution, cur->myResolution);
    summary->myNumPoints += cur->myNumPoints;
    summary->myLineCount += cur->myLineCount;
  }
}

QPoint KxQMapData::minPos(const char *scanType)
{
  Guard guard(*this);
  KxQMapScan *scan = getMapScan(scanType);
  return scan != nullptr ? scan->myMinPos : QPoint(0, 0);
}

QPoint KxQMapData::maxPos(const char *scanType)
{
  Guard guard(*this);
  KxQMapScan *scan = getMapScan(scanType);
  return scan != nullptr ? scan->myMaxPos : QPoint(0, 0);
}

KxQDoubleRect KxQMapData::boundingRect(const char *scanType)
{
  Guard guard(*this);
  KxQMapScan *scan = getMapScan(scanType);
  if (scan == nullptr)
    return KxQDoubleRect();
  return KxQDoubleRect(scan->myMinPos.x(), scan->myMinPos.y(), scan->myMaxPos.x(),
                       scan->myMaxPos.y());
}

int KxQMapData::numPoints(const char *scanType)
{
  Guard guard(*this);
  KxQMapScan *scan = getMapScan(scanType);
  return scan != nullptr ? scan->myNumPoints : 0;
}

int KxQMapData::resolution(const char *scanType)
{
  Guard guard(*this);
  KxQMapScan *scan = getMapScan(scanType);
  return scan != nullptr ? scan->myResolution : -1;
}

int KxQMapData::pointCount(const char *scanType)
{
  Guard guard(*this);
  KxQMapScan *scan = getMapScan(scanType);
  if (scan == nullptr)
    return 0;
  return scanType == nullptr ? scan->myNumPoints : scan->myPointIndex;
}

int KxQMapData::lineCount(const char *scanType)
{
  Guard guard(*this);
  KxQMapScan *scan = getMapScan(scanType);
  return scan != nullptr ? scan->myLineCount : 0;
}

QPolygon KxQMapData::points(const char *scanType)
{
  if (scanType == nullptr)
  {
    qDebug("KxQMapData::points() cannot retrieve summary of points");
    return QPolygon();
  }
  Guard guard(*this);
  KxQMapScan *scan = getMapScan(scanType);
  if (scan == nullptr)
    return QPolygon();
  QPolygon result(scan->myPointIndex);
  std::copy(scan->myPoints.begin(), scan->myPoints.begin() + scan->myPointIndex, result.begin());
  return result;
}

int KxQMapData::copyPoints(const char *scanType, int from, int count, QPoint *out)
{
  if (scanType == nullptr || from < 0 || count <= 0 || out == nullptr)
    return 0;
  Guard guard(*this);
  KxQMapScan *scan = getMapScan(scanType);
  if (scan == nullptr || from >= scan->myPointIndex)
    return 0;
  const int n = std::min(count, scan->myPointIndex - from);
  std::copy_n(scan->myPoints.begin() + from, n, out);
  return n;
}

QPoint KxQMapData::pointAt(int index, const char *scanType)
{
  if (scanType == nullptr)
  {
    qDebug("KxQMapData::points() cannot retrieve point in summary");
    return QPoint(0, 0);
  }
  Guard guard(*this);
  KxQMapScan *scan = getMapScan(scanType);
  if (scan == nullptr || index < 0 || index >= scan->myPointIndex)
    return QPoint(0, 0);
  return scan->myPoints[size_t(index)];
}

void KxQMapData::setMinPos(const QPoint &pos, const char *scanType)
{
  if (scanType == nullptr)
  {
    qDebug("KxQMapData::setMinPos() cannot set summary scan");
    return;
  }
  Guard guard(*this);
  if (KxQMapScan *scan = getMapScan(scanType))
    scan->myMinPos = pos;
  updateSummaryScan();
}

void KxQMapData::setMaxPos(const QPoint &pos, const char *scanType)
{
  if (scanType == nullptr)
  {
    qDebug("KxQMapData::setMaxPos() cannot set summary scan");
    return;
  }
  Guard guard(*this);
  if (KxQMapScan *scan = getMapScan(scanType))
    scan->myMaxPos = pos;
  updateSummaryScan();
}

void KxQMapData::setNumPoints(int count, const char *scanType)
{
  if (scanType == nullptr)
  {
    qDebug("KxQMapData::setNumPoints() cannot set summary scan");
    return;
  }
  Guard guard(*this);
  settleLentPoints();
  if (KxQMapScan *scan = getMapScan(scanType))
  {
    scan->myNumPoints = count;
    // Room only: the load fills the points in order, so nothing is zeroed
    // first.
    if (count > 0 && scan->myPoints.capacity() < size_t(count))
      scan->myPoints.reserve(size_t(count));
  }
  updateSummaryScan();
}

void KxQMapData::setResolution(int resolution, const char *scanType)
{
  if (scanType == nullptr)
  {
    qDebug("KxQMapData::setResolution() cannot set summary scan");
    return;
  }
  Guard guard(*this);
  if (KxQMapScan *scan = getMapScan(scanType))
    scan->myResolution = resolution;
  updateSummaryScan();
}

bool KxQMapData::addNextPoint(const QPoint &point, const char *scanType)
{
  Guard guard(*this);
  settleLentPoints();
  KxQMapScan *scan = getMapScan(scanType);
  if (!KXQ_ASSERT_TEXT(scan != nullptr, "scan != NULL", UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT(scan->myPointIndex < scan->myNumPoints,
                       "scan->myPointIndex < scan->myNumPoints", UNIT))
    return false;
  storeNext(scan, &point, 1);
  return true;
}

bool KxQMapData::addNextPoints(const QPoint *points, int count, const char *scanType)
{
  if (count <= 0)
    return true;
  Guard guard(*this);
  settleLentPoints();
  KxQMapScan *scan = getMapScan(scanType);
  if (!KXQ_ASSERT_TEXT(scan != nullptr, "scan != NULL", UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT(points != nullptr && count <= scan->myNumPoints - scan->myPointIndex,
                       "scan->myPointIndex < scan->myNumPoints", UNIT))
    return false;
  storeNext(scan, points, count);
  return true;
}

bool KxQMapData::addNextPoints(std::vector<QPoint> &&points, const char *scanType)
{
  if (points.empty())
    return true;
  Guard guard(*this);
  settleLentPoints();
  KxQMapScan *scan = getMapScan(scanType);
  if (!KXQ_ASSERT_TEXT(scan != nullptr, "scan != NULL", UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT(qint64(points.size()) <= qint64(scan->myNumPoints) - scan->myPointIndex,
                       "scan->myPointIndex < scan->myNumPoints", UNIT))
    return false;
  if (scan->myPointIndex != 0 || !scan->myPoints.empty())
  {
    storeNext(scan, points.data(), int(points.size()));
    return true;
  }
  scan->myPointIndex = int(points.size());
  scan->myPoints = std::move(points);
  return true;
}

void KxQMapData::addPoint(const QPoint &point, const char *scanType)
{
  Guard guard(*this);
  settleLentPoints();
  if (KxQMapScan *scan = getMapScan(scanType))
  {
    if (scan->myPointIndex < scan->myNumPoints)
      addNextPoint(point, scanType);
    else
    {
      // Past the declared count (after a load or an edit): one more point.
      trimToStored(scan);
      scan->myPoints.push_back(point);
      scan->myNumPoints = ++scan->myPointIndex;
    }
  }
  updateSummaryScan();
  setEdited(POINT_DATA, true);
}

bool KxQMapData::addPointsLocked(KxQMapScan *scan, const QPolygon &points, const char *scanType)
{
  settleLentPoints();
  const KxQDoubleRect bounds =
      KxQ::boundsFromRect(points.boundingRect()).united(boundingRect(scanType));
  trimToStored(scan);
  scan->myPoints.insert(scan->myPoints.end(), points.begin(), points.end());
  scan->myPointIndex = int(scan->myPoints.size());
  scan->myNumPoints = scan->myPointIndex;
  scan->myMinPos = QPoint(int(bounds.minX), int(bounds.minY));
  scan->myMaxPos = QPoint(int(bounds.maxX), int(bounds.maxY));
  updateSummaryScan();
  setEdited(POINT_DATA, true);
  return true;
}

bool KxQMapData::addPoints(const QPolygon &points, const char *scanType)
{
  if (scanType == nullptr)
  {
    qWarning("KxQMapData::addPoints() cannot add to null scan type");
    return false;
  }
  if (points.isEmpty())
    return true;
  Guard guard(*this);
  KxQMapScan *scan = getMapScan(scanType);
  return scan != nullptr && addPointsLocked(scan, points, scanType);
}

bool KxQMapData::removePointsLocked(KxQMapScan *scan, QVector<QPoint> removed)
{
  if (removed.isEmpty())
    return true;
  settleLentPoints();
  std::sort(removed.begin(), removed.end(), pointLess);
  const int stored = scan->myPointIndex;
  std::vector<QPoint> kept;
  kept.reserve(size_t(stored));
  for (int i = 0; i < stored; ++i)
  {
    const QPoint &p = scan->myPoints[size_t(i)];
    if (!std::binary_search(removed.begin(), removed.end(), p, pointLess))
      kept.push_back(p);
  }
  qDebug("KxQMapData::removePoints remove %i from %i leaves %i", removed.size(), stored,
         int(kept.size()));
  setStored(scan, std::move(kept));
  updateSummaryScan();
  setEdited(POINT_DATA, true);
  return true;
}

bool KxQMapData::removePoints(QVector<QPoint> removed, const char *scanType)
{
  if (scanType == nullptr)
  {
    qWarning("KxQMapData::removePoints() cannot remove points from null scan type");
    return false;
  }
  Guard guard(*this);
  KxQMapScan *scan = getMapScan(scanType);
  return scan != nullptr && removePointsLocked(scan, std::move(removed));
}

bool KxQMapData::changePoints(const QPolygon &added, QVector<QPoint> removed, const char *scanType,
                              bool notify)
{
  bool result = false;
  int changeType = POINTS_REMOVED;
  {
    Guard guard(*this);
    if (getMapScan(scanType) == nullptr)
      return false;
    if (!added.isEmpty() && !removed.isEmpty())
    {
      result = removePoints(std::move(removed), scanType) && addPoints(added, scanType);
      changeType = POINTS_CHANGED;
    }
    else if (!added.isEmpty())
    {
      result = addPoints(added, scanType);
      changeType = POINTS_ADDED;
    }
    else
      result = removePoints(std::move(removed), scanType);
  }
  if (notify)
    postSignal(SIGNAL_POINTS_CHANGED, changeType + (result ? 0 : POINTS_CHANGE_FAILED));
  return result;
}

bool KxQMapData::reducePoints(const QPolygon &points, int resolution, QVector<QPoint> *out)
{
  if (resolution <= 1 || out == nullptr)
    return false;
  out->resize(points.size());
  for (int i = 0; i < points.size(); ++i)
    (*out)[i] = QPoint(snap(points.at(i).x(), resolution), snap(points.at(i).y(), resolution));
  std::sort(out->begin(), out->end(), pointLess);
  out->erase(std::unique(out->begin(), out->end()), out->end());
  return true;
}

bool KxQMapData::reducePoints(int resolution, const char *scanType)
{
  if (!KXQ_ASSERT(resolution >= 0, UNIT))
    return false;
  Guard guard(*this);
  KxQMapScan *scan = getMapScan(scanType);
  if (scan == nullptr)
    return false;
  // Up to 1 there is nothing to snap (and 0 would divide by zero).
  if (scan->myResolution >= resolution || resolution <= 1)
  {
    qDebug("KxQMapData::reducePoints() resolution %i less than current %i", resolution,
           scan->myResolution);
    return false;
  }
  settleLentPoints();
  // Sorting the snapped points once keeps each one and gives the order.
  const int original = scan->myPointIndex;
  std::vector<QPoint> snapped(scan->myPoints.begin(), scan->myPoints.begin() + original);
  for (QPoint &p : snapped)
    p = QPoint(snap(p.x(), resolution), snap(p.y(), resolution));
  std::sort(snapped.begin(), snapped.end(), pointLess);
  snapped.erase(std::unique(snapped.begin(), snapped.end()), snapped.end());
  qDebug("KxQMapData::reducePoints(%i) original count = %i new count = %i", resolution, original,
         int(snapped.size()));
  setStored(scan, std::move(snapped));
  scan->myResolution = resolution;
  updateSummaryScan();
  myImpl->myEdited[POINT_DATA] = true;
  return true;
}

void KxQMapData::freePoints()
{
  Guard guard(*this);
  settleLentPoints();
  for (auto &entry : myImpl->myScans)
  {
    KxQMapScan *scan = entry.second;
    if (!KXQ_ASSERT_TEXT(scan != nullptr, "scan != NULL", UNIT))
      continue;
    std::vector<QPoint>().swap(scan->myPoints);
    scan->myPointIndex = 0;
  }
}

std::shared_ptr<KxQMapLentPoints> KxQMapData::lendPoints(const QStringList &scanTypes)
{
  Guard guard(*this);
  settleLentPoints();
  auto lent = std::make_shared<KxQMapLentPoints>();
  lent->lent.reserve(size_t(scanTypes.size()));
  for (const QString &type : scanTypes)
  {
    KxQMapLentPoints::Lent entry;
    const KxQMapScan *scan = getMapScan(type.toUtf8().constData());
    if (scan != nullptr && scan->myPointIndex > 0)
    {
      entry.data = scan->myPoints.data();
      entry.count = size_t(scan->myPointIndex);
    }
    lent->lent.push_back(entry);
  }
  myImpl->myLentPoints = lent;
  return lent;
}

void KxQMapData::readLentPoints(
    KxQMapLentPoints *lent,
    const std::function<void(size_t index, const QPoint *points, size_t count)> &read)
{
  if (lent == nullptr)
    return;
  std::lock_guard<std::mutex> guard(lent->mutex);
  lent->readAndRelease(read);
}

void KxQMapData::settleLentPoints()
{
  // Asked for every point a load stores: nothing lent costs no more.
  if (myImpl->myLentPoints.expired())
    return;
  const std::shared_ptr<KxQMapLentPoints> lent = myImpl->myLentPoints.lock();
  myImpl->myLentPoints.reset();
  if (lent == nullptr)
    return;
  // Waits only while the reader copies them itself.
  std::lock_guard<std::mutex> lentGuard(lent->mutex);
  lent->copy();
}

void KxQMapData::transform(const QTransform &matrix)
{
  if (matrix.isIdentity())
    return;
  const KxQWMatrix m(matrix);
  QList<KxQCoordDataSubject *> all;
  {
    Guard guard(*this);
    settleLentPoints();
    for (auto &entry : myImpl->myScans)
    {
      KxQMapScan *scan = entry.second;
      trimToStored(scan);
      QPoint lo(INT_MAX, INT_MAX);
      QPoint hi(INT_MIN, INT_MIN);
      for (QPoint &p : scan->myPoints)
      {
        p = m.mapPoint(QPointF(p)).toPoint();
        lo = QPoint(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()));
        hi = QPoint(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()));
      }
      scan->myMinPos = lo;
      scan->myMaxPos = hi;
    }
    updateSummaryScan();
    while (!myImpl->myPendingLines.empty())
      makeDataLineObjects(myImpl->myPendingLines.begin()->first);
    myImpl->settleTaken();
    for (const auto &set : myImpl->myObjects)
      for (const auto &entry : set)
        all.append(entry.second);
  }
  for (KxQCoordDataSubject *object : all)
    if (object != nullptr)
      object->transform(matrix, true);
}

// ---------------------------------------------------------------------------
// Features, rotation, scan file, checksum, remainder lines

QStringList KxQMapData::featureList()
{
  Guard guard(*this);
  QStringList result;
  KxQ::copyList(&result, myImpl->myFeatures);
  return result;
}

bool KxQMapData::isFeatureSupported(const QString &featureName)
{
  if (!KXQ_ASSERT_TEXT(!featureName.isEmpty(), "!KxQ::isStringEmpty(featureName)", UNIT))
    return false;
  Guard guard(*this);
  const std::string name = key(featureName);
  for (const std::string &feature : myImpl->myFeatures)
    if (KxUtil::compareNoCase(feature, name) == 0)
      return true;
  return false;
}

void KxQMapData::addSupportedFeature(const QString &featureName)
{
  if (!KXQ_ASSERT_TEXT(!featureName.isEmpty(), "!KxQ::isStringEmpty(featureName)", UNIT))
    return;
  Guard guard(*this);
  if (isFeatureSupported(featureName))
    return;
  myImpl->myFeatures.push_back(key(featureName.toLower()));
  postSignal(SIGNAL_FEATURES_CHANGED, QVariant());
}

void KxQMapData::removeSupportedFeature(const QString &featureName)
{
  if (!KXQ_ASSERT_TEXT(!featureName.isEmpty(), "!KxQ::isStringEmpty(featureName)", UNIT))
    return;
  Guard guard(*this);
  if (!isFeatureSupported(featureName))
    return;
  myImpl->myFeatures.remove(key(featureName.toLower()));
  postSignal(SIGNAL_FEATURES_CHANGED, QVariant());
}

double KxQMapData::defaultRotation()
{
  Guard guard(*this);
  return myImpl->myDefaultRotation;
}

void KxQMapData::setDefaultRotation(double rotation)
{
  Guard guard(*this);
  myImpl->myDefaultRotation = rotation;
}

bool KxQMapData::hasScanFileInfo()
{
  Guard guard(*this);
  return myImpl->myScanFileInfo != nullptr;
}

bool KxQMapData::scanFileInfo(KxQMapScanFileInfo *out)
{
  Guard guard(*this);
  if (myImpl->myScanFileInfo == nullptr)
    return false;
  if (out != nullptr)
    *out = *myImpl->myScanFileInfo;
  return true;
}

void KxQMapData::setScanFileInfo(const KxQMapScanFileInfo &info)
{
  Guard guard(*this);
  if (myImpl->myScanFileInfo == nullptr)
    myImpl->myScanFileInfo = new KxQMapScanFileInfo();
  *myImpl->myScanFileInfo = info;
  setEdited(META_INFO_DATA, true);
}

void KxQMapData::clearScanFileInfo()
{
  Guard guard(*this);
  delete myImpl->myScanFileInfo;
  myImpl->myScanFileInfo = nullptr;
  setEdited(META_INFO_DATA, true);
}

const char *KxQMapData::checksum()
{
  return myImpl->myChecksum;
}

bool KxQMapData::setChecksum(const char *buf, int bufLen)
{
  const int size = int(sizeof(myImpl->myChecksum));
  if (!KXQ_ASSERT_TEXT((buf != NULL) && (bufLen >= 0) && (bufLen <= size),
                       "(buf != NULL) && (bufLen >= 0) && (bufLen <= "
                       "KxMD5Calculator::DISPLAY_LENGTH)",
                       UNIT))
    return false;
  if (bufLen == 0)
    return true;
  const size_t length = strnlen(buf, size_t(bufLen - 1));
  std::memcpy(myImpl->myChecksum, buf, length);
  myImpl->myChecksum[length] = '\0';
  return true;
}

bool KxQMapData::hasRemainderLines()
{
  Guard guard(*this);
  return !myImpl->myRemainderLines.empty();
}

QStringList KxQMapData::remainderLines()
{
  Guard guard(*this);
  QStringList result;
  KxQ::copyList(&result, myImpl->myRemainderLines);
  return result;
}

void KxQMapData::addRemainderLine(const char *text)
{
  if (text == nullptr || *text == '\0')
    return;
  Guard guard(*this);
  myImpl->myRemainderLines.emplace_back(text);
}

// ---------------------------------------------------------------------------
// Edited state

bool KxQMapData::isTypeEdited(const QString &type)
{
  if (type.isEmpty())
    return false;
  return myImpl->myEditedTypes.value(type, false);
}

bool KxQMapData::isEdited(int category)
{
  if (category < 0 || category >= DATA_CATEGORY_COUNT)
    return false;
  if (category == LINE_DATA && myImpl->myIsDataLinesReadOnly && myImpl->myEdited[LINE_DATA])
  {
    qDebug("KxQMapData::isEdited() overriding edited state for read-only data lines, returning "
           "false");
    return false;
  }
  return myImpl->myEdited[category];
}

void KxQMapData::setEdited(int category, bool edited)
{
  if (!isInitialized() || category < 0 || category >= DATA_CATEGORY_COUNT)
    return;
  Guard guard(*this);
  myImpl->myEdited[category] = edited;
  if (edited && !myImpl->myIsSaveMarking)
    ++myImpl->myEditSerial;
  if (category == TASK_INFO_DATA)
    updateMasterGoalTask();
}

void KxQMapData::setEdited(const QString &type, bool edited)
{
  if (!isInitialized())
    return;
  Guard guard(*this);
  int category = MAP_OBJECT_DATA;
  if (isDataLineType(type))
    category = LINE_DATA;
  else if (type == DATA_POINT_TYPE)
    category = POINT_DATA;
  setEdited(category, edited);
  myImpl->myEditedTypes[type] = edited;
}

void KxQMapData::setEdited(bool edited)
{
  Guard guard(*this);
  for (int i = 0; i < DATA_CATEGORY_COUNT; ++i)
    setEdited(i, edited);
  for (const QString &type : prototypeMgr()->registeredTypes())
    setEdited(type, edited);
}

void KxQMapData::noteSaveCopy()
{
  Guard guard(*this);
  myImpl->mySaveCopySerial = myImpl->myEditSerial;
}

bool KxQMapData::isEditedSinceSaveCopy()
{
  Guard guard(*this);
  return myImpl->myEditSerial != myImpl->mySaveCopySerial;
}

quint64 KxQMapData::editSerial()
{
  Guard guard(*this);
  return myImpl->myEditSerial;
}

void KxQMapData::resetEdited()
{
  Guard guard(*this);
  for (bool &edited : myImpl->myEdited)
    edited = false;
  myImpl->myEditedTypes.clear();
}

bool KxQMapData::isDataLinesReadOnly()
{
  Guard guard(*this);
  return myImpl->myIsDataLinesReadOnly;
}

void KxQMapData::setDataLinesReadOnly(bool readOnly)
{
  Guard guard(*this);
  myImpl->myIsDataLinesReadOnly = readOnly;
}

// ---------------------------------------------------------------------------
// Saving

bool KxQMapData::callProducer(const char *method, QGenericArgument a0, QGenericArgument a1,
                              QGenericArgument a2, QGenericArgument a3, QGenericArgument a4,
                              QGenericArgument a5)
{
  // The producer is called without the map's lock: a save takes the core
  // map first and then this map, as a load and the writer thread do.
  QPointer<QObject> producer;
  {
    Guard guard(*this);
    producer = myImpl->myProducerPtr.data();
  }
  if (producer.isNull())
    return false;
  return QMetaObject::invokeMethod(producer.data(), method, Qt::DirectConnection, a0, a1, a2, a3,
                                   a4, a5);
}

void KxQMapData::setChecksumFileName(const QString &fileName)
{
  Guard guard(*this);
  myImpl->myChecksumFileName = fileName;
  callProducer("setChecksumFileName", Q_ARG(QString, fileName));
}

QString KxQMapData::checksumFileName()
{
  Guard guard(*this);
  return myImpl->myChecksumFileName;
}

void KxQMapData::save()
{
  if (!callProducer("saveData"))
    refuseSave();
}

void KxQMapData::saveAs(const QString &fileName, const QString &sourceName,
                        const QString &sourceFileName, bool flag)
{
  if (!callProducer("saveAs", Q_ARG(QString, fileName), Q_ARG(QString, sourceName),
                    Q_ARG(QString, sourceFileName), Q_ARG(bool, flag)))
    refuseSave();
}

void KxQMapData::refuseSave()
{
  // A map without its producer (its reader gone) cannot be written: the
  // save ends as failed, a turn later as a real one would.
  qWarning("KxQMapData::refuseSave() %s has no producer to save it",
           myImpl->myMapId.toUtf8().constData());
  QPointer<KxQMapData> self(this);
  QMetaObject::invokeMethod(
      this,
      [self]
      {
        if (self)
          emit self->saveComplete(false, QStringLiteral("The map cannot be saved now."));
      },
      Qt::QueuedConnection);
}

void KxQMapData::saveExtractAs(const QStringList &scanTypes, const QStringList &objectTypes,
                               const QString &fileName, const QString &sourceName,
                               const QString &sourceFileName, bool flag)
{
  {
    Guard guard(*this);
    if (myImpl->myProducerPtr.isNull())
      return;
  }
  // Everything is written whole, by this part and by the save after it.
  markEditedForSave();
  callProducer("saveExtractAs", Q_ARG(QStringList, scanTypes), Q_ARG(QStringList, objectTypes),
               Q_ARG(QString, fileName), Q_ARG(QString, sourceName), Q_ARG(QString, sourceFileName),
               Q_ARG(bool, flag));
  markEditedForSave();
}

void KxQMapData::markEditedForSave()
{
  Guard guard(*this);
  const bool was = myImpl->myIsSaveMarking;
  myImpl->myIsSaveMarking = true;
  setEdited(true);
  myImpl->myIsSaveMarking = was;
}
