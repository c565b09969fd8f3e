#include "KxQMap/KxQMapLineMeasure.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGeometry.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQUserPrefs.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapView.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace
{
const char *const UNIT = "KxQMap/KxQMapLineMeasure";
} // namespace

KxQMapLineMeasure::KxQMapLineMeasure(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                                     KxQMap *map, int layerId)
    : KxQMapLine(subject, prefs, map, layerId, false), myLength(0), myTextCenterX(0),
      myTextCenterY(0), myTextHeight(0), myTextWidth(0), myIsTextShown(false),
      myIsTextRectValid(false),
      myFont(prefs != nullptr ? prefs->font() : KxQMapItemUserPrefs::defaultFont()),
      myIsScalable(prefs != nullptr ? prefs->isScalable()
                                    : KxQMapItemUserPrefs::isScalableDefault()),
      myCoordDisplay(KxQ::coordDisplay())
{
  connectSubject();
  KxQMapLineMeasure::handlePrefsChanged();
  if (KxQUserPrefs *coordPrefs = KxQEnv::getIt()->coordDisplayPrefs())
    connect(coordPrefs, SIGNAL(prefsChanged()), this, SLOT(handleCoordDisplayPrefsChanged()));
}

KxQMapLineMeasure::~KxQMapLineMeasure() = default;

QString KxQMapLineMeasure::shapeId()
{
  return QStringLiteral("Measure");
}

bool KxQMapLineMeasure::isViewDependent()
{
  return true;
}

bool KxQMapLineMeasure::hasToolTipText()
{
  return !myText.isEmpty();
}

bool KxQMapLineMeasure::isToolTipShown()
{
  return true;
}

QString KxQMapLineMeasure::toolTipText()
{
  return myText;
}

QString KxQMapLineMeasure::text()
{
  return myText;
}

KxQMapCoordItem *KxQMapLineMeasure::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubjectOfKind<KxQLineData>(subject);
  return finishClone(new KxQMapLineMeasure(bound, myPrefs, nullptr, myLayerId), bound, subject);
}

void KxQMapLineMeasure::handlePrefsChanged()
{
  KxQMapLine::handlePrefsChanged();
  if (!KXQ_ASSERT_TEXT(myPrefs != nullptr, "userPrefs() != NULL", UNIT))
    return;
  if (myPrefs->font() != myFont || myPrefs->isScalable() != myIsScalable)
  {
    myFont = myPrefs->font();
    myIsScalable = myPrefs->isScalable();
    calcBoundingRect();
  }
}

void KxQMapLineMeasure::handleCoordDisplayPrefsChanged()
{
  if (KxQEnv::getIt()->isShuttingDown() || KxQ::coordDisplay() == myCoordDisplay)
    return;
  myCoordDisplay = KxQ::coordDisplay();
  updateFromSubject();
  calcBoundingRect();
  scheduleRedraw();
}

void KxQMapLineMeasure::updateFromSubject()
{
  KxQMapLine::updateFromSubject();
  auto *lineData = qobject_cast<KxQLineData *>(mySubject);
  if (!KXQ_ASSERT_TEXT(lineData != nullptr, "lineData != NULL", UNIT))
    return;
  myLength = int(KxQ::lineLength(lineData->startPoint(), lineData->endPoint()));
  myText = KxQ::toLengthText(myLength);
}

void KxQMapLineMeasure::calcBoundingRect()
{
  KxQMapLine::calcBoundingRect();
  myLineRect = myBoundingRect;
  const QFontMetrics metrics(myFont);
  myTextWidth = metrics.horizontalAdvance(myText);
  myTextHeight = metrics.height();
  myTextCenterX = int(myLine.x1() + (myLine.x2() - myLine.x1()) * 0.5);
  myTextCenterY = int(myLine.y1() + (myLine.y2() - myLine.y1()) * 0.5);
  if (myIsTextRectValid)
    myBoundingRect = myLineRect.united(myTextRect);
}

QRectF KxQMapLineMeasure::textBox(KxQMapView *view, int level, double *d, int *textHeight)
{
  const QPointF s = view->mapPointToScreen(QPointF(myTextCenterX, myTextCenterY));
  *d = view->zoom();
  *textHeight = myTextHeight;
  double w = 0;
  double h = 0;
  if (myIsScalable && level > 1)
  {
    w = myTextWidth * *d;
    h = myTextHeight * *d;
  }
  else if (!myIsScalable)
  {
    w = myTextWidth;
    h = myTextHeight;
    *d = 1;
  }
  else
  {
    QFont small = myFont;
    small.setPointSize(12);
    const QFontMetrics metrics(small);
    w = metrics.horizontalAdvance(myText);
    h = metrics.height();
    *textHeight = int(h);
    *d = 1;
  }
  return QRectF(QPointF(s.x() - w / 2, s.y() - h / 2), QPointF(s.x() + w / 2, s.y() + h));
}

void KxQMapLineMeasure::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                             int level)
{
  const bool isScaledText = myIsScalable && level > 1;
  const double reference = isScaledText ? myTextHeight : 400;
  myIsTextShown =
      (view != nullptr && int(view->scaleByZoom(reference)) >= 10) || level == 0 || level == 1;
  if (!myIsTextShown || view == nullptr)
  {
    KxQMapLine::draw(view, rect, painter, level);
    if (myIsTextRectValid)
      addDirtyRect(myBoundingRect);
    myIsTextRectValid = false;
    myBoundingRect = myLineRect;
    return;
  }
  painter->setPen(createPen(level, myColor, myLineWidth, Qt::PenStyle(myPenStyle)));
  painter->save();
  double d = 1;
  int textHeight = myTextHeight;
  const QRectF box = textBox(view, level, &d, &textHeight);
  QPointF a = view->mapPointToScreen(QPointF(myLine.p1()));
  QPointF b = view->mapPointToScreen(QPointF(myLine.p2()));
  const KxQDoubleRect screenBox(box.left(), box.top(), box.right(), box.bottom());
  QPoint gapStart = myLine.p1();
  QPoint gapEnd = myLine.p2();
  if (KxQ::clipLineToRect(a, b, screenBox) != KxQ::CLIP_OUTSIDE)
  {
    const QPointF ma = view->screenPointToMap(a);
    const QPointF mb = view->screenPointToMap(b);
    gapStart = QPoint(int(ma.x()), int(ma.y()));
    gapEnd = QPoint(int(mb.x()), int(mb.y()));
  }
  drawLineWithGap(painter, myLine.p1(), myLine.p2(), gapStart, gapEnd);

  painter->setWorldTransform(QTransform::fromScale(d, d));
  QFont font = myFont;
  if (level == 0 || level == 1)
    font.setPointSize(12);
  painter->setFont(font);
  painter->drawText(QPointF(int((box.left()) / d), int(box.top() / d + textHeight)), myText);
  painter->restore();
  myTextRect = view->screenRectToMap(screenBox);
  myIsTextRectValid = true;
  addDirtyRect(myBoundingRect);
  myBoundingRect = myLineRect.united(myTextRect);
}

void KxQMapLineMeasure::drawLineWithGap(QPainter *painter, const QPoint &start, const QPoint &end,
                                        const QPoint &gapStart, const QPoint &gapEnd)
{
  if ((start - gapStart).manhattanLength() > 1 || (end - gapEnd).manhattanLength() > 1)
  {
    painter->drawLine(start, gapStart);
    painter->drawLine(gapEnd, end);
  }
  else
    painter->drawLine(start, end);
}

KxQDoubleRect KxQMapLineMeasure::boundingRect(KxQMapView *view)
{
  const KxQDoubleRect r = myBoundingRect;
  const double reference = myIsScalable ? myTextHeight : 400;
  if (view == nullptr || int(view->scaleByZoom(reference)) <= 9)
    return r;
  double d = 1;
  int textHeight = myTextHeight;
  const QRectF box = textBox(view, myIsScalable ? 2 : 0, &d, &textHeight);
  return r.united(
      view->screenRectToMap(KxQDoubleRect(box.left(), box.top(), box.right(), box.bottom())));
}
