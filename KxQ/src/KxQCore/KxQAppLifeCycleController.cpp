#include "KxQCore/KxQAppLifeCycleController.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQUserPrefs.h"

#include "startup/Kestrix.h"
#include "base/KxLog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QtDebug>

namespace
{
const char *UNIT = "KxQCore/KxQAppLifeCycleController";
}

KxQAppLifeCycleController *KxQAppLifeCycleController::getIt()
{
  // Made on the GUI thread, by the first toolkit.
  static KxQAppLifeCycleController *instance = new KxQAppLifeCycleController(nullptr);
  return instance;
}

KxQAppLifeCycleController::KxQAppLifeCycleController(QObject *parent)
    : QObject(parent), myCurrentAppState(-1), myPreviousAppState(STATE_ACTIVE), myIsAppReady(false),
      myIsSuspended(false)
{
  if (QCoreApplication::instance() != nullptr)
    connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(handleAboutToQuit()));
}

KxQAppLifeCycleController::~KxQAppLifeCycleController() = default;

bool KxQAppLifeCycleController::isAppReady() const
{
  return myIsAppReady;
}

int KxQAppLifeCycleController::currentAppState() const
{
  return myCurrentAppState;
}

int KxQAppLifeCycleController::previousAppState() const
{
  return myPreviousAppState;
}

bool KxQAppLifeCycleController::isSuspended() const
{
  return myIsSuspended;
}

void KxQAppLifeCycleController::setAppReady(bool appReady)
{
  if (appReady == myIsAppReady)
    return;
  myIsAppReady = appReady;
  emit appReadyChanged(appReady);
}

void KxQAppLifeCycleController::setCurrentAppState(int newAppState)
{
  if (!myIsAppReady || newAppState == myCurrentAppState)
    return;
  myPreviousAppState = myCurrentAppState;
  myCurrentAppState = newAppState;
  qDebug("KxQAppLifeCycleController::setCurrentAppState prevState=%i currState=%i",
         myPreviousAppState, myCurrentAppState);
  emit currentAppStateChanged(newAppState);
  switch (newAppState)
  {
  case STATE_SUSPENDED:
  case STATE_HIDDEN:
    myIsSuspended = true;
    emit beginSuspend();
    break;
  case STATE_INACTIVE:
    break;
  case STATE_ACTIVE:
    // Only coming back from a suspension resumes.
    if (myPreviousAppState == STATE_SUSPENDED && myIsSuspended)
    {
      myIsSuspended = false;
      emit beginResume();
    }
    break;
  default:
    KXQ_ASSERT(false, UNIT);
    break;
  }
}

void KxQAppLifeCycleController::handleAboutToQuit()
{
  qDebug("KxQAppLifeCycleController::handleAboutToQuit()");
}

void KxQAppLifeCycleController::handleShutdown()
{
  qDebug("%s handleShutdown", qPrintable(KxQEnv::getIt()->appName()));
  KxQEnv::deleteIt();
  for (int i = 0; i < 10; ++i)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  KxQUserPrefs::finishSaves();
  qDebug("Deletion complete.");
  KxLog::close();
  Kestrix::shutdown();
}
