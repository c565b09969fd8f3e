#include "KxQMapBoundsIndex.h"

#include "KxQMap/KxQMapItem.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace boundsgrid
{
/// Bounds beyond this (in either direction) are kept aside.
const double LIMIT = std::ldexp(1.0, 39);

double cellSize(int level)
{
  return std::ldexp(1.0, 10 + 2 * level);
}

int cellOf(double coord, double size)
{
  return int(std::floor(coord / size));
}

quint64 cellKey(int x, int y)
{
  return (quint64(quint32(x)) << 32) | quint32(y);
}

bool isIndexable(const KxQDoubleRect &r)
{
  return std::isfinite(r.minX) && std::isfinite(r.minY) && std::isfinite(r.maxX) &&
         std::isfinite(r.maxY) && r.minX <= r.maxX && r.minY <= r.maxY && r.minX >= -LIMIT &&
         r.minY >= -LIMIT && r.maxX <= LIMIT && r.maxY <= LIMIT;
}
} // namespace boundsgrid
} // namespace

KxQMapBoundsIndex::~KxQMapBoundsIndex()
{
  clear();
}

bool KxQMapBoundsIndex::isQueryable(const KxQDoubleRect &rect)
{
  return std::isfinite(rect.minX) && std::isfinite(rect.minY) && std::isfinite(rect.maxX) &&
         std::isfinite(rect.maxY) && rect.minX <= rect.maxX && rect.minY <= rect.maxY;
}

KxQMapItem *KxQMapBoundsIndex::gap()
{
  static char mark;
  return reinterpret_cast<KxQMapItem *>(&mark);
}

bool KxQMapBoundsIndex::isIndexed(int layerId, const QList<KxQMapItem *> &list)
{
  if (myWalkedLayers.contains(layerId))
    return false;
  Layer *layer = myLayers.value(layerId, nullptr);
  if (layer != nullptr)
    return true;
  layer = new Layer;
  myLayers.insert(layerId, layer);
  for (KxQMapItem *item : list)
  {
    if (item == nullptr || item == gap())
      continue;
    if (myEntries.contains(item))
    {
      // Listed twice, or also in another indexed layer.
      drop(layerId);
      myWalkedLayers.insert(layerId);
      return false;
    }
    place(layer, layerId, item);
  }
  return true;
}

bool KxQMapBoundsIndex::holds(int layerId, KxQMapItem *item) const
{
  auto it = myEntries.constFind(item);
  return it != myEntries.constEnd() && it->layerId == layerId;
}

int KxQMapBoundsIndex::asideCount(int layerId) const
{
  Layer *layer = myLayers.value(layerId, nullptr);
  return layer ? layer->aside.size() : 0;
}

void KxQMapBoundsIndex::collect(int layerId, const KxQDoubleRect &rect,
                                std::vector<KxQMapItem *> *out) const
{
  const Layer *layer = myLayers.value(layerId, nullptr);
  if (layer == nullptr)
    return;
  out->insert(out->end(), layer->aside.constBegin(), layer->aside.constEnd());
  // Every indexed bound lies within the limit, so clamping keeps each meeting.
  const double minX = std::max(rect.minX, -boundsgrid::LIMIT);
  const double minY = std::max(rect.minY, -boundsgrid::LIMIT);
  const double maxX = std::min(rect.maxX, boundsgrid::LIMIT);
  const double maxY = std::min(rect.maxY, boundsgrid::LIMIT);
  if (!(minX <= maxX && minY <= maxY))
    return;
  auto take = [&](const Placed &placed)
  {
    if (placed.bounds.intersects(rect))
      out->push_back(placed.item);
  };
  for (int level = 0; level < LEVELS; ++level)
  {
    const auto &cells = layer->cells[level];
    if (cells.empty())
      continue;
    // An item is smaller than its cell, so its lower corner lies at most one
    // cell below and left of the query.
    const double size = boundsgrid::cellSize(level);
    const int x0 = boundsgrid::cellOf(minX, size) - 1;
    const int y0 = boundsgrid::cellOf(minY, size) - 1;
    const int x1 = boundsgrid::cellOf(maxX, size);
    const int y1 = boundsgrid::cellOf(maxY, size);
    const qint64 probes = (qint64(x1) - x0 + 1) * (qint64(y1) - y0 + 1);
    if (probes > qint64(cells.size()))
    {
      for (const auto &cell : cells)
        for (const Placed &placed : cell.second)
          take(placed);
      continue;
    }
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
      {
        const auto cell = cells.find(boundsgrid::cellKey(x, y));
        if (cell != cells.end())
          for (const Placed &placed : cell->second)
            take(placed);
      }
  }
}

void KxQMapBoundsIndex::appended(int layerId, const QList<KxQMapItem *> &list, KxQMapItem *item)
{
  if (item == nullptr || myWalkedLayers.contains(layerId))
    return;
  Layer *layer = myLayers.value(layerId, nullptr);
  if (layer == nullptr)
    isIndexed(layerId, list);
  else if (myEntries.contains(item))
    drop(layerId);
  else
    place(layer, layerId, item);
}

void KxQMapBoundsIndex::reserve(KxQMapItem *item, int more)
{
  if (more <= 0)
    return;
  growFor(&myEntries, more);
  auto it = myEntries.constFind(item);
  Layer *layer = it == myEntries.constEnd() ? nullptr : myLayers.value(it->layerId, nullptr);
  // Items of one kind go aside alike.
  if (layer != nullptr && it->level < 0)
    growFor(&layer->aside, more);
}

void KxQMapBoundsIndex::removed(int layerId, KxQMapItem *item)
{
  if (myWalkedLayers.remove(layerId))
    return;
  Layer *layer = myLayers.value(layerId, nullptr);
  if (layer == nullptr || item == nullptr)
    return;
  auto it = myEntries.find(item);
  if (it == myEntries.end() || it->layerId != layerId)
  {
    drop(layerId);
    return;
  }
  const Entry entry = *it;
  // By key: erasing by position would look for the next entry first.
  myEntries.remove(item);
  unplace(layer, item, entry);
  unlink(item, entry);
}

void KxQMapBoundsIndex::invalidate(int layerId)
{
  myWalkedLayers.remove(layerId);
  drop(layerId);
}

void KxQMapBoundsIndex::clear()
{
  for (auto it = myEntries.constBegin(); it != myEntries.constEnd(); ++it)
    unlink(it.key(), it.value());
  myEntries.clear();
  qDeleteAll(myLayers);
  myLayers.clear();
  myWalkedLayers.clear();
}

void KxQMapBoundsIndex::release(KxQMapItem *item)
{
  auto it = myEntries.constFind(item);
  if (it != myEntries.constEnd())
    removed(it->layerId, item);
}

void KxQMapBoundsIndex::moved(KxQMapItem *item)
{
  KxQMapBoundsIndex *index = item->myBoundsIndex;
  auto it = index->myEntries.find(item);
  if (it == index->myEntries.end())
    return;
  const Entry entry = *it;
  Layer *layer = index->myLayers.value(entry.layerId, nullptr);
  index->unplace(layer, item, entry);
  index->place(layer, entry.layerId, item);
  // Kept aside now (its hit test may leave its bounds): it tells no more.
  if (entry.isLinked && !index->myEntries.value(item).isLinked)
    item->myBoundsIndex = nullptr;
}

void KxQMapBoundsIndex::forget(KxQMapItem *item)
{
  // Deleted while listed: the list holds a dead entry, so the layer is
  // looked at afresh.
  KxQMapBoundsIndex *index = item->myBoundsIndex;
  auto it = index->myEntries.constFind(item);
  if (it == index->myEntries.constEnd())
    item->myBoundsIndex = nullptr;
  else
    index->drop(it->layerId);
}

void KxQMapBoundsIndex::place(Layer *layer, int layerId, KxQMapItem *item)
{
  Entry entry{layerId, -1, 0, false, -1, nullptr};
  // An item that another scene's index follows (still listed there) stays
  // aside here.
  if (item->isHitWithinBounds() && (item->myBoundsIndex == nullptr || item->myBoundsIndex == this))
  {
    entry.isLinked = true;
    item->myBoundsIndex = this;
    const KxQDoubleRect &r = item->myBoundingRect;
    if (boundsgrid::isIndexable(r))
    {
      // Strictly smaller than the cell: the difference is rounded, the
      // cell size is exact.
      const double extent = std::max(r.maxX - r.minX, r.maxY - r.minY);
      int level = 0;
      while (level < LEVELS && !(extent < boundsgrid::cellSize(level)))
        ++level;
      if (level < LEVELS)
      {
        const double size = boundsgrid::cellSize(level);
        entry.level = level;
        entry.cell =
            boundsgrid::cellKey(boundsgrid::cellOf(r.minX, size), boundsgrid::cellOf(r.minY, size));
        std::vector<Placed> &cell = layer->cells[level][entry.cell];
        entry.slot = int(cell.size());
        entry.list = &cell;
        cell.push_back(Placed{item, r, nullptr});
      }
    }
  }
  if (entry.level < 0)
    layer->aside.insert(item);
  // A hash node keeps its place while its key is in: the cell's list
  // points at the entry.
  Entry *placed = &myEntries.insert(item, entry).value();
  if (entry.list != nullptr)
    entry.list->back().entry = placed;
}

void KxQMapBoundsIndex::unplace(Layer *layer, KxQMapItem *item, const Entry &entry)
{
  if (entry.level < 0)
  {
    layer->aside.remove(item);
    return;
  }
  // Straight to the cell's list: no walk of the cells' table.
  if (entry.list == nullptr)
    return;
  std::vector<Placed> &placed = *entry.list;
  int slot = entry.slot;
  if (slot < 0 || slot >= int(placed.size()) || placed[size_t(slot)].item != item)
  {
    slot = -1;
    for (size_t i = 0; i < placed.size() && slot < 0; ++i)
      if (placed[i].item == item)
        slot = int(i);
    if (slot < 0)
      return;
  }
  // The last item of the cell takes the freed place.
  if (size_t(slot) + 1 != placed.size())
  {
    placed[size_t(slot)] = placed.back();
    placed[size_t(slot)].entry->slot = slot;
  }
  placed.pop_back();
  if (placed.empty())
    layer->cells[entry.level].erase(entry.cell);
}

void KxQMapBoundsIndex::unlink(KxQMapItem *item, const Entry &entry)
{
  if (entry.isLinked)
    item->myBoundsIndex = nullptr;
}

void KxQMapBoundsIndex::drop(int layerId)
{
  Layer *layer = myLayers.take(layerId);
  if (layer == nullptr)
    return;
  auto forgetEntry = [&](KxQMapItem *item)
  {
    auto it = myEntries.find(item);
    if (it == myEntries.end() || it->layerId != layerId)
      return;
    unlink(item, *it);
    myEntries.erase(it);
  };
  for (KxQMapItem *item : qAsConst(layer->aside))
    forgetEntry(item);
  for (const auto &cells : layer->cells)
    for (const auto &cell : cells)
      for (const Placed &placed : cell.second)
        forgetEntry(placed.item);
  delete layer;
}
