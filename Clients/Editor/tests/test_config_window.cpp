// The configuration window against the robot-server fixture: opened through
// the main window, edits with undo and redo, Save to the robot and what the
// robot then holds, refusals and drops, closing during a save, a change on
// the server with and without local edits, the import through the File
// actions with the store dialog, and the search panes.
#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEConfig/FWEConfigDialog.h"
#include "FWECommand/FWECommand.h"
#include "FWEConfig/FWEEditConfigSearchOptions.h"
#include "FWEConfig/FWEEditConfigSearchResults.h"
#include "FWEConfig/FWEEditConfigWindow.h"
#include "FWEConfig/FWEStoreConfigDialog.h"
#include "FWECore/FWEEditSearchDialogUserPrefs.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapReloadDialog.h"
#include "FWERobot/FWERobotStartupStatusDialog.h"
#include "KxQGui/KxQMessageOfTheDayDialog.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQArgView/KxQConfigBox2.h"
#include "KxQArgView/KxQConfigTabBox.h"
#include "KxQCore/KxQArgMatchedStringData.h"
#include "KxQCore/KxQEnv.h"
#include "KxQClient/KxQClientConfigData.h"
#include "KxQGui/KxQAction.h"
#include "KxQArgModel/KxQArgConfigSearchResultProxyModel.h"
#include "KxQGui/KxQConfigUserPrefs.h"
#include "KxQGui/KxQDirDialog.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQTabWidget.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQRobot/KxQDirData.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQUserInfo.h"
#include "fwtesting/RobotConfigService.h"
#include "fwtesting/RobotFileService.h"
#include "FWEConfig/FWEConfigChecker.h"
#include "FWEGui/FWEActionsRobotServer.h"
#include "KxQRobot/KxQFileTransferMgr.h"
#include "fwtesting/RobotServer.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "config_edit_support.h"
#include "fwe_open_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QSignalSpy>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
std::vector<fwtest::ConfigSection> cfgwinConfig(int maxSpeed = 500,
                                                const std::string &mode = "fast")
{
  fwtest::ConfigSection motion;
  motion.name = "Motion";
  motion.category = "Robot Operation";
  motion.params.push_back(fwtest::ConfigParam::Int("MaxSpeed", maxSpeed, 0, 5000));
  motion.params.push_back(fwtest::ConfigParam::Int("Accel", 300, 0, 5000));
  motion.params.push_back(fwtest::ConfigParam::Text("Mode", mode));
  fwtest::ConfigSection files;
  files.name = "Files";
  files.category = "Files";
  files.params.push_back(fwtest::ConfigParam::Text("Map", "current.map"));
  fwtest::ConfigSection sonar;
  sonar.name = "Sonar";
  sonar.category = "Robot Physical";
  sonar.params.push_back(fwtest::ConfigParam::Int("Gain", 5, 0, 10, 4));
  sonar.params.push_back(fwtest::ConfigParam::Int("Offset", 2, 0, 10, 5));
  return {motion, files, sonar};
}

const fwtest::ConfigParam *cfgwinParam(const std::vector<fwtest::ConfigSection> &config,
                                       const std::string &section, const std::string &name)
{
  for (const fwtest::ConfigSection &s : config)
    if (s.name == section)
      for (const fwtest::ConfigParam &p : s.params)
        if (p.name == name)
          return &p;
  return nullptr;
}

/// Keeps a picture of a widget in the folder FW_SCREENSHOT_DIR names.
void cfgwinGrab(QWidget *widget, const QString &name)
{
  const QString shots = qEnvironmentVariable("FW_SCREENSHOT_DIR");
  if (shots.isEmpty() || !QDir().mkpath(shots))
    return;
  widget->grab().save(shots + QStringLiteral("/") + name + QStringLiteral(".png"));
}

FWEMainWindow *cfgwinMain()
{
  return FWEMainWindow::getIt();
}

/// Answers the next modal message box with the button of that text and
/// keeps its texts.
struct CfgwinBoxSeen
{
  QString text;
  QString informative;
  QString detail;
  bool isSeen = false;
};

void cfgwinAnswerNextBox(const QString &button, CfgwinBoxSeen *seen)
{
  kxqtest::whenModal<QMessageBox>(
      [button, seen](QMessageBox *box)
      {
        seen->text = box->text();
        seen->informative = box->informativeText();
        seen->detail = box->detailedText();
        seen->isSeen = true;
        for (QAbstractButton *b : box->buttons())
          if (b->text().remove(QLatin1Char('&')) == button)
          {
            QTimer::singleShot(0, b, &QAbstractButton::click);
            return;
          }
        QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
      });
}

/// Answers every box with a button of that text, whether a QMessageBox or
/// the application's own optional box, and keeps the texts answered.
class CfgwinAnyBoxAnswerer
{
public:
  explicit CfgwinAnyBoxAnswerer(const QString &buttonText) : myButtonText(buttonText)
  {
    myTimer.setInterval(5);
    QObject::connect(&myTimer, &QTimer::timeout,
                     [this]
                     {
                       for (QWidget *widget : QApplication::topLevelWidgets())
                       {
                         if (!widget->isVisible())
                           continue;
                         if (auto *box = qobject_cast<QMessageBox *>(widget))
                         {
                           for (QAbstractButton *button : box->buttons())
                             if (button->text().remove(QLatin1Char('&')) == myButtonText)
                             {
                               texts.append(box->text());
                               button->click();
                               return;
                             }
                         }
                         else if (auto *own = qobject_cast<KxQMessageBox *>(widget))
                         {
                           for (int i = 0; i < KxQMessageBox::MAX_BUTTON_COUNT; ++i)
                             if (own->button(i) != nullptr &&
                                 own->button(i)->text().remove(QLatin1Char('&')) == myButtonText)
                             {
                               texts.append(own->text());
                               own->button(i)->click();
                               return;
                             }
                         }
                       }
                     });
    myTimer.start();
  }

  QStringList texts;

private:
  QString myButtonText;
  QTimer myTimer;
};

QList<QMessageBox *> cfgwinVisibleBoxes()
{
  QList<QMessageBox *> boxes;
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *box = qobject_cast<QMessageBox *>(widget))
      if (box->isVisible())
        boxes.append(box);
  return boxes;
}
} // namespace

class FWEConfigWindowTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    cfgwinMain()->resize(1000, 800);
    cfgwinMain()->show();
    flushEvents();
  }

  void SetUp() override
  {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.dir()) + QStringLiteral("/robot")));
    dir.write("robot/plant.map", "2D-Map\nMinPos: 0 0\nMaxPos: 10 10\nNumPoints: 0\nDATA\n");
    server.login().protocolVersion = "4VYQ";
    robot.offer({"update", "stop", "getSafeDrive", "reloadConfig"});
    ASSERT_TRUE(server.start());
    robotId = FWEToolkitInitializer::getIt()->connectToServer(
        KxQUserInfo("operator", "secret"), KxQRobotServerInfo("127.0.0.1", server.port(), "R"));
    ASSERT_NE(0, robotId);
    ASSERT_TRUE(waitFor(
        [&]
        {
          KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
          return toolkit != nullptr && toolkit->isInit() && toolkit->getConfigData() != nullptr &&
                 toolkit->getConfigData()->isInitialized() &&
                 !toolkit->getConfigData()->isModelEmpty();
        }));
    robotName = KxQEnv::getIt()->robotName(robotId);
    ASSERT_FALSE(robotName.isEmpty());
  }

  void TearDown() override
  {
    config.setHoldSave(false);
    config.releaseSave();
    for (QMessageBox *box : cfgwinVisibleBoxes())
      box->close();
    for (FWEEditWindow *window : fwetest::openEditWindows())
    {
      window->undoStack()->setClean();
      auto *configWindow = qobject_cast<FWEEditConfigWindow *>(window);
      if (configWindow != nullptr && configWindow->isModified())
        window->setEditable(false);
      window->close();
    }
    EXPECT_TRUE(waitFor([] { return fwetest::openEditWindows().isEmpty(); }));
    flushEvents();
    kxqtest::clearToolkits();
    flushEvents();
    server.stop();
  }

  FWEEditConfigWindow *open()
  {
    FWEEditWindow *window =
        cfgwinMain()->addRemoteEditSpecialWindow(robotName, FWEFileFormats::CONFIG_FORMAT);
    auto *configWindow = qobject_cast<FWEEditConfigWindow *>(window);
    if (configWindow == nullptr || configWindow->tabBox() == nullptr)
      return nullptr;
    flushEvents();
    return configWindow;
  }

  /// Edits a value as the window's own editor does: through the view's model.
  static bool edit(FWEEditConfigWindow *window, const QString &category, const QString &section,
                   const QString &name, const QVariant &value)
  {
    return editConfigValue(window, category, section, name, value);
  }

  QString shownValue(const QString &name)
  {
    KxQConfigData *data = KxQRobotToolkit::getIt(robotId)->getConfigData();
    const QModelIndex row = rowNamed(data, name);
    return row.sibling(row.row(), KxQArgModel::VALUE_COLUMN).data().toString();
  }

  FWEActionsFile *fileActions()
  {
    return qobject_cast<FWEActionsFile *>(cfgwinMain()->actionSet(0));
  }

  fwtest::TempDir dir{"fwe_config_window"};
  fwtest::RobotServer server;
  fwtest::SimulatedRobot robot{server};
  fwtest::RobotFileService files{server, dir.dir() + "/robot"};
  fwtest::RobotConfigService config{server, cfgwinConfig(), cfgwinConfig(),
                                    fwtest::RobotConfigService::allNames()};
  int robotId = 0;
  QString robotName;
};

TEST_F(FWEConfigWindowTest, OpensOnceWithOneTabPerCategoryAndTheServerTitle)
{
  FWEEditConfigWindow *window = open();
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(robotName + QStringLiteral(":Configuration"), window->windowTitle());
  EXPECT_EQ(FWEEditConfigWindow::configWindowTitle(robotName), window->filePathName());
  QStringList tabs;
  for (int i = 0; i < window->tabBox()->tabWidget()->count(); ++i)
    tabs << window->tabBox()->tabWidget()->tabText(i).remove(QLatin1Char('&'));
  EXPECT_EQ(3, tabs.size());
  EXPECT_TRUE(tabs.contains(QStringLiteral("Robot Operation"))) << tabs.join("|").toStdString();
  EXPECT_TRUE(tabs.contains(QStringLiteral("Robot Physical"))) << tabs.join("|").toStdString();
  // Asking again shows the same window.
  EXPECT_EQ(window,
            cfgwinMain()->addRemoteEditSpecialWindow(robotName, FWEFileFormats::CONFIG_FORMAT));
  EXPECT_EQ(1, fwetest::openEditWindows().size());
  ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
  cfgwinGrab(cfgwinMain(), QStringLiteral("config_window"));
  // Formats without a window are still refused, with the warning.
  kxqtest::BoxAnswerer ok(QStringLiteral("OK"));
  EXPECT_EQ(nullptr, cfgwinMain()->addRemoteEditSpecialWindow(robotName, QStringLiteral("Nope")));
}

TEST_F(FWEConfigWindowTest, EditsAreUndoneRedoneAndSavedToTheRobot)
{
  FWEEditConfigWindow *window = open();
  ASSERT_NE(nullptr, window);
  const QString title = window->windowTitle();
  ASSERT_TRUE(edit(window, "Robot Operation", "Motion", "MaxSpeed", 750));
  ASSERT_TRUE(edit(window, "Robot Operation", "Motion", "Mode", QStringLiteral("slow")));
  EXPECT_EQ(title + QStringLiteral("*"), window->windowTitle());
  EXPECT_EQ(2, window->undoStack()->count());
  window->undoStack()->undo();
  window->undoStack()->undo();
  EXPECT_EQ(title, window->windowTitle());
  EXPECT_EQ(QStringLiteral("500"), shownValue("MaxSpeed"));
  window->undoStack()->redo();
  window->undoStack()->redo();
  EXPECT_EQ(QStringLiteral("750"), shownValue("MaxSpeed"));
  EXPECT_EQ(QStringLiteral("slow"), shownValue("Mode"));
  EXPECT_TRUE(window->canSave());

  EXPECT_TRUE(fileActions()->saveEditWindow(window));
  EXPECT_TRUE(window->lastSaveSucceeded());
  const std::vector<std::string> records = config.savedRecords();
  EXPECT_NE(records.end(), std::find(records.begin(), records.end(), "P:Motion//MaxSpeed@1"));
  EXPECT_NE(records.end(), std::find(records.begin(), records.end(), "P:Motion//Mode@1"));
  const std::vector<fwtest::ConfigSection> held = config.config();
  ASSERT_NE(nullptr, cfgwinParam(held, "Motion", "MaxSpeed"));
  EXPECT_EQ(750, cfgwinParam(held, "Motion", "MaxSpeed")->i);
  EXPECT_EQ("slow", cfgwinParam(held, "Motion", "Mode")->s);
  EXPECT_EQ(300, cfgwinParam(held, "Motion", "Accel")->i);
  ASSERT_TRUE(waitFor([&] { return window->windowTitle() == title; }))
      << window->windowTitle().toStdString();
}

TEST_F(FWEConfigWindowTest, RefusalsAreNamedAndGatheredInOneBox)
{
  FWEEditConfigWindow *window = open();
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(edit(window, "Robot Operation", "Motion", "MaxSpeed", 800));
  config.setSaveError("X");
  EXPECT_FALSE(window->blockingSave());
  QMessageBox *box = window->saveFailureBox();
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(QStringLiteral("An error occurred while attempting to save the configuration."),
            box->text());
  EXPECT_TRUE(box->detailedText().contains(QStringLiteral("Parameter: X")))
      << box->detailedText().toStdString();
  EXPECT_FALSE(box->isModal());

  // A second refusal while the box is open: the same box, both details.
  KxQConfigData *data = window->configData();
  emit data->saveFailure(QStringLiteral("Y"), QStringLiteral("too fast"));
  emit data->saveFailure(QStringLiteral("Y"), QStringLiteral("too fast"));
  flushEvents();
  EXPECT_EQ(box, window->saveFailureBox());
  EXPECT_EQ(1, cfgwinVisibleBoxes().size());
  const QString detail = box->detailedText();
  EXPECT_TRUE(detail.contains(QStringLiteral("Parameter: X"))) << detail.toStdString();
  EXPECT_TRUE(detail.contains(QStringLiteral("Parameter: Y\nAdditional Information: \"too fast\"")))
      << detail.toStdString();
  EXPECT_EQ(1, detail.count(QStringLiteral("Parameter: Y")));
  EXPECT_TRUE(window->windowTitle().endsWith(QLatin1Char('*')));
}

TEST_F(FWEConfigWindowTest, ADropDuringAHeldSaveIsAFailureWithoutDetails)
{
  FWEEditConfigWindow *window = open();
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(edit(window, "Robot Operation", "Motion", "Accel", 100));
  config.setHoldSave(true);
  QTimer drop;
  QObject::connect(&drop, &QTimer::timeout,
                   [&]
                   {
                     if (!config.isSaveHeld())
                       return;
                     drop.stop();
                     for (int connection : server.loggedInConnections())
                       server.dropConnection(connection);
                   });
  drop.start(5);
  EXPECT_FALSE(window->blockingSave());
  EXPECT_FALSE(window->isSaveInProgress());
  ASSERT_NE(nullptr, window->saveFailureBox());
  EXPECT_TRUE(window->saveFailureBox()->detailedText().isEmpty());
}

// File > Save, and the robot goes while it holds the save: the failure
// box comes before the robot's windows close. The boxes are answered as a
// user meets them, the one on top first: a modal box, else the robot's
// disconnect box; a box that blocks nothing is left until the rest is
// done.
TEST_F(FWEConfigWindowTest, ARobotLostDuringASaveIsToldBeforeItsWindowsClose)
{
  QPointer<FWEEditConfigWindow> window = open();
  ASSERT_FALSE(window.isNull());
  ASSERT_TRUE(edit(window, "Robot Operation", "Motion", "Accel", 110));
  config.setHoldSave(true);
  QStringList order;
  CfgwinBoxSeen failure;
  QTimer user;
  QObject::connect(
      &user, &QTimer::timeout,
      [&]
      {
        if (config.isSaveHeld() && !server.loggedInConnections().empty())
          for (int connection : server.loggedInConnections())
            server.dropConnection(connection);
        if (window.isNull() && !order.contains(QStringLiteral("window closed")))
          order << QStringLiteral("window closed");
        QMessageBox *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        for (QMessageBox *shown : cfgwinVisibleBoxes())
          if (box == nullptr && (shown->objectName() == "FWEActionsRobotServerDisconnectMsgBox" ||
                                 (window.isNull() && shown->isModal() == false)))
            box = shown;
        if (box == nullptr)
          return;
        order << box->objectName();
        if (box->objectName() == "FWEEditConfigWindowSaveFailureMsgBox")
        {
          failure.text = box->text();
          failure.informative = box->informativeText();
          failure.detail = box->detailedText();
        }
        for (QAbstractButton *button : box->buttons())
        {
          const QString text = button->text().remove(QLatin1Char('&'));
          if (text == QLatin1String("OK") || text == QLatin1String("No"))
          {
            button->click();
            return;
          }
        }
      });
  user.start(5);
  QTimer::singleShot(0, fileActions()->saveAction(), &QAction::trigger);
  ASSERT_TRUE(waitFor([&] { return order.contains(QStringLiteral("window closed")); }, 30000))
      << order.join(QStringLiteral(", ")).toStdString();
  flushEvents();
  user.stop();
  EXPECT_EQ("FWEEditConfigWindowSaveFailureMsgBox, FWEActionsRobotServerDisconnectMsgBox, "
            "FWEActionsRobotServerSaveCopyMsgBox, window closed",
            order.join(QStringLiteral(", ")).toStdString());
  EXPECT_EQ(QStringLiteral("An error occurred while attempting to save the configuration."),
            failure.text);
  EXPECT_EQ(QStringLiteral("Please try again, or save to a local file."), failure.informative);
  EXPECT_TRUE(failure.detail.isEmpty()) << failure.detail.toStdString();
}

TEST_F(FWEConfigWindowTest, ClosingDuringAHeldSaveWaitsThenAsks)
{
  FWEEditConfigWindow *window = open();
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(edit(window, "Robot Operation", "Motion", "Accel", 120));
  config.setHoldSave(true);
  ASSERT_TRUE(window->configData()->save());
  ASSERT_TRUE(waitFor([&] { return config.isSaveHeld(); }));
  EXPECT_TRUE(window->isSaveInProgress());
  // A blocking save while the close waits sends nothing.
  CfgwinBoxSeen seen;
  cfgwinAnswerNextBox(QStringLiteral("Cancel"), &seen);
  QPointer<FWEEditConfigWindow> alive = window;
  window->close();
  EXPECT_FALSE(alive.isNull());
  EXPECT_TRUE(window->isCloseTimerPending());
  EXPECT_FALSE(window->isSaveInProgress());
  EXPECT_FALSE(window->blockingSave());
  window->close();
  ASSERT_TRUE(waitFor([&] { return seen.isSeen; }));
  EXPECT_EQ(QStringLiteral("Save changes to %1?").arg(window->editWindowName()), seen.text);
  EXPECT_FALSE(alive.isNull());
  EXPECT_FALSE(window->isCloseTimerPending());
}

TEST_F(FWEConfigWindowTest, ASaveTheRobotRefusesAtTheCloseAsksAgain)
{
  QPointer<FWEEditConfigWindow> window = open();
  ASSERT_FALSE(window.isNull());
  ASSERT_TRUE(edit(window, "Robot Operation", "Motion", "MaxSpeed", 800));
  config.setSaveError("X");
  // Yes, then No once the refusal has been told.
  QStringList asked;
  QTimer user;
  QObject::connect(
      &user, &QTimer::timeout,
      [&]
      {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr || box->objectName() != QLatin1String("FWEEditWindowSaveQueryMsgBox"))
          return;
        const bool isFirst = asked.isEmpty();
        asked << box->text();
        if (!isFirst)
          asked << (window->saveFailureBox() != nullptr && window->saveFailureBox()->isVisible()
                        ? QStringLiteral("told")
                        : QStringLiteral("untold"));
        box->button(isFirst ? QMessageBox::Yes : QMessageBox::No)->click();
      });
  user.start(5);
  QTimer::singleShot(0, window, &QWidget::close);
  EXPECT_TRUE(waitFor([&] { return window.isNull(); }, 30000))
      << asked.join(QStringLiteral(" | ")).toStdString();
  user.stop();
  ASSERT_EQ(3, asked.size()) << asked.join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(asked[0], asked[1]);
  EXPECT_EQ(QStringLiteral("told"), asked[2]);
}

TEST_F(FWEConfigWindowTest, ServerChangeWithoutEditsAsksNothing)
{
  FWEEditConfigWindow *window = open();
  ASSERT_NE(nullptr, window);
  QTimer watch;
  bool isAsked = false;
  QObject::connect(&watch, &QTimer::timeout,
                   [&]
                   {
                     if (qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr)
                     {
                       isAsked = true;
                       QApplication::activeModalWidget()->close();
                     }
                   });
  watch.start(5);
  config.setConfig(cfgwinConfig(900));
  ASSERT_TRUE(waitFor([&] { return shownValue("MaxSpeed") == QLatin1String("900"); }));
  flushEvents();
  EXPECT_FALSE(isAsked);
  EXPECT_FALSE(window->isModified());
}

TEST_F(FWEConfigWindowTest, ServerChangeWithEditsAsksAndSavesACopyToTheChosenFile)
{
  FWEEditConfigWindow *window = open();
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(edit(window, "Robot Operation", "Motion", "MaxSpeed", 1234));
  const QString folder = QString::fromStdString(dir.dir());
  const QString copy = folder + QStringLiteral("/copy.cfg");
  CfgwinBoxSeen seen;
  // Yes, then the file; the download goes on while the box is open.
  kxqtest::whenModal<QMessageBox>(
      [&](QMessageBox *box)
      {
        seen.text = box->text();
        seen.isSeen = true;
        waitFor([&] { return shownValue("MaxSpeed") == QLatin1String("900"); }, 5000);
        kxqtest::whenModal<KxQDirDialog>(
            [&](KxQDirDialog *dialog)
            {
              dialog->dirData()->setPath(folder);
              dialog->setMode(KxQDirDialog::MODE_ANY_NAME);
              dialog->setFileName(QStringLiteral("copy.cfg"));
              dialog->okButton()->click();
            });
        QTimer::singleShot(0, box->button(QMessageBox::Yes), &QAbstractButton::click);
      });
  config.setConfig(cfgwinConfig(900));
  ASSERT_TRUE(waitFor([&] { return seen.isSeen; }));
  ASSERT_TRUE(waitFor([&] { return QFile::exists(copy); }));
  // The copy holds the user's value, though the download replaced it
  // before the question came.
  QString written;
  ASSERT_TRUE(waitFor(
      [&]
      {
        QFile file(copy);
        if (!file.open(QIODevice::ReadOnly))
          return false;
        for (const QByteArray &line : file.readAll().split('\n'))
          if (line.simplified().startsWith("MaxSpeed "))
            written = QString::fromUtf8(line.simplified()).section(QLatin1Char(' '), 1, 1);
        return !written.isEmpty();
      }));
  EXPECT_EQ(QStringLiteral("1234"), written);
  EXPECT_TRUE(seen.text.contains(QStringLiteral("has been modified on the server")))
      << seen.text.toStdString();
  EXPECT_EQ(QStringLiteral("900"), shownValue("MaxSpeed"));
  EXPECT_TRUE(window->undoStack()->isClean());
  EXPECT_EQ(0, window->undoStack()->count());
}

TEST_F(FWEConfigWindowTest, ImportAsksFirstOffersTheFilesSectionsAndMarksTheWindow)
{
  FWEEditConfigWindow *window = open();
  ASSERT_NE(nullptr, window);
  cfgwinMain()->handleEditWindowActivated(window);
  ASSERT_TRUE(fileActions()->importConfigAction()->isEnabled());
  const QString folder = QString::fromStdString(dir.dir());
  const QString good = folder + QStringLiteral("/two.cfg");
  dir.write("two.cfg", "Section Motion\nMaxSpeed 321\nSection Files\nMap other.map\n");
  dir.write("none.cfg", "no sections here\n");

  // A modified window asks first; No ends the import.
  ASSERT_TRUE(edit(window, "Robot Operation", "Motion", "Accel", 111));
  CfgwinBoxSeen asked;
  cfgwinAnswerNextBox(QStringLiteral("No"), &asked);
  fileActions()->handleImportConfig();
  EXPECT_TRUE(asked.text.startsWith(QStringLiteral("The configuration data has been edited.")));
  window->undoStack()->undo();

  // An unusable file: the store dialog's error text.
  kxqtest::whenModal<KxQDirDialog>(
      [&](KxQDirDialog *dialog)
      {
        dialog->dirData()->setPath(folder);
        dialog->setMode(KxQDirDialog::MODE_ANY_NAME);
        dialog->setFileName(QStringLiteral("none.cfg"));
        dialog->okButton()->click();
      });
  CfgwinBoxSeen error;
  cfgwinAnswerNextBox(QStringLiteral("OK"), &error);
  fileActions()->handleImportConfig();
  EXPECT_TRUE(error.text.startsWith(QStringLiteral("File none.cfg does not appear to be a valid")))
      << error.text.toStdString();

  // Two sections in the file: only those are offered.
  QStringList offered;
  kxqtest::whenModal<KxQDirDialog>(
      [&](KxQDirDialog *dialog)
      {
        dialog->dirData()->setPath(folder);
        dialog->setMode(KxQDirDialog::MODE_ANY_NAME);
        dialog->setFileName(QStringLiteral("two.cfg"));
        dialog->okButton()->click();
        kxqtest::whenModal<FWEStoreConfigDialog>(
            [&](FWEStoreConfigDialog *store)
            {
              QTreeWidget *tree = store->tree();
              std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item)
              {
                if (item->childCount() == 0)
                  offered << item->text(0);
                for (int i = 0; i < item->childCount(); ++i)
                  walk(item->child(i));
              };
              for (int i = 0; i < tree->topLevelItemCount(); ++i)
                walk(tree->topLevelItem(i));
              tree->topLevelItem(0)->setCheckState(0, Qt::Checked);
              store->buttonBox()->buttons().first()->click();
            });
      });
  fileActions()->handleImportConfig();
  offered.sort();
  EXPECT_EQ((QStringList{"Files", "Motion"}), offered) << offered.join("|").toStdString();
  ASSERT_TRUE(waitFor([&] { return shownValue("MaxSpeed") == QLatin1String("321"); }));
  ASSERT_TRUE(waitFor([&] { return window->windowTitle().endsWith(QLatin1Char('*')); }));
  EXPECT_TRUE(window->undoStack()->isClean());
  {
    FWEStoreConfigDialog shown(QStringLiteral("Import"), FWEStoreConfigDialog::MODE_IMPORT, good,
                               window->configData(), window->userPrefs(), window);
    shown.show();
    cfgwinGrab(&shown, QStringLiteral("store_config_dialog"));
  }
  EXPECT_TRUE(window->isModified());
}

TEST_F(FWEConfigWindowTest, StoreDialogListsSectionsByFileType)
{
  FWEEditConfigWindow *window = open();
  ASSERT_NE(nullptr, window);
  dir.write("sonar.cfg", "Section sonar\nGain 3\n");
  KxQConfigUserPrefs prefs(QStringLiteral("/StoreDialogTest"), false);
  // Only Sonar, whose parameters are of the model and calibration types.
  FWEStoreConfigDialog dialog(QStringLiteral("Import"), FWEStoreConfigDialog::MODE_IMPORT,
                              QString::fromStdString(dir.dir()) + QStringLiteral("/sonar.cfg"),
                              window->configData(), &prefs);
  EXPECT_TRUE(dialog.isValid());
  EXPECT_FALSE(dialog.typeButton(0)->isEnabled());
  EXPECT_TRUE(dialog.typeButton(1)->isEnabled());
  EXPECT_TRUE(dialog.typeButton(2)->isEnabled());
  EXPECT_EQ(1, dialog.currentFileType());
  EXPECT_TRUE(dialog.typeButton(1)->isChecked());
  // Save mode: every section of the type, none ticked stores an empty list.
  FWEStoreConfigDialog save(QStringLiteral("Save"), FWEStoreConfigDialog::MODE_SAVE, QString(),
                            window->configData(), &prefs);
  save.typeButton(0)->setChecked(true);
  QTreeWidgetItem *all = save.tree()->topLevelItem(0);
  ASSERT_NE(nullptr, all);
  all->setCheckState(0, Qt::Unchecked);
  save.handleOk();
  EXPECT_TRUE(prefs.getCurrentSections(KxQConfigUserPrefs::STORE_SAVE).isEmpty());
  all = save.tree()->topLevelItem(0);
  all->setCheckState(0, Qt::Checked);
  save.handleOk();
  QStringList chosen = prefs.getCurrentSections(KxQConfigUserPrefs::STORE_SAVE);
  chosen.sort();
  EXPECT_EQ((QStringList{"Files", "Motion"}), chosen) << chosen.join("|").toStdString();
}

TEST(FWEStoreConfigDialogFile, FindsSectionLinesWhole)
{
  fwtest::TempDir dir("fwe_store_sections");
  const std::string longLine = std::string(600, 'x') + "Section Tail\n";
  const struct
  {
    const char *name;
    std::string text;
    QStringList sections;
  } cases[] = {
      {"plain.cfg", "Section A\nx 1\nSection  B \n", {"A", "B"}},
      {"blank.cfg", " Section A\nSection C\n", {"C"}},
      {"lower.cfg", "section A\nSection D\n", {"D"}},
      {"long.cfg", longLine + "Section E", {"E"}},
      {"none.cfg", "nothing\n", {}},
  };
  for (const auto &c : cases)
  {
    dir.write(c.name, c.text);
    bool isOk = false;
    QString error;
    const QString path = QString::fromStdString(dir.dir()) + QLatin1Char('/') + c.name;
    EXPECT_EQ(c.sections, FWEStoreConfigDialog::findSectionsInFile(path, &isOk, &error)) << c.name;
    EXPECT_EQ(!c.sections.isEmpty(), isOk) << c.name;
    if (c.sections.isEmpty())
    {
      EXPECT_EQ(QStringLiteral("File none.cfg does not appear to be a valid configuration "
                               "file.\nNo sections were found.\n\n"),
                error);
    }
  }
  bool isOk = true;
  QString error;
  EXPECT_TRUE(FWEStoreConfigDialog::findSectionsInFile(
                  QString::fromStdString(dir.dir()) + QStringLiteral("/missing.cfg"), &isOk, &error)
                  .isEmpty());
  EXPECT_FALSE(isOk);
  EXPECT_EQ(QStringLiteral("File missing.cfg could not be opened."), error);
}

TEST_F(FWEConfigWindowTest, SearchCountsHitsAndStepsByRow)
{
  FWEEditConfigWindow *window = open();
  ASSERT_NE(nullptr, window);
  auto *results = qobject_cast<FWEEditConfigSearchResults *>(window->searchResults());
  ASSERT_NE(nullptr, results);
  EXPECT_EQ(results, window->searchResults());
  const int values = FWEEditConfigSearchOptions::VALUE |
                     FWEEditConfigSearchOptions::ALL_PARAMETERS |
                     FWEEditConfigSearchOptions::NORMAL_SEARCH;
  ASSERT_TRUE(edit(window, "Robot Operation", "Motion", "Mode", QStringLiteral("abcabcabc")));
  results->handleFindText(QStringLiteral("abc"), values | FWEEditConfigSearchOptions::STEP_ROWS);
  EXPECT_EQ(QStringLiteral("Found 3 result in 1 parameter:"), results->resultsLabel()->text());
  ASSERT_TRUE(edit(window, "Files", "Files", "Map", QStringLiteral("abc.map")));
  ASSERT_TRUE(edit(window, "Robot Operation", "Motion", "Mode", QStringLiteral("abcabc")));
  results->handleFindText(QStringLiteral("ABC"), values | FWEEditConfigSearchOptions::STEP_ROWS);
  EXPECT_EQ(QStringLiteral("Found 3 results in 2 parameters:"), results->resultsLabel()->text());
  const int rows = FWEEditConfigSearchOptions::STEP_ROWS;
  ASSERT_TRUE(results->canGoToNext(rows));
  results->handleGoToNext(rows);
  const int first = results->currentPosition();
  ASSERT_TRUE(results->canGoToNext(rows));
  results->handleGoToNext(rows);
  const int second = results->currentPosition();
  EXPECT_GT(second, first);
  const KxQArgMatchedStringData *a = results->matches().at(first);
  const KxQArgMatchedStringData *b = results->matches().at(second);
  EXPECT_FALSE(a->myParent == b->myParent && a->myRow == b->myRow);
  // The last parameter reached: no further row, though hits of this row may follow.
  EXPECT_FALSE(results->canGoToNext(rows));
  EXPECT_TRUE(results->canGoToPrevious(rows));

  // The options pane keeps its flags in the find dialog's preferences.
  auto *options = qobject_cast<FWEEditConfigSearchOptions *>(window->searchOptions());
  ASSERT_NE(nullptr, options);
  FWEEditSearchDialogUserPrefs prefs(QStringLiteral("SearchTest"), false);
  prefs.setOptionsFlags(FWEEditConfigSearchOptions::STEP_ROWS |
                        FWEEditConfigSearchOptions::NON_DEFAULT_PARAMETERS |
                        FWEEditConfigSearchOptions::PARAMETER);
  options->setUserPrefs(&prefs);
  EXPECT_TRUE(options->findChild<QRadioButton *>(QStringLiteral("radioButtonRows"))->isChecked());
  QSignalSpy cleared(options, &FWEEditSearchOptionsBase::setSearchText);
  QSignalSpy reset(options, &FWEEditSearchOptionsBase::resetNavButtons);
  options->findChild<QCheckBox *>(QStringLiteral("checkBoxShowAllNonDefault"))->click();
  EXPECT_EQ(1, cleared.count());
  EXPECT_GE(reset.count(), 1);
  EXPECT_FALSE(options->findChild<QWidget *>(QStringLiteral("widgetMatch"))->isEnabled());
  EXPECT_EQ(FWEEditConfigSearchOptions::SHOW_ALL_NON_DEFAULT,
            prefs.optionsFlags() & FWEEditConfigSearchOptions::SHOW_ALL_NON_DEFAULT);
  options->handleSearchTextChanged(QStringLiteral("a"));
  EXPECT_FALSE(
      options->findChild<QCheckBox *>(QStringLiteral("checkBoxShowAllNonDefault"))->isChecked());
  options->findChild<QRadioButton *>(QStringLiteral("radioButtonAll"))->click();
  EXPECT_FALSE(
      options->findChild<QWidget *>(QStringLiteral("widgetShowAllNonDefault"))->isEnabled());
}

TEST_F(FWEConfigWindowTest, ConfigDialogSizesCancelsAppliesAndWaits)
{
  KxQConfigData *data = KxQRobotToolkit::getIt(robotId)->getConfigData();
  {
    KxQConfigUserPrefs remembered(QStringLiteral("/configDialog"), true);
    remembered.setWidth(300);
    remembered.setHeight(200);
    remembered.setX(10);
    remembered.setY(10);
    remembered.saveState();
  }
  auto editDialog = [](FWEConfigDialog *dialog, const QString &name, const QVariant &value)
  {
    dialog->configBox()->selectSection(QStringLiteral("Motion"));
    flushEvents();
    QAbstractItemModel *model = dialog->configBox()->treeView()->model();
    const QModelIndex row = rowNamed(model, name);
    return row.isValid() &&
           model->setData(row.sibling(row.row(), KxQArgModel::VALUE_COLUMN), value, Qt::EditRole);
  };
  {
    FWEConfigDialog dialog(data, cfgwinMain());
    EXPECT_EQ(QSize(600, 450), dialog.size());
    EXPECT_EQ(QPoint(30, 30), dialog.pos());
    dialog.show();
    ASSERT_TRUE(editDialog(&dialog, "MaxSpeed", 42));
    ASSERT_TRUE(editDialog(&dialog, "Accel", 43));
    EXPECT_TRUE(dialog.windowTitle().endsWith(QLatin1Char('*')));
    EXPECT_TRUE(dialog.applyButton()->isEnabled());
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QSignalSpy applied(&dialog, &FWEConfigDialog::applied);
    CfgwinBoxSeen asked;
    cfgwinAnswerNextBox(QStringLiteral("No"), &asked);
    dialog.cancelButton()->click();
    EXPECT_TRUE(asked.text.startsWith(QStringLiteral("The configuration has been modified.")));
    EXPECT_EQ(1, rejected.count());
    EXPECT_EQ(0, applied.count());
    EXPECT_TRUE(dialog.undoStack()->isClean());
    EXPECT_EQ(QStringLiteral("500"), shownValue("MaxSpeed"));
    EXPECT_EQ(QStringLiteral("300"), shownValue("Accel"));
    EXPECT_FALSE(dialog.windowTitle().endsWith(QLatin1Char('*')));
  }
  {
    FWEConfigDialog dialog(data, cfgwinMain());
    dialog.show();
    ASSERT_TRUE(editDialog(&dialog, "MaxSpeed", 44));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy applied(&dialog, &FWEConfigDialog::applied);
    CfgwinBoxSeen asked;
    cfgwinAnswerNextBox(QStringLiteral("Yes"), &asked);
    dialog.cancelButton()->click();
    EXPECT_EQ(1, applied.count());
    EXPECT_EQ(1, accepted.count());
    EXPECT_EQ(QStringLiteral("44"), shownValue("MaxSpeed"));
  }
  {
    // While the robot still saves, the wait message comes first and the
    // dialog cannot be closed under it.
    config.setHoldSave(true);
    ASSERT_TRUE(data->save());
    ASSERT_TRUE(waitFor([&] { return config.isSaveHeld(); }));
    FWEConfigDialog dialog(data, cfgwinMain());
    bool wasWaiting = false;
    QString text;
    // The wait message is the application's optional box, not a QMessageBox.
    kxqtest::whenModal<KxQMessageBox>(
        [&](KxQMessageBox *box)
        {
          wasWaiting = dialog.isShowingWaitMessage();
          text = box->text();
          dialog.done(QDialog::Rejected);
          dialog.close();
          QTimer::singleShot(0, box->button(0), &QAbstractButton::click);
        });
    dialog.show();
    EXPECT_TRUE(wasWaiting);
    EXPECT_TRUE(text.contains(QStringLiteral("has not yet updated its configuration")))
        << text.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    config.releaseSave();
  }
}

TEST_F(FWEConfigWindowTest, CheckerOffersTheWrittenMapAndReloadsTheConfiguredOne)
{
  auto *serverActions = qobject_cast<FWEActionsRobotServer *>(cfgwinMain()->actionSet(1));
  ASSERT_NE(nullptr, serverActions);
  FWEConfigChecker *checker = serverActions->getConfigChecker(robotName);
  ASSERT_NE(nullptr, checker);
  ASSERT_TRUE(waitFor([&] { return checker->configMapName() == QLatin1String("current.map"); }));
  QSignalSpy initialized(checker, &FWEConfigChecker::initialized);
  EXPECT_TRUE(checker->connectInitialized(checker, SLOT(dumpObjectInfo())));
  EXPECT_TRUE(checker->isFilesSectionEditable());

  // The robot's separators and letter case do not matter.
  config.setConfig(
      []
      {
        auto sections = cfgwinConfig();
        sections[1].params[0].s = "maps/plant.map";
        return sections;
      }());
  ASSERT_TRUE(waitFor([&] { return checker->configMapName() == QLatin1String("maps/plant.map"); }));
  EXPECT_TRUE(checker->isConfigMap(QStringLiteral("\\maps\\Plant.map")));
  EXPECT_FALSE(checker->isConfigMap(QStringLiteral("maps/other.map")));

  // Refused without a question: a foreign extension and, unless supported,
  // a map package; the same map is no change.
  {
    CfgwinAnyBoxAnswerer ok(QStringLiteral("OK"));
    EXPECT_FALSE(checker->checkChangeConfig(QStringLiteral("new.MAP"), QString()));
    EXPECT_FALSE(checker->checkChangeConfig(QStringLiteral("new.zmp"), QString()));
    EXPECT_FALSE(checker->checkChangeConfig(QStringLiteral("maps/PLANT.map"), QString()));
    ASSERT_FALSE(ok.texts.isEmpty());
    EXPECT_TRUE(ok.texts.first().startsWith(
        QStringLiteral("new.MAP does not end in a valid map file extension")))
        << ok.texts.first().toStdString();
    for (const QString &text : ok.texts)
      EXPECT_FALSE(text.contains(QStringLiteral("Modify the configuration"))) << text.toStdString();
  }
  EXPECT_TRUE(config.savedRecords().empty());

  // No: nothing is sent.
  {
    CfgwinBoxSeen asked;
    cfgwinAnswerNextBox(QStringLiteral("No"), &asked);
    EXPECT_FALSE(checker->checkChangeConfig(QStringLiteral("plant.map"), QString()));
    EXPECT_TRUE(asked.text.contains(
        QStringLiteral("Modify the configuration to use this\nmap (plant.map)")))
        << asked.text.toStdString();
    flushEvents();
    EXPECT_TRUE(config.savedRecords().empty());
  }
  // Yes: the robot's "Map" changes with one save.
  {
    CfgwinBoxSeen asked;
    cfgwinAnswerNextBox(QStringLiteral("Yes"), &asked);
    EXPECT_TRUE(checker->checkChangeConfig(QStringLiteral("plant.map"), QString()));
    ASSERT_TRUE(
        waitFor([&] { return cfgwinParam(config.config(), "Files", "Map")->s == "plant.map"; }));
    const auto records = config.savedRecords();
    EXPECT_EQ(1, std::count(records.begin(), records.end(), std::string("E")));
    ASSERT_TRUE(waitFor([&] { return !checker->isSaveInProgress(); }));
  }
  ASSERT_TRUE(waitFor([&] { return checker->configMapName() == QLatin1String("plant.map"); }));

  // Uploading the configured map asks the robot to reload.
  robot.clearCommands();
  KxQFileTransferMgr *transfers = KxQRobotToolkit::getIt(robotId)->getFileTransferMgr();
  ASSERT_NE(nullptr, transfers);
  const QString local = QString::fromStdString(dir.write("upload.map", "2D-Map\nDATA\n"));
  ASSERT_GT(transfers->putFile(local, QStringLiteral("plant.map")), 0);
  ASSERT_TRUE(waitFor(
      [&]
      {
        for (const auto &command : robot.commands())
          if (command.name == "reloadConfig")
            return true;
        return false;
      }));
  // A failed save names the parameter.
  {
    config.setSaveError("Map bad file");
    kxqtest::BoxAnswerer answers(QStringLiteral("Yes"));
    kxqtest::BoxAnswerer ok(QStringLiteral("OK"));
    // The reload may still be downloading the configuration: the check
    // goes ahead once the map parameter is there again.
    EXPECT_TRUE(waitFor(
        [&] { return checker->checkChangeConfig(QStringLiteral("other.map"), QString()); }));
    ASSERT_TRUE(waitFor([&] { return !ok.texts.isEmpty(); }));
    EXPECT_TRUE(ok.texts.last().contains(QStringLiteral("Parameter Map appeared to be in error.")))
        << ok.texts.last().toStdString();
    config.setSaveError("");
  }
  EXPECT_EQ(0, initialized.count());
}

// --- boxes kept through a quit ---------------------------------------------

namespace
{
/// The start-up dialog asking about the modified windows it is given.
class KeptStartupDialog : public FWERobotStartupStatusDialog
{
public:
  using FWERobotStartupStatusDialog::FWERobotStartupStatusDialog;
  QList<QPointer<FWEEditWindow>> windows;
  bool confirm(int id) { return confirmRestartNow(id); }

protected:
  QList<QPointer<FWEEditWindow>> robotEditWindows(int) override { return windows; }
};

/// The message of the day's question on its edited message.
class KeptMessageDialog : public KxQMessageOfTheDayDialog
{
public:
  using KxQMessageOfTheDayDialog::KxQMessageOfTheDayDialog;
  void ask() { askQuestion(QStringLiteral("The message has been modified."), true); }
};

/// Clicks the box's button of that text (or object name); false without.
bool cfgwinClick(QWidget *box, const QString &button)
{
  for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
    if (b->objectName() == button || b->text().remove(QLatin1Char('&')) == button)
    {
      b->click();
      return true;
    }
  return false;
}

struct KeptBoxCase
{
  const char *name;
  /// Brings the box up as its code does and returns once it is answered;
  /// doc is a modified map window.
  std::function<void(FWEConfigWindowTest *, FWEEditMapWindow *doc)> raise;
  const char *answer;
};
} // namespace

class KeptBoxQuitTable : public FWEConfigWindowTest,
                         public ::testing::WithParamInterface<KeptBoxCase>
{
public:
  KxQConfigData *configData() { return KxQRobotToolkit::getIt(robotId)->getConfigData(); }
  int robot() const { return robotId; }
};

// A quit (the quit signal's path) while a box kept through quits is up, in
// the handler of a top-level event as the application runs it: the box
// stays up and nothing closes; answered, the handler returns and the quit
// goes on to the windows (a modified one asks, Cancel gives the quit up).
TEST_P(KeptBoxQuitTable, AQuitLeavesTheBoxUpAndGoesOnOnceItIsAnswered)
{
  const KeptBoxCase &c = GetParam();
  FWEMainWindow *main = cfgwinMain();
  QPointer<FWEEditMapWindow> doc = qobject_cast<FWEEditMapWindow *>(main->addNewEditWindow());
  ASSERT_FALSE(doc.isNull());
  doc->undoStack()->push(new FWECommand(QStringLiteral("Edit"), FWECommand::MAP_DATA));
  main->activateEditWindow(doc);
  flushEvents();
  QPointer<QWidget> box;
  bool isBoxSeen = false;
  int ticks = 0;
  bool isUpAfterTheQuit = false;
  bool isClosingUnderTheBox = true;
  QString question;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout,
                   [&]
                   {
                     QWidget *modal = QApplication::activeModalWidget();
                     if (!isBoxSeen)
                     {
                       if (modal == nullptr)
                         return;
                       box = modal;
                       isBoxSeen = true;
                       FWEMainWindow::quitRequested();
                       return;
                     }
                     // Many turns of the quit's deferred close.
                     if (++ticks == 10)
                     {
                       isUpAfterTheQuit = !box.isNull() && box->isVisible() && modal == box;
                       if (box.isNull())
                         return;
                       isClosingUnderTheBox = main->isClosing() || !main->isCloseDeferred();
                       cfgwinClick(box, QString::fromLatin1(c.answer));
                       return;
                     }
                     auto *asked = qobject_cast<QMessageBox *>(modal);
                     if (ticks > 10 && asked != nullptr && asked != box && question.isEmpty())
                     {
                       question = asked->text();
                       cfgwinClick(asked, QStringLiteral("Cancel"));
                     }
                   });
  poll.start(10);
  QEventLoop top;
  QTimer::singleShot(0, &top,
                     [&]
                     {
                       c.raise(this, doc.data());
                       top.quit();
                     });
  top.exec();
  ASSERT_TRUE(waitFor([&] { return !question.isEmpty(); }, 10000)) << "the quit did not go on";
  poll.stop();
  EXPECT_TRUE(isUpAfterTheQuit) << "the quit answered the box";
  EXPECT_FALSE(isClosingUnderTheBox) << "the quit closed windows under the box";
  EXPECT_EQ(QStringLiteral("Save changes to %1?").arg(doc->editWindowName()), question);
  ASSERT_TRUE(waitFor([&] { return !main->isQuitRequested() && !main->isClosing(); }));
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(doc.isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, KeptBoxQuitTable,
    ::testing::Values(
        KeptBoxCase{"ConfigDialogsUnsavedChanges",
                    [](FWEConfigWindowTest *test, FWEEditMapWindow *)
                    {
                      auto *table = static_cast<KeptBoxQuitTable *>(test);
                      FWEConfigDialog dialog(table->configData(), cfgwinMain());
                      dialog.show();
                      dialog.configBox()->selectSection(QStringLiteral("Motion"));
                      flushEvents();
                      QAbstractItemModel *model = dialog.configBox()->treeView()->model();
                      const QModelIndex row = rowNamed(model, QStringLiteral("MaxSpeed"));
                      ASSERT_TRUE(row.isValid());
                      ASSERT_TRUE(model->setData(row.sibling(row.row(), KxQArgModel::VALUE_COLUMN),
                                                 42, Qt::EditRole));
                      dialog.cancelButton()->click();
                    },
                    "No"},
        KeptBoxCase{"MapReloadOfAModifiedMap",
                    [](FWEConfigWindowTest *, FWEEditMapWindow *doc)
                    {
                      FWEMapReloadDialog dialog(doc, true, false, false);
                      dialog.exec();
                    },
                    "DiscardAndReload"},
        KeptBoxCase{"StartupRestartsUnsavedChanges",
                    [](FWEConfigWindowTest *test, FWEEditMapWindow *doc)
                    {
                      auto *table = static_cast<KeptBoxQuitTable *>(test);
                      KeptStartupDialog dialog(QStringLiteral("Floorwright"), table->robot(),
                                               cfgwinMain());
                      dialog.windows = {doc};
                      dialog.confirm(table->robot());
                    },
                    "No"},
        KeptBoxCase{"MessageOfTheDaysEditedMessage",
                    [](FWEConfigWindowTest *test, FWEEditMapWindow *)
                    {
                      auto *table = static_cast<KeptBoxQuitTable *>(test);
                      KeptMessageDialog dialog(table->robot(), QStringLiteral("MOTD"));
                      dialog.ask();
                    },
                    "No"}),
    [](const ::testing::TestParamInfo<KeptBoxCase> &info) { return std::string(info.param.name); });
