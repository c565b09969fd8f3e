// A map's points lent to a reader on another thread (a save's writer): the
// reader gets them as they were when lent, whatever the map does with them
// before it reads them.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQMap/KxQMapData.h"

#include <QTransform>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<QPoint> somePoints(int count, int salt)
{
  std::vector<QPoint> points;
  for (int i = 0; i < count; ++i)
    points.emplace_back(i * 7 + salt, (i * 13) % 101 - salt);
  return points;
}

/// A map of the scan types given, each holding its points, loaded as a
/// reader loads them.
std::unique_ptr<KxQMapData> loadedMap(const std::list<std::string> &types, int count)
{
  std::unique_ptr<KxQMapData> map(new KxQMapData(QStringLiteral("lent.map"), nullptr));
  map->setScanTypes(types);
  int salt = 0;
  for (const std::string &type : types)
  {
    const std::vector<QPoint> points = somePoints(count, ++salt);
    map->setNumPoints(count, type.c_str());
    map->addNextPoints(points.data(), int(points.size()), type.c_str());
  }
  return map;
}

/// What the reader reads of the points lent, by type in the order lent.
std::vector<std::vector<QPoint>> readAll(KxQMapLentPoints *lent)
{
  std::vector<std::vector<QPoint>> read;
  KxQMapData::readLentPoints(lent,
                             [&](size_t index, const QPoint *points, size_t count)
                             {
                               read.resize(std::max(read.size(), index + 1));
                               read[index].assign(points, points + count);
                             });
  return read;
}
} // namespace

// Whatever changes the stored points before the reader takes them, the
// reader gets the points lent; the map has its change.
TEST(KxQMapLentPoints, TheReaderGetsThePointsAsLent)
{
  const int count = 500;
  const struct
  {
    const char *name;
    std::function<void(KxQMapData *)> change;
    int countAfter; // the first type's points after the change; -1: not asked
  } cases[] = {
      {"nothing", [](KxQMapData *) {}, count},
      {"a point added", [](KxQMapData *map) { map->addPoint(QPoint(-5, -5), "A"); }, count + 1},
      {"points added",
       [](KxQMapData *map)
       {
         QPolygon more;
         for (int i = 0; i < 5000; ++i)
           more.append(QPoint(i, -i));
         map->addPoints(more, "A");
       },
       count + 5000},
      {"points removed",
       [](KxQMapData *map)
       {
         const std::vector<QPoint> stored = somePoints(count, 1);
         map->removePoints(QVector<QPoint>{stored[0], stored[1]}, "A");
       },
       count - 2},
      {"points changed",
       [](KxQMapData *map)
       {
         const std::vector<QPoint> stored = somePoints(count, 1);
         map->changePoints(QPolygon(QVector<QPoint>{QPoint(1, 1)}), QVector<QPoint>{stored[3]}, "A",
                           false);
       },
       count},
      {"points reduced", [](KxQMapData *map) { map->reducePoints(1000, "A"); }, -1},
      {"points moved", [](KxQMapData *map) { map->transform(QTransform::fromTranslate(100, 0)); },
       count},
      {"points freed", [](KxQMapData *map) { map->freePoints(); }, 0},
      {"room made for more", [](KxQMapData *map) { map->setNumPoints(100000, "A"); }, count},
      {"scan types replaced", [](KxQMapData *map) { map->setScanTypes({"C"}); }, -1},
      {"a scan type removed", [](KxQMapData *map) { map->removeScanType(QStringLiteral("A")); },
       -1},
      {"lent again", [](KxQMapData *map) { map->lendPoints({QStringLiteral("B")}); }, count},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::unique_ptr<KxQMapData> map = loadedMap({"A", "B"}, count);
    const std::shared_ptr<KxQMapLentPoints> lent =
        map->lendPoints({QStringLiteral("A"), QStringLiteral("B")});
    c.change(map.get());
    if (c.countAfter >= 0)
    {
      EXPECT_EQ(c.countAfter, map->pointCount("A"));
    }
    std::vector<std::vector<QPoint>> taken;
    std::thread reader([&] { taken = readAll(lent.get()); });
    reader.join();
    ASSERT_EQ(2u, taken.size());
    EXPECT_EQ(somePoints(count, 1), taken[0]);
    EXPECT_EQ(somePoints(count, 2), taken[1]);
  }
}

// The map may go before the reader takes its points.
TEST(KxQMapLentPoints, PointsLentOutliveTheMap)
{
  std::unique_ptr<KxQMapData> map = loadedMap({"A"}, 300);
  const std::shared_ptr<KxQMapLentPoints> lent = map->lendPoints({QStringLiteral("A")});
  map.reset();
  kxqtest::flushEvents();
  const std::vector<std::vector<QPoint>> taken = readAll(lent.get());
  ASSERT_EQ(1u, taken.size());
  EXPECT_EQ(somePoints(300, 1), taken[0]);
}
