#include "KxQClient/ClientBaseDestroyer.h"

#include "KxQClient/KxQClientBaseManager.h"
#include "KxQClient/KxQClientConnectThread.h"

#include "base/KxLog.h"
#include "net/KxClientBase.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <map>
#include <utility>

namespace
{
/// The destroyers still waiting, with the connection each owns (GUI thread
/// only).
std::map<ClientBaseDestroyer *, KxClientBase *> &waitingDestroyers()
{
  static std::map<ClientBaseDestroyer *, KxClientBase *> destroyers;
  return destroyers;
}

/// When the application goes, a destroyer still waiting (its events are
/// never delivered any more) deletes its connection now, which joins the
/// connection's thread, once the network thread has ended.
void finishWaitingAtExit()
{
  // The network thread, stopped by the environment's shutdown, lets go of
  // the connections it served once it has ended.
  KxQClientBaseManager::joinIt();
  std::map<ClientBaseDestroyer *, KxClientBase *> waiting = std::move(waitingDestroyers());
  waitingDestroyers().clear();
  // Their start events are dropped in one pass over the queue: deleted with
  // its event still posted, each destroyer looked through the whole queue
  // (a thousand robots took seconds). None is delivered any more at exit.
  if (!waiting.empty())
    QCoreApplication::removePostedEvents(nullptr, ClientBaseDestroyer::DESTROY_EVENT);
  for (const auto &entry : waiting)
  {
    entry.first->windDownNow();
    if (entry.second == nullptr || KxQClientBaseManager::isLetGoByAll(entry.second))
      delete entry.first;
    else
      KxLog::log(KxLog::Normal, "ClientBaseDestroyer %s: its connection is still served at exit",
                 entry.first->objectName().toUtf8().constData());
  }
}
} // namespace

ClientBaseDestroyer::ClientBaseDestroyer(KxClientBase *client, const QString &name,
                                         KxQClientConnectThread *connectThread, int waitMsecs)
    : QObject(nullptr), myClient(client), myConnectThread(connectThread), myWaitMsecs(waitMsecs)
{
  setObjectName(name);
  // Added again each time: one made while the application goes (by another
  // exit routine) is still seen.
  qRemovePostRoutine(&finishWaitingAtExit);
  qAddPostRoutine(&finishWaitingAtExit);
  waitingDestroyers()[this] = myClient;
  QCoreApplication::postEvent(this, new QEvent(QEvent::Type(DESTROY_EVENT)), Qt::LowEventPriority);
}

ClientBaseDestroyer::~ClientBaseDestroyer()
{
  waitingDestroyers().erase(this);
  const QByteArray name = objectName().toUtf8();
  KxLog::log(KxLog::Normal, "ClientBaseDestroyer begin dtor for %s Client %p", name.constData(),
             static_cast<void *>(myClient));
  delete myConnectThread;
  delete myClient;
  KxLog::log(KxLog::Normal, "ClientBaseDestroyer end dtor for %s Client %p", name.constData(),
             static_cast<void *>(myClient));
}

void ClientBaseDestroyer::waitFor(QObject *holder)
{
  if (holder == nullptr)
    return;
  if (holder->thread() != QThread::currentThread())
  {
    KxLog::log(KxLog::Normal, "ClientBaseDestroyer %s cannot wait for a holder of another thread",
               objectName().toUtf8().constData());
    return;
  }
  // A child goes at the end of the holder's deletion, after its own
  // destructors (a data subject announces destroyed() before it is deleted).
  QObject *guard = new QObject(holder);
  ++myHolderCount;
  connect(guard, &QObject::destroyed, this, &ClientBaseDestroyer::handleHolderGone);
}

void ClientBaseDestroyer::windDown(bool isOnNetworkThread)
{
  if (myClient == nullptr)
    return;
  myIsWindingDown = true;
  myIsOnNetworkThread = isOnNetworkThread;
  // The network thread reads a connection that waits to close only in its
  // full passes, about a millisecond per connection apart: two of them are
  // waited for, the shutdown's send and the close.
  myDisconnectTries = DISCONNECT_TRIES;
  if (isOnNetworkThread)
    myDisconnectTries = std::max<int>(
        DISCONNECT_TRIES,
        2 * (KxQClientBaseManager::getIt()->clientBaseCount() + 1) / DISCONNECT_POLL_MSEC + 2);
}

void ClientBaseDestroyer::windDownNow()
{
  myDisconnectLooks = myDisconnectTries;
  myTurnWaitLooks = TURN_WAIT_LOOKS;
  myIsLookDue = false;
  if (myIsWindingDown)
    isWoundDown();
}

bool ClientBaseDestroyer::isWoundDown()
{
  if (!myIsWindingDown)
    return true;
  if (myIsLookDue)
    return false;
  // Its tries count from the network thread's first turn of it on.
  const bool isTurnAwaited =
      myIsOnNetworkThread && myClient != nullptr && !myClient->isDisconnectSoonStarted() &&
      myTurnWaitLooks < TURN_WAIT_LOOKS && KxQClientBaseManager::isServingByAll();
  if (myClient != nullptr && myClient->getState() == KxClientBase::STATE_CONNECTED &&
      (isTurnAwaited || myDisconnectLooks < myDisconnectTries))
  {
    if (isTurnAwaited)
      ++myTurnWaitLooks;
    else
      ++myDisconnectLooks;
    KxQClientBaseManager::closeSoonByAll(myClient);
    myIsLookDue = true;
    QTimer::singleShot(DISCONNECT_POLL_MSEC, this,
                       [this]
                       {
                         myIsLookDue = false;
                         finish();
                       });
    return false;
  }
  myIsWindingDown = false;
  if (myClient == nullptr)
    return true;
  if (myClient->getState() == KxClientBase::STATE_CONNECTED)
    KxLog::log(KxLog::Normal, "ClientBaseDestroyer %s: the connection did not close",
               objectName().toUtf8().constData());
  if (myIsOnNetworkThread)
    KxQClientBaseManager::getIt()->remClientBase(myClient);
  else
    myClient->stopRunning();
  return true;
}

void ClientBaseDestroyer::handleHolderGone()
{
  --myHolderCount;
  if (myIsDue)
    finish();
}

void ClientBaseDestroyer::finish()
{
  myIsDue = true;
  if (myHolderCount > 0 || !isWoundDown())
    return;
  // The network thread stops watching a removed connection's sockets at its
  // next turn; closed before, their numbers could already be another's.
  if (myClient != nullptr && !KxQClientBaseManager::isLetGoByAll(myClient))
  {
    QTimer::singleShot(LET_GO_POLL_MSEC, this, [this] { finish(); });
    return;
  }
  // A connection with a thread of its own (a fleet server's) goes once that
  // thread has ended: its close waits there for the server to take what was
  // still queued, and the deletion's join would make this thread wait too.
  if (myClient != nullptr && myClient->isThreadStarted() && !myClient->isThreadFinished())
  {
    if (myClient->getRunning())
      myClient->stopRunning();
    QTimer::singleShot(LET_GO_POLL_MSEC, this, [this] { finish(); });
    return;
  }
  deleteLater();
}

void ClientBaseDestroyer::customEvent(QEvent *event)
{
  if (event == nullptr || event->type() != QEvent::Type(DESTROY_EVENT))
    return;
  if (myConnectThread == nullptr || !myConnectThread->isRunning())
  {
    finish();
    return;
  }
  // The connect thread may be inside an attempt on the connection: it is
  // told to stop and waited for, at most for the connect time-out.
  myConnectThread->forgetToolkit();
  myConnectThread->handleQuit();
  connect(myConnectThread, &KxQClientConnectThread::finished, this, [this] { finish(); });
  QTimer::singleShot(myWaitMsecs, this, [this] { giveUp(); });
  if (!myConnectThread->isRunning())
    finish();
}

void ClientBaseDestroyer::giveUp()
{
  if (myConnectThread == nullptr || !myConnectThread->isRunning())
    return;
  KxLog::log(KxLog::Normal,
             "ClientBaseDestroyer %s connect thread has not ended, leaving its connection",
             objectName().toUtf8().constData());
  // Left, but not served any more.
  windDownNow();
  myConnectThread = nullptr;
  myClient = nullptr;
  waitingDestroyers()[this] = nullptr;
  deleteLater();
}
