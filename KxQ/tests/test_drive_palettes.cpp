// The palette tool bar base, the map pan palette over a map view widget,
// the arrow-key registry and the keyboard preferences' modifier names.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQKeyboardUserPrefs.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQGui/KxQActionsRobot.h"
#include "KxQGui/KxQArrowKeys.h"
#include "KxQGui/KxQPaletteToolBar.h"
#include "KxQGui/KxQToolBarMapPan.h"
#include "KxQGui/KxQToolBarRobotDrive.h"
#include "KxQGui/KxQToolButton.h"
#include "KxQGui/KxQTriangleButton.h"
#include "KxQGui/KxQTriangleButtonBox.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace
{
class PaletteMapOwner : public KxQHasMapView
{
public:
  KxQMapView *mapView() override { return view; }
  KxQMapView *view = nullptr;
};

/// A palette that records every key signal with the auto-repeat flag read
/// during the emission.
class PaletteProbe : public QObject
{
public:
  explicit PaletteProbe(KxQPaletteToolBar *palette) : myPalette(palette)
  {
    QObject::connect(palette, &KxQPaletteToolBar::keyPressed,
                     [this](const QString &, int, int key) { record(key); });
    QObject::connect(palette, &KxQPaletteToolBar::keyReleased,
                     [this](const QString &, int, int key) { record(-key); });
  }
  std::vector<std::pair<int, bool>> seen;

private:
  void record(int key) { seen.push_back({key, myPalette->isAutoRepeat()}); }
  KxQPaletteToolBar *myPalette;
};

class DrivePalettesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    kxqtest::resetEnv(QString("DrivePalettesTest%1").arg(ourRun++));
    window.reset(new QMainWindow());
    window->resize(500, 400);
    mapData = new KxQMapData("map", nullptr);
    scene = new KxQMap(mapData);
    view = new KxQMapViewWidget(scene, window.get());
    window->setCentralWidget(view);
    window->show();
    QApplication::setActiveWindow(window.get());
    waitFor([&] { return QApplication::activeWindow() == window.get(); }, 2000);
    owner.view = view;
  }
  void TearDown() override
  {
    for (int mode : {1, 2, 3})
      if (KxQArrowKeys::getIt()->arrowKeyWidget(mode) != nullptr)
        KxQArrowKeys::getIt()->removeArrowKeyWidget(mode);
    KxQArrowKeys::getIt()->setCurrentMode(0, false);
    window.reset();
    delete scene;
    delete mapData;
    flushEvents();
    kxqtest::resetEnv();
  }

  static int ourRun;
  std::unique_ptr<QMainWindow> window;
  KxQMapData *mapData = nullptr;
  KxQMap *scene = nullptr;
  KxQMapViewWidget *view = nullptr;
  PaletteMapOwner owner;
};

int DrivePalettesTest::ourRun = 0;
} // namespace

TEST_F(DrivePalettesTest, APaletteReemitsItsKeysWithTheirRepeatFlagAndFollowsTheButtonStyle)
{
  KxQPaletteToolBar palette("/ToolBar/Test", window.get(), window.get());
  PaletteProbe probe(&palette);
  QKeyEvent first(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), false);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, QString(), false);
  for (QKeyEvent *event : {&first, &repeat, &release})
    QApplication::sendEvent(&palette, event);
  const std::vector<std::pair<int, bool>> expected = {
      {Qt::Key_Up, false}, {Qt::Key_Up, true}, {-Qt::Key_Up, false}};
  EXPECT_EQ(expected, probe.seen);

  KxQToolButton *shown = palette.createToolButton("a.png", "robot/", "A", "Tip A", nullptr, "");
  auto *hidden = new KxQToolButton(&palette);
  hidden->hide();
  palette.addToolButton(hidden);
  kxqtest::MessageCapture log;
  palette.addToolButton(nullptr);
  EXPECT_EQ(1, log.count("btn != NULL"));
  ASSERT_EQ(2, palette.toolButtons().size());
  EXPECT_EQ(QString("Tip A"), shown->toolTip());
  EXPECT_EQ(QString("Tip A"), shown->statusTip());
  EXPECT_FALSE(palette.isAddedHidden(0));
  EXPECT_TRUE(palette.isAddedHidden(1));
  window->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  EXPECT_EQ(Qt::ToolButtonTextBesideIcon, shown->toolButtonStyle());
  EXPECT_EQ(Qt::ToolButtonTextBesideIcon, hidden->toolButtonStyle());
  KxQToolButton *toggle = palette.createToggleButton("b.png", "robot/", "B", "", nullptr, nullptr);
  EXPECT_TRUE(toggle->isCheckable());
  EXPECT_TRUE(
      palette.createAutoRepeatButton("c.png", "robot/", "C", "", nullptr, nullptr)->autoRepeat());
}

TEST_F(DrivePalettesTest, ThePanPaletteMovesTheViewByItsButtonsAndKeys)
{
  KxQActionsMap actions(0, &owner, nullptr, true, false);
  KxQToolBarMapPan palette(&actions, "/ToolBar/PanPalette", window.get(), window.get());
  palette.setFloating(true);
  palette.show();
  ASSERT_TRUE(waitFor([&] { return palette.isVisible(); }));
  palette.grab().save("/tmp/48-pan-palette.png");
  EXPECT_EQ(QString("  Pan Map"), palette.windowTitle());
  EXPECT_EQ(static_cast<KxQMapView *>(view), palette.mapView());
  KxQTriangleButtonBox *box = palette.buttonBox();
  for (int i = 0; i < KxQTriangleButtonBox::BUTTON_COUNT; ++i)
  {
    EXPECT_TRUE(box->button(i)->isVisible());
    EXPECT_TRUE(box->button(i)->autoRepeat());
    EXPECT_TRUE(box->button(i)->isEnabled());
  }

  // Button 0 up, 1 down, 2 left, 3 right; on screen, at rotations 0 and 90.
  struct Case
  {
    double rotation;
    int button;
    double dx;
    double dy;
  };
  const Case cases[] = {{0, 3, 1, 0},  {0, 0, 0, 1},   {0, 2, -1, 0}, {0, 1, 0, -1},
                        {90, 3, 0, 1}, {90, 0, -1, 0}, {90, 1, 1, 0}};
  for (const Case &c : cases)
  {
    view->setZoomAndCenter(QPointF(0, 0), 1);
    view->setUserRotation(c.rotation);
    const KxQDoubleRect v = view->visibleMapRect();
    const double w = (v.maxX - v.minX + 1) * 0.05;
    const double h = (v.maxY - v.minY + 1) * 0.05;
    emit box->button(c.button)->pressed();
    EXPECT_NEAR(c.dx * w, view->center().x(), 1e-6) << c.rotation << " " << c.button;
    EXPECT_NEAR(c.dy * h, view->center().y(), 1e-6) << c.rotation << " " << c.button;
  }
  view->setUserRotation(0);

  // The Up key pans the view and shows the up button pressed till released.
  view->setZoomAndCenter(QPointF(0, 0), 1);
  QTest::keyPress(&palette, Qt::Key_Up);
  EXPECT_GT(view->center().y(), 0);
  EXPECT_TRUE(box->button(0)->isDown());
  QTest::keyRelease(&palette, Qt::Key_Up);
  EXPECT_FALSE(box->button(0)->isDown());

  // A tracking view turns the buttons off until tracking ends.
  auto *pose = new KxQPoseData(1, 0, false, scene);
  pose->setInitialized(true);
  auto *robot = new KxQMapPose(pose, nullptr, nullptr, 30);
  scene->addItem(robot, 30);
  view->setTrackingRobot(robot, 10);
  for (int i = 0; i < KxQTriangleButtonBox::BUTTON_COUNT; ++i)
    EXPECT_FALSE(box->button(i)->isEnabled());
  view->setTrackingRobot(nullptr, 10);
  EXPECT_TRUE(box->button(0)->isEnabled());

  // A window without a map view turns them off; a map window on again.
  QWidget plain;
  palette.handleWindowActivated(&plain);
  EXPECT_EQ(nullptr, palette.mapView());
  EXPECT_FALSE(box->button(0)->isEnabled());
  kxqtest::MessageCapture log;
  emit box->button(0)->pressed();
  EXPECT_EQ(1, log.count("view"));
}

TEST_F(DrivePalettesTest, TheFirstMapViewTakesTheMapModeAndTheFocusChoosesTheMode)
{
  KxQArrowKeys *keys = KxQArrowKeys::getIt();
  EXPECT_TRUE(keys->addArrowKeyWidget(KxQArrowKeys::MAP_MODE, view));
  auto *secondView = new KxQMapViewWidget(scene, window.get());
  kxqtest::MessageCapture log;
  EXPECT_FALSE(keys->addArrowKeyWidget(KxQArrowKeys::MAP_MODE, secondView));
  KxQActionsMap actions(0, &owner, nullptr, true, false);
  KxQToolBarMapPan pan(&actions, "/ToolBar/PanPalette", window.get(), window.get());
  EXPECT_FALSE(keys->addArrowKeyWidget(KxQArrowKeys::MAP_MODE, &pan));
  EXPECT_EQ(2, log.count("KxQArrowKeys::addArrowKeyWidget already added for 3"));
  EXPECT_EQ(view, keys->arrowKeyWidget(KxQArrowKeys::MAP_MODE));

  // The drive palette registered as its owners do; a click into it moves
  // the focus from the view.
  KxQActionsRobot robotActions(0, window.get(), nullptr);
  KxQToolBarRobotDrive drive(0, &robotActions, "ToolBar/RobotDrive", window.get(), window.get());
  EXPECT_TRUE(keys->addArrowKeyWidget(KxQArrowKeys::ROBOT_DRIVE_MODE, &drive));
  drive.show();
  // The window's activation may have given the view the focus already.
  view->clearFocus();
  view->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(waitFor([&] { return keys->currentMode() == KxQArrowKeys::MAP_MODE; }));
  QSignalSpy changes(keys, SIGNAL(modeChanged(int)));
  QTest::mouseClick(drive.buttonBox(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  ASSERT_TRUE(waitFor([&] { return keys->currentMode() == KxQArrowKeys::ROBOT_DRIVE_MODE; }));
  ASSERT_EQ(2, changes.count());
  EXPECT_EQ(0, changes.at(0).at(0).toInt());
  EXPECT_EQ(1, changes.at(1).at(0).toInt());

  // setCurrentMode with and without moving the focus.
  keys->setCurrentMode(KxQArrowKeys::MAP_MODE, false);
  EXPECT_FALSE(view->hasFocus());
  keys->setCurrentMode(KxQArrowKeys::NO_MODE, false);
  QApplication::setActiveWindow(window.get());
  keys->setCurrentMode(KxQArrowKeys::MAP_MODE, true);
  EXPECT_TRUE(waitFor([&] { return view->hasFocus(); }));

  // A destroyed view frees its mode.
  keys->removeArrowKeyWidget(KxQArrowKeys::ROBOT_DRIVE_MODE);
  delete view;
  view = nullptr;
  owner.view = nullptr;
  EXPECT_EQ(nullptr, keys->arrowKeyWidget(KxQArrowKeys::MAP_MODE));
  EXPECT_TRUE(keys->addArrowKeyWidget(KxQArrowKeys::MAP_MODE, secondView));
}

TEST(KeyboardUserPrefsTest, ModifierNamesAndKeys)
{
  struct Case
  {
    int modifiers;
    const char *text;
  };
  const int shift = int(Qt::ShiftModifier);
  const int ctrl = int(Qt::ControlModifier);
  const int alt = int(Qt::AltModifier);
  const Case cases[] = {{shift, "Shift"},
                        {ctrl, "Ctrl"},
                        {ctrl | shift, "Ctrl-Shift"},
                        {alt, "Alt"},
                        {shift | alt, "Shift-Alt"},
                        {ctrl | alt, "Ctrl-Alt"},
                        {ctrl | shift | alt, "Ctrl-Shift-Alt"},
                        {int(Qt::MetaModifier), ""},
                        {0, ""}};
  for (const Case &c : cases)
    EXPECT_EQ(QString(c.text), KxQKeyboardUserPrefs::modifierText(c.modifiers)) << c.text;
  EXPECT_EQ(int(Qt::Key_Shift), KxQKeyboardUserPrefs::modifierKey(shift));
  EXPECT_EQ(int(Qt::Key_Control), KxQKeyboardUserPrefs::modifierKey(ctrl));
  EXPECT_EQ(int(Qt::Key_Alt), KxQKeyboardUserPrefs::modifierKey(alt));
  EXPECT_EQ(int(Qt::Key_Meta), KxQKeyboardUserPrefs::modifierKey(int(Qt::MetaModifier)));
  EXPECT_EQ(-1, KxQKeyboardUserPrefs::modifierKey(ctrl | shift));
}
