#include "KxQRobot/KxQPayloadData.h"

#include "KxQCore/KxQGlobal.h"

#include <QCoreApplication>

namespace
{
const char *UNIT = "KxQRobot/KxQPayloadData";
}

KxQPayloadCountsUpdateEvent::KxQPayloadCountsUpdateEvent(int detected, int configured, int maximum)
    : KxQCustomEvent(EVENT_TYPE), myDetected(detected), myConfigured(configured), myMaximum(maximum)
{
}

KxQPayloadData::KxQPayloadData(int robotId, QObject *producer)
    : KxQDataSubject(nullptr, "Payload Data"), myRobotId(robotId), myDetected(0), myConfigured(0),
      myMaximum(0)
{
  setProducer(producer);
  setWaitForInitialized(true);
}

KxQPayloadData::~KxQPayloadData() = default;

int KxQPayloadData::robotId() const
{
  return myRobotId;
}

int KxQPayloadData::detectedPayloadCount() const
{
  return myDetected;
}

int KxQPayloadData::configuredPayloadCount() const
{
  return myConfigured;
}

int KxQPayloadData::maximumPayloadCount() const
{
  return myMaximum;
}

void KxQPayloadData::postCounts(int detected, int configured, int maximum)
{
  QCoreApplication::postEvent(this, new KxQPayloadCountsUpdateEvent(detected, configured, maximum));
}

void KxQPayloadData::setCounts(int detected, int configured, int maximum)
{
  bool isChanged = false;
  if (detected != myDetected)
  {
    myDetected = detected;
    isChanged = true;
    emit detectedPayloadCountChanged();
  }
  if (configured != myConfigured)
  {
    myConfigured = configured;
    isChanged = true;
    emit configuredPayloadCountChanged();
  }
  if (maximum != myMaximum)
  {
    myMaximum = maximum;
    isChanged = true;
    emit maximumPayloadCountChanged();
  }
  if (isChanged)
    postSubjectChanged();
}

void KxQPayloadData::clearProducer()
{
  KxQDataSubject::clearProducer();
  myDetected = 0;
  myConfigured = 0;
  myMaximum = 0;
}

void KxQPayloadData::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return;
  if (int(event->type()) == KxQPayloadCountsUpdateEvent::EVENT_TYPE)
  {
    const KxQPayloadCountsUpdateEvent *update = static_cast<KxQPayloadCountsUpdateEvent *>(event);
    setCounts(update->myDetected, update->myConfigured, update->myMaximum);
    return;
  }
  KxQDataSubject::customEvent(event);
}
