// A user who runs the application as root asks for a robot's web
// configuration window from the connect tool bar: the embedded browser does
// not run as root with its sandbox on and would end the whole process; the
// window is refused with a message instead, and the application goes on.
#include "journey_robot_support.h"

#include "FWECore/FWEFileFormats.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEToolBarRobotServer.h"
#include "KxQGui/KxQCheckToolButton.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQToolButton.h"

#include <QApplication>
#include <QMessageBox>

#include <unistd.h>

using kxqtest::waitFor;

namespace journey_web_config
{
/// Sets an environment variable for the test's life, or removes it.
class EnvSetting
{
public:
  EnvSetting(const char *name, const char *value) : myName(name)
  {
    myIsSet = qEnvironmentVariableIsSet(name);
    myValue = qgetenv(name);
    if (value != nullptr)
      qputenv(name, value);
    else
      qunsetenv(name);
  }
  ~EnvSetting()
  {
    if (myIsSet)
      qputenv(myName, myValue);
    else
      qunsetenv(myName);
  }
  EnvSetting(const EnvSetting &) = delete;
  EnvSetting &operator=(const EnvSetting &) = delete;

private:
  const char *myName;
  bool myIsSet = false;
  QByteArray myValue;
};
} // namespace journey_web_config

using namespace journey_web_config;

TEST(JourneyWebConfig, AsRootTheWindowIsRefusedWithAMessageAndTheApplicationGoesOn)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "the browser refuses only root";
  // The browser as a user has it: its sandbox not switched off.
  EnvSetting sandbox("QTWEBENGINE_DISABLE_SANDBOX", nullptr);
  EnvSetting flags("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  FWEMainWindow *main = journey::showMainWindow();
  journey::QuietGuard quiet;
  fwtest::TempDir dir("fwe_journey_web_config");
  dir.write("plant.map", journey::plantMap());
  journey::Fixture fixture;
  const int port = fixture.start({"robot", dir.dir(), "operator", "secret"});
  ASSERT_NE(0, port);
  const QString serverText = fixture.server();
  const int robotId = journey::connectWithoutWindows(serverText, QStringLiteral("operator"),
                                                     QStringLiteral("secret"));
  ASSERT_NE(0, robotId);

  // The Portalis button of the connect tool bar, twice: each time a box
  // says why, and no window opens.
  KxQCheckToolButton *web = journey::connectBar()->targetButton(FWEFileFormats::PORTALIS_TARGET);
  ASSERT_NE(nullptr, web);
  ASSERT_TRUE(waitFor([&] { return web->isToolButtonEnabled(); }));
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    SCOPED_TRACE(attempt);
    QStringList shown;
    {
      journey::Poll answer(
          [&]
          {
            for (QWidget *widget : QApplication::topLevelWidgets())
              if (auto *box = qobject_cast<QMessageBox *>(widget))
                if (box->isVisible())
                {
                  shown << box->text();
                  box->done(QMessageBox::Ok);
                }
          });
      web->toolButton()->click();
      ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }));
    }
    ASSERT_EQ(1, shown.size());
    EXPECT_TRUE(shown.first().contains(QStringLiteral("runs as the root user")))
        << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(QStringLiteral("as a normal user")));
    EXPECT_EQ(nullptr, main->findRemoteEditWindow(robotId, FWEFileFormats::PORTALIS_TARGET));
  }

  // Still connected, and the robot's other windows open as before.
  EXPECT_EQ(robotId, journey::connectBar()->currentRobotId());
  KxQCheckToolButton *config = journey::connectBar()->targetButton(FWEFileFormats::CONFIG_TARGET);
  ASSERT_TRUE(waitFor([&] { return config->isToolButtonEnabled(); }));
  config->toolButton()->click();
  EXPECT_TRUE(waitFor(
      [&] { return main->findRemoteEditWindow(robotId, FWEFileFormats::CONFIG_TARGET) != nullptr; },
      30000));
  journey::keepShot(QStringLiteral("journey_web_config_refused"));
  EXPECT_TRUE(journey::disconnectRobot(serverText, robotId));
  quiet.check();
}
