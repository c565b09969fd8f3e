// Choosing the robot configuration that processes a scan with ceiling
// lights, over simulated robots whose configurations do or do not hold the
// sections such a scan needs.
#include "fwtesting/RobotConfigService.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "FWEScan/FWEMapScanConfigLoadDialog.h"
#include "FWEScan/FWEMapScanner.h"
#include "FWEScan/FWEMapScannerUserPrefs.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQCore/KxQEnv.h"

#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using fwtest::ConfigParam;
using fwtest::ConfigSection;
using fwtest::RobotConfigService;
using kxqtest::BoxAnswerer;
using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
const QStringList LIGHT_SECTIONS = {"Skylume Camera Calibration", "Skylume Camera Position"};

std::vector<ConfigSection> lightRobotConfig(bool hasPosition)
{
  ConfigSection calibration;
  calibration.name = "Skylume Camera Calibration";
  calibration.category = "Robot Operation";
  calibration.params = {ConfigParam::Int("FocalLength", 400, 0, 2000, 0)};
  ConfigSection position;
  position.name = "Skylume Camera Position";
  position.category = "Robot Operation";
  position.params = {ConfigParam::Int("Height", 300, 0, 2000, 0)};
  ConfigSection motion;
  motion.name = "Motion";
  motion.category = "Robot Operation";
  motion.params = {ConfigParam::Int("MaxSpeed", 750, 0, 2000, 0)};
  if (hasPosition)
    return {calibration, position, motion};
  return {calibration, motion};
}

/// The client toolkit of a simulated robot whose configuration is the one
/// its configuration service serves.
class ConfigToolkit : public kxqtest::FakeClientToolkit
{
public:
  using FakeClientToolkit::FakeClientToolkit;
  KxQClientConfigData *getConfigData() override { return myData; }
  KxQClientConfigData *myData = nullptr;
};

/// One simulated robot with its configuration downloaded.
struct ConfigRobot
{
  ConfigRobot(int id, const QString &name, bool hasPosition) : link({}, id)
  {
    service.reset(new RobotConfigService(
        link.server, lightRobotConfig(hasPosition), lightRobotConfig(hasPosition),
        {"getConfigByParamsV7", "getConfigDefaultsByParamsV7", "getConfigSectionFlags",
         "setConfigByParamsV2", "getConfig", "configUpdated", "configDefaultsUpdated"}));
    KxQEnv::getIt()->clearRobotToolkit(id);
    toolkit.reset(new ConfigToolkit(id, name));
    KxQRobotToolkit::setIt(toolkit.get());
    ready = link.connect();
    if (!ready)
      return;
    link.serve();
    toolkit->setConnected(true);
    data.reset(new KxQClientConfigData(id, &link.client));
    toolkit->myData = data.get();
    data->startInit();
    ready = waitFor([&] { return data->isInitialized(); });
  }
  ~ConfigRobot()
  {
    KxQEnv::getIt()->clearRobotToolkit(toolkit->robotId());
    link.halt();
    data.reset();
    flushEvents();
    link.server.stop();
    service.reset();
  }

  kxqtest::RobotLink link;
  std::unique_ptr<RobotConfigService> service;
  std::unique_ptr<ConfigToolkit> toolkit;
  std::unique_ptr<KxQClientConfigData> data;
  bool ready = false;
};

class ScanConfigDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QStringLiteral("ScanConfig%1").arg(++ourRun));
    FWEMapScannerUserPrefs defaults(false);
    FWEMapScanner::getIt()->userPrefs()->setPrefs(&defaults);
    lit.reset(new ConfigRobot(1, "Lumen", true));
    dark.reset(new ConfigRobot(2, "Umbra", false));
    ASSERT_TRUE(lit->ready && dark->ready);
  }
  void TearDown() override
  {
    dark.reset();
    lit.reset();
    flushEvents();
    kxqtest::clearToolkits();
    kxqtest::resetEnv();
  }

  std::unique_ptr<ConfigRobot> lit;
  std::unique_ptr<ConfigRobot> dark;
  static int ourRun;
};
int ScanConfigDialogTest::ourRun = 0;
} // namespace

TEST_F(ScanConfigDialogTest, UsableScanRobotIsPreselected)
{
  FWEMapScanner::getIt()->userPrefs()->setConfigDataType(2);
  FWEMapScanConfigLoadDialog dialog("Lumen", "scan.2d", LIGHT_SECTIONS, "Configuration");
  ASSERT_NE(nullptr, dialog.scanRobotRadioButton());
  EXPECT_TRUE(dialog.scanRobotRadioButton()->isChecked());
  EXPECT_EQ(0, dialog.configDataType());
  EXPECT_EQ(lit->data.get(), dialog.currentConfigData());
  EXPECT_TRUE(dialog.okButton()->isEnabled());
  EXPECT_EQ(0, FWEMapScanner::getIt()->userPrefs()->getConfigDataType());
  EXPECT_EQ(QString("Use the configuration from another robot."),
            dialog.otherRobotRadioButton()->text());
  dialog.show();
  flushEvents();
  EXPECT_TRUE(dialog.grab().save(QDir::tempPath() + "/fw_scan_config_dialog.png"));
}

TEST_F(ScanConfigDialogTest, MissingSectionsAreListedWithoutAdvice)
{
  FWEMapScanConfigLoadDialog dialog("Umbra", "scan.2d", LIGHT_SECTIONS, "Configuration");
  EXPECT_TRUE(dialog.isScanRobotConfigMissing());
  ASSERT_NE(nullptr, dialog.moreInfoButton());
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  BoxAnswerer ok("OK");
  QMetaObject::invokeMethod(dialog.moreInfoButton(), "click", Qt::QueuedConnection);
  ASSERT_TRUE(waitFor([&] { return !ok.texts.isEmpty(); }));
  EXPECT_TRUE(ok.texts[0].contains("        Skylume Camera Position\n"));
  EXPECT_FALSE(ok.texts[0].contains("Skylume Camera Calibration"));
  EXPECT_FALSE(ok.texts[0].contains("Please choose another"));
  EXPECT_EQ(QString("Use the configuration from a selected robot."),
            dialog.otherRobotRadioButton()->text());
}

TEST_F(ScanConfigDialogTest, ChoosingAnotherRobot)
{
  FWEMapScanConfigLoadDialog dialog(QString(), "scan.2d", LIGHT_SECTIONS, "Configuration");
  QMenu robots;
  QObject actions;
  dialog.setRobotsMenu(&robots, &actions);
  EXPECT_EQ(&robots, dialog.selectRobotButton()->menu());
  dialog.otherRobotRadioButton()->setChecked(true);
  EXPECT_TRUE(dialog.selectRobotButton()->isEnabled());
  {
    BoxAnswerer ok("OK");
    QMetaObject::invokeMethod(&dialog, "handleRobotConfigSelected", Qt::QueuedConnection,
                              Q_ARG(int, 2));
    ASSERT_TRUE(waitFor([&] { return !ok.texts.isEmpty(); }));
    EXPECT_TRUE(ok.texts[0].contains("Please choose another robot configuration."));
    EXPECT_TRUE(ok.texts[0].startsWith("Robot Umbra's configuration cannot be used"));
  }
  EXPECT_FALSE(dialog.okButton()->isEnabled());
  EXPECT_EQ(nullptr, dialog.currentConfigData());

  dialog.handleRobotConfigSelected(1);
  EXPECT_TRUE(dialog.okButton()->isEnabled());
  EXPECT_EQ(lit->data.get(), dialog.currentConfigData());
  EXPECT_EQ(QString("Use the configuration from robot Lumen."),
            dialog.otherRobotRadioButton()->text());
  EXPECT_EQ(QString("Lumen"), FWEMapScanner::getIt()->userPrefs()->getConfigRobotName());
  EXPECT_EQ(1, FWEMapScanner::getIt()->userPrefs()->getConfigDataType());
}

TEST_F(ScanConfigDialogTest, RememberedFileTheManagerRefusesIsDroppedQuietly)
{
  fwtest::TempDir dir("fw_scanconfig");
  FWEMapScannerUserPrefs *prefs = FWEMapScanner::getIt()->userPrefs();
  prefs->setConfigDataType(2);
  prefs->setConfigFileName(QString::fromStdString(dir.file("gone.txt")));
  BoxAnswerer ok("OK");
  FWEMapScanConfigLoadDialog dialog(QString(), "scan.2d", LIGHT_SECTIONS, "Configuration");
  flushEvents();
  EXPECT_TRUE(ok.texts.isEmpty());
  EXPECT_TRUE(dialog.savedFileRadioButton()->isChecked());
  EXPECT_EQ(QString("Load the robot configuration from a saved file."),
            dialog.savedFileRadioButton()->text());
  EXPECT_TRUE(prefs->getConfigFileName().isEmpty());
  EXPECT_FALSE(dialog.okButton()->isEnabled());
}

TEST_F(ScanConfigDialogTest, EmptySectionListAcceptsAnyConfiguration)
{
  FWEMapScanConfigLoadDialog dialog("Umbra", "scan.2d", QStringList(), "Configuration");
  ASSERT_NE(nullptr, dialog.scanRobotRadioButton());
  EXPECT_TRUE(dialog.okButton()->isEnabled());
  EXPECT_TRUE(dialog.isConfigDataValid(dark->data.get(), QStringList()));
  EXPECT_FALSE(dialog.isConfigDataValid(nullptr, QStringList()));
  EXPECT_FALSE(dialog.isConfigDataValid(dark->data.get(), LIGHT_SECTIONS));
  EXPECT_TRUE(dialog.isConfigDataValid(lit->data.get(), LIGHT_SECTIONS));
}

TEST_F(ScanConfigDialogTest, ScanFileNameReadsLiterally)
{
  FWEMapScanConfigLoadDialog dialog("Lumen", "<b>x</b>.2d", LIGHT_SECTIONS, "Configuration");
  QTextDocument shown;
  shown.setHtml(dialog.explanationText());
  EXPECT_TRUE(shown.toPlainText().contains("The scan file <b>x</b>.2d contains"))
      << shown.toPlainText().toStdString();
}
