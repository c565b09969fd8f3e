#ifndef KXQTESTUTIL_H
#define KXQTESTUTIL_H

// Helpers shared by the client library tests.

#include "KxQCore/KxQEnv.h"
#include "KxQClient/KxQClientRobotToolkit.h"
#include "KxQClient/KxQClientRobotUserPrefs.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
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

/// Text of a file as UTF-8; empty when it cannot be read.
inline QString readAll(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/// Replaces the environment singleton by a fresh one.
inline void resetEnv()
{
  KxQEnv::deleteIt();
  flushEvents();
}

/// A toolkit without a connection whose identity the test chooses, on the
/// toolkit base the test needs.
template <class Base> class FakeToolkitOf : public Base
{
public:
  FakeToolkitOf(int id, const QString& name, bool isCentral = false, int parentId = 0)
    : Base(id), myName(name), myIsCentral(isCentral), myParentId(parentId),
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

  using Base::setConnected;
  using Base::setErrorMessage;
  using Base::setExitErrorCode;
  using Base::setInit;
  using Base::setStatusMessage;

  QString myName;
  bool myIsCentral;
  int myParentId;
  bool myIsThreadFinished;
};

using FakeToolkit = FakeToolkitOf<KxQRobotToolkit>;

/// A client toolkit: its producers scale their intervals to the fleet and
/// take the connection preferences.
class FakeClientToolkit : public FakeToolkitOf<KxQClientRobotToolkit>
{
public:
  using FakeToolkitOf<KxQClientRobotToolkit>::FakeToolkitOf;
  KxQClientRobotUserPrefs* connectRequestIntervalPrefs() override
  {
    return KxQClientRobotUserPrefs::getIt();
  }
};
} // namespace kxqtest

#endif // KXQTESTUTIL_H
