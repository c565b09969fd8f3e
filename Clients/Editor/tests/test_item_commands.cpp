// Edits through the undo proxies, the configuration commands and the
// marker they leave on a configuration window.
#include "test_commands_fixture.h"

#include "FWECommand/FWECmdConfig.h"
#include "FWECommand/FWECmdItemArgModel.h"
#include "FWECommand/FWETaskUndoProxyModel.h"
#include "FWECommand/FWEUndoProxyModel.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQRobot/KxQConfigData.h"
#include "KxQTaskModel/KxQTaskModel.h"

#include "config/KxConfig.h"
#include "base/KxPriority.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using cmdtest::MapDoc;

namespace
{
std::list<KxConfigArg> argList()
{
  std::list<KxConfigArg> args;
  args.push_back(KxConfigArg("x", 1, "a number"));
  args.push_back(KxConfigArg("t", "abc", "a text"));
  args.push_back(KxConfigArg("b", false, "a switch"));
  return args;
}

QModelIndex valueIndex(QAbstractItemModel &model, int row)
{
  return model.index(row, KxQArgModel::VALUE_COLUMN);
}
} // namespace

TEST(FWEUndoProxies, ParameterEditsBecomeCommandsThatMerge)
{
  FWEUndoStack stack(nullptr, nullptr);
  KxQArgModel model(0, 0, -1, argList());
  FWEUndoProxyModel proxy(&stack, nullptr);
  proxy.setSourceModel(&model);
  QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);

  // Values equal to the current ones push nothing (text ignoring case).
  EXPECT_TRUE(proxy.setData(valueIndex(proxy, 0), 1));
  EXPECT_TRUE(proxy.setData(valueIndex(proxy, 1), QStringLiteral("ABC")));
  EXPECT_EQ(0, stack.count());

  // 1 -> 2 -> 3: one entry from 1 to 3; undo restores 1 and the mark.
  const bool wasModified = model.index(0, 1).data(KxQArgModel::MODIFIED_ROLE).toBool();
  EXPECT_TRUE(proxy.setData(valueIndex(proxy, 0), 2));
  EXPECT_TRUE(proxy.setData(valueIndex(proxy, 0), 3));
  ASSERT_EQ(1, stack.count());
  EXPECT_EQ(QStringLiteral("change x from 1 to 3"), stack.undoText());
  EXPECT_EQ(QStringLiteral("3"), valueIndex(model, 0).data().toString());
  stack.undo();
  EXPECT_EQ(QStringLiteral("1"), valueIndex(model, 0).data().toString());
  EXPECT_EQ(wasModified, model.index(0, 1).data(KxQArgModel::MODIFIED_ROLE).toBool());
  stack.clear();

  // A word changed and changed back, and a switch flipped twice: no merge.
  EXPECT_TRUE(proxy.setData(valueIndex(proxy, 1), QStringLiteral("def")));
  EXPECT_TRUE(proxy.setData(valueIndex(proxy, 1), QStringLiteral("abc")));
  EXPECT_EQ(2, stack.count());
  stack.clear();
  EXPECT_TRUE(proxy.setData(valueIndex(proxy, 2), true));
  EXPECT_TRUE(proxy.setData(valueIndex(proxy, 2), false));
  EXPECT_EQ(2, stack.count());

  // The highlight lives in the proxy only.
  EXPECT_TRUE(
      proxy.setData(valueIndex(proxy, 0), QStringLiteral("hi"), FWEUndoProxyModel::HIGHLIGHT_ROLE));
  EXPECT_EQ(QStringLiteral("hi"), proxy.index(1, 0).data(FWEUndoProxyModel::HIGHLIGHT_ALL_ROLE));
  EXPECT_EQ(2, stack.count());
}

namespace
{
/// A map window whose configuration window is a second window: a rename
/// that touches the configuration marks that window.
class MarkingMapWindow : public FWEEditMapWindow
{
public:
  MarkingMapWindow(FWEEditWindow *configWindow)
      : FWEEditMapWindow(QStringLiteral("m.map"), nullptr, "m", true, QStringLiteral("Map")),
        myConfigWindow(configWindow)
  {
  }
  void markConfigWindowEdited(const QString &refObjectName,
                              KxQConfigData::ReferenceArgType refArgType,
                              const QString &description) override
  {
    Q_UNUSED(refObjectName);
    Q_UNUSED(refArgType);
    undoStack()->push(new FWECmdConfigUpdate(description, myConfigWindow));
  }

private:
  FWEEditWindow *myConfigWindow;
};
} // namespace

TEST(FWEUndoProxies, RouteRenameIsOneEntryWithItsConfigurationMarker)
{
  MapDoc doc;
  ASSERT_TRUE(doc.isRead);
  FWEEditMapWindow configWindow(QStringLiteral("robot.p"), nullptr, "c", true,
                                QStringLiteral("Config"));
  MarkingMapWindow window(&configWindow);
  window.setMapData(doc.map);
  FWEUndoStack *stack = window.undoStack();
  FWETaskUndoProxyModel proxy(stack, nullptr);
  proxy.setSourceModel(doc.map->taskModel());
  QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);

  KxQTaskModel *model = doc.map->taskModel();
  const QModelIndex route = model->findTask(QStringLiteral("Round trip"),
                                            model->indexForListType(KxQMapData::ROUTE_LIST), false);
  ASSERT_TRUE(route.isValid());
  const QModelIndex name = proxy.mapFromSource(model->index(route.row(), 1, route.parent()));
  const QString oldName = name.data(Qt::EditRole).toString();
  // The same text pushes nothing.
  EXPECT_TRUE(proxy.setData(name, oldName));
  EXPECT_EQ(0, stack->count());

  EXPECT_TRUE(proxy.setData(name, QStringLiteral("Long trip")));
  ASSERT_EQ(1, stack->count());
  EXPECT_EQ(2, stack->command(0)->childCount());
  EXPECT_EQ(QStringLiteral("Rename %1 to Long trip").arg(oldName), stack->undoText());
  EXPECT_EQ(1, configWindow.undoStack()->count());
  EXPECT_FALSE(configWindow.undoStack()->isClean());
  EXPECT_EQ(QStringLiteral("Long trip"), model->index(route.row(), 1, route.parent()).data());

  stack->undo();
  EXPECT_EQ(oldName, model->index(route.row(), 1, route.parent()).data().toString());
  EXPECT_TRUE(configWindow.undoStack()->isClean());
  stack->redo();
  EXPECT_FALSE(configWindow.undoStack()->isClean());
  EXPECT_EQ(1, configWindow.undoStack()->count());

  // Later changes in the configuration window: undoing the map change
  // leaves them and makes the marker obsolete.
  configWindow.undoStack()->push(new FWECmdMarkConfigModified(QStringLiteral("later")));
  stack->undo();
  EXPECT_EQ(2, configWindow.undoStack()->count());
  EXPECT_TRUE(configWindow.undoStack()->command(0)->isObsolete());
}

TEST(FWEUndoProxies, TwoMarkedChangesUndoAndRedoInStepWithTheConfigurationWindow)
{
  MapDoc doc;
  ASSERT_TRUE(doc.isRead);
  FWEEditMapWindow configWindow(QStringLiteral("robot.p"), nullptr, "c", true,
                                QStringLiteral("Config"));
  MarkingMapWindow window(&configWindow);
  window.setMapData(doc.map);
  FWEUndoStack *stack = window.undoStack();
  FWEUndoStack *configStack = configWindow.undoStack();
  FWETaskUndoProxyModel proxy(stack, nullptr);
  proxy.setSourceModel(doc.map->taskModel());
  KxQTaskModel *model = doc.map->taskModel();
  const QModelIndex route = model->findTask(QStringLiteral("Round trip"),
                                            model->indexForListType(KxQMapData::ROUTE_LIST), false);
  ASSERT_TRUE(route.isValid());
  const QPersistentModelIndex name =
      proxy.mapFromSource(model->index(route.row(), 1, route.parent()));
  ASSERT_TRUE(proxy.setData(name, QStringLiteral("Long trip")));
  ASSERT_TRUE(proxy.setData(name, QStringLiteral("Short trip")));
  ASSERT_EQ(2, configStack->count());

  // The later marker, undone, stays above the earlier one: both go back.
  stack->undo();
  stack->undo();
  EXPECT_TRUE(configStack->isClean());
  EXPECT_EQ(2, configStack->count());
  stack->redo();
  stack->redo();
  EXPECT_EQ(QStringLiteral("Short trip"), name.data().toString());
  EXPECT_EQ(2, configStack->count()) << "the markers are redone, not made again";
  EXPECT_EQ(2, configStack->qUndoStack()->index());
  stack->undo();
  stack->undo();
  EXPECT_TRUE(configStack->isClean());
}

namespace
{
class PlainConfigData : public KxQConfigData
{
public:
  PlainConfigData() : KxQConfigData(0) { myIsActionAvailable[ACTION_SAVE] = true; }
};

std::unique_ptr<KxConfig> coreConfig(int speed, double volts)
{
  std::unique_ptr<KxConfig> config(new KxConfig());
  config->addSection("Robot Operation", "Motion", "How the robot moves", "Motion Settings");
  config->addSection("Robot Physical", "Battery", "Battery limits");
  config->addParam(KxConfigArg("MaxSpeed", speed, "Top speed", 0, 2000), "Motion",
                   KxPriority::BASIC);
  config->addParam(KxConfigArg("LowVolts", volts, "Low battery"), "Battery", KxPriority::FACTORY);
  return config;
}

std::string dump(KxQConfigData *data, const fwtest::TempDir &dir)
{
  KxConfig config;
  data->copyToConfig(&config, false);
  const std::string path = dir.file("dump.p");
  if (!config.writeFile(path.c_str()))
    return std::string();
  return fwtest::readAll(path);
}
} // namespace

TEST(FWEConfigCommands, UndoOfALoadRestoresTheEarlierParameters)
{
  fwtest::TempDir dir;
  const std::string path = dir.file("other.p");
  ASSERT_TRUE(coreConfig(1500, 10.25)->writeFile(path.c_str()));
  PlainConfigData data;
  ASSERT_TRUE(data.copyFromConfig(coreConfig(750, 11.5).get(), true));
  kxqtest::flushEvents();
  const std::string before = dump(&data, dir);
  ASSERT_FALSE(before.empty());

  FWEUndoStack stack(nullptr, nullptr);
  QSignalSpy loaded(&data, SIGNAL(loadFromFileComplete(bool, QString)));
  stack.push(new FWECmdConfigLoad(&data, QString::fromStdString(path), 1, QStringList()));
  EXPECT_EQ(QStringLiteral("Load Config from other.p"), stack.undoText());
  ASSERT_TRUE(kxqtest::waitFor([&] { return loaded.count() == 1; }));
  kxqtest::flushEvents();
  const std::string after = dump(&data, dir);
  EXPECT_NE(before, after);
  for (int cycle = 0; cycle < 2; ++cycle)
  {
    stack.undo();
    kxqtest::flushEvents();
    EXPECT_EQ(before, dump(&data, dir));
    stack.redo();
    ASSERT_TRUE(kxqtest::waitFor([&] { return loaded.count() == 2 + cycle; }));
    kxqtest::flushEvents();
    EXPECT_EQ(after, dump(&data, dir));
  }
  // Undone at once, while the file is still being read.
  stack.undo();
  stack.redo();
  stack.undo();
  ASSERT_TRUE(kxqtest::waitFor([&] { return loaded.count() == 4; }));
  kxqtest::flushEvents();
  EXPECT_EQ(before, dump(&data, dir));
}
