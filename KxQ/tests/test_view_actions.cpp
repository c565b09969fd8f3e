// View actions, the check tool button, the widget action buttons, the
// feedback slider box, the Speed and Say tools and the keyboard page.

#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLineData.h"
#include "KxQGui/KxQActionsView.h"
#include "KxQGui/KxQCheckColorBox.h"
#include "KxQGui/KxQCheckToolButton.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQFeedbackSlider.h"
#include "KxQGui/KxQFeedbackSliderBox.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQLabelSlider.h"
#include "KxQGui/KxQMainWindowUserPrefs.h"
#include "KxQGui/KxQPixmapSlider.h"
#include "KxQGui/KxQRobotCommanderPrefsBox.h"
#include "KxQGui/KxQSlider.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQGui/KxQToolRobotSay.h"
#include "KxQGui/KxQToolRobotThrottle.h"
#include "KxQGui/KxQUserPrefsDialog.h"
#include "KxQGui/KxQWidgetActionToggleButton.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapLineMeasure.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommanderUserPrefs.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::ToolkitLink;
using kxqtest::waitFor;

namespace
{
class ViewActionsTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv(QString("ViewActionsTest%1").arg(ourRun++)); }
  void TearDown() override
  {
    links.clear();
    flushEvents();
    kxqtest::clearToolkits();
    KxQ::setCoordDisplay(KxQ::COORD_DISPLAY_MILLIMETERS);
    kxqtest::resetEnv();
  }

  ToolkitLink *connect(const std::vector<std::string> &names, int id)
  {
    links.emplace_back(new ToolkitLink(names, id, QString("R%1").arg(id)));
    return links.back()->connect() != nullptr ? links.back().get() : nullptr;
  }

  static int ourRun;
  std::vector<std::unique_ptr<ToolkitLink>> links;
};

int ViewActionsTest::ourRun = 0;
} // namespace

TEST_F(ViewActionsTest, CoordinateActionsExcludeEachOtherAndMeasureLinesFollow)
{
  QMainWindow window;
  KxQMainWindowUserPrefs prefs(false);
  KxQEnv::getIt()->setMainWindowUserPrefs(&prefs);
  KxQEnv::getIt()->setCoordDisplayPrefs(&prefs);
  KxQ::setCoordDisplay(KxQ::COORD_DISPLAY_METERS);
  KxQActionsView view(&window);
  QSignalSpy prefsSpy(&prefs, SIGNAL(prefsChanged()));
  QAction *actions[4];
  for (int mode = 0; mode < 4; ++mode)
    actions[mode] = view.createCoordDisplayActions(mode);
  EXPECT_EQ(actions[2], view.createCoordDisplayActions(2));
  EXPECT_TRUE(actions[1]->isChecked());
  EXPECT_EQ(0, prefsSpy.count());

  KxQLineData *line = new KxQLineData(QPoint(0, 0), QPoint(1000, 0));
  KxQMapItemUserPrefs itemPrefs("Measure", false);
  KxQMapLineMeasure measure(line, &itemPrefs, nullptr, 0);
  const QString metres = measure.text();
  EXPECT_EQ(KxQ::toLengthText(1000), metres);
  actions[0]->trigger();
  EXPECT_FALSE(actions[1]->isChecked());
  EXPECT_EQ(int(KxQ::COORD_DISPLAY_MILLIMETERS), KxQ::coordDisplay());
  EXPECT_EQ(int(KxQ::COORD_DISPLAY_MILLIMETERS), prefs.coordDisplay());
  EXPECT_EQ(KxQ::toLengthText(1000), measure.text());
  EXPECT_NE(metres, measure.text());
  KxQEnv::getIt()->setCoordDisplayPrefs(nullptr);
  KxQEnv::getIt()->setMainWindowUserPrefs(nullptr);
  delete line;
}

TEST_F(ViewActionsTest, TheLabelsActionFollowsTheToolButtonStyle)
{
  QMainWindow window;
  window.setToolButtonStyle(Qt::ToolButtonIconOnly);
  KxQActionsView view(&window);
  QAction *labels = view.createToolbarLabelsAction();
  EXPECT_FALSE(labels->isChecked());
  window.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  EXPECT_TRUE(labels->isChecked());
  EXPECT_EQ(Qt::ToolButtonTextBesideIcon, window.toolButtonStyle());
  window.setToolButtonStyle(Qt::ToolButtonTextOnly);
  EXPECT_FALSE(labels->isChecked());
  labels->trigger();
  EXPECT_EQ(Qt::ToolButtonTextUnderIcon, window.toolButtonStyle());
}

TEST_F(ViewActionsTest, CheckToolButtonIconFollowsCheckAndExtra)
{
  KxQCheckToolButton button("Map");
  EXPECT_TRUE(button.pixmap().isNull());
  QIcon icons[4];
  for (int i = 0; i < 4; ++i)
  {
    QPixmap pixmap(4, 4);
    pixmap.fill(QColor(i * 60, 0, 0));
    icons[i] = QIcon(pixmap);
    button.setIcon(icons[i], i);
  }
  auto index = [&]
  {
    const QRgb pixel = button.toolButton()->icon().pixmap(4, 4).toImage().pixel(1, 1);
    return qRed(pixel) / 60;
  };
  QSignalSpy toggled(&button, SIGNAL(toggled(bool)));
  EXPECT_EQ(0, index());
  button.setExtra(true);
  EXPECT_EQ(1, index());
  button.checkBox()->setChecked(true);
  EXPECT_EQ(3, index());
  ASSERT_EQ(1, toggled.count());
  EXPECT_TRUE(toggled[0][0].toBool());
  button.setExtra(false);
  EXPECT_EQ(2, index());
  QSignalSpy clicked(&button, SIGNAL(clicked()));
  button.toolButton()->click();
  EXPECT_EQ(1, clicked.count());
  EXPECT_TRUE(button.isOn());
}

TEST_F(ViewActionsTest, TwoButtonsOfOneToggleActionShareTheirState)
{
  QToolBar first;
  QToolBar second;
  KxQWidgetActionToggleButton action("map_pan.png", "map/", "Pan", "Pan the map", nullptr);
  first.addAction(&action);
  second.addAction(&action);
  auto *a = qobject_cast<QToolButton *>(first.widgetForAction(&action));
  auto *b = qobject_cast<QToolButton *>(second.widgetForAction(&action));
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  QSignalSpy toggled(&action, SIGNAL(toggled(bool)));
  a->click();
  EXPECT_TRUE(a->isChecked());
  EXPECT_TRUE(b->isChecked());
  ASSERT_EQ(1, toggled.count());
  EXPECT_TRUE(toggled[0][0].toBool());
  QSignalSpy bToggled(b, SIGNAL(toggled(bool)));
  action.setChecked(false);
  EXPECT_FALSE(a->isChecked());
  EXPECT_FALSE(b->isChecked());
  EXPECT_EQ(0, bToggled.count());
  // Bound to a robot without a commander: disabled with its buttons.
  action.bindRobotCommand(5, 9);
  EXPECT_FALSE(action.isEnabled());
  EXPECT_FALSE(a->isEnabled());
}

namespace
{
class TestSliderBox : public KxQFeedbackSliderBox
{
public:
  TestSliderBox() : KxQFeedbackSliderBox(1) {}
  bool isSliderFollowingValue(KxQFeedbackSlider *, int) override { return true; }
};
} // namespace

TEST_F(ViewActionsTest, FeedbackSlidersStepClampAndResetQuietly)
{
  TestSliderBox box;
  ASSERT_EQ(0, box.addSlider("Robot In:", QIcon(), QIcon(), "-", "+", 0, 100, nullptr, nullptr));
  box.addSlider("B", QIcon(), QIcon(), "-", "+", 0, 10, nullptr, nullptr);
  box.addSlider("C", QIcon(), QIcon(), "-", "+", 0, 10, nullptr, nullptr);
  KxQFeedbackSlider *slider = box.getSlider(0);
  ASSERT_NE(nullptr, slider);
  EXPECT_EQ(QString("Robot In"), slider->objectName());
  EXPECT_EQ(10, slider->pageStep());
  EXPECT_EQ(0, slider->value());
  EXPECT_EQ(100, slider->feedbackValue());
  kxqtest::MessageCapture log;
  slider->setFeedbackValue(150);
  EXPECT_TRUE(log.contains("maximum() >= v"));
  EXPECT_EQ(100, slider->feedbackValue());
  box.setSliderValue(slider, 40);
  EXPECT_EQ(40, slider->value());
  EXPECT_EQ(40, slider->feedbackValue());
  QSignalSpy changed(slider, SIGNAL(valueChanged(int)));
  box.setSliderEnabled(0, false);
  EXPECT_EQ(0, changed.count());
  EXPECT_EQ(0, slider->value());
  EXPECT_EQ(0, slider->feedbackValue());
  EXPECT_FALSE(box.isSliderEnabled(0));
  EXPECT_FALSE(box.isSliderEnabled(-1));
  EXPECT_EQ(nullptr, box.getSlider(3));
}

TEST_F(ViewActionsTest, SpeedToolsShareTheRatioOfRatioRobots)
{
  ASSERT_NE(nullptr, connect({"update", "stop", "ratioDrive"}, 1));
  ASSERT_NE(nullptr, connect({"update", "stop"}, 2));
  QMainWindow window;
  KxQToolRobotThrottle one(1, "Speed", QIcon(), &window);
  KxQToolRobotThrottle two(1, "Speed", QIcon(), &window);
  one.setRobotId(1);
  two.setRobotId(1);
  EXPECT_TRUE(one.slider()->isEnabled());
  EXPECT_EQ(50, one.slider()->value());
  one.slider()->setValue(20);
  EXPECT_EQ(20, two.slider()->value());
  two.setRobotId(2);
  EXPECT_FALSE(two.slider()->isEnabled());
  window.setToolButtonStyle(Qt::ToolButtonIconOnly);
  EXPECT_TRUE(one.label()->isHidden());
  window.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  EXPECT_FALSE(one.label()->isHidden());
  one.slider()->setValue(50);
}

TEST_F(ViewActionsTest, SayToolSendsTheTextAsTypedAndKeepsTwenty)
{
  ToolkitLink *link = connect({"update", "stop", "netSay"}, 1);
  ASSERT_NE(nullptr, link);
  ASSERT_NE(nullptr, connect({"update", "stop"}, 2));
  KxQToolRobotSay say(1, nullptr, nullptr);
  KxQComboBox *field = say.textField();
  EXPECT_FALSE(say.sayButton()->isEnabled());
  field->setEditText(" hi ");
  ASSERT_TRUE(say.sayButton()->isEnabled());
  say.sayButton()->click();
  std::vector<fwtest::Bytes> bodies = link->bodiesUntilStop("netSay");
  ASSERT_EQ(1u, bodies.size());
  EXPECT_EQ(fwtest::Bytes({' ', 'h', 'i', ' ', 0}), bodies[0]);
  for (int i = 0; i < 21; ++i)
  {
    field->setEditText(QString("t%1").arg(i));
    say.handleSayButtonClicked();
  }
  EXPECT_EQ(20, field->count());
  EXPECT_EQ(QString("t20"), field->itemText(0));
  say.setRobotId(2);
  EXPECT_FALSE(field->isEnabled());
  EXPECT_FALSE(say.sayButton()->isEnabled());
}

TEST_F(ViewActionsTest, TheKeyboardPageShowsOneOrThreeSlidersAndSaves)
{
  ASSERT_NE(nullptr, connect({"update", "stop", "ratioDrive"}, 1));
  ASSERT_NE(nullptr, connect({"update", "stop"}, 2));
  KxQEnv *env = KxQEnv::getIt();
  env->setCurrentRobotId(1);
  ASSERT_TRUE(waitFor([&] { return env->currentRobotId() == 1; }));
  {
    KxQUserPrefsDialog dialog("Preferences", nullptr, nullptr, false, Qt::WindowFlags(), 1);
    auto *page = qobject_cast<KxQRobotCommanderPrefsBox *>(dialog.tabWidget()->widget(0));
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(QString("&Keyboard"), page->title());
    EXPECT_NE(nullptr, page->throttleSlider());
    EXPECT_EQ(nullptr, page->forwardSlider());
  }
  KxQRobotCommanderUserPrefs *shared = KxQRobotCommander::getIt(2)->userPrefs(true);
  shared->setReverseKeyVelocity(450);
  env->setCurrentRobotId(2);
  ASSERT_TRUE(waitFor([&] { return env->currentRobotId() == 2; }));
  KxQUserPrefsDialog dialog("Preferences", nullptr, nullptr, false, Qt::WindowFlags(), 1);
  auto *page = qobject_cast<KxQRobotCommanderPrefsBox *>(dialog.tabWidget()->widget(0));
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(nullptr, page->throttleSlider());
  ASSERT_NE(nullptr, page->reverseSlider());
  EXPECT_EQ(500, page->forwardSlider()->slider()->value());
  EXPECT_EQ(400, page->reverseSlider()->slider()->value());
  EXPECT_EQ(50, page->turnSlider()->slider()->value());

  // Reset puts the stored value back; save writes the group.
  page->turnSlider()->slider()->setValue(120);
  EXPECT_EQ(50, shared->turnKeyVelocity());
  page->resetPrefs();
  EXPECT_EQ(50, page->turnSlider()->slider()->value());
  page->turnSlider()->slider()->setValue(130);
  page->savePrefs();
  EXPECT_EQ(130, shared->turnKeyVelocity());
  EXPECT_EQ(130, kxqtest::settingsStore()->value("/RobotCmdPrefs/turnVel").toInt());
  shared->setReverseKeyVelocity(200);
  shared->setTurnKeyVelocity(50);
}
