#include "KxQGui/KxQShowMessageEvent.h"

namespace
{
QString orEmpty(const QString &text)
{
  return text.isNull() ? QString("") : text;
}
} // namespace

KxQShowMessageEvent::KxQShowMessageEvent(int id, const QString &title, const QString &message,
                                         const QDateTime &time, int icon, const QString &button0,
                                         const QString &button1, const QString &button2,
                                         int defaultButton, int escapeButton,
                                         const QString &showAgainKey)
    : KxQCustomEvent(EVENT_TYPE), myId(id), myTitle(orEmpty(title)), myMessage(orEmpty(message)),
      myTime(time), myIcon(icon), myButton0(orEmpty(button0)), myButton1(orEmpty(button1)),
      myButton2(orEmpty(button2)), myDefaultButton(defaultButton), myEscapeButton(escapeButton),
      myShowAgainKey(orEmpty(showAgainKey))
{
}

KxQShowMessageEvent::~KxQShowMessageEvent() = default;
