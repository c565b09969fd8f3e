#include "FWECommand/FWEMapInsertData.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include <cmath>

namespace
{
const char *INSERT_DATA_UNIT = "..\\src\\FWECommand\\FWEMapInsertData";

int truncateToInt(double value)
{
  return int(std::trunc(value));
}
} // namespace

FWEMapInsertData::FWEMapInsertData(bool tagRequired, bool isPreviewColors)
    : KxQCoordDataSubject(0, tagRequired), myInsertX(0), myInsertY(0), myInsertRotation(0),
      myIsPreviewColors(isPreviewColors)
{
  myPoints.assign(4, QPointF());
}

FWEMapInsertData::FWEMapInsertData(KxQMapData *sourceMapData, const QString &tag, QObject *parent)
    : FWEMapInsertData(false, true)
{
  setParent(parent);
  myTag = tag;
  setMapData(sourceMapData, true);
}

FWEMapInsertData::~FWEMapInsertData()
{
  if (myInsertMap)
  {
    myInsertMap->setParent(nullptr);
    myInsertMap->deleteLater();
  }
  qDeleteAll(mySavedPrefs);
}

QPointF FWEMapInsertData::centerOf(const KxQDoubleRect &rect)
{
  return QPointF((rect.maxX - rect.minX + 1) / 2 + rect.minX,
                 (rect.maxY - rect.minY + 1) / 2 + rect.minY);
}

KxQMapData *FWEMapInsertData::mapData()
{
  return myInsertMapData.data();
}

KxQMap *FWEMapInsertData::insertMap()
{
  return myInsertMap.data();
}

QTransform FWEMapInsertData::insertMatrix()
{
  return myInsertMatrix;
}

int FWEMapInsertData::insertX()
{
  return myInsertX;
}

int FWEMapInsertData::insertY()
{
  return myInsertY;
}

double FWEMapInsertData::insertRotation()
{
  return myInsertRotation;
}

bool FWEMapInsertData::isPreviewColors()
{
  return myIsPreviewColors;
}

void FWEMapInsertData::resetMatrix()
{
  QTransform matrix;
  matrix.translate(myInsertX, myInsertY);
  matrix.rotate(myInsertRotation);
  myInsertMatrix = matrix;
}

void FWEMapInsertData::setMapData(KxQMapData *mapData, bool notify)
{
  Q_UNUSED(notify);
  if (myInsertMapData)
    disconnect(myInsertMapData.data(), nullptr, this, nullptr);
  myInsertMapData = mapData;
  myInsertX = 0;
  myInsertY = 0;
  myInsertRotation = 0;
  myInsertMatrix = QTransform();
  emit rotationChanged(0);
  if (mapData != nullptr)
  {
    if (myInsertMap.isNull())
    {
      myInsertMap = new KxQMap(nullptr, this, nullptr, false, KxQMap::CREATE_ALL);
      connect(myInsertMap.data(), SIGNAL(aboutToCreateMapItems()), this,
              SLOT(handleAboutToCreateImportMapItems()));
      connect(myInsertMap.data(), SIGNAL(mapItemsCreated()), this,
              SLOT(handleImportMapItemsCreated()));
    }
    myInsertMap->setMapData(mapData, KxQMap::CREATE_ALL);
    if (mapData->connectInitialized(this, SLOT(handleImportDataInitialized()),
                                    SLOT(handleImportDataDestroyed())))
      handleImportDataInitialized();
  }
  else
  {
    if (myInsertMap)
      myInsertMap->setMapData(nullptr, KxQMap::CREATE_ALL);
    for (QPointF &corner : myCorners)
      corner = QPointF();
    updateCorners();
  }
  emit mapDataSet();
}

void FWEMapInsertData::handleImportDataInitialized()
{
  setInitialized(true);
  if (myInsertMapData.isNull())
    return;
  connect(myInsertMapData.data(), SIGNAL(subjectChanged()), this,
          SLOT(handleImportSubjectChanged()), Qt::UniqueConnection);
  handleImportSubjectChanged();
  postSubjectChanged();
}

void FWEMapInsertData::handleImportSubjectChanged()
{
  if (myInsertMapData.isNull())
    return;
  // The summary bounds of every scan type.
  const KxQDoubleRect bounds = myInsertMapData->boundingRect(nullptr);
  lock();
  myCorners[0] = QPointF(bounds.minX, bounds.minY);
  myCorners[1] = QPointF(bounds.minX, bounds.maxY);
  myCorners[2] = QPointF(bounds.maxX, bounds.minY);
  myCorners[3] = QPointF(bounds.maxX, bounds.maxY);
  myPoints.resize(4);
  for (int i = 0; i < 4; ++i)
    myPoints[i] = myInsertMatrix.map(myCorners[i]);
  unlock();
  postSubjectChanged();
}

void FWEMapInsertData::handleImportDataDestroyed()
{
  myInsertMapData.clear();
  setMapData(nullptr, true);
}

void FWEMapInsertData::updateCorners()
{
  myPoints.resize(4);
  for (int i = 0; i < 4; ++i)
    myPoints[i] = myInsertMatrix.map(myCorners[i]);
  postSubjectChanged();
}

void FWEMapInsertData::moveBy(double dx, double dy)
{
  myInsertX = truncateToInt(dx + myInsertMatrix.dx());
  myInsertY = truncateToInt(dy + myInsertMatrix.dy());
  resetMatrix();
  updateCorners();
}

void FWEMapInsertData::moveByUnlocked(double dx, double dy)
{
  moveBy(dx, dy);
}

void FWEMapInsertData::rotateBy(double delta)
{
  if (myInsertMapData.isNull())
    return;
  const KxQDoubleRect bounds = myInsertMapData->boundingRect(nullptr);
  const QPointF centre = centerOf(bounds);
  const QPointF before = myInsertMatrix.map(centre);
  myInsertRotation += delta;
  while (myInsertRotation >= 360)
    myInsertRotation -= 360;
  myInsertX = truncateToInt(myInsertMatrix.dx());
  myInsertY = truncateToInt(myInsertMatrix.dy());
  resetMatrix();
  const QPointF after = myInsertMatrix.map(centre);
  moveBy(before.x() - after.x(), before.y() - after.y());
  emit rotationChanged(myInsertRotation);
}

void FWEMapInsertData::setInsertRotation(double angle)
{
  const double r = myInsertRotation;
  if (angle == r)
    return;
  if (angle > r)
    rotateBy(angle - r);
  else
    rotateBy(360 - (r - angle));
}

void FWEMapInsertData::setInsertMatrix(const QTransform &matrix, double rotation)
{
  myInsertMatrix = matrix;
  myInsertRotation = rotation;
  myInsertX = truncateToInt(matrix.dx());
  myInsertY = truncateToInt(matrix.dy());
  updateCorners();
}

void FWEMapInsertData::handleAboutToCreateImportMapItems()
{
  if (!KXQ_ASSERT_TEXT(myInsertMapData, "myMapData != NULL", INSERT_DATA_UNIT))
    return;
  if (!myIsPreviewColors)
    return;
  qDeleteAll(mySavedPrefs);
  mySavedPrefs.clear();
  KxQMapPrototypeMgr *mgr = myInsertMapData->prototypeMgr();
  if (mgr == nullptr)
    return;
  const QColor blue(Qt::blue);
  for (const QString &type : mgr->registeredTypes())
  {
    auto *prototype = qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype(type));
    KxQMapItemUserPrefs *prefs = prototype != nullptr ? prototype->prefs() : nullptr;
    if (prefs == nullptr)
      continue;
    KxQUserPrefs *copy = prefs->clone();
    if (auto *itemCopy = qobject_cast<KxQMapItemUserPrefs *>(copy))
      mySavedPrefs.insert(type, itemCopy);
    else
      delete copy;
    prefs->setColor(KxQMapItemUserPrefs::COLOR, blue);
    prefs->setColor(KxQMapItemUserPrefs::SECONDARY_COLOR, blue.lighter(150));
    prefs->setColor(KxQMapItemUserPrefs::TERTIARY_COLOR, blue);
  }
  emit aboutToCreateMapItems();
}

void FWEMapInsertData::handleImportMapItemsCreated()
{
  emit mapItemsCreated();
  if (!KXQ_ASSERT_TEXT(myInsertMapData, "myMapData != NULL", INSERT_DATA_UNIT))
    return;
  KxQMapPrototypeMgr *mgr = myInsertMapData->prototypeMgr();
  if (mgr == nullptr)
    return;
  for (const QString &type : mgr->registeredTypes())
  {
    auto *prototype = qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype(type));
    KxQMapItemUserPrefs *prefs = prototype != nullptr ? prototype->prefs() : nullptr;
    KxQMapItemUserPrefs *saved = mySavedPrefs.value(type);
    if (prefs != nullptr && saved != nullptr)
      prefs->setPrefs(saved);
  }
}

KxQCoordDataSubject *FWEMapInsertData::clone(const char *newTag)
{
  auto *copy = new FWEMapInsertData(false, true);
  copyDataTo(copy, newTag);
  copy->setInitialized(true);
  return copy;
}

void FWEMapInsertData::copyDataTo(KxQCoordDataSubject *target, const char *newTag)
{
  auto *targetInsert = qobject_cast<FWEMapInsertData *>(target);
  if (!KXQ_ASSERT_TEXT(targetInsert != nullptr, "targetInsert != NULL", INSERT_DATA_UNIT))
    return;
  KxQCoordDataSubject::copyDataTo(target, newTag);
  // The copy shares the inserted map but never the preview scene.
  targetInsert->myInsertMapData = myInsertMapData;
  for (int i = 0; i < 4; ++i)
    targetInsert->myCorners[i] = myCorners[i];
  targetInsert->myInsertX = myInsertX;
  targetInsert->myInsertY = myInsertY;
  targetInsert->myInsertRotation = myInsertRotation;
  targetInsert->myInsertMatrix = myInsertMatrix;
  targetInsert->myPoints = myPoints;
}
