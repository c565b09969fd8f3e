#include "KxQGui/KxQArrowKeys.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQSystemEventFunctorImpl.h"

#include <QWidget>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQGui/KxQArrowKeys";
} // namespace

KxQArrowKeys *KxQArrowKeys::getIt()
{
  static QPointer<KxQArrowKeys> ourArrowKeys;
  if (ourArrowKeys.isNull())
  {
    ourArrowKeys = new KxQArrowKeys();
    KxQEnv::getIt()->addRobotIdListener(ourArrowKeys.data());
  }
  return ourArrowKeys.data();
}

KxQArrowKeys::KxQArrowKeys() : myCurrentMode(NO_MODE), myRobotId(KxQ::NULL_ROBOT_ID) {}

KxQArrowKeys::~KxQArrowKeys()
{
  qDebug("KxQArrowKeys::~KxQArrowKeys()");
}

int KxQArrowKeys::robotId() const
{
  return myRobotId;
}

void KxQArrowKeys::setRobotId(int robotId)
{
  myRobotId = robotId;
}

int KxQArrowKeys::currentMode()
{
  return myCurrentMode;
}

void KxQArrowKeys::dropDestroyed()
{
  for (int i = myWidgets.size() - 1; i >= 0; --i)
  {
    if (myWidgets[i].isNull())
    {
      myWidgets.removeAt(i);
      myModes.removeAt(i);
    }
  }
}

int KxQArrowKeys::indexOf(int modeId)
{
  dropDestroyed();
  return myModes.indexOf(modeId);
}

QWidget *KxQArrowKeys::arrowKeyWidget(int modeId)
{
  const int index = indexOf(modeId);
  return index >= 0 ? myWidgets[index].data() : nullptr;
}

bool KxQArrowKeys::addArrowKeyWidget(int modeId, KxQSystemEventFunctorImpl *widget)
{
  QWidget *w = dynamic_cast<QWidget *>(widget);
  if (w == nullptr)
    return false;
  if (indexOf(modeId) >= 0)
  {
    qDebug("KxQArrowKeys::addArrowKeyWidget already added for %i", modeId);
    return false;
  }
  connect(w, SIGNAL(focusChanged(bool)), this, SLOT(handleFocusChanged(bool)));
  myModes.append(modeId);
  myWidgets.append(QPointer<QWidget>(w));
  return true;
}

bool KxQArrowKeys::removeArrowKeyWidget(int modeId)
{
  // Looked up without dropping: a destroyed widget's entry is reported.
  const int index = myModes.indexOf(modeId);
  if (index < 0)
  {
    qDebug("KxQArrowKeys::removeArrowKeyWidget failed %i", modeId);
    return false;
  }
  QWidget *w = myWidgets[index].data();
  myModes.removeAt(index);
  myWidgets.removeAt(index);
  if (!KXQ_ASSERT_TEXT(w != nullptr, "w != NULL", UNIT))
    return false;
  disconnect(w, nullptr, this, nullptr);
  return true;
}

void KxQArrowKeys::setCurrentMode(int modeId, bool isChangeFocus)
{
  if (modeId == myCurrentMode)
    return;
  if (modeId != NO_MODE)
  {
    QWidget *w = arrowKeyWidget(modeId);
    if (!KXQ_ASSERT_TEXT(w != nullptr, "w != NULL", UNIT))
      return;
    if (isChangeFocus && !w->hasFocus())
      w->setFocus(Qt::OtherFocusReason);
  }
  myCurrentMode = modeId;
  emit modeChanged(modeId);
}

void KxQArrowKeys::setCurrentMode(int modeId)
{
  setCurrentMode(modeId, true);
}

void KxQArrowKeys::handleFocusChanged(bool hasFocus)
{
  QWidget *w = qobject_cast<QWidget *>(sender());
  if (!KXQ_ASSERT_TEXT(w != nullptr, "w != NULL", UNIT))
    return;
  dropDestroyed();
  const int index = myWidgets.indexOf(QPointer<QWidget>(w));
  if (index < 0)
    return;
  const int mode = myModes[index];
  if (mode == myCurrentMode)
  {
    if (!hasFocus)
      setCurrentMode(NO_MODE, true);
  }
  else if (hasFocus)
    setCurrentMode(mode, true);
}
