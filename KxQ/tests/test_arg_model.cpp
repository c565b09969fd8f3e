// The parameter item model: structure and roles, editing, rows, display
// conditions, search, conversions, visitors and display texts.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQArgModel/KxQArgChangeParamRefValuesVisitor.h"
#include "KxQArgModel/KxQArgDeleteMatchedStringDataVisitor.h"
#include "KxQArgModel/KxQArgDisplay.h"
#include "KxQArgModel/KxQArgFindMatchedStringDataVisitor.h"
#include "KxQArgModel/KxQArgFindParamNameVisitor.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgModelCopyValueVisitor.h"
#include "KxQArgModel/KxQArgParamPriorityInRangeVisitor.h"
#include "KxQArgModel/KxQArgResetModifiedVisitor.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQConfigArgUserData.h"
#include "KxQGui/KxQTabWidget.h"
#include "config/KxArgumentBuilder.h"

#include <QAbstractItemModelTester>
#include <QTabBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

using kxqtest::MessageCapture;

namespace
{
KxConfigArg list(const char *name)
{
  return KxConfigArg(KxConfigArg::LIST, name, "");
}

KxConfigArg intArg(const char *name, int value, int min = INT_MIN, int max = INT_MAX,
                   const char *hint = nullptr, int priority = 1)
{
  KxConfigArg arg(name, value, "an int", min, max);
  arg.setDisplayHint(hint);
  arg.setConfigPriority(priority);
  return arg;
}

KxConfigArg argModelTextArg(const char *name, const char *value, const char *hint = nullptr)
{
  KxConfigArg arg(name, value, "a text");
  arg.setDisplayHint(hint);
  return arg;
}

/// A configuration of categories, sections and parameters of every kind.
std::list<KxConfigArg> makeArgConfig(int categories, int params)
{
  const int sectionsPerCategory = 10;
  std::list<KxConfigArg> result;
  std::vector<KxConfigArg> sections;
  for (int s = 0; s < categories * sectionsPerCategory; ++s)
    sections.push_back(list(QStringLiteral("Section%1").arg(s).toUtf8().constData()));
  for (int i = 0; i < params; ++i)
  {
    KxConfigArg &section = sections[size_t(i % sections.size())];
    const QByteArray name = QStringLiteral("param%1").arg(i).toUtf8();
    switch ((i / int(sections.size())) % 5)
    {
    case 0:
      section.addArg(intArg(name.constData(), i, 0, 100000));
      break;
    case 1:
      section.addArg(KxConfigArg(name.constData(), double(i) / 4, "a double", -1e6, 1e6, 3));
      break;
    case 2:
      section.addArg(argModelTextArg(name.constData(), "value"));
      break;
    case 3:
      section.addArg(KxConfigArg(name.constData(), bool(i % 2), "a bool"));
      break;
    default:
      section.addArg(intArg(name.constData(), 1, INT_MIN, INT_MAX, "Visible:param0>3"));
      break;
    }
  }
  for (int c = 0; c < categories; ++c)
  {
    KxConfigArg category = list(QStringLiteral("Category%1").arg(c).toUtf8().constData());
    for (int s = 0; s < sectionsPerCategory; ++s)
      category.addArg(sections[size_t(c * sectionsPerCategory + s)]);
    result.push_back(category);
  }
  return result;
}

int argFailures(const MessageCapture &capture)
{
  return capture.count(QStringLiteral("FAIL!"));
}
} // namespace

TEST(KxQArgModel, StaysConsistentThroughEditsAndRowChanges)
{
  MessageCapture capture(true);
  KxQArgModel model(0, 0, -1, makeArgConfig(6, 2000));
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

  const QModelIndex category = model.index(2, 0);
  const QModelIndex section = model.index(3, 0, category);
  ASSERT_EQ(33, model.rowCount(section));
  // Edits, also refused ones.
  const QModelIndex value = model.index(0, KxQArgModel::VALUE_COLUMN, section);
  EXPECT_TRUE(model.setData(value, 77));
  EXPECT_FALSE(model.setData(value, 200000)); // beyond the maximum
  EXPECT_EQ(77, value.data(Qt::EditRole).toInt());
  // Adds: a new child, a duplicate name (updates), a new category.
  KxConfigArg extra = intArg("extra", 5);
  EXPECT_TRUE(model.addRow(&extra, section));
  EXPECT_TRUE(model.addRow(&extra, section));
  EXPECT_EQ(34, model.rowCount(section));
  KxConfigArg category6 = list("Category6");
  KxConfigArg lonely = list("lonely");
  lonely.addArg(intArg("lonely", 1));
  category6.addArg(lonely);
  category6.addArg(list("empty"));
  EXPECT_TRUE(model.addRow(&category6, QModelIndex()));
  // Removals.
  EXPECT_TRUE(model.removeRow(1, section));
  EXPECT_TRUE(model.removeRows(0, 2, model.index(1, 0, category)));
  EXPECT_TRUE(model.removeRows(0, 1));
  // Replaces with another number of children, and of a top-level row.
  KxConfigArg wider = list("Section23");
  for (int i = 0; i < 3; ++i)
    wider.addArg(intArg(QStringLiteral("w%1").arg(i).toUtf8().constData(), i));
  const QModelIndex categoryNow = model.index(1, 0);
  const QModelIndex sectionNow = model.index(3, 0, categoryNow);
  ASSERT_EQ(QStringLiteral("Section23"), model.index(3, 1, categoryNow).data().toString());
  EXPECT_TRUE(model.replaceRow(&wider, sectionNow));
  EXPECT_EQ(3, model.rowCount(sectionNow));
  KxConfigArg unknown = list("noSuchSection");
  EXPECT_FALSE(model.replaceRow(&unknown, sectionNow));
  KxConfigArg top = list("Category3");
  EXPECT_TRUE(model.replaceRow(&top, model.index(2, 0)));
  EXPECT_EQ(0, model.rowCount(model.index(2, 0)));
  // Collapse: only the section named like its one parameter goes.
  const int rows = model.rowCount();
  EXPECT_EQ(rows, model.collapseSingleParamSections());
  const QModelIndex last = model.index(rows - 1, 0);
  EXPECT_EQ(KxConfigArg::INT, model.index(0, KxQArgModel::TYPE_COLUMN, last).data().toInt());
  EXPECT_EQ(KxConfigArg::LIST, model.index(1, KxQArgModel::TYPE_COLUMN, last).data().toInt());
  // The whole tree once more, as it is now.
  QAbstractItemModelTester after(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  model.clear();
  EXPECT_EQ(0, argFailures(capture)) << capture.messages.join(QStringLiteral("\n")).toStdString();
}

TEST(KxQArgModel, ColumnsRolesAndFlags)
{
  std::list<KxConfigArg> args;
  KxConfigArg d("speed", 1.5, "how fast", -HUGE_VAL, 10.0, 3);
  args.push_back(d);
  KxConfigArg b("enabled", true, "switch");
  args.push_back(b);
  KxConfigArg check("boxed", false, "check");
  check.setDisplayHint("Checkbox");
  args.push_back(check);
  KxConfigArg small("small", int(7), "byte");
  args.push_back(small);
  args.push_back(KxConfigArg(KxConfigArg::SEPARATOR, "sep", ""));
  KxConfigArg macro = argModelTextArg("macro", "", "Macro:M1;;x|y");
  macro.setDisplayName("The <b>macro</b>");
  args.push_back(macro);
  args.push_back(argModelTextArg("route", "", "Route:R1"));
  args.push_back(argModelTextArg("lower", "", "choices:a;;b"));
  KxQArgModel model(0, 0, -1, args);
  auto cell = [&](int row, int column) { return model.index(row, column); };

  EXPECT_EQ(QStringLiteral("1.5"), cell(0, 4).data().toString());
  EXPECT_EQ(3, cell(0, 4).data(KxQArgModel::PRECISION_ROLE).toInt());
  EXPECT_EQ(QStringLiteral("10"), cell(0, 7).data().toString());
  EXPECT_EQ(QString(), cell(0, 6).data().toString()); // "-inf" is shown empty
  EXPECT_FALSE(cell(0, 6).data(Qt::EditRole).isValid());
  EXPECT_EQ(QStringLiteral("True"), cell(1, 4).data().toString());
  EXPECT_EQ(QString(), cell(2, 4).data().toString());
  EXPECT_EQ(INT_MIN, cell(3, 6).data(Qt::EditRole).toInt());
  EXPECT_EQ(QStringLiteral("speed = 1.5"),
            cell(0, 1).data(KxQArgModel::NAME_VALUE_ROLE).toString());

  // Default: stored through column 5, shown as a fixed-point number.
  EXPECT_FALSE(cell(0, 5).data().isValid());
  EXPECT_TRUE(model.setData(cell(0, 5), 2));
  EXPECT_EQ(QStringLiteral("2.0"), cell(0, 5).data().toString());
  EXPECT_EQ(QStringLiteral("1.5"), cell(0, 4).data().toString());

  struct Kind
  {
    int row, column, kind, special;
  };
  const Kind kinds[] = {{0, 4, KxQArgModel::EDITOR_DOUBLE, 0},
                        {1, 4, KxQArgModel::EDITOR_BOOL_LIST, 0},
                        {1, 8, KxQArgModel::EDITOR_DESCRIPTION, 0},
                        {2, 4, KxQArgModel::EDITOR_CHECK_BOX, 0},
                        {3, 4, KxQArgModel::EDITOR_INT, 0},
                        {4, 8, KxQArgModel::EDITOR_SEPARATOR, 0},
                        {5, 4, KxQArgModel::EDITOR_TASK_LIST, KxQArgModel::MACRO},
                        {6, 4, KxQArgModel::EDITOR_TASK_LIST, KxQArgModel::ROUTE},
                        {7, 4, KxQArgModel::EDITOR_TEXT, 0}};
  for (const Kind &k : kinds)
  {
    EXPECT_EQ(k.kind, cell(k.row, k.column).data(KxQArgModel::EDITOR_KIND_ROLE).toInt()) << k.row;
    EXPECT_EQ(k.special, cell(k.row, 4).data(KxQArgModel::SPECIAL_ARG_TYPE_ROLE).toInt()) << k.row;
  }
  EXPECT_EQ(QStringList({QStringLiteral("M1"), QStringLiteral("x")}),
            cell(5, 4).data(KxQArgModel::MACRO_PARAMS_ROLE).toStringList());

  // Separators are inert; the value column is the only editable one.
  EXPECT_EQ(Qt::NoItemFlags, model.flags(cell(4, 4)));
  EXPECT_EQ(QSize(13, 13), cell(4, 2).data(Qt::SizeHintRole).toSize());
  EXPECT_FALSE(cell(4, 0).data(Qt::DecorationRole).isValid());
  EXPECT_TRUE(model.flags(cell(0, 4)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.flags(cell(0, 1)) & Qt::ItemIsEditable);

  // A display name in the rich-text tool tip is shown, not interpreted.
  const QString tip = cell(5, 0).data(Qt::ToolTipRole).toString();
  EXPECT_TRUE(tip.contains(QStringLiteral("The &lt;b&gt;macro&lt;/b&gt;"))) << tip.toStdString();

  EXPECT_EQ(QStringLiteral("Value"), model.headerData(4, Qt::Horizontal).toString());
  EXPECT_EQ(QString(QLatin1String("")), model.headerData(3, Qt::Horizontal).toString());
  EXPECT_FALSE(model.headerData(1, Qt::Horizontal).isValid());
  EXPECT_FALSE(model.setHeaderData(1, Qt::Horizontal, QStringLiteral("x")));
  EXPECT_TRUE(model.setHeaderData(0, Qt::Horizontal, QStringLiteral("Name")));
  EXPECT_EQ(QStringLiteral("Name"), model.headerData(0, Qt::Horizontal).toString());
}

TEST(KxQArgModel, SummaryAlignmentAndPaths)
{
  std::list<KxConfigArg> args;
  args.push_back(argModelTextArg("goal", "goal2"));
  args.push_back(argModelTextArg("possibility 1", ""));
  args.push_back(argModelTextArg("possibility 2", ""));
  args.push_back(intArg("count", 3));
  KxQArgModel model(0, 0, -1, args);
  EXPECT_EQ(QStringLiteral("(goal2, ...., 3)"),
            model.data(QModelIndex(), KxQArgModel::SUMMARY_ROLE).toString());
  EXPECT_EQ(QStringLiteral("\"goal2\" \"\" \"\" \"3\" "),
            model.data(QModelIndex(), KxQArgModel::QUOTED_VALUES_ROLE).toString());
  EXPECT_EQ(QString(QLatin1String("")),
            KxQArgModel(0, 0, -1).data(QModelIndex(), KxQArgModel::SUMMARY_ROLE).toString());

  // The value column's record grows to nines above the largest value, in
  // 64 bits and capped, and the delegate measures again.
  const QModelIndex value = model.index(3, 4);
  auto record = [&]
  {
    return value.data(KxQArgModel::NUMERIC_ALIGNMENT_ROLE)
        .value<KxQArgModel::NumericAlignmentType>();
  };
  EXPECT_EQ(999999, record().maxValue);
  KxQArgModel::NumericAlignmentType measured = record();
  measured.width = 40;
  EXPECT_TRUE(
      model.setData(value, QVariant::fromValue(measured), KxQArgModel::NUMERIC_ALIGNMENT_ROLE));
  EXPECT_EQ(40, record().width);
  EXPECT_TRUE(model.setData(value, 1234567));
  EXPECT_EQ(9999999, record().maxValue);
  EXPECT_EQ(-1, record().width);
  EXPECT_TRUE(model.setData(value, INT_MAX));
  EXPECT_EQ(INT_MAX, record().maxValue);

  std::list<KxConfigArg> tree;
  KxConfigArg motion = list("Motion");
  KxConfigArg drive = list("Drive");
  drive.addArg(intArg("Speed", 12));
  motion.addArg(drive);
  tree.push_back(motion);
  KxQArgModel paths(0, 0, -1, tree);
  const QModelIndex speed =
      paths.findIndexByPath(QStringLiteral("Speed"), QStringLiteral("Motion|Drive"));
  EXPECT_EQ(12, speed.data().toInt());
  EXPECT_EQ(4, speed.column());
  EXPECT_EQ(QStringLiteral("Motion|Drive"), speed.data(KxQArgModel::PARENT_PATH_ROLE).toString());
  EXPECT_FALSE(
      paths.findIndexByPath(QStringLiteral("Speed"), QStringLiteral("Motion|Nope")).isValid());
  KxConfigArg *found =
      paths.findArg({QStringLiteral("Motion"), QStringLiteral("drive"), QStringLiteral("SPEED")});
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(12, found->getInt());
}

TEST(KxQArgModel, SetDataRoles)
{
  std::list<KxConfigArg> args;
  args.push_back(intArg("a", 1));
  KxQArgModel model(0, 0, -1, args);
  QSignalSpy changed(&model, SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)));
  const QModelIndex value = model.index(0, 4);
  EXPECT_FALSE(model.setData(value, 1)); // unchanged
  EXPECT_EQ(0, changed.count());
  EXPECT_FALSE(model.setData(value, QStringLiteral("x"))); // not a number
  EXPECT_FALSE(value.data(KxQArgModel::MODIFIED_ROLE).toBool());
  EXPECT_EQ(0, changed.count());
  EXPECT_TRUE(model.setData(value, 2));
  EXPECT_TRUE(value.data(KxQArgModel::MODIFIED_ROLE).toBool());
  EXPECT_TRUE(model.setData(value, false, KxQArgModel::MODIFIED_ROLE));
  EXPECT_FALSE(model.setData(value, false, KxQArgModel::MODIFIED_ROLE));
  changed.clear();
  // The editable flag is stored, refreshes every row and answers false.
  EXPECT_FALSE(model.setData(QModelIndex(), false, KxQArgModel::EDITABLE_ROLE));
  EXPECT_EQ(1, changed.count());
  EXPECT_FALSE(model.flags(value) & Qt::ItemIsEditable);
  EXPECT_EQ(QColor(0, 0, 0, 128), value.data(Qt::ForegroundRole).value<QColor>());
  EXPECT_TRUE(model.setData(QModelIndex(), 7, KxQArgModel::OWNER_ROBOT_ID_ROLE));
  EXPECT_EQ(7, model.data(QModelIndex(), KxQArgModel::OWNER_ROBOT_ID_ROLE).toInt());
  EXPECT_TRUE(model.setData(value, QStringLiteral("note"), KxQArgModel::USER_TEXT_ROLE));
  EXPECT_EQ(QStringLiteral("note"), value.data(KxQArgModel::USER_TEXT_ROLE).toString());
  QSignalSpy selected(&model, SIGNAL(searchResultsSelectedChanged(QModelIndex, QString)));
  EXPECT_FALSE(model.setData(value, QStringLiteral("abc"), KxQArgModel::SEARCH_SELECTED_ROLE));
  EXPECT_TRUE(
      model.setData(value, QStringLiteral("def"), KxQArgModel::SEARCH_RESULT_SELECTED_ROLE));
  ASSERT_EQ(2, selected.count());
  EXPECT_FALSE(selected.at(0).at(0).toModelIndex().isValid());

  // Copies keep template mode and defaults flag; editable starts again.
  EXPECT_TRUE(model.setData(QModelIndex(), true, KxQArgModel::TEMPLATE_MODE_ROLE));
  std::unique_ptr<KxQArgModel> copy(model.clone());
  EXPECT_TRUE(copy->data(QModelIndex(), KxQArgModel::TEMPLATE_MODE_ROLE).toBool());
  EXPECT_TRUE(copy->data(QModelIndex(), KxQArgModel::EDITABLE_ROLE).toBool());
  EXPECT_TRUE(copy->isEqual(model, true));
  // Template mode: a placeholder is kept as text, the number stays.
  const QModelIndex copyValue = copy->index(0, 4);
  EXPECT_TRUE(copy->setData(copyValue, QStringLiteral("$2")));
  EXPECT_EQ(QStringLiteral("$2"), copyValue.data().toString());
  EXPECT_EQ(2, copy->args().front().getInt());
  EXPECT_TRUE(copy->isEqual(model, false));
}

TEST(KxQArgModel, RowOperationsRefuseBadArguments)
{
  MessageCapture capture(true);
  std::list<KxConfigArg> args;
  for (const char *name : {"a", "b", "c", "d"})
    args.push_back(intArg(name, 1));
  KxQArgModel model(0, 0, -1, args);
  EXPECT_FALSE(model.removeRows(2, 3));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT")));
  EXPECT_TRUE(model.removeRows(1, 3));
  EXPECT_EQ(1, model.rowCount());
  // Under a parameter that is no list nothing is added.
  KxConfigArg child = intArg("child", 2);
  EXPECT_FALSE(model.addRow(&child, model.index(0, 0)));
  EXPECT_EQ(0, model.rowCount(model.index(0, 0)));
  // At the top level a duplicate name is a second row.
  KxConfigArg again = intArg("a", 3);
  EXPECT_TRUE(model.addRow(&again, QModelIndex()));
  EXPECT_EQ(2, model.rowCount());
  EXPECT_EQ(0, model.setSpecialArgValues(KxQArgModel::MAP_ITEM, {QStringLiteral("x")},
                                         {QStringLiteral("y"), QStringLiteral("z")}));
}

TEST(KxQArgModel, CopiesArgumentsIntoValues)
{
  std::list<KxConfigArg> args;
  args.push_back(intArg("n", 1, 0, 10));
  args.push_back(argModelTextArg("t", "old"));
  args.push_back(intArg("m", 5));
  KxQArgModel model(0, 0, -1, args);
  KxArgumentBuilder builder(512, '\0', false, true);
  builder.addPlain("4 \"new text\" None extra");
  EXPECT_TRUE(model.copyArgsToValues(&builder));
  EXPECT_EQ(4, model.index(0, 4).data().toInt());
  EXPECT_EQ(QStringLiteral("new text"), model.index(1, 4).data().toString());
  EXPECT_EQ(5, model.index(2, 4).data().toInt());
  KxArgumentBuilder bad;
  bad.addPlain("42");
  EXPECT_FALSE(model.copyArgsToValues(&bad)); // out of bounds
  EXPECT_EQ(4, model.index(0, 4).data().toInt());
}

TEST(KxQArgModel, ListenersAreCountedPerRowAndModel)
{
  std::list<KxConfigArg> args;
  args.push_back(intArg("a", 1));
  KxQArgModel model(0, 0, -1, args);
  QObject first, second;
  QSignalSpy spy(&model, SIGNAL(listenersChanged(QModelIndex)));
  const QModelIndex row = model.index(0, 4);
  model.addListener(&first, row);
  model.addListener(&first, row);
  EXPECT_EQ(1, spy.count());
  EXPECT_TRUE(row.data(KxQArgModel::HAS_LISTENERS_ROLE).toBool());
  model.removeListener(&first, row);
  EXPECT_EQ(2, spy.count());
  EXPECT_FALSE(row.data(KxQArgModel::HAS_LISTENERS_ROLE).toBool());
  model.addListener(&first, QModelIndex());
  model.addListener(&second, QModelIndex());
  EXPECT_EQ(3, spy.count());
  EXPECT_TRUE(row.data(KxQArgModel::HAS_LISTENERS_ROLE).toBool());
}

// ---------------------------------------------------------------------------
// Conversions

TEST(KxQConfigArg, ConvertsValuesFromVariants)
{
  struct Case
  {
    const char *what;
    KxConfigArg arg;
    QVariant value;
    bool templateMode;
    bool result;
    QString after;
  };
  const Case cases[] = {
      {"int", intArg("i", 1, 0, 10), 7, false, true, QStringLiteral("7")},
      {"int from text", intArg("i", 1, 0, 10), QStringLiteral("8"), false, true,
       QStringLiteral("8")},
      {"int out of bounds", intArg("i", 1, 0, 10), 11, false, false, QStringLiteral("1")},
      {"int not a number", intArg("i", 1), QStringLiteral("x"), false, false, QStringLiteral("1")},
      {"int placeholder", intArg("i", 1), QStringLiteral("$3"), true, true, QStringLiteral("1")},
      {"int text in template", intArg("i", 1), QStringLiteral("x"), true, true,
       QStringLiteral("1")},
      {"double out of bounds", KxConfigArg("d", 1.0, "", 0.0, 2.0), 2.5, false, false,
       QStringLiteral("1")},
      {"llong", KxConfigArg("l", 1LL, ""), QStringLiteral("9000000000"), false, true,
       QStringLiteral("9000000000")},
      {"llong not a number", KxConfigArg("l", 1LL, ""), QStringLiteral("x"), false, false,
       QStringLiteral("1")},
      {"bool true", KxConfigArg("b", false, ""), QStringLiteral("tRuE"), false, true,
       QStringLiteral("true")},
      {"bool one", KxConfigArg("b", false, ""), QStringLiteral("1"), false, true,
       QStringLiteral("true")},
      {"bool zero", KxConfigArg("b", true, ""), QStringLiteral("0"), false, true,
       QStringLiteral("false")},
      {"bool other text", KxConfigArg("b", true, ""), QStringLiteral("yes"), false, false,
       QStringLiteral("true")},
      {"bool variant", KxConfigArg("b", false, ""), true, false, true, QStringLiteral("true")},
      {"text", argModelTextArg("t", "a"), QStringLiteral("b"), false, true, QStringLiteral("b")},
      {"list", list("L"), 1, false, false, QStringLiteral("None")},
  };
  for (const Case &c : cases)
  {
    KxConfigArg arg(c.arg);
    EXPECT_EQ(c.result, KxQConfigArg::setValueFromVariant(&arg, c.value, c.templateMode)) << c.what;
    EXPECT_EQ(c.after, QString::fromUtf8(arg.toString().c_str())) << c.what;
  }

  KxConfigArg placeholder = intArg("i", 1);
  KxQConfigArg::setValueFromVariant(&placeholder, QStringLiteral("$3"), true);
  KxQConfigArgUserData *userData = KxQConfigArg::getUserData(&placeholder);
  ASSERT_NE(nullptr, userData);
  EXPECT_EQ(KxQConfigArg::PLACEHOLDER_COMPLETE, userData->getTextKind());
  // A lone digit may be the start of one; a number afterwards clears the kind.
  EXPECT_TRUE(KxQConfigArg::setValueFromVariant(&placeholder, QStringLiteral("4"), true));
  EXPECT_EQ(KxQConfigArg::PLACEHOLDER_PARTIAL, userData->getTextKind());
  EXPECT_TRUE(KxQConfigArg::setValueFromVariant(&placeholder, QStringLiteral("42"), true));
  EXPECT_EQ(KxQConfigArg::PLACEHOLDER_NONE, userData->getTextKind());
  EXPECT_EQ(42, placeholder.getInt());
}

TEST(KxQConfigArg, NamesPlaceholdersAndHints)
{
  EXPECT_EQ(QStringLiteral("Text"), KxQConfigArg::typeToString(3, true, false));
  EXPECT_EQ(QStringLiteral("an Integer"), KxQConfigArg::typeToString(1, true, false));
  EXPECT_EQ(QStringLiteral("Unknown"), KxQConfigArg::typeToString(13, false, false));
  EXPECT_EQ(QStringLiteral("Unknown"), KxQConfigArg::typeToString(-1, true, false));
  EXPECT_EQ(1, KxQConfigArg::typeFromString(QStringLiteral("iNTEGER"), false));
  EXPECT_EQ(0, KxQConfigArg::typeFromString(QStringLiteral("an Integer"), false));
  const struct
  {
    const char *text;
    int kind;
    int number;
  } placeholders[] = {{"$", 1, -1},  {"7", 1, -1},  {"$4", 2, 4}, {"$12", 0, -1},
                      {"$a", 0, -1}, {"12", 0, -1}, {"", 0, -1}};
  for (const auto &p : placeholders)
  {
    const QString text = QString::fromLatin1(p.text);
    EXPECT_EQ(p.kind, KxQConfigArg::placeholderKind(text)) << p.text;
    EXPECT_EQ(p.number, KxQConfigArg::paramPlaceholderNumber(text)) << p.text;
    EXPECT_EQ(p.kind == 2, KxQConfigArg::isParamPlaceholder(text)) << p.text;
  }
  EXPECT_EQ(QStringLiteral("Goal"),
            KxQConfigArg::childObjectTypeFromHint(QStringLiteral("ChildObject:Goal")));
  EXPECT_TRUE(KxQConfigArg::childObjectTypeFromHint(QStringLiteral("ChildObject:")).isNull());
  EXPECT_EQ(QStringList({QStringLiteral("a"), QStringLiteral("b")}),
            KxQConfigArg::macroParamsFromHint(QStringLiteral("Macro:a;;b|c")));
  EXPECT_TRUE(KxQConfigArg::macroParamsFromHint(QStringLiteral("Macro:")).isEmpty());
  EXPECT_TRUE(KxQConfigArg::macroParamsFromHint(QStringLiteral("Route:|x")).isEmpty());
}

TEST(KxQConfigArgUserData, CopiesShareTheReferenceObject)
{
  QPointer<QObject> ref = new QObject();
  auto *original = new KxQConfigArgUserData();
  original->setDefaultValue(3);
  original->setText(QStringLiteral("$1"), 2);
  original->setUserText(QStringLiteral("flags"));
  original->setRefObject(ref);
  QObject listener;
  original->addListener(&listener);
  std::unique_ptr<KxQConfigArgUserData> copy(
      static_cast<KxQConfigArgUserData *>(original->clone()));
  EXPECT_EQ(3, copy->getDefaultValue().toInt());
  EXPECT_EQ(QStringLiteral("$1"), copy->getText());
  EXPECT_EQ(2, copy->getTextKind());
  EXPECT_EQ(QStringLiteral("flags"), copy->getUserText());
  EXPECT_FALSE(copy->hasListeners());
  EXPECT_TRUE(copy->matchedStringData().isEmpty());
  EXPECT_EQ(ref.data(), copy->refObject());
  // The object lives while one holder is left.
  delete original;
  kxqtest::flushEvents();
  EXPECT_FALSE(ref.isNull());
  copy.reset();
  kxqtest::flushEvents();
  EXPECT_TRUE(ref.isNull());
}

// ---------------------------------------------------------------------------
// Display conditions

TEST(KxQArgModel, EvaluatesDisplayConditions)
{
  struct Case
  {
    KxConfigArg watched;
    const char *hint;
    bool visible;
  };
  const Case cases[] = {
      {intArg("mode", 5), "Visible:mode>4", true},
      {intArg("mode", 5), "Visible:mode>5", false},
      {intArg("mode", 5), "Visible:mode!=5", false},
      {intArg("mode", 5), "Visible:mode=5", true},
      {intArg("mode", 5), "Visible:mode>=3", true}, // "=3" does not convert: holds
      {KxConfigArg("mode", 2.0, ""), "Visible:mode>2", true},
      {KxConfigArg("mode", 2.0, ""), "Visible:mode=2.000000001", true},
      {KxConfigArg("mode", 2.0, ""), "Visible:mode!=2.5", true},
      {KxConfigArg("mode", 7LL, ""), "Visible:mode=8", false},
      {argModelTextArg("mode", "Auto"), "Visible:mode=auto", true},
      {argModelTextArg("mode", "Auto"), "Visible:mode!=auto", false},
      {argModelTextArg("mode", "Auto"), "Visible:mode>zzz", true},
      {KxConfigArg("mode", true, ""), "Visible:mode=false", false},
      {KxConfigArg("mode", true, ""), "Visible:mode!=0", true},
      {intArg("mode", 5), "Visible:FALSE", false},
      {intArg("mode", 5), "Visible:other=1", true},  // no such sibling
      {intArg("mode", 5), "Visible:mode", true},     // no operator
      {intArg("mode", 5), "Visible:=5", true},       // no name
      {intArg("mode", 5), "Visible:mode=5=5", true}, // two operators
      {intArg("mode", 5), "Choices:a;;b&&Editable:mode=1", true},
  };
  MessageCapture capture(true);
  for (const Case &c : cases)
  {
    std::list<KxConfigArg> args;
    args.push_back(c.watched);
    args.push_back(argModelTextArg("watcher", "", c.hint));
    KxQArgModel model(0, 0, -1, args);
    EXPECT_EQ(c.visible, model.index(1, 4).data(KxQArgModel::VISIBLE_ROLE).toBool()) << c.hint;
  }

  // Editability, the value hint and a refresh when the watched row changes.
  std::list<KxConfigArg> args;
  args.push_back(intArg("mode", 1));
  args.push_back(argModelTextArg("speed", "", "Visible:mode=1&&Choices:a;;b&&Editable:mode=1"));
  args.push_back(argModelTextArg("fixed", "", "Editable:FALSE"));
  KxQArgModel model(0, 0, -1, args);
  const QModelIndex speed = model.index(1, 4);
  EXPECT_EQ(KxQArgModel::EDITOR_CHOICES_LIST, speed.data(KxQArgModel::EDITOR_KIND_ROLE).toInt());
  EXPECT_TRUE(model.flags(speed) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.flags(model.index(2, 4)) & Qt::ItemIsEditable);
  QSignalSpy changed(&model, SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)));
  EXPECT_TRUE(model.setData(model.index(0, 4), 2));
  ASSERT_EQ(2, changed.count());
  EXPECT_EQ(speed, changed.at(1).at(0).toModelIndex());
  EXPECT_FALSE(speed.data(KxQArgModel::VISIBLE_ROLE).toBool());
  EXPECT_FALSE(model.flags(speed) & Qt::ItemIsEditable);
  model.setData(QModelIndex(), false, KxQArgModel::EDITABLE_ROLE);
  EXPECT_FALSE(model.index(0, 4).data(KxQArgModel::VALUE_EDITABLE_ROLE).toBool());
}

TEST(KxQArgModel, WatcherOutlivesItsWatchedRow)
{
  std::list<KxConfigArg> args;
  KxConfigArg section = list("S");
  section.addArg(intArg("mode", 1));
  section.addArg(intArg("speed", 2, INT_MIN, INT_MAX, "Visible:mode=1"));
  args.push_back(section);
  KxQArgModel model(0, 0, -1, args);
  const QModelIndex parent = model.index(0, 0);
  EXPECT_TRUE(model.index(1, 4, parent).data(KxQArgModel::VISIBLE_ROLE).toBool());
  // The watched row goes; the watcher is edited and asked again.
  EXPECT_TRUE(model.removeRow(0, parent));
  const QModelIndex speed = model.index(0, 4, parent);
  EXPECT_TRUE(model.setData(speed, 5));
  EXPECT_TRUE(speed.data(KxQArgModel::VISIBLE_ROLE).toBool());
  // And the other way round: the watcher goes, the watched row is edited.
  KxConfigArg mode = intArg("mode", 1);
  model.addRow(&mode, parent);
  EXPECT_TRUE(model.index(0, 4, parent).data(KxQArgModel::VISIBLE_ROLE).toBool());
  EXPECT_TRUE(model.removeRow(0, parent));
  EXPECT_TRUE(model.setData(model.index(0, 4, parent), 3));
  // Copies of the model evaluate on their own.
  std::unique_ptr<KxQArgModel> copy(model.clone());
  EXPECT_TRUE(copy->index(0, 4, copy->index(0, 0)).data(KxQArgModel::VISIBLE_ROLE).toBool());
}

// ---------------------------------------------------------------------------
// Search

namespace
{
/// Category "Robot", section "Motion" (Speed 5 default 5, Accel 2 default 3,
/// Factory secret, hidden Turn), section "Display" (Brightness 50).
std::list<KxConfigArg> searchConfig()
{
  KxConfigArg robot = list("Robot");
  KxConfigArg motion = list("Motion");
  motion.addArg(intArg("Speed", 5));
  KxConfigArg accel = intArg("Accel", 2);
  accel.setDisplayName("Acceleration");
  motion.addArg(accel);
  motion.addArg(intArg("Secret", 1, INT_MIN, INT_MAX, nullptr, 4));
  motion.addArg(intArg("Turn", 1, INT_MIN, INT_MAX, "Visible:false"));
  KxConfigArg display = list("Display");
  display.addArg(intArg("Brightness", 50));
  robot.addArg(motion);
  robot.addArg(display);
  std::list<KxConfigArg> result;
  result.push_back(robot);
  return result;
}

QStringList indexNames(const QModelIndexList &list)
{
  QStringList result;
  for (const QModelIndex &index : list)
  {
    const QString name = index.sibling(index.row(), 1).data().toString();
    if (!result.contains(name))
      result.append(name);
  }
  result.sort();
  return result;
}
} // namespace

TEST(KxQArgModel, SearchesByFlags)
{
  KxQArgModel model(0, 0, -1, searchConfig());
  const QModelIndex motion = model.index(0, 0, model.index(0, 0));
  model.setData(model.index(0, 5, motion), 5);
  model.setData(model.index(1, 5, motion), 3);
  const int proxy = KxQArgModel::SEARCH_FROM_RESULTS_PROXY;
  struct Case
  {
    const char *text;
    int flags;
    QStringList found;
  };
  const QStringList motionRows = {QStringLiteral("Accel"), QStringLiteral("Motion"),
                                  QStringLiteral("Robot"), QStringLiteral("Speed")};
  const Case cases[] = {
      {"speed", KxQArgModel::SEARCH_DISPLAY_NAME | proxy, {"Motion", "Robot", "Speed"}},
      {"accel", KxQArgModel::SEARCH_DISPLAY_NAME | proxy, {"Accel", "Motion", "Robot"}},
      {"an int", KxQArgModel::SEARCH_DESCRIPTION | proxy,
       motionRows + QStringList{"Brightness", "Display"}},
      {"50", KxQArgModel::SEARCH_VALUE | proxy, {"Brightness", "Display", "Robot"}},
      {"secret", KxQArgModel::SEARCH_DISPLAY_NAME | proxy, {}},
      {"secret",
       KxQArgModel::SEARCH_DISPLAY_NAME | KxQArgModel::SEARCH_EXPERT | proxy,
       {"Motion", "Robot", "Secret"}},
      {"turn", KxQArgModel::SEARCH_DISPLAY_NAME | KxQArgModel::SEARCH_EXPERT | proxy, {}},
      {"x", KxQArgModel::SEARCH_NON_DEFAULT, {"Accel", "Motion", "Robot"}},
      {"an int",
       KxQArgModel::SEARCH_DESCRIPTION | KxQArgModel::SEARCH_ONLY_NON_DEFAULT | proxy,
       {"Accel", "Motion", "Robot"}},
      {"motion", KxQArgModel::SEARCH_SECTION_NAMES | proxy, motionRows},
      {"motion", KxQArgModel::SEARCH_DISPLAY_NAME | proxy, {}},
      {"motion", KxQArgModel::SEARCH_DISPLAY_NAME, {"Motion", "Robot"}},
  };
  for (const Case &c : cases)
  {
    const QModelIndexList found =
        model.findMatchesFrom(model.index(0, 0), QString::fromLatin1(c.text), c.flags);
    QStringList expected = c.found;
    expected.sort();
    EXPECT_EQ(expected, indexNames(found)) << c.text << " " << std::hex << c.flags;
  }

  // From row 1 of the section the first row is not looked at.
  const QModelIndexList fromSecond = model.findMatchesFrom(
      model.index(1, 0, motion), QStringLiteral("e"), KxQArgModel::SEARCH_DISPLAY_NAME | proxy);
  EXPECT_FALSE(indexNames(fromSecond).contains(QStringLiteral("Speed")));
  EXPECT_TRUE(indexNames(fromSecond).contains(QStringLiteral("Accel")));
}

TEST(KxQArgModel, RecordsEveryHitOnce)
{
  std::list<KxConfigArg> args;
  args.push_back(argModelTextArg("t", "abcab"));
  KxQArgModel model(0, 0, -1, args);
  const int flags = KxQArgModel::SEARCH_VALUE | KxQArgModel::SEARCH_FROM_RESULTS_PROXY;
  for (int round = 0; round < 2; ++round)
  {
    const QModelIndexList found =
        model.findMatchesFrom(model.index(0, 0), QStringLiteral("AB"), flags);
    EXPECT_EQ(1, found.size());
    const auto hits = model.index(0, 4)
                          .data(KxQArgModel::MATCHED_STRINGS_ROLE)
                          .value<KxQArgModelInterface::KxQMatchedStringCollection>();
    ASSERT_EQ(2, hits.size());
    EXPECT_EQ(0, hits.at(0)->myOffset);
    EXPECT_EQ(3, hits.at(1)->myOffset);
    EXPECT_EQ(2, hits.at(1)->myLength);
  }
  KxQArgFindMatchedStringDataVisitor collect;
  model.visit(&collect);
  EXPECT_EQ(1, collect.getMatchedArgCount());
  EXPECT_EQ(2, collect.getMatchedStringDataList().size());
  KxQArgDeleteMatchedStringDataVisitor remove;
  model.visit(&remove);
  KxQArgFindMatchedStringDataVisitor again;
  model.visit(&again);
  EXPECT_EQ(0, again.getMatchedArgCount());
}

// ---------------------------------------------------------------------------
// Visitors

namespace
{
/// Visits rows, refusing the one named stop, and records the calls.
class RecordingVisitor : public KxQArgModelAbstractVisitor
{
public:
  bool isModelChanged() override { return false; }
  bool visitArgData(const QModelIndex &index) override
  {
    const QString name = index.sibling(index.row(), 1).data().toString();
    calls.append(QStringLiteral("visit ") + name);
    return name != QStringLiteral("stop");
  }
  void afterVisit(const QModelIndex &index) override
  {
    calls.append(QStringLiteral("after ") + index.sibling(index.row(), 1).data().toString());
  }
  QStringList calls;
};
} // namespace

TEST(KxQArgModel, WalksAndVisitors)
{
  std::list<KxConfigArg> args;
  KxConfigArg outer = list("outer");
  KxConfigArg inner = list("inner");
  inner.addArg(intArg("stop", 1));
  inner.addArg(intArg("never", 1));
  outer.addArg(inner);
  args.push_back(outer);
  args.push_back(intArg("later", 1));
  KxQArgModel model(0, 0, -1, args);
  RecordingVisitor recorder;
  EXPECT_FALSE(model.visit(&recorder));
  EXPECT_EQ(QStringList({"visit outer", "visit inner", "visit stop", "after stop", "after inner",
                         "after outer"}),
            recorder.calls);

  std::list<KxConfigArg> flat;
  flat.push_back(intArg("Speed", 1, INT_MIN, INT_MAX, nullptr, 3));
  flat.push_back(intArg("speed", 2, INT_MIN, INT_MAX, nullptr, 0));
  flat.push_back(argModelTextArg("Speed2", "Dock1", "MapItem:Dock"));
  flat.push_back(argModelTextArg("Other", "Dock10", "MapItem:Dock"));
  KxQArgModel model2(0, 0, -1, flat);
  KxQArgFindParamNameVisitor byName(QStringLiteral("speed"));
  model2.visit(&byName);
  ASSERT_NE(nullptr, byName.getFoundArg());
  EXPECT_EQ(2, byName.getFoundArg()->getInt());
  KxQArgFindParamNameVisitor typed(QStringLiteral("Speed"));
  typed.setTypeFilter(KxConfigArg::STRING);
  model2.visit(&typed);
  EXPECT_EQ(nullptr, typed.getFoundArg());

  KxQArgParamPriorityInRangeVisitor expert(3, 5);
  model2.visit(&expert);
  EXPECT_TRUE(expert.isFound());
  KxQArgParamPriorityInRangeVisitor factory(4, 5);
  model2.visit(&factory);
  EXPECT_FALSE(factory.isFound());

  KxQArgChangeParamRefValuesVisitor rename(QStringLiteral("Dock1"), QString(),
                                           KxQArgModel::MAP_ITEM);
  model2.visit(&rename);
  EXPECT_EQ(QString(), model2.index(2, 4).data().toString());
  EXPECT_EQ(QStringLiteral("Dock10"), model2.index(3, 4).data().toString());

  KxQArgResetModifiedVisitor reset;
  QSignalSpy changed(&model2, SIGNAL(dataChanged(QModelIndex, QModelIndex, QVector<int>)));
  model2.visit(&reset);
  EXPECT_TRUE(reset.isModelChanged());
  EXPECT_EQ(1, changed.count());
  KxQArgResetModifiedVisitor nothing;
  model2.visit(&nothing);
  EXPECT_FALSE(nothing.isModelChanged());
  EXPECT_EQ(1, changed.count());

  std::unique_ptr<KxQArgModel> copy(model2.clone());
  copy->setData(copy->index(1, 4), 9);
  KxQArgModelCopyValueVisitor copyBack(copy.get());
  model2.visit(&copyBack);
  EXPECT_EQ(9, model2.index(1, 4).data().toInt());
}

// ---------------------------------------------------------------------------
// Display texts

TEST(KxQArgDisplay, TextsBothWays)
{
  KxQArgDisplay *display = KxQArgDisplay::getIt();
  EXPECT_EQ(display, KxQArgDisplay::getIt());
  EXPECT_EQ(1, display->typeFromText(QStringLiteral("Integer")));
  EXPECT_EQ(0, display->typeFromText(QStringLiteral("integer")));
  EXPECT_EQ(0, display->typeFromText(QString()));
  EXPECT_EQ(3, display->priorityFromText(QStringLiteral("Expert")));
  EXPECT_EQ(5, display->priorityFromText(QStringLiteral("nope")));
  EXPECT_EQ(5, display->priorityFromText(QString()));
  EXPECT_EQ(QString(QLatin1String("")), display->typeText(5));
  EXPECT_EQ(QString(QLatin1String("")), display->priorityText(-1));
  EXPECT_EQ(QStringLiteral("Factory"), display->priorityText(4));

  KxQTabWidget tabs;
  tabs.addTab(new QWidget(), QStringLiteral("one"));
  EXPECT_EQ(75, tabs.tabBar()->font().weight());
  tabs.setTabTextColor(0, Qt::red);
  EXPECT_EQ(QColor(Qt::red), tabs.tabBar()->tabTextColor(0));
}
