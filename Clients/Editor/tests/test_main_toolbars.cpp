// The main window's robot commands tool bar, view actions and tool bar
// customizing. With FW_SCREENSHOT_DIR set, the window, the tool bar, the
// Customize dialog and the command dialog are photographed there, with a
// simulated robot connected and current.

#include "FWEGui/FWEMainWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQActionsRobotTools.h"
#include "KxQGui/KxQActionsView.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQCustomizeToolBarDialog.h"
#include "KxQGui/KxQListDefnBox.h"
#include "KxQGui/KxQRobotCommandControls.h"
#include "KxQGui/KxQRobotCommandDialog.h"
#include "KxQGui/KxQToolBarRobotCommand.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

TEST(FWEMainToolBarsTest, CommandsToolBarViewActionsAndCustomize)
{
  const QString shots = qEnvironmentVariable("FW_SCREENSHOT_DIR");
  const QString icons = shots.isEmpty() ? QString() : kxqtest::projectIconFolder();
  if (!icons.isEmpty())
    KxQEnv::getIt()->setIconPath(icons);
  FWEMainWindow *window = FWEMainWindow::getIt();
  EXPECT_NE(nullptr, qobject_cast<KxQActionsView *>(window->actionSet(6)));
  KxQToolBarRobotCommand *bar = window->commandToolBar();
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(QString("CommandTools"), bar->objectName());
  EXPECT_EQ(QString("/ToolBar/Commands"), bar->settingsGroup());
  EXPECT_TRUE(bar->isHidden());
  std::unique_ptr<QMenu> menu(window->createPopupMenu());
  ASSERT_NE(nullptr, menu);
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_EQ(QString("Customize..."), menu->actions().last()->text());

  if (shots.isEmpty())
    return;
  kxqtest::ToolkitLink link({"update", "stop", "listCommands", "listStringCommands"}, 1, "R7");
  link.robot.change(
      [](fwtest::SimulatedRobot::State &s)
      {
        s.commands = {{"beep", "Beeps once <b>loudly</b>"}, {"reboot", "Restarts the robot"}};
        s.stringCommands = {{"say2", "Says the parameter"}};
      });
  link.server.addData("beep");
  link.server.addData("say2");
  link.server.addData("reboot");
  ASSERT_NE(nullptr, link.connect());
  KxQEnv::getIt()->setCurrentRobotId(1);
  ASSERT_TRUE(kxqtest::waitFor([&] { return bar->robotId() == 1; }));
  window->show();
  bar->show();
  bar->controls()->commandCombo()->setCurrentIndex(1);
  kxqtest::flushEvents();
  QDir().mkpath(shots);
  window->grab().save(shots + "/main_window.png");
  bar->grab().save(shots + "/commands_toolbar.png");

  int listed = -1;
  QTimer::singleShot(300,
                     [&]
                     {
                       auto *dialog = qobject_cast<KxQCustomizeToolBarDialog *>(
                           QApplication::activeModalWidget());
                       if (dialog != nullptr)
                       {
                         listed = dialog->listBox()->count(0) + dialog->listBox()->count(1);
                         dialog->grab().save(shots + "/customize_dialog.png");
                         QMetaObject::invokeMethod(dialog, "reject");
                       }
                     });
  window->customize();
  // Only the edit tool bar is offered, and the window has none yet.
  EXPECT_EQ(0, listed);

  KxQActionsRobotTools tools(1, window, nullptr, false);
  tools.customCommandsAction()->trigger();
  KxQRobotCommandDialog *dialog = tools.customCommandsDialog();
  ASSERT_NE(nullptr, dialog);
  dialog->controls()->commandCombo()->setCurrentIndex(2);
  dialog->controls()->paramCombo()->setEditText("hello");
  kxqtest::flushEvents();
  dialog->grab().save(shots + "/command_dialog.png");
  delete dialog;
  bar->hide();
  KxQEnv::getIt()->setCurrentRobotId(0);
  kxqtest::flushEvents();
}
