#ifndef KXQSHOWMESSAGEEVENT_H
#define KXQSHOWMESSAGEEVENT_H

#include "KxQCore/KxQCustomEvent.h"

#include <QDateTime>
#include <QString>

/// Asks a message manager, in its own thread, to show a message (id -1: the
/// message of the day). Null texts travel as empty ones.
class KxQShowMessageEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 2913
  };

  KxQShowMessageEvent(int id, const QString &title, const QString &message, const QDateTime &time,
                      int icon, const QString &button0, const QString &button1,
                      const QString &button2, int defaultButton, int escapeButton,
                      const QString &showAgainKey);
  ~KxQShowMessageEvent() override;

  int myId;
  QString myTitle;
  QString myMessage;
  /// Carried, not used when the box is made.
  QDateTime myTime;
  int myIcon;
  QString myButton0;
  QString myButton1;
  QString myButton2;
  int myDefaultButton;
  int myEscapeButton;
  QString myShowAgainKey;
};

#endif // KXQSHOWMESSAGEEVENT_H
