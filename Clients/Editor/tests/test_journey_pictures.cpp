// A user opens a map and looks at the buttons: the main window's tool bars,
// the map window's tool bar, its Draw palette and its Route Builder. Every
// button shows a picture or a text; a button that asks for a picture has it
// (an icon file that is missing leaves a blank square).
#include "journey_app_support.h"

#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEnv.h"
#include "fwtesting/TestUtil.h"

#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journey_pictures
{
/// The buttons under a widget that a user can meet, each described as its
/// place, name and text.
QStringList faultyButtons(QWidget *under, const QString &place)
{
  QStringList faults;
  for (QToolButton *button : under->findChildren<QToolButton *>())
  {
    // Qt's own helpers (a tool bar's extension, a tab bar's scroll arrows)
    // and buttons the window hides on purpose.
    if (button->objectName().startsWith(QLatin1String("qt_")) ||
        button->arrowType() != Qt::NoArrow || button->isHidden())
      continue;
    const QIcon icon = button->icon();
    const bool asksForPicture = !icon.isNull();
    const bool hasPicture = asksForPicture && !icon.availableSizes().isEmpty();
    const bool showsText =
        button->toolButtonStyle() != Qt::ToolButtonIconOnly && !button->text().trimmed().isEmpty();
    if ((asksForPicture && !hasPicture) || (!hasPicture && !showsText))
      faults << QStringLiteral("%1: %2 \"%3\"")
                    .arg(place, button->objectName(), journeyapp::plainText(button->text()));
  }
  return faults;
}
} // namespace journey_pictures

using namespace journey_pictures;

TEST(JourneyPictures, EveryButtonOfTheToolBarsDrawPaletteAndRouteBuilderShowsItsPicture)
{
  journeyapp::WarningTrap trap;
  kxqtest::resetEnv(QStringLiteral("JourneyPictures"));
  // The icon folder as the application finds it beside its program.
  const QString icons = kxqtest::projectIconFolder();
  ASSERT_FALSE(icons.isEmpty());
  KxQEnv::getIt()->setDefaultIconPath(icons);
  journeyapp::startApplication();
  FWEMainWindow *main = FWEMainWindow::getIt();
  main->resize(1600, 1000);
  main->show();
  flushEvents();

  fwtest::TempDir dir("journey_pictures");
  const std::string map = "2D-Map\nMinPos: 0 0\nMaxPos: 8000 6000\nNumPoints: 4\n"
                          "PointsAreSorted: false\nResolution: 100\n"
                          "Cairn: Goal 6000 4500 0.000000 \"\" ICON \"Shelf\"\n"
                          "DATA\n0 0\n8000 0\n8000 6000\n0 6000\n";
  const QString plant = QString::fromStdString(dir.write("plant.map", map));
  FWEEditMapWindow *window = journeyapp::openMap(plant);
  ASSERT_NE(nullptr, window);

  QStringList faults;
  for (QToolBar *bar : main->findChildren<QToolBar *>())
    if (!bar->isHidden())
      faults << faultyButtons(bar, QStringLiteral("tool bar ") + bar->windowTitle());
  for (int pane : {int(FWEEditMapWindow::DRAW_PANE), int(FWEEditMapWindow::ROUTE_PANE)})
  {
    QWidget *widget = window->pane(pane);
    ASSERT_NE(nullptr, widget) << pane;
    const QList<QToolButton *> buttons = widget->findChildren<QToolButton *>();
    EXPECT_FALSE(buttons.isEmpty()) << pane;
    faults << faultyButtons(widget, pane == FWEEditMapWindow::DRAW_PANE
                                        ? QStringLiteral("Draw palette")
                                        : QStringLiteral("Route Builder"));
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  window->close();
  waitFor([] { return journeyapp::openEditWindows().isEmpty(); });
  flushEvents();
}
