#ifndef KXQMAPBOUNDSINDEX_H
#define KXQMAPBOUNDSINDEX_H

#include "KxQCore/KxQDoubleRect.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <unordered_map>
#include <vector>

class KxQMapItem;

/// The items of a scene's layers by their bounding rectangles, for the hit
/// tests. Square cells in levels of growing size; an item sits in the cell
/// of its lower corner in the level whose cells are larger than it, so a
/// query looks one cell further down and left. Items whose hit test may leave their
/// bounds (KxQMapItem::isHitWithinBounds) or whose bounds are unusable are
/// kept aside and offered to every query. A layer is indexed on its first
/// append or query and kept current by the scene (appended, removed, invalidate) and by
/// its items (moved, forget). A layer that lists an item twice, or an item of
/// another indexed layer, is not indexed: the finds walk its list.
class KxQMapBoundsIndex
{
public:
  KxQMapBoundsIndex() = default;
  KxQMapBoundsIndex(const KxQMapBoundsIndex &) = delete;
  KxQMapBoundsIndex &operator=(const KxQMapBoundsIndex &) = delete;
  ~KxQMapBoundsIndex();

  /// Indexes the layer from list unless it is current; false when the layer
  /// is to be walked.
  bool isIndexed(int layerId, const QList<KxQMapItem *> &list);
  /// Whether item is listed in the layer (indexed by isIndexed).
  bool holds(int layerId, KxQMapItem *item) const;
  /// The items of the layer kept aside.
  int asideCount(int layerId) const;
  /// Appends to out the items of the indexed layer whose bounds meet rect
  /// (as KxQDoubleRect::intersects has it), and those kept aside; unordered.
  void collect(int layerId, const KxQDoubleRect &rect, std::vector<KxQMapItem *> *out) const;

  /// About more items will follow item (just appended) into its layer: the
  /// tables they enter grow once, not each at its own count in one call.
  void reserve(KxQMapItem *item, int more);
  /// Grows a hash table for more entries at once; never shrinks it (a
  /// smaller reserve would rehash every entry).
  template <class Table>
  static void growFor(Table *table, int more)
  {
    if (more > 0 && table->size() + more > table->capacity())
      table->reserve(table->size() + more);
  }
  /// The item was appended to the layer's list (list).
  void appended(int layerId, const QList<KxQMapItem *> &list, KxQMapItem *item);
  /// One entry of item left the layer's list.
  void removed(int layerId, KxQMapItem *item);
  /// The layer's list changed some other way (or went).
  void invalidate(int layerId);
  void clear();
  /// Leaves item out of whichever layer lists it, without a walk.
  void release(KxQMapItem *item);

  /// The item's bounding rectangle changed.
  static void moved(KxQMapItem *item);
  /// The item is being deleted.
  static void forget(KxQMapItem *item);

  /// Whether a query by rect can use the index (finite, not reversed).
  static bool isQueryable(const KxQDoubleRect &rect);
  /// Stands in a layer's list for an item that left it, until the scene
  /// closes the list's gaps; never an item.
  static KxQMapItem *gap();

private:
  enum
  {
    LEVELS = 16
  };
  struct Placed;
  struct Entry
  {
    int layerId;
    /// -1: kept aside.
    int level;
    quint64 cell;
    /// The item tells this index when it moves or dies.
    bool isLinked;
    /// Its place in the cell's list, for a removal without a search.
    int slot;
    /// The cell's list (a map node keeps its place), null when aside.
    std::vector<Placed> *list;
  };
  struct Placed
  {
    KxQMapItem *item;
    KxQDoubleRect bounds;
    /// The item's entry in myEntries.
    Entry *entry;
  };
  struct Layer
  {
    /// Large items share few cells: a cell lists its items.
    std::unordered_map<quint64, std::vector<Placed>> cells[LEVELS];
    QSet<KxQMapItem *> aside;
  };

  void place(Layer *layer, int layerId, KxQMapItem *item);
  void unplace(Layer *layer, KxQMapItem *item, const Entry &entry);
  void unlink(KxQMapItem *item, const Entry &entry);
  /// Forgets the layer: it is indexed again on its next query.
  void drop(int layerId);

  /// The indexed layers.
  QHash<int, Layer *> myLayers;
  /// Layers that are walked, until their list changes.
  QSet<int> myWalkedLayers;
  QHash<KxQMapItem *, Entry> myEntries;
};

#endif // KXQMAPBOUNDSINDEX_H
