// The edit window's mouse tools as the user meets them: handle drags and
// the rubber band, placing objects, the eraser, goal picking and dragging,
// hover cursors, the context menu with custom groups and matches, and the
// wall snapper.
#include "FWEClient/FWELineData.h"
#include "FWECommand/FWECmdMap.h"
#include "FWECommand/FWECmdMapItem.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEMapBeeper.h"
#include "FWEMap/FWEMapCoordItemDecorator.h"
#include "FWEMap/FWEMapGroupDecorator.h"
#include "FWEMap/FWEMapMarquisRect.h"
#include "FWEMap/FWEMapView.h"
#include "FWEMap/FWEMapViewEditableModeManager.h"
#include "FWEMap/FWEMapViewModeFilter.h"
#include "FWEMap/FWEMapViewMouseEraseHandler.h"
#include "FWEMap/FWEMapViewMouseGoalDragHandler.h"
#include "FWEMap/FWEMapViewMouseItemAddEditHandler.h"
#include "FWEMap/FWEMapViewMouseItemAddHandler.h"
#include "FWEMap/FWEMapViewMouseItemFocusHandler.h"
#include "FWEMap/FWEMapViewMouseItemResizeHandler.h"
#include "FWEMap/FWEMapViewMouseMarquisSelectHandler.h"
#include "FWEMap/FWEMapViewMousePopupHandler.h"
#include "FWEMap/FWEMapViewMouseSelectHandler.h"
#include "FWEMap/FWEMapWallSnapper.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPopupMenu.h"
#include "KxQGui/KxQPseudoTabWidget.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQTaskDraggable.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapCoordItemUpdater.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapRect.h"
#include "KxQMap/KxQMapTile.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "config/KxConfigArg.h"

#include "fwtesting/MapData.h"
#include "fwtesting/qt/KxQTestUtil.h"
#include "fwe_open_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using kxqtest::flushEvents;
using kxqtest::waitFor;
typedef FWEMapViewModeManager Modes;

namespace fwe_map_handlers_test
{
const char *const HANDLERS_MAP_HEAD =
    "2D-Map-Ex4\n"
    "MinPos: 0 0\n"
    "MaxPos: 20000 20000\n"
    "NumPoints: 2\n"
    "PointsAreSorted: false\n"
    "Resolution: 100\n"
    "Cairn: Goal 1000 1000 0.000000 \"\" ICON \"G1\"\n"
    "Cairn: Goal 2000 1000 0.000000 \"\" ICON \"G2\"\n"
    "Cairn: Goal 3000 1000 0.000000 \"\" ICON \"G3\"\n"
    "Cairn: Dock 5000 1000 90.000000 \"\" ICON \"Dock1\"\n"
    "Cairn: Dock 3500 3000 90.000000 \"\" ICON \"Dock1_Copy\"\n"
    "Cairn: Dock 3500 5000 90.000000 \"\" ICON \"Dock1_Copy_0\"\n"
    "Cairn: ForbiddenLine 0 0 0.000000 \"\" ICON \"L1\" 500 500 2500 500\n"
    "Cairn: ForbiddenArea 0 0 0.000000 \"\" ICON \"A1\" 3000 2000 4000 3000\n"
    "Cairn: ForbiddenArea 0 0 0.000000 \"\" ICON \"R1\" 8000 2000 8400 2400\n"
    "Cairn: ForbiddenArea 0 0 0.000000 \"\" ICON \"R2\" 9000 2000 9400 2400\n"
    "Cairn: ForbiddenArea 0 0 0.000000 \"\" ICON \"R3\" 10000 2000 10400 2400\n"
    "MapInfo: GoalType \"Name=Goal\" \"Label=Goal\" \"NameRequired=1\"\n"
    "MapInfo: DockType \"Name=Dock\" \"Label=Dock\" \"NameRequired=1\" \"Heading=Required\"\n"
    "MapInfo: BoundaryType \"Name=Wall\" \"Label=Wall\"\n"
    "TaskInfo: GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" \"Class=Movement\"\n"
    "TaskInfo: ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" \"Priority=Important\" "
    "\"Desc=Goal\" \"Value=\" \"Label=goal\"\n";

/// The fixture map, with data lines when given.
QByteArray handlersMapText(const std::vector<std::array<int, 4>> &lines = {})
{
  std::string out = HANDLERS_MAP_HEAD;
  if (!lines.empty())
  {
    // The line header goes with the point header.
    const std::string after = "Resolution: 100\n";
    out.insert(out.find(after) + after.size(),
               "LineMinPos: 0 0\nLineMaxPos: 20000 20000\nLinesAreSorted: false\nNumLines: " +
                   std::to_string(lines.size()) + "\n");
  }
  fwtest::appendMapPoints(&out, "", {{0, 0}, {20000, 20000}});
  if (!lines.empty())
    fwtest::appendMapLines(&out, "", lines);
  return QByteArray::fromStdString(out);
}

void handlersSendMouse(QWidget *view, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                       Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  QMouseEvent event(type, QPointF(pos), view->mapToGlobal(pos), button, buttons, modifiers);
  QApplication::sendEvent(view, &event);
}

/// Answers the modal message boxes (plain and the client's) that open while
/// it lives with the button of the given text, or Escape for an empty one.
class ModalAnswerer
{
public:
  explicit ModalAnswerer(const QString &answer) : myAnswer(answer)
  {
    myTimer.setInterval(5);
    QObject::connect(&myTimer, &QTimer::timeout, [this] { this->answer(); });
    myTimer.start();
  }

  QStringList texts;
  QStringList informativeTexts;
  QStringList detailedTexts;
  QStringList defaultButtons;

private:
  void answer()
  {
    QWidget *modal = QApplication::activeModalWidget();
    // A box is answered once: an Escape's click takes a moment.
    if (modal == nullptr || !modal->isVisible() || modal == myAnswered.data())
      return;
    myAnswered = modal;
    if (auto *box = qobject_cast<QMessageBox *>(modal))
    {
      texts << box->text();
      informativeTexts << box->informativeText();
      detailedTexts << box->detailedText();
      defaultButtons << (box->defaultButton() != nullptr ? box->defaultButton()->text()
                                                         : QString());
      if (myAnswer.isEmpty())
      {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
      }
      for (QAbstractButton *button : box->buttons())
        if (button->text().remove('&') == myAnswer)
        {
          button->click();
          return;
        }
      box->reject();
      return;
    }
    if (auto *box = qobject_cast<KxQMessageBox *>(modal))
    {
      texts << box->text();
      defaultButtons << box->buttonText(box->defaultButton());
      if (myAnswer.isEmpty())
      {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
      }
      for (int i = 0; i < KxQMessageBox::MAX_BUTTON_COUNT; ++i)
        if (box->button(i) != nullptr && box->button(i)->text().remove('&') == myAnswer)
        {
          box->button(i)->click();
          return;
        }
      box->reject();
    }
  }

  QString myAnswer;
  QTimer myTimer;
  QPointer<QWidget> myAnswered;
};
} // namespace fwe_map_handlers_test

using fwe_map_handlers_test::handlersMapText;
using fwe_map_handlers_test::handlersSendMouse;
using fwe_map_handlers_test::ModalAnswerer;

class FWEMapHandlersTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // The map view beside the Route Builder holds the bands' corners.
    FWEMainWindow::getIt()->resize(1400, 900);
    FWEMainWindow::getIt()->show();
    flushEvents();
  }

  void SetUp() override
  {
    FWEWindowKinds::registerAll();
    ASSERT_TRUE(myDir.isValid());
    setAdvancedPrefs({});
    KxQOptionalMessageBox::setShowMessage(QStringLiteral("/verySmallObjectMsg"), true);
    KxQOptionalMessageBox::setShowMessage(QStringLiteral("/showGroupInfo"), false);
  }

  void TearDown() override
  {
    ModalAnswerer answer(QStringLiteral("OK"));
    for (FWEEditWindow *open : fwetest::openEditWindows())
    {
      open->undoStack()->setClean();
      open->close();
    }
    // The snap a test turned on goes first: the wait below may fail.
    KxQMapCoordItemSnapUpdater::setSnapOn(false);
    ASSERT_TRUE(waitFor([] { return fwetest::openEditWindows().isEmpty(); }));
    flushEvents();
  }

  void setAdvancedPrefs(const QMap<QString, QVariant> &values)
  {
    std::unique_ptr<QSettings> settings(KxQEnv::getIt()->createSettings());
    settings->setValue("/MainWindow/Advanced/isEasyEditDataItems", false);
    settings->setValue("/MainWindow/Advanced/isMoveDataItems", false);
    settings->setValue("/MainWindow/Advanced/isIncludeShowMatches", true);
    settings->setValue("/MainWindow/Advanced/showMatchesRegExpList", QString());
    settings->setValue("/MainWindow/Advanced/showMatchesTypeList", QString());
    for (auto it = values.begin(); it != values.end(); ++it)
      settings->setValue("/MainWindow/Advanced/" + it.key(), it.value());
    settings->sync();
    FWEMainWindow::getIt()->userPrefs()->readState();
  }

  /// Opens a map file of the text and waits until its items are made.
  void openMap(const QByteArray &text)
  {
    const QString file = myDir.filePath(QStringLiteral("handlers.map"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    QPointer<FWEEditMapWindow> opened = qobject_cast<FWEEditMapWindow *>(
        FWEMainWindow::getIt()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
    ASSERT_FALSE(opened.isNull());
    ASSERT_TRUE(waitFor(
        [&]
        {
          return opened.isNull() || (opened->mapData() != nullptr &&
                                     opened->mapData()->readState() != KxQMapData::READ_PENDING &&
                                     opened->mapViewWidget()->map()->areMapItemsCreated());
        },
        60000));
    ASSERT_FALSE(opened.isNull());
    window = opened.data();
    if (QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
      sub->showMaximized();
    FWEMainWindow::getIt()->activateEditWindow(window);
    flushEvents();
    view = qobject_cast<FWEMapView *>(window->mapViewWidget());
    ASSERT_NE(nullptr, view);
    scene = view->map();
    modes = qobject_cast<FWEMapViewEditableModeManager *>(window->editableModeManager());
    ASSERT_NE(nullptr, modes);
    stack = window->undoStack();
    ASSERT_NE(nullptr, stack);
    ASSERT_GT(view->width(), 300);
  }

  KxQCoordDataSubject *object(const QString &tag) { return window->mapData()->findObject(tag); }
  KxQMapCoordItem *item(const QString &tag)
  {
    KxQCoordDataSubject *subject = object(tag);
    return subject != nullptr ? scene->findItemByTag(subject->tag(), subject->type(), 0, -100)
                              : nullptr;
  }
  QPoint pixel(double x, double y) { return view->mapPointToScreen(QPointF(x, y)).toPoint(); }
  QPointF mapAt(const QPoint &p) { return view->screenPointToMap(QPointF(p)); }
  void look(double x, double y, double zoom)
  {
    view->setZoomAndCenter(QPointF(x, y), zoom);
    flushEvents();
  }
  void press(const QPoint &at, Qt::KeyboardModifiers mods = Qt::NoModifier,
             Qt::MouseButton button = Qt::LeftButton)
  {
    handlersSendMouse(view, QEvent::MouseButtonPress, at, button, button, mods);
  }
  void moveTo(const QPoint &at, Qt::KeyboardModifiers mods = Qt::NoModifier,
              Qt::MouseButtons buttons = Qt::LeftButton)
  {
    handlersSendMouse(view, QEvent::MouseMove, at, Qt::NoButton, buttons, mods);
  }
  void release(const QPoint &at, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
  {
    handlersSendMouse(view, QEvent::MouseButtonRelease, at, button, Qt::NoButton, mods);
  }
  /// One-pixel steps from a point by an offset, x first.
  QPoint drag(const QPoint &from, int dx, int dy, Qt::KeyboardModifiers mods = Qt::NoModifier)
  {
    QPoint at = from;
    for (int i = 0; i < std::abs(dx); ++i)
      moveTo(at += QPoint(dx > 0 ? 1 : -1, 0), mods);
    for (int i = 0; i < std::abs(dy); ++i)
      moveTo(at += QPoint(0, dy > 0 ? 1 : -1), mods);
    return at;
  }
  int steps() { return stack->qUndoStack()->index(); }
  QStringList selectedTags()
  {
    QStringList tags;
    for (KxQCoordDataSubject *subject : scene->selectedSubjects())
      tags << subject->tag();
    return tags;
  }
  FWEMapViewMouseSelectHandler *selectA() { return modes->selectHandler(); }
  FWEMapViewMousePopupHandler *popup()
  {
    return qobject_cast<FWEMapViewMousePopupHandler *>(
        modes->handler(FWEMapViewEditableModeManager::POPUP));
  }
  void rightClick(const QPoint &at, Qt::KeyboardModifiers mods = Qt::NoModifier, int slide = 0)
  {
    press(at, mods, Qt::RightButton);
    if (slide != 0)
      moveTo(at + QPoint(slide, 0), mods, Qt::RightButton);
    release(at + QPoint(slide, 0), mods, Qt::RightButton);
    flushEvents();
  }
  int dataLineCount()
  {
    return window->mapData()
        ->objects(window->mapData()->getDataLineType(""), KxQMapData::ACTIVE_OBJECTS)
        .size();
  }
  /// The data lines, as text, in a stable order.
  QStringList dataLines()
  {
    QStringList lines;
    for (KxQCoordDataSubject *o : window->mapData()->objects(window->mapData()->getDataLineType(""),
                                                             KxQMapData::ACTIVE_OBJECTS))
    {
      auto *line = qobject_cast<KxQLineData *>(o);
      lines << QStringLiteral("%1 %2 %3 %4")
                   .arg(line->startPoint().x())
                   .arg(line->startPoint().y())
                   .arg(line->endPoint().x())
                   .arg(line->endPoint().y());
    }
    lines.sort();
    return lines;
  }
  int visiblePointsIn(const KxQDoubleRect &rect)
  {
    int count = 0;
    for (KxQMapTile *tile : scene->tilesInRect(rect, nullptr))
      count += tile->pointsInRect(rect, true).size();
    return count;
  }

  QTemporaryDir myDir;
  FWEEditMapWindow *window = nullptr;
  FWEMapView *view = nullptr;
  KxQMap *scene = nullptr;
  FWEMapViewEditableModeManager *modes = nullptr;
  FWEUndoStack *stack = nullptr;
};

// ---------------------------------------------------------------- handles and rubber band

TEST_F(FWEMapHandlersTest, HandleDragsAreOneStepAndLineEndsSnapWithCtrlHeld)
{
  openMap(handlersMapText());
  look(3500, 2500, 0.1);
  auto *rect = qobject_cast<KxQRectData *>(object("A1"));
  ASSERT_NE(nullptr, rect);
  scene->selectOnly(item("A1"), true);
  flushEvents();
  const QPoint corner = rect->corner(2);
  const QPoint at = pixel(corner.x(), corner.y());
  int entries = steps();
  press(at);
  release(drag(at, 15, 10));
  flushEvents();
  EXPECT_EQ(entries + 1, steps()) << "one entry for 25 one-pixel moves";
  EXPECT_NE(corner, rect->corner(2));
  stack->undo();
  flushEvents();
  EXPECT_EQ(corner, rect->corner(2));

  // A line's end with Ctrl held goes level with the other end.
  look(1500, 500, 0.1);
  scene->selectOnly(item("L1"), true);
  flushEvents();
  auto *line = qobject_cast<KxQLineData *>(object("L1"));
  auto *resize = qobject_cast<FWEMapViewMouseItemResizeHandler *>(selectA()->resizeHandler());
  ASSERT_NE(nullptr, resize);
  FWEMapViewModeFilter filter;
  const QPoint end = pixel(2500, 500);
  press(end);
  EXPECT_TRUE(modes->isSnappableInProgress());
  QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
  filter.eventFilter(nullptr, &ctrlDown);
  EXPECT_TRUE(modes->isSnap());
  release(drag(end, 30, 4, Qt::ControlModifier), Qt::ControlModifier);
  flushEvents();
  EXPECT_EQ(500, line->endPoint().y()) << "snapped to the horizontal";
  EXPECT_GT(line->endPoint().x(), 2600);
  EXPECT_FALSE(modes->isSnappableInProgress());
  QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  filter.eventFilter(nullptr, &ctrlUp);
  EXPECT_FALSE(modes->isSnap());

  // Released outside the view: snapping is off again and the drag failed.
  QSignalSpy done(resize, &KxQMapViewMouseSetItemHandler::markCompleted);
  const QPoint now = pixel(line->endPoint().x(), line->endPoint().y());
  entries = steps();
  press(now);
  drag(now, 10, 0);
  moveTo(QPoint(-40, -40));
  release(QPoint(-40, -40));
  flushEvents();
  EXPECT_FALSE(modes->isSnappableInProgress());
  ASSERT_EQ(1, done.count());
  EXPECT_FALSE(done.at(0).at(0).toBool());
  EXPECT_EQ(entries + 1, steps()) << "the moves inside the view stay one step";

  // A mode switch mid-drag ends the drag there: its step is closed.
  const QPoint again = pixel(line->endPoint().x(), line->endPoint().y());
  entries = steps();
  press(again);
  drag(again, 0, 12);
  EXPECT_TRUE(modes->isSnappableInProgress());
  modes->activate(Modes::ERASE_POINTS_MODE);
  EXPECT_FALSE(modes->isSnappableInProgress());
  EXPECT_EQ(entries + 1, steps());
  stack->push(new FWECmdMapItemMove(scene, object("G3"), 10, 0));
  EXPECT_EQ(entries + 2, steps()) << "the next edit is a step of its own";
  modes->activate(Modes::SELECT_MODE);
}

TEST_F(FWEMapHandlersTest, TheRubberBandSelectsAsItGrowsAndShrinks)
{
  openMap(handlersMapText());
  look(9200, 2200, 0.2);
  auto *marquee = qobject_cast<FWEMapViewMouseMarquisSelectHandler *>(selectA()->marqueeHandler());
  ASSERT_NE(nullptr, marquee);
  QSignalSpy done(marquee, &KxQMapViewMouseSetItemHandler::markCompleted);
  // An object is taken when the band holds all of it.
  press(pixel(7800, 2600));
  flushEvents();
  EXPECT_EQ(0, scene->selectedCount()) << selectedTags().join(",").toStdString();
  QList<int> counts;
  for (double x : {8500.0, 9500.0, 10500.0, 9500.0, 8500.0, 7900.0})
  {
    moveTo(pixel(x, 1800));
    flushEvents();
    counts << scene->selectedCount();
  }
  EXPECT_EQ(QList<int>({1, 2, 3, 2, 1, 0}), counts);
  moveTo(pixel(9500, 1800));
  flushEvents();
  moveTo(QPoint(-30, view->height() / 2));
  release(QPoint(-30, view->height() / 2));
  flushEvents();
  ASSERT_EQ(1, done.count());
  EXPECT_FALSE(done.at(0).at(0).toBool());
  EXPECT_EQ(QStringList({"R1", "R2"}), selectedTags()) << "what was chosen stays chosen";
  EXPECT_FALSE(marquee->marquisRect()->isVisible());
  EXPECT_EQ(0, steps());
}

// ---------------------------------------------------------------- adding

TEST_F(FWEMapHandlersTest, APlacedGoalIsOneStepAndARejectedOneLeavesNoStepAtAll)
{
  openMap(handlersMapText());
  look(6000, 6000, 0.1);
  ASSERT_TRUE(modes->activate(Modes::ADD_ITEM_MODE, QStringLiteral("Goal")));
  const int goals = window->mapData()->objects(QStringLiteral("Goal"), 0).size();
  const int entries = steps();
  const int count = stack->count();

  kxqtest::whenModal<FWEEditDialogMapItem>([](FWEEditDialogMapItem *dialog) { dialog->reject(); });
  press(pixel(6000, 6000));
  release(pixel(6000, 6000));
  flushEvents();
  EXPECT_EQ(goals, window->mapData()->objects(QStringLiteral("Goal"), 0).size());
  EXPECT_EQ(entries, steps());
  EXPECT_EQ(count, stack->count());
  EXPECT_FALSE(stack->canRedo()) << "no redo step for a goal never added";
  EXPECT_EQ(0, scene->selectedCount());

  kxqtest::whenModal<FWEEditDialogMapItem>([](FWEEditDialogMapItem *dialog)
                                           { dialog->okButton()->click(); });
  press(pixel(7000, 6000));
  release(pixel(7000, 6000));
  flushEvents();
  const QList<KxQCoordDataSubject *> after = window->mapData()->objects(QStringLiteral("Goal"), 0);
  ASSERT_EQ(goals + 1, after.size());
  EXPECT_EQ(entries + 1, steps());
  EXPECT_FALSE(after.last()->tag().isEmpty()) << "a fresh name";
  EXPECT_NEAR(7000, after.last()->point(0).x(), 15);
  stack->undo();
  flushEvents();
  EXPECT_EQ(goals, window->mapData()->objects(QStringLiteral("Goal"), 0).size());
}

TEST_F(FWEMapHandlersTest, ATinyLineAsksAndLinesStartAtThePreviousEndNearby)
{
  openMap(handlersMapText());
  look(6000, 6000, 0.1);
  ASSERT_TRUE(modes->activate(Modes::ADD_ITEM_MODE, QStringLiteral("ForbiddenLine")));
  const QString type = QStringLiteral("ForbiddenLine");
  const int lines = window->mapData()->objects(type, 0).size();
  for (const char *answer : {"No", ""})
  {
    SCOPED_TRACE(answer);
    ModalAnswerer answerer(QString::fromLatin1(answer));
    const QPoint from = pixel(5000, 5000);
    press(from);
    release(drag(from, 5, 3));
    flushEvents();
    EXPECT_EQ(1, answerer.texts.size());
    EXPECT_EQ(lines, window->mapData()->objects(type, 0).size());
  }
  KxQOptionalMessageBox::setShowMessage(QStringLiteral("/verySmallObjectMsg"), false);
  {
    const QPoint from = pixel(5000, 5000);
    press(from);
    release(drag(from, 5, 3));
    flushEvents();
    EXPECT_EQ(lines + 1, window->mapData()->objects(type, 0).size()) << "switched off: made";
  }

  // A line whose press lies 4 pixels from the last line's end starts there.
  auto newLine = [&](const QList<KxQCoordDataSubject *> &before) -> KxQLineData *
  {
    for (KxQCoordDataSubject *o : window->mapData()->objects(type, 0))
      if (!before.contains(o))
        return qobject_cast<KxQLineData *>(o);
    return nullptr;
  };
  QList<KxQCoordDataSubject *> before = window->mapData()->objects(type, 0);
  const QPoint a = pixel(6000, 7000);
  press(a);
  const QPoint b = drag(a, 60, 0);
  release(b);
  flushEvents();
  KxQLineData *first = newLine(before);
  ASSERT_NE(nullptr, first);
  struct Case
  {
    int offset;
    bool isJoined;
  };
  for (const Case &c : {Case{4, true}, Case{6, false}})
  {
    SCOPED_TRACE(c.offset);
    before = window->mapData()->objects(type, 0);
    // The new line is not the only selected object: the press adds.
    scene->clearSelection(true);
    const QPoint start = b + QPoint(c.offset, 0);
    press(start);
    release(drag(start, 0, 50));
    flushEvents();
    KxQLineData *next = newLine(before);
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(c.isJoined, next->startPoint() == first->endPoint())
        << next->startPoint().x() << "," << next->startPoint().y() << " / " << first->endPoint().x()
        << "," << first->endPoint().y();
    stack->undo();
    flushEvents();
  }
}

// ---------------------------------------------------------------- eraser

TEST_F(FWEMapHandlersTest, AFastStrokeErasesABandOfALargeMapInOneStep)
{
  fwtest::MapRecipe recipe;
  recipe.points = 100000;
  recipe.lines = 2000;
  openMap(QByteArray::fromStdString(fwtest::generateMap(recipe)));
  const KxQDoubleRect bounds = window->mapData()->boundingRect("");
  const double width = bounds.maxX - bounds.minX;
  const double cy = (bounds.minY + bounds.maxY) / 2;
  look((bounds.minX + bounds.maxX) / 2, cy, view->width() / (width * 1.2));
  ASSERT_TRUE(modes->activate(Modes::ERASE_POINTS_MODE));
  const double x0 = bounds.minX + width * 0.2;
  const double x1 = bounds.minX + width * 0.8;
  const KxQDoubleRect band(x0, cy - 200, x1, cy + 200);
  const int before = visiblePointsIn(band);
  ASSERT_GT(before, 0) << "the band holds points to erase";
  const QStringList linesBefore = dataLines();
  const int entries = steps();

  press(pixel(x0, cy));
  for (int i = 1; i <= 6; ++i)
    moveTo(pixel(x0 + (x1 - x0) * i / 6, cy));
  release(pixel(x1, cy));
  flushEvents();
  EXPECT_EQ(entries + 1, steps());
  EXPECT_EQ(QStringLiteral("Erase map points"), stack->undoText());
  EXPECT_EQ(0, visiblePointsIn(band)) << "no gap between the mouse events";
  EXPECT_NE(linesBefore, dataLines());

  stack->undo();
  flushEvents();
  EXPECT_EQ(before, visiblePointsIn(band));
  EXPECT_EQ(linesBefore, dataLines());
}

TEST_F(FWEMapHandlersTest, StrokesCutShortenAndRemoveDataLines)
{
  openMap(handlersMapText({{1000, 10000, 3000, 10000},
                           {1000, 12000, 2100, 12000},
                           {1900, 13000, 2100, 13000},
                           {5000, 5000, 6000, 5000}}));
  look(2000, 11500, 0.05);
  ASSERT_TRUE(modes->activate(Modes::ERASE_POINTS_MODE));
  auto *eraser = qobject_cast<FWEMapViewMouseEraseHandler *>(
      modes->handler(FWEMapViewEditableModeManager::ERASE));
  ASSERT_NE(nullptr, eraser);
  EXPECT_TRUE(eraser->eraser()->isVisible());

  // Over empty map: nothing.
  int entries = steps();
  press(pixel(10000, 3000));
  moveTo(pixel(10000, 4000));
  release(pixel(10000, 4000));
  flushEvents();
  EXPECT_EQ(entries, steps());

  press(pixel(2000, 9000));
  for (int y = 10000; y <= 14000; y += 1000)
    moveTo(pixel(2000, y));
  release(pixel(2000, 14000));
  flushEvents();
  EXPECT_EQ(entries + 1, steps());
  const QStringList lines = dataLines();
  ASSERT_EQ(4, lines.size()) << lines.join(", ").toStdString();
  struct Expected
  {
    int x1, y1, x2, y2;
  };
  const Expected expected[] = {{1000, 10000, 1750, 10000},
                               {2250, 10000, 3000, 10000},
                               {1000, 12000, 1750, 12000},
                               {5000, 5000, 6000, 5000}};
  for (const Expected &e : expected)
  {
    bool isFound = false;
    for (const QString &text : lines)
    {
      const QStringList v = text.split(' ');
      if (std::abs(v[0].toInt() - e.x1) <= 5 && std::abs(v[1].toInt() - e.y1) <= 5 &&
          std::abs(v[2].toInt() - e.x2) <= 5 && std::abs(v[3].toInt() - e.y2) <= 5)
        isFound = true;
    }
    EXPECT_TRUE(isFound) << e.x1 << " " << e.y1 << " " << e.x2 << " " << e.y2 << ": "
                         << lines.join(", ").toStdString();
  }
  stack->undo();
  flushEvents();
  EXPECT_EQ(4, dataLineCount());
  modes->activate(Modes::SELECT_MODE);
  EXPECT_FALSE(eraser->eraser()->isVisible());
}

// ---------------------------------------------------------------- goals and cursors

TEST_F(FWEMapHandlersTest, HoverCursorsFollowWhatAPressWouldDo)
{
  openMap(handlersMapText());
  look(3500, 2500, 0.1);
  auto *focus = qobject_cast<FWEMapViewMouseItemFocusHandler *>(
      modes->handler(FWEMapViewEditableModeManager::ITEM_FOCUS_B));
  ASSERT_NE(nullptr, focus);
  auto *rect = qobject_cast<KxQRectData *>(object("A1"));
  scene->selectOnly(item("A1"), true);
  flushEvents();
  const QPoint corner = pixel(rect->corner(2).x(), rect->corner(2).y());
  moveTo(corner, Qt::NoModifier, Qt::NoButton);
  const int diagonal = focus->cursorKind();
  EXPECT_TRUE(diagonal == Qt::SizeFDiagCursor || diagonal == Qt::SizeBDiagCursor) << diagonal;
  rect->setRotation(90);
  flushEvents();
  const QPoint turned = pixel(rect->corner(2).x(), rect->corner(2).y());
  moveTo(turned, Qt::NoModifier, Qt::NoButton);
  EXPECT_NE(diagonal, focus->cursorKind());
  EXPECT_TRUE(focus->cursorKind() == Qt::SizeFDiagCursor ||
              focus->cursorKind() == Qt::SizeBDiagCursor);
  rect->setRotation(0);
  flushEvents();

  moveTo(pixel(3500, 2500), Qt::NoModifier, Qt::NoButton);
  EXPECT_EQ(int(Qt::SizeAllCursor), focus->cursorKind()) << "the body moves";
  // The rotation arrow lies somewhere outside the rectangle.
  bool isArrowFound = false;
  const QRect around = QRect(pixel(2800, 3400), pixel(4200, 1800)).normalized();
  for (int y = around.top(); y <= around.bottom() && !isArrowFound; y += 2)
    for (int x = around.left(); x <= around.right() && !isArrowFound; x += 2)
    {
      moveTo(QPoint(x, y), Qt::NoModifier, Qt::NoButton);
      isArrowFound = focus->cursorKind() == FWEMapViewMouseItemFocusHandler::CURSOR_ROTATE;
    }
  EXPECT_TRUE(isArrowFound);

  look(1500, 500, 0.1);
  scene->selectOnly(item("L1"), true);
  flushEvents();
  moveTo(pixel(2500, 500), Qt::NoModifier, Qt::NoButton);
  EXPECT_EQ(int(Qt::CrossCursor), focus->cursorKind()) << "a line end";
}

TEST_F(FWEMapHandlersTest, GoalsArePickedOnceAndDraggedOnlyToARouteBuilder)
{
  openMap(handlersMapText());
  look(2000, 1000, 0.2);
  ASSERT_TRUE(modes->activate(Modes::GOAL_PICK_MODE));
  QSignalSpy picked(view, &FWEMapView::goalPicked);
  moveTo(pixel(1000, 1000), Qt::NoModifier, Qt::NoButton);
  EXPECT_EQ(item("G1"), view->focusItem());
  press(pixel(1000, 1000));
  release(pixel(1000, 1000));
  press(pixel(5000, 5000));
  release(pixel(5000, 5000));
  ASSERT_EQ(1, picked.count());
  EXPECT_EQ(QStringLiteral("G1"), picked.at(0).at(0).toString());
  modes->activate(Modes::SELECT_MODE);

  // The window shows its Route Builder from the load on; hidden, its tab
  // goes too, and the drag never starts.
  auto *drag = qobject_cast<FWEMapViewMouseGoalDragHandler *>(
      modes->handler(FWEMapViewEditableModeManager::GOAL_DRAG));
  ASSERT_NE(nullptr, drag);
  const int routePane = FWEMapViewMouseGoalDragHandler::ROUTE_PANE_ID;
  ASSERT_TRUE(window->isPaneVisible(routePane));
  QSignalSpy paneShown(window, &FWEEditMapWindow::paneVisibleChanged);
  window->setPaneVisible(routePane, false);
  ASSERT_FALSE(window->isPaneVisible(routePane));
  EXPECT_FALSE(window->tabBox()->isTabVisible(window->tabBox()->indexOf(window->pane(routePane))));
  press(pixel(2000, 1000), Qt::ControlModifier);
  EXPECT_FALSE(drag->isPressed());
  release(pixel(2000, 1000), Qt::ControlModifier);
  // Shown again: a Ctrl press on a goal readies its drag, a release ends it.
  window->setPaneVisible(routePane, true);
  ASSERT_TRUE(window->isPaneVisible(routePane));
  EXPECT_EQ(2, paneShown.count());
  press(pixel(2000, 1000), Qt::ControlModifier);
  EXPECT_TRUE(drag->isPressed());
  EXPECT_EQ(object("G2"), drag->goal());
  release(pixel(2000, 1000), Qt::ControlModifier);
  EXPECT_FALSE(drag->isPressed());

  // The payload: the goal's task of the map's "Goals" list, as the task
  // views read it.
  std::unique_ptr<KxQTaskDraggable> made(
      drag->createDrag(qobject_cast<KxQGoalData *>(object("G2"))));
  ASSERT_NE(nullptr, made);
  QString text;
  int kind = 0;
  ASSERT_TRUE(KxQTaskDraggable::readMimeData(made->mimeData(), &text, &kind));
  EXPECT_EQ(KxQTaskDraggable::GOAL_DRAG_KIND, kind);
  QList<KxQTaskData *> decoded = KxQTaskDraggable::decodeTaskInfos(text, window->mapData());
  ASSERT_EQ(1, decoded.size());
  EXPECT_EQ(QStringLiteral("G2"), decoded.first()->className());
  qDeleteAll(decoded);
  EXPECT_EQ(nullptr, drag->createDrag(nullptr));
}

TEST_F(FWEMapHandlersTest, AGroupsCornersResizeNothingAndItsArrowTurnsIt)
{
  QByteArray text = handlersMapText();
  const QByteArray wallType = "MapInfo: BoundaryType \"Name=Wall\" \"Label=Wall\"\n";
  text.replace(wallType, wallType + "MapInfo: CairnGroupType \"Name=Bay\" \"Label=Bay\"\n");
  openMap(text);
  KxQMapData *data = window->mapData();
  // A custom group of three goals, initialised as read from a file.
  auto *group = new KxQGroupData(0);
  group->setType(QStringLiteral("Bay"));
  group->setTag(QStringLiteral("Cell"));
  const QPoint places[] = {{6000, 6000}, {8000, 6000}, {7000, 7500}};
  int n = 0;
  for (const char *tag : {"Cm1", "Cm2", "Cm3"})
  {
    KxQCoordDataSubject *member =
        data->prototypeMgr()->subjectPrototype(QStringLiteral("Goal"))->clone(tag);
    member->setType(QStringLiteral("Goal"));
    member->setTag(QString::fromLatin1(tag));
    const QPoint at = member->point(0);
    member->moveBy(places[n].x() - at.x(), places[n].y() - at.y());
    ++n;
    KxConfigArg arg(tag, tag, "");
    arg.setDisplayHint("ChildObject:Goal");
    ASSERT_TRUE(group->addChildObjectParam(&arg, member));
    member->setInitialized(true);
  }
  group->setInitialized(true);
  for (KxQCoordDataSubject *child : group->childObjects())
    data->addObject(child->type(), child, true, KxQMapData::ACTIVE_OBJECTS);
  data->addObject(group->type(), group, true, KxQMapData::ACTIVE_OBJECTS);
  flushEvents();
  KxQMapCoordItem *groupItem = item(QStringLiteral("Cell"));
  ASSERT_NE(nullptr, groupItem);
  look(7000, 6750, 0.1);
  scene->selectOnly(groupItem, true);
  flushEvents();
  // The arrow's place is worked out as the decorator is drawn.
  view->grab();
  FWEMapGroupDecorator *decorator = nullptr;
  for (FWEMapCoordItemDecorator *shown : view->decorators())
    if (shown->isVisible() && qobject_cast<FWEMapGroupDecorator *>(shown) != nullptr)
      decorator = qobject_cast<FWEMapGroupDecorator *>(shown);
  ASSERT_NE(nullptr, decorator);
  const KxQDoubleRect box = group->boundingRect();
  const double rotation = group->rotation();
  const QPoint member = object("Cm2")->point(0);

  // A corner drag changes nothing and leaves no step.
  int entries = steps();
  const QPoint corner = pixel(box.maxX, box.maxY);
  press(corner);
  release(drag(corner, 15, 10));
  flushEvents();
  EXPECT_EQ(entries, steps());
  EXPECT_EQ(rotation, group->rotation());
  EXPECT_EQ(member, object("Cm2")->point(0));

  // The arrow turns the group, in one step.
  view->grab();
  const QRect arrow = decorator->arrowRect();
  ASSERT_FALSE(arrow.isEmpty());
  const QPoint head = pixel(arrow.center().x(), arrow.center().y());
  press(head);
  release(drag(head, 0, 40));
  flushEvents();
  EXPECT_EQ(entries + 1, steps());
  EXPECT_NE(rotation, group->rotation());
  stack->undo();
  flushEvents();
  EXPECT_NEAR(rotation, group->rotation(), 1e-9);
}

TEST_F(FWEMapHandlersTest, TheSelectMenuListsTheObjectsUnderTheClickAndSelectsOne)
{
  openMap(handlersMapText());
  FWEMapViewMousePopupHandler *menu = popup();
  // Dock1_Copy stands on the edge of the area A1.
  look(3500, 3000, 0.2);
  scene->clearSelection(true);
  rightClick(pixel(3500, 3000));
  ASSERT_TRUE(menu->popupMenu()->isVisible());
  ASSERT_TRUE(menu->selectUnderMenuAction()->isEnabled());
  menu->selectUnderMenu()->popup(QPoint(0, 0));
  QStringList entryTexts;
  for (QAction *entry : menu->selectUnderMenu()->actions())
    entryTexts << entry->text();
  entryTexts.sort();
  EXPECT_EQ(QStringList({"A1", "Dock1_Copy"}), entryTexts);
  for (QAction *entry : menu->selectUnderMenu()->actions())
    if (entry->text() == QStringLiteral("A1"))
      entry->trigger();
  EXPECT_EQ(QStringList({"A1"}), selectedTags());
  EXPECT_EQ(item(QStringLiteral("A1")), menu->clickedItem());
  menu->selectUnderMenu()->hide();
  menu->hidePopup();
}

// ---------------------------------------------------------------- context menu

TEST_F(FWEMapHandlersTest, TheContextMenuOpensWithTheEntriesOfTheClickedKind)
{
  openMap(handlersMapText({{8000, 8000, 9000, 8000}}));
  FWEMapViewMousePopupHandler *menu = popup();
  ASSERT_NE(nullptr, menu);
  struct Case
  {
    const char *name;
    QPointF at;
    Qt::KeyboardModifiers modifiers;
    bool isShown;
    bool isMatchEnabled;
  };
  object("G1")->setDescription(QStringLiteral("at the door"));
  flushEvents();
  const Case cases[] = {
      {"goal", {1000, 1000}, Qt::NoModifier, true, true},
      {"goal with Shift", {1000, 1000}, Qt::ShiftModifier, false, false},
      {"data line", {8500, 8000}, Qt::NoModifier, false, false},
      {"data line with Ctrl", {8500, 8000}, Qt::ControlModifier, true, false},
      {"empty map", {12000, 3000}, Qt::NoModifier, false, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    look(c.at.x(), c.at.y(), 0.2);
    scene->clearSelection(true);
    rightClick(pixel(c.at.x(), c.at.y()), c.modifiers);
    EXPECT_EQ(c.isShown, menu->popupMenu()->isVisible());
    if (c.isShown)
    {
      EXPECT_EQ(QStringLiteral("Duplicate"), menu->duplicateAction()->text());
      EXPECT_FALSE(menu->bulkEditMenuAction()->isVisible());
      EXPECT_TRUE(menu->createGroupAction()->isEnabled());
      ASSERT_NE(nullptr, menu->showMatchesAction());
      EXPECT_EQ(c.isMatchEnabled, menu->showMatchesAction()->isEnabled());
    }
    menu->hidePopup();
  }

  // Three pixels between press and release: no menu; two: the menu.
  look(1000, 1000, 0.2);
  rightClick(pixel(1000, 1000), Qt::NoModifier, 3);
  EXPECT_FALSE(menu->popupMenu()->isVisible());
  rightClick(pixel(1000, 1000), Qt::NoModifier, 2);
  EXPECT_TRUE(menu->popupMenu()->isVisible());
  menu->hidePopup();
}

TEST_F(FWEMapHandlersTest, DuplicatesTakeFreeNamesAndBulkEditsKeepOneType)
{
  openMap(handlersMapText());
  FWEMapViewMousePopupHandler *menu = popup();
  look(5000, 1000, 0.2);
  rightClick(pixel(5000, 1000));
  ASSERT_TRUE(menu->popupMenu()->isVisible());
  int entries = steps();
  menu->duplicateAction()->trigger();
  flushEvents();
  EXPECT_EQ(entries + 1, steps());
  KxQCoordDataSubject *copy = object(QStringLiteral("Dock1_Copy_1"));
  ASSERT_NE(nullptr, copy);
  const KxQDoubleRect b = copy->boundingRect();
  const QPointF centre((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2);
  EXPECT_NEAR(view->center().x(), centre.x(), 20);
  EXPECT_NEAR(view->center().y(), centre.y(), 20);
  menu->hidePopup();

  // Three selected, one clicked: "Duplicate All", one step of three adds.
  look(2000, 1000, 0.2);
  scene->selectOnly(item("G1"), true);
  scene->selectItem(item("G2"), true, nullptr, true);
  scene->selectItem(item("G3"), true, nullptr, true);
  const int goals = window->mapData()->objects(QStringLiteral("Goal"), 0).size();
  rightClick(pixel(2000, 1000));
  EXPECT_TRUE(menu->isMultiSelect());
  EXPECT_EQ(QStringLiteral("Duplicate All"), menu->duplicateAction()->text());
  EXPECT_TRUE(menu->bulkEditMenuAction()->isVisible());
  EXPECT_EQ(QStringLiteral("Change Selected Goals"), menu->bulkEditMenuAction()->text());
  entries = steps();
  menu->duplicateInPlaceAction()->trigger();
  flushEvents();
  EXPECT_EQ(entries + 1, steps());
  EXPECT_EQ(QStringLiteral("Duplicate All"), stack->undoText());
  EXPECT_EQ(goals + 3, window->mapData()->objects(QStringLiteral("Goal"), 0).size());
  EXPECT_NE(nullptr, object(QStringLiteral("G2_Copy")));
  stack->undo();
  flushEvents();

  // A bulk edit from a goal drops the line from the selection.
  scene->selectOnly(item("G1"), true);
  scene->selectItem(item("G2"), true, nullptr, true);
  scene->selectItem(item("L1"), true, nullptr, true);
  rightClick(pixel(1000, 1000));
  ASSERT_TRUE(menu->popupMenu()->isVisible());
  kxqtest::whenModal<FWEEditDialogMapItem>([](FWEEditDialogMapItem *dialog) { dialog->reject(); });
  menu->doBulkEdit(FWEEditDialogMapItem::BULK_DESCRIPTION);
  flushEvents();
  EXPECT_EQ(QStringList({"G1", "G2"}), selectedTags());
}

TEST_F(FWEMapHandlersTest, CustomGroupsRefuseGroupsAndDataLinesAndMatchesHideByKey)
{
  openMap(handlersMapText({{8000, 8000, 9000, 8000}}));
  FWEMapViewMousePopupHandler *menu = popup();
  KxQCoordDataSubject *dataLine =
      window->mapData()->objects(window->mapData()->getDataLineType(""), 0).value(0);
  ASSERT_NE(nullptr, dataLine);
  KxQGroupData group(0);
  {
    QList<KxQCoordDataSubject *> children = {&group, object("G1"), dataLine};
    ModalAnswerer answerer(QStringLiteral("No"));
    EXPECT_FALSE(menu->validateGroupChildren(&children));
    ASSERT_EQ(1, answerer.texts.size());
    EXPECT_EQ(QStringLiteral("Some selected items cannot be added to the custom group."),
              answerer.texts.first());
    EXPECT_EQ(QStringLiteral("Continue to create the custom group with the remaining 1 item?"),
              answerer.informativeTexts.first());
    const QString details = answerer.detailedTexts.first();
    EXPECT_EQ(2, details.count(QStringLiteral("\n    "))) << details.toStdString();
    EXPECT_EQ(QStringLiteral("No"), QString(answerer.defaultButtons.first()).remove('&'));
    EXPECT_EQ(QList<KxQCoordDataSubject *>({object("G1")}), children);
  }

  // Match keys: a match right after "(" is passed over; an empty match moves on.
  EXPECT_EQ(QStringList({"Door12"}),
            FWEMapViewMousePopupHandler::findMatchKeys({"Door[0-9]+"}, "at Door12 (Door13)"));
  EXPECT_EQ(QStringList({"", "", "", ""}),
            FWEMapViewMousePopupHandler::findMatchKeys({"x*"}, "abc"));

  setAdvancedPrefs({{"showMatchesRegExpList", "Door[0-9]+"}, {"showMatchesTypeList", "Goal"}});
  object("G1")->setDescription(QStringLiteral("at Door12 (Door13)"));
  object("G2")->setDescription(QStringLiteral("near Door12"));
  object("G3")->setDescription(QStringLiteral("by Door13"));
  flushEvents();
  look(2000, 1000, 0.2);
  scene->clearSelection(true);
  rightClick(pixel(1000, 1000));
  ASSERT_TRUE(menu->popupMenu()->isVisible());
  ASSERT_NE(nullptr, menu->hideMatchesAction());
  const int beeps = FWEMapBeeper::count();
  menu->hideMatchesAction()->trigger();
  EXPECT_FALSE(item("G2")->isVisible());
  EXPECT_TRUE(item("G3")->isVisible());
  EXPECT_TRUE(item("G1")->isVisible());
  EXPECT_EQ(beeps, FWEMapBeeper::count());
  menu->hideMatchesAction()->trigger();
  EXPECT_EQ(beeps + 1, FWEMapBeeper::count()) << "nothing changed: a beep";
  menu->showMatchesAction()->trigger();
  EXPECT_TRUE(item("G2")->isVisible());
  menu->hidePopup();
}

// ---------------------------------------------------------------- wall snapper

class FWEMapWallSnapperTest : public FWEMapHandlersTest
{
protected:
  KxQLineData *addWall(const QString &tag, const QPoint &a, const QPoint &b)
  {
    KxQCoordDataSubject *prototype =
        window->mapData()->prototypeMgr()->subjectPrototype(QStringLiteral("Wall"));
    auto *wall = qobject_cast<KxQLineData *>(prototype->clone(tag.toUtf8().constData()));
    wall->setPoints(a, b);
    stack->push(new FWECmdMapItemAdd(scene, wall));
    flushEvents();
    return qobject_cast<KxQLineData *>(object(tag));
  }
};

TEST_F(FWEMapWallSnapperTest, WallsSnapOntoNearDataLinesAndJoinAtCorners)
{
  openMap(handlersMapText(
      {{0, 5000, 20000, 5000}, {8000, 8000, 8300, 8000}, {8000, 9000, 8299, 9000}}));
  ASSERT_NE(nullptr, window->wallSnapper());
  EXPECT_TRUE(window->wallSnapper()->hasIndex());
  look(10000, 10000, 0.1);

  // Two pixels beside a long data line: onto it, one step.
  KxQLineData *w1 = addWall(QStringLiteral("W1"), {8000, 5020}, {10000, 5020});
  ASSERT_NE(nullptr, w1);
  EXPECT_EQ(QPoint(8000, 5000), w1->startPoint());
  EXPECT_EQ(QPoint(10000, 5000), w1->endPoint());
  EXPECT_EQ(QStringLiteral("Snap W1"), stack->undoText());
  stack->undo();
  flushEvents();
  EXPECT_EQ(QPoint(8000, 5020), w1->startPoint());

  // 300 mm lines count, 299 mm ones not.
  KxQLineData *w2 = addWall(QStringLiteral("W2"), {8000, 8050}, {8300, 8050});
  EXPECT_EQ(8000, w2->startPoint().y());
  KxQLineData *w3 = addWall(QStringLiteral("W3"), {8000, 9050}, {8300, 9050});
  EXPECT_EQ(9050, w3->startPoint().y());

  // Ten pixels short of a right-angle corner: both end at it; twenty: not.
  KxQLineData *w4 = addWall(QStringLiteral("W4"), {12000, 12000}, {14900, 12000});
  KxQLineData *w5 = addWall(QStringLiteral("W5"), {15000, 12100}, {15000, 15000});
  EXPECT_EQ(QPoint(15000, 12000), w4->endPoint());
  EXPECT_EQ(QPoint(15000, 12000), w5->startPoint());
  EXPECT_EQ(QStringLiteral("Join W5 and W4"), stack->undoText());
  KxQLineData *w6 = addWall(QStringLiteral("W6"), {12000, 16000}, {14800, 16000});
  KxQLineData *w7 = addWall(QStringLiteral("W7"), {15000, 16200}, {15000, 19000});
  EXPECT_EQ(QPoint(14800, 16000), w6->endPoint());
  EXPECT_EQ(QPoint(15000, 16200), w7->startPoint());
}

TEST_F(FWEMapWallSnapperTest, TheIndexIsFilledWhereASnapNeedsItAndFindsLinesFromFarCells)
{
  // A long line that starts four cells away from the wall, and a short one
  // far from it.
  openMap(handlersMapText({{0, 12000, 19000, 12000}, {0, 0, 1000, 0}}));
  FWEMapWallSnapper *snapper = window->wallSnapper();
  ASSERT_NE(nullptr, snapper);
  EXPECT_TRUE(snapper->hasIndex());
  EXPECT_EQ(0, snapper->filledCellCount()) << "nothing filed at load";
  EXPECT_EQ(0, snapper->indexedLineCount());
  look(10000, 10000, 0.1);

  KxQLineData *w1 = addWall(QStringLiteral("W1"), {15000, 12020}, {18000, 12020});
  ASSERT_NE(nullptr, w1);
  EXPECT_EQ(QPoint(15000, 12000), w1->startPoint());
  EXPECT_EQ(QPoint(18000, 12000), w1->endPoint());
  EXPECT_GT(snapper->filledCellCount(), 0);
  EXPECT_LT(snapper->filledCellCount(), 25);
  EXPECT_EQ(1, snapper->indexedLineCount()) << "the far short line is not filed";

  // A second wall in cells filled before, and one reaching new cells.
  KxQLineData *w2 = addWall(QStringLiteral("W2"), {16000, 11980}, {17000, 11980});
  EXPECT_EQ(12000, w2->startPoint().y());
  KxQLineData *w3 = addWall(QStringLiteral("W3"), {1000, 11970}, {4000, 11970});
  EXPECT_EQ(12000, w3->startPoint().y());
}

TEST_F(FWEMapWallSnapperTest, SlopesMatchWithinAFifthEitherWay)
{
  struct Case
  {
    QPoint a1, b1, a2, b2;
    bool isClose;
  };
  const Case cases[] = {
      {{0, 0}, {1000, 1000}, {0, 0}, {1000, 1190}, true},   // 1.0 / 1.19
      {{0, 0}, {1000, 1200}, {0, 0}, {1000, 1000}, false},  // 1.2 / 1.0
      {{0, 0}, {1000, 1000}, {0, 0}, {1000, 1200}, true},   // 1.0 / 1.2
      {{0, 0}, {1000, -1000}, {0, 0}, {1000, 1000}, false}, // -1 / 1
      {{0, 0}, {1000, 400}, {0, 0}, {1000, 0}, true},       // near horizontal
      {{0, 0}, {1000, 500}, {0, 0}, {1000, 0}, false},      // 0.5 is not
  };
  for (const Case &c : cases)
  {
    KxQLineData l1(c.a1, c.b1);
    KxQLineData l2(c.a2, c.b2);
    EXPECT_EQ(c.isClose, FWEMapWallSnapper::isCloseSlopes(&l1, &l2))
        << c.b1.y() << " / " << c.b2.y();
  }
}

TEST_F(FWEMapWallSnapperTest, AWallDrawnAfterItsDataLinesWereErasedReadsNoGoneLine)
{
  openMap(handlersMapText({{0, 5000, 20000, 5000}}));
  look(10000, 5000, 0.1);
  ASSERT_TRUE(modes->activate(Modes::ERASE_POINTS_MODE));
  press(pixel(10000, 4000));
  moveTo(pixel(10000, 5000));
  moveTo(pixel(10000, 6000));
  release(pixel(10000, 6000));
  flushEvents();
  ASSERT_EQ(2, dataLineCount()) << "cut in two";
  // Undone, then a new step drops the pieces for good.
  stack->undo();
  flushEvents();
  modes->activate(Modes::SELECT_MODE);
  EXPECT_EQ(1, dataLineCount());
  KxQLineData *wall = addWall(QStringLiteral("W1"), {9000, 5020}, {9800, 5020});
  ASSERT_NE(nullptr, wall);
  QList<KxQLineData *> close;
  window->wallSnapper()->findCloseLines(wall, &close);
  EXPECT_EQ(5000, wall->startPoint().y())
      << window->wallSnapper()->indexedLineCount() << " indexed, " << close.size() << " close, "
      << view->zoom() << " zoom, " << dataLines().join(";").toStdString();
  KxQLineData *other = addWall(QStringLiteral("W2"), {10100, 5020}, {10600, 5020});
  EXPECT_EQ(5000, other->startPoint().y());
}

TEST(FWEMapViewMouseItemAddHandlerTest, WithoutAViewSmallMeansAtMostTwentyFiveMillimetres)
{
  struct Case
  {
    QRect bounds;
    bool isSmall;
  };
  const Case cases[] = {
      {QRect(0, 0, 25, 25), true}, {QRect(0, 0, 26, 25), false}, {QRect(0, 0, 25, 26), false}};
  for (const Case &c : cases)
    EXPECT_EQ(c.isSmall, FWEMapViewMouseItemAddHandler::isSmallObject(nullptr, c.bounds))
        << c.bounds.width() << " x " << c.bounds.height();
}
