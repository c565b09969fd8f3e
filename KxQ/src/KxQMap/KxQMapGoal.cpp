#include "KxQMap/KxQMapGoal.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"

#include <QDebug>

namespace
{
const char *const UNIT = "KxQMap/KxQMapGoal";
} // namespace

KxQMapGoal::KxQMapGoal(KxQCoordDataSubject *subject, KxQMapPose *drawItem, KxQMap *map, int layerId)
    : KxQMapPose(subject, drawItem ? drawItem->prefs() : nullptr, map, layerId, false),
      myDrawItem(drawItem)
{
  KXQ_ASSERT(drawItem != NULL, UNIT);
  if (drawItem != nullptr)
    drawItem->setBoundsMirror(this);
  connectSubject();
  KxQMapPose::handlePrefsChanged();
}

KxQMapGoal::~KxQMapGoal()
{
  if (myDrawItem)
  {
    myDrawItem->setBoundsMirror(nullptr);
    myDrawItem->deleteLater();
  }
  myDrawItem = nullptr;
}

KxQGoalData *KxQMapGoal::goalData()
{
  return qobject_cast<KxQGoalData *>(mySubject);
}

void KxQMapGoal::paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                int level)
{
  if (KXQ_ASSERT(myDrawItem != NULL, UNIT))
    myDrawItem->paintWithState(view, rect, painter, level);
}

void KxQMapGoal::calcBoundingRect()
{
  if (!KXQ_ASSERT(myDrawItem != NULL, UNIT))
  {
    myBoundingRect = KxQDoubleRect();
    return;
  }
  myDrawItem->calcBoundingRect();
  myBoundingRect = myDrawItem->boundingRect();
}

KxQDoubleRect KxQMapGoal::boundingRect(KxQMapView *view)
{
  return myDrawItem ? myDrawItem->boundingRect(view) : myBoundingRect;
}

bool KxQMapGoal::intersects(const KxQDoubleRect &rect, KxQMapView *view, bool isComputed)
{
  return KXQ_ASSERT(myDrawItem != NULL, UNIT) && myDrawItem->intersects(rect, view, isComputed);
}

bool KxQMapGoal::isHitWithinBounds()
{
  return myDrawItem != nullptr && myDrawItem->isHitWithinBounds();
}

bool KxQMapGoal::isInside(const KxQDoubleRect &rect)
{
  return KXQ_ASSERT(myDrawItem != NULL, UNIT) && myDrawItem->isInside(rect);
}

void KxQMapGoal::setVisible(bool isVisible)
{
  KxQMapPose::setVisible(isVisible);
  if (KXQ_ASSERT_TEXT(myDrawItem != nullptr, "myDrawItem", UNIT))
    myDrawItem->setVisible(isVisible);
}

void KxQMapGoal::setSelected(bool isSelected, bool redraw)
{
  if (myDrawItem)
    myDrawItem->setSelected(isSelected, false);
  KxQMapPose::setSelected(isSelected, redraw);
}

void KxQMapGoal::setHighlighted(bool isHighlighted, bool redraw)
{
  KxQMapPose::setHighlighted(isHighlighted, redraw);
  if (KXQ_ASSERT_TEXT(myDrawItem != nullptr, "myDrawItem", UNIT))
    myDrawItem->setHighlighted(isHighlighted, false);
}

bool KxQMapGoal::hasToolTipText()
{
  return KXQ_ASSERT(myDrawItem != NULL, UNIT) && myDrawItem->hasToolTipText();
}

bool KxQMapGoal::isToolTipShown()
{
  return KXQ_ASSERT(myDrawItem != NULL, UNIT) && myDrawItem->isToolTipShown();
}

QString KxQMapGoal::toolTipText()
{
  return KXQ_ASSERT(myDrawItem != NULL, UNIT) ? myDrawItem->toolTipText() : QString();
}

void KxQMapGoal::setPrefs(KxQMapItemUserPrefs *prefs)
{
  KxQMapPose::setPrefs(prefs);
  if (KXQ_ASSERT_TEXT(myDrawItem != nullptr, "myDrawItem", UNIT))
    myDrawItem->setPrefs(prefs);
}

void KxQMapGoal::updateFromSubject()
{
  KxQMapPose::updateFromSubject();
  KXQ_ASSERT(myDrawItem != NULL, UNIT);
}

bool KxQMapGoal::isNameShown()
{
  return KXQ_ASSERT(myDrawItem != NULL, UNIT) && myDrawItem->isNameShown();
}

void KxQMapGoal::setNameShown(bool isShown)
{
  // The pose base sets this from its prefs before the draw item is stored.
  if (myDrawItem)
    myDrawItem->setNameShown(isShown);
}

bool KxQMapGoal::isLabelDrawn()
{
  return KXQ_ASSERT(myDrawItem != NULL, UNIT) && myDrawItem->isLabelDrawn();
}

QFont KxQMapGoal::labelFont()
{
  return myDrawItem ? myDrawItem->labelFont() : myLabelFont;
}

KxQMapCoordItem *KxQMapGoal::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *bound = cloneSubject(subject);
  auto *goal = qobject_cast<KxQGoalData *>(bound);
  if (bound != nullptr && goal == nullptr)
  {
    if (bound != subject)
      delete bound;
    qDebug("KxQMapGoal::clone() given subject was not goal data");
    return nullptr;
  }
  auto *drawCopy = myDrawItem ? qobject_cast<KxQMapPose *>(myDrawItem->clone(goal)) : nullptr;
  KXQ_ASSERT(drawCopy != NULL, UNIT);
  return finishClone(new KxQMapGoal(goal, drawCopy, nullptr, myLayerId), bound, subject);
}
