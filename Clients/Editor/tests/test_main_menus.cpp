// The main window's menu bar following the active window, the Window menu
// and arrangement, robot notices, start-up states enabling a robot's
// windows.
#include "FWEClient/FWEClientRobotToolkit.h"
#include "FWECommand/FWECmdMap.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEEditWindow.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEActionsEdit.h"
#include "FWEGui/FWEActionsFile.h"
#include "FWEGui/FWEActionsRobotServer.h"
#include "FWEGui/FWEActionsWindow.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEGui/FWEMenuActionRemovedFilter.h"
#include "FWEGui/FWEStatusRobotConnection.h"
#include "FWEGui/FWEMenuFile.h"
#include "FWEGui/FWEMenuMap.h"
#include "FWEGui/FWEMenuRobot.h"
#include "FWEGui/FWEMenuTools.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionsMap.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapRobotPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQRobot/KxQRobotAuxPolyData.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "fwtesting/MapData.h"
#include "fwtesting/SimulatedRobot.h"
#include "fwtesting/qt/KxQRobotLink.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace fwe_main_menus_test
{
const QString MENU_DOC_FORMAT = QStringLiteral("MenuTestDoc");
const QString MENU_DOC_EXTENSION = QStringLiteral(".fwmenu");

/// A plain document window for the menus' bookkeeping tests.
class MenuDocWindow : public FWEEditWindow
{
  Q_OBJECT

public:
  MenuDocWindow(const QString &path, bool isNew)
      : FWEEditWindow(path, nullptr, "MenuDocWindow", isNew)
  {
  }
  QString fileFormat() override { return MENU_DOC_FORMAT; }
  int remoteTargetType() override { return FWEFileFormats::MAP_TARGET; }
  bool isSearchable() override { return false; }
  QWidget *searchOptions() override { return nullptr; }
  QWidget *searchResults() override { return nullptr; }
  bool canSave() override { return true; }
  void save() override { undoStack()->setClean(); }
};

FWEEditWindow *makeMenuDocWindow(const QString &path, bool isNew, const QString &,
                                 FWEEditWindow::EditWindowAddAction)
{
  return new MenuDocWindow(path, isNew);
}

/// A robot without a connection whose auxiliary data kinds the test names.
class MenuAuxToolkit : public kxqtest::FakeToolkit
{
public:
  MenuAuxToolkit(int id, const QString &name) : kxqtest::FakeToolkit(id, name) {}
  ~MenuAuxToolkit() override { qDeleteAll(myAux); }
  KxQRobotAuxPolyData *getAuxData(const QString &name) override
  {
    return myAux.value(name, nullptr);
  }
  void addKind(const QString &type)
  {
    getPrototypeMgr()->registerType(type, nullptr, new KxQPoseData(robotId(), 0, false), type,
                                    QString(), QString(), KxQMapPrototypeMgr::DEFAULT_ON);
    if (!myAux.contains(type))
      myAux.insert(type, new KxQRobotAuxPolyData(robotId(), nullptr));
  }
  QMap<QString, KxQRobotAuxPolyData *> myAux;
};

FWEMainWindow *menuMain()
{
  return FWEMainWindow::getIt();
}

template <class T>
T *menuOf(const char *name)
{
  return menuMain()->findChild<T *>(QLatin1String(name));
}

/// A list as one line, for readable comparisons.
std::string joined(const QStringList &list)
{
  return list.join(QLatin1Char('|')).toStdString();
}

/// The entries of a menu as the user reads them; "-" for a separator.
QStringList entryTexts(QMenu *menu, bool isOpening = true)
{
  if (isOpening)
    emit menu->aboutToShow();
  QStringList texts;
  for (QAction *action : menu->actions())
    texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

/// A map over 0..1000 x 0..500 mm, with its two corner points or none.
QByteArray menuMapText(int points)
{
  std::string out =
      "2D-Map\nMinPos: 0 0\nMaxPos: 1000 500\nNumPoints: " + std::to_string(points > 0 ? 2 : 0) +
      "\nPointsAreSorted: false\nResolution: 100\n"
      "Cairn: Goal 500 250 0.000000 \"\" ICON \"G1\"\n";
  if (points > 0)
    fwtest::appendMapPoints(&out, "", {{0, 0}, {1000, 500}});
  else
    fwtest::appendMapPoints(&out, "", {});
  return QByteArray::fromStdString(out);
}
} // namespace fwe_main_menus_test

using namespace fwe_main_menus_test;

class FWEMainMenusTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    menuMain()->resize(1000, 800);
    menuMain()->show();
    flushEvents();
  }

  void SetUp() override
  {
    FWEWindowKinds::registerAll();
    FWEMainWindow::registerEditWindowKind(MENU_DOC_FORMAT, MENU_DOC_EXTENSION, makeMenuDocWindow);
    ASSERT_TRUE(myDir.isValid());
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
    for (QWidget *widget : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox *>(widget) != nullptr)
        widget->hide();
    kxqtest::clearToolkits();
    if (menuMain()->statusWidgets().connection)
      menuMain()->statusWidgets().connection->updateConnections();
    FWEMainWindow::unregisterEditWindowKind(MENU_DOC_FORMAT);
    KxQEnv::getIt()->setCurrentRobotId(0);
  }

  QString write(const QString &name, const QByteArray &text)
  {
    const QString path = myDir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }

  FWEEditMapWindow *openMap(const QString &name, int points)
  {
    QPointer<FWEEditMapWindow> window = qobject_cast<FWEEditMapWindow *>(menuMain()->addEditWindow(
        write(name, menuMapText(points)), FWEEditWindow::ADD_ACTION_NONE));
    if (window.isNull())
      return nullptr;
    waitFor(
        [&]
        {
          return window.isNull() || (window->mapData() != nullptr &&
                                     window->mapData()->readState() != KxQMapData::READ_PENDING &&
                                     window->mapViewWidget()->map()->areMapItemsCreated());
        });
    flushEvents();
    return window.data();
  }

  QTemporaryDir myDir;
};

TEST_F(FWEMainMenusTest, MenuBarHoldsTheMenusInOrderAndEditHoldsUndoRedoSearch)
{
  QStringList titles;
  for (QAction *action : menuMain()->menuBar()->actions())
    titles.append(action->text());
  EXPECT_EQ(
      QStringList({"&File", "&Edit", "&Robot", "&Map", "&View", "&Tools", "&Window", "&Help"}),
      titles);
  auto *edit = qobject_cast<FWEActionsEdit *>(menuMain()->actionSet(2));
  ASSERT_NE(nullptr, edit);
  EXPECT_EQ(QStringList({edit->undoAction()->text(), edit->redoAction()->text(), "-",
                         edit->searchAction()->text()}),
            entryTexts(menuOf<QMenu>("editMenu")));
  // Each help entry does something: the about box opens.
  QMenu *help = menuMain()->menuBar()->actions().last()->menu();
  ASSERT_NE(nullptr, help);
  QAction *about = help->actions().last();
  EXPECT_EQ(QStringLiteral("&About %1...").arg(KxQEnv::getIt()->appName()), about->text());
  about->trigger();
  QWidget *box = nullptr;
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (widget->inherits("FWEHelpAboutDialog") && widget->isVisible())
      box = widget;
  ASSERT_NE(nullptr, box);
  box->close();
}

TEST_F(FWEMainMenusTest, FileMenuListsRecentFilesBeforeExitAndEnablesSaveOnRobot)
{
  auto *menu = menuOf<FWEMenuFile>("fileMenu");
  ASSERT_NE(nullptr, menu);
  auto *files = qobject_cast<FWEActionsFile *>(menuMain()->actionSet(0));
  FWEFileHistoryUserPrefs *history = FWEFileHistoryUserPrefs::getIt();
  history->setCurrent(QString());
  history->clearHistory();
  const QStringList fixed = {files->openAction()->text(),
                             "Open on &Robot",
                             files->closeAction()->text(),
                             "-",
                             files->importConfigAction()->text(),
                             "&Insert Map...",
                             "-",
                             files->saveAction()->text(),
                             files->saveAsAction()->text(),
                             "Save on Ro&bot",
                             "-",
                             "&Download/Upload",
                             "-"};
  EXPECT_EQ(joined(fixed + QStringList({files->exitAction()->text()})), joined(entryTexts(menu)));

  history->setCurrent(QStringLiteral("/maps/B.map"));
  history->setCurrent(QStringLiteral("/maps/A.map"));
  ASSERT_EQ(joined({"/maps/A.map", "/maps/B.map"}), joined(menu->recentFileList()));
  const QStringList withRecent =
      fixed + QStringList({"&1: /maps/A.map", "&2: /maps/B.map", "-", files->exitAction()->text()});
  EXPECT_EQ(joined(withRecent), joined(entryTexts(menu)));
  EXPECT_EQ(joined(withRecent), joined(entryTexts(menu))) << "opening twice: the same entries";
  QAction *second = menu->recentFileActions().value(1);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(101, second->data().toInt());
  emit menu->hovered(second);
  EXPECT_EQ(QStringLiteral("Open /maps/B.map"), menuMain()->statusBar()->currentMessage());
  EXPECT_EQ(QString(), menu->recentFile(99));

  // Save on Robot: a saved map window only.
  EXPECT_FALSE(menu->saveOnRobotAction()->isEnabled());
  FWEEditMapWindow *map = openMap("saved.map", 2);
  ASSERT_NE(nullptr, map);
  EXPECT_TRUE(menu->saveOnRobotAction()->isEnabled());
  menuMain()->addNewEditWindow();
  EXPECT_FALSE(menu->saveOnRobotAction()->isEnabled()) << "a new map";
  history->setCurrent(QString());
  history->clearHistory();
}

namespace fwe_main_menus_test
{
/// A main window without robot server actions (the others are the
/// application's).
class NoServerMainWindow : public FWEMainWindow
{
public:
  KxQActionSet *actionSet(int index) override
  {
    return index == 1 ? nullptr : FWEMainWindow::getIt()->actionSet(index);
  }
};
} // namespace fwe_main_menus_test

TEST_F(FWEMainMenusTest, FileMenuWithoutRobotServerHasNoRobotSubmenus)
{
  FWEFileHistoryUserPrefs::getIt()->setCurrent(QString());
  FWEFileHistoryUserPrefs::getIt()->clearHistory();
  NoServerMainWindow bare;
  FWEMenuFile menu(&bare, "fileMenu");
  auto *files = qobject_cast<FWEActionsFile *>(menuMain()->actionSet(0));
  EXPECT_EQ(joined({files->openAction()->text(), files->closeAction()->text(), "-",
                    files->importConfigAction()->text(), "&Insert Map...", "-",
                    files->saveAction()->text(), files->saveAsAction()->text(), "-",
                    files->exitAction()->text()}),
            joined(entryTexts(&menu)));
  EXPECT_EQ(nullptr, menu.saveOnRobotAction());
}

TEST_F(FWEMainMenusTest, ToolsUpdatesMapFeaturesOnceAndHidesItForATemplatesMap)
{
  auto *tools = menuOf<FWEMenuTools>("toolsMenu");
  ASSERT_NE(nullptr, tools);
  EXPECT_FALSE(tools->updateMapFeaturesAction()->isVisible()) << "no map window";
  FWEEditMapWindow *map = openMap("plain.map", 2);
  ASSERT_NE(nullptr, map);
  ASSERT_TRUE(map->mapData()->isInitialized());
  EXPECT_TRUE(tools->updateMapFeaturesAction()->isVisible());
  EXPECT_TRUE(tools->updateMapFeaturesAction()->isEnabled());

  kxqtest::BoxAnswerer answer(QStringLiteral("Continue"));
  QTimer okTimer;
  QObject::connect(&okTimer, &QTimer::timeout,
                   []
                   {
                     for (QWidget *widget : QApplication::topLevelWidgets())
                       if (widget->objectName() == QLatin1String("UpdateMapFeaturesInfo") &&
                           widget->isVisible())
                         static_cast<QMessageBox *>(widget)->accept();
                   });
  okTimer.start(5);
  const int before = map->undoStack()->qUndoStack()->count();
  tools->updateMapFeaturesAction()->trigger();
  okTimer.stop();
  EXPECT_EQ(before + 1, map->undoStack()->qUndoStack()->count());
  EXPECT_TRUE(map->mapData()->isFeatureSupported(QLatin1String(KxQMapData::TEMPLATES_FEATURE)));
  menuMain()->notifyActiveWindowObservers();
  EXPECT_FALSE(tools->updateMapFeaturesAction()->isVisible()) << "a Templates map";
  EXPECT_FALSE(tools->updateMapFeaturesAction()->isEnabled());
}

TEST_F(FWEMainMenusTest, MapMenuOffersOnlyLinesForAMapWithoutPoints)
{
  auto *menu = menuOf<FWEMenuMap>("mapMenu");
  ASSERT_NE(nullptr, menu);
  EXPECT_FALSE(menu->isEnabled()) << "no map window";
  FWEEditMapWindow *withPoints = openMap("points.map", 2);
  ASSERT_NE(nullptr, withPoints);
  EXPECT_TRUE(menu->isEnabled());
  KxQActionsMap *actions = withPoints->mapActions();
  const QString points = actions->showDataAction(0)->text();
  const QString lines = actions->showDataAction(1)->text();
  EXPECT_EQ(QStringLiteral("&Points"), points);
  EXPECT_EQ(QStringList({points, lines}), entryTexts(menu->mapDataPopupMenu()).mid(0, 2));

  FWEEditMapWindow *noPoints = openMap("nopoints.map", 0);
  ASSERT_NE(nullptr, noPoints);
  KxQAction *noPointsLines = noPoints->mapActions()->showDataAction(1);
  noPointsLines->setChecked(false);
  const QStringList entries = entryTexts(menu->mapDataPopupMenu());
  ASSERT_FALSE(entries.isEmpty());
  EXPECT_EQ(QStringLiteral("&Lines"), entries.first());
  EXPECT_FALSE(entries.contains(QStringLiteral("&Points")));
  EXPECT_TRUE(noPointsLines->isChecked()) << "the lines are shown";
}

TEST_F(FWEMainMenusTest, RobotDataListsPreferredKindsThenTheOthersOrAChooser)
{
  auto *menu = menuOf<FWEMenuMap>("mapMenu");
  FWEEditMapWindow *map = openMap("robotdata.map", 2);
  ASSERT_NE(nullptr, map);
  const struct
  {
    int others;
    bool isSeparated;
    bool isChooser;
  } cases[] = {{4, true, false}, {12, false, false}, {30, false, true}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.others);
    auto *robot =
        new MenuAuxToolkit(KxQEnv::getIt()->nextRobotId(), QStringLiteral("Rd%1").arg(c.others));
    KxQRobotToolkit::setIt(robot);
    for (const char *kind : {"sonarCurrent", "Laser_1Current", "Laser_1Cumulative"})
      robot->addKind(QLatin1String(kind));
    for (int i = 0; i < c.others; ++i)
      robot->addKind(QStringLiteral("kind%1").arg(i, 2, 10, QLatin1Char('0')));
    map->showRobot(robot->robotId());
    flushEvents();
    const QStringList entries = entryTexts(menu->robotDataPopupMenu());
    // The two preferred kinds with data lead; Laser_1Cumulative is its
    // current twin's.
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(QStringLiteral("&Sonar"), entries.at(0));
    EXPECT_EQ(QStringLiteral("&Laser_1"), entries.at(1));
    EXPECT_EQ(c.isSeparated, entries.at(2) == QLatin1String("-"));
    const int expected = c.isChooser ? 3 : 2 + c.others + (c.isSeparated ? 1 : 0);
    EXPECT_EQ(expected, entries.size()) << entries.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(c.isChooser, entries.last() == QLatin1String("O&ther Robot Data..."));
    for (const QString &entry : entries)
      EXPECT_FALSE(entry.contains(QLatin1String("Cumulative")));
    EXPECT_TRUE(menu->robotDataAction()->isEnabled());
    map->showRobot(0);
  }
}

TEST_F(FWEMainMenusTest, WindowMenuListsTheTenTopmostAndArrangesTheWindows)
{
  QList<FWEEditWindow *> windows;
  for (int i = 0; i < 12; ++i)
    windows.append(menuMain()->addEditWindow(write(QStringLiteral("w%1.fwmenu").arg(i), "doc"),
                                             FWEEditWindow::ADD_ACTION_NONE));
  ASSERT_TRUE(waitFor([] { return fwetest::openEditWindows().size() == 12; }));
  flushEvents();
  menuMain()->activateEditWindow(windows.at(3));
  flushEvents();
  QMenu *menu = menuMain()->windowMenu();
  const QStringList entries = entryTexts(menu);
  ASSERT_EQ(3 + 1 + 10, entries.size()) << entries.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(QStringList({"&Cascade", "Ta&b", "&Tile", "-"}), entries.mid(0, 4));
  QAction *first = menu->actions().at(4);
  EXPECT_EQ(QStringLiteral("&1: %1").arg(windows.at(3)->windowTitle()), first->text());
  EXPECT_TRUE(first->isChecked()) << "the active window";
  EXPECT_EQ(200, first->data().toInt());
  EXPECT_EQ(209, menu->actions().last()->data().toInt());

  // Choosing the second entry activates that window.
  QAction *second = menu->actions().at(5);
  const QString secondTitle = second->text().section(QStringLiteral(": "), 1);
  emit menu->triggered(second);
  flushEvents();
  ASSERT_NE(nullptr, menuMain()->activeEditWindow());
  EXPECT_EQ(secondTitle, menuMain()->activeEditWindow()->windowTitle());

  auto *arrange = qobject_cast<FWEActionsWindow *>(menuMain()->actionSet(7));
  ASSERT_NE(nullptr, arrange);
  FWEMainWindowUserPrefs *prefs = menuMain()->userPrefs();
  arrange->cascadeAction()->trigger();
  EXPECT_EQ(QMdiArea::SubWindowView, menuMain()->mdiArea()->viewMode());
  EXPECT_FALSE(prefs->isTabbed());
  arrange->tabAction()->trigger();
  EXPECT_EQ(QMdiArea::TabbedView, menuMain()->mdiArea()->viewMode());
  EXPECT_TRUE(prefs->isTabbed());
  for (QMdiSubWindow *sub : menuMain()->mdiArea()->subWindowList())
    EXPECT_TRUE(sub->isMaximized());
}

TEST_F(FWEMainMenusTest, RemovedEntriesLayTheMenuOutAgain)
{
  FWEMenuActionRemovedFilter filter(nullptr);
  QMenu menu;
  QAction *a = menu.addAction(QStringLiteral("A"));
  menu.addAction(QStringLiteral("B"));
  menu.installEventFilter(&filter);
  const int before = menu.sizeHint().height();
  menu.removeAction(a);
  EXPECT_LT(menu.sizeHint().height(), before);
  EXPECT_TRUE(menu.updatesEnabled());
}

// ------------------------------------------------------------ notices

TEST_F(FWEMainMenusTest, NoticeOfAnotherRobotWaitsUntilItsWindowIsActive)
{
  kxqtest::FakeToolkit *one = new kxqtest::FakeToolkit(KxQEnv::getIt()->nextRobotId(), "One");
  KxQRobotToolkit::setIt(one);
  kxqtest::FakeToolkit *two = new kxqtest::FakeToolkit(KxQEnv::getIt()->nextRobotId(), "Two");
  KxQRobotToolkit::setIt(two);
  FWEEditWindow *windowTwo =
      menuMain()->addRemoteEditWindow("Two", "two.fwmenu", write("two.fwmenu", "doc"));
  FWEEditWindow *windowOne =
      menuMain()->addRemoteEditWindow("One", "one.fwmenu", write("one.fwmenu", "doc"));
  ASSERT_NE(nullptr, windowOne);
  ASSERT_NE(nullptr, windowTwo);
  menuMain()->activateEditWindow(windowOne);
  flushEvents();
  ASSERT_EQ(one->robotId(), menuMain()->currentRobotId());

  const int id = two->robotId();
  QSignalSpy pending(menuMain(), &FWEMainWindow::messagePending);
  menuMain()->showLowVoltageMessage(id, KxQRobotData::VOLTAGE_TYPE_VOLTS, 21.0);
  const FWEMainWindow::MessageInfo *low =
      menuMain()->messageInfo(id, FWEMainWindow::LOW_VOLTAGE_MESSAGE);
  ASSERT_NE(nullptr, low);
  ASSERT_FALSE(low->box.isNull());
  EXPECT_FALSE(low->box->isVisible());
  ASSERT_EQ(1, pending.count());
  EXPECT_EQ(id, pending.at(0).at(0).toInt());

  menuMain()->activateEditWindow(windowTwo);
  flushEvents();
  EXPECT_TRUE(low->box->isVisible()) << "shown on selecting the robot";
  low->box->hide();
  // Within 300 s nothing, not even the text; later it comes again.
  menuMain()->showLowVoltageMessage(id, KxQRobotData::VOLTAGE_TYPE_VOLTS, 19.0);
  EXPECT_FALSE(low->box->isVisible());
  EXPECT_TRUE(low->text.contains(QStringLiteral("21.0V")));
  menuMain()->setMessageShownTime(id, FWEMainWindow::LOW_VOLTAGE_MESSAGE,
                                  QDateTime::currentDateTime().addSecs(-300));
  menuMain()->showLowVoltageMessage(id, KxQRobotData::VOLTAGE_TYPE_VOLTS, 19.0);
  EXPECT_TRUE(low->box->isVisible());
  EXPECT_TRUE(low->text.contains(QStringLiteral("19.0V")));

  // Heat, then the motors disabled: the warning gives way to a Critical box
  // the user cannot switch off.
  menuMain()->showHighTemperatureMessage(id, 70, false);
  const FWEMainWindow::MessageInfo *high =
      menuMain()->messageInfo(id, FWEMainWindow::HIGH_TEMPERATURE_MESSAGE);
  ASSERT_NE(nullptr, high);
  EXPECT_TRUE(high->box->isVisible());
  menuMain()->showHighTemperatureMessage(id, 70, true);
  const FWEMainWindow::MessageInfo *over =
      menuMain()->messageInfo(id, FWEMainWindow::OVER_TEMPERATURE_MESSAGE);
  ASSERT_NE(nullptr, over);
  EXPECT_FALSE(high->box->isVisible());
  EXPECT_TRUE(over->box->isVisible());
  EXPECT_EQ(int(QMessageBox::Critical), int(over->box->icon()));
  EXPECT_EQ(nullptr, qobject_cast<KxQOptionalMessageBox *>(over->box.data()));
}

TEST_F(FWEMainMenusTest, MappingAndEmptyMapNoticesKeepTheirRules)
{
  auto *robot = new kxqtest::FakeToolkit(KxQEnv::getIt()->nextRobotId(), "Mapper");
  KxQRobotToolkit::setIt(robot);
  FWEEditWindow *window =
      menuMain()->addRemoteEditWindow("Mapper", "m.fwmenu", write("m.fwmenu", "doc"));
  ASSERT_NE(nullptr, window);
  flushEvents();
  const int id = robot->robotId();
  menuMain()->showMappingMessage(id, 3);
  EXPECT_EQ(nullptr, menuMain()->messageInfo(id, FWEMainWindow::MAPPING_MESSAGE));
  menuMain()->showEmptyMapMessage(id);
  const FWEMainWindow::MessageInfo *empty =
      menuMain()->messageInfo(id, FWEMainWindow::EMPTY_MAP_MESSAGE);
  ASSERT_NE(nullptr, empty);
  EXPECT_TRUE(empty->box->isVisible());
  empty->box->hide();
  menuMain()->showEmptyMapMessage(id);
  EXPECT_FALSE(empty->box->isVisible()) << "shown once until resolved";
  menuMain()->hideEmptyMapMessage(id);
  menuMain()->showEmptyMapMessage(id);
  EXPECT_TRUE(empty->box->isVisible());
}

// ------------------------------------------------------------ start-up states

using MenuStatusLink = kxqtest::ToolkitLinkOf<FWEClientRobotToolkit>;

TEST_F(FWEMainMenusTest, StartupStatesEnableTheRobotsWindowsWhenItCanBeUsed)
{
  const int robotId = KxQEnv::getIt()->nextRobotId();
  MenuStatusLink link({"update", "startupGetState", "stop"}, robotId, "Starter");
  link.robot.change([](fwtest::SimulatedRobot::State &s) { s.startupState = 0; });
  ASSERT_NE(nullptr, link.connect());
  KxQRobotStatusData *status = link.toolkit->getRobotStatusData();
  ASSERT_NE(nullptr, status);
  ASSERT_TRUE(waitFor(
      [&]
      {
        return status->isStatusAvailable(KxQRobotStatusData::STARTUP_STATE) &&
               status->startupState() == 0;
      }));
  FWEEditWindow *window = menuMain()->addRemoteEditWindow(link.toolkit->robotName(), "s.fwmenu",
                                                          write("s.fwmenu", "doc"));
  ASSERT_NE(nullptr, window);
  flushEvents();
  // A robot may open a window of its own on connecting: this one only.
  for (FWEEditWindow *other : fwetest::openEditWindows())
    if (other != window)
    {
      other->undoStack()->setClean();
      other->close();
    }
  ASSERT_TRUE(waitFor([&] { return fwetest::openEditWindows().size() == 1; }));
  menuMain()->activateEditWindow(window);
  flushEvents();
  ASSERT_TRUE(window->isEnabled());
  emit KxQEnv::getIt()->robotToolkitInitialized(robotId, link.toolkit->robotName());
  EXPECT_TRUE(waitFor([&] { return !window->isEnabled(); })) << "starting";

  const struct
  {
    int state;
    bool isEnabled;
  } steps[] = {{1, true}, {2, false}, {3, true}, {0, false}, {4, true}};
  for (const auto &step : steps)
  {
    link.robot.change([&](fwtest::SimulatedRobot::State &s)
                      { s.startupState = uint8_t(step.state); });
    ASSERT_TRUE(waitFor([&] { return status->startupState() == step.state; })) << step.state;
    EXPECT_TRUE(waitFor([&] { return window->isEnabled() == step.isEnabled; }))
        << "state " << step.state;
  }
  // An unknown state never comes over the wire; it disables as well.
  menuMain()->handleRobotStartupState(robotId, -1, QString(), 0);
  EXPECT_FALSE(window->isEnabled());
}

#include "test_main_menus.moc"
