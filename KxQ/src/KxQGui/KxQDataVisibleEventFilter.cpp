#include "KxQGui/KxQDataVisibleEventFilter.h"

#include "KxQCore/KxQDataSubject.h"
#include "KxQCore/KxQGlobal.h"

#include <QEvent>

namespace
{
const char *UNIT = "KxQGui/KxQDataVisibleEventFilter";
} // namespace

KxQDataVisibleEventFilter::KxQDataVisibleEventFilter(QObject *parent, QObject *dataSubject,
                                                     const char *slot, bool isVisible)
    : QObject(parent), myIsVisible(isVisible)
{
  setObjectName(QStringLiteral("VisibleEventFilter"));
  setDataSubject(dataSubject, slot);
}

KxQDataVisibleEventFilter::~KxQDataVisibleEventFilter() = default;

void KxQDataVisibleEventFilter::disconnectDataSubject()
{
  if (myDataSubjectPtr != nullptr && parent() != nullptr)
    disconnect(myDataSubjectPtr, SIGNAL(subjectChanged()), parent(), nullptr);
}

void KxQDataVisibleEventFilter::setDataSubject(QObject *dataSubject, const char *slot)
{
  if (dataSubject == myDataSubjectPtr.data())
    return;
  disconnectDataSubject();
  myDataSubjectPtr = dataSubject;
  mySlot = QByteArray(slot != nullptr ? slot : "");
  if (myIsVisible)
    connectDataSubject();
}

void KxQDataVisibleEventFilter::connectDataSubject()
{
  if (!KXQ_ASSERT_TEXT(myDataSubjectPtr != nullptr, "myDataSubjectPtr", UNIT))
    return;
  if (!KXQ_ASSERT(parent() != NULL, UNIT))
    return;
  connect(myDataSubjectPtr, SIGNAL(subjectChanged()), parent(), mySlot.constData(),
          Qt::UniqueConnection);
  // The widget catches up with what changed while it was hidden.
  if (KxQDataSubject *subject = qobject_cast<KxQDataSubject *>(myDataSubjectPtr.data()))
    subject->postSubjectChanged();
}

bool KxQDataVisibleEventFilter::eventFilter(QObject *watched, QEvent *event)
{
  if (event == nullptr || parent() == nullptr || watched != parent())
    return false;
  if (event->type() == QEvent::Show)
  {
    myIsVisible = true;
    connectDataSubject();
  }
  else if (event->type() == QEvent::Hide)
  {
    myIsVisible = false;
    disconnectDataSubject();
  }
  return false;
}
