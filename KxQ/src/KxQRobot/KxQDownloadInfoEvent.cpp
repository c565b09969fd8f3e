#include "KxQRobot/KxQDownloadInfoEvent.h"

KxQDownloadInfoEvent::KxQDownloadInfoEvent(int robotId, const QString &text, int infoType)
    : KxQCustomEvent(EVENT_TYPE), myRobotId(robotId), myText(text), myInfoType(infoType)
{
}

KxQDownloadInfoEvent::~KxQDownloadInfoEvent() = default;
