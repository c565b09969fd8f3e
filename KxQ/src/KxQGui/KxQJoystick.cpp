#include "KxQGui/KxQJoystick.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQJoystickUserPrefs.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include "devices/KxJoystickDevice.h"

#include <QApplication>
#include <QTimer>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQGui/KxQJoystick";
QPointer<KxQJoystick> ourOwnJoystick;
QPointer<KxQJoystick> ourTestJoystick;
} // namespace

KxQJoystick *KxQJoystick::getIt()
{
  if (!ourTestJoystick.isNull())
    return ourTestJoystick.data();
  if (ourOwnJoystick.isNull())
  {
    ourOwnJoystick = new KxQJoystick(true);
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), SIGNAL(destroyed()), ourOwnJoystick.data(),
              SLOT(deleteLater()));
  }
  return ourOwnJoystick.data();
}

void KxQJoystick::setIt(KxQJoystick *joystick)
{
  ourTestJoystick = joystick;
}

KxQJoystick::KxQJoystick(bool isFollowingCurrentRobot, KxJoystickSource *source)
    : myDevice(new KxJoystickDevice(true, false, source)), myIsConnected(false), myTimer(nullptr),
      myCurrentIndex(-1), myHasDriven(false), myIsStopped(false), myRobotId(KxQ::NULL_ROBOT_ID)
{
  myIsConnected = myDevice->init();
  myTimer = new QTimer(this);
  myTimer->setObjectName(QStringLiteral("JoystickTimer"));
  qDebug("KxQJoystick::ctor() created QTimer: name = JoystickTimer, id = %i", myTimer->timerId());
  connect(myTimer, SIGNAL(timeout()), this, SLOT(handleJoystick()));
  myTimer->setSingleShot(false);
  myTimer->start(CONNECTED_INTERVAL);
  if (isFollowingCurrentRobot)
    KxQEnv::getIt()->addRobotIdListener(this);
}

KxQJoystick::~KxQJoystick()
{
  qDebug("KxQJoystick::~KxQJoystick()");
  if (myTimer != nullptr)
  {
    qDebug("KxQJoystick::dtor() timer %s, id = %i", myTimer->objectName().toUtf8().constData(),
           myTimer->timerId());
    myTimer->stop();
  }
  qDeleteAll(myModes);
  myModes.clear();
  delete myDevice;
}

int KxQJoystick::robotId() const
{
  return myRobotId;
}

void KxQJoystick::setRobotId(int robotId)
{
  myRobotId = robotId;
  KxQRobotToolkit *toolkit =
      robotId != KxQ::NULL_ROBOT_ID ? KxQRobotToolkit::getIt(robotId) : nullptr;
  myCommander = toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
}

KxQJoystickUserPrefs *KxQJoystick::getUserPrefs(bool isReadingState)
{
  if (myPrefs.isNull())
    myPrefs = new KxQJoystickUserPrefs(isReadingState, this);
  return myPrefs.data();
}

bool KxQJoystick::isConnected()
{
  return myIsConnected;
}

int KxQJoystick::currentModeId()
{
  return myCurrentIndex >= 0 && myCurrentIndex < myModes.size() ? myModes[myCurrentIndex]->modeId()
                                                                : int(NULL_MODE_ID);
}

QList<int> KxQJoystick::modeIds()
{
  QList<int> ids;
  for (KxQModalJoystick *mode : myModes)
    ids.append(mode->modeId());
  return ids;
}

int KxQJoystick::indexOfMode(int modeId) const
{
  if (modeId == NULL_MODE_ID)
    return -1;
  for (int i = 0; i < myModes.size(); ++i)
    if (myModes[i]->modeId() == modeId)
      return i;
  return -1;
}

KxQModalJoystick *KxQJoystick::findMode(int modeId)
{
  const int index = indexOfMode(modeId);
  return index >= 0 ? myModes[index] : nullptr;
}

void KxQJoystick::addMode(KxQModalJoystick *mode)
{
  if (!KXQ_ASSERT_TEXT(mode != nullptr, "joystick != NULL", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(mode->modeId() != NULL_MODE_ID, "joystick->modeId() != NULL_MODE_ID", UNIT))
    return;
  myModes.append(mode);
}

bool KxQJoystick::removeMode(int modeId, bool isDeleting)
{
  KxQModalJoystick *mode = findMode(modeId);
  if (mode == nullptr)
    return false;
  const int index = myModes.indexOf(mode);
  if (!KXQ_ASSERT_TEXT(index >= 0, "index >= 0", UNIT))
    return false;
  KxQModalJoystick *current =
      myCurrentIndex >= 0 && myCurrentIndex < myModes.size() ? myModes[myCurrentIndex] : nullptr;
  myModes.removeAll(mode);
  if (current == mode)
    myCurrentIndex = -1;
  else if (current != nullptr)
    myCurrentIndex = myModes.indexOf(current);
  if (isDeleting)
    delete mode;
  return true;
}

void KxQJoystick::removeAllModes(bool isDeleting)
{
  if (isDeleting)
    qDeleteAll(myModes);
  myModes.clear();
  myCurrentIndex = -1;
  myHasDriven = false;
  myIsStopped = false;
  emit modeChanged(NULL_MODE_ID);
}

void KxQJoystick::setCurrentMode(int modeId)
{
  const int index = indexOfMode(modeId);
  if (index == myCurrentIndex)
    return;
  if (myCurrentIndex >= 0 && myCurrentIndex < myModes.size())
  {
    myModes[myCurrentIndex]->doLeave(myDevice, myCommander.data());
    if (index >= 0)
      myModes[index]->doEnter(myDevice, myCommander.data());
  }
  myCurrentIndex = index;
  myHasDriven = false;
  myIsStopped = false;
  emit modeChanged(index >= 0 ? modeId : int(NULL_MODE_ID));
}

void KxQJoystick::handleJoystick()
{
  // The joystick acts only while the application is in front.
  if (QApplication::activeWindow() == nullptr)
    return;
  if (!myIsConnected)
  {
    myTimer->setInterval(SEARCH_INTERVAL);
    if (myDevice->init())
    {
      myIsConnected = true;
      myTimer->setInterval(CONNECTED_INTERVAL);
      emit connectionChanged(true);
    }
  }
  myDevice->update();
  if (!myDevice->isAvailable())
  {
    if (myIsConnected)
    {
      myIsConnected = false;
      myTimer->setInterval(SEARCH_INTERVAL);
      emit connectionChanged(false);
    }
    return;
  }

  const int count = myModes.size();
  int n = myCurrentIndex;
  KxQModalJoystick *p = n >= 0 && n < count ? myModes[n] : nullptr;
  KxQModalJoystick *q = nullptr;
  const bool isPrevious = myDevice->getButton(6);
  const bool isNext = !isPrevious && myDevice->getButton(5);
  for (int tries = 0; tries < count && q == nullptr; ++tries)
  {
    if (isPrevious)
    {
      if (p != nullptr && !p->canLeave(true))
        q = p;
      else
        n = (count <= 2 || n <= 0) ? 0 : n - 1;
    }
    else if (isNext)
    {
      if (p != nullptr && !p->canLeave(false))
        q = p;
      if (count == 1)
        n = 0;
      else if (count == 2)
        n = 1;
      else if (n < count - 1)
        n = n + 1;
      else
        n = count - 1;
    }
    if (q == nullptr && n >= 0 && n < count)
    {
      if (myModes[n]->isActiveForRobot(myRobotId))
        q = myModes[n];
      else
        qDebug("%sJoystick mode %i is not active", KxQ::robotName(myRobotId), myModes[n]->modeId());
    }
  }
  if (n != myCurrentIndex)
  {
    if (q == nullptr)
    {
      setCurrentMode(NULL_MODE_ID);
      return;
    }
    setCurrentMode(q->modeId());
  }
  // A current mode that does not serve the robot gets no calls.
  if (q == nullptr || myCurrentIndex < 0 || myCurrentIndex >= myModes.size())
    return;
  KxQModalJoystick *mode = myModes[myCurrentIndex];
  bool isAnyDown = false;
  for (unsigned int button = 1; button <= 6 && !isAnyDown; ++button)
    isAnyDown = myDevice->getButton(button);
  if (!isAnyDown)
  {
    if (myHasDriven && !myIsStopped)
    {
      mode->doStop(myDevice, myCommander.data());
      myIsStopped = true;
    }
    return;
  }
  if (myIsStopped || mode->isStartNeeded())
  {
    mode->doStart(myDevice, myCommander.data());
    myIsStopped = false;
  }
  mode->doDrive(myDevice, myCommander.data());
  myHasDriven = true;
}
