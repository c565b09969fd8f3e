// The rectangle symbols: the painter-path and pattern bases, the six
// patterns and the door, elevator and stairs signs.
#include "KxQMap/KxQMapRectCircle.h"
#include "KxQMap/KxQMapRectCross.h"
#include "KxQMap/KxQMapRectDiamond.h"
#include "KxQMap/KxQMapRectDoor.h"
#include "KxQMap/KxQMapRectElevator.h"
#include "KxQMap/KxQMapRectOctagon.h"
#include "KxQMap/KxQMapRectPainterPath.h"
#include "KxQMap/KxQMapRectPolyPattern.h"
#include "KxQMap/KxQMapRectStairs.h"
#include "KxQMap/KxQMapRectStar.h"
#include "KxQMap/KxQMapRectTriangle.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQRectData.h"
#include "KxQMap/KxQMapView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
const char *const UNIT = "KxQMap/KxQMapRectPainterPath";
const double DEGREES = 0.017453292519444445;
const double SYMBOL_EPSILON = 1e-8;

bool rectDiffers(const KxQDoubleRect &a, const KxQDoubleRect &b)
{
  return std::fabs(a.minX - b.minX) > SYMBOL_EPSILON ||
         std::fabs(a.minY - b.minY) > SYMBOL_EPSILON ||
         std::fabs(a.maxX - b.maxX) > SYMBOL_EPSILON || std::fabs(a.maxY - b.maxY) > SYMBOL_EPSILON;
}

double symbolsWidthOf(const KxQDoubleRect &r)
{
  return r.maxX - r.minX + 1;
}

double symbolsHeightOf(const KxQDoubleRect &r)
{
  return r.maxY - r.minY + 1;
}
} // namespace

// ---------------------------------------------------------------- painter path

KxQMapRectPainterPath::KxQMapRectPainterPath(KxQCoordDataSubject *subject,
                                             KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId)
    : KxQMapRect(subject, prefs, map, layerId, false)
{
}

KxQMapRectPainterPath::~KxQMapRectPainterPath() = default;

void KxQMapRectPainterPath::updateFromSubject()
{
  KxQMapRect::updateFromSubject();
  auto *rectData = qobject_cast<KxQRectData *>(mySubject);
  if (!KXQ_ASSERT_TEXT(rectData != nullptr, "rectData != NULL", UNIT))
    return;
  const KxQDoubleRect r = rectData->localRect();
  if (rectDiffers(r, myCachedLocalRect))
  {
    myCachedLocalRect = r;
    myLocalPaths = createPaths(r);
  }
  myMappedPaths.clear();
  const QTransform matrix = rectData->matrix();
  for (const QPainterPath &path : qAsConst(myLocalPaths))
    myMappedPaths.append(matrix.map(path));
}

void KxQMapRectPainterPath::drawOutline(KxQMapView *view, const KxQDoubleRect &rect,
                                        QPainter *painter, int level)
{
  KxQMapRect::drawOutline(view, rect, painter, level);
  if (!KXQ_ASSERT_TEXT(qobject_cast<KxQRectData *>(mySubject) != nullptr, "rectData != NULL",
                       UNIT) ||
      view == nullptr)
    return;
  const double side =
      std::min(symbolsWidthOf(myCachedLocalRect), symbolsHeightOf(myCachedLocalRect));
  const int pixelSize = int(view->scaleByZoom(side));
  if ((view->renderHint() & 0x40) == 0)
    painter->setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < myMappedPaths.size(); ++i)
  {
    if (!isPathVisible(i, pixelSize, view->zoom()))
      continue;
    painter->setPen(pathPen(i, pixelSize, view));
    painter->setBrush(pathBrushInView(i, pixelSize, view));
    painter->drawPath(myMappedPaths.at(i));
  }
  painter->setRenderHint(QPainter::Antialiasing, false);
}

void KxQMapRectPainterPath::drawShape(const QPointF &center, double size, int pixelWidth,
                                      QPainter *painter, int level, int renderHint)
{
  KxQMapRect::drawShape(center, size, pixelWidth, painter, level, renderHint);
  const KxQDoubleRect square(center.x() - size / 2 + 1, center.y() - size / 2 + 1,
                             center.x() + size / 2 - 1, center.y() + size / 2 - 1);
  const QList<QPainterPath> paths = createPaths(square);
  if ((renderHint & 0x40) == 0)
    painter->setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < paths.size(); ++i)
  {
    // An invisible path hides every later one in a sample.
    if (!isPathVisible(i, int(size), 1.0))
      break;
    painter->setPen(createPathPen(nullptr, level, i, int(size), 1.0));
    painter->setBrush(pathBrush(i, int(size), 1.0));
    painter->drawPath(paths.at(i));
  }
  painter->setRenderHint(QPainter::Antialiasing, false);
}

bool KxQMapRectPainterPath::isPathVisible(int, int, double)
{
  return true;
}

QPen KxQMapRectPainterPath::pathPen(int index, int pixelSize, KxQMapView *view)
{
  return createPathPen(view, 2, index, pixelSize, view != nullptr ? view->zoom() : 1.0);
}

QPen KxQMapRectPainterPath::createPathPen(KxQMapView *view, int level, int, int pixelSize, double)
{
  return createPen(level, pathColor(view, level), pixelSize >= 25 ? 2 : 1,
                   Qt::PenStyle(myPenStyle));
}

QBrush KxQMapRectPainterPath::pathBrush(int, int, double)
{
  return QBrush(Qt::NoBrush);
}

QBrush KxQMapRectPainterPath::pathBrushInView(int index, int pixelSize, KxQMapView *view)
{
  return pathBrush(index, pixelSize, view != nullptr ? view->zoom() : 1.0);
}

QColor KxQMapRectPainterPath::pathColor(KxQMapView *, int)
{
  return mySecondaryColor;
}

// ---------------------------------------------------------------- pattern

KxQMapRectPolyPattern::KxQMapRectPolyPattern(KxQCoordDataSubject *subject,
                                             KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId,
                                             int fillMode)
    : KxQMapRectPainterPath(subject, prefs, map, layerId), myFillMode(fillMode)
{
}

KxQMapRectPolyPattern::~KxQMapRectPolyPattern() = default;

bool KxQMapRectPolyPattern::isPathVisible(int index, int pixelSize, double)
{
  return pixelSize >= 6 && (index == 0 || pixelSize >= 16);
}

QPen KxQMapRectPolyPattern::createPathPen(KxQMapView *view, int level, int, int pixelSize, double)
{
  if (myFillMode != 0)
    return QPen(Qt::NoPen);
  return createPen(level, pathColor(view, level), std::max(1, pixelSize / 25),
                   Qt::PenStyle(myPenStyle));
}

QBrush KxQMapRectPolyPattern::pathBrush(int, int, double)
{
  if (myFillMode == 1)
    return QBrush(pathColor(nullptr, 2), Qt::SolidPattern);
  return QBrush(Qt::NoBrush);
}

bool KxQMapRectPolyPattern::isFilled()
{
  return myFillMode == 1;
}

void KxQMapRectPolyPattern::addPattern(QPainterPath *path, const QPolygonF &polygon)
{
  path->addPolygon(polygon);
}

QList<QPainterPath> KxQMapRectPolyPattern::createPaths(const KxQDoubleRect &r)
{
  const double w = symbolsWidthOf(r);
  const double h = symbolsHeightOf(r);
  const QPointF c(r.minX + w / 2, r.minY + h / 2);
  QPolygonF poly = pattern(r);
  const QRectF b = poly.boundingRect();
  poly.translate(-b.center());
  const double gap = b.width() * 0.25;
  QPainterPath path;
  if (w >= h)
  {
    const int n = int((gap + w) / (b.width() + gap));
    poly.translate(b.width() * 0.5 + (int((w - b.width() * n - (n - 1) * gap) * 0.5) + r.minX),
                   c.y());
    addPattern(&path, poly);
    for (int i = 1; i < n; ++i)
    {
      poly.translate(b.width() + gap, 0);
      addPattern(&path, poly);
    }
  }
  else
  {
    const int n = int((gap + h) / (b.height() + gap));
    poly.translate(c.x(),
                   b.height() * 0.5 + (int((h - b.height() * n - (n - 1) * gap) * 0.5) + r.minY));
    addPattern(&path, poly);
    for (int i = 1; i < n; ++i)
    {
      poly.translate(0, b.height() + gap);
      addPattern(&path, poly);
    }
  }
  path.setFillRule(Qt::WindingFill);
  return {path};
}

// ---------------------------------------------------------------- patterns

namespace
{
double sideOf(const KxQDoubleRect &r)
{
  return std::min(symbolsWidthOf(r), symbolsHeightOf(r));
}
} // namespace

#define KXQ_PATTERN(Class, Shape)                                                                  \
  Class::Class(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId, \
               bool isFilled, bool init)                                                           \
      : KxQMapRectPolyPattern(subject, prefs, map, layerId, isFilled ? 1 : 0)                      \
  {                                                                                                \
    if (init)                                                                                      \
    {                                                                                              \
      connectSubject();                                                                            \
      KxQMapRect::handlePrefsChanged();                                                            \
    }                                                                                              \
  }                                                                                                \
  Class::~Class() = default;                                                                       \
  QString Class::shapeId()                                                                         \
  {                                                                                                \
    return isFilled() ? QStringLiteral("Fill" Shape) : QStringLiteral(Shape);                      \
  }                                                                                                \
  KxQMapCoordItem *Class::clone(KxQCoordDataSubject *subject)                                      \
  {                                                                                                \
    KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQRectData>(subject);                         \
    return finishClone(new Class(bound, myPrefs, nullptr, myLayerId, isFilled(), true), bound,     \
                       subject);                                                                   \
  }

KXQ_PATTERN(KxQMapRectCircle, "Circle")
KXQ_PATTERN(KxQMapRectCross, "Cross")
KXQ_PATTERN(KxQMapRectDiamond, "Diamond")
KXQ_PATTERN(KxQMapRectOctagon, "Octagon")
KXQ_PATTERN(KxQMapRectStar, "Star")
KXQ_PATTERN(KxQMapRectTriangle, "Triangle")

QPolygonF KxQMapRectCircle::pattern(const KxQDoubleRect &r)
{
  const double q = sideOf(r) * 7 * 0.125 * 0.5;
  return QPolygonF(QVector<QPointF>{QPointF(-q, -q), QPointF(q, q)});
}

void KxQMapRectCircle::addPattern(QPainterPath *path, const QPolygonF &polygon)
{
  path->addEllipse(polygon.boundingRect());
}

QPolygonF KxQMapRectCross::pattern(const KxQDoubleRect &r)
{
  const double a = sideOf(r) * 15 * 0.0625;
  const double s = a / 6;
  const double l = a / 2;
  return QPolygonF(QVector<QPointF>{QPointF(-s, -s), QPointF(-s, -l), QPointF(s, -l),
                                    QPointF(s, -s), QPointF(l, -s), QPointF(l, s), QPointF(s, s),
                                    QPointF(s, l), QPointF(-s, l), QPointF(-s, s), QPointF(-l, s),
                                    QPointF(-l, -s), QPointF(-s, -s)});
}

QPolygonF KxQMapRectDiamond::pattern(const KxQDoubleRect &r)
{
  const double c = sideOf(r) * 15 * 0.0625 * 0.5;
  return QPolygonF({QPointF(0, -c), QPointF(c, 0), QPointF(0, c), QPointF(-c, 0), QPointF(0, -c)});
}

QPolygonF KxQMapRectOctagon::pattern(const KxQDoubleRect &r)
{
  const double m = std::min(0.9 * symbolsHeightOf(r), 0.9 * symbolsWidthOf(r));
  const double q = m / (std::sqrt(2.0) + 1);
  const double k = q / std::sqrt(2.0);
  return QPolygonF(QVector<QPointF>{QPointF(k, 0), QPointF(k + q, 0), QPointF(2 * k + q, k),
                                    QPointF(2 * k + q, k + q), QPointF(k + q, 2 * k + q),
                                    QPointF(k, 2 * k + q), QPointF(0, k + q), QPointF(0, k),
                                    QPointF(k, 0)});
}

QPolygonF KxQMapRectStar::pattern(const KxQDoubleRect &r)
{
  const double s = sideOf(r) * 0.5;
  auto c = [](double degrees) { return std::cos(degrees * DEGREES); };
  auto n = [](double degrees) { return std::sin(degrees * DEGREES); };
  return QPolygonF(QVector<QPointF>{QPointF(s * c(90), s * n(90)), QPointF(s * c(54), -s * n(54)),
                                    QPointF(-s * c(18), s * n(18)), QPointF(s * c(18), s * n(18)),
                                    QPointF(-s * c(54), -s * n(54)),
                                    QPointF(s * c(90), s * n(90))});
}

QPolygonF KxQMapRectTriangle::pattern(const KxQDoubleRect &r)
{
  const int t = int(sideOf(r));
  const int e = t / 2;
  const double d = std::sqrt(double(t) * t - double(e) * e);
  const int hd = int(d) / 2;
  const int px = int(r.minX + symbolsWidthOf(r) / 2);
  const int py = int(r.minY + symbolsHeightOf(r) / 2);
  return QPolygonF(QVector<QPointF>{QPointF(px, py + hd), QPointF(px - e, py - hd),
                                    QPointF(px + e, py - hd), QPointF(px, py + hd)});
}

// ---------------------------------------------------------------- signs

#define KXQ_SIGN(Class, Shape)                                                                     \
  Class::Class(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId) \
      : KxQMapRectPainterPath(subject, prefs, map, layerId)                                        \
  {                                                                                                \
    connectSubject();                                                                              \
    KxQMapRect::handlePrefsChanged();                                                              \
  }                                                                                                \
  Class::~Class() = default;                                                                       \
  QString Class::shapeId()                                                                         \
  {                                                                                                \
    return QStringLiteral(Shape);                                                                  \
  }                                                                                                \
  KxQMapCoordItem *Class::clone(KxQCoordDataSubject *subject)                                      \
  {                                                                                                \
    KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQRectData>(subject);                         \
    return finishClone(new Class(bound, myPrefs, nullptr, myLayerId), bound, subject);             \
  }

KXQ_SIGN(KxQMapRectDoor, "Door")
KXQ_SIGN(KxQMapRectElevator, "Elevator")
KXQ_SIGN(KxQMapRectStairs, "Stairs")

bool KxQMapRectDoor::isPathVisible(int index, int pixelSize, double)
{
  return pixelSize >= 4 && (index == 0 || pixelSize >= 10);
}

QPen KxQMapRectDoor::createPathPen(KxQMapView *view, int level, int index, int, double)
{
  if (index == 0)
    return QPen(Qt::NoPen);
  return createPen(level, pathColor(view, level), 1, Qt::PenStyle(myPenStyle));
}

QBrush KxQMapRectDoor::pathBrush(int index, int, double)
{
  return index == 0 ? QBrush(pathColor(nullptr, 2), Qt::SolidPattern) : QBrush(Qt::NoBrush);
}

QList<QPainterPath> KxQMapRectDoor::createPaths(const KxQDoubleRect &r)
{
  const double w = symbolsWidthOf(r);
  const double h = symbolsHeightOf(r);
  const double g = h < 2 * w ? h * 0.125 : w * 0.25;
  const double j = h * 0.25;
  const double hx = r.minX + w * 0.125;
  const QPointF hinge(hx, r.maxY - j);
  QPainterPath jambs;
  jambs.addRect(QRectF(hx, r.minY, g, j));
  jambs.addRect(QRectF(hx, r.maxY - j, g, j));
  QPainterPath swing;
  for (double a = 30; a >= 4; a *= 0.75)
  {
    const QPointF end(hx + std::cos((90 - a) * DEGREES) * h / 2,
                      (r.maxY - j) - std::sin((90 - a) * DEGREES) * h / 2);
    const QPointF thick(std::cos(a * DEGREES) * g, std::sin(a * DEGREES) * g);
    const QPointF corner = end + thick;
    if (r.contains(end) && r.contains(corner))
    {
      jambs.addPolygon(QPolygonF(QVector<QPointF>{hinge, end, corner, hinge + thick, hinge}));
      const QRectF square(hinge.x() - h / 2, hinge.y() - h / 2, h, h);
      swing.arcMoveTo(square, 90);
      swing.arcTo(square, 90, -a);
      break;
    }
  }
  return {jambs, swing};
}

bool KxQMapRectElevator::isPathVisible(int index, int pixelSize, double)
{
  return pixelSize >= 6 && (index == 0 || pixelSize >= 16);
}

QPen KxQMapRectElevator::createPathPen(KxQMapView *view, int level, int index, int pixelSize,
                                       double)
{
  if (index != 0)
    return QPen(Qt::NoPen);
  return createPen(level, pathColor(view, level), std::max(1, pixelSize / 25),
                   Qt::PenStyle(myPenStyle));
}

QBrush KxQMapRectElevator::pathBrush(int index, int, double)
{
  return index != 0 ? QBrush(pathColor(nullptr, 2), Qt::SolidPattern) : QBrush(Qt::NoBrush);
}

QList<QPainterPath> KxQMapRectElevator::createPaths(const KxQDoubleRect &r)
{
  const double s = std::min(symbolsWidthOf(r), symbolsHeightOf(r));
  const double cx = r.minX + symbolsWidthOf(r) / 2;
  const double cy = r.minY + symbolsHeightOf(r) / 2;
  const double f = 2 * s / 3;
  const double d = cx - f / 2;
  const double m = f / 6;
  const double yl = cy + s / 4;
  const double yh = yl + 0.1875 * s;
  QPainterPath lines;
  auto stroke = [&lines](double x1, double y1, double x2, double y2)
  {
    lines.moveTo(x1, y1);
    lines.lineTo(x2, y2);
  };
  double x = d + f / 4;
  stroke(x, yl, x, yh);
  stroke(x, yh, x - m, yh - m);
  stroke(x, yh, x + m, yh - m);
  x = d + 3 * f / 4;
  stroke(x, yh, x, yl);
  stroke(x, yl, x - m, yl + m);
  stroke(x, yl, x + m, yl + m);
  const QRectF cabin(d, cy - s / 2 + s / 32, f, s / 8 + s / 2);
  lines.addRoundedRect(cabin, 50, 50, Qt::RelativeSize);

  QPainterPath heads;
  QPainterPath bodies;
  const double hh = cabin.height();
  const QPointF cc = cabin.center();
  for (int fx : {int(cc.x() - hh / 4), int(cc.x()), int(cc.x() + hh / 4)})
  {
    heads.addEllipse(QPointF(fx, cc.y() + hh / 4), hh / 16, hh / 16);
    const double legTop = cc.y() - hh / 8 - hh / 4;
    heads.addRect(QRectF(fx - hh / 16, legTop, hh / 24, hh / 2));
    heads.addRect(QRectF(fx + hh / 16 - hh / 24, legTop, hh / 24, hh / 2));
    bodies.addRect(QRectF(fx - 5 * hh / 48, cc.y() - hh / 8, 5 * hh / 24, hh / 4));
  }
  return {lines, heads, bodies};
}

bool KxQMapRectStairs::isPathVisible(int, int pixelSize, double)
{
  return pixelSize >= 4;
}

QPen KxQMapRectStairs::createPathPen(KxQMapView *view, int level, int, int pixelSize, double)
{
  return createPen(level, pathColor(view, level), std::max(1, pixelSize / 25),
                   Qt::PenStyle(myPenStyle));
}

QList<QPainterPath> KxQMapRectStairs::createPaths(const KxQDoubleRect &r)
{
  const double w = symbolsWidthOf(r);
  const double h = symbolsHeightOf(r);
  const double d = std::min(w, h) / 6;
  const double sx = r.minX + (w - 5 * d) / 2;
  const double sy = r.minY + (h - 4 * d) / 2;
  const double g = std::min(d, (sx - r.minX) / 2);
  QPainterPath path;
  path.moveTo(g > 1 ? sx - g : sx, sy);
  for (int step = 0; step < 5; ++step)
  {
    path.lineTo(sx + (step + 1) * d, sy + step * d);
    if (step < 4)
      path.lineTo(sx + (step + 1) * d, sy + (step + 1) * d);
  }
  if (g > 1)
    path.lineTo(sx + 5 * d + g, sy + 4 * d);
  return {path};
}
