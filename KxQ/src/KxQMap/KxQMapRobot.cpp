#include "KxQMap/KxQMapRobot.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQRobot/KxQRobotData.h"

#include <QPainter>
#include <QPalette>
#include <QtDebug>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
const char *const UNIT = "KxQMap/KxQMapRobot";

int toIntOrMin(double v)
{
  if (!std::isfinite(v) || v < double(INT_MIN) || v > double(INT_MAX))
    return INT_MIN;
  return int(v);
}

bool differs(double a, double b)
{
  return std::fabs(a - b) > 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
}
} // namespace

KxQMapRobot::KxQMapRobot(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                         int layerId)
    : KxQMapPose(subject, prefs, map, layerId, false), myBodyShape(1), myRobotWidth(500),
      myRobotLength(500), myRobotLengthFront(250), myRobotLengthRear(250), myLastPixmapScaleX(-1),
      myLastPixmapScaleY(-1), myOversizeCount(0), myHaloColor("#81efed"), myLabelRenderCount(0)
{
  myIsPerViewVisible = true;
  myIsNameShown = true;
  KxQRobotData *data = robotData();
  if (KXQ_ASSERT_TEXT(data != nullptr, "robotData != NULL", UNIT))
  {
    myRobotSubType = data->robotSubType();
    myRobotName = KxQEnv::getIt()->robotDisplayName(data->robotId());
    takeDimensions(1);
  }
  connectSubject();
  handlePrefsChanged();
}

KxQMapRobot::~KxQMapRobot() {}

KxQRobotData *KxQMapRobot::robotData()
{
  return qobject_cast<KxQRobotData *>(mySubject);
}

void KxQMapRobot::takeDimensions(int minimum)
{
  KxQRobotData *data = robotData();
  if (data == nullptr)
    return;
  const int width = data->robotWidth();
  const int length = data->robotLength();
  if (width < minimum || length < minimum)
    return;
  if (width != myRobotWidth || length != myRobotLength)
    myLastPixmapScaleX = myLastPixmapScaleY = -1;
  myRobotWidth = width;
  myRobotLength = length;
  myRobotLengthFront = data->robotLengthFront();
  myRobotLengthRear = data->robotLengthRear();
}

double KxQMapRobot::robotWidth()
{
  return myRobotWidth;
}

double KxQMapRobot::robotLength()
{
  return myRobotLength;
}

double KxQMapRobot::robotLengthFront()
{
  return myRobotLengthFront;
}

double KxQMapRobot::robotLengthRear()
{
  return myRobotLengthRear;
}

int KxQMapRobot::bodyShape()
{
  return myBodyShape;
}

QPointF KxQMapRobot::position()
{
  return QPointF(myX, myY);
}

double KxQMapRobot::minPixelSize()
{
  return double(myMinGlyphPixels);
}

void KxQMapRobot::setRobotWidth(double w)
{
  if (!KXQ_ASSERT_TEXT(w > 0, "w > 0", UNIT))
    return;
  addDirtyRect(myBoundingRect);
  myRobotWidth = w;
  calcBoundingRect();
}

void KxQMapRobot::setRobotLength(double len)
{
  if (!KXQ_ASSERT_TEXT(len > 0, "len > 0", UNIT))
    return;
  addDirtyRect(myBoundingRect);
  myRobotLength = len;
  calcBoundingRect();
}

void KxQMapRobot::setBodyShape(int shape)
{
  myBodyShape = shape;
}

// ---------------------------------------------------------------------------
// Subject
// ---------------------------------------------------------------------------

void KxQMapRobot::updateFromSubject()
{
  KxQMapPose::updateFromSubject();
  emit positionChanged();
}

void KxQMapRobot::updateLabel()
{
  if (robotData() == nullptr)
  {
    KxQMapPose::updateLabel();
    return;
  }
  if (myRobotName != myLabel)
  {
    myLabel = myRobotName;
    dropTextLayout();
  }
}

void KxQMapRobot::handleDataInitialized()
{
  if (mySubject == nullptr)
    return;
  disconnect(mySubject, SIGNAL(initialized()), this, SLOT(handleDataInitialized()));
  updateFromSubject();
  calcBoundingRect();
  connect(mySubject, SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()),
          Qt::UniqueConnection);
}

void KxQMapRobot::handleSubjectChanged()
{
  takeDimensions(1);
  KxQMapCoordItem::handleSubjectChanged();
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

void KxQMapRobot::calcBoundingRect()
{
  const double r = std::max(myRobotWidth / 2, std::max(myRobotLengthFront, myRobotLengthRear));
  myGlyphRect = KxQDoubleRect(myX - r - 1 - 4, myY - r - 1 - 4, myX + r + 1 + 4, myY + r + 1 + 4);
  myBoundingRect = myGlyphRect;
  const double oldWidth = labelWidth();
  const double oldHeight = labelHeight();
  computeBoundingRect();
  addLabelToBoundingRect();
  myBoundingRect.minX -= 100;
  myBoundingRect.maxX += 100;
  // The label is rendered again when its size changes; a move alone keeps
  // the pixmap.
  if (differs(oldWidth, labelWidth()) || differs(oldHeight, labelHeight()))
    myLastPixmapScaleX = myLastPixmapScaleY = -1;
}

void KxQMapRobot::computeBoundingRect()
{
  KxQMapPose::computeBoundingRect();
  if (robotData() == nullptr || myLabel.isEmpty())
    return;
  const double w = labelWidth();
  const double h = labelHeight();
  const double glyphW = myGlyphRect.maxX - myGlyphRect.minX + 1;
  const double glyphH = myGlyphRect.maxY - myGlyphRect.minY + 1;
  const double left = myX - w - glyphW * 0.25;
  const double bottom = myY - h - glyphH * 0.25;
  myLabelRect = KxQDoubleRect(left, bottom, left + w - 1, bottom + h - 1);
}

bool KxQMapRobot::intersects(const KxQDoubleRect &rect, KxQMapView *, bool)
{
  return myGlyphRect.intersects(rect);
}

bool KxQMapRobot::isHitWithinBounds()
{
  return false;
}

bool KxQMapRobot::isRaisedWhenActive()
{
  return false;
}

void KxQMapRobot::setVisible(bool isVisible)
{
  KxQMapCoordItem::setVisible(isVisible);
}

void KxQMapRobot::setEnabled(bool isEnabled, bool redraw)
{
  if (isEnabled == myIsEnabled)
    return;
  KxQMapPose::setEnabled(isEnabled, false);
  calcBoundingRect();
  addDirtyRect(myBoundingRect);
  if (redraw)
    update();
}

void KxQMapRobot::setMarked(bool isMarked, bool redraw)
{
  if (isMarked == myIsMarked)
    return;
  KxQMapPose::setMarked(isMarked, false);
  myLastPixmapScaleX = myLastPixmapScaleY = -1;
  calcBoundingRect();
  addDirtyRect(myBoundingRect);
  if (redraw)
    update();
}

// ---------------------------------------------------------------------------
// Tool tip and cloning
// ---------------------------------------------------------------------------

bool KxQMapRobot::hasToolTipText()
{
  return !myRobotName.isEmpty();
}

bool KxQMapRobot::isToolTipShown()
{
  return true;
}

QString KxQMapRobot::toolTipText()
{
  if (myToolTipCache.isEmpty())
    myToolTipCache =
        myRobotSubType.isEmpty() ? myRobotName : tr("%1\n(%2)").arg(myRobotName, myRobotSubType);
  return myToolTipCache;
}

KxQMapCoordItem *KxQMapRobot::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubject(subject);
  if (qobject_cast<KxQRobotData *>(bound) == nullptr)
  {
    if (subject != nullptr)
      qDebug("KxQMapRobot::clone() given subject was not robot data");
    dropClonedSubject(bound, subject);
    return nullptr;
  }
  return finishClone(new KxQMapRobot(bound, myPrefs, nullptr, myLayerId), bound, subject);
}

int KxQMapRobot::labelMargin()
{
  return 50;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void KxQMapRobot::paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                 int level)
{
  const QColor kept = color();
  if (myIsHighlighted)
    setColor(highlightColor(kept));
  draw(view, rect, painter, level);
  setColor(kept);
}

void KxQMapRobot::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level)
{
  if (mySubject == nullptr || !mySubject->isInitialized() || view == nullptr)
    return;
  setLabelBold(myIsMarked);
  const QPointF s = view->mapPointToScreen(QPointF(myX, myY));
  const double z = view->zoom();
  const int w = int(view->scaleByZoom(labelWidth()));
  const int h = int(view->scaleByZoom(labelHeight()));
  const QRect box(0, 0, w, h);
  const QPointF q(s.x() - (w + 1) - z * myRobotWidth * 0.25,
                  s.y() - (h + 1) - z * myRobotLength * 0.25);
  const bool antialias = (view->renderHint() & 0x40) == 0;
  if (antialias)
    painter->setRenderHint(QPainter::Antialiasing, true);
  KxQMapViewUserPrefs *viewPrefs = view->userPrefs(false);
  const bool showLabel = (viewPrefs == nullptr || viewPrefs->isShowRobotLabels()) &&
                         myIsNameShown && !myLabel.isEmpty();
  if (showLabel)
  {
    myLabelScreenRect = KxQDoubleRect(q.x(), q.y(), q.x() + w, q.y() + h);
    myIsLabelScreenRectUsed = true;
    QColor fill = view->palette().color(QPalette::Window);
    fill.setAlpha(myIsHighlighted ? 255 : 128);
    if (myIsMarked)
    {
      fill = myColor.darker(180);
      fill.setAlpha(myIsHighlighted ? 255 : 128);
      myHaloColor = fill;
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    drawScaledLabel(view, q, painter, level, false, true, fill, 50);
    painter->restore();
  }

  painter->save();
  QTransform body;
  body.translate(s.x(), s.y());
  body.rotate(view->rotation() + 90 - myHeading);
  painter->setWorldTransform(body);
  painter->setPen(Qt::NoPen);
  painter->setClipping(false);
  drawBody(view, rect, painter, level);
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->restore();

  if (showLabel)
  {
    if (differs(z * myRobotWidth, myLastPixmapScaleX) ||
        differs(z * myRobotLength, myLastPixmapScaleY))
    {
      myLastPixmapScaleX = z * myRobotWidth;
      myLastPixmapScaleY = z * myRobotLength;
      renderLabelPixmap(view, box, level);
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(
        QPoint(toIntOrMin(q.x()), toIntOrMin(q.y())), myLabelPixmap,
        QRect(myLabelPixmap.width() - (w + 1), myLabelPixmap.height() - (h + 1), w + 1, h + 1));
    painter->restore();
  }
  setLabelBold(false);
}

void KxQMapRobot::drawBody(KxQMapView *view, const KxQDoubleRect &, QPainter *painter, int level)
{
  const double z = view->zoom();
  const double b = z * myRobotWidth;
  const double d = z * myRobotLength;
  const double f = -z * myRobotLengthFront;
  painter->setBrush(QBrush(myColor, Qt::SolidPattern));
  if (myBodyShape == 0)
    painter->drawEllipse(QRect(int(-b / 2), int(f), int(b), int(d)));
  else if (myBodyShape == 1)
  {
    const QRectF r(int(-b / 2), int(f), b, d);
    if (d >= 10)
      painter->drawRoundedRect(r, 100, 50, Qt::RelativeSize);
    else
      painter->drawRect(r);
  }
  if (d >= myMinGlyphPixels)
  {
    painter->setPen(createPen(level == 1 ? 2 : level, mySecondaryColor,
                              d >= 2 * myMinGlyphPixels ? 2 : 1, Qt::SolidLine));
    painter->drawLine(QPoint(0, 0), QPoint(0, int(f)));
  }
}

void KxQMapRobot::drawHalo(KxQMapView *view, const KxQDoubleRect &, QPainter *painter)
{
  const double z = view->zoom();
  const double w = z * myRobotWidth * 1.2;
  const double l = z * myRobotLength * 1.2;
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(myHaloColor, Qt::SolidPattern));
  const QRectF r(-w / 2, -1.2 * z * myRobotLengthFront, w, l);
  if (l >= 10)
    painter->drawRoundedRect(r, 100, 50, Qt::RelativeSize);
  else
    painter->drawRect(r);
}

void KxQMapRobot::drawGlow(KxQMapView *view, const KxQDoubleRect &, QPainter *painter)
{
  const double z = view->zoom();
  const double b = z * myRobotWidth;
  double k = 1.5;
  if (b < myMinGlyphPixels)
    k = 3;
  else if (b < 100)
    k = myMinGlyphPixels / b * 1.5 + 1.5;
  QColor glow = myColor;
  glow.setAlphaF(0.2);
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(glow, Qt::SolidPattern));
  const double l = k * z * myRobotLength;
  const QRectF r(-k * b / 2, -k * z * myRobotLengthFront, k * b, l);
  if (l >= 10)
    painter->drawRoundedRect(r, 100, 50, Qt::RelativeSize);
  else
    painter->drawRect(r);
}

void KxQMapRobot::renderLabelPixmap(KxQMapView *view, const QRect &box, int level)
{
  ++myLabelRenderCount;
  const int W = std::max(1, box.width() + 1);
  const int H = std::max(1, box.height() + 1);
  if (W > myLabelPixmap.width() || H > myLabelPixmap.height())
  {
    myOversizeCount = 0;
    myLabelPixmap = QPixmap(W, H);
  }
  else if (myLabelPixmap.width() > 2 * W && myLabelPixmap.height() > 2 * H)
  {
    if (++myOversizeCount > 6)
    {
      myLabelPixmap = QPixmap(W, H);
      myOversizeCount = 0;
    }
  }
  else
    myOversizeCount = 0;
  myLabelPixmap.fill(Qt::transparent);
  QPainter p(&myLabelPixmap);
  p.setPen(myIsMarked ? QColor(Qt::white) : myColor.darker(225));
  drawScaledLabel(view, QPointF(myLabelPixmap.width() - W, myLabelPixmap.height() - H), &p, level,
                  false, false, QColor("#00000000"), 50);
}

void KxQMapRobot::drawShape(const QPointF &center, double width, int, QPainter *painter, int level,
                            int)
{
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(myColor, Qt::BrushStyle(myBrushStyle)));
  painter->drawEllipse(center, width / 2, width / 2);
  painter->setPen(createPen(level, mySecondaryColor, 2.0, Qt::SolidLine));
  painter->drawLine(center, QPointF(center.x(), center.y() + width / 2));
}
