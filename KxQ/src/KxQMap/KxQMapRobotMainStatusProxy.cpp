#include "KxQMap/KxQMapRobotMainStatusProxy.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQMap/KxQMapView.h"
#include "KxQRobot/KxQMainStatus.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QtDebug>

namespace
{
const char *const UNIT = "src/KxQMap/KxQMapRobotMainStatusProxy";
} // namespace

KxQMapRobotMainStatusProxy::KxQMapRobotMainStatusProxy(KxQCoordDataSubject *robotData,
                                                       KxQMapCoordItem *prototype, KxQMap *map,
                                                       int layerId)
    : KxQMapItemProxy(robotData, nullptr, map, layerId, false)
{
  setRealItem(prototype);
}

KxQMapRobotMainStatusProxy::~KxQMapRobotMainStatusProxy() {}

bool KxQMapRobotMainStatusProxy::setRealItem(KxQMapCoordItem *item)
{
  KxQMapRobot *mapRobot = qobject_cast<KxQMapRobot *>(item);
  if (!KXQ_ASSERT_TEXT((mapRobot != nullptr) && (mapRobot->robotData() != nullptr),
                       "(mapRobot != NULL) && (mapRobot->robotData() != NULL)", UNIT))
    return false;
  if (!myMainStatus.isNull())
    disconnect(myMainStatus.data(), nullptr, this, nullptr);
  if (!myQueueData.isNull())
    disconnect(myQueueData.data(), nullptr, this, nullptr);
  myMainStatus.clear();
  myQueueData.clear();
  myToolTipText.clear();
  myInProgressSegmentId.clear();
  myRobotName.clear();
  if (!KxQMapItemProxy::setRealItem(item))
    return false;
  KxQRobotData *data = qobject_cast<KxQMapRobot *>(myRealItem) != nullptr
                           ? qobject_cast<KxQMapRobot *>(myRealItem)->robotData()
                           : nullptr;
  const int robotId = data != nullptr ? data->robotId() : 0;
  if (robotId == 0)
    return false;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (!KXQ_ASSERT_TEXT((toolkit != nullptr) && (toolkit->getMainStatus() != nullptr),
                       "(toolkit != NULL) && (toolkit->getMainStatus() != NULL)", UNIT))
  {
    qDebug() << "KxQMapRobotMainStatusProxy::setRealItem() error for robotId = " << robotId
             << "toolkit = " << (toolkit != nullptr ? "valid" : "NULL");
    return false;
  }
  myRobotName = KxQEnv::getIt()->robotDisplayName(robotId);
  myMainStatus = toolkit->getMainStatus();
  connect(myMainStatus.data(), SIGNAL(statusChanged()), this, SLOT(handleStatusChanged()));
  KxQQueueData *queue = nullptr;
  if (toolkit->isSubRobot())
  {
    const int queueId = toolkit->queueRobotId();
    KxQRobotToolkit *queueToolkit = queueId != 0 ? KxQRobotToolkit::getIt(queueId) : nullptr;
    if (queueToolkit != nullptr)
      queue = queueToolkit->getQueueData();
  }
  else
    queue = toolkit->getQueueData();
  if (queue != nullptr)
  {
    myQueueData = queue;
    connect(queue, SIGNAL(inProgressSegmentIdChanged()), this,
            SLOT(handleInProgressSegmentIdChanged()));
  }
  handleStatusChanged();
  handleInProgressSegmentIdChanged();
  return true;
}

void KxQMapRobotMainStatusProxy::handleStatusChanged()
{
  if (myMainStatus.isNull())
    return;
  if (!KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
  {
    qDebug() << "KxQMapRobotMainStatusProxy::handleStatusChanged()"
             << "null real item for" << myRobotName;
    return;
  }
  const int status = myMainStatus->status();
  // The status colour table is indexed by the status's major flag.
  myColor = KxQMainStatus::statusColor(KxQMainStatus::majorStatusFlag(status));
  mySecondaryColor = status == 8 ? QColor(Qt::white) : myRealItem->secondaryColor();
  myTertiaryColor = myRealItem->tertiaryColor();
}

void KxQMapRobotMainStatusProxy::handleInProgressSegmentIdChanged()
{
  if (!KXQ_ASSERT_TEXT(subject() != nullptr, "subject() != NULL", UNIT))
  {
    qDebug() << "KxQMapRobotMainStatusProxy::handleInProgressSegmentIdChanged()"
             << "null subject for" << myRobotName
             << "realItem =" << (myRealItem != nullptr ? "valid" : "NULL");
    return;
  }
  if (myQueueData.isNull())
    return;
  const QString id = myQueueData->inProgressSegmentId(myRobotName);
  if (id == myInProgressSegmentId)
    return;
  myInProgressSegmentId = id;
  KxQQueueDataJobSegment *segment = id.isEmpty() ? nullptr : myQueueData->findJobSegment(id);
  myToolTipText = segment != nullptr
                      ? tr("%1:\n  * %2 > %3 (%4)")
                            .arg(myRobotName, segment->jobId(), segment->id(), segment->goalName())
                      : QString();
}

void KxQMapRobotMainStatusProxy::handlePrefsChanged()
{
  if (!KXQ_ASSERT_TEXT(myRealItem != nullptr, "myRealItem != NULL", UNIT))
    return;
  myRealItem->handlePrefsChanged();
  handleStatusChanged();
}

bool KxQMapRobotMainStatusProxy::isDecoratedInView(KxQMapView *view, const KxQDoubleRect &,
                                                   QPainter *)
{
  return view != nullptr && view->viewType() == 1;
}

void KxQMapRobotMainStatusProxy::setColors(QColor, QColor, QColor) {}

void KxQMapRobotMainStatusProxy::paintWithState(KxQMapView *view, const KxQDoubleRect &rect,
                                                QPainter *painter, int level)
{
  paintInOwnColorsIfDecorated(view, rect, painter,
                              [&] { KxQMapItemProxy::paintWithState(view, rect, painter, level); });
}

void KxQMapRobotMainStatusProxy::paintOutlineWithState(KxQMapView *view, const KxQDoubleRect &rect,
                                                       QPainter *painter, int level)
{
  paintInOwnColorsIfDecorated(
      view, rect, painter,
      [&] { KxQMapItemProxy::paintOutlineWithState(view, rect, painter, level); });
}

bool KxQMapRobotMainStatusProxy::hasToolTipText()
{
  return true;
}

bool KxQMapRobotMainStatusProxy::isToolTipShown()
{
  return true;
}

QString KxQMapRobotMainStatusProxy::toolTipText(const QPointF &, KxQMapView *view)
{
  if (subject() != nullptr && !myQueueData.isNull() && view != nullptr &&
      isDecoratedInView(view, KxQDoubleRect(), nullptr) && !myToolTipText.isEmpty())
    return myToolTipText;
  return KxQMapItemProxy::toolTipText();
}

KxQMapCoordItem *KxQMapRobotMainStatusProxy::clone(KxQCoordDataSubject *subject)
{
  if (myRealItem == nullptr)
    return nullptr;
  if (subject != nullptr && qobject_cast<KxQRobotData *>(subject) == nullptr)
  {
    qDebug("KxQMapRobotMainStatusProxy::clone() given subject was not robot data");
    return nullptr;
  }
  return cloneProxy(subject,
                    [this](KxQCoordDataSubject *bound, KxQMapCoordItem *temporary)
                    {
                      auto *copy =
                          new KxQMapRobotMainStatusProxy(bound, temporary, nullptr, layerId());
                      copyStateTo(copy);
                      copy->connectSubject();
                      return copy;
                    });
}
