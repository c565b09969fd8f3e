#ifndef KXQTESTUTIL_H
#define KXQTESTUTIL_H

// Qt-only test helpers: waiting while the event loop runs, and a toolkit
// fake. Everything else comes from fwtesting/TestUtil.h.

#include "KxQCore/KxQEnv.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

#include <functional>

namespace kxqtest
{
/// Runs the event loop until cond holds or the deadline passes.
inline bool waitFor(const std::function<bool()>& cond, int timeoutMs = 20000)
{
  QElapsedTimer timer;
  timer.start();
  while (!cond())
  {
    if (timer.elapsed() > timeoutMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

/// Delivers every posted event, deferred deletions included.
inline void flushEvents()
{
  for (int i = 0; i < 3; ++i)
  {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

/// Replaces the environment singleton by a fresh one.
inline void resetEnv()
{
  KxQEnv::deleteIt();
  flushEvents();
}

/// A toolkit without a connection whose identity the test chooses.
class FakeToolkit : public KxQRobotToolkit
{
public:
  FakeToolkit(int id, const QString& name, bool isCentral = false, int parentId = 0)
    : KxQRobotToolkit(id), myName(name), myIsCentral(isCentral), myParentId(parentId),
      myIsThreadFinished(true)
  {
  }

  QString robotName() override { return myName; }
  bool isCentralServer() override { return myIsCentral; }
  bool isSubRobot() override { return myParentId != 0; }
  int parentRobotId() override { return myParentId; }
  bool isConnectThreadFinished() override { return myIsThreadFinished; }
  void requestRestart() override {}
  void init() override {}
  KxQMainStatus* getMainStatus() override { return nullptr; }
  KxQRobotCommander* getRobotCommander() override { return nullptr; }
  bool isDataAvailable(const QString&) override { return false; }

  using KxQRobotToolkit::setConnected;
  using KxQRobotToolkit::setErrorMessage;
  using KxQRobotToolkit::setExitErrorCode;
  using KxQRobotToolkit::setInit;
  using KxQRobotToolkit::setStatusMessage;

  QString myName;
  bool myIsCentral;
  int myParentId;
  bool myIsThreadFinished;
};
} // namespace kxqtest

#endif // KXQTESTUTIL_H
