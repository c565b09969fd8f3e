// Arrow, preferred-way and two-way areas.
#include "KxQMap/KxQMapRectArrow.h"
#include "KxQMap/KxQMapRectPrefWay.h"
#include "KxQMap/KxQMapRectTwoWay.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMapView.h"

#include <QLinearGradient>
#include <QtDebug>

#include <algorithm>

namespace
{
const char *const UNIT = "KxQMap/KxQMapRectArrow";

double arrowsWidthOf(const KxQDoubleRect &r)
{
  return r.maxX - r.minX + 1;
}

double arrowsHeightOf(const KxQDoubleRect &r)
{
  return r.maxY - r.minY + 1;
}

/// The polygon's bounds, for the heads twice as wide about the centre.
QRectF patternBounds(const QPolygonF &poly, bool isHeads)
{
  QRectF b = poly.boundingRect();
  if (isHeads)
  {
    const QPointF c = b.center();
    b.setWidth(b.width() * 2);
    b.moveCenter(c);
  }
  return b;
}

KxQDoubleRect boundsOf(const QPainterPath &path)
{
  const QRectF b = path.boundingRect();
  return KxQDoubleRect(b.left(), b.top(), b.right(), b.bottom());
}
} // namespace

KxQMapRectArrow::KxQMapRectArrow(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                 KxQMap *map, int layerId, int fillMode, bool isForward, bool init)
    : KxQMapRectPolyPattern(subject, prefs, map, layerId, fillMode), myGradientColor(Qt::black),
      myIsForward(isForward)
{
  if (init)
  {
    connectSubject();
    KxQMapRect::handlePrefsChanged();
  }
}

KxQMapRectArrow::~KxQMapRectArrow() = default;

QString KxQMapRectArrow::shapeId()
{
  static const char *const forward[] = {"Arrow", "FillArrow", "GradArrow"};
  static const char *const back[] = {"BackArrow", "FillBackArrow", "GradBackArrow"};
  if (myFillMode < 0 || myFillMode > 2)
    return QString();
  return QString::fromLatin1(myIsForward ? forward[myFillMode] : back[myFillMode]);
}

void KxQMapRectArrow::setColor(QColor color)
{
  KxQMapRectPolyPattern::setColor(color);
  if (color != myGradientColor)
    createGradients();
}

void KxQMapRectArrow::setColors(QColor color, QColor secondaryColor, QColor tertiaryColor)
{
  KxQMapRectPolyPattern::setColors(color, secondaryColor, tertiaryColor);
  if (color != myGradientColor)
    createGradients();
}

KxQMapRectArrow *KxQMapRectArrow::cloneWith(KxQCoordDataSubject *subject)
{
  return new KxQMapRectArrow(subject, myPrefs, nullptr, myLayerId, myFillMode, myIsForward, true);
}

KxQMapCoordItem *KxQMapRectArrow::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQRectData>(subject);
  return finishClone(cloneWith(bound), bound, subject);
}

void KxQMapRectArrow::updateFromSubject()
{
  KxQMapRectPolyPattern::updateFromSubject();
  if (KXQ_ASSERT_TEXT(qobject_cast<KxQRectData *>(mySubject) != nullptr, "rectData != NULL", UNIT))
    createGradients();
}

bool KxQMapRectArrow::isPathVisible(int index, int pixelSize, double)
{
  const bool isTall = arrowsHeightOf(myBoundingRect) > arrowsWidthOf(myBoundingRect);
  const int lo = isTall ? 3 : 6;
  const int hi = isTall ? 11 : 22;
  if (index % 2 == 0)
    return pixelSize >= hi;
  return lo < pixelSize && pixelSize < hi;
}

QPen KxQMapRectArrow::createPathPen(KxQMapView *view, int level, int index, int pixelSize, double)
{
  if (index % 2 == 1)
    return createPen(level, pathColor(view, level), 1, Qt::PenStyle(myPenStyle));
  if (myFillMode == 0)
    return createPen(level, pathColor(view, level), pixelSize < 35 ? 1 : 2,
                     Qt::PenStyle(myPenStyle));
  return QPen(Qt::NoPen);
}

QBrush KxQMapRectArrow::pathBrushInView(int index, int pixelSize, KxQMapView *view)
{
  if (index % 2 == 0 && myFillMode == 1)
    return pathBrush(index, pixelSize, view != nullptr ? view->zoom() : 1.0);
  if (index % 2 == 0 && myFillMode == 2)
    return QBrush(gradient(index));
  return QBrush(Qt::NoBrush);
}

QPolygonF KxQMapRectArrow::pattern(const KxQDoubleRect &localRect)
{
  return arrowPolygon(localRect, true, true);
}

QPolygonF KxQMapRectArrow::arrowPolygon(const KxQDoubleRect &band, bool withShaft, bool isForward)
{
  KxQDoubleRect b = band;
  const double h = arrowsHeightOf(b);
  double w = arrowsWidthOf(b);
  if (w > h && w > 1.5 * h)
  {
    b.maxX = b.minX + 1.5 * h;
    w = arrowsWidthOf(b);
  }
  const double z = std::min(h, w);
  const int a = qRound(z / 2);
  const int t = qRound(z / 6);
  const int xl = int(b.minX);
  const int xr = int(b.maxX);
  const int o = int(b.minY + h / 2);
  QPolygonF poly({QPointF(xr - a, o - a), QPointF(xr, o), QPointF(xr - a, o + a)});
  if (withShaft)
    poly << QPointF(xr - a, o + t) << QPointF(xl, o + t) << QPointF(xl, o - t)
         << QPointF(xr - a, o - t) << QPointF(xr - a, o - a);
  if (!isForward)
    for (QPointF &p : poly)
      p = -p;
  return poly;
}

KxQDoubleRect KxQMapRectArrow::arrowBand(const KxQDoubleRect &r)
{
  const double y0 = r.minY + 0.1 * arrowsHeightOf(r);
  const double y1 = r.maxY - 0.1 * (r.maxY - y0 + 1);
  return KxQDoubleRect(r.minX, y0, r.maxX, y1);
}

bool KxQMapRectArrow::isPathColorAtLowY(int)
{
  return true;
}

void KxQMapRectArrow::addRow(QPainterPath *path, QPolygonF poly, bool isHeads, double x0,
                             double extent, double along, double rowCenter, bool isWide,
                             bool isTruncated)
{
  const QRectF b = patternBounds(poly, isHeads);
  poly.translate(-b.center());
  const double gap = b.width() * 0.125;
  if (isWide)
  {
    const int n = std::max(1, int((gap + extent) / (b.width() + gap)));
    poly.translate(b.width() * 0.5 + (int((extent - b.width() * n - (n - 1) * gap) * 0.5) + x0),
                   rowCenter);
    for (int i = 0; i < n; ++i)
    {
      if (i > 0)
        poly.translate(b.width() + gap, 0);
      addPattern(path, poly);
    }
    return;
  }
  const int n = std::max(1, int((gap + extent) / (b.height() + gap)));
  const double spare = (extent - b.height() * n - (n - 1) * gap) * 0.5;
  poly.translate(rowCenter, b.height() * 0.5 + (isTruncated ? int(spare) : spare) + along);
  for (int i = 0; i < n; ++i)
  {
    if (i > 0)
      poly.translate(0, b.height() + gap);
    addPattern(path, poly);
  }
}

QList<QPainterPath> KxQMapRectArrow::createPaths(const KxQDoubleRect &r)
{
  QList<QPainterPath> paths;
  if (!KXQ_ASSERT_TEXT(qobject_cast<KxQRectData *>(mySubject) != nullptr, "rectData != NULL", UNIT))
    return paths;
  const double w = arrowsWidthOf(r);
  const double h = arrowsHeightOf(r);
  for (int i = 0; i < 2; ++i)
  {
    const KxQDoubleRect band = arrowBand(r);
    const QPolygonF poly = arrowPolygon(band, i == 0, myIsForward);
    QPainterPath path;
    if (w >= h)
      addRow(&path, poly, i == 1, r.minX, w, 0, band.minY + arrowsHeightOf(band) / 2, true, false);
    else
      addRow(&path, poly, i == 1, 0, h, band.minY, band.minX + arrowsWidthOf(band) / 2, false,
             false);
    path.setFillRule(Qt::WindingFill);
    paths.append(path);
    if (i == 0)
      createGradient(0, boundsOf(path), isPathColorAtLowY(0));
  }
  return paths;
}

void KxQMapRectArrow::createGradients()
{
  if (mySubject == nullptr)
  {
    qDebug("KxQMapRectArrow::createGradients() null subject");
    return;
  }
  for (int i = 0; i < myLocalPaths.size(); ++i)
    createGradient(i, boundsOf(myLocalPaths.at(i)), isPathColorAtLowY(i));
}

void KxQMapRectArrow::createGradient(int index, const KxQDoubleRect &r, bool pathColorAtLowY)
{
  auto *rectData = qobject_cast<KxQRectData *>(mySubject);
  if (!KXQ_ASSERT_TEXT(rectData != nullptr, "rectData != NULL", UNIT))
  {
    qDebug("KxQMapRectArrow::createGradient() subject = %s",
           mySubject != nullptr ? qPrintable(mySubject->tag()) : "NULL");
    return;
  }
  const double cx = r.minX + arrowsWidthOf(r) / 2;
  const QTransform matrix = rectData->matrix();
  QLinearGradient gradient(matrix.map(QPointF(cx, r.minY)), matrix.map(QPointF(cx, r.maxY)));
  QColor translucent = myColor;
  translucent.setAlpha(140);
  myGradientColor = translucent;
  const QColor path = pathColor(nullptr, 2);
  const QColor low = pathColorAtLowY ? path : translucent;
  const QColor high = pathColorAtLowY ? translucent : path;
  gradient.setColorAt(0, low);
  gradient.setColorAt(0.25, low);
  gradient.setColorAt(0.75, high);
  gradient.setColorAt(1, high);
  myGradients.insert(index, gradient);
}

QGradient KxQMapRectArrow::gradient(int index)
{
  auto it = myGradients.constFind(index);
  if (it != myGradients.constEnd())
    return it.value();
  // A default gradient leaves its modes unset: set them before it is copied.
  QGradient none;
  none.setSpread(QGradient::PadSpread);
  none.setCoordinateMode(QGradient::LogicalMode);
  none.setInterpolationMode(QGradient::ColorInterpolation);
  return none;
}

// ---------------------------------------------------------------- preferred way

KxQMapRectPrefWay::KxQMapRectPrefWay(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                     KxQMap *map, int layerId, int fillMode, bool driveOnRight,
                                     bool init)
    : KxQMapRectArrow(subject, prefs, map, layerId, fillMode, true, false),
      myDriveOnRight(driveOnRight)
{
  if (init)
  {
    connectSubject();
    KxQMapRect::handlePrefsChanged();
  }
}

KxQMapRectPrefWay::~KxQMapRectPrefWay() = default;

QString KxQMapRectPrefWay::shapeId()
{
  static const char *const prefixes[] = {"", "Fill", "Grad"};
  if (myFillMode < 0 || myFillMode > 2)
    return QString();
  return QString::fromLatin1(prefixes[myFillMode]) +
         QLatin1String(myDriveOnRight ? "PrefWayDriveOnRight" : "PrefWayDriveOnLeft");
}

KxQMapRectArrow *KxQMapRectPrefWay::cloneWith(KxQCoordDataSubject *subject)
{
  return new KxQMapRectPrefWay(subject, myPrefs, nullptr, myLayerId, myFillMode, myDriveOnRight,
                               true);
}

bool KxQMapRectPrefWay::isPathColorAtLowY(int)
{
  return myDriveOnRight;
}

KxQDoubleRect KxQMapRectPrefWay::arrowBand(const KxQDoubleRect &r)
{
  const double b = 0.2 * arrowsHeightOf(r);
  if (myDriveOnRight)
    return KxQDoubleRect(r.minX, r.minY, r.maxX, r.maxY - b);
  return KxQDoubleRect(r.minX, r.minY + b, r.maxX, r.maxY);
}

// ---------------------------------------------------------------- two way

KxQMapRectTwoWay::KxQMapRectTwoWay(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                   KxQMap *map, int layerId, int fillMode, bool driveOnRight,
                                   bool init)
    : KxQMapRectArrow(subject, prefs, map, layerId, fillMode, true, false),
      myDriveOnRight(driveOnRight), mySeparatorIndex(-1)
{
  if (init)
  {
    connectSubject();
    KxQMapRect::handlePrefsChanged();
  }
}

KxQMapRectTwoWay::~KxQMapRectTwoWay() = default;

QString KxQMapRectTwoWay::shapeId()
{
  static const char *const prefixes[] = {"", "Fill", "Grad"};
  if (myFillMode < 0 || myFillMode > 2)
    return QString();
  return QString::fromLatin1(prefixes[myFillMode]) +
         QLatin1String(myDriveOnRight ? "TwoWayDriveOnRight" : "TwoWayDriveOnLeft");
}

KxQMapRectArrow *KxQMapRectTwoWay::cloneWith(KxQCoordDataSubject *subject)
{
  return new KxQMapRectTwoWay(subject, myPrefs, nullptr, myLayerId, myFillMode, myDriveOnRight,
                              true);
}

bool KxQMapRectTwoWay::isPathVisible(int index, int pixelSize, double scale)
{
  if (index == mySeparatorIndex)
    return true;
  return KxQMapRectArrow::isPathVisible(index, pixelSize, scale);
}

QPen KxQMapRectTwoWay::createPathPen(KxQMapView *view, int level, int index, int pixelSize,
                                     double scale)
{
  if (index == mySeparatorIndex)
    return createPen(level, pathColor(view, level), 1, Qt::PenStyle(myPenStyle));
  return KxQMapRectArrow::createPathPen(view, level, index, pixelSize, scale);
}

bool KxQMapRectTwoWay::isPathColorAtLowY(int index)
{
  return myDriveOnRight ? index < 2 : (index == 2 || index == 3);
}

QList<QPainterPath> KxQMapRectTwoWay::createPaths(const KxQDoubleRect &r)
{
  QList<QPainterPath> paths;
  const double w = arrowsWidthOf(r);
  const double h = arrowsHeightOf(r);
  const double cx = r.minX + w / 2;
  const double cy = r.minY + h / 2;
  const double lane = (r.minY + 0.4 * h) - r.minY + 1;
  const double centreA = r.minY + lane / 2;
  const double centreB = r.maxY - lane / 2;
  const KxQDoubleRect band(r.minX, r.minY, r.maxX, r.minY + 0.8 * lane);
  const double inset = std::min(0.1 * w, 6.0);
  for (int d = 0; d < 2; ++d)
  {
    const bool isLaneA = (d == 0) == myDriveOnRight;
    for (int j = 0; j < 2; ++j)
    {
      const QPolygonF poly = arrowPolygon(band, j == 0, d == 0);
      QPainterPath path;
      if (w >= h)
        addRow(&path, poly, j == 1, r.minX, w, 0, isLaneA ? centreA : centreB, true, true);
      else
        addRow(&path, poly, j == 1, 0, lane, isLaneA ? r.minY : r.maxY - lane, cx, false, true);
      path.setFillRule(Qt::WindingFill);
      paths.append(path);
    }
  }
  QPainterPath separator;
  separator.moveTo(r.minX + inset, cy);
  separator.lineTo(r.maxX - inset, cy);
  mySeparatorIndex = paths.size();
  paths.append(separator);
  return paths;
}
