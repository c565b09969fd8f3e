// The panes of a map window as the user meets them: the Draw palette with
// its sub-type menus, the Show Robot button of a robot and of a central
// server, the mini robot monitor and the monitor window, the robot pane
// and the map pane's robots, layers and fit.
#include "FWEClient/FWERobotRestartManager.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEMap/FWEActionsDraw.h"
#include "FWEMap/FWEButtonShowRobot.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWERobot/FWEMiniVigilux.h"
#include "FWEMap/FWEPopupSubRobots.h"
#include "FWERobot/FWERobotMonitorDialog.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapView.h"
#include "FWEMap/FWEMapViewEditableModeManager.h"
#include "FWEMap/FWEPaneDrawPalette.h"
#include "FWEMap/FWEPaneMap.h"
#include "FWEMap/FWEPaneRobot.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQGui/KxQRobotBox.h"
#include "KxQRobot/KxQRobotData.h"
#include "KxQGui/KxQActionPlusString.h"
#include "KxQGui/KxQAudioBox.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQGui/KxQToolRobotSay.h"
#include "KxQGui/KxQVideoControls.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQMap/KxQRobotMapMgr.h"
#include "KxQRobot/KxQRobotServerInfo.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"

#include "fwtesting/MapData.h"
#include "fwtesting/SimulatedCameras.h"
#include "fwtesting/SimulatedRobotExtras.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace fwe_map_panes_test
{
/// A map of 6 x 4 m; with types, sub-types of several families: Goal
/// sub-types in two categories and none, two of one label, one always off,
/// a sector and a group. Data lines editable unless readOnly.
QByteArray panesMapText(bool withTypes, const char *readOnly)
{
  std::string out = "2D-Map-Ex4\nMinPos: 0 0\nMaxPos: 6000 4000\nNumPoints: 2\n"
                    "PointsAreSorted: false\nResolution: 100\n";
  if (withTypes)
    out += "MapInfo: GoalType \"Name=Goal\" \"Label=Goal\"\n"
           "MapInfo: GoalType \"Name=Pickup\" \"Label=Pickup\"\n"
           "MapInfo: GoalType \"Name=Charger\" \"Label=Charger\" \"MenuCategory=Power\"\n"
           "MapInfo: GoalType \"Name=GateA\" \"Label=Gate\" \"MenuCategory=Areas\"\n"
           "MapInfo: GoalType \"Name=GateB\" \"Label=Gate\" \"MenuCategory=Areas\"\n"
           "MapInfo: GoalType \"Name=Hidden\" \"Label=Hidden\" \"Vis=AlwaysOff\"\n"
           "MapInfo: BoundaryType \"Name=Wall\" \"Label=Wall\"\n"
           "MapInfo: SectorType \"Name=Slow\" \"Label=Slow\" \"MenuCategory=Speed\"\n"
           "MapInfo: CairnGroupType \"Name=Bay\" \"Label=Bay\"\n";
  if (readOnly != nullptr)
    out += std::string("CustomInfo: ReadOnlyDataLines=") + readOnly + "\n";
  out += "Cairn: Goal 1000 1000 0.000000 \"\" ICON \"Goal1\"\n"
         "Cairn: Dock 3500 1000 90.000000 \"\" ICON \"Dock1\"\n";
  fwtest::appendMapPoints(&out, "", {{0, 0}, {6000, 4000}});
  return QByteArray::fromStdString(out);
}

/// The texts of a menu's entries, separators as "-".
QStringList panesMenuTexts(QMenu *menu)
{
  QStringList texts;
  for (QAction *action : menu->actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

/// The palette's grid, row by row, as the buttons' object names.
QStringList gridNames(FWEPaneDrawPalette *palette, QGridLayout *grid)
{
  QStringList rows;
  for (int r = 0; r < grid->rowCount(); ++r)
  {
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
    {
      QLayoutItem *item = grid->itemAtPosition(r, c);
      if (item != nullptr && item->widget() != nullptr)
        cells << item->widget()
                     ->objectName()
                     .remove(QStringLiteral("DrawAction"))
                     .remove(QStringLiteral("ItemAction"))
                     .remove(QStringLiteral("Action"));
    }
    if (!cells.isEmpty())
      rows << cells.join(QStringLiteral(" | "));
  }
  Q_UNUSED(palette);
  return rows;
}

/// How a tool tip reads on the screen.
QString shownTip(const QString &tip)
{
  if (!Qt::mightBeRichText(tip))
    return tip;
  QTextDocument doc;
  doc.setHtml(tip);
  return doc.toPlainText();
}

class PanesCentralToolkit : public kxqtest::FakeToolkit
{
public:
  PanesCentralToolkit(int id) : kxqtest::FakeToolkit(id, QStringLiteral("Central"), true)
  {
    list = new KxQSubRobotListData(id, nullptr);
  }
  ~PanesCentralToolkit() override { delete list; }
  KxQSubRobotListData *getSubRobotListData() override { return list; }
  KxQSubRobotListData *list;
};

class PanesSubToolkit : public kxqtest::FakeToolkit
{
public:
  PanesSubToolkit(int id, const QString &name, int parent, bool isOwnMap)
      : kxqtest::FakeToolkit(id, name, false, parent), myIsOwnMap(isOwnMap)
  {
  }
  bool isManagingOwnMapData() override { return myIsOwnMap; }
  bool myIsOwnMap;
};

/// A fleet server 50 with sub-robots; those keeping their own maps are not
/// offered for showing.
PanesCentralToolkit *makeFleet(const QList<QPair<QString, bool>> &subs)
{
  auto *central = new PanesCentralToolkit(50);
  KxQRobotToolkit::setIt(central);
  int id = 51;
  for (const auto &sub : subs)
  {
    auto *toolkit = new PanesSubToolkit(id, sub.first, 50, sub.second);
    KxQRobotToolkit::setIt(toolkit);
    toolkit->setConnected(true);
    toolkit->setInit(true);
    central->list->append(KxQRobotServerInfo("127.0.0.1", 7000 + id, sub.first));
    ++id;
  }
  central->setConnected(true);
  central->setInit(true);
  flushEvents();
  return central;
}

/// A camera of the simulated robot.
fwtest::SimulatedCameras::Camera panesCamera(const std::string &name)
{
  fwtest::SimulatedCameras::Camera cam;
  cam.name = name;
  cam.displayName = name;
  cam.commands = {{"getPicture", name + "Picture", 100},
                  {"getCameraData", name + "Data", 100},
                  {"getCameraInfo", name + "Info", -1}};
  return cam;
}
} // namespace fwe_map_panes_test

using namespace fwe_map_panes_test;

class FWEMapPanesTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    FWEMainWindow::getIt()->show();
    flushEvents();
  }

  void SetUp() override
  {
    FWEWindowKinds::registerAll();
    ASSERT_TRUE(myDir.isValid());
    // A robot "R" of an earlier test may still be on record as restarting:
    // this test's own would be taken for it come back.
    FWERobotRestartManager::getIt()->removeRestartingRobot(QStringLiteral("R"));
  }

  void TearDown() override
  {
    kxqtest::BoxAnswerer answer(QStringLiteral("OK"));
    for (FWEEditWindow *window : fwetest::openEditWindows())
    {
      window->undoStack()->setClean();
      window->close();
    }
    ASSERT_TRUE(waitFor([] { return fwetest::openEditWindows().isEmpty(); }));
    flushEvents();
    link.reset();
    kxqtest::clearToolkits();
    flushEvents();
  }

  FWEEditMapWindow *open(const QString &name, bool withTypes, const char *readOnly = nullptr)
  {
    const QString file = myDir.filePath(name);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(panesMapText(withTypes, readOnly));
    out.close();
    QPointer<FWEEditMapWindow> window = qobject_cast<FWEEditMapWindow *>(
        FWEMainWindow::getIt()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
    if (window.isNull())
      return nullptr;
    waitFor(
        [&]
        {
          return window.isNull() ||
                 (window->mapData() != nullptr &&
                  window->mapData()->readState() != KxQMapData::READ_PENDING &&
                  window->mapViewWidget() != nullptr && window->mapViewWidget()->map() != nullptr &&
                  window->mapViewWidget()->map()->areMapItemsCreated());
        });
    flushEvents();
    return window.data();
  }

  static FWEPaneDrawPalette *paletteOf(FWEEditMapWindow *window)
  {
    return qobject_cast<FWEPaneDrawPalette *>(window->pane(FWEEditMapWindow::DRAW_PANE));
  }

  static QGridLayout *gridOf(FWEPaneDrawPalette *palette)
  {
    QWidget *buttons = palette->findChild<QWidget *>(QStringLiteral("DrawPaletteButtons"));
    return buttons != nullptr ? qobject_cast<QGridLayout *>(buttons->layout()) : nullptr;
  }

  QTemporaryDir myDir;
  std::unique_ptr<kxqtest::ToolkitLink> link;
};

// ---------------------------------------------------------------- draw palette

TEST_F(FWEMapPanesTest, ANewPaletteShowsEightButtonsAndKeepsUserHiddenButtonsHidden)
{
  FWEEditMapWindow *window = open(QStringLiteral("plain.map"), false, "true");
  ASSERT_NE(nullptr, window);
  FWEPaneDrawPalette *palette = paletteOf(window);
  ASSERT_NE(nullptr, palette);
  EXPECT_EQ(QStringLiteral("Dr&aw"), window->tabBox()->tabText(window->tabBox()->indexOf(palette)));
  ASSERT_EQ(12, palette->buttonCount());
  QGridLayout *grid = gridOf(palette);
  ASSERT_NE(nullptr, grid);
  // Read-only data lines and no families of the last four: four rows.
  EXPECT_EQ(QStringList(
                {"Select | /snap", "Eraser | Cut", "Goal | Dock", "ForbiddenLine | ForbiddenArea"}),
            gridNames(palette, grid));
  for (int i = 8; i < 12; ++i)
  {
    EXPECT_FALSE(palette->isButtonVisible(i)) << i;
    EXPECT_FALSE(palette->isButtonCustomizable(i)) << i;
  }
  // One Goal sub-type: no arrow.
  EXPECT_EQ(nullptr, palette->popupButton(2)->menu());

  QMenu *eraser = palette->popup(0);
  ASSERT_NE(nullptr, eraser);
  QStringList checked;
  for (QAction *action : eraser->actions())
    if (action->isChecked())
      checked << action->text();
  EXPECT_EQ(6, eraser->actions().size());
  EXPECT_EQ(QStringList({"500 mm"}), checked);

  // Hidden by the user: gone at once, the gap closes at the next layout;
  // un-hiding by the palette does not bring it back.
  palette->setButtonHiddenByUser(1, true);
  EXPECT_FALSE(palette->isButtonVisible(1));
  palette->setButtonHiddenByApp(1, false);
  EXPECT_FALSE(palette->isButtonVisible(1));
  palette->layoutButtons(palette->columnCount());
  EXPECT_EQ(QStringList({"Select | Eraser", "Cut | Goal", "Dock | ForbiddenLine", "ForbiddenArea"}),
            gridNames(palette, grid));
  palette->setButtonHiddenByUser(1, false);
  palette->layoutButtons(palette->columnCount());

  // Bad indexes: an assertion and a neutral answer.
  kxqtest::MessageCapture log(true);
  EXPECT_FALSE(palette->isButtonVisible(-1));
  EXPECT_TRUE(palette->buttonText(12).isNull());
  EXPECT_FALSE(palette->isButtonEnabled(12));
  EXPECT_TRUE(log.contains(QStringLiteral("(index >= 0) && (index < (int) myButtons.count())")));
}

TEST_F(FWEMapPanesTest, TypePopupsGroupKeyBySubTypeAndDriveTheModes)
{
  FWEEditMapWindow *window = open(QStringLiteral("types.map"), true, "false");
  ASSERT_NE(nullptr, window);
  FWEPaneDrawPalette *palette = paletteOf(window);
  ASSERT_NE(nullptr, palette);
  palette->updateButtonPopups();
  QGridLayout *grid = gridOf(palette);
  // Editable data lines show Boundary; the sector and group types show
  // theirs; Location has nothing and stays hidden without leaving a gap.
  EXPECT_EQ(QStringList({"Select | /snap", "Eraser | Cut", "Goal | Dock",
                         "ForbiddenLine | ForbiddenArea", "Boundary | Sector", "CairnGroup"}),
            gridNames(palette, grid));

  QMenu *goals = palette->popup(2);
  ASSERT_NE(nullptr, goals);
  EXPECT_EQ(goals, palette->popupButton(2)->menu()) << "several Goal sub-types: an arrow";
  // Categories in order, uncategorised last after a separator; the always
  // off type has no entry; two entries of one label.
  EXPECT_EQ(QStringList({"Gate", "Gate", "-", "Charger", "-", "Goal", "Pickup"}),
            panesMenuTexts(goals));
  auto *manager = qobject_cast<FWEMapViewEditableModeManager *>(window->editableModeManager());
  ASSERT_NE(nullptr, manager);
  EXPECT_EQ(QStringLiteral("Goal"), manager->activeSubType(QStringLiteral("Goal")))
      << "the type Goal is the default";
  for (QAction *action : goals->actions())
  {
    if (!action->isSeparator())
    {
      EXPECT_EQ(action->text() == QStringLiteral("Goal"), action->isChecked())
          << action->text().toStdString();
    }
  }

  // Each of the two same-label entries chooses its own sub-type, and a
  // choice switches the view to adding that family.
  QStringList chosen;
  for (QAction *action : goals->actions())
    if (action->text() == QStringLiteral("Gate"))
    {
      action->trigger();
      chosen << manager->activeSubType(QStringLiteral("Goal"));
      EXPECT_TRUE(manager->isActive(FWEMapViewModeManager::ADD_ITEM_MODE));
      EXPECT_EQ(QStringLiteral("Goal"), manager->activeType());
    }
  chosen.sort();
  EXPECT_EQ(QStringList({"GateA", "GateB"}), chosen);

  // Boundary: the data line entry last, after a separator.
  QMenu *boundaries = palette->popup(5);
  ASSERT_NE(nullptr, boundaries);
  ASSERT_FALSE(boundaries->actions().isEmpty());
  EXPECT_TRUE(boundaries->actions().at(boundaries->actions().size() - 2)->isSeparator());
  auto *dataLine = qobject_cast<KxQActionPlusString *>(boundaries->actions().last());
  ASSERT_NE(nullptr, dataLine);
  EXPECT_EQ(QStringLiteral("DataLine"), dataLine->param());

  // A current sub-type that is no longer offered: the view returns to
  // selecting and the menu has no checked entry.
  manager->setActiveSubType(QStringLiteral("Goal"), QStringLiteral("Hidden"), false);
  palette->updateButtonPopups();
  EXPECT_TRUE(manager->isActive(FWEMapViewModeManager::SELECT_MODE));
  EXPECT_TRUE(manager->activeSubType(QStringLiteral("Goal")).isEmpty());
  for (QAction *action : palette->popup(2)->actions())
    EXPECT_FALSE(action->isChecked()) << panesMenuTexts(palette->popup(2)).join(",").toStdString()
                                      << " " << action->text().toStdString();
}

// ---------------------------------------------------------------- show robot

TEST_F(FWEMapPanesTest, ShowRobotButtonNamesChoosesAndLetsGoOfSubRobots)
{
  // Names of 12 and 13 characters, and one that looks like markup.
  makeFleet({{QStringLiteral("TwelveCharsX"), false},
             {QStringLiteral("ThirteenChars"), false},
             {QStringLiteral("<b>R</b>"), false},
             {QStringLiteral("OwnMap"), true}});
  FWEButtonShowRobot button(50, 0, nullptr, nullptr);
  ASSERT_NE(nullptr, button.subRobotsPopup());
  EXPECT_TRUE(button.isShowEnabled());
  EXPECT_EQ(QStringLiteral("Show\nRobot"), button.text());
  QSignalSpy toggled(&button, &FWEButtonShowRobot::toggled);

  // Checked with none chosen: the menu opens; a choice checks the button.
  QTimer::singleShot(0,
                     [&]
                     {
                       ASSERT_TRUE(waitFor([&] { return button.subRobotsPopup()->isVisible(); }));
                       for (QAction *action : button.subRobotsPopup()->actions())
                         if (action->text() == QStringLiteral("TwelveCharsX"))
                         {
                           button.subRobotsPopup()->hide();
                           action->trigger();
                           return;
                         }
                     });
  button.setChecked(true);
  flushEvents();
  EXPECT_TRUE(button.isChecked());
  ASSERT_FALSE(toggled.isEmpty());
  EXPECT_EQ(true, toggled.last()[0].toBool());
  EXPECT_EQ(51, toggled.last()[1].toInt());
  EXPECT_EQ(QStringLiteral("TwelveCharsX\n"), button.text());

  button.handleSubRobotIdChanged(52);
  EXPECT_EQ(QStringLiteral("ThirteenCha..."), button.text());
  button.handleSubRobotIdChanged(53);
  EXPECT_EQ(QStringLiteral("Turn off to hide <b>R</b> and enable drawing in the map"),
            shownTip(button.toolTip()));

  // The chosen sub-robot disconnects: unchecked, back to "Show\nRobot".
  static_cast<PanesSubToolkit *>(KxQRobotToolkit::getIt(53))->setConnected(false);
  ASSERT_TRUE(waitFor([&] { return !button.isChecked(); }));
  EXPECT_EQ(0, button.subRobotId());
  EXPECT_EQ(QStringLiteral("Show\nRobot"), button.text());
  kxqtest::clearToolkits();
}

TEST_F(FWEMapPanesTest, ShowRobotButtonOfAServerWithoutChoosableRobotsIsDisabled)
{
  makeFleet({{QStringLiteral("OwnMap"), true}});
  FWEButtonShowRobot button(50, 0, nullptr, nullptr);
  EXPECT_FALSE(button.isShowEnabled());
  EXPECT_FALSE(button.isEnabled());
  EXPECT_EQ(QStringLiteral("Show\nRobot"), button.text());
  kxqtest::clearToolkits();

  // A plain robot named like markup: its tool tip reads literally.
  auto *plain = new kxqtest::FakeToolkit(60, QStringLiteral("<b>R</b>"));
  KxQRobotToolkit::setIt(plain);
  plain->setConnected(true);
  plain->setInit(true);
  FWEButtonShowRobot single(60, 0, nullptr, nullptr);
  EXPECT_EQ(nullptr, single.subRobotsPopup());
  EXPECT_EQ(QStringLiteral("Show <b>R</b> in the map while building tasks"),
            shownTip(single.toolTip()));
  QSignalSpy toggled(&single, &FWEButtonShowRobot::toggled);
  single.setChecked(true);
  ASSERT_EQ(1, toggled.count());
  EXPECT_EQ(60, toggled.last()[1].toInt());
  // Replaced under a new id while shown: off and on again for the new id.
  auto *again = new kxqtest::FakeToolkit(61, QStringLiteral("<b>R</b>"));
  KxQRobotToolkit::setIt(again);
  again->setConnected(true);
  again->setInit(true);
  single.replaceRobotId(60, 61, true);
  ASSERT_TRUE(waitFor([&] { return toggled.count() >= 3; }));
  EXPECT_EQ(false, toggled.at(toggled.count() - 2)[0].toBool());
  EXPECT_EQ(true, toggled.last()[0].toBool());
  EXPECT_EQ(61, toggled.last()[1].toInt());
  kxqtest::clearToolkits();
}

// ---------------------------------------------------------------- monitor

TEST_F(FWEMapPanesTest, MiniMonitorBuildsWhatItsOptionsAskAndShrinksTheLastVideo)
{
  link.reset(new kxqtest::ToolkitLink({"update", "stop", "netSay"}, 1));
  fwtest::SimulatedCameras cameras(link->server);
  cameras.offer({panesCamera("front"), panesCamera("rear")});
  fwtest::SimulatedRobotExtras extras(link->server);
  extras.offer({"AudioVol", "setAudioVol", "AudioRecLev", "setAudioRecLev"});
  ASSERT_NE(nullptr, link->connect());
  auto *prefs =
      qobject_cast<FWERobotMonitorDialogUserPrefs *>(FWEMainWindow::getIt()->userPrefsOfType(6));
  ASSERT_NE(nullptr, prefs);

  {
    FWEMiniVigilux bare(1, nullptr, prefs, nullptr, 0);
    EXPECT_EQ(0, bare.splitter()->count());
    EXPECT_NE(nullptr, bare.findChild<QWidget *>(QStringLiteral("MiniVigiluxFiller")));
    EXPECT_EQ(nullptr, bare.taskMonitorBox());
    EXPECT_EQ(nullptr, bare.audioBox());
  }
  {
    FWEMiniVigilux none(0, nullptr, prefs, nullptr, 7);
    EXPECT_FALSE(none.isEnabled());
  }
  FWEMiniVigilux full(1, nullptr, prefs, nullptr, 3);
  EXPECT_EQ(2, full.videoCount());
  EXPECT_EQ(2, full.videoControls().size());
  EXPECT_NE(nullptr, full.audioBox());
  EXPECT_NE(nullptr, full.sayTool());

  // Tall enough: the computed sizes; too low: the last video shrinks by 10s.
  full.resize(400, 2000);
  full.show();
  ASSERT_TRUE(waitFor([&] { return full.isVisible() && full.width() == 400; }));
  flushEvents();
  full.adjustSplitterSizes();
  const QList<int> tall = full.computedSplitterSizes();
  int lastVideo = -1;
  int index = 0;
  for (KxQVideoControls *controls : full.videoControls())
  {
    if (controls->getVideoWidget() != nullptr)
      lastVideo = index++;
    if (controls->getControlsWidget() != nullptr)
      ++index;
  }
  ASSERT_GE(lastVideo, 0);
  int sum = 0;
  for (int size : tall)
    sum += size;
  const int height = sum - 25;
  ASSERT_GT(height, 50);
  full.resize(400, height);
  full.adjustSplitterSizes();
  QList<int> expected = tall;
  expected[lastVideo] -= 30;
  EXPECT_EQ(expected, full.computedSplitterSizes());
}

TEST_F(FWEMapPanesTest, MiniMonitorWithoutSayHasTheAudioBoxAlone)
{
  link.reset(new kxqtest::ToolkitLink({"update", "stop"}, 1));
  fwtest::SimulatedRobotExtras extras(link->server);
  extras.offer({"AudioVol", "setAudioVol"});
  ASSERT_NE(nullptr, link->connect());
  auto *prefs =
      qobject_cast<FWERobotMonitorDialogUserPrefs *>(FWEMainWindow::getIt()->userPrefsOfType(5));
  FWEMiniVigilux audio(1, nullptr, prefs, nullptr, 1);
  EXPECT_NE(nullptr, audio.audioBox());
  EXPECT_EQ(nullptr, audio.sayTool());
}

TEST_F(FWEMapPanesTest, MonitorWindowFollowsItsRobotAndSizesToItsCameras)
{
  link.reset(new kxqtest::ToolkitLink({"update", "stop"}, 1));
  fwtest::SimulatedCameras cameras(link->server);
  cameras.offer({panesCamera("front"), panesCamera("rear")});
  ASSERT_NE(nullptr, link->connect());
  auto *other = new kxqtest::FakeToolkit(2, QStringLiteral("Other"));
  KxQRobotToolkit::setIt(other);
  auto *prefs =
      qobject_cast<FWERobotMonitorDialogUserPrefs *>(FWEMainWindow::getIt()->userPrefsOfType(6));
  ASSERT_NE(nullptr, prefs);

  QPointer<FWERobotMonitorDialog> dialog = new FWERobotMonitorDialog(QString(), nullptr, prefs, 2);
  const QString app = KxQEnv::getIt()->appName();
  dialog->setRobotId(1);
  EXPECT_EQ(QStringLiteral("%1 - %2").arg(app, KxQEnv::getIt()->robotName(1)),
            dialog->windowTitle());
  QPointer<FWEMiniVigilux> first =
      qobject_cast<FWEMiniVigilux *>(dialog->widgetStack()->currentWidget());
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(1, first->robotId());
  EXPECT_EQ(400, dialog->height()) << "two camera views";

  dialog->setRobotId(2);
  ASSERT_TRUE(waitFor([&] { return first.isNull(); })) << "robot 1's page goes";
  auto *second = qobject_cast<FWEMiniVigilux *>(dialog->widgetStack()->currentWidget());
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(2, second->robotId());
  EXPECT_EQ(1, dialog->widgetStack()->count());
  EXPECT_EQ(100, dialog->height()) << "no camera views";

  dialog->setRobotId(0);
  EXPECT_EQ(app, dialog->windowTitle());
  dialog->accept();
  ASSERT_TRUE(waitFor([&] { return dialog.isNull(); }));
}

// ---------------------------------------------------------------- map pane

TEST_F(FWEMapPanesTest, MapPaneMakesOneManagerPerRobotAndLetsThemGo)
{
  FWEEditMapWindow *window = open(QStringLiteral("pane.map"), false, "true");
  ASSERT_NE(nullptr, window);
  auto *pane = qobject_cast<FWEPaneMap *>(window->pane(FWEEditMapWindow::MAP_PANE));
  ASSERT_NE(nullptr, pane);
  KxQMapViewWidget *view = window->mapViewWidget();
  // Read-only data lines: after an initialisation the read-only layers
  // show, the editable ones not.
  ASSERT_TRUE(window->mapData()->isDataLinesReadOnly());
  ASSERT_TRUE(QMetaObject::invokeMethod(pane, "handleMapDataInit"));
  EXPECT_FALSE(view->isLayerVisible(-40));
  EXPECT_FALSE(view->isLayerVisible(-31));
  EXPECT_TRUE(view->isLayerVisible(-30));
  EXPECT_TRUE(view->isLayerVisible(-21));

  makeFleet({{QStringLiteral("Sub"), false}, {QStringLiteral("Next"), false}});
  pane->setRobotItemsVisible(51, true);
  EXPECT_EQ(QList<int>({50, 51}), pane->robotMapMgrIds());
  EXPECT_EQ(50, pane->parentRobotId());
  ASSERT_NE(nullptr, pane->statusArea());
  EXPECT_TRUE(pane->statusArea()->isVisibleTo(pane));
  EXPECT_NE(nullptr, pane->dataStoreTable());
  QPointer<KxQRobotMapMgr> central = pane->robotMapMgr(50);
  QPointer<KxQRobotMapMgr> sub = pane->robotMapMgr(51);
  pane->setRobotItemsVisible(51, true);
  EXPECT_EQ(sub.data(), pane->robotMapMgr(51)) << "shown twice: one manager";

  // A replaced id: the old manager goes, the new robot is shown.
  pane->replaceRobotId(51, 52);
  ASSERT_TRUE(waitFor([&] { return sub.isNull(); }));
  EXPECT_NE(nullptr, pane->robotMapMgr(52));
  EXPECT_FALSE(pane->robotMapMgrIds().contains(51));

  pane->setRobotItemsVisible(52, false);
  ASSERT_TRUE(waitFor([&] { return central.isNull(); }));
  EXPECT_TRUE(pane->robotMapMgrIds().isEmpty());
  EXPECT_EQ(0, pane->parentRobotId());
  EXPECT_FALSE(pane->statusArea()->isVisibleTo(pane));

  // Showing robot 0 hides and removes every manager.
  pane->setRobotItemsVisible(51, true);
  pane->setRobotItemsVisible(0, true);
  EXPECT_TRUE(pane->robotMapMgrIds().isEmpty());
  flushEvents();
  kxqtest::clearToolkits();
}

TEST_F(FWEMapPanesTest, MapPaneEditableLinesFitOnceAndAnEmptyRobotPane)
{
  FWEEditMapWindow *window = open(QStringLiteral("edit.map"), false, "false");
  ASSERT_NE(nullptr, window);
  auto *pane = qobject_cast<FWEPaneMap *>(window->pane(FWEEditMapWindow::MAP_PANE));
  ASSERT_NE(nullptr, pane);
  KxQMapViewWidget *view = window->mapViewWidget();
  ASSERT_FALSE(window->mapData()->isDataLinesReadOnly());
  ASSERT_TRUE(QMetaObject::invokeMethod(pane, "handleMapDataInit"));
  EXPECT_TRUE(view->isLayerVisible(-40));
  EXPECT_FALSE(view->isLayerVisible(-30));
  EXPECT_NE(nullptr, pane->mapToolBar());

  // The user's zoom stays when the map is read again.
  view->zoomAtPoint(QPointF(0, 0), 2.0);
  const double zoom = view->zoom();
  pane->polishView();
  EXPECT_DOUBLE_EQ(zoom, view->zoom());

  // The robot pane is an empty placeholder: robot 0, nothing inside.
  kxqtest::MessageCapture log(true);
  FWEPaneRobot robotPane(0, window, window->mapData(), nullptr, nullptr);
  EXPECT_EQ(0, static_cast<FWEMainSplitterPane &>(robotPane).robotId());
  EXPECT_TRUE(log.messages.isEmpty()) << log.messages.join("\n").toStdString();
  EXPECT_TRUE(robotPane.children().isEmpty());
}

TEST_F(FWEMapPanesTest, AMapWindowShowsAMovingRobotWithItsStatusStrip)
{
  FWEEditMapWindow *window = open(QStringLiteral("moving.map"), true, "false");
  ASSERT_NE(nullptr, window);
  if (window->parentWidget() != nullptr)
    window->parentWidget()->resize(1200, 760);
  auto *pane = qobject_cast<FWEPaneMap *>(window->pane(FWEEditMapWindow::MAP_PANE));
  ASSERT_NE(nullptr, pane);
  link.reset(new kxqtest::ToolkitLink({"update", "stop"}, 77));
  link->robot.change([](fwtest::SimulatedRobot::State &s) { s.pose = {1000, 2000, 0}; });
  ASSERT_NE(nullptr, link->connect());

  pane->setRobotItemsVisible(77, true);
  KxQRobotMapMgr *manager = pane->robotMapMgr(77);
  ASSERT_NE(nullptr, manager);
  ASSERT_TRUE(waitFor([&] { return manager->robotItem() != nullptr; }));
  EXPECT_TRUE(pane->statusArea()->isVisibleTo(pane));
  EXPECT_TRUE(pane->robotBox()->robotData() != nullptr);
  // The robot drives across the map; its item follows.
  for (int x = 1250; x <= 2500; x += 250)
    link->robot.change([x](fwtest::SimulatedRobot::State &s) { s.pose = {x, 2000, 30}; });
  auto *pose = qobject_cast<KxQPoseData *>(manager->robotItem()->subject());
  ASSERT_NE(nullptr, pose);
  ASSERT_TRUE(waitFor([&] { return pose->x() == 2500; }));
  EXPECT_TRUE(manager->robotItem()->isVisible(window->mapViewWidget()));
  // Centred on the robot when its items came.
  const QPointF centre = window->mapViewWidget()->center();
  EXPECT_NEAR(1000, centre.x(), 1.0);
  EXPECT_NEAR(2000, centre.y(), 1.0);
  flushEvents();
  // Kept for a look: the window with its tool bar, status strip, map and
  // the robot, and the Draw tab, found by the name earlier settings keep.
  window->tabBox()->setCurrentTab(QStringLiteral("&Draw"));
  flushEvents();
  EXPECT_EQ(window->tabBox()->indexOf(paletteOf(window)), window->tabBox()->currentIndex());
  const QString dir = qEnvironmentVariable("FW_PANES_GRAB_DIR");
  if (!dir.isEmpty())
    window->grab().save(dir + QStringLiteral("/map_window_robot.png"));
  pane->setRobotItemsVisible(77, false);
  EXPECT_TRUE(pane->robotMapMgrIds().isEmpty());
}
