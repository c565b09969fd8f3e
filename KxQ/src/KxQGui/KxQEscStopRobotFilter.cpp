#include "KxQGui/KxQEscStopRobotFilter.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQApplication.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QtDebug>

namespace
{
const int ESC_FILTER_DRIVE_KEYS[KxQEscStopRobotFilter::DRIVE_KEY_COUNT] = {
    Qt::Key_Up, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left,
    Qt::Key_F,  Qt::Key_B,    Qt::Key_D,     Qt::Key_A};

int driveKeyIndex(int key)
{
  for (int i = 0; i < KxQEscStopRobotFilter::DRIVE_KEY_COUNT; ++i)
    if (ESC_FILTER_DRIVE_KEYS[i] == key)
      return i;
  return -1;
}
} // namespace

KxQEscStopRobotFilter *KxQEscStopRobotFilter::getIt()
{
  static QPointer<KxQEscStopRobotFilter> ourFilter;
  if (ourFilter.isNull())
    ourFilter = new KxQEscStopRobotFilter();
  return ourFilter.data();
}

KxQEscStopRobotFilter::KxQEscStopRobotFilter() : myIsInstalled(false), myIsAskingStopAll(false)
{
  clearDriveKeys();
  if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::applicationStateChanged, this,
            &KxQEscStopRobotFilter::handleApplicationStateChanged);
}

KxQEscStopRobotFilter::~KxQEscStopRobotFilter()
{
  remove();
}

KxQActionsRobot *KxQEscStopRobotFilter::robotActions() const
{
  return myRobotActions.data();
}

void KxQEscStopRobotFilter::clearDriveKeys()
{
  for (bool &isDown : myIsKeyDown)
    isDown = false;
}

bool KxQEscStopRobotFilter::isAnyDriveKeyDown()
{
  for (bool isDown : myIsKeyDown)
    if (isDown)
      return true;
  return false;
}

void KxQEscStopRobotFilter::install()
{
  if (myIsInstalled || QCoreApplication::instance() == nullptr)
    return;
  QCoreApplication::instance()->installEventFilter(this);
  myIsInstalled = true;
}

void KxQEscStopRobotFilter::remove()
{
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeEventFilter(this);
  myIsInstalled = false;
  clearDriveKeys();
}

void KxQEscStopRobotFilter::handleApplicationStateChanged(Qt::ApplicationState state)
{
  // A key let go while another application is in front is never seen.
  if (state != Qt::ApplicationActive)
    clearDriveKeys();
}

bool KxQEscStopRobotFilter::eventFilter(QObject *watched, QEvent *event)
{
  switch (event->type())
  {
  case QEvent::ApplicationDeactivate:
    clearDriveKeys();
    break;
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  {
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int index = driveKeyIndex(keyEvent->key());
    if (index >= 0)
    {
      myIsKeyDown[index] = event->type() == QEvent::KeyPress;
      break;
    }
    if (event->type() == QEvent::KeyPress && keyEvent->key() == Qt::Key_Escape)
    {
      handleEsc((keyEvent->modifiers() & Qt::ShiftModifier) != 0);
      return true;
    }
    break;
  }
  default:
    break;
  }
  return QObject::eventFilter(watched, event);
}

void KxQEscStopRobotFilter::handleEsc(bool isShift)
{
  // A held Shift+Esc repeats while the Stop All question is open; the
  // repeats must not open further questions inside it.
  if (myIsAskingStopAll)
    return;
  const int robotId = KxQEnv::getIt()->currentRobotId();
  KxQRobotCommander *commander =
      robotId != KxQ::NULL_ROBOT_ID ? KxQRobotCommander::getIt(robotId) : nullptr;
  if (commander == nullptr)
  {
    qDebug("KxQEscStopRobotFilter::eventFilter() no commander for robot %i", robotId);
    QApplication::beep();
    return;
  }
  if (myRobotActions.isNull())
    myRobotActions = new KxQActionsRobot(
        robotId, qobject_cast<QMainWindow *>(KxQApplication::getMainWidget()), this, true);
  else if (myRobotActions->robotId() != robotId)
    myRobotActions->setRobotId(robotId);
  if (isShift)
  {
    myIsAskingStopAll = true;
    QPointer<KxQEscStopRobotFilter> guard(this);
    myRobotActions->handleStopAllRobots();
    if (!guard.isNull())
      myIsAskingStopAll = false;
    return;
  }
  if (commander->isCommandEnabled(KxQRobotCommands::STOP))
    myRobotActions->handleStopRobot();
  else
  {
    qDebug("KxQEscStopRobotFilter::eventFilter() stop is not enabled for robot %i", robotId);
    QApplication::beep();
  }
}
