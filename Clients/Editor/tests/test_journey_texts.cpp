// Texts a user reads, in the real main window at 1600 pixels: the fleet
// window's word about a robot without a fleet queue, the configuration
// window's tabs, the Route Builder's list tabs and the Edit Goal box. The
// pictures stay in the build folder's journeys/.
#include "journey_app_support.h"
#include "journey_robot_support.h"

#include "FWEConfig/FWEEditConfigWindow.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWETasks/FWEPaneTasks.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapErrorDialog.h"
#include "KxQArgView/KxQConfigTabBox.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQTabWidget.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTest>
#include <QToolButton>

#include <cstdio>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journey_texts
{
FWEMainWindow *mainWin()
{
  return FWEMainWindow::getIt();
}

/// Every tab text of a tab bar as it shows: "text", or "text (hidden)"
/// when the tab's text is cut short or the tab lies beyond the bar's visible part (the
/// part left of its scroll buttons).
QStringList tabReadings(QTabBar *bar)
{
  int right = bar->width();
  for (QToolButton *scroll : bar->findChildren<QToolButton *>())
    if (scroll->isVisible())
      right = qMin(right, scroll->x());
  // A tab is its text and the style's room around it.
  const int room = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
  QStringList readings;
  for (int i = 0; i < bar->count(); ++i)
  {
    const QString text = journeyapp::plainText(bar->tabText(i));
    const QRect tab = bar->tabRect(i);
    const bool isWhole = tab.left() >= 0 && tab.right() < right &&
                         tab.width() >= bar->fontMetrics().horizontalAdvance(text) + room;
    readings << (isWhole ? text : text + QStringLiteral(" (hidden)"));
  }
  return readings;
}
} // namespace journey_texts

using namespace journey_texts;

TEST(JourneyTexts, FleetWordConfigTabsRouteBuilderTabsAndEditGoalBoxReadWhole)
{
  journeyapp::startApplication();
  FWEMainWindow *main = mainWin();
  main->resize(1600, 1000);
  main->show();
  flushEvents();
  journeyapp::WarningTrap trap;

  fwtest::TempDir root("fwe_journey_texts");
  root.write("plant.map", journey::plantMap());
  journey::Fixture fixture;
  const int port = fixture.start({"robot", root.dir(), "operator", "secret"});
  ASSERT_NE(0, port);
  const QString server = fixture.server();
  journey::chooseWindows(true, true, true);
  QStringList told;
  journey::Poll answer(
      [&]
      {
        for (QWidget *widget : QApplication::topLevelWidgets())
          if (auto *box = qobject_cast<KxQMessageBox *>(widget))
            if (box->isVisible())
            {
              told << box->text();
              box->done(0);
            }
      });
  const int robotId =
      journey::connectAs(server, QStringLiteral("operator"), QStringLiteral("secret"));
  ASSERT_NE(0, robotId);

  // The fleet window's word.
  trap.stage(QStringLiteral("fleet"));
  ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); }, 60000));
  const QString fleetWord = told.join(QLatin1Char('\n'));
  const QString manager = KxQEnv::getIt()->centralServerName();
  EXPECT_TRUE(fleetWord.contains(
      QStringLiteral("you must connect to a %1 or to a single robot").arg(manager)))
      << fleetWord.toStdString();

  // The configuration window's tabs: each has its text.
  trap.stage(QStringLiteral("configuration"));
  FWEEditConfigWindow *config = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        config = qobject_cast<FWEEditConfigWindow *>(
            main->findRemoteEditWindow(robotId, FWEFileFormats::CONFIG_TARGET));
        return config != nullptr && config->tabBox() != nullptr &&
               config->tabBox()->tabWidget()->count() >= 2;
      },
      60000));
  main->activateEditWindow(config);
  if (auto *sub = qobject_cast<QMdiSubWindow *>(config->parentWidget()))
    sub->showMaximized();
  QStringList configTabs;
  for (int i = 0; i < config->tabBox()->tabWidget()->count(); ++i)
    configTabs << journeyapp::plainText(config->tabBox()->tabWidget()->tabText(i));
  EXPECT_EQ(QStringList({QStringLiteral("Files"), QStringLiteral("Robot Operation")}), configTabs);
  journey::keepShot(QStringLiteral("journey_texts_config"));

  // The Route Builder's list tabs.
  trap.stage(QStringLiteral("route builder"));
  FWEEditMapWindow *map = nullptr;
  ASSERT_TRUE(waitFor(
      [&]
      {
        map = qobject_cast<FWEEditMapWindow *>(
            main->findRemoteEditWindow(robotId, FWEFileFormats::MAP_TARGET));
        return journeyapp::isMapShown(map);
      },
      60000));
  main->activateEditWindow(map);
  if (auto *sub = qobject_cast<QMdiSubWindow *>(map->parentWidget()))
    sub->showMaximized();
  KxQPseudoTabWidget *tabs = map->tabBox();
  auto *builder = qobject_cast<FWEPaneTasks *>(map->pane(FWEEditMapWindow::ROUTE_PANE));
  ASSERT_NE(nullptr, builder);
  tabs->setCurrentIndex(tabs->indexOf(builder));
  flushEvents();
  QStringList readings;
  for (QTabWidget *lists : builder->findChildren<QTabWidget *>())
    readings << tabReadings(lists->tabBar());
  std::printf("route builder tabs: %s\n", qPrintable(readings.join(QStringLiteral(" | "))));
  EXPECT_EQ(
      QStringList({QStringLiteral("Robot Tasks"), QStringLiteral("Goals"), QStringLiteral("Macros"),
                   QStringLiteral("Routes"), QStringLiteral("Goals"), QStringLiteral("Macros"),
                   QStringLiteral("Special")}),
      readings);
  journey::keepShot(QStringLiteral("journey_texts_route_builder"));

  // The Edit Goal box: a goal clicked, then Return.
  trap.stage(QStringLiteral("edit goal"));
  tabs->setCurrentIndex(tabs->indexOf(map->pane(FWEEditMapWindow::DRAW_PANE)));
  flushEvents();
  KxQMapViewWidget *view = map->mapViewWidget();
  KxQGoalData *shelf = map->mapData()->findGoal(QStringLiteral("Shelf"));
  ASSERT_NE(nullptr, shelf);
  const QPoint at = journeyapp::pixelOf(view, shelf->x(), shelf->y());
  QRect boxGeometry;
  QString boxTitle;
  int emptyBand = -1;
  kxqtest::whenModal<FWEEditDialogMapItem>(
      [&](FWEEditDialogMapItem *dialog)
      {
        flushEvents();
        boxGeometry = dialog->geometry();
        boxTitle = dialog->windowTitle();
        // The empty band between the last field and the buttons.
        int fieldsBottom = 0;
        int buttonsTop = dialog->height();
        for (QWidget *w : dialog->findChildren<QWidget *>())
        {
          if (!w->isVisible())
            continue;
          const QRect r(w->mapTo(dialog, QPoint(0, 0)), w->size());
          if (qobject_cast<QPushButton *>(w) != nullptr)
            buttonsTop = qMin(buttonsTop, r.top());
          else if (qobject_cast<QLineEdit *>(w) != nullptr ||
                   qobject_cast<QAbstractSpinBox *>(w) != nullptr ||
                   qobject_cast<QCheckBox *>(w) != nullptr)
            fieldsBottom = qMax(fieldsBottom, r.bottom());
        }
        emptyBand = buttonsTop - fieldsBottom;
        dialog->grab().save(journeyapp::artefactFolder() +
                            QStringLiteral("/journey_texts_edit_goal.png"));
        dialog->reject();
      });
  journeyapp::mouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  journeyapp::click(view, at);
  ASSERT_EQ(1, view->map()->selectedCount());
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !boxTitle.isEmpty(); }));
  std::printf("edit goal box: %s %d x %d, %d pixels between its fields and its buttons\n",
              qPrintable(boxTitle), boxGeometry.width(), boxGeometry.height(), emptyBand);
  EXPECT_EQ(QStringLiteral("Edit Goal"), boxTitle);
  EXPECT_GT(emptyBand, 0);
  EXPECT_LT(emptyBand, boxGeometry.height() / 5);

  ASSERT_TRUE(journey::disconnectRobot(server, robotId));
  fixture.stop();
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

// A map with lines the program does not know opens with the error box; its
// message reads whole, and still whole once "Details >>>" (Alt+D) shows the lines,
// in the main window at its first size and maximised. The pictures stay in
// the build folder's journeys/ (map_error_box_*.png).
TEST(JourneyTexts, TheMapErrorBoxReadsWholeWithItsDetails)
{
  journeyapp::startApplication();
  FWEMainWindow *main = mainWin();
  journeyapp::WarningTrap trap;
  fwtest::TempDir root("fwe_journey_error_box");
  std::string text = journey::plantMap();
  text.insert(text.find("DATA"), "UnknownKeyword: kept as it was\nStrange: line two\n");
  for (bool isMaximised : {false, true})
  {
    SCOPED_TRACE(isMaximised);
    main->showNormal();
    main->resize(1000, 600);
    if (isMaximised)
      main->showMaximized();
    flushEvents();
    const QString name =
        isMaximised ? QStringLiteral("strange_max.map") : QStringLiteral("strange.map");
    const QString path = QString::fromStdString(root.write(name.toStdString(), text));
    FWEEditMapWindow *map = journeyapp::openMap(path);
    ASSERT_NE(nullptr, map);
    FWEMapErrorDialog *box = nullptr;
    ASSERT_TRUE(waitFor(
        [&]
        {
          box = map->findChild<FWEMapErrorDialog *>();
          return box != nullptr && box->isVisible();
        }));
    // The message's label, and what of it shows: the whole height its
    // text needs at its width.
    QLabel *message = nullptr;
    for (QLabel *label : box->findChildren<QLabel *>())
      if (label->text().contains(QStringLiteral("robot administrator")))
        message = label;
    ASSERT_NE(nullptr, message);
    auto cutOf = [&]
    {
      const int need = message->heightForWidth(message->width());
      return message->isVisible() && message->height() >= need
                 ? std::string()
                 : "the message shows " + std::to_string(message->height()) + " of " +
                       std::to_string(need) + " pixels";
    };
    flushEvents();
    EXPECT_EQ("", cutOf()) << "before the details";
    ASSERT_NE(nullptr, box->detailsButton());
    EXPECT_EQ(QStringLiteral("&Details >>>"), box->detailsButton()->text());
    // Its key letter, as a user presses it in the box the window manager
    // made active.
    QApplication::setActiveWindow(box);
    QTest::keyClick(box, Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return box->detailsView()->isVisible(); }));
    EXPECT_EQ(QStringLiteral("&Details <<<"), box->detailsButton()->text());
    flushEvents();
    EXPECT_EQ("", cutOf()) << "with the details";
    EXPECT_TRUE(box->detailsView()->toPlainText().contains(QStringLiteral("UnknownKeyword")));
    EXPECT_GE(box->detailsView()->height(), box->detailsView()->minimumSizeHint().height());
    box->grab().save(journeyapp::artefactFolder() +
                     (isMaximised ? QStringLiteral("/map_error_box_maximised.png")
                                  : QStringLiteral("/map_error_box.png")));
    QTest::mouseClick(box->detailsButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !box->detailsView()->isVisible(); }));
    flushEvents();
    EXPECT_EQ("", cutOf()) << "after the details";
    box->close();
    map->close();
    ASSERT_TRUE(waitFor([] { return journey::openEditWindows().isEmpty(); }));
  }
  main->showNormal();
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}
