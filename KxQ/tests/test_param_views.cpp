// Parameter delegates, editors and the parameter tree view, offscreen.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgView/KxQArgBaseDelegate.h"
#include "KxQArgView/KxQArgColorDelegate.h"
#include "KxQArgView/KxQArgDescProxyDelegate.h"
#include "KxQArgView/KxQArgDigitalIOListDelegate.h"
#include "KxQArgView/KxQArgMapItemListDelegate.h"
#include "KxQArgView/KxQArgTaskListDelegate.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQArgView/KxQArgWordWrapDelegate.h"
#include "KxQArgView/KxQLLongSpinBox.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQCore/KxQPolyData.h"
#include "KxQGui/KxQColorEditBox.h"
#include "KxQGui/KxQDirDialog.h"
#include "KxQGui/KxQDoubleSpinBox.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQRobotFileEditBox.h"
#include "KxQGui/KxQSpinBox.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQRobot/KxQDigitalInputData.h"
#include "KxQRobot/KxQDigitalOutputData.h"
#include "KxQTaskModel/KxQGoalTaskData.h"
#include "KxQTaskModel/KxQMacroRefTaskData.h"
#include "KxQTaskModel/KxQMacroTaskData.h"
#include "KxQTaskModel/KxQMacroTemplateTaskData.h"
#include "KxQTaskModel/KxQTaskListData.h"

#include "config/KxConfigArg.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QComboBox>
#include <QIdentityProxyModel>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocument>
#include <QTimeEdit>
#include <QToolTip>
#include <QWhatsThis>
#include <gtest/gtest.h>

#include <list>
#include <memory>

using kxqtest::FakeToolkit;

namespace
{
/// Records every write that reaches the model through it.
class RecordingModel : public QIdentityProxyModel
{
public:
  bool setData(const QModelIndex &index, const QVariant &value, int role) override
  {
    if (role == Qt::EditRole)
      writes << value;
    return QIdentityProxyModel::setData(index, value, role);
  }
  QVariantList writes;
};

KxConfigArg hinted(KxConfigArg arg, const char *hint)
{
  arg.setDisplayHint(hint);
  return arg;
}

/// A toolkit whose digital I/O and map data the test fills.
class DataToolkit : public FakeToolkit
{
public:
  explicit DataToolkit(int id)
      : FakeToolkit(id, "r"), inputs(id, nullptr), outputs(id, nullptr),
        map(QStringLiteral("m"), nullptr)
  {
    inputs.setNameList({"bumper", "", "door"});
    outputs.setNameList({"lamp"});
    KxQMapPrototypeMgr *mgr = map.prototypeMgr();
    mgr->registerType(QStringLiteral("Goal"), nullptr, new KxQGoalData(1), QStringLiteral("Goal"));
    addGoal("Heads", true);
    addGoal("Plain", false);
    map.setInitialized(true);
  }
  void addGoal(const QString &tag, bool heading)
  {
    KxQGoalData *goal = new KxQGoalData(1);
    goal->setTag(tag);
    goal->setHasHeading(heading);
    map.addObject(QStringLiteral("Goal"), goal, false, 0);
  }
  KxQDigitalInputData *getDigitalInputData() override { return &inputs; }
  KxQDigitalOutputData *getDigitalOutputData() override { return &outputs; }
  KxQMapData *getMapData(QObject * = nullptr, const char * = nullptr) override { return &map; }

  KxQDigitalInputData inputs;
  KxQDigitalOutputData outputs;
  KxQMapData map;
};

class ParamViewTest : public ::testing::Test
{
protected:
  void SetUp() override { kxqtest::resetEnv("test_param_views"); }
  void TearDown() override
  {
    view.reset();
    model.reset();
    kxqtest::flushEvents();
    kxqtest::resetEnv();
  }

  /// Shows the parameters in a tree view behind a recording model.
  void show(const std::list<KxConfigArg> &args, int robotId = 0)
  {
    model.reset(new KxQArgModel(robotId, robotId, -1, args));
    recorder.setSourceModel(model.get());
    view.reset(new KxQArgTreeView());
    view->setModel(&recorder);
    view->resize(900, 400);
    view->show();
  }

  QModelIndex valueIndex(int row) { return recorder.index(row, KxQArgModel::VALUE_COLUMN); }

  template <class Editor>
  Editor *openEditor(int row)
  {
    const QModelIndex index = valueIndex(row);
    view->setCurrentIndex(index);
    if (view->indexWidget(index) == nullptr)
      view->edit(index);
    return qobject_cast<Editor *>(view->indexWidget(index));
  }

  void commit(QWidget *editor, int row)
  {
    view->itemDelegateForColumn(KxQArgModel::VALUE_COLUMN)
        ->setModelData(editor, &recorder, valueIndex(row));
  }

  QStringList items(QComboBox *box)
  {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
      texts << box->itemText(i);
    return texts;
  }

  std::unique_ptr<KxQArgModel> model;
  RecordingModel recorder;
  std::unique_ptr<KxQArgTreeView> view;
};
} // namespace

TEST_F(ParamViewTest, EachKindEditsAndWritesItsTypeOnlyOnChange)
{
  show({KxConfigArg("Flag", false, ""), hinted(KxConfigArg("Pick", "a", ""), "Choices:a;;;;b"),
        KxConfigArg("Count", 3, "", 0, 10), KxConfigArg("Ratio", 0.125, ""),
        KxConfigArg("Big", 5LL, ""), hinted(KxConfigArg("Word", "ab", ""), "RegExp:[a-z]*"),
        hinted(KxConfigArg("Tick", false, ""), "Checkbox"),
        hinted(KxConfigArg("Shade", 0x00ff00, ""), "Color"),
        hinted(KxConfigArg("At", "", ""), "Time:hh:mm")});

  QComboBox *flag = openEditor<QComboBox>(0);
  ASSERT_NE(flag, nullptr);
  commit(flag, 0);
  EXPECT_TRUE(recorder.writes.isEmpty());
  flag->setCurrentIndex(flag->findText("True"));
  ASSERT_EQ(recorder.writes.size(), 1);
  EXPECT_EQ(recorder.writes.at(0).type(), QVariant::Bool);
  EXPECT_TRUE(recorder.writes.at(0).toBool());

  QComboBox *pick = openEditor<QComboBox>(1);
  ASSERT_NE(pick, nullptr);
  EXPECT_EQ(items(pick), QStringList({"a", "", "b"}));
  pick->setCurrentIndex(2);
  EXPECT_EQ(recorder.writes.last(), QVariant("b"));

  KxQSpinBox *count = openEditor<KxQSpinBox>(2);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->maximum(), 10);
  const int before = recorder.writes.size();
  commit(count, 2);
  EXPECT_EQ(recorder.writes.size(), before);
  count->setValue(7);
  EXPECT_EQ(recorder.writes.last().toInt(), 7);

  KxQDoubleSpinBox *ratio = openEditor<KxQDoubleSpinBox>(3);
  ASSERT_NE(ratio, nullptr);
  EXPECT_DOUBLE_EQ(ratio->singleStep(), 0.001);

  KxQLLongSpinBox *big = openEditor<KxQLLongSpinBox>(4);
  ASSERT_NE(big, nullptr);
  QString minus = "-";
  int pos = 1;
  EXPECT_EQ(big->validate(minus, pos), QValidator::Invalid);
  const int beforeBig = recorder.writes.size();
  commit(big, 4);
  EXPECT_EQ(recorder.writes.size(), beforeBig + 1);
  EXPECT_EQ(recorder.writes.last().toLongLong(), 5);

  QLineEdit *word = openEditor<QLineEdit>(5);
  ASSERT_NE(word, nullptr);
  ASSERT_NE(word->validator(), nullptr);
  EXPECT_EQ(word->validator()->parent(), word);
  word->setText("abc");
  EXPECT_EQ(recorder.writes.last(), QVariant("abc"));

  KxQColorEditBox *shade = openEditor<KxQColorEditBox>(7);
  ASSERT_NE(shade, nullptr);
  const int beforeShade = recorder.writes.size();
  commit(shade, 7);
  EXPECT_EQ(recorder.writes.size(), beforeShade);
  shade->setColor(QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(recorder.writes.last().toUInt(), 0x123456u);

  // An empty time opened and left stays empty.
  QTimeEdit *at = openEditor<QTimeEdit>(8);
  ASSERT_NE(at, nullptr);
  const int beforeTime = recorder.writes.size();
  commit(at, 8);
  EXPECT_EQ(recorder.writes.size(), beforeTime);
  EXPECT_EQ(valueIndex(8).data(Qt::EditRole).toString(), "");
  at->setTime(QTime(7, 30));
  commit(at, 8);
  EXPECT_EQ(recorder.writes.last(), QVariant("07:30"));
}

TEST_F(ParamViewTest, PlaceholdersAndOneClickCheckBox)
{
  show({KxConfigArg("Count", 3, ""), hinted(KxConfigArg("Tick", false, ""), "Checkbox")});
  model->setData(QModelIndex(), true, KxQArgModel::TEMPLATE_MODE_ROLE);
  KxQSpinBox *count = openEditor<KxQSpinBox>(0);
  ASSERT_NE(count, nullptr);
  QLineEdit *line = count->findChild<QLineEdit *>();
  line->selectAll();
  QTest::keyClicks(line, "$1");
  ASSERT_FALSE(recorder.writes.isEmpty());
  EXPECT_EQ(recorder.writes.last().toString(), "$1");

  // A press on the check mark toggles the value at once.
  const QRect cell = view->visualRect(valueIndex(1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(cell.left() + 6, cell.center().y()));
  kxqtest::flushEvents();
  ASSERT_FALSE(recorder.writes.isEmpty());
  EXPECT_EQ(recorder.writes.last(), QVariant(true));
  EXPECT_TRUE(valueIndex(1).data(Qt::EditRole).toBool());
}

TEST_F(ParamViewTest, ListChoicesFromTheRobotsData)
{
  DataToolkit *toolkit = new DataToolkit(KxQEnv::getIt()->nextRobotId());
  KxQRobotToolkit::setIt(toolkit);
  show({hinted(KxConfigArg("In", "", ""), "DigitalIO:customInputsInverted|Required"),
        hinted(KxConfigArg("Any", "", ""), "DigitalIO"),
        hinted(KxConfigArg("Spot", "", ""), "MapItem:Goal|SubType|Optional|HeadingNever"),
        hinted(KxConfigArg("Aim", "", ""), "MapItem:Goal|SubType|Required|HeadingRequired")},
       toolkit->robotId());
  KxQArgDigitalIOListDelegate io;
  EXPECT_EQ(io.choices(valueIndex(0)), QStringList({"!bumper", "!door"}));
  EXPECT_EQ(io.choices(valueIndex(1)),
            QStringList({"", "bumper", "door", "!bumper", "!door", "lamp"}));
  KxQArgMapItemListDelegate items;
  EXPECT_EQ(items.choices(valueIndex(2)), QStringList({"", "Plain"}));
  EXPECT_EQ(items.choices(valueIndex(3)), QStringList({"Heads"}));
}

TEST_F(ParamViewTest, RobotFileNamesAreTheModelsRobots)
{
  FakeToolkit *toolkit = new FakeToolkit(KxQEnv::getIt()->nextRobotId(), "r");
  KxQRobotToolkit::setIt(toolkit);
  const KxConfigArg file = hinted(KxConfigArg("File", "a.map", ""), "RobotFile:*.map|map");
  show({file}, toolkit->robotId());
  KxQRobotFileEditBox *box = openEditor<KxQRobotFileEditBox>(0);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->lineEdit()->text(), "a.map");
  box->lineEdit()->setText("b.map");
  ASSERT_FALSE(recorder.writes.isEmpty());
  EXPECT_EQ(recorder.writes.last(), QVariant("b.map"));

  // Without a robot of the model's or a current one there is no editor.
  ASSERT_EQ(KxQEnv::getIt()->currentRobotId(), 0);
  show({file}, 0);
  EXPECT_EQ(openEditor<KxQRobotFileEditBox>(0), nullptr);
}

TEST(ParamDelegates, CellTextIsEscapedAndHitsMarked)
{
  QStandardItemModel model(1, 9);
  QStandardItem *desc = new QStandardItem("<img src=x.png> abcAB");
  desc->setData(true, KxQArgModel::HAS_EXTRA_EXPLANATION_ROLE);
  desc->setData("ab", 274);
  model.setItem(0, 8, desc);
  KxQArgBaseDelegate delegate;
  QStyleOptionViewItem option;
  // Wide enough for the whole text in the default font: a narrower cell
  // would cut it.
  option.rect = QRect(0, 0, 600, 32);
  int lines = 0;
  const QString html = delegate.richText(model.index(0, 8), option, &lines);
  EXPECT_TRUE(html.contains("&lt;img src=x.png&gt;"));
  EXPECT_FALSE(html.contains("<img"));
  EXPECT_EQ(html.count("background-color:yellow"), 2);
  EXPECT_TRUE(html.contains("<b>[?, for more]</b>"));

  // The extra explanation mark belongs to the description column only.
  QStandardItem *value = new QStandardItem("12.5");
  value->setData(true, KxQArgModel::HAS_EXTRA_EXPLANATION_ROLE);
  model.setItem(0, 4, value);
  EXPECT_FALSE(delegate.richText(model.index(0, 4), option, &lines).contains("for more"));
  const QSize base = delegate.QStyledItemDelegate::sizeHint(option, model.index(0, 4));
  EXPECT_EQ(delegate.sizeHint(option, model.index(0, 4)).width(), base.width() + 4);
  EXPECT_GE(delegate.sizeHint(option, model.index(0, 4)).height(), 32);
}

TEST(ParamDelegates, DescriptionsWrapToThirteenLinesAtMost)
{
  QStandardItemModel model(1, 9);
  model.setItem(0, 8, new QStandardItem(QString("word ").repeated(400)));
  const QModelIndex index = model.index(0, 8);
  KxQArgWordWrapDelegate delegate;
  QStyleOptionViewItem option;
  option.rect = QRect(0, 0, 150, 20);
  const QSize base = delegate.QStyledItemDelegate::sizeHint(option, index);
  EXPECT_EQ(delegate.sizeHint(option, index), base);
  delegate.setWrapWidth(151);
  EXPECT_TRUE(delegate.isWordWrap());
  EXPECT_EQ(delegate.sizeHint(option, index), QSize(151, base.height() * 13));
}

TEST(ParamDelegates, MacrosMatchWhenTheyAndTheirStepsLieInTheCategories)
{
  KxQMapData map(QStringLiteral("m"), nullptr);
  auto step = [&](const char *category)
  { return new KxQGoalTaskData(QStringLiteral("go"), QString(), category, &map); };
  KxQMacroTaskData moving(QStringLiteral("Moving"), QString(), &map);
  moving.taskList(0)->append(step("Movement"), true);
  KxQMacroTaskData docking(QStringLiteral("Docking"), QString(), &map);
  docking.taskList(0)->append(step("Docking"), true);
  KxQMacroTaskData outer(QStringLiteral("Outer"), QString(), &map);
  outer.taskList(0)->append(step("Movement"), true);
  outer.taskList(0)->append(new KxQMacroRefTaskData(&docking), true);
  KxQMacroTemplateTaskData templ(QStringLiteral("T"), QString(), &map);

  const QStringList movement({"Movement"});
  EXPECT_TRUE(KxQArgTaskListDelegate::taskMatches(&moving, movement, false));
  EXPECT_FALSE(KxQArgTaskListDelegate::taskMatches(&docking, movement, false));
  EXPECT_FALSE(KxQArgTaskListDelegate::taskMatches(&outer, movement, false));
  EXPECT_TRUE(KxQArgTaskListDelegate::taskMatches(&outer, QStringList(), false));
  EXPECT_FALSE(KxQArgTaskListDelegate::taskMatches(&templ, QStringList(), false));
  EXPECT_TRUE(KxQArgTaskListDelegate::taskMatches(&templ, QStringList(), true));
}

TEST(ParamDelegates, ColourSwatchOnlyInWideCells)
{
  QStandardItemModel model(1, 5);
  QStandardItem *item = new QStandardItem();
  item->setData(0xff0000, Qt::EditRole);
  model.setItem(0, 4, item);
  KxQArgColorDelegate delegate;
  for (int width : {55, 60})
  {
    QImage image(width, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 30);
    delegate.paint(&painter, option, model.index(0, 4));
    painter.end();
    const bool isSwatch = image.pixelColor(width - 8, 1) == QColor(Qt::red);
    EXPECT_EQ(isSwatch, width > 55) << width;
  }
}

// A bound wider than its column's other numbers: sized to its contents the
// column shows it whole and decimally aligned; a column just wide enough for
// the text keeps it whole by dropping the alignment; a narrower one cuts it
// with an ellipsis and shows the whole number as the cell's tool tip.
TEST(ParamDelegates, NumbersFitTheirColumnOrAreCutVisiblyWithTheWholeAsTip)
{
  QStandardItemModel model(1, 10);
  QStandardItem *max = new QStandardItem(QStringLiteral("2000"));
  KxQArgModel::NumericAlignmentType record;
  record.column = 7;
  max->setData(QVariant::fromValue(record), KxQArgModel::NUMERIC_ALIGNMENT_ROLE);
  model.setItem(0, 7, max);
  model.setHorizontalHeaderItem(7, new QStandardItem(QStringLiteral("Max")));
  KxQArgTreeView view;
  view.setModel(&model);
  view.resize(800, 200);
  view.show();
  kxqtest::flushEvents();
  const QModelIndex cell = model.index(0, 7);
  auto *delegate = qobject_cast<KxQArgBaseDelegate *>(view.itemDelegateForColumn(7));
  ASSERT_NE(nullptr, delegate);
  auto optionOf = [&]
  {
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    option.rect = view.visualRect(cell);
    return option;
  };
  QFont font = view.font();
  font.setPointSize(8);
  const int textWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("2000"));
  const int margins = 2 * KxQArgBaseDelegate::TEXT_MARGIN;

  view.resizeColumnsToContents();
  // Room for the six digits the alignment reserves.
  EXPECT_GE(view.columnWidth(7),
            QFontMetrics(font).horizontalAdvance(QStringLiteral("999999")) + margins);
  EXPECT_EQ(QStringLiteral("2000"), delegate->shownText(optionOf(), cell));
  view.setColumnWidth(7, textWidth + margins + 1);
  EXPECT_EQ(QStringLiteral("2000"), delegate->shownText(optionOf(), cell));

  view.header()->setMinimumSectionSize(1);
  view.setColumnWidth(7, textWidth / 2 + margins);
  const QString shown = delegate->shownText(optionOf(), cell);
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  const QPoint at = view.visualRect(cell).center();
  QHelpEvent tip(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &tip);
  EXPECT_EQ(QStringLiteral("2000"), QToolTip::text());
  QToolTip::hideText();
}

// --- tree view listeners -----------------------------------------------------------

namespace
{
std::list<KxConfigArg> listArgs()
{
  KxConfigArg list(KxConfigArg::LIST, "Goals", "goal list");
  KxConfigArg inner(KxConfigArg::LIST, "Inner", "inner list");
  inner.addArg(KxConfigArg("Deep", 1, ""));
  list.addArg(KxConfigArg("First", 1, ""));
  list.addArg(inner);
  return {list, KxConfigArg("Plain", 2, "")};
}

bool listens(KxQArgModel *model, const QStringList &path)
{
  QModelIndex index;
  for (const QString &name : path)
    index = model->findIndex(name, index.sibling(index.row(), 0));
  return index.isValid() && index.data(KxQArgModel::HAS_LISTENERS_ROLE).toBool();
}
} // namespace

TEST_F(ParamViewTest, RegistrationsFollowWhatTheViewShows)
{
  show(listArgs());
  model->setData(QModelIndex(), true, KxQArgModel::LISTENER_TRACKING_ROLE);
  view->setModel(&recorder);
  ASSERT_TRUE(view->isListenerTracking());
  EXPECT_TRUE(listens(model.get(), {"Plain"}));
  EXPECT_TRUE(listens(model.get(), {"Goals"}));
  EXPECT_FALSE(listens(model.get(), {"Goals", "First"}));

  const QModelIndex goals = recorder.index(0, 0);
  view->expand(goals);
  EXPECT_TRUE(listens(model.get(), {"Goals", "First"}));
  view->expand(recorder.index(1, 0, goals));
  EXPECT_TRUE(listens(model.get(), {"Goals", "Inner", "Deep"}));
  // Collapsing unregisters the children only; the grandchild stays until hidden.
  view->collapse(goals);
  EXPECT_FALSE(listens(model.get(), {"Goals", "First"}));
  EXPECT_TRUE(listens(model.get(), {"Goals", "Inner", "Deep"}));

  view->hide();
  EXPECT_FALSE(listens(model.get(), {"Plain"}));
  EXPECT_FALSE(listens(model.get(), {"Goals", "Inner", "Deep"}));
  view->show();
  EXPECT_TRUE(listens(model.get(), {"Plain"}));

  // A reset re-registers the top level; a model swap leaves nothing behind.
  model->setArgs(listArgs());
  EXPECT_TRUE(listens(model.get(), {"Plain"}));
  QStandardItemModel other;
  view->setModel(&other);
  EXPECT_FALSE(listens(model.get(), {"Plain"}));
  EXPECT_FALSE(listens(model.get(), {"Goals"}));
}

TEST_F(ParamViewTest, WithoutTrackingOnlyExpandingRegisters)
{
  show(listArgs());
  EXPECT_FALSE(view->isListenerTracking());
  EXPECT_FALSE(listens(model.get(), {"Plain"}));
  view->expand(recorder.index(0, 0));
  EXPECT_TRUE(listens(model.get(), {"Goals", "First"}));
  view->hide();
  EXPECT_TRUE(listens(model.get(), {"Goals", "First"}));
  view->show();
  view->collapse(recorder.index(0, 0));
  EXPECT_FALSE(listens(model.get(), {"Goals", "First"}));
}

TEST_F(ParamViewTest, SortCycleAndPressPosition)
{
  show(listArgs());
  view->setSortingEnabled(true);
  QSignalSpy noSpy(view.get(), SIGNAL(paramDescColumnWidthChanged(int)));
  emit view->header()->sectionClicked(0);
  EXPECT_EQ(view->sortColumn(), 0);
  EXPECT_EQ(view->currentSortOrder(), Qt::AscendingOrder);
  emit view->header()->sectionClicked(0);
  EXPECT_EQ(view->currentSortOrder(), Qt::DescendingOrder);
  emit view->header()->sectionClicked(0);
  EXPECT_EQ(view->sortColumn(), -1);

  view->onSectionResized(8, 100, 150);
  EXPECT_EQ(noSpy.count(), 1);
  EXPECT_FALSE(view->descDelegate()->wrapWidth() > 0);
  view->onSectionResized(8, 150, 151);
  EXPECT_EQ(view->descDelegate()->wrapWidth(), 151);

  QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(view->takeLastPressPos(), QPoint(0, 0));
  QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(view->takeLastPressPos(), QPoint(5, 5));
  EXPECT_EQ(view->takeLastPressPos(), QPoint(0, 0));
}

namespace
{
/// The text a label shows, as the user reads it.
QString shownText(const QLabel *label)
{
  const bool isRich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
  if (!isRich)
    return label->text();
  QTextDocument doc;
  doc.setHtml(label->text());
  return doc.toPlainText().replace(QChar(0x2028), QLatin1Char('\n'));
}
} // namespace

TEST_F(ParamViewTest, HelpShowsTheRobotsExplanationAsText)
{
  const QString texts[] = {
      "See <a href=\"https://example.com/x\">the manual</a>",
      "<b>Bold</b> & <i>more</i> &amp; done",
      "Line one\nLine <br> two",
  };
  for (const QString &text : texts)
  {
    KxConfigArg arg("Speed", 1, "how fast");
    arg.setExtraExplanation(text.toUtf8().constData());
    show({arg});
    const QModelIndex row = recorder.index(0, KxQArgModel::DESCRIPTION_COLUMN);
    ASSERT_EQ(row.data(Qt::WhatsThisRole).toString(), text);
    view->setCurrentIndex(row);
    for (int key : {int(Qt::Key_F1), int(Qt::Key_Question)})
    {
      QString shown;
      bool isLinkable = true;
      kxqtest::whenModal<QMessageBox>(
          [&](QMessageBox *box)
          {
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            if (label != nullptr)
            {
              shown = shownText(label);
              isLinkable = label->textFormat() != Qt::PlainText && label->openExternalLinks();
            }
            box->accept();
          });
      QTest::keyClick(view.get(), Qt::Key(key), Qt::NoModifier);
      EXPECT_EQ(shown.toStdString(), text.toStdString()) << key;
      EXPECT_FALSE(isLinkable) << text.toStdString();
    }
    // What's-this mode shows the same text, escaped.
    QTextDocument doc;
    doc.setHtml(KxQTreeView::plainTextToHtml(text));
    EXPECT_EQ(doc.toPlainText().replace(QChar(0x2028), QLatin1Char('\n')).toStdString(),
              text.toStdString());
    const QRect rect = view->visualRect(row);
    QHelpEvent help(QEvent::WhatsThis, rect.center(), view->viewport()->mapToGlobal(rect.center()));
    EXPECT_TRUE(QApplication::sendEvent(view->viewport(), &help));
    bool isShown = false;
    for (QWidget *widget : QApplication::topLevelWidgets())
      isShown = isShown || (widget->inherits("QWhatsThat") && widget->isVisible());
    EXPECT_TRUE(isShown);
    QWhatsThis::hideText();
  }
}
