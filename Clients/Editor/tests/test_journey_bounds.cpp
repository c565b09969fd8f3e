// Input too long to hold, as a user meets it in the real main window: a
// line file with an over-long line loaded into the text console, a map whose
// goal line is too long to be saved again opened from File > Open, and a
// goal made too long to save by an edit, then Save As.
#include "journey_app_support.h"

#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEActionsRobotTools.h"
#include "FWECore/FWEFileFormats.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditBoxMapItem.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditWidgetMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWERobot/FWETeskTelnetDialog.h"
#include "FWERobot/FWETeskTelnetModel.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "map/KxMapSimple.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace journeybounds
{
using journeyapp::closeAll;
using journeyapp::showMain;

/// A small map: two goals in a room of 8 by 6 metres; extra goes after
/// the goals.
std::string roomMap(const std::string &extra = std::string())
{
  std::string out = "2D-Map\nMinPos: 0 0\nMaxPos: 8000 6000\nNumPoints: 4\n"
                    "PointsAreSorted: false\nResolution: 100\n"
                    "Cairn: Goal 6000 4500 0.000000 \"\" ICON \"Shelf\"\n" +
                    extra;
  fwtest::appendMapPoints(&out, "", {{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}});
  return out;
}

/// The visible message box's text, once one shows; the box is closed.
QString boxText(kxqtest::BoxAnswerer &told, const std::function<bool()> &isDoneOtherwise)
{
  waitFor([&] { return !told.texts.isEmpty() || isDoneOtherwise(); }, 60000);
  return told.texts.join(QStringLiteral(" | "));
}
} // namespace journeybounds

using namespace journeybounds;

// The console's own buttons load a favourites file and run a script file;
// a file with a line longer than a line may hold is refused with a box
// that names the file, the line and the limit, and nothing of it is kept.
TEST(JourneyBounds, TheConsoleRefusesALineFileWithAnOverlongLineAndSaysWhy)
{
  journeyapp::WarningTrap trap;
  trap.allow(QStringLiteral("FWETeskTelnetModel::readLines()"),
             QStringLiteral("a refused line file is logged with its line"));
  FWEMainWindow *main = showMain(QStringLiteral("JourneyBoundsConsole"));
  // Made as the robot tools make it, with the main window as parent.
  FWEWindowKinds::ToolCreator make = FWEWindowKinds::toolCreator(FWEActionsRobotTools::TESK_DIALOG);
  ASSERT_NE(nullptr, make);
  QPointer<FWETeskTelnetDialog> console =
      qobject_cast<FWETeskTelnetDialog *>(make(FWEActionsRobotTools::TESK_DIALOG, main));
  ASSERT_FALSE(console.isNull());
  console->show();
  flushEvents();
  auto *favorites = console->findChild<QListWidget *>(QStringLiteral("lbFavorites"));
  auto *table = console->findChild<QTreeWidget *>(QStringLiteral("treeHistory"));
  ASSERT_NE(nullptr, favorites);
  ASSERT_NE(nullptr, table);

  fwtest::TempDir dir("journey_bounds_console");
  // 200,000 characters and no line end after them.
  const QString path = QString::fromStdString(
      dir.write("commands.txt", "status\n" + std::string(200000, 'x') + "\nping\n"));
  const QString expected =
      QStringLiteral("An error occurred while attempting to read commands.txt.\n\nLine 2 is "
                     "longer than the 9999 characters a line may hold.");
  for (const char *button : {"btnOpenFavorites", "tbExecute"})
  {
    SCOPED_TRACE(button);
    trap.stage(QString::fromLatin1(button));
    kxqtest::BoxAnswerer told(QStringLiteral("OK"));
    journeyapp::answerFileDialog(path);
    auto *press = console->findChild<QAbstractButton *>(QString::fromLatin1(button));
    ASSERT_NE(nullptr, press);
    QTest::mouseClick(press, Qt::LeftButton);
    EXPECT_EQ(expected, boxText(told, [] { return false; }));
    EXPECT_EQ(0, favorites->count());
    EXPECT_EQ(0, table->topLevelItemCount());
  }
  delete console.data();
  flushEvents();
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
}

// The console's line files under the bound: what is read, and how far.
TEST(TeskConsoleLineFiles, ALineLongerThanTheBoundFailsTheReadWithoutReadingOn)
{
  auto bytesRead = [] { return fwtest::bytesReadByProcess(); };
  ASSERT_GE(bytesRead(), 0) << "the system counts no bytes read";
  const int most = FWETeskTelnetModel::MAX_LINE_LENGTH;
  const QString full(most, QLatin1Char('a'));
  const QString kept = QStringLiteral("kept");
  const std::string past(most + 1, 'c');
  fwtest::TempDir dir("tesk_line_files");
  const struct
  {
    const char *name;
    std::string bytes; // empty: a sparse file of 64 MB zeros, no line end
    int maxLines;
    QStringList lines; // after the read, the list began with kept
    QString reason;    // empty when read
  } cases[] = {
      {"at the bound", full.toStdString() + "\nnext", -1, {kept, full, QStringLiteral("next")}, {}},
      {"at the bound with CR LF", full.toStdString() + "\r\n", -1, {kept, full}, {}},
      {"past it on line 3",
       "a\nb\n" + past + "\nd\n",
       -1,
       {kept},
       QStringLiteral("Line 3 is longer than the 9999 characters a line may hold.")},
      {"the line limit before it",
       "a\nb\n" + past,
       2,
       {kept, QStringLiteral("a"), QStringLiteral("b")},
       {}},
      {"one line of 64 MB",
       "",
       100,
       {kept},
       QStringLiteral("Line 1 is longer than the 9999 characters a line may hold.")},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    const QString path = QString::fromStdString(dir.write("lines.txt", c.bytes));
    if (c.bytes.empty())
    {
      QFile file(path);
      ASSERT_TRUE(file.resize(qint64(64) << 20));
    }
    QStringList lines{kept};
    QString reason;
    const qint64 before = bytesRead();
    EXPECT_EQ(c.reason.isEmpty(), FWETeskTelnetModel::readLines(lines, path, c.maxLines, &reason));
    EXPECT_LT(bytesRead() - before, qint64(1) << 20);
    EXPECT_EQ(c.lines, lines);
    EXPECT_EQ(c.reason, reason);
  }
  // Only a regular file is read: a device could give lines for ever.
  QStringList none;
  QString reason;
  EXPECT_FALSE(FWETeskTelnetModel::readLines(none, QStringLiteral("/dev/zero"), -1, &reason));
  EXPECT_TRUE(none.isEmpty());
  EXPECT_TRUE(reason.isEmpty());
}

// A goal line read within the limit that is longer once written (its
// heading "0" is saved as "0.000000") is refused when the map opens, with
// the cause; a goal an edit makes too long is not saved, and the Save As
// box says which goal, how long its line is and the limit.
TEST(JourneyBounds, AMapThatCouldNotBeSavedIsRefusedOnOpeningAndSaveAsNamesTheLongGoal)
{
  journeyapp::WarningTrap trap;
  trap.allow(QStringLiteral("FWEEditMapWindow::handleMapDataSaveComplete()"),
             QStringLiteral("a failed save is logged with its reason"));
  showMain(QStringLiteral("JourneyBoundsMap"));
  fwtest::TempDir dir("journey_bounds_map");

  trap.stage(QStringLiteral("open"));
  // A goal line within the limit that is longer once written, and a line
  // longer than the limit as it stands: the box names the line and its
  // cause alone, as no version could save the file.
  const std::string start = "Cairn: GoalWithHeading 2000 4500 0 \"";
  const std::string end = "\" ICON \"Packing\"\n";
  const struct
  {
    int length;
    const char *told;
  } opens[] = {{KxMapSimple::MAX_LINE_LENGTH + 1,
                "Line 8: the GoalWithHeading \"Packing\" would be saved as a line of 10006 "
                "characters, longer than the 9999 characters a map line holds."},
               {KxMapSimple::MAX_LINE_LENGTH + 2,
                "Line 8 is longer than the 9999 characters a map line holds."}};
  for (const auto &open : opens)
  {
    SCOPED_TRACE(open.length);
    const std::string goal =
        start + std::string(size_t(open.length) - start.size() - end.size(), 'd') + end;
    const QString path = QString::fromStdString(dir.write("long.map", roomMap(goal)));
    kxqtest::BoxAnswerer told(QStringLiteral("OK"));
    journeyapp::answerFileDialog(path);
    ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Open...")));
    const QString text = boxText(
        told, [&] { return journeyapp::isMapShown(journeyapp::windowOf<FWEEditMapWindow>(path)); });
    EXPECT_EQ("An error occurred while opening \"long.map\".\n\n" + std::string(open.told),
              text.toStdString());
    EXPECT_TRUE(waitFor([&] { return journeyapp::windowOf<FWEEditMapWindow>(path) == nullptr; }));
  }

  trap.stage(QStringLiteral("edit"));
  const QString room = QString::fromStdString(dir.write("room.map", roomMap()));
  FWEEditMapWindow *window = journeyapp::openMap(room);
  ASSERT_NE(nullptr, window);
  FWEMainWindow::getIt()->activateEditWindow(window);
  flushEvents();
  ASSERT_TRUE(waitFor([&] { return window->canDraw(); }));
  KxQMapViewWidget *view = window->mapViewWidget();
  KxQGoalData *shelf = window->mapData()->findGoal(QStringLiteral("Shelf"));
  ASSERT_NE(nullptr, shelf);
  // Beside the goal's centre, where the selection's move handle sits.
  const QPoint at = journeyapp::pixelOf(view, shelf->x(), shelf->y() - 200);
  // The description pasted into the item dialog a double click opens,
  // then OK.
  QGuiApplication::clipboard()->setText(QString(10000, QLatin1Char('d')));
  bool isEdited = false;
  kxqtest::whenModal<FWEEditDialogMapItem>(
      [&](FWEEditDialogMapItem *dialog)
      {
        FWEEditBoxMapItem *itemBox = dialog->editWidget()->currentBox();
        if (itemBox == nullptr || itemBox->descEdit() == nullptr)
        {
          dialog->reject();
          return;
        }
        itemBox->descEdit()->setFocus();
        itemBox->descEdit()->selectAll();
        QTest::keyClick(itemBox->descEdit(), Qt::Key_V, Qt::ControlModifier);
        isEdited = itemBox->descEdit()->text().size() == 10000;
        dialog->okButton()->click();
      });
  QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_TRUE(waitFor([&] { return isEdited; }));
  ASSERT_TRUE(waitFor(
      [&]
      {
        KxQGoalData *edited = window->mapData()->findGoal(QStringLiteral("Shelf"));
        return edited != nullptr && edited->description().size() == 10000;
      }))
      << (QApplication::activeModalWidget() != nullptr
              ? QApplication::activeModalWidget()->metaObject()->className()
              : "no box");

  trap.stage(QStringLiteral("save as"));
  const QString target = QFileInfo(room).absolutePath() + QStringLiteral("/room2.map");
  kxqtest::BoxAnswerer told(QStringLiteral("OK"));
  journeyapp::answerFileDialog(
      target, FWEFileFormats::getIt()->appendFilter(FWEFileFormats::MAP_FORMAT, QString()));
  ASSERT_TRUE(journeyapp::pick(QStringLiteral("File"), QStringLiteral("Save As...")));
  const QString text = boxText(told, [] { return false; });
  ASSERT_TRUE(waitFor([&] { return !window->isSaveInProgress(); }, 60000));
  EXPECT_TRUE(text.startsWith(
      QStringLiteral("An error occurred while attempting to save room2.map.\n\nAn error occurred "
                     "while attempting to write the map file. Line ")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral(", the Goal \"Shelf\", is 10046 characters long, "
                                           "longer than the 9999 characters a map line holds.")))
      << text.toStdString();
  EXPECT_FALSE(QFileInfo::exists(target));
  EXPECT_EQ(room, window->filePathName());
  EXPECT_TRUE(trap.isClean()) << trap.warnings().toStdString();
  closeAll();
}
