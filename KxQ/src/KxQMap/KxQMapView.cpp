#include "KxQMap/KxQMapView.h"

#include "KxQMapLayerPicture.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapLineBlocks.h"
#include "KxQMap/KxQMapTileCache.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQRobot/KxQRobotData.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QWidget>
#include <QtDebug>
#include <QtMath>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
const char *const UNIT = "KxQMap/KxQMapView";
const double EPSILON = 1e-8;

/// Settings a view may be told before it has prefs.
enum Told
{
  TOLD_DIRECTIONAL = 1,
  TOLD_USER_ROTATION = 2,
  TOLD_DIRECTIONAL_ROTATION = 4,
  TOLD_MIN_ZOOM = 8,
  TOLD_MAX_ZOOM = 16
};

double widthOf(const KxQDoubleRect &r)
{
  return r.maxX - r.minX + 1;
}

double heightOf(const KxQDoubleRect &r)
{
  return r.maxY - r.minY + 1;
}

bool isZero(const KxQDoubleRect &r)
{
  return r.minX == 0 && r.minY == 0 && r.maxX == 0 && r.maxY == 0;
}

/// The followed item's pose when its subject is initialised pose data.
KxQPoseData *livePose(KxQMapCoordItem *item)
{
  if (item == nullptr)
    return nullptr;
  auto *pose = qobject_cast<KxQPoseData *>(item->subject());
  return pose != nullptr && pose->isInitialized() ? pose : nullptr;
}
} // namespace

KxQMapView::KxQMapView(KxQMap *map, bool isDoubleBuffered, int viewType)
    : KxQMapView(map, nullptr, isDoubleBuffered, viewType)
{
}

KxQMapView::KxQMapView(KxQMap *map, KxQMapViewUserPrefs *prefs, bool isDoubleBuffered, int viewType)
    : myMap(map), myRobotId(0), myMinZoom(0.0001), myMaxZoom(10.0), myHasExtraTransform(false),
      myIsDoubleBuffered(isDoubleBuffered), myCurrentBuffer(0), myIsBufferValid(false),
      myIsViewChanged(false), myLastHoverPoint(-1, -1), myIsDirectional(false), myUserPrefs(prefs),
      myIsPrefsOwned(false), myIsShowAllItemTypes(false), myGridSize(1000), myIsDirty(true),
      myIsShowFocusFrame(true), myIsShowBorder(false), myBorderColor(Qt::lightGray),
      myUserRotation(0), myDirectionalRotation(0), myRotation(0), myRepaintTimes(200),
      myIsFullRepaintOnly(false), myIsTimingRepaints(false), myViewType(viewType), myRenderHint(0),
      myScroll(new ScrollRecord)
{
  resetLineTypes();
  updateView(zoom());
}

KxQMapView::~KxQMapView()
{
  clearLayerPictures();
  delete myLineBlocks;
  delete myTileCache;
  delete myScroll;
  if (myIsPrefsOwned)
    delete myUserPrefs;
}

KxQMapTileCache *KxQMapView::tileCache()
{
  if (myTileCache == nullptr)
  {
    myTileCache = new KxQMapTileCache();
    // Tiles a pass left to their pictures: a buffered view draws its whole
    // background again, a direct one where those tiles are.
    QObject::connect(
        myTileCache, &KxQMapTileCache::picturesArrived, myTileCache,
        [this]
        {
          bool isWhole = false;
          const KxQDoubleRect awaited = myTileCache->takeAwaitedRect(&isWhole);
          if (myIsDoubleBuffered || isWhole)
          {
            setDirty(true);
            update();
            return;
          }
          const KxQDoubleRect b = mapRectThrough(myMapToPixel, awaited);
          // Pens reach past the points' bounds.
          const int margin = 8;
          update(QRect(QPoint(int(std::floor(b.minX)) - margin, int(std::floor(b.minY)) - margin),
                       QPoint(int(std::ceil(b.maxX)) + margin, int(std::ceil(b.maxY)) + margin)));
        });
  }
  return myTileCache;
}

KxQMapTileCache *KxQMapView::activeTileCache() const
{
  return myTileCache != nullptr && myTileCache->isActive() ? myTileCache : nullptr;
}

KxQMapLineBlocks *KxQMapView::lineBlocks()
{
  if (myLineBlocks == nullptr)
    // Blocks the worker made: drawn with the rest of the background.
    myLineBlocks = new KxQMapLineBlocks(
        [this]
        {
          setDirty(true);
          update();
        });
  return myLineBlocks;
}

KxQMapLayerPicture *KxQMapView::layerPicture(int layerId, int pass)
{
  KxQMapLayerPicture *&picture = myLayerPictures[qint64(layerId) * 4 + pass];
  if (picture == nullptr)
    picture = new KxQMapLayerPicture();
  return picture;
}

void KxQMapView::clearLayerPictures()
{
  qDeleteAll(myLayerPictures);
  myLayerPictures.clear();
  ++myPictureGeneration;
}

void KxQMapView::noteLayerPicturesArea(const KxQDoubleRect &rect)
{
  if (myLayerPictures.isEmpty())
    return;
  const bool isFinite = rect.isFinite();
  const QRectF area =
      isFinite ? QRectF(rect.minX, rect.minY, rect.maxX - rect.minX, rect.maxY - rect.minY)
               : QRectF();
  for (KxQMapLayerPicture *picture : qAsConst(myLayerPictures))
    picture->addDirty(area, isFinite);
}

void KxQMapView::resetLineTypes()
{
  for (int i = 0; i < LINE_TYPE_COUNT; ++i)
  {
    myLineTypeShown[i] = false;
    myLineTypeColor[i] = QColor(Qt::lightGray);
  }
  myLineTypeColor[3] = myLineTypeColor[3].lighter(110);
  myLineTypeColor[0] = myLineTypeColor[0].darker(125);
}

void KxQMapView::setRobotId(int robotId)
{
  myRobotId = robotId;
}

KxQDoubleRect KxQMapView::mapRectThrough(const QTransform &matrix, const KxQDoubleRect &rect)
{
  return KxQWMatrix(matrix).mapRect(rect);
}

// ---------------------------------------------------------------- layers

bool KxQMapView::isLayerVisible(int layerId)
{
  if (myViewType == 0 && KxQMap::isDataLineTileLayer(layerId))
  {
    KxQMapData *data = mapData();
    if (data != nullptr && !data->isDataLinesReadOnly())
      return false;
  }
  if (myViewType == 1 && KxQMap::isDataLineItemLayer(layerId))
    return false;
  auto it = myLayerVisible.constFind(layerId);
  if (it != myLayerVisible.constEnd())
    return it.value();
  KxQMapViewUserPrefs *prefs = userPrefs(true);
  const bool visible = prefs != nullptr ? prefs->isShowMapLayer(layerId) : true;
  myLayerVisible[layerId] = visible;
  return visible;
}

void KxQMapView::setLayerVisible(int layerId, bool isVisible)
{
  if (!KXQ_ASSERT_TEXT(layerId > KxQ::NULL_LAYER_ID, "layer > KxQ::NULL_LAYER_ID", UNIT))
    return;
  const bool old = isLayerVisible(layerId);
  myLayerVisible[layerId] = isVisible;
  if (old == isVisible)
    return;
  myIsDirty = true;
  if ((layerId >= -70 && layerId <= -51) || KxQMap::isDataLineItemLayer(layerId) ||
      KxQMap::isDataLineTileLayer(layerId))
    qDebug("KxQMapView::setLayerVisible(%i) = %i", layerId, int(isVisible));
}

bool KxQMapView::isLayerPickable(int layerId)
{
  auto it = myLayerPickable.constFind(layerId);
  return it == myLayerPickable.constEnd() ? true : it.value();
}

void KxQMapView::setLayerPickable(int layerId, bool isPickable)
{
  if (!KXQ_ASSERT_TEXT(layerId > KxQ::NULL_LAYER_ID, "layer > KxQ::NULL_LAYER_ID", UNIT))
    return;
  myLayerPickable[layerId] = isPickable;
}

// ---------------------------------------------------------------- state

KxQMap *KxQMapView::map()
{
  return myMap;
}

KxQMapData *KxQMapView::mapData()
{
  return myMap ? myMap->mapData() : nullptr;
}

KxQMapViewUserPrefs *KxQMapView::userPrefs(bool isReadSettings)
{
  if (myUserPrefs == nullptr)
  {
    QWidget *parent = toQWidget();
    auto *prefs = new KxQMapViewUserPrefs(QString(), isReadSettings, parent);
    // Made on demand, the prefs must not undo what the view was told before
    // (a rotation, say): they take it over, and the rest comes from them.
    if ((myToldBeforePrefs & TOLD_DIRECTIONAL) != 0)
      prefs->setDirectional(myIsDirectional);
    if ((myToldBeforePrefs & TOLD_USER_ROTATION) != 0)
      prefs->setUserDegreesRotated(myUserRotation);
    if ((myToldBeforePrefs & TOLD_DIRECTIONAL_ROTATION) != 0)
      prefs->setDirectionalDegreesRotated(myDirectionalRotation);
    if ((myToldBeforePrefs & TOLD_MIN_ZOOM) != 0)
      prefs->setMinZoom(myMinZoom);
    if ((myToldBeforePrefs & TOLD_MAX_ZOOM) != 0)
      prefs->setMaxZoom(myMaxZoom);
    myToldBeforePrefs = 0;
    myUserPrefs = prefs;
    myIsPrefsOwned = parent == nullptr;
    applyUserPrefs();
  }
  return myUserPrefs;
}

void KxQMapView::noteTold(int setting)
{
  if (myUserPrefs == nullptr)
    myToldBeforePrefs |= setting;
}

KxQMapCoordItem *KxQMapView::trackingRobot()
{
  return myTrackingRobotPtr.data();
}

bool KxQMapView::isDirectional()
{
  return myIsDirectional;
}

void KxQMapView::setDirectional(bool isDirectional)
{
  noteTold(TOLD_DIRECTIONAL);
  if (isDirectional == myIsDirectional)
    return;
  myIsDirectional = isDirectional;
  updateView(zoom());
}

double KxQMapView::directionalRotation()
{
  return myDirectionalRotation;
}

double KxQMapView::rotation()
{
  return myRotation;
}

double KxQMapView::userRotation()
{
  return myUserRotation;
}

void KxQMapView::setTrackingRobot(KxQMapCoordItem *item, double minPixelSize)
{
  if (item == myTrackingRobotPtr.data())
    return;
  myTrackingRobotPtr = item;
  centerOnItem(item, minPixelSize);
}

void KxQMapView::centerOnItem(KxQMapCoordItem *item, double minPixelSize)
{
  const double oldZoom = zoom();
  if (item != nullptr)
  {
    double factor = 1;
    if (minPixelSize > 0)
    {
      double width = 500;
      double length = 500;
      if (auto *robot = qobject_cast<KxQRobotData *>(item->subject()))
      {
        width = robot->robotWidth();
        length = robot->robotLength();
      }
      const double c = zoom() * std::min(width, length);
      if (c > 0 && minPixelSize > c)
        factor = minPixelSize / c;
    }
    if (KxQPoseData *pose = qobject_cast<KxQPoseData *>(item->subject()))
      setCenter(QPointF(pose->x(), pose->y()));
    else
    {
      const KxQDoubleRect b = item->boundingRect();
      setCenter(QPointF(b.minX + widthOf(b) / 2, b.minY + heightOf(b) / 2));
    }
    if (factor != 1)
      zoomAtPoint(center(), factor);
  }
  myIsDirty = true;
  updateView(oldZoom);
}

QPointF KxQMapView::center()
{
  return QPointF(myZoomMatrix.dx(), myZoomMatrix.dy());
}

double KxQMapView::zoom()
{
  return 1.0 / myZoomMatrix.m11();
}

KxQDoubleRect KxQMapView::visibleMapRect()
{
  return myVisibleMapRect;
}

const KxQDoubleRect &KxQMapView::screenRect()
{
  return myScreenRect;
}

const KxQWMatrix &KxQMapView::screenToMapMatrix()
{
  return myPixelToMap;
}

double KxQMapView::minZoom()
{
  return myMinZoom;
}

double KxQMapView::maxZoom()
{
  return myMaxZoom;
}

bool KxQMapView::setMinZoom(double zoom)
{
  if (zoom < 1e-7 || zoom > 0.1)
    return false;
  noteTold(TOLD_MIN_ZOOM);
  myMinZoom = zoom;
  return true;
}

bool KxQMapView::setMaxZoom(double zoom)
{
  if (zoom < 0.1 || zoom > 1000)
    return false;
  noteTold(TOLD_MAX_ZOOM);
  myMaxZoom = zoom;
  return true;
}

// ---------------------------------------------------------------- transforms

double KxQMapView::scaleByInverseZoom(double pixels)
{
  return pixels / zoom();
}

double KxQMapView::scaleByZoom(double mm)
{
  return mm * zoom();
}

KxQDoubleRect KxQMapView::screenRectToMap(const KxQDoubleRect &rect)
{
  KxQDoubleRect r = mapRectThrough(myPixelToMap, rect);
  return myHasExtraTransform ? mapRectThrough(myExtraInverse, r) : r;
}

QPointF KxQMapView::screenPointToMap(const QPointF &point)
{
  const QPointF p = myPixelToMap.map(point);
  return myHasExtraTransform ? myExtraInverse.map(p) : p;
}

KxQDoubleRect KxQMapView::mapRectToScreen(const KxQDoubleRect &rect)
{
  const KxQDoubleRect r = myHasExtraTransform ? mapRectThrough(myExtraTransform, rect) : rect;
  return mapRectThrough(myMapToPixel, r);
}

QPointF KxQMapView::mapPointToScreen(const QPointF &point)
{
  const QPointF p = myHasExtraTransform ? myExtraTransform.map(point) : point;
  return myMapToPixel.map(p);
}

void KxQMapView::setExtraTransform(const KxQWMatrix &matrix)
{
  myExtraTransform = matrix;
  myExtraInverse = KxQWMatrix(matrix.inverted());
  myHasExtraTransform = true;
}

void KxQMapView::clearExtraTransform()
{
  myExtraTransform = KxQWMatrix();
  myExtraInverse = KxQWMatrix();
  myHasExtraTransform = false;
}

const KxQWMatrix &KxQMapView::extraTransform()
{
  return myExtraTransform;
}

bool KxQMapView::hasExtraTransform()
{
  return myHasExtraTransform;
}

void KxQMapView::updateScreenRect(const QSize &size)
{
  myBuffers[myCurrentBuffer] = QPixmap(size);
  if (size.width() > 0 && size.height() > 0 && myIsDoubleBuffered)
    myBuffers[1 - myCurrentBuffer] = QPixmap(size);
  const int halfW = size.width() / 2;
  const int halfH = size.height() / 2;
  QTransform screen(1, 0, 0, 1, -halfW, halfH);
  screen.scale(1, -1);
  myScreenMatrix = screen;
  myScreenRect = KxQDoubleRect::fromCorners(0, 0, size.width(), size.height());
}

void KxQMapView::updateView(double previousZoom)
{
  ScrollRecord &s = *myScroll;
  s.previousVisible = myVisibleMapRect;
  s.previousMapToPixel = myMapToPixel;
  s.previousExtra = myExtraTransform;
  s.previousExtraInverse = myExtraInverse;
  s.previousPixelToMap = myPixelToMap;

  updateRotation();
  if (myRotation != 0)
  {
    QTransform rot(myZoomMatrix.m11(), myZoomMatrix.m12(), myZoomMatrix.m21(), myZoomMatrix.m22(),
                   0, 0);
    rot.rotate(myRotation);
    myRotationMatrix = QTransform(rot.m11(), rot.m12(), rot.m21(), rot.m22(), myZoomMatrix.dx(),
                                  myZoomMatrix.dy());
    myPixelToMap = myScreenMatrix * myRotationMatrix;
  }
  else
    myPixelToMap = myScreenMatrix * myZoomMatrix;
  myMapToPixel = myPixelToMap.inverted();
  static std::atomic<quint64> ourTransformSerials{0};
  myTransformSerial = ++ourTransformSerials;
  myVisibleMapRect = mapRectThrough(myPixelToMap, myScreenRect);

  bool isFull = true;
  if (std::fabs(previousZoom - zoom()) < EPSILON && !myIsDirectional)
  {
    const KxQDoubleRect &v = myVisibleMapRect;
    const KxQDoubleRect &p = s.previousVisible;
    KxQDoubleRect in;
    if (!myIsDirty && !s.isScrollPending && std::fabs(widthOf(p) - widthOf(v)) < EPSILON &&
        std::fabs(heightOf(p) - heightOf(v)) < EPSILON)
      in = p.intersected(v);
    if (!isZero(in))
    {
      isFull = false;
      KxQDoubleRect b = mapRectThrough(s.previousMapToPixel, mapRectThrough(s.previousExtra, in));
      const int q = (int(myRotation) / 90) % 4;
      int vd = 0;
      int hd = 0;
      // Which screen sides were exposed, by the map side not covered.
      static const int smallY[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
      static const int largeY[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
      static const int smallX[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
      static const int largeX[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
      auto apply = [&](const int table[4][2])
      {
        if (q < 0)
          return;
        if (table[q][0] != 0)
          vd = table[q][0];
        if (table[q][1] != 0)
          hd = table[q][1];
      };
      if (in.minY > v.minY)
        apply(smallY);
      else if (v.maxY > in.maxY)
        apply(largeY);
      if (in.minX > v.minX)
        apply(smallX);
      else if (v.maxX > in.maxX)
        apply(largeX);
      if (vd == 0 && hd == 0)
      {
        s.strips[0] = s.strips[1] = KxQDoubleRect();
      }
      else
      {
        if (vd == 1)
          b.minY = int(b.minY + 1);
        else if (vd == -1)
          b.maxY = int(b.maxY);
        if (hd == 1)
          b.maxX = int(b.maxX);
        else if (hd == -1)
          b.minX = int(b.minX + 1);
        s.isScrollPending = true;
        s.reusedPixels = b;
        const KxQDoubleRect m =
            mapRectThrough(s.previousExtraInverse, mapRectThrough(s.previousPixelToMap, b));
        s.reusedArea = m;
        auto xStrip = [&](double a, double c) { return KxQDoubleRect(a, v.minY, c, v.maxY); };
        auto yStrip = [&](double a, double c) { return KxQDoubleRect(v.minX, a, v.maxX, c); };
        s.strips[0] = s.strips[1] = KxQDoubleRect();
        if (vd == 1)
        {
          const KxQDoubleRect strips[4] = {yStrip(v.minY, m.minY), xStrip(m.maxX, v.maxX),
                                           yStrip(m.maxY, v.maxY), xStrip(v.minX, m.minX)};
          s.strips[0] = strips[q];
        }
        else if (vd == -1)
        {
          const KxQDoubleRect strips[4] = {yStrip(m.maxY, v.maxY), xStrip(v.minX, m.minX),
                                           yStrip(v.minY, m.minY), xStrip(m.maxX, v.maxX)};
          s.strips[0] = strips[q];
        }
        if (hd == 1)
        {
          const KxQDoubleRect strips[4] = {xStrip(v.minX, m.minX), yStrip(v.minY, m.minY),
                                           xStrip(m.maxX, v.maxX), yStrip(m.maxY, v.maxY)};
          s.strips[1] = strips[q];
        }
        else if (hd == -1)
        {
          const KxQDoubleRect strips[4] = {xStrip(m.maxX, v.maxX), yStrip(m.maxY, v.maxY),
                                           xStrip(v.minX, m.minX), yStrip(v.minY, m.minY)};
          s.strips[1] = strips[q];
        }
      }
    }
  }
  if (isFull)
  {
    myIsDirty = true;
    s.isScrollPending = false;
  }
  myLastHoverPoint = QPoint(-1, -1);
  myIsViewChanged = true;
}

QPoint KxQMapView::takeScrollShift()
{
  ScrollRecord &s = *myScroll;
  const KxQDoubleRect &m = s.reusedArea;
  const KxQDoubleRect &v = myVisibleMapRect;
  const int q = ((int(myRotation) / 90) % 4 + 4) % 4;
  double l = 0;
  double h = 0;
  switch (q)
  {
  case 0:
    l = m.minX - v.minX;
    h = v.maxY - m.maxY;
    break;
  case 1:
    l = m.minY - v.minY;
    h = m.minX - v.minX;
    break;
  case 2:
    l = v.maxX - m.maxX;
    h = m.minY - v.minY;
    break;
  default:
    l = v.maxY - m.maxY;
    h = v.maxX - m.maxX;
    break;
  }
  const double z = zoom();
  const double x = z * (l + s.remainderX);
  const double y = z * (h + s.remainderY);
  const int px = qRound(x);
  const int py = qRound(y);
  s.remainderX = (x - px) / z;
  s.remainderY = (y - py) / z;
  return QPoint(px, py);
}

bool KxQMapView::isScrollPending() const
{
  return myScroll->isScrollPending;
}

KxQDoubleRect KxQMapView::scrollStrip(int index) const
{
  return index == 0 || index == 1 ? myScroll->strips[index] : KxQDoubleRect();
}

QPointF KxQMapView::scrollRemainder() const
{
  return QPointF(myScroll->remainderX, myScroll->remainderY);
}

bool KxQMapView::setZoomAndCenter(const QPointF &center, double newZoom)
{
  if (!KXQ_ASSERT_TEXT(newZoom > 0, "newZoom > 0", UNIT))
    return false;
  if (newZoom < myMinZoom || newZoom > myMaxZoom)
    return false;
  const double oldZoom = zoom();
  myZoomMatrix = KxQWMatrix(1 / newZoom, 0, 0, 1 / newZoom, center.x(), center.y());
  updateView(oldZoom);
  return true;
}

void KxQMapView::updateRotation()
{
  KxQMapData *data = mapData();
  const double mapRotation = data != nullptr ? data->defaultRotation() : 0;
  KxQPoseData *robot = myIsDirectional ? livePose(myTrackingRobotPtr.data()) : nullptr;
  if (myUserRotation == 0 && mapRotation == 0 && robot == nullptr)
  {
    myRotation = 0;
    return;
  }
  double rotation = myUserRotation;
  if (robot != nullptr)
    rotation = ((int(myDirectionalRotation) + int(robot->heading()) + 270) % 360);
  rotation += mapRotation;
  while (rotation >= 360)
    rotation -= 360;
  myRotation = rotation;
}

void KxQMapView::zoomAtPoint(const QPointF &p, double factor)
{
  if (!KXQ_ASSERT_TEXT(factor > 0, "scale > 0", UNIT))
    return;
  const QPointF s = mapPointToScreen(p);
  if (!setZoomAndCenter(p, zoom() * factor))
    return;
  const QPointF t = screenPointToMap(s);
  setCenter(p + (p - t));
}

void KxQMapView::pan(int direction, double fraction)
{
  const int d = ((direction + (int(myRotation) + 360) / 90) % 4 + 4) % 4;
  const double w = widthOf(myVisibleMapRect) * fraction;
  const double h = heightOf(myVisibleMapRect) * fraction;
  static const int dx[4] = {1, 0, -1, 0};
  static const int dy[4] = {0, 1, 0, -1};
  setCenter(center() + QPointF(dx[d] * w, dy[d] * h));
}

void KxQMapView::setCenter(const QPointF &point)
{
  setZoomAndCenter(point, zoom());
}

void KxQMapView::moveAround(const KxQDoubleRect &rect, double ratio)
{
  if (!KXQ_ASSERT_TEXT(ratio > 0, "ratio > 0", UNIT))
    return;
  if (KxQ::isZeroBounds(rect) || KxQ::isEmptyBounds(rect))
  {
    qDebug("KxQMapViewPaintedItem::moveAround() cannot move around an empty rect");
    return;
  }
  updateRotation();
  const int q = ((int(myRotation) + 360) % 360) / 90;
  double rw = widthOf(rect);
  double rh = heightOf(rect);
  if (q == 1 || q == 3)
    std::swap(rw, rh);
  const double sx = widthOf(myScreenRect) / rw;
  const double sy = heightOf(myScreenRect) / rh;
  setZoomAndCenter(QPointF(rect.minX + widthOf(rect) / 2, rect.minY + heightOf(rect) / 2),
                   std::min(sx, sy) * ratio);
}

// ---------------------------------------------------------------- lines

void KxQMapView::setLineTypeShown(int type, bool isShown)
{
  if (!KXQ_ASSERT_TEXT(type >= 0 && type < LINE_TYPE_COUNT,
                       "(type >=0) && (type < LINE_TYPE_COUNT)", UNIT))
    return;
  myLineTypeShown[type] = isShown;
  myIsDirty = true;
}

void KxQMapView::setLineTypeColor(int type, const QColor &color)
{
  if (!KXQ_ASSERT_TEXT(type >= 0 && type < LINE_TYPE_COUNT,
                       "(type >=0) && (type < LINE_TYPE_COUNT)", UNIT))
    return;
  myLineTypeColor[type] = color;
  myIsDirty = true;
}

bool KxQMapView::isLineTypeShown(int type)
{
  return type >= 0 && type < LINE_TYPE_COUNT && myLineTypeShown[type];
}

QColor KxQMapView::lineTypeColor(int type)
{
  return type >= 0 && type < LINE_TYPE_COUNT ? myLineTypeColor[type] : QColor(Qt::gray);
}

bool KxQMapView::setGridSize(int mm)
{
  if (!KXQ_ASSERT_TEXT(mm > 0, "s > 0", UNIT))
    return false;
  myGridSize = mm;
  myIsDirty = true;
  return true;
}

int KxQMapView::gridSize()
{
  return myGridSize;
}

void KxQMapView::drawBackgroundLines(QPainter *painter)
{
  const KxQDoubleRect &v = myVisibleMapRect;
  auto pen = [](const QColor &color)
  {
    QPen p(color, 0);
    p.setCosmetic(true);
    return p;
  };
  if (myLineTypeShown[2])
  {
    painter->setPen(pen(myLineTypeColor[2]));
    const int cx = int(v.minX + widthOf(v) / 2);
    const int cy = int(v.minY + heightOf(v) / 2);
    painter->drawLine(cx, int(v.minY), cx, int(v.maxY));
    painter->drawLine(int(v.minX), cy, int(v.maxX), cy);
  }
  if (myLineTypeShown[1])
  {
    painter->setPen(pen(myLineTypeColor[0]));
    painter->drawLine(0, 0, 0, int(v.maxY));
    painter->drawLine(0, 0, int(v.maxX), 0);
    painter->setPen(pen(myLineTypeColor[1]));
    painter->drawLine(0, 0, 0, int(v.minY));
    painter->drawLine(0, 0, int(v.minX), 0);
  }
  const int g = myGridSize;
  if (myLineTypeShown[3] && g > 0)
  {
    painter->setPen(pen(myLineTypeColor[3]));
    for (double y = v.minY - (int(v.minY) % g); y <= v.maxY; y += g)
      painter->drawLine(int(v.minX), int(y), int(v.maxX), int(y));
    for (double x = v.minX - (int(v.minX) % g); x <= v.maxX; x += g)
      painter->drawLine(int(x), int(v.minY), int(x), int(v.maxY));
  }
}

void KxQMapView::drawOriginAxes(QPainter *painter)
{
  if (!myLineTypeShown[4] && !myLineTypeShown[0])
    return;
  const KxQDoubleRect &v = myVisibleMapRect;
  QPen pen(myLineTypeColor[0], 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
  pen.setCosmetic(true);
  painter->setPen(pen);
  painter->setBrush(myLineTypeColor[0]);
  const double a = scaleByInverseZoom(14);
  const double b = scaleByInverseZoom(7);
  painter->drawLine(QPointF(0, 0), QPointF(0, v.maxY - a + 1));
  painter->drawLine(QPointF(0, 0), QPointF(v.maxX - a + 1, 0));
  painter->drawLine(QPointF(0, v.minY), QPointF(0, 0));
  painter->drawLine(QPointF(v.minX, 0), QPointF(0, 0));
  const QPolygonF xArrow({QPointF(v.maxX - a, -b), QPointF(v.maxX, 0), QPointF(v.maxX - a, b)});
  const QPolygonF yArrow({QPointF(-b, v.maxY - a), QPointF(0, v.maxY), QPointF(b, v.maxY - a)});
  painter->drawPolygon(xArrow);
  painter->drawPolygon(yArrow);

  const QTransform world = painter->worldTransform();
  painter->setWorldTransform(QTransform());
  QFont font(QStringLiteral("Helvetica"));
  font.setPointSize(8);
  painter->setFont(font);
  const QFontMetrics metrics(font);
  auto label = [&](const QPolygonF &arrow, const QString &text)
  {
    const QRectF box = world.map(arrow).boundingRect();
    const int left = int(box.left());
    const int top = int(box.top());
    if (top <= 3)
      painter->drawText(std::max(3, left) - metrics.horizontalAdvance(text) - 2,
                        metrics.height() - 2, text);
    else
      painter->drawText(std::max(3, left), top - 2, text);
  };
  label(xArrow, QStringLiteral("x"));
  label(yArrow, QStringLiteral("y"));
  painter->setWorldTransform(world);
}

// ---------------------------------------------------------------- items

KxQMapItem *KxQMapView::findItemAt(const QPoint &pixel, int tolerancePixels, bool requireEditable,
                                   KxQMapItem *after)
{
  myLastHoverPoint = pixel;
  if (myMap == nullptr)
    return nullptr;
  const KxQDoubleRect box =
      KxQDoubleRect::fromCorners(pixel.x() - tolerancePixels, pixel.y() - tolerancePixels,
                                 pixel.x() + tolerancePixels, pixel.y() + tolerancePixels);
  KxQMapItem *found =
      myMap->findItem(this, screenRectToMap(box), requireEditable, false, after, false);
  if (found != static_cast<KxQMapItem *>(myHoverItemPtr.data()))
    myHoverItemPtr = qobject_cast<KxQMapCoordItem *>(found);
  return found;
}

KxQMapItem *KxQMapView::hoverItemAt(const QPoint &pixel)
{
  if (myIsMoveLookupCurrent && pixel == myMoveLookupPoint)
    return myMoveLookupItem.data();
  return findItemAt(pixel, 2, true, nullptr);
}

KxQMapCoordItem *KxQMapView::hoverItem() const
{
  return myHoverItemPtr.data();
}

void KxQMapView::clearHover()
{
  myHoverItemPtr.clear();
}

KxQMapItem *KxQMapView::focusItem()
{
  return myFocusItemPtr.data();
}

void KxQMapView::setFocusItem(KxQMapItem *item)
{
  if (item == myFocusItemPtr.data())
    return;
  if (KxQMapItem *old = myFocusItemPtr.data())
  {
    old->setHighlighted(false, true);
    old->scheduleRedraw();
  }
  myFocusItemPtr = item;
  if (item != nullptr && hasFocus())
  {
    item->setHighlighted(true, true);
    item->scheduleRedraw();
  }
}

void KxQMapView::setShowItemType(const QString &type, bool isShown)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(type), "!KxQ::isStringEmpty(type)", UNIT))
    return;
  const bool old = isShowItemType(type);
  myItemTypeShown[type] = isShown;
  myIsAnyItemTypeHidden = std::any_of(myItemTypeShown.cbegin(), myItemTypeShown.cend(),
                                      [](bool isTypeShown) { return !isTypeShown; });
  if (old != isShowItemType(type))
  {
    myIsDirty = true;
    dropLayerPictures();
  }
}

void KxQMapView::setShowAllItemTypes(bool isShown)
{
  if (isShown != myIsShowAllItemTypes)
    dropLayerPictures();
  myIsShowAllItemTypes = isShown;
}

bool KxQMapView::isShowItemType(const QString &type)
{
  if (type.isEmpty() || myIsShowAllItemTypes)
    return true;
  auto it = myItemTypeShown.constFind(type);
  return it == myItemTypeShown.constEnd() ? true : it.value();
}

bool KxQMapView::isShowItemTypeOf(KxQMapItem *item)
{
  // Drawing asks this for every item: the type is a copied string.
  if (myIsShowAllItemTypes || !myIsAnyItemTypeHidden)
    return true;
  return isShowItemType(item->type());
}

bool KxQMapView::isShowAllItemTypes()
{
  return myIsShowAllItemTypes;
}

bool KxQMapView::isShowFocusFrame()
{
  return myIsShowFocusFrame;
}

void KxQMapView::setShowFocusFrame(bool isShown)
{
  myIsShowFocusFrame = isShown;
}

bool KxQMapView::isShowBorder()
{
  return myIsShowBorder;
}

void KxQMapView::setBorderColor(const QColor &color)
{
  if (color == myBorderColor)
    return;
  myBorderColor = color;
  myIsDirty = true;
}

void KxQMapView::setShowBorder(bool isShown)
{
  if (isShown == myIsShowBorder)
    return;
  myIsShowBorder = isShown;
  myIsDirty = true;
}

// ---------------------------------------------------------------- prefs

void KxQMapView::applyUserPrefs()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefs != nullptr, "myUserPrefs != NULL", UNIT))
    return;
  KxQMapViewUserPrefs *prefs = myUserPrefs;
  bool changed = false;
  if (prefs->isDirectional() != myIsDirectional)
  {
    setDirectional(prefs->isDirectional());
    changed = true;
  }
  if (prefs->userDegreesRotated() != myUserRotation)
  {
    setUserRotation(prefs->userDegreesRotated());
    changed = true;
  }
  if (prefs->directionalDegreesRotated() != myDirectionalRotation)
  {
    setDirectionalRotation(prefs->directionalDegreesRotated());
    changed = true;
  }
  if (prefs->minZoom() != myMinZoom)
    setMinZoom(prefs->minZoom());
  if (prefs->maxZoom() != myMaxZoom)
    setMaxZoom(prefs->maxZoom());
  if (changed)
    updateView(zoom());
  // The items read the view's prefs as they draw.
  dropLayerPictures();
  const int hint = prefs->renderHint();
  myIsTimingRepaints = (hint & 4) != 0;
  myIsFullRepaintOnly = (hint & 2) != 0 || myIsDirectional;
}

int KxQMapView::renderHint()
{
  return myUserPrefs != nullptr && !myHasRenderHint ? myUserPrefs->renderHint() : myRenderHint;
}

void KxQMapView::setUserRotation(double degrees)
{
  noteTold(TOLD_USER_ROTATION);
  if (degrees == myUserRotation)
    return;
  const QPointF c = center();
  myUserRotation = degrees;
  myIsDirty = true;
  setZoomAndCenter(c, zoom());
}

void KxQMapView::setDirectionalRotation(double degrees)
{
  if (!KXQ_ASSERT_TEXT(degrees >= 0, "degrees >= 0", UNIT))
    return;
  noteTold(TOLD_DIRECTIONAL_ROTATION);
  if (degrees == myDirectionalRotation)
    return;
  const QPointF c = center();
  myDirectionalRotation = degrees;
  setZoomAndCenter(c, zoom());
}
