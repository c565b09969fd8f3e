#ifndef KXQROBOTPRODUCERFIXTURE_H
#define KXQROBOTPRODUCERFIXTURE_H

// The base of a test of robot producers against the fixture's server: the
// environment is reset around each case and the robot link is taken down in
// the one order that is safe (see TearDown).

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQLog.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <memory>

namespace kxqtest
{
class RobotProducerFixture : public ::testing::Test
{
protected:
  /// isLoggingQt: Qt's messages go to the client log while a case runs.
  explicit RobotProducerFixture(bool isLoggingQt = true) : myIsLoggingQt(isLoggingQt) {}

  void SetUp() override
  {
    resetEnv();
    if (myIsLoggingQt)
      qInstallMessageHandler(&KxQLog::handleQtMessage);
  }

  /// The link's network thread halts, the producers stop, the case's data
  /// and producers go once the events they posted have run, the server
  /// stops (its thread serves from the services until then), the services
  /// go, then the link.
  void TearDown() override
  {
    if (link)
      link->halt();
    stopProduction();
    flushEvents();
    dropObjects();
    flushEvents();
    if (link)
      link->server.stop();
    dropServices();
    link.reset();
    if (myIsLoggingQt)
      qInstallMessageHandler(nullptr);
    resetEnv();
  }

  /// Stops the producers the case started.
  virtual void stopProduction() {}
  /// Deletes the case's data, producers and model testers.
  virtual void dropObjects() {}
  /// Deletes what serves from the stopped server (services, extras).
  virtual void dropServices() {}

  std::unique_ptr<RobotLink> link;

private:
  bool myIsLoggingQt;
};
} // namespace kxqtest

#endif
