#ifndef KXQDOWNLOADINFOEVENT_H
#define KXQDOWNLOADINFOEVENT_H

#include "KxQCore/KxQCustomEvent.h"

#include <QString>

/// A download notice for a robot's download status data, posted to an
/// object on the GUI thread, which passes it on there.
class KxQDownloadInfoEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 14832
  };

  KxQDownloadInfoEvent(int robotId, const QString &text, int infoType);
  ~KxQDownloadInfoEvent() override;

  int myRobotId;
  QString myText;
  int myInfoType;
};

#endif // KXQDOWNLOADINFOEVENT_H
