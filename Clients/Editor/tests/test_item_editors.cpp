// The map window's item dialog on a real map: the box each object gets,
// single and bulk edits through previews and one undo step, the checks of
// names, coordinates, parameters and types, placement, and deleting objects
// with the tasks and configuration values that refer to them.
#include "FWECommand/FWEUndoProxyModel.h"
#include "FWECommand/FWEUndoStack.h"
#include "FWEWidgets/FWECoordEdit.h"
#include "FWEWidgets/FWEInchesValidator.h"
#include "FWEGui/FWEMainWindow.h"
#include "FWECore/FWEWindowKinds.h"
#include "FWEMap/FWEEditBoxMapGroup.h"
#include "FWEMap/FWEEditBoxMapGroupParent.h"
#include "FWEMap/FWEEditBoxMapItem.h"
#include "FWEMap/FWEEditBoxMapPose.h"
#include "FWEMap/FWEEditBoxMapRect.h"
#include "FWEMap/FWEEditDialogMapItem.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "FWEMap/FWEEditWidgetMapItem.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQCore/KxQRectData.h"
#include "KxQGui/KxQCheckBox.h"
#include "KxQGui/KxQComboBox.h"
#include "KxQGui/KxQDegreesSpinBox.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQOptionalMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapViewWidget.h"
#include "KxQRobot/KxQClientDataTypes.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQTaskModel/KxQTaskData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include "base/KxPriority.h"
#include "config/KxConfig.h"

#include "fwtesting/MapData.h"
#include "fwtesting/TestUtil.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using kxqtest::flushEvents;
using kxqtest::waitFor;

namespace fwe_item_editors_test
{
const char *const EDITOR_MAP =
    "2D-Map-Ex4\n"
    "MinPos: 0 0\n"
    "MaxPos: 20000 20000\n"
    "NumPoints: 2\n"
    "PointsAreSorted: false\n"
    "Resolution: 100\n"
    "Cairn: Goal 1000 1000 0.000000 \"\" ICON \"G1\"\n"
    "Cairn: Goal 3000 1000 0.000000 \"\" ICON \"G2\"\n"
    "Cairn: Goal 5000 1000 0.000000 \"\" ICON \"G3\"\n"
    "Cairn: Goal 7000 1000 0.000000 \"\" ICON \"G4\"\n"
    "Cairn: Goal 9000 1000 0.000000 \"\" ICON \"Lonely\"\n"
    "Cairn: Dock 2000 3000 90.000000 \"\" ICON \"D1\"\n"
    "Cairn: Marker 100 100 0.000000 \"\" ICON \"Mk1\"\n"
    "Cairn: Sign 300 300 0.000000 \"Hello\" ICON \"S1\"\n"
    "Cairn: Post 600 600 0.000000 \"\" ICON \"P1\"\n"
    "Cairn: ForbiddenArea 0 0 0.000000 \"\" ICON \"A1\" 1000 2000 5000 4000\n"
    "Cairn: ForbiddenArea 0 0 -180.000000 \"\" ICON \"A2\" 6000 2000 8000 4000\n"
    "Cairn: Slow 0 0 0.000000 \"\" ICON \"Sl1\" 0 5000 1000 6000\n"
    "Cairn: ForbiddenLine 0 0 0.000000 \"\" ICON \"L1\" 500 500 2500 500\n"
    "Cairn: Wall 0 0 0.000000 \"\" ICON \"W1\" 0 7000 1000 7000\n"
    "Cairn: Fence 0 0 0.000000 \"\" ICON \"F1\" 0 8000 1000 8000\n"
    "Cairn: Zone 0 0 0.000000 \"\" ICON \"Zone1\" 0 0 1000 1000\n"
    "CairnInfo: PolyPoints \"Zone1\" 3 0 0 1000 0 1000 1000\n"
    "MacroInfo: MacroDesc \"Name=M1\" \"Desc=Visits G1\" \"Class=Movement\"\n"
    "MapInfo: GoalType \"Name=Goal\" \"Label=Goal\" \"NameRequired=1\"\n"
    "MapInfo: ArgDesc \"Name=Speed\" \"Parent=Goal\" \"Type=int\" \"Priority=Normal\" "
    "\"Desc=Top speed\" \"Value=300\" \"Label=Speed\"\n"
    "MapInfo: GoalType \"Name=Charger\" \"Label=Charger\" \"NameRequired=1\" \"Heading=Required\"\n"
    "MapInfo: DockType \"Name=Dock\" \"Label=Dock\" \"NameRequired=1\" \"Heading=Required\"\n"
    "MapInfo: LocationType \"Name=Marker\" \"Label=Marker\" \"IsData=1\"\n"
    "MapInfo: LocationType \"Name=Spot\" \"Label=Spot\" \"IsData=1\"\n"
    "MapInfo: LocationType \"Name=Sign\" \"Label=Sign\" \"Shape=RepeatableLabel\"\n"
    "MapInfo: LocationType \"Name=Post\" \"Label=Post\"\n"
    "MapInfo: ArgDesc \"Name=Near\" \"Parent=Post\" \"Type=string\" \"Priority=Important\" "
    "\"Desc=The dock beside it\" \"Value=\" \"Display=MapItem:Dock|Parent|Required\" "
    "\"Label=Near\"\n"
    "MapInfo: BoundaryType \"Name=Wall\" \"Label=Wall\"\n"
    "MapInfo: BoundaryType \"Name=Fence\" \"Label=Fence\" \"NameRequired=0\" "
    "\"TaskListCount=1\" \"TaskListIds=OnCross\" \"TaskListLabels=On Cross\" "
    "\"TaskClasses=Audio\"\n"
    "MapInfo: SectorType \"Name=Slow\" \"Label=Slow\"\n"
    "MapInfo: SectorType \"Name=Fast\" \"Label=Fast\"\n"
    "MapInfo: PolyPointsType \"Name=Zone\" \"Label=Zone\"\n"
    "MapInfo: CairnGroupType \"Name=Bay\" \"Label=Bay\"\n"
    "RouteInfo: Macro \"M1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G1\"\n"
    "RouteInfo: Route \"R1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G2\"\n"
    "RouteInfo: Route \"R2\"\n"
    "RouteInfo: GoalTask \"goto\" \"G1\"\n"
    "RouteInfo: GoalTask \"goto\" \"G3\"\n"
    "RouteInfo: GoalTask \"goto\" \"G4\"\n"
    "TaskInfo: GoalTaskDesc \"Name=goto\" \"Desc=Drives to a goal\" \"Class=Movement\"\n"
    "TaskInfo: ArgDesc \"Name=goal\" \"Parent=goto\" \"Type=string\" \"Priority=Important\" "
    "\"Desc=Goal\" \"Value=\" \"Label=goal\"\n"
    "TaskInfo: TaskDesc \"Name=say\" \"Desc=Says a text\" \"Class=Audio\"\n"
    "DATA\n"
    "0 0\n"
    "20000 20000\n";

/// Answers the message boxes that open while it lives: every box's title
/// and text are kept; a box is answered by the button of the text next in
/// line (the last one repeats), or by Escape for an empty text.
class Answerer
{
public:
  explicit Answerer(const QStringList &answers) : myAnswers(answers)
  {
    myTimer.setInterval(5);
    QObject::connect(&myTimer, &QTimer::timeout, [this] { answer(); });
    myTimer.start();
  }

  QStringList titles;
  QStringList texts;
  QList<Qt::TextFormat> formats;
  /// The check box texts of the client's boxes.
  QStringList checkTexts;
  /// Ticks the client box's "do not show again" box before answering.
  bool isTicking = false;

private:
  QString nextAnswer()
  {
    const QString next = myAnswers.value(qMin(texts.size() - 1, myAnswers.size() - 1));
    return next;
  }

  void answer()
  {
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(modal))
    {
      if (!box->isVisible())
        return;
      titles.append(box->windowTitle());
      texts.append(box->text());
      formats.append(box->textFormat());
      const QString wanted = nextAnswer();
      if (wanted.isEmpty())
      {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
      }
      for (QAbstractButton *button : box->buttons())
        if (button->text().remove('&') == wanted)
        {
          button->click();
          return;
        }
      ADD_FAILURE() << "no button " << wanted.toStdString();
      box->reject();
      return;
    }
    if (auto *box = qobject_cast<KxQMessageBox *>(modal))
    {
      if (!box->isVisible())
        return;
      titles.append(box->windowTitle());
      texts.append(box->text());
      if (box->doNotShowCheckBox() != nullptr)
      {
        checkTexts.append(box->doNotShowCheckBox()->text());
        if (isTicking)
          box->doNotShowCheckBox()->setChecked(true);
      }
      const QString wanted = nextAnswer();
      for (int i = 0; i < KxQMessageBox::MAX_BUTTON_COUNT; ++i)
        if (box->button(i) != nullptr && box->button(i)->text().remove('&') == wanted)
        {
          box->button(i)->click();
          return;
        }
      ADD_FAILURE() << "no button " << wanted.toStdString();
      box->reject();
    }
  }

  QStringList myAnswers;
  QTimer myTimer;
};

class ConfigWithGoalRef : public KxQConfigData
{
public:
  ConfigWithGoalRef() : KxQConfigData(0) { myIsActionAvailable[ACTION_SAVE] = true; }
};
} // namespace fwe_item_editors_test

using namespace fwe_item_editors_test;

class FWEItemEditorsTest : public ::testing::Test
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
    KxQ::setCoordDisplay(KxQ::COORD_DISPLAY_MILLIMETERS);
    ASSERT_TRUE(myDir.isValid());
    const QString file = myDir.filePath(QStringLiteral("editors.map"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(EDITOR_MAP);
    out.close();
    window = qobject_cast<FWEEditMapWindow *>(
        FWEMainWindow::getIt()->addEditWindow(file, FWEEditWindow::ADD_ACTION_NONE));
    ASSERT_NE(nullptr, window.data());
    ASSERT_TRUE(waitFor(
        [this]
        {
          return window->mapData() != nullptr &&
                 window->mapData()->readState() != KxQMapData::READ_PENDING &&
                 window->mapViewWidget() != nullptr &&
                 window->mapViewWidget()->map()->areMapItemsCreated();
        }));
    flushEvents();
    data = window->mapData();
    stack = window->undoStack();
    ASSERT_EQ(stack, FWEUndoStack::getIt());
    addGroup();
    dialog = window->editItemDialog();
    ASSERT_NE(nullptr, dialog.data());
    // Modeless, so that a test drives it between its own steps.
    dialog->setModal(false);
    flushEvents();
  }

  void TearDown() override
  {
    Answerer answer({QStringLiteral("OK")});
    if (!dialog.isNull() && dialog->isVisible())
      dialog->reject();
    if (!window.isNull())
    {
      window->undoStack()->setClean();
      window->close();
      EXPECT_TRUE(waitFor([this] { return window.isNull(); }));
    }
    flushEvents();
  }

  /// A custom group "Cell" (type "Bay") of three goals, added as an insert
  /// adds one.
  void addGroup()
  {
    KxQMapPrototypeMgr *mgr = data->prototypeMgr();
    auto *group = new KxQGroupData(0);
    group->setType(QStringLiteral("Bay"));
    group->setTag(QStringLiteral("Cell"));
    for (const char *tag : {"Cm1", "Cm2", "Cm3"})
    {
      KxQCoordDataSubject *member = mgr->subjectPrototype(QStringLiteral("Goal"))->clone(tag);
      member->setType(QStringLiteral("Goal"));
      member->setTag(QString::fromLatin1(tag));
      KxConfigArg arg(tag, tag, "");
      arg.setDisplayHint("ChildObject:Goal");
      ASSERT_TRUE(group->addChildObjectParam(&arg, member));
    }
    for (KxQCoordDataSubject *child : group->childObjects())
      data->addObject(child->type(), child, true, KxQMapData::ACTIVE_OBJECTS);
    data->addObject(group->type(), group, true, KxQMapData::ACTIVE_OBJECTS);
    flushEvents();
  }

  KxQCoordDataSubject *object(const char *tag)
  {
    KxQCoordDataSubject *found = data->findObject(QString::fromLatin1(tag));
    EXPECT_NE(nullptr, found) << tag;
    return found;
  }

  FWEEditWidgetMapItem *widget() { return dialog->editWidget(); }
  FWEEditBoxMapItem *box() { return widget()->currentBox(); }

  /// Types into a field as the user does: focus, select all, type, and
  /// leave it (the interim preview).
  void typeInto(QLineEdit *edit, const QString &text)
  {
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Delete);
    else
      QTest::keyClicks(edit, text);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &focusOut);
    // The object's change notices arrive before the next key.
    flushEvents();
  }

  void clickOk()
  {
    ASSERT_TRUE(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    flushEvents();
  }

  QTemporaryDir myDir;
  QPointer<FWEEditMapWindow> window;
  QPointer<KxQMapData> data;
  FWEUndoStack *stack = nullptr;
  QPointer<FWEEditDialogMapItem> dialog;
};

TEST_F(FWEItemEditorsTest, EachObjectGetsItsBoxAndTitle)
{
  struct Case
  {
    const char *tag;
    int boxId;
    const char *title;
  } cases[] = {
      {"G1", FWEEditWidgetMapItem::BOX_POSE_TYPED, "Edit Goal"},
      {"D1", FWEEditWidgetMapItem::BOX_POSE, "Edit Dock"},
      {"Mk1", FWEEditWidgetMapItem::BOX_POSE, "Edit Marker"},
      {"S1", FWEEditWidgetMapItem::BOX_REPEATABLE_LABEL, "Edit Sign"},
      {"W1", FWEEditWidgetMapItem::BOX_LINE_TYPED, "Edit Advanced Line"},
      {"L1", FWEEditWidgetMapItem::BOX_LINE, "Edit Forbidden Line"},
      {"Sl1", FWEEditWidgetMapItem::BOX_RECT_TYPED, "Edit Advanced Area"},
      {"A1", FWEEditWidgetMapItem::BOX_RECT, "Edit Forbidden Area"},
      {"Zone1", FWEEditWidgetMapItem::BOX_ITEM, "Edit Poly Points"},
      {"Cell", FWEEditWidgetMapItem::BOX_GROUP, "Edit Bay"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.tag);
    dialog->editItem(object(c.tag), QPointF(1000, 1000), true);
    EXPECT_EQ(c.boxId, widget()->boxStack()->currentIndex());
    EXPECT_EQ(QString::fromLatin1(c.title), dialog->windowTitle());
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
    EXPECT_EQ(nullptr, widget()->currentSubject());
  }
  // The group's own entry is edited in the group parent box.
  FWEEditWidgetMapItem member(object("Cell"), window, stack, window->mapViewWidget());
  EXPECT_NE(nullptr, qobject_cast<FWEEditBoxMapGroupParent *>(member.currentBox()));

  const QList<KxQCoordDataSubject *> goals = {object("G1"), object("G2"), object("G3")};
  struct Bulk
  {
    int field;
    const char *param;
    const char *title;
  } bulks[] = {
      {FWEEditBoxMapItem::DESCRIPTION, "", "Change Selected Goals Description"},
      {FWEEditBoxMapItem::PARAMS, "", "Change Selected Goals All Parameters"},
      {FWEEditBoxMapItem::PARAMS, "Speed", "Change Selected Goals Speed"},
      {FWEEditBoxMapItem::HEADING, "", "Change Selected Goals "},
  };
  for (const Bulk &b : bulks)
  {
    SCOPED_TRACE(b.title);
    dialog->bulkEdit(goals.first(), goals, b.field, QString::fromLatin1(b.param),
                     QPointF(1000, 1000), true);
    EXPECT_EQ(QString::fromLatin1(b.title), dialog->windowTitle());
    // In bulk edit the name and type are not edited.
    EXPECT_FALSE(box()->nameEdit()->isEnabled());
    EXPECT_FALSE(box()->typeCombo()->isEnabled());
    EXPECT_EQ(b.field == FWEEditBoxMapItem::DESCRIPTION, box()->descEdit()->isEnabled());
    dialog->reject();
  }
}

TEST_F(FWEItemEditorsTest, AnEditIsOneUndoStepOrNoneAndCancelTakesItAllBack)
{
  // A rectangle's corners typed crosswise name the same rectangle.
  KxQCoordDataSubject *area = object("A1");
  dialog->editItem(area, QPointF(1000, 1000), true);
  auto *rectBox = qobject_cast<FWEEditBoxMapRect *>(box());
  ASSERT_NE(nullptr, rectBox);
  rectBox->cornerXEdit()->setText(QStringLiteral("5000"));
  rectBox->oppositeXEdit()->setText(QStringLiteral("1000"));
  clickOk();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(0, stack->count());

  // 180 degrees is the rectangle's -180.
  dialog->editItem(object("A2"), QPointF(1000, 1000), true);
  rectBox = qobject_cast<FWEEditBoxMapRect *>(box());
  ASSERT_NE(nullptr, rectBox);
  rectBox->angleSpinBox()->setDegrees(180);
  clickOk();
  EXPECT_EQ(0, stack->count());

  // Opened and closed: nothing.
  dialog->editItem(object("D1"), QPointF(1000, 1000), true);
  clickOk();
  EXPECT_EQ(0, stack->count());

  // Many previews, one entry.
  auto *dock = qobject_cast<KxQPoseData *>(object("D1"));
  dialog->editItem(dock, QPointF(1000, 1000), true);
  auto *poseBox = qobject_cast<FWEEditBoxMapPose *>(box());
  ASSERT_NE(nullptr, poseBox);
  typeInto(poseBox->xEdit(), QStringLiteral("2100"));
  EXPECT_EQ(2100, dock->x()); // the preview is on the map
  typeInto(poseBox->xEdit(), QStringLiteral("2200"));
  typeInto(poseBox->yEdit(), QStringLiteral("3300"));
  clickOk();
  ASSERT_EQ(1, stack->count());
  EXPECT_EQ(QStringLiteral("Edit Dock"), stack->undoText());
  EXPECT_EQ(QPoint(2200, 3300), QPoint(dock->x(), dock->y()));
  stack->undo();
  EXPECT_EQ(QPoint(2000, 3000), QPoint(dock->x(), dock->y()));

  // Cancel after a turned heading, a new name and a new type.
  auto *goal = qobject_cast<KxQPoseData *>(object("G2"));
  const double heading = goal->heading();
  const int before = stack->count();
  QString params;
  for (const KxConfigArg &arg : goal->params()->args())
    params += QString::fromUtf8(arg.getName()) + '=' + QString::fromUtf8(arg.getString());
  dialog->editItem(goal, QPointF(1000, 1000), true);
  poseBox = qobject_cast<FWEEditBoxMapPose *>(box());
  ASSERT_NE(nullptr, poseBox);
  poseBox->headingSpinBox()->setDegrees(heading + 45);
  EXPECT_DOUBLE_EQ(heading + 45, goal->heading());
  typeInto(poseBox->nameEdit(), QStringLiteral("Renamed"));
  EXPECT_EQ(QStringLiteral("Renamed"), goal->tag());
  {
    Answerer answer({QStringLiteral("Yes")});
    KxQComboBox *types = poseBox->typeCombo();
    const int charger = types->findData(QStringLiteral("Charger"));
    ASSERT_GE(charger, 0);
    types->setCurrentIndex(charger);
    emit types->activated(charger);
    flushEvents();
  }
  EXPECT_EQ(QStringLiteral("Charger"), goal->type());
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  flushEvents();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(QStringLiteral("G2"), goal->tag());
  EXPECT_EQ(QStringLiteral("Goal"), goal->type());
  EXPECT_DOUBLE_EQ(heading, goal->heading());
  EXPECT_EQ(QPoint(3000, 1000), QPoint(goal->x(), goal->y()));
  QString paramsAfter;
  for (const KxConfigArg &arg : goal->params()->args())
    paramsAfter += QString::fromUtf8(arg.getName()) + '=' + QString::fromUtf8(arg.getString());
  EXPECT_EQ(params, paramsAfter);
  EXPECT_EQ(before, stack->count());
}

TEST_F(FWEItemEditorsTest, NamesCoordinatesAndParametersAreChecked)
{
  // Clearing a required name disables OK at once.
  dialog->editItem(object("G1"), QPointF(1000, 1000), true);
  EXPECT_TRUE(dialog->okButton()->isEnabled());
  typeInto(box()->nameEdit(), QString());
  EXPECT_FALSE(dialog->okButton()->isEnabled());
  dialog->reject();

  // A name held elsewhere is refused with its holder; the own name is not.
  struct Case
  {
    const char *name;
    bool isRefused;
  } cases[] = {{"G2", true}, {"R1", true}, {"Dock", true}, {"G1", false}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    Answerer answer({QStringLiteral("OK")});
    dialog->editItem(object("G1"), QPointF(1000, 1000), true);
    box()->nameEdit()->setText(QString::fromLatin1(c.name));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    flushEvents();
    EXPECT_EQ(c.isRefused, dialog->isVisible());
    if (c.isRefused)
    {
      ASSERT_EQ(1, answer.texts.size());
      // The holder follows the name in parentheses.
      EXPECT_TRUE(answer.texts.first().startsWith(QStringLiteral("\"%1\" (").arg(c.name)))
          << answer.texts.first().toStdString();
      EXPECT_EQ(Qt::PlainText, answer.formats.first());
      EXPECT_TRUE(answer.texts.first().endsWith(
          QStringLiteral("already exists.\n\nPlease select another name.")));
      dialog->reject();
    }
    else
      EXPECT_TRUE(answer.texts.isEmpty());
  }

  // A group without members takes no blanks in its name.
  auto *empty = new KxQGroupData(0);
  empty->setType(QStringLiteral("Bay"));
  empty->setTag(QStringLiteral("Empty"));
  data->addObject(empty->type(), empty, true, KxQMapData::ACTIVE_OBJECTS);
  FWEEditWidgetMapItem groupWidget(empty, window, stack, window->mapViewWidget());
  QTest::keyClicks(groupWidget.currentBox()->nameEdit(), QStringLiteral(" a b"));
  EXPECT_EQ(QStringLiteral("ab"), groupWidget.currentBox()->nameEdit()->text());

  // A coordinate that does not convert names its field.
  {
    Answerer answer({QStringLiteral("OK")});
    dialog->editItem(object("D1"), QPointF(1000, 1000), true);
    auto *poseBox = qobject_cast<FWEEditBoxMapPose *>(box());
    ASSERT_NE(nullptr, poseBox);
    poseBox->yEdit()->setText(QStringLiteral("12x"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    flushEvents();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_FALSE(answer.texts.isEmpty());
    EXPECT_EQ(
        QStringLiteral("The Position Y text (12x) could not be converted to a valid coordinate."),
        answer.texts.last());
    dialog->reject();
  }

  // A required parameter left blank.
  {
    Answerer answer({QStringLiteral("OK")});
    dialog->editItem(object("P1"), QPointF(1000, 1000), true);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    flushEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QStringList(QStringLiteral("Invalid Parameter")), answer.titles);
    dialog->reject();
  }
  EXPECT_EQ(0, stack->count());
}

TEST_F(FWEItemEditorsTest, ATypeChangeAsksOncePerEditAndNoTakesItBack)
{
  KxQCoordDataSubject *goal = object("G3");
  dialog->editItem(goal, QPointF(1000, 1000), true);
  KxQComboBox *types = box()->typeCombo();
  const int charger = types->findData(QStringLiteral("Charger"));
  const int plain = types->findData(QStringLiteral("Goal"));
  ASSERT_GE(charger, 0);
  ASSERT_GE(plain, 0);
  auto choose = [types](int index)
  {
    types->setCurrentIndex(index);
    emit types->activated(index);
    flushEvents();
  };
  {
    Answerer answer({QStringLiteral("No")});
    choose(charger);
    ASSERT_EQ(1, answer.texts.size());
    EXPECT_TRUE(answer.texts.first().endsWith(QStringLiteral("Continue to change the type?")));
    EXPECT_EQ(plain, types->currentIndex());
    EXPECT_EQ(QStringLiteral("G3"), box()->nameEdit()->text());
    EXPECT_EQ(QStringLiteral("Goal"), goal->type());
  }
  {
    Answerer answer({QStringLiteral("Yes")});
    choose(charger);
    choose(plain);
    choose(charger);
    EXPECT_EQ(1, answer.texts.size());
  }
  clickOk();
  EXPECT_EQ(QStringLiteral("Charger"), goal->type());
  ASSERT_EQ(1, stack->count());
  stack->undo();
  EXPECT_EQ(QStringLiteral("Goal"), goal->type());
  EXPECT_EQ(QStringLiteral("G3"), goal->tag());
}

TEST_F(FWEItemEditorsTest, ClearingANameWithTasksAsksAndEscapeKeepsThem)
{
  KxQCoordDataSubject *fence = object("F1");
  KxQTaskModel *tasks = fence->taskModel();
  ASSERT_NE(nullptr, tasks);
  const QModelIndex list = tasks->index(0, 0, QModelIndex());
  ASSERT_TRUE(list.isValid());
  ASSERT_TRUE(tasks->appendTask(
      new KxQTaskData(QStringLiteral("say"), QString(), QStringLiteral("Audio"), data), list));
  auto taskCount = [fence]
  {
    KxQTaskModel *model = fence->taskModel();
    return model != nullptr ? model->rowCount(model->index(0, 0, QModelIndex())) : -1;
  };
  ASSERT_EQ(1, taskCount());

  // Escape answers "No": nothing changes and the dialog stays open.
  dialog->editItem(fence, QPointF(1000, 1000), true);
  box()->nameEdit()->clear();
  {
    Answerer answer({QString()});
    clickOk();
    ASSERT_EQ(1, answer.texts.size());
    EXPECT_TRUE(answer.texts.first().startsWith(
        QStringLiteral("There are currently tasks associated with this map object.")));
  }
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(QStringLiteral("F1"), fence->tag());
  EXPECT_EQ(1, taskCount());
  EXPECT_EQ(0, stack->count());

  // "Yes": renamed and cleared in one step, taken back in one.
  {
    Answerer answer({QStringLiteral("Yes")});
    clickOk();
  }
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(fence->tag().isEmpty());
  EXPECT_NE(1, taskCount());
  ASSERT_EQ(1, stack->count());
  EXPECT_EQ(QStringLiteral("Edit Fence"), stack->undoText());
  EXPECT_EQ(QStringLiteral("Rename F1"), stack->command(0)->child(0)->text());
  stack->undo();
  EXPECT_EQ(QStringLiteral("F1"), fence->tag());
  EXPECT_EQ(1, taskCount());
}

TEST_F(FWEItemEditorsTest, BulkEditsAreOneStepOfACommandPerObject)
{
  const QList<KxQCoordDataSubject *> goals = {object("G1"), object("G2"), object("G3")};
  dialog->bulkEdit(goals.first(), goals, FWEEditBoxMapItem::DESCRIPTION, QString(),
                   QPointF(1000, 1000), true);
  typeInto(box()->descEdit(), QStringLiteral("Shelf"));
  clickOk();
  ASSERT_EQ(1, stack->count());
  EXPECT_EQ(QStringLiteral("Change Selected Goals"), stack->undoText());
  EXPECT_EQ(3, stack->command(0)->childCount());
  for (KxQCoordDataSubject *goal : goals)
    EXPECT_EQ(QStringLiteral("Shelf"), goal->description());

  // One named parameter: the shown object's value goes to each.
  for (KxQCoordDataSubject *goal : goals)
    goal->createFullParams(data, true);
  dialog->bulkEdit(goals.first(), goals, FWEEditBoxMapItem::PARAMS, QStringLiteral("Speed"),
                   QPointF(1000, 1000), true);
  KxQArgModel *params = goals.first()->params();
  const QModelIndex speed = params->findIndex(QStringLiteral("Speed"));
  ASSERT_TRUE(speed.isValid());
  ASSERT_TRUE(params->setData(speed.sibling(speed.row(), KxQArgModel::VALUE_COLUMN), 450));
  clickOk();
  ASSERT_EQ(2, stack->count());
  const QUndoCommand *bulk = stack->command(1);
  ASSERT_EQ(3, bulk->childCount());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(QStringLiteral("Edit %1 parameter Speed").arg(goals.at(i)->tag()),
              bulk->child(i)->text());
  for (KxQCoordDataSubject *goal : goals)
  {
    const QModelIndex index = goal->params()->findIndex(QStringLiteral("Speed"));
    EXPECT_EQ(450, index.sibling(index.row(), KxQArgModel::VALUE_COLUMN).data().toInt());
  }
}

TEST_F(FWEItemEditorsTest, GroupBoxShowsMembersAndAFaultyMemberStopsTheEdit)
{
  dialog->editItem(object("Cell"), QPointF(1000, 1000), true);
  auto *groupBox = qobject_cast<FWEEditBoxMapGroup *>(box());
  ASSERT_NE(nullptr, groupBox);
  QTreeWidget *tree = groupBox->treeWidget();
  ASSERT_EQ(1, tree->topLevelItemCount());
  EXPECT_EQ(3, tree->topLevelItem(0)->childCount());
  EXPECT_EQ(QStringLiteral("Cell"), tree->currentItem()->text(0));

  // An invalid X in the second member.
  tree->setCurrentItem(tree->topLevelItem(0)->child(1));
  auto *memberEditor =
      qobject_cast<FWEEditWidgetMapItem *>(groupBox->widgetStack()->currentWidget());
  ASSERT_NE(nullptr, memberEditor);
  KxQCoordDataSubject *member = memberEditor->subject();
  auto *memberBox = qobject_cast<FWEEditBoxMapPose *>(memberEditor->currentBox());
  ASSERT_NE(nullptr, memberBox);
  memberBox->xEdit()->setText(QStringLiteral("7y"));
  tree->setCurrentItem(tree->topLevelItem(0)->child(0));
  ASSERT_NE(memberEditor, groupBox->widgetStack()->currentWidget());
  {
    Answerer answer({QStringLiteral("OK")});
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    flushEvents();
    ASSERT_FALSE(answer.texts.isEmpty());
    EXPECT_EQ(
        QStringLiteral("The Position X text (7y) could not be converted to a valid coordinate."),
        answer.texts.last());
  }
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(memberEditor, groupBox->widgetStack()->currentWidget());
  EXPECT_EQ(member, memberEditor->subject());
  EXPECT_EQ(0, stack->count());
  dialog->reject();
}

TEST_F(FWEItemEditorsTest, TheDialogOpensBesideThePointInsideTheView)
{
  KxQMapViewWidget *view = window->mapViewWidget();
  const QPoint origin = view->mapToGlobal(QPoint(0, 0));
  const QPoint end = view->mapToGlobal(QPoint(view->width(), view->height()));

  // Near the top: it would begin above the view.
  dialog->editItem(object("D1"), view->screenPointToMap(QPointF(40, 5)), true);
  EXPECT_EQ(origin.y(), dialog->frameGeometry().top());
  EXPECT_NEAR(origin.x() + 50, dialog->frameGeometry().left(), 1);
  dialog->reject();

  // Past the right and bottom edges: it ends there.
  dialog->editItem(object("L1"),
                   view->screenPointToMap(QPointF(view->width() + 50, view->height() + 400)), true);
  const QRect frame = dialog->frameGeometry();
  EXPECT_EQ(end.x(), frame.left() + frame.width());
  EXPECT_EQ(end.y(), frame.top() + frame.height());
  dialog->reject();

  // A type comes back where and as large as it was.
  dialog->editItem(object("G1"), view->screenPointToMap(QPointF(100, 300)), true);
  dialog->resize(dialog->width() + 30, dialog->height() + 20);
  dialog->move(dialog->pos() + QPoint(7, 9));
  const QRect was = dialog->geometry();
  dialog->reject();
  dialog->editItem(object("G2"), view->screenPointToMap(QPointF(10, 10)), true);
  EXPECT_EQ(was, dialog->geometry());
  dialog->reject();
}

TEST_F(FWEItemEditorsTest, DeletingAGoalTakesItsReferencesAndConfigurationWithIt)
{
  KxQTaskModel *model = data->taskModel();
  const QModelIndex goals = model->indexForListType(KxQMapData::GOAL_LIST);
  const QModelIndex g1 = model->findTask(QStringLiteral("G1"), goals, false);
  ASSERT_TRUE(g1.isValid());
  auto routeRows = [model]
  {
    const QModelIndex routes = model->indexForListType(KxQMapData::ROUTE_LIST);
    int n = 0;
    for (int r = 0; r < model->rowCount(routes); ++r)
      n += model->rowCount(model->index(r, 0, routes));
    return n;
  };
  const int rowsBefore = routeRows();

  // The robot's configuration names G1 in a map object parameter.
  ConfigWithGoalRef config;
  KxConfigArg home("HomeGoal", "G1", "The goal to return to");
  home.setDisplayHint("MapItem:Goal|Parent|Optional");
  config.postAddSection(QStringLiteral("Tasks"), QStringLiteral("Where to go"),
                        QStringLiteral("Robot Operation"), QStringLiteral("Tasks"));
  config.postAdd(home, QStringLiteral("Tasks"));
  config.postSetInitialized(true);
  flushEvents();
  config.setData(QModelIndex(), window->localRobotId(), 267);
  config.updateRefObjects();
  flushEvents();
  // The value of the parameter, wherever its section puts it.
  std::function<QString(const QModelIndex &)> homeValue = [&](const QModelIndex &parent)
  {
    for (int row = 0; row < config.rowCount(parent); ++row)
    {
      const QModelIndex index = config.index(row, 0, parent);
      if (index.data().toString() == QLatin1String("HomeGoal"))
        return config.index(row, KxQArgModel::VALUE_COLUMN, parent).data().toString();
      const QString inner = homeValue(index);
      if (!inner.isNull())
        return inner;
    }
    return QString();
  };
  ASSERT_EQ(QStringLiteral("G1"), homeValue(QModelIndex()));
  window->undoProxyModel()->setSourceModel(&config);

  // Cancel pushes nothing.
  {
    Answerer answer({QStringLiteral("Cancel")});
    EXPECT_FALSE(window->deleteCoordItem(g1));
    ASSERT_EQ(1, answer.texts.size());
    EXPECT_EQ(QStringLiteral("The goal \"G1\" will also be deleted\nfrom the following lists:\n"
                             "       M1\n       R1\n       R2\n       %1\n\n"
                             "Continue to delete \"G1\"?")
                  .arg(KxQClientDataTypes::getIt()->displayName(QStringLiteral("configData"))),
              answer.texts.first());
  }
  EXPECT_EQ(0, stack->count());

  {
    Answerer answer({QStringLiteral("Delete")});
    stack->beginMacro(QStringLiteral("Delete tasks"));
    EXPECT_TRUE(window->deleteCoordItem(g1));
    stack->endMacro();
  }
  EXPECT_EQ(rowsBefore - 2, routeRows());
  EXPECT_EQ(QString(QLatin1String("")), homeValue(QModelIndex()));
  ASSERT_EQ(1, stack->count());
  stack->undo();
  EXPECT_EQ(rowsBefore, routeRows());
  EXPECT_EQ(QStringLiteral("G1"), homeValue(QModelIndex()));
  window->undoProxyModel()->setSourceModel(nullptr);
  stack->clear();

  // A goal only in the goal list goes unasked.
  const QModelIndex lonely = model->findTask(QStringLiteral("Lonely"), goals, false);
  ASSERT_TRUE(lonely.isValid());
  Answerer none({QStringLiteral("Cancel")});
  EXPECT_TRUE(window->deleteCoordItem(lonely));
  EXPECT_TRUE(none.texts.isEmpty());
}

TEST_F(FWEItemEditorsTest, ConfirmingADeleteCanCoverTheOtherObjectsOfTheType)
{
  const QList<KxQCoordDataSubject *> all = {object("G1"), object("G2"), object("G3"), object("G4"),
                                            object("D1")};
  QList<KxQCoordDataSubject *> decided;
  Answerer answer({QStringLiteral("Delete")});
  answer.isTicking = true;
  EXPECT_TRUE(window->confirmDeleteReferencedItems(all.first(), &all, &decided));
  ASSERT_EQ(1, answer.checkTexts.size());
  EXPECT_EQ(QStringLiteral("Do this for the 3 other goal items used in lists?"),
            answer.checkTexts.first());
  EXPECT_EQ(4, decided.size());
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(decided.contains(all.at(i)));
  // Their route and macro entries are gone; the goals themselves stay.
  for (int i = 0; i < 4; ++i)
  {
    QList<KxQTaskData *> left;
    window->filterReferencingTasks(all.at(i)->referencingTasks(), &left, KxQMapData::GOAL_LIST);
    EXPECT_LE(left.size(), 1) << all.at(i)->tag().toStdString();
  }
  EXPECT_GT(stack->count(), 0);
}

TEST_F(FWEItemEditorsTest, NamesFromTheMapAreShownAsText)
{
  KxQCoordDataSubject *goal = object("G2");
  goal->setTag(QStringLiteral("<b>G</b>"));
  flushEvents();
  Answerer answer({QStringLiteral("Cancel")});
  EXPECT_FALSE(window->confirmDeleteReferencedItems(goal, nullptr, nullptr));
  ASSERT_EQ(1, answer.texts.size());
  EXPECT_TRUE(answer.texts.first().contains(QStringLiteral("\"<b>G</b>\"")));
  EXPECT_EQ(Qt::PlainText, answer.formats.first());
}

TEST(FWECoordEdit, ShowsMillimetresInTheUnitAndKeepsTheValue)
{
  const fwtest::ScopedValue<int> units(&KxQ::setCoordDisplay, KxQ::COORD_DISPLAY_MILLIMETERS,
                                       KxQ::coordDisplay());
  FWECoordEdit edit(nullptr, nullptr, 10);
  edit.setCoord(1234);
  bool ok = false;
  EXPECT_EQ(1234, edit.getCoord(&ok));
  EXPECT_TRUE(ok);
  QTest::keyClicks(&edit, QStringLiteral("x"));
  EXPECT_EQ(QStringLiteral("1234"), edit.text()); // the validator refuses letters
  edit.clear();
  EXPECT_EQ(0, edit.getCoord(&ok));
  EXPECT_FALSE(ok);
  QTest::keyClicks(&edit, QStringLiteral("1200"));
  KxQ::setCoordDisplay(KxQ::COORD_DISPLAY_METERS);
  QMetaObject::invokeMethod(&edit, "handleCoordDisplayChanged");
  EXPECT_EQ(KxQ::toCoordText(1200), edit.text());
  EXPECT_EQ(1200, edit.getCoord(&ok));
  EXPECT_TRUE(ok);
  edit.setText(QStringLiteral("1.2345"));
  EXPECT_EQ(1235, edit.getCoord(&ok));
  // A text that does not convert keeps the last value.
  edit.setText(QStringLiteral("abc"));
  EXPECT_EQ(0, edit.getCoord(&ok));
  EXPECT_FALSE(ok);
  QMetaObject::invokeMethod(&edit, "handleCoordDisplayChanged");
  EXPECT_EQ(KxQ::toCoordText(1235), edit.text());
}

TEST(FWEInchesValidator, TakesFeetAndInchesAndRefusesWhatCannotBeOne)
{
  const fwtest::ScopedValue<int> units(&KxQ::setCoordDisplay, KxQ::COORD_DISPLAY_FEET_INCHES,
                                       KxQ::coordDisplay());
  FWEInchesValidator validator;
  struct Case
  {
    const char *text;
    bool isInvalid;
  } cases[] = {{"-2' 11-1/2\"", false}, {"2' 11.5\"", false}, {"2.5'", false},
               {"11\"", false},         {"1x", true},         {"1.5/2", true},
               {"3\" 4", true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    QString text = QString::fromLatin1(c.text);
    int pos = 0;
    EXPECT_EQ(c.isInvalid, validator.validate(text, pos) == QValidator::Invalid);
  }
  // Three refusals in a row only beep; one that passes starts the count again.
  EXPECT_EQ(3, validator.invalidCount());
  QString good = QStringLiteral("4'");
  int pos = 0;
  validator.validate(good, pos);
  EXPECT_EQ(0, validator.invalidCount());
}
