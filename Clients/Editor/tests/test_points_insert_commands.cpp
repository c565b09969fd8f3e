// Erasing scan points across the tiles and the map data; merging an
// inserted map.
#include "test_commands_fixture.h"

#include "FWECommand/FWECmdMapInsert.h"
#include "FWECommand/FWECmdMapPoints.h"
#include "FWECommand/FWEMapInsertData.h"
#include "KxQCore/KxQGoalData.h"
#include "KxQMap/KxQGroupData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapTile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

#include <gtest/gtest.h>

using cmdtest::MapDoc;

namespace
{
int visiblePoints(const QList<KxQMapTile *> &tiles)
{
  int n = 0;
  for (KxQMapTile *tile : tiles)
    n += tile->points().size();
  return n;
}

int erasedPoints(const QList<KxQMapTile *> &tiles)
{
  int n = 0;
  for (KxQMapTile *tile : tiles)
    n += tile->erasedPoints().size();
  return n;
}

/// The scan point tiles meeting a rectangle (not the tiles of scan lines).
QList<KxQMapTile *> pointTiles(MapDoc &doc, const KxQDoubleRect &rect)
{
  QList<KxQMapTile *> tiles;
  for (KxQMapTile *tile : doc.scene->tilesInRect(rect, nullptr))
    if (!KxQMap::isDataLineTileLayer(tile->layerId()))
      tiles << tile;
  return tiles;
}

/// One eraser stroke of the given steps along y = 0, pushed as the eraser
/// does: a macro, notify-on-undo on the first command, a closing final one.
int eraseStroke(MapDoc &doc, const QList<KxQDoubleRect> &steps, QSet<KxQMapTile *> *touched)
{
  int pushed = 0;
  for (const KxQDoubleRect &rect : steps)
  {
    FWECmdMapPointsErase *command = nullptr;
    for (KxQMapTile *tile : pointTiles(doc, rect))
    {
      const QPolygon points = tile->pointsInRect(rect, true);
      if (points.isEmpty())
        continue;
      if (command == nullptr)
        command = new FWECmdMapPointsErase(doc.scene, rect);
      command->addTilePoints(tile, points);
      if (touched != nullptr)
        touched->insert(tile);
    }
    if (command == nullptr)
      continue;
    if (pushed == 0)
    {
      command->setNotifyOnUndo(true);
      doc.stack->beginMacro(QStringLiteral("Erase map points"));
    }
    doc.stack->push(command);
    ++pushed;
  }
  if (pushed > 0)
  {
    auto *closing = new FWECmdMapPointsErase(doc.scene, KxQDoubleRect());
    closing->setFinal(true);
    doc.stack->push(closing);
    doc.stack->endMacro();
  }
  return pushed;
}

QList<KxQDoubleRect> strokeSteps(MapDoc &doc, int count)
{
  const KxQDoubleRect bounds = doc.map->boundingRect("");
  const double size = (bounds.maxY - bounds.minY) / 2;
  const double width = (bounds.maxX - bounds.minX) / count;
  QList<KxQDoubleRect> steps;
  for (int i = 0; i < count; ++i)
  {
    const double x = bounds.minX + i * width;
    steps << KxQDoubleRect(x, bounds.minY + size / 2, x + width, bounds.maxY - size / 2);
  }
  return steps;
}
} // namespace

TEST(FWEPointCommands, StrokeIsOneEntryAndUndoLeavesTheMapData)
{
  MapDoc doc;
  ASSERT_TRUE(doc.isRead);
  ASSERT_TRUE(doc.waitItems());
  const int stored = doc.map->numPoints("");
  const QList<KxQMapTile *> all = pointTiles(doc, doc.map->boundingRect(""));
  const int visible = visiblePoints(all);
  ASSERT_GT(visible, 0);
  QSet<KxQMapTile *> touched;
  ASSERT_EQ(10, eraseStroke(doc, strokeSteps(doc, 10), &touched));
  EXPECT_GE(touched.size(), 3);
  EXPECT_EQ(1, doc.stack->count());
  EXPECT_LT(visiblePoints(all), visible);
  EXPECT_EQ(stored, doc.map->numPoints(""));
  doc.stack->undo();
  EXPECT_EQ(visible, visiblePoints(all));
  EXPECT_EQ(stored, doc.map->numPoints(""));
  doc.stack->redo();
  EXPECT_LT(visiblePoints(all), visible);
}

// After the erased points left the map data (the commit before a save),
// undo puts them back into the data with one announcement.
TEST(FWEPointCommands, UndoAfterSaveRestoresTheData)
{
  MapDoc doc;
  ASSERT_TRUE(doc.isRead);
  ASSERT_TRUE(doc.waitItems());
  const std::string original = doc.save();
  const int stored = doc.map->numPoints("");
  ASSERT_GT(eraseStroke(doc, strokeSteps(doc, 10), nullptr), 0);
  doc.scene->processChanges();
  ASSERT_TRUE(kxqtest::waitFor([&] { return doc.map->numPoints("") < stored; }));
  ASSERT_TRUE(doc.waitItems());
  kxqtest::flushEvents();
  const std::string erased = doc.save();
  EXPECT_NE(cmdtest::md5(original), cmdtest::md5(erased));

  QSignalSpy changed(doc.map.data(), SIGNAL(pointsChanged(int)));
  doc.stack->undo();

  kxqtest::flushEvents();
  EXPECT_EQ(1, changed.count());
  EXPECT_EQ(stored, doc.map->numPoints(""));
  EXPECT_EQ(cmdtest::md5(original), cmdtest::md5(doc.save()));
  changed.clear();
  doc.stack->redo();
  kxqtest::flushEvents();
  EXPECT_EQ(1, changed.count());
  EXPECT_EQ(cmdtest::md5(erased), cmdtest::md5(doc.save()));
}

// Tiles rebuilt while a stroke's command still holds them: undo and redo
// skip the deleted tiles (under the address checker this reads freed
// memory when the tiles are held bare).
TEST(FWEPointCommands, RebuiltTilesAreSkipped)
{
  MapDoc doc;
  ASSERT_TRUE(doc.isRead);
  ASSERT_TRUE(doc.waitItems());
  ASSERT_GT(eraseStroke(doc, strokeSteps(doc, 4), nullptr), 0);
  QList<QPointer<KxQMapTile>> old;
  for (KxQMapTile *tile : pointTiles(doc, doc.map->boundingRect("")))
    old << tile;
  doc.scene->createMapItems(KxQMap::CREATE_POINT_TILES);
  ASSERT_TRUE(kxqtest::waitFor(
      [&]
      {
        for (const QPointer<KxQMapTile> &tile : old)
          if (!tile.isNull())
            return false;
        return doc.scene->areMapItemsCreated();
      }));
  doc.stack->undo();
  doc.stack->redo();
  doc.stack->undo();
  // Nothing was touched: the new tiles show every point.
  EXPECT_EQ(0, erasedPoints(pointTiles(doc, doc.map->boundingRect(""))));
}

namespace
{
KxQCoordDataSubject *newObject(KxQMapData *map, const char *type, const char *tag)
{
  KxQCoordDataSubject *prototype = map->prototypeMgr()->subjectPrototype(QString::fromLatin1(type));
  KxQCoordDataSubject *object = prototype->clone(tag);
  object->setType(QString::fromLatin1(type));
  object->setTag(QString::fromLatin1(tag));
  return object;
}
} // namespace

TEST(FWEInsertCommands, MergeRenamesClashesOnceAndGroupsComeAndGoWhole)
{
  MapDoc doc;
  ASSERT_TRUE(doc.isRead);
  ASSERT_TRUE(doc.waitItems());
  KxQMapData *target = doc.map;
  for (const char *tag : {"Dock1", "Dock1_1"})
    ASSERT_TRUE(target->addObject(QStringLiteral("Dock"), newObject(target, "Dock", tag), true,
                                  KxQMapData::ACTIVE_OBJECTS));
  const int objectsBefore =
      target->objects(QStringLiteral("Dock"), KxQMapData::ACTIVE_OBJECTS).size();

  KxQMapData source(QString(), nullptr);
  FWEMapInsertData insert(&source, QStringLiteral("Inserted"));
  KxQCoordDataSubject *dock = newObject(target, "Dock", "Dock1");
  auto *group = new KxQGroupData(0);
  group->setType(QStringLiteral("CairnGroup"));
  group->setTag(QStringLiteral("Pair"));
  KxQCoordDataSubject *a = newObject(target, "Goal", "PairA");
  KxQCoordDataSubject *b = newObject(target, "Goal", "PairB");
  KxConfigArg argA("first", "PairA", "");
  argA.setDisplayHint("ChildObject:Goal");
  KxConfigArg argB("second", "PairB", "");
  argB.setDisplayHint("ChildObject:Goal");
  ASSERT_TRUE(group->addChildObjectParam(&argA, a));
  ASSERT_TRUE(group->addChildObjectParam(&argB, b));

  FWECmdMapInsertMerge::PointsMap add;
  add.insert(QStringLiteral("Laser_1"), QPolygon() << QPoint(77777, 77777));
  auto *merge = new FWECmdMapInsertMerge(&insert, doc.scene, {QStringLiteral("laser_1")}, add, {},
                                         {dock, group}, {});
  const int points = target->numPoints("Laser_1");
  doc.stack->push(merge);
  EXPECT_TRUE(merge->hasMangledNames());
  EXPECT_EQ(QStringLiteral("Dock1_2"), dock->tag());
  EXPECT_EQ(points + 1, target->numPoints("Laser_1"));
  auto countOf = [&](const char *tag)
  {
    int n = 0;
    for (const QString &type : {QStringLiteral("Goal"), QStringLiteral("CairnGroup")})
      for (KxQCoordDataSubject *o : target->objects(type, KxQMapData::ACTIVE_OBJECTS))
        n += o->tag() == QLatin1String(tag) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(1, countOf("Pair"));
  EXPECT_EQ(1, countOf("PairA"));
  EXPECT_EQ(1, countOf("PairB"));
  doc.stack->undo();
  EXPECT_EQ(0, countOf("Pair"));
  EXPECT_EQ(0, countOf("PairA"));
  EXPECT_EQ(0, countOf("PairB"));
  EXPECT_EQ(points, target->numPoints("Laser_1"));
  EXPECT_EQ(objectsBefore,
            target->objects(QStringLiteral("Dock"), KxQMapData::ACTIVE_OBJECTS).size());
  doc.stack->redo();
  EXPECT_EQ(QStringLiteral("Dock1_2"), dock->tag());
  EXPECT_EQ(1, countOf("Pair"));
  EXPECT_EQ(1, countOf("PairA"));
  EXPECT_EQ(1, countOf("PairB"));
}

// The window system's input queue. Its header is not installed with the
// public Qt headers; the declaration matches the one Qt exports, so a test
// can queue a key press as the window system does.
class QWindowSystemInterface
{
public:
  struct AsynchronousDelivery
  {
  };
  template <typename Delivery>
  static bool handleKeyEvent(QWindow *window, QEvent::Type type, int key,
                             Qt::KeyboardModifiers modifiers, const QString &text, bool autorep,
                             ushort count);
};

namespace
{
/// Counts the key presses that reach it.
class KeyCounter : public QLineEdit
{
public:
  int presses = 0;

protected:
  void keyPressEvent(QKeyEvent *event) override
  {
    ++presses;
    QLineEdit::keyPressEvent(event);
  }
};
} // namespace

// A key press queued before a merge runs is handled after it, never inside.
TEST(FWEInsertCommands, NoUserInputInsideAMerge)
{
  MapDoc doc;
  ASSERT_TRUE(doc.isRead);
  ASSERT_TRUE(doc.waitItems());
  KeyCounter edit;
  edit.show();
  KxQMapData source(QString(), nullptr);
  FWEMapInsertData insert(&source, QStringLiteral("Inserted"));
  auto *merge = new FWECmdMapInsertMerge(&insert, doc.scene, {}, {}, {},
                                         {newObject(doc.map, "Goal", "Fresh")}, {});
  QApplication::setActiveWindow(&edit);
  edit.setFocus();
  ASSERT_NE(nullptr, edit.windowHandle());
  // Queued as the window system queues a real key press.
  QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
      edit.windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), false,
      1);
  doc.stack->push(merge);
  EXPECT_EQ(0, edit.presses);
  kxqtest::flushEvents();
  EXPECT_EQ(1, edit.presses);
}
