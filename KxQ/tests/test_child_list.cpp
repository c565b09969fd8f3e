// Taking items out of a scene and objects out of a map data leaves both
// parent and child as setParent(nullptr) would, whatever else the parent
// holds and in whatever order they leave.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapLine.h"

#include <QPointer>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
/// Notes each child a parent is told it lost, and whether that child still
/// named the parent then.
class ChildRemovedWatch : public QObject
{
public:
  explicit ChildRemovedWatch(QObject *parent) : myParent(parent)
  {
    parent->installEventFilter(this);
  }
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (watched == myParent && event->type() == QEvent::ChildRemoved)
    {
      QObject *child = static_cast<QChildEvent *>(event)->child();
      removed.append(child);
      if (child->parent() != myParent)
        ++namedOther;
    }
    return false;
  }
  QObject *myParent;
  QList<QObject *> removed;
  int namedOther = 0;
};

QSet<QObject *> childSet(const QObject *parent)
{
  QSet<QObject *> set;
  for (QObject *child : parent->children())
    set.insert(child);
  return set;
}

/// The orders in which every third of twelve leaves.
const std::vector<std::vector<int>> &takeOrders()
{
  static const std::vector<std::vector<int>> orders = {
      {0, 3, 6, 9}, {9, 6, 3, 0}, {6, 0, 9, 3}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}};
  return orders;
}
} // namespace

TEST(KxQChildList, TakenItemsLeaveTheSceneAsSetParentWould)
{
  for (const std::vector<int> &order : takeOrders())
  {
    auto scene = std::make_unique<KxQMap>();
    ChildRemovedWatch watch(scene.get());
    QList<QPointer<KxQMapLine>> items;
    QSet<QObject *> expected;
    for (int i = 0; i < 12; ++i)
    {
      // Other children between the items, one of them deleted on the way.
      expected.insert(new QObject(scene.get()));
      auto *line = new KxQLineData(QPoint(i, 0), QPoint(i, 10));
      auto *item = new KxQMapLine(line, nullptr, nullptr, 0);
      line->setParent(item);
      ASSERT_TRUE(scene->addItem(item, i % 2));
      items.append(item);
      expected.insert(item);
    }
    QObject *early = scene->children().at(2);
    expected.remove(early);
    delete early;
    watch.removed.clear();
    std::vector<std::unique_ptr<KxQMapLine>> taken;
    for (int i : order)
    {
      KxQMapLine *item = items.at(i).data();
      ASSERT_TRUE(scene->takeItem(item));
      taken.emplace_back(item);
      expected.remove(item);
      EXPECT_EQ(nullptr, item->parent());
      EXPECT_EQ(expected, childSet(scene.get()));
      EXPECT_EQ(scene->children().size(), expected.size());
    }
    EXPECT_EQ(int(order.size()), watch.removed.size());
    EXPECT_EQ(0, watch.namedOther);
    for (size_t i = 0; i < order.size(); ++i)
      EXPECT_EQ(items.at(order[i]).data(), watch.removed.at(int(i)));
    // Taken and added again: taken again without trouble.
    KxQMapLine *again = taken.front().release();
    ASSERT_TRUE(scene->addItem(again, 1));
    EXPECT_EQ(scene.get(), again->parent());
    ASSERT_TRUE(scene->takeItem(again));
    EXPECT_EQ(nullptr, again->parent());
    taken.front().reset(again);
    // The scene deletes what it still holds, each once.
    scene->removeEventFilter(&watch);
    scene.reset();
    for (int i = 0; i < items.size(); ++i)
      EXPECT_EQ(std::find(order.begin(), order.end(), i) != order.end(), !items.at(i).isNull());
  }
}

TEST(KxQChildList, TakenObjectsLeaveTheMapAsSetParentWould)
{
  for (const std::vector<int> &order : takeOrders())
  {
    auto map = std::make_unique<KxQMapData>(QStringLiteral("children"), nullptr);
    QList<QPointer<KxQLineData>> lines;
    for (int i = 0; i < 12; ++i)
    {
      auto *line = new KxQLineData(QPoint(i, 0), QPoint(i, 10));
      ASSERT_TRUE(map->addObject(QStringLiteral("Line"), line, false, KxQMapData::ACTIVE_OBJECTS));
      lines.append(line);
    }
    ChildRemovedWatch watch(map.get());
    std::vector<std::unique_ptr<KxQLineData>> taken;
    QList<KxQCoordDataSubject *> left;
    for (const auto &line : lines)
      left.append(line.data());
    for (int i : order)
    {
      KxQLineData *line = lines.at(i).data();
      ASSERT_TRUE(map->takeObject(line, false, KxQMapData::ACTIVE_OBJECTS));
      taken.emplace_back(line);
      left.removeOne(line);
      EXPECT_EQ(nullptr, line->QObject::parent());
      EXPECT_EQ(nullptr, line->mapData());
      EXPECT_TRUE(map->children().indexOf(line) < 0);
      EXPECT_EQ(left, map->objects(QStringLiteral("Line"), KxQMapData::ACTIVE_OBJECTS));
    }
    EXPECT_EQ(int(order.size()), watch.removed.size());
    EXPECT_EQ(0, watch.namedOther);
    // One still filed, deleted outright after the others moved: the map
    // forgets it.
    if (!left.isEmpty())
    {
      KxQCoordDataSubject *doomed = left.takeLast();
      delete doomed;
      EXPECT_EQ(left, map->objects(QStringLiteral("Line"), KxQMapData::ACTIVE_OBJECTS));
    }
    map->removeEventFilter(&watch);
    map.reset();
    for (int i = 0; i < lines.size(); ++i)
      EXPECT_EQ(std::find(order.begin(), order.end(), i) != order.end(), !lines.at(i).isNull());
  }
}
