// Item painting with state, the scene's layers, drawing and repaints, tiles.

#include "KxQMapTestView.h"
#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQCore/KxQLineData.h"
#include "KxQCore/KxQPoseData.h"
#include "KxQMap/KxQMap.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapItem.h"
#include "KxQMap/KxQMapLine.h"
#include "KxQMap/KxQMapTile.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using kxqtest::ImageMapView;

namespace
{
/// Fills its bounds shrunk by a margin, so that a state box stays visible.
class SquareItem : public KxQMapItem
{
public:
  SquareItem(const KxQDoubleRect &bounds, const QColor &color, QList<SquareItem *> *order = nullptr)
      : KxQMapItem(nullptr, 0), myColor(color), myOrder(order)
  {
    myBoundingRect = bounds;
    myIsVisible = true;
  }
  void calcBoundingRect() override {}
  bool isHitWithinBounds() override { return hitWithinBounds; }
  void setBounds(const KxQDoubleRect &bounds) { myBoundingRect = bounds; }
  QColor color() override { return myColor; }
  void setColor(QColor color) override { myColor = color; }
  bool isRaisedWhenActive() override { return raised; }
  QString type() override { return typeName; }
  void draw(KxQMapView *, const KxQDoubleRect &, QPainter *painter, int) override
  {
    painted = myColor;
    if (myOrder)
      myOrder->append(this);
    const KxQDoubleRect &b = myBoundingRect;
    painter->fillRect(QRectF(b.minX + 20, b.minY + 20, b.maxX - b.minX - 40, b.maxY - b.minY - 40),
                      myColor);
  }

  QColor myColor;
  QColor painted;
  bool raised = false;
  bool hitWithinBounds = false;
  QString typeName;
  QList<SquareItem *> *myOrder;
};

bool isFindLayer(KxQMapView *view, int layer, bool includeTileLayers)
{
  return layer != KxQ::UI_LAYER && view->isLayerVisible(layer) && view->isLayerPickable(layer) &&
         (includeTileLayers || !KxQMap::isTileLayer(layer));
}

/// What the finds return by walking every layer's list from the top (no
/// UI layer, no selection).
QList<KxQMapItem *> scanHits(KxQMap &map, KxQMapView *view, const KxQDoubleRect &rect,
                             KxQMapItem *after, bool includeTileLayers = false)
{
  QList<KxQMapItem *> hits;
  bool isAfterMet = after == nullptr;
  QList<int> layers = map.layerIds();
  std::reverse(layers.begin(), layers.end());
  for (int layer : layers)
  {
    if (!isFindLayer(view, layer, includeTileLayers))
      continue;
    const QList<KxQMapItem *> list = map.layerItems(layer);
    for (int i = list.size() - 1; i >= 0; --i)
    {
      KxQMapItem *item = list.at(i);
      if (item == nullptr)
        continue;
      if (!isAfterMet)
      {
        isAfterMet = item == after && map.isItemPickable(item, view, false, false);
        continue;
      }
      if (item->intersects(rect, view, true) && map.isItemPickable(item, view, false, false))
        hits.append(item);
    }
  }
  return hits;
}
} // namespace

TEST(KxQMapItem, PaintWithStateColoursAndBoxes)
{
  struct Case
  {
    const char *name;
    bool selected, highlighted, enabled;
    QColor drawn; // colour the item paints with
    QColor box;   // colour on the bounding edge; white for no box
  };
  const QColor base(40, 90, 160);
  SquareItem probe(KxQDoubleRect(), base);
  const Case cases[] = {
      {"plain", false, false, true, base, Qt::white},
      {"selected", true, false, true, base, Qt::magenta},
      {"highlighted", false, true, true, probe.highlightColor(base), Qt::darkBlue},
      {"disabled", false, false, false, probe.disabledColor(base), Qt::white},
      {"selected and disabled", true, false, false, base, Qt::magenta},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    KxQMap map;
    ImageMapView view(&map, 60, 60, 0.1);
    auto *item = new SquareItem(KxQDoubleRect(-200, -200, 200, 200), base);
    ASSERT_TRUE(map.addItem(item, 5));
    item->setSelected(c.selected, false);
    item->setHighlighted(c.highlighted, false);
    item->setEnabled(c.enabled, false);
    view.render();
    EXPECT_EQ(c.drawn, item->painted);
    EXPECT_EQ(base, item->color());
    EXPECT_EQ(c.drawn.rgb(), view.pixelAt(0, 0).rgb());
    EXPECT_EQ(QColor(c.box).rgb(), view.pixelAt(-200, 0).rgb());
  }
}

TEST(KxQMap, AddAndRemoveReportWhatTheyDid)
{
  KxQMap map;
  KxQMap other;
  QSignalSpy layers(&map, SIGNAL(layerAdded(int)));
  auto *a = new SquareItem(KxQDoubleRect(0, 0, 10, 10), Qt::red);
  auto *b = new SquareItem(KxQDoubleRect(0, 0, 10, 10), Qt::red);
  {
    kxqtest::MessageCapture log;
    EXPECT_FALSE(map.addItem(nullptr, 3));
    EXPECT_FALSE(map.addItem(a, KxQ::NULL_LAYER_ID));
    EXPECT_TRUE(map.addItem(a, 3));
    EXPECT_FALSE(other.addItem(a, 3));
    EXPECT_FALSE(map.removeItem(b, false));
  }
  EXPECT_TRUE(map.addItem(b, 3));
  EXPECT_EQ(1, layers.count());
  EXPECT_EQ(&map, a->map());
  EXPECT_EQ(&map, a->parent());

  EXPECT_TRUE(map.takeItem(a));
  EXPECT_EQ(nullptr, a->map());
  EXPECT_EQ(KxQ::NULL_LAYER_ID, a->layerId());
  EXPECT_EQ(nullptr, a->parent());
  EXPECT_EQ(QList<KxQMapItem *>{b}, map.layerItems(3));
  delete a;

  QPointer<KxQMapItem> gone(b);
  EXPECT_TRUE(map.deleteItem(b));
  EXPECT_TRUE(map.layerItems(3).isEmpty());
  kxqtest::flushEvents();
  EXPECT_TRUE(gone.isNull());
}

TEST(KxQMap, LayerListsStayRightThroughAddTakeMoveAndReplace)
{
  // Steps on items 0-5; after each the scene's layers must equal the model.
  enum Op
  {
    ADD,
    TAKE,
    MOVE,
    REPLACE,
    UNBIND
  };
  struct Step
  {
    Op op;
    int item;          // ADD, TAKE, MOVE
    int layer;         // ADD, MOVE, REPLACE
    QList<int> listed; // REPLACE: the layer's new list
  };
  struct Case
  {
    const char *name;
    QList<Step> steps;
  };
  const Case cases[] = {
      {"take first, middle, last",
       {{ADD, 0, 3, {}},
        {ADD, 1, 3, {}},
        {ADD, 2, 3, {}},
        {ADD, 3, 3, {}},
        {TAKE, 1, 0, {}},
        {TAKE, 3, 0, {}},
        {TAKE, 0, 0, {}},
        {ADD, 4, 3, {}},
        {TAKE, 2, 0, {}},
        {TAKE, 4, 0, {}}}},
      {"move between layers and back",
       {{ADD, 0, 3, {}},
        {ADD, 1, 3, {}},
        {ADD, 2, 60, {}},
        {MOVE, 0, 60, {}},
        {MOVE, 2, 3, {}},
        {MOVE, 0, 3, {}},
        {TAKE, 1, 0, {}},
        {TAKE, 0, 0, {}},
        {TAKE, 2, 0, {}}}},
      {"taken and added again goes last",
       {{ADD, 0, 5, {}},
        {ADD, 1, 5, {}},
        {ADD, 2, 5, {}},
        {TAKE, 0, 0, {}},
        {ADD, 0, 5, {}},
        {TAKE, 1, 0, {}},
        {TAKE, 0, 0, {}},
        {TAKE, 2, 0, {}}}},
      {"replaced list, reordered in place",
       {{ADD, 0, 5, {}},
        {ADD, 1, 5, {}},
        {ADD, 2, 5, {}},
        {REPLACE, 0, 5, {2, 1, 0}},
        {TAKE, 0, 0, {}},
        {ADD, 3, 5, {}},
        {TAKE, 2, 0, {}},
        {TAKE, 3, 0, {}}}},
      {"replaced list with an item twice",
       {{ADD, 0, 5, {}},
        {ADD, 1, 5, {}},
        {ADD, 2, 5, {}},
        {REPLACE, 0, 5, {2, 0, 2, 1}},
        {ADD, 3, 5, {}},
        {TAKE, 2, 0, {}},
        {TAKE, 0, 0, {}},
        {TAKE, 3, 0, {}}}},
      {"unbinding empties the map data layers only",
       {{ADD, 0, -10, {}},
        {ADD, 1, 5, {}},
        {ADD, 2, 60, {}},
        {UNBIND, 0, 0, {}},
        {ADD, 3, 5, {}},
        {ADD, 4, 5, {}},
        {TAKE, 3, 0, {}},
        {TAKE, 2, 0, {}},
        {TAKE, 4, 0, {}}}},
      {"a tile layer, which is walked, not indexed",
       {{ADD, 0, -60, {}},
        {ADD, 1, -60, {}},
        {ADD, 2, -60, {}},
        {ADD, 3, 3, {}},
        {TAKE, 1, 0, {}},
        {MOVE, 3, -60, {}},
        {MOVE, 0, 3, {}},
        {REPLACE, 0, -60, {3, 2}},
        {TAKE, 2, 0, {}},
        {MOVE, 3, 3, {}},
        {TAKE, 0, 0, {}}}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    KxQMap map;
    QList<QPointer<SquareItem>> items;
    for (int i = 0; i < 6; ++i)
      items.append(new SquareItem(KxQDoubleRect(0, 0, 10, 10), Qt::red));
    QMap<int, QList<int>> model;
    auto place = [&](int item)
    {
      for (auto it = model.begin(); it != model.end(); ++it)
        if (it->contains(item))
          return it.key();
      return KxQ::NULL_LAYER_ID;
    };
    int stepNumber = 0;
    for (const Step &step : c.steps)
    {
      SCOPED_TRACE(stepNumber++);
      SquareItem *item = step.item >= 0 ? items.at(step.item).data() : nullptr;
      switch (step.op)
      {
      case ADD:
        ASSERT_TRUE(map.addItem(item, step.layer));
        model[step.layer].append(step.item);
        break;
      case TAKE:
        ASSERT_TRUE(map.takeItem(item));
        model[place(step.item)].removeOne(step.item);
        break;
      case MOVE:
        ASSERT_TRUE(map.takeItem(item));
        model[place(step.item)].removeOne(step.item);
        ASSERT_TRUE(map.addItem(item, step.layer));
        model[step.layer].append(step.item);
        break;
      case REPLACE:
      {
        QList<KxQMapItem *> list;
        for (int i : step.listed)
          list.append(items.at(i).data());
        map.setLayerItems(step.layer, &list);
        model[step.layer] = step.listed;
        break;
      }
      case UNBIND:
        map.setMapData(nullptr, KxQMap::CREATE_ALL);
        for (auto it = model.begin(); it != model.end(); ++it)
          if (map.isMapDataLayer(it.key()))
            it->clear();
        break;
      }
      for (auto it = model.constBegin(); it != model.constEnd(); ++it)
      {
        QList<KxQMapItem *> expected;
        for (int i : it.value())
          expected.append(items.at(i).data());
        EXPECT_EQ(expected, map.layerItems(it.key())) << "layer " << it.key();
      }
    }
    // Items out of the scene are the test's; one still listed stays the scene's.
    for (int i = 0; i < items.size(); ++i)
      if (items.at(i) && items.at(i)->map() == nullptr && place(i) == KxQ::NULL_LAYER_ID)
        delete items.at(i).data();
  }
}

TEST(KxQMap, TakesAndAddsBetweenReadsKeepTheOrderOfTheRest)
{
  // No read between the steps: the scene closes the gaps of taken items
  // only when a list is read.
  KxQMap map;
  std::vector<SquareItem *> items;
  QList<KxQMapItem *> model;
  for (int i = 0; i < 40; ++i)
  {
    items.push_back(new SquareItem(KxQDoubleRect(i * 20, 0, i * 20 + 10, 10), Qt::red));
    ASSERT_TRUE(map.addItem(items.back(), 3));
    model.append(items.back());
  }
  auto take = [&](int i)
  {
    EXPECT_TRUE(map.takeItem(items[size_t(i)])) << i;
    model.removeOne(items[size_t(i)]);
  };
  auto add = [&](int i, int layer)
  {
    EXPECT_TRUE(map.addItem(items[size_t(i)], layer)) << i;
    if (layer == 3)
      model.append(items[size_t(i)]);
  };
  for (int i = 0; i < 40; i += 3)
    take(i);
  add(0, 3);
  take(1);
  take(0);
  add(3, 3);
  add(6, 5);
  take(38);
  add(0, 3);
  EXPECT_EQ(model, map.layerItems(3));
  EXPECT_EQ(QList<KxQMapItem *>{items[6]}, map.layerItems(5));
  take(4);
  take(3);
  add(9, 3);
  EXPECT_EQ(model, map.layerItems(3));
  for (SquareItem *item : items)
    if (item->map() == nullptr)
      delete item;
}

TEST(KxQMap, FindsMeetWhatAScanOfTheLayersMeetsThroughEveryChange)
{
  // Items 0-5 are lines, 6 a square the scene may look up by its bounds, 7
  // one it may not. After each step every query must give what a scan of
  // the layers gives, in the same order, with and without an item to start
  // after.
  enum Op
  {
    ADD,
    TAKE,
    MOVE,
    RESHAPE,
    REPLACE
  };
  struct Step
  {
    Op op;
    int item;            // ADD, TAKE, MOVE, RESHAPE
    int layer;           // ADD, MOVE, REPLACE
    KxQDoubleRect shape; // RESHAPE: a line's ends, or a square's bounds
    QList<int> listed;   // REPLACE: the layer's new list
  };
  struct Case
  {
    const char *name;
    QList<Step> steps;
  };
  const KxQDoubleRect none;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"adds, takes and moves between layers",
       {{ADD, 0, 3, none, {}},
        {ADD, 1, 3, none, {}},
        {ADD, 2, 5, none, {}},
        {ADD, 3, 5, none, {}},
        {ADD, 4, 3, none, {}},
        {ADD, 5, -10, none, {}},
        {ADD, 6, 3, none, {}},
        {ADD, 7, 3, none, {}},
        {TAKE, 1, 0, none, {}},
        {MOVE, 0, 5, none, {}},
        {MOVE, 6, -10, none, {}},
        {ADD, 1, 3, none, {}},
        {TAKE, 5, 0, none, {}},
        {MOVE, 4, 5, none, {}}}},
      {"reshapes across cells, sizes and signs",
       {{ADD, 0, 3, none, {}},
        {ADD, 1, 3, none, {}},
        {ADD, 2, 3, none, {}},
        {ADD, 6, 3, none, {}},
        {ADD, 7, 3, none, {}},
        {RESHAPE, 0, 0, KxQDoubleRect(-7000, -7000, -6100, -6900), {}},
        {RESHAPE, 1, 0, KxQDoubleRect(-9000, 200, 9000, 250), {}},
        {RESHAPE, 2, 0, KxQDoubleRect(1000, 1000, 1000, 1000), {}},
        {RESHAPE, 6, 0, KxQDoubleRect(-2000000000, -5, 2000000000, 5), {}},
        {RESHAPE, 6, 0, KxQDoubleRect(-1e13, 2990, 1e13, 3000), {}},
        {RESHAPE, 6, 0, KxQDoubleRect(nan, 0, 10, 10), {}},
        {RESHAPE, 7, 0, KxQDoubleRect(2900, 2900, 3100, 3100), {}},
        {RESHAPE, 6, 0, KxQDoubleRect(2950, 2950, 3050, 3050), {}},
        {RESHAPE, 1, 0, KxQDoubleRect(3000, -8000, 3000, 8000), {}}}},
      {"replaced lists, an item twice and an item in two layers",
       {{ADD, 0, 3, none, {}},
        {ADD, 1, 3, none, {}},
        {ADD, 2, 5, none, {}},
        {ADD, 6, 5, none, {}},
        {REPLACE, 0, 5, none, {2, 6, 2, 0}},
        {ADD, 3, 5, none, {}},
        {RESHAPE, 2, 0, KxQDoubleRect(-6000, -6000, -5000, -5000), {}},
        {TAKE, 2, 0, none, {}},
        {RESHAPE, 2, 0, KxQDoubleRect(2800, 2800, 3200, 3200), {}},
        {REPLACE, 0, 7, none, {1, 4}},
        {ADD, 5, 7, none, {}},
        {TAKE, 1, 0, none, {}},
        {RESHAPE, 4, 0, KxQDoubleRect(0, 0, 400, 400), {}},
        {REPLACE, 0, 5, none, {}}}},
      {"in and out of a tile layer",
       {{ADD, 0, -60, none, {}},
        {ADD, 1, 3, none, {}},
        {ADD, 6, -60, none, {}},
        {ADD, 7, -60, none, {}},
        {RESHAPE, 6, 0, KxQDoubleRect(2950, 2950, 3050, 3050), {}},
        {MOVE, 6, 3, none, {}},
        {MOVE, 1, -60, none, {}},
        {RESHAPE, 1, 0, KxQDoubleRect(-7000, -7000, -6100, -6900), {}},
        {TAKE, 7, 0, none, {}},
        {REPLACE, 0, -60, none, {1, 7, 0}},
        {MOVE, 6, -60, none, {}},
        {TAKE, 0, 0, none, {}}}},
  };
  // Lines start spread out; squares over the origin.
  const QRect lines[] = {QRect(QPoint(-3000, -3000), QPoint(-2000, -1500)),
                         QRect(QPoint(0, 0), QPoint(3000, 3000)),
                         QRect(QPoint(2000, -4000), QPoint(2500, -3900)),
                         QRect(QPoint(-100, 5000), QPoint(6000, 5200)),
                         QRect(QPoint(8000, 8000), QPoint(8100, 8100)),
                         QRect(QPoint(-500, -500), QPoint(500, 500))};
  QList<KxQDoubleRect> queries;
  for (int x : {-7000, -3000, -100, 1000, 2999, 8050})
    for (int y : {-6500, -3950, 0, 3000, 5100})
      for (int size : {0, 1, 300, 5000})
        queries.append(KxQDoubleRect(x, y, x + size, y + size));
  queries << KxQDoubleRect(-1e13, -1e13, 1e13, 1e13) << KxQDoubleRect()
          << KxQDoubleRect(3000, 3000, 2000, 2000) << KxQDoubleRect(nan, 0, nan, 10)
          << KxQDoubleRect(-1e300, 2990, 1e300, 3010);

  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    QObject subjects;
    KxQMap map;
    ImageMapView view(&map, 60, 60, 0.1);
    QList<QPointer<KxQMapItem>> items;
    QList<KxQLineData *> data;
    for (const QRect &line : lines)
    {
      auto *subject = new KxQLineData(line.topLeft(), line.bottomRight());
      subject->setParent(&subjects);
      subject->setInitialized(true);
      data.append(subject);
      auto *item = new KxQMapLine(subject, nullptr, nullptr, 0);
      item->setVisible(true);
      items.append(item);
    }
    auto *indexed = new SquareItem(KxQDoubleRect(-100, -100, 100, 100), Qt::red);
    indexed->hitWithinBounds = true;
    items.append(indexed);
    items.append(new SquareItem(KxQDoubleRect(-200, -200, 200, 200), Qt::blue));
    kxqtest::flushEvents();

    int stepNumber = 0;
    for (const Step &step : c.steps)
    {
      SCOPED_TRACE(stepNumber++);
      KxQMapItem *item = items.value(step.item).data();
      switch (step.op)
      {
      case ADD:
        ASSERT_TRUE(map.addItem(item, step.layer));
        break;
      case TAKE:
        ASSERT_TRUE(map.takeItem(item));
        break;
      case MOVE:
        ASSERT_TRUE(map.takeItem(item));
        ASSERT_TRUE(map.addItem(item, step.layer));
        break;
      case RESHAPE:
        if (step.item < data.size())
        {
          const QPoint a(int(step.shape.minX), int(step.shape.minY));
          const QPoint b(int(step.shape.maxX), int(step.shape.maxY));
          data.at(step.item)->setPoints(a, b);
          const KxQDoubleRect ends = KxQDoubleRect::fromCorners(a.x(), a.y(), b.x(), b.y());
          ASSERT_TRUE(kxqtest::waitFor(
              [&]
              {
                kxqtest::flushEvents();
                return item->boundingRect() == KxQDoubleRect(ends.minX - 50, ends.minY - 50,
                                                             ends.maxX + 50, ends.maxY + 50);
              }));
        }
        else
          static_cast<SquareItem *>(item)->setBounds(step.shape);
        break;
      case REPLACE:
      {
        QList<KxQMapItem *> list;
        for (int i : step.listed)
          list.append(items.at(i).data());
        map.setLayerItems(step.layer, &list);
        break;
      }
      }
      QList<KxQMapItem *> afters{nullptr};
      for (const QPointer<KxQMapItem> &each : qAsConst(items))
        afters.append(each.data());
      for (const KxQDoubleRect &query : qAsConst(queries))
        for (KxQMapItem *after : qAsConst(afters))
        {
          const QList<KxQMapItem *> hits = scanHits(map, &view, query, after);
          QList<KxQMapCoordItem *> coordHits;
          for (KxQMapItem *hit : hits)
            if (auto *coordItem = qobject_cast<KxQMapCoordItem *>(hit))
              coordHits.append(coordItem);
          const QString where = QStringLiteral("query %1 %2 %3 %4 after %5")
                                    .arg(query.minX)
                                    .arg(query.minY)
                                    .arg(query.maxX)
                                    .arg(query.maxY)
                                    .arg(items.indexOf(after));
          ASSERT_EQ(hits.value(0, nullptr), map.findItem(&view, query, false, false, after, false))
              << qPrintable(where);
          ASSERT_EQ(scanHits(map, &view, query, after, true).value(0, nullptr),
                    map.findItem(&view, query, false, true, after, false))
              << qPrintable(where) << " with the tile layers";
          ASSERT_EQ(coordHits,
                    map.findAllIntersectingItems(&view, query, false, after, false, false, -1))
              << qPrintable(where);
          ASSERT_EQ(coordHits.mid(0, 2),
                    map.findAllIntersectingItems(&view, query, false, after, false, false, 2))
              << qPrintable(where);
        }
    }
    for (int i = 0; i < items.size(); ++i)
    {
      bool isListed = false;
      for (int layer : map.layerIds())
        isListed = isListed || map.layerItems(layer).contains(items.at(i).data());
      if (items.at(i) && !isListed)
        delete items.at(i).data();
    }
  }
}

TEST(KxQMap, UnbindingDeletesEachMapDataItemOnce)
{
  KxQMap map;
  auto *a = new SquareItem(KxQDoubleRect(0, 0, 10, 10), Qt::red);
  auto *b = new SquareItem(KxQDoubleRect(0, 0, 10, 10), Qt::red);
  ASSERT_TRUE(map.addItem(a, -10));
  ASSERT_TRUE(map.addItem(b, -10));
  // a twice in one layer, b in two layers.
  QList<KxQMapItem *> twice{a, b, a};
  map.setLayerItems(-10, &twice);
  QList<KxQMapItem *> again{b};
  map.setLayerItems(-20, &again);
  int deaths = 0;
  for (QObject *item : {static_cast<QObject *>(a), static_cast<QObject *>(b)})
    QObject::connect(item, &QObject::destroyed, [&deaths] { ++deaths; });
  map.setMapData(nullptr, KxQMap::CREATE_ALL);
  EXPECT_EQ(2, deaths);
  EXPECT_TRUE(map.layerItems(-10).isEmpty());
  EXPECT_TRUE(map.layerItems(-20).isEmpty());
}

TEST(KxQMap, ClosingDeletesEachItemOnceThenTheOtherChildrenInTheirOrder)
{
  auto *map = new KxQMap;
  QList<QString> order;
  auto watch = [&](QObject *object, const QString &name)
  { QObject::connect(object, &QObject::destroyed, [&order, name] { order.append(name); }); };
  auto *before = new QObject(map);
  auto *a = new SquareItem(KxQDoubleRect(0, 0, 10, 10), Qt::red);
  auto *after = new QObject(map);
  auto *b = new SquareItem(KxQDoubleRect(0, 0, 10, 10), Qt::red);
  auto *c = new SquareItem(KxQDoubleRect(0, 0, 10, 10), Qt::red);
  map->addItem(b, 60);
  map->addItem(a, 3);
  map->addItem(c, 3);
  // Listed without being the scene's child, and listed twice.
  QObject holder;
  auto *foreign = new SquareItem(KxQDoubleRect(0, 0, 10, 10), Qt::red);
  foreign->setParent(&holder);
  QList<KxQMapItem *> listed{foreign, foreign};
  map->setLayerItems(7, &listed);
  watch(before, "before");
  watch(a, "a");
  watch(after, "after");
  watch(b, "b");
  watch(c, "c");
  watch(foreign, "foreign");
  delete map;
  ASSERT_EQ(6, order.size());
  EXPECT_EQ((QList<QString>{"before", "after"}), order.mid(4));
  EXPECT_TRUE(holder.children().isEmpty());
}

TEST(KxQMap, ScheduledUpdatesMergeIntoOne)
{
  KxQMap map;
  ImageMapView view(&map, 100, 100, 0.1);
  map.scheduleUpdate(KxQDoubleRect(0, 0, 0, 0));
  EXPECT_EQ(nullptr, map.findChild<QTimer *>("MapUpdateTimer"));

  map.scheduleUpdate(KxQDoubleRect(0, 0, 100, 100));
  map.scheduleUpdate(KxQDoubleRect(-100, -100, 0, 0));
  ASSERT_TRUE(kxqtest::waitFor([&] { return !view.updates.isEmpty(); }, 5000));
  kxqtest::flushEvents();
  ASSERT_EQ(1, view.updates.size());
  EXPECT_EQ(view.mapRectToScreen(KxQDoubleRect(-100, -100, 100, 100)).toRectGrown(),
            view.updates.first());

  // Disabled updates only widen the dirty area, which enabling repaints.
  view.updates.clear();
  map.setUpdatesEnabled(false, true);
  map.updateViews(KxQDoubleRect(0, 0, 50, 50));
  EXPECT_TRUE(view.updates.isEmpty());
  map.setUpdatesEnabled(true, true);
  ASSERT_EQ(1, view.repaints.size());
  EXPECT_EQ(view.mapRectToScreen(KxQDoubleRect(0, 0, 50, 50)).toRectGrown(), view.repaints.first());
}

TEST(KxQMap, ForegroundDrawsActiveBackgroundItemsOnTopAndTheMarkedItemLast)
{
  KxQMap map;
  ImageMapView view(&map, 100, 100, 0.1);
  QList<SquareItem *> order;
  auto *goal = new SquareItem(KxQDoubleRect(-100, -100, 100, 100), Qt::darkCyan, &order);
  goal->raised = true;
  auto *first = new SquareItem(KxQDoubleRect(-100, -100, 100, 100), Qt::red, &order);
  auto *marked = new SquareItem(KxQDoubleRect(-100, -100, 100, 100), Qt::blue, &order);
  auto *later = new SquareItem(KxQDoubleRect(-100, -100, 100, 100), Qt::green, &order);
  auto *above = new SquareItem(KxQDoubleRect(-100, -100, 100, 100), Qt::yellow, &order);
  map.addItem(goal, 10);
  map.addItem(marked, 50);
  map.addItem(first, 50);
  map.addItem(later, 50);
  map.addItem(above, 60);
  marked->setMarked(true, false);
  goal->setSelected(true, false);

  QImage image(100, 100, QImage::Format_ARGB32);
  QPainter painter(&image);
  painter.setWorldTransform(view.mapToPixel());
  QSignalSpy selection(goal, SIGNAL(selectedChanged(bool)));
  map.drawBackground(&view, view.visibleMapRect(), KxQDoubleRect(), false, &painter, 2, &view);
  EXPECT_EQ((QList<SquareItem *>{goal}), order);
  EXPECT_TRUE(goal->isSelected());
  EXPECT_EQ(2, selection.count());

  order.clear();
  map.drawForeground(&view, view.visibleMapRect(), &painter, 2, &view);
  EXPECT_EQ((QList<SquareItem *>{goal, first, later, marked, above}), order);

  // Without a layer above 50 the marked item comes after the walk.
  map.deleteItem(above);
  order.clear();
  map.drawForeground(&view, view.visibleMapRect(), &painter, 2, &view);
  EXPECT_EQ((QList<SquareItem *>{goal, first, later, marked}), order);
}

TEST(KxQMap, HiddenItemTypesAreNeitherDrawnNorPicked)
{
  KxQMap map;
  ImageMapView view(&map, 100, 100, 0.1);
  QList<SquareItem *> order;
  auto *goal = new SquareItem(KxQDoubleRect(-100, -100, 100, 100), Qt::red, &order);
  goal->typeName = QStringLiteral("Goal");
  auto *dock = new SquareItem(KxQDoubleRect(-100, -100, 100, 100), Qt::blue, &order);
  dock->typeName = QStringLiteral("Dock");
  auto *untyped = new SquareItem(KxQDoubleRect(-100, -100, 100, 100), Qt::green, &order);
  map.addItem(goal, 30);
  map.addItem(dock, 30);
  map.addItem(untyped, 30);
  const struct
  {
    const char *type;
    bool isShown;
    QList<SquareItem *> drawn;
  } steps[] = {
      {"Goal", false, {dock, untyped}},
      // Another type's flag leaves the hidden one hidden.
      {"Dock", true, {dock, untyped}},
      {"Dock", false, {untyped}},
      {"Goal", true, {goal, untyped}},
      {"Dock", true, {goal, dock, untyped}},
  };
  QImage image(100, 100, QImage::Format_ARGB32);
  QPainter painter(&image);
  painter.setWorldTransform(view.mapToPixel());
  for (const auto &step : steps)
  {
    view.setShowItemType(QString::fromLatin1(step.type), step.isShown);
    order.clear();
    map.draw(&view, view.visibleMapRect(), &painter, 2, &view, false);
    EXPECT_EQ(step.drawn, order) << step.type << step.isShown;
    for (SquareItem *item : {goal, dock, untyped})
      EXPECT_EQ(step.drawn.contains(item), map.isItemPickable(item, &view, false, false))
          << step.type << step.isShown;
  }
}

TEST(KxQMapTile, PointsAreDrawnAtTheOffsetsOfTheirLevel)
{
  struct Case
  {
    int resolution, level;
    QList<QPointF> inked, blank; // map mm
  };
  const Case cases[] = {
      {100, 2, {{0, 0}, {50, 0}, {0, 50}, {50, 50}}, {}},
      {100, 3, {{0, 0}, {50, 50}}, {{50, 0}, {0, 50}}},
      {8, 2, {{0, 0}}, {{50, 0}, {50, 50}}},
      {8, 3, {{0, 0}}, {{50, 50}}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.resolution << " at level " << c.level);
    KxQMap map;
    ImageMapView view(&map, 41, 41, 0.1);
    auto *tile = new KxQMapTile(KxQDoubleRect(-500, -500, 500, 500), c.resolution, -60, "");
    tile->addPoint(QPoint(0, 0), true);
    map.addItem(tile, -60);
    view.render(c.level);
    for (const QPointF &p : c.inked)
      EXPECT_EQ(QColor(Qt::black), view.pixelAt(p.x(), p.y())) << p.x() << "," << p.y();
    for (const QPointF &p : c.blank)
      EXPECT_EQ(QColor(Qt::white), view.pixelAt(p.x(), p.y())) << p.x() << "," << p.y();
  }
}

TEST(KxQMapTile, CrowdedSmallTilesAtLevelFive)
{
  struct Case
  {
    int points;
    double extentPixels;
    const char *drawn; // "rect", "points", "nothing"
  };
  const Case cases[] = {{4, 1.5, "rect"}, {5, 3, "nothing"}, {6, 3, "points"}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.points);
    KxQMap map;
    // Extent e mm at zoom 0.1 is e / 10 pixels.
    const int e = int(c.extentPixels * 10) - 1;
    ImageMapView view(&map, 41, 41, 0.1);
    auto *tile = new KxQMapTile(KxQDoubleRect(-500, -500, 500, 500), 8, -60, "");
    tile->addPoint(QPoint(0, 0), false);
    tile->addPoint(QPoint(e, e), false);
    for (int i = 2; i < c.points; ++i)
      tile->addPoint(QPoint(e / 2, e / 2), false);
    tile->finishPoints();
    ASSERT_DOUBLE_EQ(e + 1, tile->extent());
    map.addItem(tile, -60);
    const int before = KxQMapTile::paintCount();
    view.render(5);
    EXPECT_EQ(before + 1, KxQMapTile::paintCount());
    const QImage img = view.myImage;
    int inked = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        inked += img.pixelColor(x, y) != QColor(Qt::white);
    if (QString(c.drawn) == "nothing")
      EXPECT_EQ(0, inked);
    else
      EXPECT_GT(inked, 0);
  }
}

TEST(KxQMapTile, EraseRestoreAndNearest)
{
  KxQMapTile tile(KxQDoubleRect(0, 0, 100, 100), 10, -60, "");
  for (QPoint p : {QPoint(1, 1), QPoint(5, 5), QPoint(9, 9)})
    tile.addPoint(p, true);
  EXPECT_EQ(0, tile.hidePoints(QPolygon() << QPoint(50, 50)));
  EXPECT_EQ(1, tile.hidePoints(QPolygon() << QPoint(1, 1)));
  EXPECT_EQ(1, tile.restorePoints(QPolygon() << QPoint(1, 1)));
  EXPECT_EQ((QPolygon() << QPoint(5, 5) << QPoint(9, 9) << QPoint(1, 1)), tile.points());

  tile.hideAllPoints();
  QPoint found;
  double distance = -1;
  EXPECT_FALSE(tile.nearestPoint(&found, &distance, QPointF(8.7, 8.2), false, false));
  EXPECT_TRUE(tile.nearestPoint(&found, &distance, QPointF(8.7, 8.2), true, true));
  EXPECT_EQ(QPoint(9, 9), found);
  EXPECT_DOUBLE_EQ(2, distance); // from (8, 8): the position is truncated

  kxqtest::MessageCapture log;
  KxQMapTile minusOne(KxQDoubleRect(), -1, -60, "");
  KxQMapTile minusFive(KxQDoubleRect(), -5, -60, "");
  EXPECT_EQ(0, minusOne.resolution());
  EXPECT_EQ(0, minusFive.resolution());
  EXPECT_EQ(1, log.count("myResolution >= -1"));
}

TEST(KxQMapCoordItem, AlwaysOffTypesStayHiddenAndPerViewItemsShowPerView)
{
  auto data = std::make_unique<KxQMapData>(QStringLiteral("m1"), nullptr);
  data->prototypeMgr()->registerType(QStringLiteral("Hidden"), nullptr,
                                     new KxQPoseData(0, 0, false), QString(), QString(), QString(),
                                     KxQMapPrototypeMgr::ALWAYS_OFF);
  {
    KxQMap map(data.get());
    auto *subject = new KxQPoseData(0, 0, false, &map);
    subject->setType(QStringLiteral("Hidden"));
    auto *item = new KxQMapPose(subject, nullptr, nullptr, 5);
    map.addItem(item, 5);
    kxqtest::MessageCapture log;
    item->show();
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(1, log.count("not permitted to show"));

    ImageMapView one(&map, 10, 10, 1);
    ImageMapView two(&map, 10, 10, 1);
    auto *robotItem = new KxQMapPose(new KxQPoseData(0, 0, false, &map), nullptr, nullptr, 5);
    map.addItem(robotItem, 5);
    EXPECT_FALSE(robotItem->setVisibleInView(&one, true));
    robotItem->setPerViewVisible(true);
    EXPECT_TRUE(robotItem->setVisibleInView(&one, true));
    EXPECT_TRUE(robotItem->isVisible(&one));
    EXPECT_FALSE(robotItem->isVisible(&two));
    EXPECT_TRUE(robotItem->isVisible());
    EXPECT_TRUE(robotItem->setVisibleInView(&two, true));
    EXPECT_TRUE(robotItem->setVisibleInView(&one, false));
    EXPECT_TRUE(robotItem->isVisible());
    EXPECT_TRUE(robotItem->setVisibleInView(&two, false));
    EXPECT_FALSE(robotItem->isVisible());
    EXPECT_FALSE(robotItem->isVisible(&two));
  }
  data.reset();
  kxqtest::flushEvents();
}
