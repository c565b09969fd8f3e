// The pose glyph shapes: cart, dock target, the square glyphs, and the
// light, repeatable-label and text-label poses.
#include "KxQMap/KxQMapPoseCart.h"
#include "KxQMap/KxQMapPoseCircle.h"
#include "KxQMap/KxQMapPoseCross.h"
#include "KxQMap/KxQMapPoseDockTarget.h"
#include "KxQMap/KxQMapPoseHBars.h"
#include "KxQMap/KxQMapPoseLite.h"
#include "KxQMap/KxQMapPoseRepeatableLabel.h"
#include "KxQMap/KxQMapPoseT.h"
#include "KxQMap/KxQMapPoseTriangle.h"
#include "KxQMap/KxQMapPoseU.h"
#include "KxQMap/KxQMapPoseVBars.h"
#include "KxQMap/KxQMapPoseX.h"
#include "KxQMap/KxQMapTextLabel.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQDoubleRect.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapView.h"

#include <QPainter>
#include <QPolygonF>
#include <QtDebug>

namespace
{
const QTransform SHAPES_Y_FLIP(1, 0, 0, -1, 0, 0);

/// The integer square of side s about c.
QRect squareAbout(const QPointF &c, double s)
{
  return KxQDoubleRect(c.x() - s / 2, c.y() - s / 2, c.x() + s / 2, c.y() + s / 2).toRect();
}

QPointF centerOf(const QRect &r)
{
  return QPointF(r.left() + r.width() / 2.0, r.top() + r.height() / 2.0);
}

/// A closed rectangle outline of half width hw and half height hh.
QPolygonF box(double cx, double cy, double hw, double hh)
{
  return QPolygonF(QVector<QPointF>{QPointF(cx - hw, cy - hh), QPointF(cx + hw, cy - hh),
                                    QPointF(cx + hw, cy + hh), QPointF(cx - hw, cy + hh),
                                    QPointF(cx - hw, cy - hh)});
}

} // namespace

// A subject of another kind gives a clone without subject.
#define KXQ_GLYPH_CLONE(Class)                                                                     \
  KxQMapCoordItem *Class::clone(KxQCoordDataSubject *subject)                                      \
  {                                                                                                \
    KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQPoseData>(subject);                         \
    return finishClone(new Class(bound, myPrefs, nullptr, myLayerId), bound, subject);             \
  }

/// The accent colour follows the prefs' third colour.
#define KXQ_ACCENT_PREFS(Class)                                                                    \
  void Class::handlePrefsChanged()                                                                 \
  {                                                                                                \
    KxQMapPose::handlePrefsChanged();                                                              \
    if (myPrefs != nullptr)                                                                        \
      myAccentColor = myPrefs->color(KxQMapItemUserPrefs::TERTIARY_COLOR);                         \
  }

// ---------------------------------------------------------------- oriented glyphs

namespace
{
/// The glyph drawn upright in the pose's frame, turned with the view.
template <class Item>
void drawOriented(Item *item, KxQMapView *view, QPainter *painter, int level, double x, double y,
                  int size)
{
  const int hint = view != nullptr ? view->renderHint() : 0;
  if (view == nullptr || view->rotation() == 0)
  {
    const int pixels = view != nullptr ? int(view->scaleByZoom(size)) : size;
    item->drawOrientedGlyph(view, QPointF(x, y), size, pixels, painter, level, hint);
    return;
  }
  const QPointF s = view->mapPointToScreen(QPointF(x, y));
  QTransform world = QTransform::fromTranslate(s.x(), s.y());
  world.rotate(view->rotation());
  painter->save();
  painter->setWorldTransform(SHAPES_Y_FLIP * world);
  const double scaled = size * view->zoom();
  item->drawOrientedGlyph(view, QPointF(0, 0), scaled, int(scaled), painter, level, hint);
  painter->restore();
}

/// Rotation by the heading about (cx, cy).
QTransform headingAbout(double cx, double cy, double heading)
{
  QTransform m;
  m.translate(cx, cy);
  m.rotate(heading);
  m.translate(-cx, -cy);
  return m;
}
} // namespace

// What the cart and the dock target share: the name hidden until the prefs
// say otherwise, the accent colour, and the glyph drawn in the pose's frame.
#define KXQ_ORIENTED_GLYPH(Class, Shape)                                                           \
  Class::Class(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId) \
      : KxQMapPose(subject, prefs, map, layerId, false), myAccentColor(Qt::white)                  \
  {                                                                                                \
    KxQMapPose::setNameShown(false);                                                               \
    connectSubject();                                                                              \
    Class::handlePrefsChanged();                                                                   \
  }                                                                                                \
  Class::~Class() = default;                                                                       \
  QString Class::shapeId()                                                                         \
  {                                                                                                \
    return QStringLiteral(Shape);                                                                  \
  }                                                                                                \
  KXQ_GLYPH_CLONE(Class)                                                                           \
  KXQ_ACCENT_PREFS(Class)                                                                          \
  void Class::drawGlyph(KxQMapView *view, const KxQDoubleRect &, QPainter *painter, int level)     \
  {                                                                                                \
    drawOriented(this, view, painter, level, myX, myY, mySize);                                    \
  }

KXQ_ORIENTED_GLYPH(KxQMapPoseCart, "VantorCart")
KXQ_ORIENTED_GLYPH(KxQMapPoseDockTarget, "VantorDockTarget")

void KxQMapPoseCart::drawOrientedGlyph(KxQMapView *, const QPointF &center, double s, int pixelSize,
                                       QPainter *painter, int level, int)
{
  const QRect outer = squareAbout(center, s / 1.5 * 2);
  const QPointF c = centerOf(outer);
  const double cx = c.x();
  const double cy = c.y();
  const QTransform m = headingAbout(cx, cy, myHeading);
  painter->setPen(createPen(level, myColor, 1, Qt::SolidLine));
  painter->setBrush(createBrush(myColor, Qt::BrushStyle(myBrushStyle)));
  painter->drawPolygon(m.map(QPolygonF(QRectF(outer))));
  if (pixelSize <= glyphDetailPixels())
    return;
  const double e = s / 1.3 / 2;
  const double f = s / 8;
  const double g = s / 6 / 2;
  const double h = s / 0.9 / 2;
  const double i = s / 12 / 2;
  const double d = s / 4;
  const double j = s / 3.3 / 2;
  const QPolygonF wheels[4] = {m.map(box(cx + e - f, cy - h, g, i)),
                               m.map(box(cx + e - f, cy + h, g, i)),
                               m.map(box(cx - e, cy - h, g, i)), m.map(box(cx - e, cy + h, g, i))};
  const QPolygonF body = m.map(
      QPolygonF({QPointF(cx + e - f, cy - h), QPointF(cx + e, cy - h + f),
                 QPointF(cx + e, cy + h - f), QPointF(cx + e - f, cy + h), QPointF(cx - e, cy + h),
                 QPointF(cx - e, cy - h), QPointF(cx + e - f, cy - h)}));
  const QPolygonF chevron = m.map(QPolygonF(QVector<QPointF>{
      QPointF(cx + e - d, cy - j), QPointF(cx + e, cy), QPointF(cx + e - d, cy + j)}));
  QColor k = myAccentColor;
  k.setAlpha(64);
  const QPen dotted = createPen(level, k, 2, Qt::DotLine);
  painter->setPen(Qt::NoPen);
  painter->setBrush(createBrush(k, Qt::SolidPattern));
  for (const QPolygonF &wheel : wheels)
    painter->drawPolygon(wheel, Qt::OddEvenFill);
  painter->setPen(dotted);
  painter->setBrush(Qt::NoBrush);
  for (const QPolygonF &wheel : wheels)
    painter->drawPolyline(wheel);
  painter->setPen(Qt::NoPen);
  painter->setBrush(createBrush(k, Qt::SolidPattern));
  painter->drawPolygon(body, Qt::OddEvenFill);
  painter->setPen(dotted);
  painter->setBrush(Qt::NoBrush);
  painter->drawPolyline(body);
  painter->drawPolyline(chevron);
}

void KxQMapPoseDockTarget::drawHeading(KxQMapView *, const KxQDoubleRect &, QPainter *, int) {}

void KxQMapPoseDockTarget::drawOrientedGlyph(KxQMapView *, const QPointF &c, double s,
                                             int pixelSize, QPainter *painter, int level, int)
{
  const QRect bar =
      KxQDoubleRect(c.x() - s / 6, c.y() - s / 2, c.x() + s / 6, c.y() + s / 2).toRect();
  const double x0 = bar.left();
  const double y0 = bar.top();
  const double y1 = bar.top() + bar.height() - 1;
  const QPointF centre = centerOf(bar);
  const double cx = centre.x();
  const double cy = centre.y();
  const double e = s / 6;
  Q_UNUSED(x0);
  const QTransform m = headingAbout(cx, cy, myHeading);
  if (pixelSize > glyphDetailPixels())
  {
    const QPolygonF notched = m.map(
        QPolygonF(QVector<QPointF>{QPointF(cx + e, y0), QPointF(cx, cy), QPointF(cx + e, y1),
                                   QPointF(cx - e, y1), QPointF(cx - e, y0), QPointF(cx + e, y0)}));
    painter->setPen(Qt::NoPen);
    painter->setBrush(createBrush(myColor, Qt::SolidPattern));
    painter->drawPolygon(notched, Qt::OddEvenFill);
    painter->setPen(createPen(level, myAccentColor, 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(notched);
    return;
  }
  const QPolygonF plain = m.map(
      QPolygonF(QVector<QPointF>{QPointF(cx + e, y0), QPointF(cx + e, y1), QPointF(cx - e, y1),
                                 QPointF(cx - e, y0), QPointF(cx + e, y0)}));
  painter->setPen(createPen(level, myColor, 1, Qt::SolidLine));
  painter->setBrush(createBrush(myColor, Qt::BrushStyle(myBrushStyle)));
  painter->drawPolygon(plain);
}

// ---------------------------------------------------------------- square glyphs

namespace
{
/// What the square glyphs share: the square in the fill colour; true when
/// the marks are to be drawn.
bool drawSquare(QPainter *painter, const QRect &square, const QColor &fill, int brushStyle,
                int level, int pixelSize, int detailPixels)
{
  painter->setPen(KxQMapCoordItem::createPen(level, fill, 1, Qt::SolidLine));
  painter->setBrush(KxQMapCoordItem::createBrush(fill, Qt::BrushStyle(brushStyle)));
  painter->drawRect(square);
  return pixelSize > detailPixels;
}

void outline(QPainter *painter, const QRect &square, const QColor &color, int level)
{
  painter->setPen(KxQMapCoordItem::createPen(level, color, 1, Qt::SolidLine));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(square);
}

void solid(QPainter *painter, const QColor &color)
{
  painter->setPen(Qt::NoPen);
  painter->setBrush(KxQMapCoordItem::createBrush(color, Qt::SolidPattern));
}
} // namespace

#define KXQ_SQUARE_GLYPH(Class, Shape, HasAccent)                                                  \
  Class::Class(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map, int layerId) \
      : KxQMapPose(subject, prefs, map, layerId, false)                                            \
  {                                                                                                \
    initGlyph();                                                                                   \
  }                                                                                                \
  Class::~Class() = default;                                                                       \
  QString Class::shapeId()                                                                         \
  {                                                                                                \
    return QStringLiteral(Shape);                                                                  \
  }                                                                                                \
  KXQ_GLYPH_CLONE(Class)

// The glyphs without accent colour take the pose's own prefs handling.
#define initGlyph()                                                                                \
  do                                                                                               \
  {                                                                                                \
    connectSubject();                                                                              \
    handlePrefsChanged();                                                                          \
  } while (false)

KXQ_SQUARE_GLYPH(KxQMapPoseCross, "Cross", false)
KXQ_SQUARE_GLYPH(KxQMapPoseHBars, "HBars", false)
KXQ_SQUARE_GLYPH(KxQMapPoseT, "T", false)
KXQ_SQUARE_GLYPH(KxQMapPoseCircle, "Circle", false)
#undef initGlyph
#define initGlyph()                                                                                \
  do                                                                                               \
  {                                                                                                \
    myAccentColor = Qt::white;                                                                     \
    connectSubject();                                                                              \
    handlePrefsChanged();                                                                          \
  } while (false)
KXQ_SQUARE_GLYPH(KxQMapPoseTriangle, "Triangle", true)
KXQ_SQUARE_GLYPH(KxQMapPoseU, "U", true)
KXQ_SQUARE_GLYPH(KxQMapPoseVBars, "VBars", true)
KXQ_SQUARE_GLYPH(KxQMapPoseX, "X", true)
#undef initGlyph
KXQ_ACCENT_PREFS(KxQMapPoseTriangle)
KXQ_ACCENT_PREFS(KxQMapPoseU)
KXQ_ACCENT_PREFS(KxQMapPoseVBars)
KXQ_ACCENT_PREFS(KxQMapPoseX)

void KxQMapPoseCross::drawShape(const QPointF &center, double size, int pixelSize,
                                QPainter *painter, int level, int)
{
  const QRect q = squareAbout(center, size);
  const QColor fill = pixelSize > glyphDetailPixels() ? myTertiaryColor : myColor;
  if (!drawSquare(painter, q, fill, myBrushStyle, level, pixelSize, glyphDetailPixels()))
    return;
  const int w = q.width();
  const int h = q.height();
  const QPoint c = q.center();
  solid(painter, myColor);
  painter->drawRect(QRect(q.left(), c.y() - h / 3 / 2, w, h / 3));
  painter->drawRect(QRect(c.x() - w / 3 / 2, q.top(), w / 3, h));
  outline(painter, q, myTertiaryColor, level);
}

void KxQMapPoseHBars::drawShape(const QPointF &center, double size, int pixelSize,
                                QPainter *painter, int level, int)
{
  const QRect q = squareAbout(center, size);
  const QColor fill = pixelSize > glyphDetailPixels() ? myTertiaryColor : myColor;
  if (!drawSquare(painter, q, fill, myBrushStyle, level, pixelSize, glyphDetailPixels()))
    return;
  const int w = q.width();
  const int h = q.height();
  solid(painter, myColor);
  painter->drawRect(QRect(q.left(), q.top(), w, h / 3));
  painter->drawRect(QRect(q.left(), q.bottom() - h / 3 + 1, w, h / 3));
  outline(painter, q, myTertiaryColor, level);
}

void KxQMapPoseT::drawShape(const QPointF &center, double size, int pixelSize, QPainter *painter,
                            int level, int)
{
  const QRect q = squareAbout(center, size);
  const QColor fill = pixelSize > glyphDetailPixels() ? myTertiaryColor : myColor;
  if (!drawSquare(painter, q, fill, myBrushStyle, level, pixelSize, glyphDetailPixels()))
    return;
  const int w = q.width();
  const int h = q.height();
  solid(painter, myColor);
  painter->drawRect(QRect(q.left(), q.bottom() - h / 3 + 1, w, h / 3));
  painter->drawRect(QRect(q.center().x() - w / 3 / 2, q.top(), w / 3, h));
  outline(painter, q, myTertiaryColor, level);
}

void KxQMapPoseTriangle::drawShape(const QPointF &center, double size, int pixelSize,
                                   QPainter *painter, int level, int)
{
  const QRect q = squareAbout(center, size);
  const QColor fill = pixelSize > glyphDetailPixels() ? myTertiaryColor : myColor;
  if (!drawSquare(painter, q, fill, myBrushStyle, level, pixelSize, glyphDetailPixels()))
    return;
  solid(painter, myColor);
  painter->drawPolygon(QPolygon(QVector<QPoint>{QPoint(q.right(), q.top()),
                                                QPoint(q.left() + q.width() / 2, q.bottom()),
                                                QPoint(q.left(), q.top())}));
  outline(painter, q, myAccentColor, level);
}

void KxQMapPoseU::drawShape(const QPointF &center, double size, int pixelSize, QPainter *painter,
                            int level, int)
{
  const QRect q = squareAbout(center, size);
  const QColor fill = pixelSize > glyphDetailPixels() ? myTertiaryColor : myColor;
  if (!drawSquare(painter, q, fill, myBrushStyle, level, pixelSize, glyphDetailPixels()))
    return;
  const int w = q.width();
  const int h = q.height();
  solid(painter, myColor);
  painter->drawRect(QRect(q.left(), q.top(), w / 3, h));
  painter->drawRect(QRect(q.right() - w / 3 + 1, q.top(), w / 3, h));
  painter->drawRect(QRect(q.left(), q.top(), w, h / 3));
  outline(painter, q, myAccentColor, level);
}

void KxQMapPoseVBars::drawShape(const QPointF &center, double size, int pixelSize,
                                QPainter *painter, int level, int)
{
  const QRect q = squareAbout(center, size);
  const QColor fill = pixelSize > glyphDetailPixels() ? myTertiaryColor : myColor;
  if (!drawSquare(painter, q, fill, myBrushStyle, level, pixelSize, glyphDetailPixels()))
    return;
  const int w = q.width();
  const int h = q.height();
  solid(painter, myColor);
  painter->drawRect(QRect(q.left(), q.top(), w / 3, h));
  painter->drawRect(QRect(q.right() - w / 3 + 1, q.top(), w / 3, h));
  outline(painter, q, myAccentColor, level);
}

int KxQMapPoseX::glyphDetailPixels()
{
  return 5;
}

int KxQMapPoseX::boldPixelSize()
{
  return 12;
}

void KxQMapPoseX::drawShape(const QPointF &center, double size, int pixelSize, QPainter *painter,
                            int level, int)
{
  const QRect q = squareAbout(center, size);
  const QColor fill = pixelSize > glyphDetailPixels() ? myColor : myAccentColor;
  if (!drawSquare(painter, q, fill, myBrushStyle, level, pixelSize, glyphDetailPixels()))
    return;
  KxQPoseData *pose = poseData();
  const int width = pixelSize > boldPixelSize() && pose != nullptr && !pose->hasHeading() ? 2 : 1;
  painter->setPen(createPen(level, myAccentColor, width, Qt::SolidLine));
  painter->setBrush(Qt::NoBrush);
  painter->drawLine(q.left(), q.bottom(), q.right(), q.top());
  painter->drawLine(q.left(), q.top(), q.right(), q.bottom());
}

int KxQMapPoseCircle::glyphDetailPixels()
{
  return 5;
}

QColor KxQMapPoseCircle::circleColor()
{
  return myTertiaryColor;
}

void KxQMapPoseCircle::drawShape(const QPointF &center, double size, int pixelSize,
                                 QPainter *painter, int level, int renderHint)
{
  const QRect q = squareAbout(center, size);
  const QColor fill = pixelSize > glyphDetailPixels() ? myColor : circleColor();
  if (!drawSquare(painter, q, fill, myBrushStyle, level, pixelSize, glyphDetailPixels()))
    return;
  if ((renderHint & 0x40) == 0)
    painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(createPen(level, circleColor(), 1, Qt::SolidLine));
  painter->setBrush(Qt::NoBrush);
  painter->drawEllipse(q);
  const int inset = int(size * 0.25);
  painter->setBrush(createBrush(circleColor(), Qt::SolidPattern));
  painter->drawEllipse(q.adjusted(inset, inset, -inset, -inset));
  painter->setRenderHint(QPainter::Antialiasing, false);
}

// ---------------------------------------------------------------- light pose

KxQMapPoseLite::KxQMapPoseLite(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                               KxQMap *map, int layerId, bool isLazySubjectUpdate)
    : KxQMapPose(subject, prefs, map, layerId, isLazySubjectUpdate)
{
}

KxQMapPoseLite::~KxQMapPoseLite() = default;

bool KxQMapPoseLite::isRaisedWhenActive()
{
  return false;
}

QString KxQMapPoseLite::shapeId()
{
  return QStringLiteral("Lite");
}

bool KxQMapPoseLite::hasToolTipText()
{
  return true;
}

bool KxQMapPoseLite::isToolTipShown()
{
  return true;
}

KxQMapCoordItem *KxQMapPoseLite::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQPoseData>(subject);
  if (bound == nullptr && subject != nullptr)
  {
    qDebug("KxQMapPose::clone() given subject was not pose data");
    return nullptr;
  }
  return finishClone(new KxQMapPoseLite(bound, myPrefs, nullptr, myLayerId, myIsLazySubjectUpdate),
                     bound, subject);
}

bool KxQMapPoseLite::isNameShown()
{
  return false;
}

void KxQMapPoseLite::setNameShown(bool isShown)
{
  if (isShown)
    qDebug("KxQMapPoseLite::setNameVisible() isVisible not supported");
}

bool KxQMapPoseLite::isLabelDrawn()
{
  return false;
}

void KxQMapPoseLite::drawLabel(KxQMapView *, const KxQDoubleRect &, QPainter *, int) {}

// ---------------------------------------------------------------- labels

KxQMapPoseRepeatableLabel::KxQMapPoseRepeatableLabel(KxQCoordDataSubject *subject,
                                                     KxQMapItemUserPrefs *prefs, KxQMap *map,
                                                     int layerId, bool isLazySubjectUpdate)
    : KxQMapPose(subject, prefs, map, layerId, isLazySubjectUpdate)
{
  updateLabel();
}

KxQMapPoseRepeatableLabel::~KxQMapPoseRepeatableLabel() = default;

QString KxQMapPoseRepeatableLabel::shapeId()
{
  return QStringLiteral("RepeatableLabel");
}

QString KxQMapPoseRepeatableLabel::toolTipText()
{
  return mySubject != nullptr ? mySubject->description() : QString();
}

KxQMapCoordItem *KxQMapPoseRepeatableLabel::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQPoseData>(subject);
  if (bound == nullptr && subject != nullptr)
  {
    qDebug("KxQMapPose::clone() given subject was not pose data");
    return nullptr;
  }
  return finishClone(
      new KxQMapPoseRepeatableLabel(bound, myPrefs, nullptr, myLayerId, myIsLazySubjectUpdate),
      bound, subject);
}

void KxQMapPoseRepeatableLabel::drawGlyph(KxQMapView *, const KxQDoubleRect &, QPainter *, int) {}

void KxQMapPoseRepeatableLabel::updateLabel()
{
  if (mySubject == nullptr)
    return;
  const QString text = mySubject->description();
  if (text != myLabel)
  {
    myLabel = text;
    dropTextLayout();
  }
}

KxQMapTextLabel::KxQMapTextLabel(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                 KxQMap *map, int layerId)
    : KxQMapPose(subject, prefs, map, layerId, false)
{
  myMinLabelPixels = 0;
  mySize = 1;
}

KxQMapTextLabel::~KxQMapTextLabel() = default;

void KxQMapTextLabel::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                           int level)
{
  if (mySubject && !mySubject->isDataCurrent())
    return;
  drawLabel(view, rect, painter, level);
}

QString KxQMapTextLabel::shapeId()
{
  return QStringLiteral("Label");
}

KXQ_GLYPH_CLONE(KxQMapTextLabel)

void KxQMapTextLabel::handlePrefsChanged()
{
  KxQMapPose::handlePrefsChanged();
  myMinLabelPixels = 0;
  mySize = 1;
}
