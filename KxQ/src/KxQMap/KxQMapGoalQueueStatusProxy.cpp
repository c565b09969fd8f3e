#include "KxQMap/KxQMapGoalQueueStatusProxy.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQHasRobotId.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapView.h"
#include "KxQMap/KxQMapViewUserPrefs.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"
#include "KxQRobot/KxQQueueGoalsStatus.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QtDebug>

namespace
{
const char *const UNIT = "src/KxQMap/KxQMapGoalQueueStatusProxy";
} // namespace

KxQMapGoalQueueStatusProxy::KxQMapGoalQueueStatusProxy(KxQCoordDataSubject *goalData,
                                                       KxQMapCoordItem *prototype, KxQMap *map,
                                                       int layerId)
    : KxQMapItemProxy(goalData, nullptr, map, layerId, false), myRobotId(0),
      myIsDecoratedNow(false), myIsStatusColors(false), myLastStatus(-1),
      myLastMarked(false), myStatusColors{Qt::green, Qt::green, Qt::green}
{
  setRealItem(prototype);
  if (goalData != nullptr)
  {
    connect(goalData, SIGNAL(subjectChanged()), this, SLOT(handleSubjectChanged()));
    handleSubjectChanged();
  }
}

KxQMapGoalQueueStatusProxy::~KxQMapGoalQueueStatusProxy() {}

bool KxQMapGoalQueueStatusProxy::isDecoratedInView(KxQMapView *view, const KxQDoubleRect &,
                                                   QPainter *)
{
  if (view == nullptr || view->viewType() != 1)
    return false;
  KxQHasRobotId *hasId = dynamic_cast<KxQHasRobotId *>(view);
  const int id = hasId != nullptr ? hasId->robotId() : 0;
  if (id != myRobotId)
  {
    myRobotId = id;
    myQueueStatusPtr.clear();
    if (KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id))
      myQueueStatusPtr = toolkit->getQueueGoalsStatus();
    handleSubjectChanged();
  }
  return !myQueueStatusPtr.isNull();
}

void KxQMapGoalQueueStatusProxy::handleSubjectChanged()
{
  KxQMapItemProxy::handleSubjectChanged();
  if (myQueueStatusPtr.isNull() || myRealItem == nullptr || subject() == nullptr)
  {
    myIsStatusColors = false;
    return;
  }
  const int status = myQueueStatusPtr->goalState(subject()->tag());
  KxQMapCoordItem *inner = realMapItem();
  const bool marked = inner != nullptr && inner->isMarked();
  if (status == myLastStatus && marked == myLastMarked)
    return;
  myIsStatusColors = (status == -1 || status == 4 || status == 5) ? marked : true;
  myLastStatus = status;
  myLastMarked = marked;
  switch (status)
  {
  case 1:
    myStatusColors[0] = Qt::darkCyan;
    myStatusColors[1] = Qt::cyan;
    myStatusColors[2] = Qt::darkCyan;
    break;
  case 2:
    myStatusColors[0] = Qt::cyan;
    myStatusColors[1] = Qt::darkCyan;
    myStatusColors[2] = QColor(Qt::cyan).darker(200);
    break;
  case 3:
    myStatusColors[0] = QColor("#ef8c2a");
    myStatusColors[1] = Qt::black;
    myStatusColors[2] = QColor("#ef8c2a");
    break;
  case 4:
    myStatusColors[0] = Qt::black;
    myStatusColors[1] = Qt::cyan;
    myStatusColors[2] = Qt::darkCyan;
    break;
  case 7:
    myStatusColors[0] = QColor("#ed1c24");
    myStatusColors[1] = Qt::black;
    myStatusColors[2] = QColor("#ed1c24");
    break;
  default:
    myStatusColors[0] = Qt::magenta;
    myStatusColors[1] = Qt::black;
    myStatusColors[2] = Qt::magenta;
    break;
  }
  update();
}

void KxQMapGoalQueueStatusProxy::setMarked(bool isMarked, bool redraw)
{
  if (!KXQ_ASSERT_TEXT(subject() != nullptr, "subject() != NULL", UNIT))
    return;
  KxQMapItemProxy::setMarked(isMarked, false);
  handleSubjectChanged();
  if (redraw)
    update();
}

void KxQMapGoalQueueStatusProxy::handlePrefsChanged()
{
  if (!KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
    return;
  myRealItem->handlePrefsChanged();
  handleSubjectChanged();
}

void KxQMapGoalQueueStatusProxy::paintWithState(KxQMapView *view, const KxQDoubleRect &rect,
                                                QPainter *painter, int level)
{
  const bool was = myIsDecoratedNow;
  myIsDecoratedNow = isDecoratedInView(view, rect, painter);
  KxQMapPose *pose = qobject_cast<KxQMapPose *>(realMapItem());
  if (!myIsDecoratedNow || myRealItem == nullptr)
    KxQMapItemProxy::paintWithState(view, rect, painter, level);
  else if (myIsStatusColors)
    paintInColors(myStatusColors[0], myStatusColors[1], myStatusColors[2],
                  [&] { KxQMapItemProxy::paintWithState(view, rect, painter, level); });
  else
  {
    const bool nameShown = pose != nullptr && pose->isNameShown();
    KxQMapViewUserPrefs *viewPrefs = view->userPrefs(false);
    if (pose != nullptr)
      pose->setNameShown(pose->isHighlighted() ||
                         (viewPrefs != nullptr && viewPrefs->isShowGoalNameOverride()));
    KxQMapItemProxy::paintWithState(view, rect, painter, level);
    if (pose != nullptr)
      pose->setNameShown(nameShown);
  }
  myIsDecoratedNow = was;
}

void KxQMapGoalQueueStatusProxy::paintOutlineWithState(KxQMapView *view, const KxQDoubleRect &rect,
                                                       QPainter *painter, int level)
{
  const bool was = myIsDecoratedNow;
  myIsDecoratedNow = isDecoratedInView(view, rect, painter);
  auto paint = [&] { KxQMapItemProxy::paintOutlineWithState(view, rect, painter, level); };
  if (myIsDecoratedNow)
    paintInColors(myColor, mySecondaryColor, myTertiaryColor, paint);
  else
    paint();
  myIsDecoratedNow = was;
}

bool KxQMapGoalQueueStatusProxy::hasToolTipText()
{
  return true;
}

bool KxQMapGoalQueueStatusProxy::isToolTipShown()
{
  return true;
}

QString KxQMapGoalQueueStatusProxy::toolTipText(const QPointF &, KxQMapView *view)
{
  if (view == nullptr || !isDecoratedInView(view, KxQDoubleRect(), nullptr))
    return KxQMapItemProxy::toolTipText();
  if (!KXQ_ASSERT_TEXT((subject() != nullptr) && (myQueueStatusPtr) &&
                           (myQueueStatusPtr->queueData() != nullptr),
                       "(subject() != NULL) && (myQueueStatusPtr) && "
                       "(myQueueStatusPtr->queueData() != NULL)",
                       UNIT))
    return KxQMapItemProxy::toolTipText();
  if (!myIsStatusColors)
    return KxQMapItemProxy::toolTipText();
  const QString goal = subject()->tag();
  KxQQueueData *queue = myQueueStatusPtr->queueData();
  QString ended, interrupted, running, pending;
  const QString lead = QStringLiteral("\n   ");
  for (const QString &id : myQueueStatusPtr->segmentIdsForGoal(goal))
  {
    KxQQueueDataJobSegment *segment = queue->findJobSegment(id);
    if (!KXQ_ASSERT_TEXT(segment != nullptr, "jobSegment != NULL", UNIT))
    {
      qDebug() << "KxQMapGoalQueueStatusProxy::toolTipText()"
               << "failed to find jobSegment for segmentID =" << id;
      continue;
    }
    const QString ids = segment->jobId() + " > " + segment->id();
    switch (segment->jobSegmentState())
    {
    case 1:
      pending += lead + "  " + ids;
      break;
    case 2:
      running += lead + "* " + ids + "  (" + segment->robotName() + ") ";
      break;
    case 3:
      interrupted += lead + "! " + ids;
      if (!segment->robotName().isEmpty())
        interrupted += "  (" + segment->robotName() + ") ";
      break;
    case 5:
    case 6:
    case 7:
      ended += lead + "x " + ids;
      break;
    default:
      break;
    }
  }
  if (ended.isEmpty() && interrupted.isEmpty() && running.isEmpty() && pending.isEmpty())
    return KxQMapItemProxy::toolTipText();
  return goal + ":" + ended + interrupted + running + pending;
}

KxQMapCoordItem *KxQMapGoalQueueStatusProxy::clone(KxQCoordDataSubject *subject)
{
  if (!KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
    return nullptr;
  if (subject != nullptr && qobject_cast<KxQGoalData *>(subject) == nullptr)
  {
    qDebug("KxQMapGoalQueueStatusProxy::clone() given subject was not goal data");
    return nullptr;
  }
  return cloneProxy(subject,
                    [this](KxQCoordDataSubject *bound, KxQMapCoordItem *real)
                    {
                      auto *copy = new KxQMapGoalQueueStatusProxy(bound, real, nullptr, layerId());
                      copyStateTo(copy);
                      copy->connectSubject();
                      return copy;
                    });
}
