// The main window's status bar: the map item and cursor readouts on a real
// map window, the robot indicators against the robot-server fixture, the
// scanner's icons and the fleet server's replay, and the least of the main
// window's notices that the indicators call.
#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEStatusCursorPosition.h"
#include "FWEGui/FWEStatusDominorReplay.h"
#include "FWEGui/FWEStatusIdleProcessing.h"
#include "FWEGui/FWEStatusMapLine.h"
#include "FWEGui/FWEStatusMapPose.h"
#include "FWEGui/FWEStatusMapRect.h"
#include "FWEScan/FWEStatusMapScan.h"
#include "FWEScan/FWEStatusMapScanId.h"
#include "FWEScan/FWEStatusMapping.h"
#include "FWEGui/FWEStatusRobotConnection.h"
#include "FWEWidgets/FWEStatusRobotTemperature.h"
#include "FWEWidgets/FWEStatusRobotVoltage.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEScan/FWEMapScanner.h"
#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEnv.h"
#include "KxQRobot/KxQDebugReplayData.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "fwtesting/MapData.h"
#include "fwtesting/RobotTaskService.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace fwe_status_bar_test
{
using StatusLink = kxqtest::ToolkitLinkOf<FWEClientRobotToolkit>;
using StatusRobotState = fwtest::SimulatedRobot::State;

FWEMainWindow *statusMainWindow()
{
  return FWEMainWindow::getIt();
}

/// Saves a picture of a widget when the run asks for them.
void statusPhotograph(QWidget *widget, const QString &name)
{
  const QString dir = qEnvironmentVariable("FW_SCREENSHOT_DIR");
  if (dir.isEmpty() || widget == nullptr)
    return;
  QDir().mkpath(dir);
  widget->grab().save(dir + "/" + name + ".png");
}

/// A tool tip as the user reads it: rich text when Qt takes it for such.
QString statusShownText(const QString &tip)
{
  if (!Qt::mightBeRichText(tip))
    return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

/// An edit window of a robot that is no map window (like a robot's
/// configuration).
class StatusRobotWindow : public FWEEditWindow
{
public:
  explicit StatusRobotWindow(const QString &path)
      : FWEEditWindow(path, nullptr, "StatusRobotWindow", false)
  {
  }
  int remoteTargetType() override { return FWEFileFormats::CONFIG_TARGET; }
  bool isSearchable() override { return false; }
  QWidget *searchOptions() override { return nullptr; }
  QWidget *searchResults() override { return nullptr; }
};

/// The line readout with its angle formatting in reach.
class StatusAngleProbe : public FWEStatusMapLine
{
public:
  StatusAngleProbe() : FWEStatusMapLine(nullptr) {}
  QString angle(double degrees)
  {
    setAngleValue(angleIndex(), degrees);
    return valueText(angleIndex());
  }
};

const char *const STATUS_MAP_OBJECTS =
    "Cairn: Goal 1234 500 0.000000 \"\" ICON \"G1\"\n"
    "Cairn: ForbiddenLine 0 0 0.000000 \"\" ICON \"L1\" 0 0 3 4\n"
    "Cairn: ForbiddenLine 0 0 0.000000 \"\" ICON \"L2\" 0 0 30000 40000\n"
    "Cairn: ForbiddenArea 0 0 30.000000 \"\" ICON \"A1\" 0 0 2000 500\n";

class StatusBarTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    const QString icons = kxqtest::projectIconFolder();
    if (!icons.isEmpty())
      KxQEnv::getIt()->setIconPath(icons);
    statusMainWindow()->show();
    flushEvents();
  }

  void SetUp() override
  {
    FWEWindowKinds::registerAll();
    ASSERT_TRUE(myDir.isValid());
    statusMainWindow()->userPrefs()->setCoordDisplay(KxQ::COORD_DISPLAY_MILLIMETERS);
  }

  void TearDown() override
  {
    statusMainWindow()->setStatusRobotId(0);
    if (!myWindow.isNull())
    {
      QPointer<FWEEditMapWindow> window = myWindow;
      window->undoStack()->setClean();
      window->close();
      waitFor([&] { return window.isNull(); });
    }
    link.reset();
    kxqtest::clearToolkits();
    statusMainWindow()->userPrefs()->setCoordDisplay(KxQ::COORD_DISPLAY_MILLIMETERS);
    flushEvents();
  }

  const FWEMainWindow::StatusWidgets &widgets() { return statusMainWindow()->statusWidgets(); }

  /// Opens a map of the objects above and makes it the active window.
  FWEEditMapWindow *openMap()
  {
    std::string text = "2D-Map-Ex4\nMinPos: -20000 -20000\nMaxPos: 40000 50000\nNumPoints: 2\n"
                       "PointsAreSorted: false\nResolution: 100\n";
    text += STATUS_MAP_OBJECTS;
    fwtest::appendMapPoints(&text, "", {{-20000, -20000}, {40000, 50000}});
    const QString file = myDir.filePath(QStringLiteral("status.map"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.c_str()) != qint64(text.size()))
      return nullptr;
    out.close();
    myWindow = qobject_cast<FWEEditMapWindow *>(
        statusMainWindow()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
    if (myWindow.isNull())
      return nullptr;
    waitFor(
        [&]
        {
          return myWindow.isNull() ||
                 (myWindow->mapData() != nullptr &&
                  myWindow->mapData()->readState() != KxQMapData::READ_PENDING &&
                  myWindow->mapViewWidget()->map()->areMapItemsCreated());
        });
    statusMainWindow()->activateEditWindow(myWindow);
    flushEvents();
    return myWindow.data();
  }

  KxQCoordDataSubject *object(const char *tag)
  {
    return myWindow->mapData()->findObject(QLatin1String(tag));
  }

  /// Selects the objects of these tags only.
  void select(std::initializer_list<const char *> tags)
  {
    KxQMap *scene = myWindow->mapViewWidget()->map();
    bool first = true;
    for (const char *tag : tags)
    {
      KxQMapCoordItem *item = scene->findItemByTag(QLatin1String(tag), QString(),
                                                   object(tag)->robotId(), KxQ::NULL_LAYER_ID);
      ASSERT_NE(nullptr, item) << tag;
      ASSERT_EQ(object(tag), item->subject()) << tag;
      if (first)
        scene->selectOnly(item, true);
      else
        scene->selectItem(item, true);
      first = false;
    }
    flushEvents();
  }

  QTemporaryDir myDir;
  QPointer<FWEEditMapWindow> myWindow;
  std::unique_ptr<StatusLink> link;
};
} // namespace fwe_status_bar_test

using namespace fwe_status_bar_test;

TEST_F(StatusBarTest, TheStatusBarHoldsItsWidgetsInOrderHiddenUntilTheyShowSomething)
{
  const FWEMainWindow::StatusWidgets &w = widgets();
  const QList<QWidget *> expected = {w.mapping,     w.idleProcessing, w.mapScanId,      w.mapScan,
                                     w.temperature, w.voltage,        w.connection,     w.mapLine,
                                     w.mapPose,     w.mapRect,        w.cursorPosition, w.replay};
  QList<QWidget *> made;
  for (QObject *child : statusMainWindow()->statusBar()->children())
    if (expected.contains(qobject_cast<QWidget *>(child)))
      made.append(static_cast<QWidget *>(child));
  EXPECT_EQ(expected, made);
  // The map readouts stand left, under a temporary message; the rest right.
  for (QWidget *widget : expected)
  {
    SCOPED_TRACE(widget->metaObject()->className());
    EXPECT_FALSE(widget->isVisible());
  }
  EXPECT_FALSE(w.mapLine->isPermanent());
  EXPECT_TRUE(w.cursorPosition->isPermanent());
  EXPECT_EQ(QStringLiteral("<p align=center><b>Mapping Status</b></p><p>This indicates that the "
                           "robot is currently making a map. </p>"),
            w.mapping->whatsThis());
}

TEST_F(StatusBarTest, ReadoutsShowTheSelectedObjectInTheUsersUnits)
{
  ASSERT_NE(nullptr, openMap());
  const FWEMainWindow::StatusWidgets &w = widgets();
  FWEStatusMapLine *line = w.mapLine;
  FWEStatusMapPose *pose = w.mapPose;
  FWEStatusMapRect *rect = w.mapRect;
  EXPECT_TRUE(w.cursorPosition->isVisible());

  select({"L1"});
  ASSERT_TRUE(line->isVisible());
  EXPECT_FALSE(pose->isVisible());
  EXPECT_EQ(QStringLiteral("5"), line->valueText(line->lengthIndex()));
  EXPECT_EQ(QStringLiteral("53.130102\u00B0"), line->valueText(line->angleIndex()));
  EXPECT_EQ(QStringLiteral("(0,0)"), line->valueText(line->startIndex()));
  EXPECT_EQ(QStringLiteral("(3,4)"), line->valueText(line->endIndex()));
  EXPECT_EQ(QStringLiteral("FORBIDDEN LINE L1:"), line->titleText());

  // The line's end moved: the readout follows its data.
  auto *l1 = dynamic_cast<KxQLineData *>(object("L1"));
  ASSERT_NE(nullptr, l1);
  const struct
  {
    QPoint end;
    const char *angle;
    const char *length;
  } ends[] = {
      {{-10, 0}, "180.0\u00B0", "10"}, {{0, -10}, "-90.0\u00B0", "10"}, {{0, 0}, "0.0\u00B0", "0"}};
  for (const auto &c : ends)
  {
    l1->setEndPoint(c.end);
    flushEvents();
    EXPECT_EQ(QString::fromUtf8(c.angle), line->valueText(line->angleIndex()));
    EXPECT_EQ(QLatin1String(c.length), line->valueText(line->lengthIndex()));
  }
  // Half a millimetre rounds up at a line's end.
  l1->setPoints(QPoint(0, 0), QPoint(1234, 0));
  l1->transform(QTransform::fromTranslate(0.5, 0), true);
  flushEvents();
  EXPECT_EQ(QStringLiteral("(1235,0)"), line->valueText(line->endIndex()));

  select({"L2"});
  EXPECT_EQ(QStringLiteral("50000"), line->valueText(line->lengthIndex()));

  // A goal: truncated position, its tag in the title.
  object("G1")->moveBy(0.9, 0);
  select({"G1"});
  ASSERT_TRUE(pose->isVisible());
  EXPECT_FALSE(line->isVisible());
  EXPECT_EQ(QStringLiteral("(1234,500)"), pose->valueText(pose->positionIndex()));
  EXPECT_EQ(QStringLiteral("GOAL G1:"), pose->titleText());

  select({"A1"});
  ASSERT_TRUE(rect->isVisible());
  EXPECT_EQ(QStringLiteral("Area ="), rect->captionText(rect->shortSideIndex()));
  EXPECT_EQ(QStringLiteral("501"), rect->valueText(rect->shortSideIndex()));
  EXPECT_EQ(QStringLiteral("x"), rect->captionText(rect->longSideIndex()));
  EXPECT_EQ(QStringLiteral("2001"), rect->valueText(rect->longSideIndex()));
  EXPECT_EQ(QStringLiteral("30.0\u00B0"), rect->valueText(rect->angleIndex()));
  statusPhotograph(statusMainWindow(), QStringLiteral("status_rect"));

  // Feet and inches: shown at once.
  statusMainWindow()->userPrefs()->setCoordDisplay(KxQ::COORD_DISPLAY_FEET_INCHES);
  EXPECT_EQ(KxQ::toLengthText(501), rect->valueText(rect->shortSideIndex()));
  EXPECT_NE(QStringLiteral("501"), rect->valueText(rect->shortSideIndex()));
  statusMainWindow()->userPrefs()->setCoordDisplay(KxQ::COORD_DISPLAY_MILLIMETERS);

  select({"A1", "G1"});
  EXPECT_FALSE(rect->isVisible());
  EXPECT_FALSE(pose->isVisible());
  EXPECT_TRUE(rect->valueText(rect->shortSideIndex()).isEmpty());

  // A window that is no map window hides every readout.
  select({"L1"});
  ASSERT_TRUE(line->isVisible());
  StatusRobotWindow other(myDir.filePath(QStringLiteral("robot.cfg")));
  emit statusMainWindow()->editWindowActivated(&other);
  EXPECT_FALSE(line->isVisible());
  EXPECT_FALSE(w.cursorPosition->isVisible());
  EXPECT_EQ(nullptr, line->mapView());
  emit statusMainWindow()->editWindowActivated(myWindow);
  EXPECT_TRUE(line->isVisible());
  EXPECT_TRUE(w.cursorPosition->isVisible());
}

TEST_F(StatusBarTest, AnglesWrapIntoTheHalfOpenCircle)
{
  StatusAngleProbe probe;
  const struct
  {
    double degrees;
    const char *shown;
  } cases[] = {{180, "180.0\u00B0"},
               {-180, "180.0\u00B0"},
               {540, "180.0\u00B0"},
               {-90.5, "-90.5\u00B0"},
               {90, "90.0\u00B0"}};
  for (const auto &c : cases)
    EXPECT_EQ(QString::fromUtf8(c.shown), probe.angle(c.degrees)) << c.degrees;
}

TEST_F(StatusBarTest, CursorReadoutCutsTowardZeroAndBlanksWhenTheMouseLeaves)
{
  ASSERT_NE(nullptr, openMap());
  FWEStatusCursorPosition *cursor = widgets().cursorPosition;
  KxQMapViewWidget *view = myWindow->mapViewWidget();
  ASSERT_TRUE(view->setZoomAndCenter(QPointF(0, 0), 10.0));
  const QPointF aimed = view->mapPointToScreen(QPointF(-0.7, 12.9));
  const QPoint pixel(qRound(aimed.x()), qRound(aimed.y()));
  const QPointF map = view->screenPointToMap(QPointF(pixel));
  ASSERT_GT(map.x(), -1.0);
  ASSERT_LT(map.x(), 0.0);
  ASSERT_GT(map.y(), 12.0);
  ASSERT_LT(map.y(), 13.0);
  QTest::mouseMove(view, pixel);
  QMouseEvent move(QEvent::MouseMove, QPointF(pixel), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  flushEvents();
  EXPECT_EQ(QStringLiteral("0"), cursor->valueText(cursor->xIndex()));
  EXPECT_EQ(QStringLiteral("12"), cursor->valueText(cursor->yIndex()));
  const int width = cursor->minimumWidth();

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view, &leave);
  flushEvents();
  EXPECT_TRUE(cursor->valueText(cursor->xIndex()).isEmpty());
  EXPECT_TRUE(cursor->isVisible());
  EXPECT_GE(cursor->minimumWidth(), width);
  // Selecting changes nothing here.
  select({"G1"});
  EXPECT_TRUE(cursor->valueText(cursor->xIndex()).isEmpty());
}

// The readout's fields keep their size while a value fits, and grow for
// one that does not, which then shows whole.
TEST_F(StatusBarTest, CursorReadoutGrowsForAWiderValueAndShowsItWhole)
{
  ASSERT_NE(nullptr, openMap());
  FWEStatusCursorPosition *cursor = widgets().cursorPosition;
  cursor->setCursorPosition(QPoint(12, -34));
  flushEvents();
  QLabel *x = nullptr;
  for (QLabel *label : cursor->findChildren<QLabel *>())
    if (label->text() == cursor->valueText(cursor->xIndex()))
      x = label;
  ASSERT_NE(nullptr, x);
  const int width = x->width();
  cursor->setCursorPosition(QPoint(-98765, 43));
  flushEvents();
  EXPECT_EQ(width, x->width());
  cursor->setCursorPosition(QPoint(-987654321, 43));
  flushEvents();
  EXPECT_EQ(cursor->valueText(cursor->xIndex()), x->text());
  EXPECT_GT(x->width(), width);
  EXPECT_GE(x->contentsRect().width(), x->fontMetrics().horizontalAdvance(x->text()));
  EXPECT_GE(cursor->minimumWidth(), cursor->sizeHint().width());
}

TEST_F(StatusBarTest, TemperatureLevelsBlinkAndFileTheNotices)
{
  link.reset(new StatusLink({"update", "temperatureInfo", "batteryInfo", "stop"}, 1, "R"));
  link->robot.change(
      [](StatusRobotState &s)
      {
        s.highTemperature = 50;
        s.disabledMotorsTemperature = 70;
        s.temperature = 40;
      });
  ASSERT_NE(nullptr, link->connect());
  KxQRobotData *data = link->toolkit->getRobotData();
  ASSERT_TRUE(waitFor([&] { return data->isInitialized() && data->temperature() == 40; }));
  FWEMainWindow *main = statusMainWindow();
  main->setStatusRobotId(1);
  FWEStatusRobotTemperature *temp = widgets().temperature;
  ASSERT_TRUE(temp->isVisible());
  // The test steps the blinking by hand: the timer itself never fires here.
  temp->blinkTimer()->setInterval(24 * 3600 * 1000);
  EXPECT_EQ(1, temp->level());
  EXPECT_EQ(QStringLiteral(" 40\u00B0C"), temp->detailsLabel()->text());
  QSignalSpy pending(main, &FWEMainWindow::messagePending);

  auto setTemperature = [&](int t)
  {
    link->robot.change([t](StatusRobotState &s) { s.temperature = int8_t(t); });
    return waitFor([&] { return temp->displayedTemperature() == t; });
  };
  ASSERT_TRUE(setTemperature(59));
  EXPECT_EQ(2, temp->level());
  EXPECT_EQ(QStringLiteral("temp_med.png"), temp->iconName());
  EXPECT_EQ(0, pending.count());

  ASSERT_TRUE(setTemperature(60));
  EXPECT_EQ(3, temp->level());
  EXPECT_TRUE(temp->blinkTimer()->isActive());
  ASSERT_EQ(1, pending.count());
  const FWEMainWindow::MessageInfo *high =
      main->messageInfo(1, FWEMainWindow::HIGH_TEMPERATURE_MESSAGE);
  ASSERT_NE(nullptr, high);
  EXPECT_TRUE(high->isPending);
  EXPECT_TRUE(high->text.contains(QStringLiteral("If the temperature reaches 70\u00B0")));
  // The same values again: no second notice.
  link->robot.change([](StatusRobotState &s) { s.pose.x = 77; });
  ASSERT_TRUE(waitFor([&] { return data->x() == 77; }));
  flushEvents();
  EXPECT_EQ(1, pending.count());

  // Blinking: the first step shows the empty icon, the 31st the warning.
  temp->handleTimeout();
  EXPECT_EQ(QStringLiteral("temp_empty.png"), temp->iconName());
  for (int i = 1; i < 30; ++i)
    temp->handleTimeout();
  EXPECT_TRUE(temp->blinkTimer()->isActive());
  temp->handleTimeout();
  EXPECT_FALSE(temp->blinkTimer()->isActive());
  EXPECT_EQ(QStringLiteral("temp_high.png"), temp->iconName());
  EXPECT_EQ(QColor(Qt::red), temp->detailsLabel()->palette().color(QPalette::WindowText));
  statusPhotograph(statusMainWindow()->statusBar(), QStringLiteral("status_hot_robot"));

  ASSERT_TRUE(setTemperature(70));
  EXPECT_EQ(4, temp->level());
  temp->handleTimeout();
  EXPECT_FALSE(temp->blinkTimer()->isActive());
  EXPECT_EQ(QStringLiteral("temp_high.png"), temp->iconName());
  const FWEMainWindow::MessageInfo *over =
      main->messageInfo(1, FWEMainWindow::OVER_TEMPERATURE_MESSAGE);
  ASSERT_NE(nullptr, over);
  EXPECT_TRUE(over->isPending);
  EXPECT_TRUE(over->text.contains(QStringLiteral("have been disabled")));
  EXPECT_FALSE(main->messageInfo(1, FWEMainWindow::HIGH_TEMPERATURE_MESSAGE)->isPending);

  QSignalSpy closed(main, &FWEMainWindow::messageClosed);
  ASSERT_TRUE(setTemperature(49));
  EXPECT_EQ(1, temp->level());
  EXPECT_FALSE(main->messageInfo(1, FWEMainWindow::OVER_TEMPERATURE_MESSAGE)->isPending);
  EXPECT_GE(closed.count(), 1);
  EXPECT_FALSE(main->isMessagePending(1));

  ASSERT_TRUE(setTemperature(-128));
  EXPECT_EQ(0, temp->level());
  EXPECT_EQ(QStringLiteral("     "), temp->detailsLabel()->text());
  EXPECT_EQ(QStringLiteral("temp_empty.png"), temp->iconName());
}

TEST_F(StatusBarTest, BatteryLevelsAndTheLowBatteryNotice)
{
  link.reset(new StatusLink({"update", "batteryInfo", "stop"}, 1, "R"));
  link->robot.change(
      [](StatusRobotState &s)
      {
        s.lowVoltage = 23.0;
        s.shutdownVoltage = 21.0;
        s.battery = 240;
      });
  ASSERT_NE(nullptr, link->connect());
  KxQRobotData *data = link->toolkit->getRobotData();
  ASSERT_TRUE(waitFor([&] { return data->isInitialized() && data->voltage() == 24.0; }));
  FWEMainWindow *main = statusMainWindow();
  main->setStatusRobotId(1);
  FWEStatusRobotVoltage *volts = widgets().voltage;
  ASSERT_TRUE(volts->isVisible());
  volts->blinkTimer()->setInterval(24 * 3600 * 1000);
  EXPECT_EQ(1, volts->level());
  EXPECT_EQ(QStringLiteral(" 24.0V "), volts->detailsLabel()->text());
  QSignalSpy pending(main, &FWEMainWindow::messagePending);
  const struct
  {
    int16_t tenths;
    int level;
    const char *icon;
  } steps[] = {{225, 2, "battery_medium.png"}, {220, 3, "battery_low.png"}};
  for (const auto &step : steps)
  {
    link->robot.change([&](StatusRobotState &s) { s.battery = step.tenths; });
    ASSERT_TRUE(waitFor([&] { return volts->displayedVoltage() == step.tenths / 10.0; }));
    EXPECT_EQ(step.level, volts->level()) << step.tenths;
    EXPECT_EQ(QLatin1String(step.icon), volts->iconName());
  }
  EXPECT_TRUE(volts->blinkTimer()->isActive());
  ASSERT_EQ(1, pending.count());
  const FWEMainWindow::MessageInfo *low = main->messageInfo(1, FWEMainWindow::LOW_VOLTAGE_MESSAGE);
  ASSERT_NE(nullptr, low);
  EXPECT_TRUE(low->text.contains(QStringLiteral("falls to 21.0V,")));
  for (int i = 0; i < 31; ++i)
    volts->handleTimeout();
  EXPECT_FALSE(volts->blinkTimer()->isActive());
  EXPECT_EQ(QStringLiteral("battery_low.png"), volts->iconName());

  link->robot.change([](StatusRobotState &s) { s.battery = 250; });
  ASSERT_TRUE(waitFor([&] { return volts->level() == 1; }));
  EXPECT_FALSE(main->isMessagePending(1));
}

// The active window's robot is lost: its readings go as the loss is told,
// while its windows, and so the status bar's robot, stay until the user has
// answered for them; they come back with the connection.
TEST_F(StatusBarTest, ALostRobotsReadingsGoAtOnceAndComeBackWithItsConnection)
{
  // A robot id of its own: the low battery's notice stays with it.
  const int robotId = 7;
  link.reset(new StatusLink({"update", "temperatureInfo", "batteryInfo", "stop"}, robotId, "R"));
  link->robot.change(
      [](StatusRobotState &s)
      {
        s.highTemperature = 50;
        s.disabledMotorsTemperature = 70;
        s.temperature = 60;
        s.lowVoltage = 23.0;
        s.shutdownVoltage = 21.0;
        s.battery = 210;
      });
  ASSERT_NE(nullptr, link->connect());
  KxQRobotData *data = link->toolkit->getRobotData();
  ASSERT_TRUE(waitFor([&] { return data->isInitialized() && data->voltage() == 21.0; }));
  FWEMainWindow *main = statusMainWindow();
  main->setStatusRobotId(robotId);
  FWEStatusRobotTemperature *temp = widgets().temperature;
  FWEStatusRobotVoltage *volts = widgets().voltage;
  struct Shown
  {
    std::string temperature;
    std::string tempIcon;
    std::string voltage;
    std::string voltsIcon;
    bool isBlinking;
  };
  auto shown = [&]
  {
    return Shown{temp->detailsLabel()->text().toStdString(), temp->iconName().toStdString(),
                 volts->detailsLabel()->text().toStdString(), volts->iconName().toStdString(),
                 temp->blinkTimer()->isActive() || volts->blinkTimer()->isActive()};
  };
  const Shown before = shown();
  EXPECT_EQ(" 60\u00B0C", before.temperature);
  EXPECT_EQ(" 21.0V ", before.voltage);
  EXPECT_TRUE(before.isBlinking);

  QSignalSpy lost(link->toolkit.data(), qOverload<int, bool>(&KxQRobotToolkit::connectionChanged));
  link->server.dropConnection(link->connection());
  ASSERT_TRUE(waitFor([&] { return !lost.isEmpty(); }, 5000));
  ASSERT_FALSE(lost.first().at(1).toBool());
  // Nothing ran since the loss was told.
  Shown after = shown();
  EXPECT_EQ("", after.temperature);
  EXPECT_EQ("temp_empty.png", after.tempIcon);
  EXPECT_EQ("", after.voltage);
  EXPECT_EQ("disabled_battery_empty.png", after.voltsIcon);
  EXPECT_FALSE(after.isBlinking);
  EXPECT_EQ(robotId, temp->robotId());
  EXPECT_EQ(robotId, volts->robotId());
  // Back to the lost robot's window from another: still nothing.
  main->setStatusRobotId(0);
  main->setStatusRobotId(robotId);
  flushEvents();
  EXPECT_EQ("", temp->detailsLabel()->text().toStdString());
  EXPECT_EQ("", volts->detailsLabel()->text().toStdString());

  link->toolkit->requestRestart();
  ASSERT_TRUE(link->waitReady());
  EXPECT_TRUE(waitFor([&] { return shown().temperature == before.temperature; }))
      << shown().temperature;
  EXPECT_EQ(before.voltage, shown().voltage);
  EXPECT_EQ(before.voltsIcon, shown().voltsIcon);
}

TEST_F(StatusBarTest, StateOfChargeNoticeNamesItsShutdownLevel)
{
  link.reset(new StatusLink({"update", "batteryInfo", "stop"}, 1, "R"));
  link->robot.change(
      [](StatusRobotState &s)
      {
        s.lowVoltage = 20;
        s.shutdownVoltage = 5;
        s.stateOfChargeFlag = 1;
        s.battery = 120;
      });
  ASSERT_NE(nullptr, link->connect());
  KxQRobotData *data = link->toolkit->getRobotData();
  ASSERT_TRUE(waitFor([&] { return data->isInitialized() && data->stateOfCharge() == 12.0; }));
  // The thresholds are those the robot gave with its charge.
  statusMainWindow()->setStatusRobotId(1);
  FWEStatusRobotVoltage *volts = widgets().voltage;
  ASSERT_TRUE(waitFor([&] { return volts->level() == 3; }));
  EXPECT_EQ(QStringLiteral(" 12.0% "), volts->detailsLabel()->text());
  const FWEMainWindow::MessageInfo *low =
      statusMainWindow()->messageInfo(1, FWEMainWindow::LOW_VOLTAGE_MESSAGE);
  ASSERT_NE(nullptr, low);
  EXPECT_TRUE(low->text.contains(QStringLiteral("falls to  5.0%,"))) << low->text.toStdString();
}

TEST_F(StatusBarTest, NoticesShowForTheirRobotAndEscapeItsName)
{
  link.reset(new StatusLink({"update", "stop"}, 1, "<b>R</b>"));
  ASSERT_NE(nullptr, link->connect());
  FWEMainWindow *main = statusMainWindow();
  main->showLowVoltageMessage(1, KxQRobotData::VOLTAGE_TYPE_VOLTS, 21.0);
  const FWEMainWindow::MessageInfo *low = main->messageInfo(1, FWEMainWindow::LOW_VOLTAGE_MESSAGE);
  ASSERT_NE(nullptr, low);
  EXPECT_TRUE(low->isPending);
  EXPECT_TRUE(low->text.contains(QStringLiteral("Robot &lt;b&gt;R&lt;/b&gt;'s battery is low.")));
  EXPECT_FALSE(low->text.contains(QStringLiteral("<b>R</b>")));
  // The robot's notices come up.
  main->showAllMessageBoxes(1);
  ASSERT_FALSE(low->box.isNull());
  EXPECT_TRUE(low->box->isVisible());
  EXPECT_TRUE(low->isShown);
  // Asked again within 300 s: nothing new.
  low->box->hide();
  main->showLowVoltageMessage(1, KxQRobotData::VOLTAGE_TYPE_VOLTS, 21.0);
  EXPECT_FALSE(low->box->isVisible());
  EXPECT_TRUE(main->messageInfo(1, FWEMainWindow::LOW_VOLTAGE_MESSAGE)->isShown);
}

TEST_F(StatusBarTest, ConnectionIconListsTheConnectedRobots)
{
  FWEStatusRobotConnection *icon = widgets().connection;
  // The toolkits of earlier tests went without the environment's signals.
  icon->updateConnections();
  EXPECT_FALSE(icon->isVisible());
  link.reset(new StatusLink({"update", "stop"}, 1, "R"));
  ASSERT_NE(nullptr, link->connect());
  ASSERT_TRUE(waitFor([&] { return icon->isVisible(); }));
  EXPECT_EQ(QStringLiteral("Connected to\n  R\n"), icon->toolTip());
  link->server.dropConnection(link->connection());
  ASSERT_TRUE(waitFor([&] { return !icon->isVisible(); }, 5000));
  EXPECT_TRUE(icon->toolTip().isEmpty());
}

TEST_F(StatusBarTest, IdleProcessingShowsWhileAnUpdateIsPending)
{
  link.reset(new StatusLink({"update", "idleProcessingPending", "stop"}, 1, "R"));
  ASSERT_NE(nullptr, link->connect());
  KxQRobotStatusData *status = link->toolkit->getRobotStatusData();
  ASSERT_TRUE(waitFor(
      [&] { return status->isStatusAvailable(KxQRobotStatusData::IDLE_PROCESSING_PENDING); }));
  statusMainWindow()->setStatusRobotId(1);
  FWEStatusIdleProcessing *idle = widgets().idleProcessing;
  EXPECT_FALSE(idle->isVisible());
  EXPECT_EQ(QStringLiteral("Robot R will update when idle"), idle->toolTip());

  link->robot.change([](StatusRobotState &s) { s.idleProcessingPending = 1; });
  ASSERT_TRUE(waitFor([&] { return idle->isVisible(); }));
  EXPECT_EQ(QStringLiteral("Update Pending"), idle->textLabel()->text());
  // The main window's widget loops: more than five cycles go on.
  const int frame = idle->frameIndex();
  for (int i = 0; i < 12 * 6 + 1; ++i)
    idle->animate();
  EXPECT_EQ((frame + 1) % 12, idle->frameIndex());

  link->robot.change([](StatusRobotState &s) { s.idleProcessingPending = 0; });
  ASSERT_TRUE(waitFor([&] { return !idle->isVisible(); }));
  EXPECT_TRUE(idle->textLabel()->text().isEmpty());

  // Without text and without looping: five cycles after a show, then it rests.
  FWEStatusIdleProcessing once(0, nullptr, false, false);
  EXPECT_EQ(nullptr, once.textLabel());
  once.show();
  for (int i = 0; i < 12 * 5 + 3; ++i)
    once.animate();
  EXPECT_EQ(5, once.cycleCount());
  EXPECT_EQ(0, once.frameIndex());
}

TEST_F(StatusBarTest, IdleProcessingStaysAwayForARobotWithoutTheStatus)
{
  link.reset(new StatusLink({"update", "stop"}, 1, "R"));
  ASSERT_NE(nullptr, link->connect());
  statusMainWindow()->setStatusRobotId(1);
  flushEvents();
  EXPECT_FALSE(widgets().idleProcessing->isVisible());
  EXPECT_TRUE(widgets().idleProcessing->toolTip().isEmpty());
}

TEST_F(StatusBarTest, MappingShowsTheMapAndOneBoxPerStartError)
{
  link.reset(
      new StatusLink({"update", "mappingStatus", "mappingStart", "mappingEnd", "stop"}, 1, "R"));
  link->robot.change([](StatusRobotState &s) { s.mapFileName = "m1"; });
  ASSERT_NE(nullptr, link->connect());
  FWEStatusMapping *mapping = widgets().mapping;
  KxQEnv::getIt()->setCurrentRobotId(1, true);
  auto back = qScopeGuard([] { KxQEnv::getIt()->setCurrentRobotId(0, true); });
  ASSERT_TRUE(waitFor([&] { return mapping->robotId() == 1 && mapping->isVisible(); }));
  EXPECT_EQ(QStringLiteral(" Creating Map: m1 "), mapping->textLabel()->text());
  EXPECT_EQ(Qt::PlainText, mapping->textLabel()->textFormat());

  auto boxes = []
  {
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox *>(w) != nullptr && w->isVisible() &&
          w->windowTitle() == QStringLiteral("Start Mapping Error"))
        ++count;
    return count;
  };
  QStatusBar *bar = statusMainWindow()->statusBar();
  fwtest::BodyWriter startRefused;
  startRefused.i8(1);
  ASSERT_TRUE(link->server.push(link->connection(), "mappingStart", startRefused.data()));
  ASSERT_TRUE(waitFor([&] { return boxes() == 1; }));
  EXPECT_EQ(QStringLiteral("Start Mapping Error: A mapping operation is already in progress."),
            bar->currentMessage());
  // The data changes again and again: the message stays, one box only.
  for (int x : {1, 2, 3})
  {
    link->robot.change([x](StatusRobotState &s) { s.mapFileName = "m" + std::to_string(x + 1); });
    ASSERT_TRUE(waitFor(
        [&] {
          return mapping->textLabel()->text() == QStringLiteral(" Creating Map: m%1 ").arg(x + 1);
        }));
  }
  EXPECT_EQ(1, boxes());
  EXPECT_EQ(QStringLiteral("Start Mapping Error: A mapping operation is already in progress."),
            bar->currentMessage());
  ASSERT_NE(nullptr, mapping->startErrorBox());
  mapping->startErrorBox()->close();
  flushEvents();
  EXPECT_EQ(0, boxes());

  // A stop without mapping: the message only.
  fwtest::BodyWriter startFine;
  startFine.i8(0);
  link->server.push(link->connection(), "mappingStart", startFine.data());
  fwtest::BodyWriter stopRefused;
  stopRefused.i8(1);
  link->server.push(link->connection(), "mappingEnd", stopRefused.data());
  ASSERT_TRUE(waitFor(
      [&]
      {
        return bar->currentMessage() ==
               QStringLiteral("Stop Mapping Error: No mapping operation is in progress.");
      }));
  EXPECT_EQ(0, boxes());

  link->robot.change([](StatusRobotState &s) { s.mapFileName.clear(); });
  ASSERT_TRUE(waitFor([&] { return !mapping->isVisible(); }));
}

TEST_F(StatusBarTest, ScanIconsFollowTheScannersSignals)
{
  FWEMapScanner *scanner = FWEMapScanner::getIt();
  FWEStatusMapScan *icon = widgets().mapScan;
  FWEStatusMapScanId *number = widgets().mapScanId;
  emit scanner->scanningChanged(true);
  EXPECT_EQ(int(FWEStatusMapScan::PIXMAP_ACTIVE), icon->shownPixmap());
  emit scanner->requestInProgressChanged(FWEMapScanner::POST_PROCESSING_REQUEST, true);
  EXPECT_EQ(int(FWEStatusMapScan::PIXMAP_EXTRA_IN_PROGRESS), icon->shownPixmap());
  EXPECT_TRUE(icon->animationTimer()->isActive());
  // Another kind's completion changes nothing.
  emit scanner->requestComplete(FWEMapScanner::CLEAN_REQUEST, true, QString());
  EXPECT_EQ(int(FWEStatusMapScan::PIXMAP_EXTRA_IN_PROGRESS), icon->shownPixmap());
  EXPECT_TRUE(icon->isRequestInProgress());
  emit scanner->requestComplete(FWEMapScanner::POST_PROCESSING_REQUEST, true, QString());
  EXPECT_FALSE(icon->isRequestInProgress());
  EXPECT_EQ(int(FWEStatusMapScan::PIXMAP_ACTIVE), icon->shownPixmap());
  for (int kind : {int(FWEMapScanner::MAKE_MAP_REQUEST), int(FWEMapScanner::CLEAN_REQUEST),
                   int(FWEMapScanner::SAVE_REQUEST)})
  {
    emit scanner->requestInProgressChanged(kind, true);
    EXPECT_EQ(int(FWEStatusMapScan::PIXMAP_IN_PROGRESS), icon->shownPixmap()) << kind;
  }

  // A left click does nothing; the right click's menu stops the animation.
  QTest::mouseClick(icon, Qt::LeftButton);
  EXPECT_EQ(nullptr, icon->contextMenu());
  QTest::mouseClick(icon, Qt::RightButton);
  ASSERT_NE(nullptr, icon->contextMenu());
  EXPECT_TRUE(icon->animationAction()->isChecked());
  icon->animationAction()->trigger();
  icon->contextMenu()->hide();
  EXPECT_FALSE(icon->isShowAnimation());
  EXPECT_FALSE(icon->animationTimer()->isActive());
  EXPECT_EQ(int(FWEStatusMapScan::PIXMAP_IN_PROGRESS), icon->shownPixmap());
  icon->animationAction()->trigger();
  EXPECT_TRUE(icon->animationTimer()->isActive());

  emit scanner->requestInProgressChanged(FWEMapScanner::SAVE_REQUEST, false);
  emit scanner->scanningChanged(false);
  EXPECT_EQ(int(FWEStatusMapScan::PIXMAP_INACTIVE), icon->shownPixmap());
  EXPECT_FALSE(icon->isVisible());

  // The scan number grows and never shrinks; not shown outside the scan window.
  emit scanner->currentScanChanged(7);
  EXPECT_EQ(QStringLiteral("Scan #: 7"), number->text());
  const int narrow = number->minimumWidth();
  emit scanner->currentScanChanged(123456);
  EXPECT_GE(number->minimumWidth(), narrow);
  emit scanner->currentScanChanged(8);
  EXPECT_GE(number->minimumWidth(), narrow);
  EXPECT_FALSE(number->isVisible());
  emit scanner->scanningChanged(false);
  EXPECT_EQ(0u, number->scanId());
  EXPECT_TRUE(number->text().isEmpty());
}

TEST_F(StatusBarTest, ReplayIndicatorListsARobotWhoseReplayStateComesAfterItsToolkit)
{
  link.reset(new StatusLink({"update", "stop"}, 1, "R"));
  fwtest::RobotTaskService replay(link->server, {"debugReplayMetaData", "debugReplayCurrentState",
                                                 "debugReplayCurrentTimeSecs"});
  auto linkFirst = qScopeGuard([&] { link.reset(); });
  FWEStatusDominorReplay *indicator = widgets().replay;
  ASSERT_NE(nullptr, link->make());
  link->toolkit->requestRestart();
  ASSERT_TRUE(link->waitReady());
  flushEvents();
  EXPECT_FALSE(indicator->replayingRobots().contains(1));
  // The state arrives once the toolkit is up, as it may from a busy robot.
  KxQDebugReplayData *data = link->toolkit->getDebugReplayData();
  ASSERT_NE(nullptr, data);
  data->setReplayState(KxQDebugReplayData::ReplayState::RUNNING);
  EXPECT_TRUE(waitFor([&] { return indicator->replayingRobots().contains(1); }));
}

TEST_F(StatusBarTest, ReplayIndicatorNamesTheRecordingOfTheActiveRobot)
{
  link.reset(new StatusLink({"update", "idleProcessingPending", "stop"}, 1, "<b>R</b>"));
  fwtest::RobotTaskService replay(link->server, {"debugReplayMetaData", "debugReplayCurrentState",
                                                 "debugReplayCurrentTimeSecs"});
  auto linkFirst = qScopeGuard([&] { link.reset(); });
  fwtest::RobotTaskService::Replay r;
  r.duration = 100;
  r.startTime = 1700000000;
  r.texts[0] = "server 6.1";
  r.texts[5] = "<i>run</i>.log";
  r.state = 2;
  replay.setReplay(r);
  FWEStatusDominorReplay *indicator = widgets().replay;
  ASSERT_NE(nullptr, link->make());
  // Replaying once the toolkit is up: listed.
  link->toolkit->requestRestart();
  ASSERT_TRUE(link->waitReady());
  ASSERT_TRUE(waitFor([&] { return indicator->replayingRobots().contains(1); }));

  StatusRobotWindow window(myDir.filePath(QStringLiteral("robot.cfg")));
  window.changeRemoteRobotId(1);
  emit statusMainWindow()->editWindowActivated(&window);
  ASSERT_TRUE(indicator->isVisible());
  EXPECT_EQ(QStringLiteral("<i>run</i>.log"), indicator->fileNameLabel()->text());
  EXPECT_EQ(Qt::PlainText, indicator->fileNameLabel()->textFormat());
  // The robot's name is read as it is wherever it is shown; the list of
  // connections is made a loop turn after the toolkit is up.
  const QString connected = QStringLiteral("Connected to\n  <b>R</b>\n");
  EXPECT_TRUE(
      waitFor([&] { return statusShownText(widgets().connection->toolTip()) == connected; }))
      << statusShownText(widgets().connection->toolTip()).toStdString();
  KxQRobotStatusData *status = link->toolkit->getRobotStatusData();
  ASSERT_TRUE(waitFor(
      [&] { return status->isStatusAvailable(KxQRobotStatusData::IDLE_PROCESSING_PENDING); }));
  statusMainWindow()->setStatusRobotId(1);
  EXPECT_EQ(QStringLiteral("Robot <b>R</b> will update when idle"),
            statusShownText(widgets().idleProcessing->toolTip()));
  statusPhotograph(statusMainWindow()->statusBar(), QStringLiteral("status_replay"));
  EXPECT_EQ(QStringLiteral("Floorwright Replay\nSource IP:  unknown source IP address\n"
                           "Source ZORM:  server 6.1\n"),
            indicator->toolTipText());

  // A window of no robot hides it; another widget too.
  StatusRobotWindow local(myDir.filePath(QStringLiteral("local.cfg")));
  emit statusMainWindow()->editWindowActivated(&local);
  EXPECT_FALSE(indicator->isVisible());
  emit statusMainWindow()->editWindowActivated(&window);
  ASSERT_TRUE(indicator->isVisible());
  QWidget notAnEditWindow;
  emit statusMainWindow()->editWindowActivated(&notAnEditWindow);
  EXPECT_FALSE(indicator->isVisible());

  // The environment reports the toolkit shut down.
  indicator->onRobotToolkitShutdown(1, QStringLiteral("<b>R</b>"));
  ASSERT_TRUE(indicator->replayingRobots().isEmpty());
  EXPECT_FALSE(indicator->isVisible());
  EXPECT_TRUE(indicator->toolTip().isEmpty());
}
