#include "KxQMap/KxQMap.h"

#include "KxQChildList.h"
#include "KxQMapBoundsIndex.h"
#include "KxQMapLayerPicture.h"
#include "KxQTableRelease.h"

#include "KxQMap/KxQMapRobot.h"
#include "KxQRobot/KxQRobotData.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGeometry.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQLaterTurn.h"
#include "KxQCore/KxQLineData.h"
#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapCoordItemUpdater.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapDataLine.h"
#include "KxQMap/KxQMapItem.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapItemVisitor.h"
#include "KxQMap/KxQMapLineCut.h"
#include "KxQMap/KxQMapPose.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapTile.h"
#include "KxQMap/KxQMapTileCache.h"
#include "KxQMap/KxQMapTileComposite.h"
#include "KxQMap/KxQMapTileCreatorHelper.h"
#include "KxQMap/KxQMapTileDataLines.h"
#include "KxQMap/KxQMapUserPrefs.h"
#include "KxQMap/KxQMapView.h"
#include "platform/KxHeapTrim.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QScopeGuard>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <limits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
const char *const UNIT = "KxQMap/KxQMap";
const int LAST_BACKGROUND_LAYER = 21;
/// Objects of one id past which a removal is looked up by its object.
const int MANY_OF_ONE_ID = 64;
const int POINT_TILE_BASE = -70;
const int LAST_POINT_TILE_LAYER = -51;
const int DATA_LINE_ITEM_BASE = -40;
const int DATA_LINE_TILE_LAYER = -30;
/// Points a tile build reads from the map data at a time.
const int YIELD_COUNT = 10000;
/// The time a tile build runs between two yields (ms); the first points
/// make most of the tiles, which costs far more than sorting the rest.
const int BUILD_SLICE_MS = 8;
/// Points (or lines) between two looks at the build's clock.
const int BUILD_CHECK_COUNT = 512;
/// Points (or lines) between two yields of a build, when a test set them
/// (setBuildYieldSteps); 0: by the clock.
int ourBuildYieldSteps = 0;
/// The time the polish of the point tiles runs between two yields (ms): a
/// row of a big map's tiles splits into thousands of sub-tiles.
const int POLISH_SLICE_MS = 10;
/// A closed scene of this many items or more lets them go in slices of
/// about this long, a slice per loop turn.
const int RELEASE_IN_SLICES_ITEMS = 5000;
const qint64 RELEASE_SLICE_NS = 8000000;
const int RELEASE_SLICE_ITEMS = 2048;
/// Objects from which a map's items are made a slice per loop turn.
const int SLICED_ITEM_COUNT = 5000;
/// The time one slice of item making takes at most (ms): with a repaint
/// between two slices the GUI thread still answers within 50 ms. Other
/// work that ran while the slice waited for its turn comes off it, down to
/// ITEM_SLICE_MIN_MS.
const int ITEM_SLICE_MS = 20;
const int ITEM_SLICE_MIN_MS = 5;
/// The time between the first two updates of the views while slices make
/// items (ms); it doubles after each.
const int SLICE_UPDATE_MS = 250;
/// Cells along each axis of the grid the editable data lines are cut
/// along for their pictures.
const int LINE_TILE_GRID = 16;
/// Lines from which on their tiles are cut on a worker.
const int LINE_CUT_WORKER_COUNT = 20000;
/// Millimetres a pixel spans at least when the editable data lines are
/// drawn from their tiles.
const double LINE_TILE_MIN_SCALE = 10.0;
/// Editable data lines from which on a line gets its item only when it is
/// picked, selected or edited; the tiles draw the lines at every zoom.
const int LAZY_LINE_COUNT = 20000;
/// Items made for picks that are kept before the oldest unused go.
const int LAZY_LINE_ITEMS_KEPT = 1000;
/// The margin a line item's bounds have around the line (mm).
const double LINE_ITEM_MARGIN = 50.0;

bool isUsable(const KxQDoubleRect &rect)
{
  return !KxQ::isZeroBounds(rect) && !KxQ::isEmptyBounds(rect);
}

bool containsRect(const KxQDoubleRect &outer, const KxQDoubleRect &inner)
{
  return outer.contains(inner.minX, inner.minY) && outer.contains(inner.maxX, inner.maxY);
}

QString mapIdText(KxQMapData *data)
{
  return data ? data->mapId() : QStringLiteral("NULL");
}

/// Drops subject's entry under id. A lone entry goes by key: the removal by
/// key and value erases by position, which first looks for the next entry
/// (another bucket's, a cache miss on a large table).
void dropSubjectById(QMultiHash<int, KxQCoordDataSubject *> *byId, int id,
                     KxQCoordDataSubject *subject)
{
  const auto it = byId->constFind(id);
  if (it == byId->constEnd())
    return;
  // Whether the id has others is told by the next entry: a count walks
  // them all (every object read without an id has the id 0).
  auto next = it;
  ++next;
  if (next != byId->constEnd() && next.key() == id)
    byId->remove(id, subject);
  else if (it.value() == subject)
    byId->remove(id);
}
} // namespace

/// The item of one map object, with the type it was made for.
struct KxQMapObjectItem
{
  QPointer<KxQMapCoordItem> item;
  QString type;
  int objectId;
};

/// Finds an item's place in its layer's list without a scan: each entry of
/// a layer has a number that grows along the list, kept beside it. addItem
/// and removeItem keep the numbers; a removal leaves a gap
/// (KxQMapBoundsIndex::gap) in the list, closed with the numbers' own by
/// closeGaps before anyone else reads the list. Any other change to a list
/// drops the numbers and the next lookup renumbers the list. The same calls
/// keep the index of the items' bounds. Tile layers are left out: a tile's
/// hit test may leave its bounds, so every tile would sit aside, and a
/// query walks such a layer's list anyway; kept, the tiles of a scan's map
/// grew three tables at once, tens of milliseconds on the GUI thread.
class KxQMapLayerIndex
{
public:
  KxQMapBoundsIndex &bounds() { return myBounds; }

  /// Whether the layer's items are numbered and their bounds indexed.
  static bool isKept(int layerId) { return !KxQMap::isTileLayer(layerId); }

  /// The item's first place in list (the layer's list), -1 when absent.
  int indexOf(int layerId, const QList<KxQMapItem *> &list, KxQMapItem *item)
  {
    if (!isKept(layerId))
      return list.indexOf(item);
    Numbers &numbers = myNumbers[layerId];
    if (numbers.size() != size_t(list.size()))
      renumber(&numbers, list);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
      auto found = myItemNumbers.constFind(item);
      if (found == myItemNumbers.constEnd())
        break;
      // Numbers run without holes until items of other layers come between:
      // the place they give is tried before a search.
      const quint64 number = found.value();
      const bool isAfterFirst = !numbers.empty() && number >= numbers.front();
      const quint64 guess = isAfterFirst ? number - numbers.front() : 0;
      const auto at =
          isAfterFirst && guess < quint64(numbers.size()) && numbers[size_t(guess)] == number
              ? numbers.begin() + qptrdiff(guess)
              : std::lower_bound(numbers.begin(), numbers.end(), number);
      if (at != numbers.end() && *at == number)
      {
        const int index = int(at - numbers.begin());
        if (list.at(index) == item)
          return index;
      }
      // A stale number (another layer, or a dead item's address reused).
      renumber(&numbers, list);
    }
    return list.indexOf(item);
  }
  /// The item was appended to list.
  void appended(int layerId, const QList<KxQMapItem *> &list, KxQMapItem *item)
  {
    if (!isKept(layerId))
      return;
    myBounds.appended(layerId, list, item);
    Numbers &numbers = myNumbers[layerId];
    if (numbers.size() + 1 != size_t(list.size()) || myItemNumbers.contains(item))
    {
      // Out of step, or listed before (or a stale entry): the next lookup
      // renumbers.
      numbers.clear();
      return;
    }
    numbers.push_back(myNext);
    myItemNumbers.insert(item, myNext++);
  }
  /// About more items will follow item (just appended) into its layer.
  void reserve(int layerId, KxQMapItem *item, int more)
  {
    if (!isKept(layerId) || more <= 0)
      return;
    myBounds.reserve(item, more);
    KxQMapBoundsIndex::growFor(&myItemNumbers, more);
    auto numbers = myNumbers.find(layerId);
    if (numbers != myNumbers.end())
      numbers->reserve(numbers->size() + size_t(more));
  }
  /// The entry at index (found by indexOf) became a gap.
  void removed(int layerId, int index, KxQMapItem *item)
  {
    Q_UNUSED(index);
    if (!isKept(layerId))
      return;
    myBounds.removed(layerId, item);
    myItemNumbers.remove(item);
  }
  /// Drops the gaps of list (the layer's list), keeping the order of the
  /// rest.
  void closeGaps(int layerId, QList<KxQMapItem *> *list)
  {
    KxQMapItem *const gap = KxQMapBoundsIndex::gap();
    auto found = myNumbers.find(layerId);
    Numbers *numbers = found == myNumbers.end() || found->size() != size_t(list->size())
                           ? nullptr
                           : &found.value();
    if (found != myNumbers.end() && numbers == nullptr)
      found->clear();
    QList<KxQMapItem *> kept;
    kept.reserve(list->size());
    size_t keptNumbers = 0;
    for (int i = 0; i < list->size(); ++i)
    {
      KxQMapItem *item = list->at(i);
      if (item == gap)
        continue;
      kept.append(item);
      if (numbers)
        (*numbers)[keptNumbers++] = (*numbers)[size_t(i)];
    }
    if (numbers)
      numbers->resize(keptNumbers);
    myItemNumbers.remove(gap);
    *list = kept;
  }
  /// The layer's list was changed or dropped some other way; items: those
  /// it held before.
  void invalidate(int layerId, const QList<KxQMapItem *> &items)
  {
    if (!isKept(layerId))
      return;
    myBounds.invalidate(layerId);
    myNumbers.remove(layerId);
    for (KxQMapItem *item : items)
      myItemNumbers.remove(item);
  }

  /// Drops every layer's numbers and bounds.
  void clear()
  {
    myBounds.clear();
    myNumbers.clear();
    myItemNumbers.clear();
  }
  /// The item, about to go with the scene, leaves the tables (a listed
  /// item's deletion would drop its whole layer's index).
  void release(KxQMapItem *item)
  {
    myBounds.release(item);
    myItemNumbers.remove(item);
  }

private:
  /// The numbers of a layer's entries (gaps too) in list order.
  using Numbers = std::vector<quint64>;

  void renumber(Numbers *numbers, const QList<KxQMapItem *> &list)
  {
    numbers->resize(size_t(list.size()));
    const quint64 base = myNext;
    myNext += quint64(list.size());
    // Backwards, so that an item listed twice keeps its first place.
    for (int i = list.size() - 1; i >= 0; --i)
    {
      (*numbers)[size_t(i)] = base + quint64(i);
      myItemNumbers.insert(list.at(i), base + quint64(i));
    }
  }

  QHash<int, Numbers> myNumbers;
  QHash<KxQMapItem *, quint64> myItemNumbers;
  quint64 myNext = 0;
  KxQMapBoundsIndex myBounds;
};

struct KxQMapPrivate
{
  /// Whether the object has an item that draws it.
  bool hasObjectItem(KxQCoordDataSubject *object) const
  {
    auto it = objectItems.constFind(object);
    return it != objectItems.constEnd() && it->item && it->item->subject() == object;
  }
  void untrackSubject(KxQCoordDataSubject *subject)
  {
    auto it = objectItems.find(subject);
    if (it == objectItems.end())
      return;
    dropSubjectById(&objectsById, it->objectId, subject);
    // By key: erasing by position would look for the next entry first.
    objectItems.remove(subject);
  }
  void trackObjectItem(KxQMapCoordItem *item)
  {
    KxQCoordDataSubject *subject = item->subject();
    if (subject == nullptr)
      return;
    untrackSubject(subject);
    objectItems.insert(subject, KxQMapObjectItem{QPointer<KxQMapCoordItem>(item), item->type(),
                                                 subject->objectId()});
    objectsById.insert(subject->objectId(), subject);
  }

  /// About more items will follow item (just added to layerId and
  /// tracked).
  void reserve(int layerId, KxQMapItem *item, int more)
  {
    if (more <= 0)
      return;
    layerIndex.reserve(layerId, item, more);
    auto list = layerLists.find(layerId);
    if (list != layerLists.end())
      list->reserve(list->size() + more);
    KxQMapBoundsIndex::growFor(&objectItems, more);
    KxQMapBoundsIndex::growFor(&objectsById, more);
  }

  /// The layers' lists, their gaps closed.
  QMap<int, QList<KxQMapItem *>> &layers()
  {
    if (!gappedLayers.isEmpty())
      closeGaps();
    return layerLists;
  }
  void closeGaps()
  {
    const QSet<int> gapped = std::move(gappedLayers);
    gappedLayers.clear();
    for (int layerId : gapped)
    {
      auto it = layerLists.find(layerId);
      if (it != layerLists.end())
        layerIndex.closeGaps(layerId, &it.value());
    }
  }

  /// Read through layers() but by addItem and removeItem: a removal leaves
  /// a gap in its list.
  QMap<int, QList<KxQMapItem *>> layerLists;
  QSet<int> gappedLayers;
  KxQMapLayerIndex layerIndex;
  QMap<QString, KxQMapItemUserPrefs *> itemPrefsByType;
  /// The preferences the items of a type share: a copy of the prototype's,
  /// made at the first ask (null where the prototype has none).
  KxQMapItemUserPrefs *prefsOfType(const QString &type, KxQMapCoordItem *prototype)
  {
    KxQMapItemUserPrefs *prefs = itemPrefsByType.value(type, nullptr);
    if (prefs == nullptr && prototype != nullptr && prototype->prefs())
    {
      prefs = qobject_cast<KxQMapItemUserPrefs *>(prototype->prefs()->clone());
      if (prefs)
      {
        itemPrefsByType.insert(type, prefs);
        // The items of the type draw as these say.
        if (scene != nullptr)
          QObject::connect(prefs, &KxQUserPrefs::prefsChanged, scene,
                           [this] { ++pictureGeneration; });
      }
    }
    return prefs;
  }
  QList<KxQMapCoordItemUpdater *> updaters;
  QMap<QString, KxQMapItem *> tagIndex;
  bool isUpdateScheduled = false;
  /// Object items by subject; an entry whose item no longer draws that
  /// subject is stale (the subject died and its address may be reused).
  QHash<KxQCoordDataSubject *, KxQMapObjectItem> objectItems;
  /// The same subjects by the object id they had when their item was made.
  QMultiHash<int, KxQCoordDataSubject *> objectsById;
  /// Kept between hit tests, so that they allocate nothing.
  std::vector<KxQMapItem *> nearItems;
  std::vector<std::pair<int, KxQMapItem *>> orderedItems;
  /// Grows when every view's layer pictures go stale (KxQMapLayerPicture),
  /// and with every change of a layer's list.
  quint64 pictureGeneration = 0;
  /// Grows when items leave a layer's list (a picture's making holds them).
  quint64 pictureTakenSerial = 0;
  /// The scene, for the prefs' connections.
  KxQMap *scene = nullptr;
  /// The same for the drawing.
  std::vector<KxQMapItem *> drawnNear;
  std::vector<std::pair<int, KxQMapItem *>> drawnOrdered;
  std::vector<int> nearLines;
  /// Marks of the lines a query of several cells took (see linesNear).
  std::vector<quint32> lineStamps;
  quint32 lineStamp = 0;
  /// The editable data lines cut into tiles, drawn in place of their items
  /// at coarse zoom. Not a layer: nothing picks, erases or visits them.
  QList<KxQMapTile *> lineTiles;
  /// The same cut by scan type: its lines and, by cell, the numbers of those
  /// crossing it; the hit tests' index of the lines while the tiles are
  /// current.
  struct LineCells
  {
    std::shared_ptr<const KxQMapLineCut> cut;
    std::vector<QVector<int>> numbers;
  };
  QHash<QString, LineCells> lineCells;
  /// The lines changed since the tiles were made (or none were made).
  bool isLineTilesDirty = true;
  /// A large map: the data lines have items only where needed (see
  /// makeLineItemsIn); the tiles draw them.
  bool isLazyLines = false;
  /// The data lines of a type as last read, for finding lines without
  /// items; read again when the type's list or a line changed.
  struct LineList
  {
    QList<KxQCoordDataSubject *> objects;
    std::vector<QLine> lines;
    bool isStale = true;
  };
  QHash<QString, LineList> lineLists;
  bool isLineListDirty = true;
  /// Items made by makeLineItemsIn, oldest first, and those of them that
  /// were selected (kept for good: an undo may change their lines).
  QList<QPointer<KxQMapCoordItem>> lazyLineItems;
  QSet<KxQMapItem *> keptLineItems;
  bool isLineTrimPosted = false;
  bool isLineTilesRebuildPosted = false;
  /// Changed by every cut of the lines; a worker's older cut is dropped.
  quint64 lineCutSerial = 0;
  /// A large map's items are made a slice per loop turn: the types still
  /// to do, in order, and the place in the current type's objects.
  QStringList sliceTypes;
  QString sliceType;
  QList<KxQCoordDataSubject *> sliceObjects;
  int sliceNext = 0;
  /// The tables are grown for the rest of the walk at its first item.
  bool isSliceReserveOwed = false;
  bool isSliceAdding = false;
  /// Changed by every new build: a slice of an older one stops.
  quint64 buildSerial = 0;
  /// Since the views were last told of the items made by slices.
  QElapsedTimer sliceShown;
  bool isSliceSeen = false;
  /// A repaint of the views is due at the next slice's turn.
  bool isSliceShowOwed = false;
  qint64 sliceUpdateMs = 0;
  KxQDoubleRect sliceDirty;
  /// The scene's teardown (see KxQMap::beginRelease): the items its layers
  /// listed, sorted, those deleted, and the places reached.
  struct Release
  {
    bool isBegun = false;
    /// Deleting itself a slice per loop turn (see KxQMap::destroy).
    bool isSliced = false;
    std::vector<QObject *> listed;
    std::vector<char> taken;
    /// Those of them that are not the scene's children.
    QList<QPointer<KxQMapItem>> strays;
    int nextChild = 0;
    int nextStray = 0;
    int tableStep = 0;
    /// Small blocks merged as freed while the slices go (see KxHeapTrim).
    std::unique_ptr<KxHeapTrim::MergeScope> merging;
  };
  Release release;
};

KxQMap::KxQMap(KxQMapData *mapData, QObject *parent, const char *name, bool freePointsAfterTiles,
               ObjectCreation createType)
    : QObject(parent), myPrivate(new KxQMapPrivate), myUserPrefs(nullptr), myMainTileRowCount(100),
      myMainTileColCount(100), myMainTileSubdivideThreshold(100), mySubTileRowCount(3),
      mySubTileColCount(3), mySubTileSubdivideThreshold(100), myHelper(nullptr),
      myIsFreePointsAfterTiles(freePointsAfterTiles), myCreateType(createType),
      myIsDataChangePending(false), myIsUpdatesEnabled(true), myUpdateTimer(nullptr),
      myIsBoundsDirty(true), myIsWaitCursorShown(false), myIsSleeping(false),
      myIsDeleteRequested(false), myIsBackgroundDirty(true), myIsInEventUpdate(false),
      myIsMapItemsCreated(false), myMutex(QMutex::Recursive)
{
  myPrivate->scene = this;
  if (name != nullptr)
    setObjectName(QString::fromUtf8(name));
  if (mapData != nullptr)
  {
    myMapDataPtr = mapData;
    connectMapData(mapData);
  }
}

void KxQMap::connectMapData(KxQMapData *mapData)
{
  disconnect(mapData, SIGNAL(destroyed()), this, SLOT(handleMapDataDestroyed()));
  connect(mapData, SIGNAL(destroyed()), this, SLOT(handleMapDataDestroyed()));
  if (mapData->connectInitialized(this, SLOT(createMapItems()), nullptr))
    createMapItems(myCreateType);
}

void KxQMap::disconnectMapData()
{
  if (myMapDataPtr)
    disconnect(myMapDataPtr.data(), nullptr, this, nullptr);
}

KxQMap::~KxQMap()
{
  qDebug("KxQMap::dtor() for %s (@ %p)", qPrintable(mapIdText(myMapDataPtr.data())),
         static_cast<void *>(this));
  beginRelease();
  {
    std::lock_guard<QMutex> guard(myMutex);
    qDebug("KxQMap::dtor() destruction proceeding");
    // Item destructors ask nothing of the scene.
    myPrivate->layerIndex.bounds().clear();
    releaseItems(0);
    // The other children but widgets go last, in their order.
    QList<QPointer<QObject>> others;
    for (QObject *child : this->children())
      if (!child->isWidgetType())
        others.append(child);
    for (const QPointer<QObject> &other : qAsConst(others))
      if (!other.isNull())
        other->setParent(nullptr);
    for (const QPointer<QObject> &other : qAsConst(others))
      if (!other.isNull())
        other->setParent(this);
    qDeleteAll(myPrivate->itemPrefsByType);
    myPrivate->itemPrefsByType.clear();
    const auto updaters = myPrivate->updaters;
    myPrivate->updaters.clear();
    for (KxQMapCoordItemUpdater *updater : updaters)
    {
      updater->detachMap();
      delete updater;
    }
    delete myPrivate;
    myPrivate = nullptr;
  }
  restoreWaitCursor();
  qDebug("KxQMap::dtor() for %s (@ %p) complete", "NULL", static_cast<void *>(this));
}

void KxQMap::beginRelease()
{
  KxQMapPrivate::Release &release = myPrivate->release;
  if (release.isBegun)
    return;
  release.isBegun = true;
  // Views that outlive the scene are left without one.
  const QList<KxQMapView *> views = myMapViews;
  for (KxQMapView *view : views)
    view->setMap(nullptr);
  myMapViews.clear();
  std::lock_guard<QMutex> guard(myMutex);
  disconnectMapData();
  myMapDataPtr.clear();
  KxQMapPose::stopMeasuringLabelsAhead();
  stopTileCreator();
  stopUpdateTimer();
  // Blocked, the shared preferences reach no item; a sliced release
  // leaves their connections (one per item) to go with the items.
  for (KxQMapItemUserPrefs *prefs : qAsConst(myPrivate->itemPrefsByType))
  {
    prefs->blockSignals(true);
    if (!release.isSliced)
      prefs->disconnect();
  }
  const auto layers = myPrivate->layers();
  myPrivate->layers().clear();
  mySelectedItems.clear();
  mySelectedSubjects.clear();
  myMarkedItems.clear();
  // Items leave their groups as they go (see releaseItems).
  if (!release.isSliced)
    for (const QList<KxQMapItem *> &list : layers)
      for (KxQMapItem *item : list)
        if (item)
          item->setGroupItem(nullptr);
  // The listed items, sorted, each taken once (a sorted array: a hash of
  // a big scene's items costs more to fill and free than the lookups).
  for (const QList<KxQMapItem *> &list : layers)
    for (KxQMapItem *item : list)
      if (item)
        release.listed.push_back(item);
  std::sort(release.listed.begin(), release.listed.end());
  release.listed.erase(std::unique(release.listed.begin(), release.listed.end()),
                       release.listed.end());
  release.taken.assign(release.listed.size(), 0);
  // Their owners may delete them between two slices.
  for (QObject *item : release.listed)
    if (item->parent() != this)
      release.strays.append(static_cast<KxQMapItem *>(item));
}

bool KxQMap::releaseItems(qint64 budgetNs)
{
  KxQMapPrivate::Release &release = myPrivate->release;
  const auto take = [&release](QObject *object) -> KxQMapItem *
  {
    const auto found = std::lower_bound(release.listed.begin(), release.listed.end(), object);
    if (found == release.listed.end() || *found != object ||
        release.taken[size_t(found - release.listed.begin())])
      return nullptr;
    release.taken[size_t(found - release.listed.begin())] = 1;
    return static_cast<KxQMapItem *>(*found);
  };
  // A big table freed at once takes many times the item's share, each
  // entry a cache miss.
  std::function<void(KxQMapItem *)> releaseFromTables = [&](KxQMapItem *item)
  {
    // Its child items go with it.
    for (QObject *child : item->children())
      if (auto *childItem = qobject_cast<KxQMapItem *>(child))
        releaseFromTables(childItem);
    item->setGroupItem(nullptr);
    myPrivate->layerIndex.release(item);
    if (auto *coordItem = qobject_cast<KxQMapCoordItem *>(item))
    {
      KxQCoordDataSubject *subject = coordItem->subject();
      auto found = myPrivate->objectItems.constFind(subject);
      // By key: erasing by position would look for the next entry first.
      if (found != myPrivate->objectItems.constEnd() && found->item.data() == coordItem)
        myPrivate->objectItems.remove(subject);
    }
  };
  QElapsedTimer clock;
  clock.start();
  int count = 0;
  const auto isOver = [&]()
  {
    ++count;
    return budgetNs > 0 &&
           (count > RELEASE_SLICE_ITEMS || (count % 64 == 0 && clock.nsecsElapsed() > budgetNs));
  };
  // Deleted in the order of the scene's children where they are its
  // children: Qt looks a dying child up from the front of that list, so
  // the layer order would make closing a big scene quadratic. Other
  // children ahead of them are stepped over and stay. The list is read
  // afresh at each step: a deletion may take other children with it.
  const QObjectList &children = this->children();
  while (release.nextChild < children.size())
  {
    if (isOver())
      return false;
    KxQMapItem *item = take(children.at(release.nextChild));
    if (item == nullptr)
    {
      ++release.nextChild;
      continue;
    }
    releaseFromTables(item);
    delete item;
  }
  // Listed items of other parents, unless these went meanwhile.
  while (release.nextStray < release.strays.size())
  {
    if (isOver())
      return false;
    KxQMapItem *stray = release.strays.at(release.nextStray++).data();
    KxQMapItem *item = stray != nullptr ? take(stray) : nullptr;
    if (item == nullptr)
      continue;
    releaseFromTables(item);
    delete item;
  }
  return true;
}

void KxQMap::releaseSlice()
{
  // The items unlisted and sorted make a turn of their own.
  const bool isBegun = myPrivate->release.isBegun;
  beginRelease();
  std::lock_guard<QMutex> guard(myMutex);
  if (!isBegun || !releaseItems(RELEASE_SLICE_NS))
  {
    askReleaseSlice();
    return;
  }
  // Then the big tables, a part a turn.
  QElapsedTimer clock;
  clock.start();
  int count = 0;
  const auto isOver = [&]()
  { return ++count % 64 == 0 && clock.nsecsElapsed() > RELEASE_SLICE_NS; };
  bool isDone = true;
  switch (myPrivate->release.tableStep)
  {
  case 0:
    myPrivate->layerIndex.clear();
    break;
  case 1:
    isDone = KxQTableRelease::eraseWithin(&myPrivate->objectItems, isOver);
    break;
  case 2:
    isDone = KxQTableRelease::eraseWithin(&myPrivate->objectsById, isOver) &&
             KxQTableRelease::eraseWithin(&myPrivate->tagIndex, isOver);
    break;
  default:
    deleteLater();
    return;
  }
  if (isDone)
    ++myPrivate->release.tableStep;
  askReleaseSlice();
}

void KxQMap::askReleaseSlice()
{
  // From a timer: slices posted one from the other would run back to back
  // ahead of the loop's timers and input.
  KxQLaterTurn::run(this, [this] { releaseSlice(); });
}

void KxQMap::destroy()
{
  myIsDeleteRequested = true;
  restoreWaitCursor();
  if (myHelper)
    myHelper->handleQuit();
  const QString mapId = mapIdText(myMapDataPtr.data());
  disconnectMapData();
  myMapDataPtr.clear();
  if (myIsSleeping)
  {
    qDebug("KxQMap::destroy cannot destroy sleeping map %s", qPrintable(mapId));
    return;
  }
  int itemCount = 0;
  for (const QList<KxQMapItem *> &list : qAsConst(myPrivate->layerLists))
    itemCount += list.size();
  if (myPrivate->release.isSliced)
    return;
  QCoreApplication *app = QCoreApplication::instance();
  if (itemCount < RELEASE_IN_SLICES_ITEMS || app == nullptr)
  {
    deleteLater();
    return;
  }
  // A big scene's items go a slice per loop turn (deleting 100,000 of them
  // takes the best part of a second); a quit meanwhile deletes the rest at
  // once, as the loop's last deferred deletion.
  myPrivate->release.isSliced = true;
  myPrivate->release.merging.reset(new KxHeapTrim::MergeScope);
  connect(app, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
  askReleaseSlice();
}

void KxQMap::showWaitCursor()
{
  if (myIsWaitCursorShown ||
      qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
    return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  myIsWaitCursorShown = true;
}

void KxQMap::restoreWaitCursor()
{
  if (!myIsWaitCursorShown)
    return;
  QGuiApplication::restoreOverrideCursor();
  myIsWaitCursorShown = false;
}

bool KxQMap::isAwake()
{
  return !myIsSleeping;
}

KxQMapData *KxQMap::mapData()
{
  return myMapDataPtr.data();
}

void KxQMap::lock()
{
  myMutex.lock();
}

void KxQMap::unlock()
{
  myMutex.unlock();
}

void KxQMap::visitItems(KxQMapItemVisitor *visitor, int layerId)
{
  for (auto it = myPrivate->layers().constBegin(); it != myPrivate->layers().constEnd(); ++it)
  {
    if (layerId != KxQ::NULL_LAYER_ID && it.key() != layerId)
      continue;
    for (KxQMapItem *item : it.value())
      if (item != KxQMapBoundsIndex::gap() && KXQ_ASSERT(item != NULL, UNIT))
        item->accept(visitor);
  }
}

KxQMapUserPrefs *KxQMap::userPrefs(bool readState)
{
  if (myUserPrefs == nullptr)
    myUserPrefs = new KxQMapUserPrefs(QString(), readState, this);
  return myUserPrefs;
}

bool KxQMap::areMapItemsCreated()
{
  return myIsMapItemsCreated;
}

// ---------------------------------------------------------------- binding

void KxQMap::forgetItemPrefs()
{
  QSet<KxQMapItemUserPrefs *> copies;
  for (KxQMapItemUserPrefs *prefs : qAsConst(myPrivate->itemPrefsByType))
  {
    prefs->disconnect();
    copies.insert(prefs);
  }
  // Items that outlive a rebinding (robot items) must not keep a copy
  // that goes now.
  for (const QList<KxQMapItem *> &list : qAsConst(myPrivate->layers()))
    for (KxQMapItem *item : list)
      if (auto *coordItem = qobject_cast<KxQMapCoordItem *>(item))
        if (copies.contains(coordItem->prefs()))
          coordItem->setPrefs(nullptr);
  qDeleteAll(copies);
  myPrivate->itemPrefsByType.clear();
}

void KxQMap::setMapData(KxQMapData *mapData, ObjectCreation createType)
{
  if (mapData != nullptr && mapData == myMapDataPtr.data())
    return;
  stopUpdateTimer();
  for (KxQMapItemUserPrefs *prefs : qAsConst(myPrivate->itemPrefsByType))
    prefs->disconnect();
  myIsDataChangePending = true;
  stopTileCreator();
  disconnectMapData();
  restoreWaitCursor();
  clearSelection(true);
  clearMarked();
  for (KxQMapCoordItemUpdater *updater : qAsConst(myPrivate->updaters))
  {
    KxQMapItem *item = qobject_cast<KxQMapItem *>(updater->item());
    if (item && isMapDataLayer(item->layerId()))
      updater->setItem(nullptr);
  }
  // An item listed twice, or in two layers, is deleted once.
  QSet<KxQMapItem *> deleted;
  for (auto it = myPrivate->layers().begin(); it != myPrivate->layers().end(); ++it)
  {
    if (!isMapDataLayer(it.key()))
    {
      if (it.key() > 20)
        break;
      continue;
    }
    const QList<KxQMapItem *> items = it.value();
    it->clear();
    myPrivate->layerIndex.invalidate(it.key(), items);
    for (KxQMapItem *item : items)
      if (item && !deleted.contains(item))
      {
        deleted.insert(item);
        untrackObjectItem(item);
        delete item;
      }
  }
  myPrivate->tagIndex.clear();
  forgetItemPrefs();
  deleteDataLineTiles();
  // A build of the old data in slices stops.
  ++myPrivate->buildSerial;
  myPrivate->sliceTypes.clear();
  myPrivate->sliceType.clear();
  myPrivate->sliceObjects.clear();
  myIsMapItemsCreated = false;
  myPrivate->isLazyLines = false;
  myPrivate->lineLists.clear();
  myPrivate->lazyLineItems.clear();
  myPrivate->keptLineItems.clear();
  myMapDataPtr = mapData;
  myIsBackgroundDirty = true;
  myIsBoundsDirty = true;
  emit mapDataSet();
  myCreateType = createType;
  myIsDataChangePending = false;
  if (mapData != nullptr)
    connectMapData(mapData);
}

void KxQMap::setMapDataLater(KxQMapData *mapData)
{
  myPendingMapDataPtr = mapData;
  QTimer::singleShot(0, this, SLOT(handleLoadMapTimerExpired()));
}

void KxQMap::handleLoadMapTimerExpired()
{
  if (!myPendingMapDataPtr)
    return;
  connect(this, SIGNAL(mapItemsCreated()), this, SLOT(handleMapItemsCreated()),
          Qt::UniqueConnection);
  KxQMapData *pending = myPendingMapDataPtr.data();
  myPendingMapDataPtr.clear();
  setMapData(pending, CREATE_ALL);
}

void KxQMap::handleMapItemsCreated()
{
  if (myMapDataPtr)
    emit mapItemsCreated(myMapDataPtr->mapToolkitId());
}

void KxQMap::handleMapDataDestroyed()
{
  qDebug("KxQMap::handleMapDataDestroyed() called");
  std::lock_guard<QMutex> guard(myMutex);
  if (myHelper)
    myHelper->handleQuit();
  myMapDataPtr.clear();
  myIsBackgroundDirty = true;
  for (KxQMapView *view : qAsConst(myMapViews))
    if (KXQ_ASSERT_TEXT(view != nullptr, "view != NULL", UNIT))
      view->zoomAtPoint(view->center(), 1);
  qDebug("KxQMap::handleMapDataDestroyed() complete");
}

// ---------------------------------------------------------------- items

void KxQMap::createMapItems()
{
  createMapItems(myCreateType);
}

void KxQMap::createMapItems(ObjectCreation createType)
{
  if (!KXQ_ASSERT_TEXT(myMapDataPtr && myMapDataPtr->isInitialized(),
                       "myMapDataPtr && myMapDataPtr->isInit()", UNIT) ||
      !KXQ_ASSERT_TEXT(myHelper == nullptr, "myHelper == NULL", UNIT))
  {
    restoreWaitCursor();
    return;
  }
  showWaitCursor();
  emit aboutToCreateMapItems();
  if (createType & CREATE_POINT_TILES)
  {
    // The helper is deleted later; a guard sees a scene destroyed meanwhile.
    QPointer<KxQMap> self(this);
    myHelper = new KxQMapTileCreatorHelper(this);
    myHelper->setCreateType(createType);
    myHelper->run();
    if (!self)
      return;
    stopTileCreator();
  }
  else
    setMapTiles(createType);
  if (myIsDeleteRequested)
  {
    qDebug("KxQMap::createMapItems() map was deleted while tiles were created");
    restoreWaitCursor();
  }
}

void KxQMap::createDataLineItems(std::unique_lock<KxQMapData> *heldLock)
{
  if (!KXQ_ASSERT_TEXT(myMapDataPtr, "myMapDataPtr", UNIT))
    return;
  KxQMapData *const data = myMapDataPtr.data();
  const bool isLocked = heldLock != nullptr && heldLock->owns_lock();
  const QStringList scanTypes = data->scanTypeList();
  for (const QString &scanType : scanTypes)
  {
    const QByteArray name = scanType.toUtf8();
    const QString dataLineType = data->getDataLineType(name.constData());
    QList<KxQMapTile *> tiles;
    createMapTilesForDataLines(&tiles, name.constData(), DATA_LINE_TILE_LAYER, heldLock);
    for (KxQMapTile *tile : tiles)
      addItem(tile, DATA_LINE_TILE_LAYER);
    // The loop turned meanwhile: the data may have gone.
    if (myMapDataPtr.data() != data || (isLocked && !heldLock->owns_lock()))
      return;
    if (!data->isDataLinesReadOnly())
      createMapItemsForType(dataLineType);
  }
  rebuildDataLineTiles();
}

double KxQMap::dataLineTileMinScale()
{
  return LINE_TILE_MIN_SCALE;
}

QList<KxQMapTile *> KxQMap::dataLineTiles() const
{
  return myPrivate->lineTiles;
}

void KxQMap::deleteDataLineTiles()
{
  const QList<KxQMapTile *> tiles = std::move(myPrivate->lineTiles);
  myPrivate->lineTiles.clear();
  myPrivate->lineCells.clear();
  qDeleteAll(tiles);
  myPrivate->isLineTilesDirty = true;
  ++myPrivate->lineCutSerial; // a cut under way is dropped
}

void KxQMap::setDataLineTilesDirty()
{
  if (myPrivate->isSliceAdding)
    return;
  myPrivate->isLineTilesDirty = true;
  myPrivate->isLineListDirty = true;
  if (myPrivate->isLineTilesRebuildPosted || !myIsMapItemsCreated)
    return;
  myPrivate->isLineTilesRebuildPosted = true;
  QTimer::singleShot(0, this,
                     [this]
                     {
                       myPrivate->isLineTilesRebuildPosted = false;
                       if (myPrivate->isLineTilesDirty)
                         rebuildDataLineTiles();
                     });
}

namespace
{
/// One scan type's lines to cut (plain data, so that a worker may cut them)
/// along a grid of LINE_TILE_GRID cells each way over the map's bounds (so
/// that a line moved within them keeps the grid), widened to the lines'
/// own. Each cell gets the numbers of the lines that cross it and the
/// bounds of their pieces; the lines themselves are held once, by the cut.
struct LineCutJob
{
  QString scanType;
  int resolution = 0;
  QPoint mapLo;
  QPoint mapHi;
  QVector<QLine> segments;
  std::shared_ptr<const KxQMapLineCut> cut;
  std::vector<QVector<int>> numbers;
  std::vector<QRect> bounds;

  void run()
  {
    const bool hasMap = mapLo.x() <= mapHi.x() && mapLo.y() <= mapHi.y();
    qint64 loX = hasMap ? mapLo.x() : std::numeric_limits<qint64>::max();
    qint64 loY = hasMap ? mapLo.y() : std::numeric_limits<qint64>::max();
    qint64 hiX = hasMap ? mapHi.x() : std::numeric_limits<qint64>::min();
    qint64 hiY = hasMap ? mapHi.y() : std::numeric_limits<qint64>::min();
    for (const QLine &l : qAsConst(segments))
    {
      loX = std::min<qint64>(loX, std::min(l.x1(), l.x2()));
      hiX = std::max<qint64>(hiX, std::max(l.x1(), l.x2()));
      loY = std::min<qint64>(loY, std::min(l.y1(), l.y2()));
      hiY = std::max<qint64>(hiY, std::max(l.y1(), l.y2()));
    }
    const qint64 cellW = std::max<qint64>(1, (hiX - loX + LINE_TILE_GRID) / LINE_TILE_GRID);
    const qint64 cellH = std::max<qint64>(1, (hiY - loY + LINE_TILE_GRID) / LINE_TILE_GRID);
    auto made = std::make_shared<KxQMapLineCut>(std::move(segments), loX, loY, cellW, cellH,
                                                LINE_TILE_GRID);
    segments = QVector<QLine>();
    const size_t cellCount = size_t(LINE_TILE_GRID) * LINE_TILE_GRID;
    // Counted first, so that each cell's list is sized once.
    std::vector<int> counts(cellCount, 0);
    for (const QLine &line : made->lines())
      made->forEachPiece(line, [&](int c, int r, const QLine &)
                         { ++counts[size_t(r) * LINE_TILE_GRID + c]; });
    numbers.assign(cellCount, QVector<int>());
    for (size_t i = 0; i < cellCount; ++i)
      numbers[i].reserve(counts[i]);
    std::vector<QRect> box(cellCount);
    const QVector<QLine> &lines = made->lines();
    for (int n = 0; n < lines.size(); ++n)
      made->forEachPiece(
          lines.at(n),
          [&](int c, int r, const QLine &piece)
          {
            const size_t index = size_t(r) * LINE_TILE_GRID + c;
            numbers[index].append(n);
            const QRect ends(
                QPoint(std::min(piece.x1(), piece.x2()), std::min(piece.y1(), piece.y2())),
                QPoint(std::max(piece.x1(), piece.x2()), std::max(piece.y1(), piece.y2())));
            box[index] = box[index].isNull() ? ends : box[index].united(ends);
          });
    bounds = std::move(box);
    cut = std::move(made);
  }
};

void cutLineJobs(std::vector<LineCutJob> *jobs)
{
  for (LineCutJob &job : *jobs)
    job.run();
}
} // namespace

void KxQMap::rebuildDataLineTiles()
{
  myPrivate->isLineTilesDirty = false;
  const quint64 serial = ++myPrivate->lineCutSerial;
  KxQMapData *data = myMapDataPtr.data();
  if (data == nullptr || data->isDataLinesReadOnly())
  {
    deleteDataLineTiles();
    myPrivate->isLineTilesDirty = false;
    return;
  }
  // The cut lines made into tiles, keeping the tiles whose lines did not
  // change.
  const auto takeCuts = [](KxQMap *scene, const std::vector<LineCutJob> *jobs)
  {
    // The tiles kept by scan type and cell.
    QHash<QPair<QString, int>, KxQMapTile *> old;
    for (KxQMapTile *tile : qAsConst(scene->myPrivate->lineTiles))
      old.insert(qMakePair(tile->name(), tile->property("lineCell").toInt()), tile);
    QList<KxQMapTile *> made;
    for (const LineCutJob &job : *jobs)
    {
      const KxQMapLineCut &cut = *job.cut;
      for (int r = 0; r < LINE_TILE_GRID; ++r)
        for (int c = 0; c < LINE_TILE_GRID; ++c)
        {
          const int index = r * LINE_TILE_GRID + c;
          const QVector<int> &numbers = job.numbers[size_t(index)];
          if (numbers.isEmpty())
            continue;
          KxQMapTile *oldTile = old.take(qMakePair(job.scanType, index));
          auto *kept = qobject_cast<KxQMapTileDataLines *>(oldTile);
          if (kept != nullptr && kept->isSameCut(cut, numbers, c, r))
          {
            kept->adoptCut(job.cut, numbers);
            made.append(kept);
            continue;
          }
          delete oldTile;
          auto *tile = new KxQMapTileDataLines(cut.cellRect(c, r), job.resolution,
                                               DATA_LINE_TILE_LAYER, job.scanType);
          tile->setParent(scene);
          tile->setProperty("lineCell", index);
          tile->setCutLines(job.cut, numbers, c, r, job.bounds[size_t(index)]);
          tile->setVisible(true);
          made.append(tile);
        }
    }
    qDeleteAll(old);
    scene->myPrivate->lineTiles = made;
    scene->myPrivate->lineCells.clear();
    for (const LineCutJob &job : *jobs)
      scene->myPrivate->lineCells.insert(job.scanType,
                                         KxQMapPrivate::LineCells{job.cut, job.numbers});
  };
  auto jobs = std::make_shared<std::vector<LineCutJob>>();
  int segmentCount = 0;
  for (const QString &scanType : data->scanTypeList())
  {
    const QByteArray name = scanType.toUtf8();
    LineCutJob job;
    data->dataLineSegments(data->getDataLineType(name.constData()), &job.segments, nullptr,
                           nullptr);
    if (job.segments.isEmpty())
      continue;
    job.scanType = scanType;
    job.resolution = data->resolution(name.constData());
    job.mapLo = data->minPos(name.constData());
    job.mapHi = data->maxPos(name.constData());
    segmentCount += job.segments.size();
    jobs->push_back(std::move(job));
  }
  if (segmentCount < LINE_CUT_WORKER_COUNT)
  {
    cutLineJobs(jobs.get());
    takeCuts(this, jobs.get());
    return;
  }
  // Many lines: cut on a worker; their items draw them till the cut is back.
  myPrivate->isLineTilesDirty = true;
  // The guard is made, read and let go on this thread (a scene's end clears
  // it here): the worker only hands it on to the queued call.
  auto self = std::make_shared<QPointer<KxQMap>>(this);
  QThreadPool::globalInstance()->start(
      [jobs, self, serial, takeCuts]() mutable
      {
        cutLineJobs(jobs.get());
        QCoreApplication *app = QCoreApplication::instance();
        if (app == nullptr)
          return;
        QMetaObject::invokeMethod(
            app,
            [jobs, self = std::move(self), serial, takeCuts]
            {
              KxQMap *scene = self->data();
              if (scene == nullptr || serial != scene->myPrivate->lineCutSerial)
                return;
              KxQMapData *data = scene->myMapDataPtr.data();
              if (data == nullptr || data->isDataLinesReadOnly())
                return;
              takeCuts(scene, jobs.get());
              scene->myPrivate->isLineTilesDirty = false;
              scene->updateViews(data->boundingRect(nullptr));
            },
            Qt::QueuedConnection);
      });
}

bool KxQMap::drawsDataLinesFromTiles(KxQMapView *view, int level)
{
  if (myPrivate->isLazyLines)
    return view != nullptr && !myPrivate->isLineTilesDirty;
  return view != nullptr && level != 1 && !myPrivate->isLineTilesDirty &&
         view->scaleByInverseZoom(1.0) >= LINE_TILE_MIN_SCALE;
}

void KxQMap::paintDataLineTiles(KxQMapView *view, const KxQDoubleRect &rect,
                                const KxQDoubleRect *extraRect, QPainter *painter, int level,
                                bool zeroWidth)
{
  KxQMapData *data = myMapDataPtr.data();
  if (data == nullptr || myPrivate->lineTiles.isEmpty())
    return;
  // In the line items' shared colour, with the pen and brush of the other
  // tiles: the view's pictures are made for one pen, and a change drops
  // them all.
  const QColor color = KxQMapDataLine::dataLineColor();
  painter->setBrush(QBrush(color, Qt::SolidPattern));
  QPen pen(color);
  if (zeroWidth)
    pen.setWidth(0);
  pen.setCosmetic(true);
  // Printed, the lines are as wide as their items print them.
  if (level == 1)
    pen = KxQMapCoordItem::createPen(level, color, 1, Qt::SolidLine);
  painter->setPen(pen);
  QHash<QString, bool> shown;
  for (KxQMapTile *tile : qAsConst(myPrivate->lineTiles))
  {
    auto type = shown.find(tile->name());
    if (type == shown.end())
    {
      const QByteArray name = tile->name().toUtf8();
      type =
          shown.insert(tile->name(), view->isShowItemType(data->getDataLineType(name.constData())));
    }
    if (!type.value())
      continue;
    const bool meets = extraRect ? ((isUsable(rect) && tile->intersects(rect, view)) ||
                                    (isUsable(*extraRect) && tile->intersects(*extraRect, view)))
                                 : tile->intersects(rect, view);
    if (meets)
      tile->paintWithState(view, rect, painter, level);
  }
}

namespace
{
/// The item of a data line that has none, made without touching the line
/// tiles or the background (it draws what they show).
KxQMapCoordItem *makeLineItem(KxQMap *scene, KxQMapPrivate *d, KxQCoordDataSubject *object)
{
  KxQMapData *data = scene->mapData();
  if (data == nullptr || object == nullptr)
    return nullptr;
  const QString type = object->type();
  auto *prototype = qobject_cast<KxQMapCoordItem *>(data->prototypeMgr()->itemPrototype(type));
  KxQMapCoordItem *item = prototype != nullptr ? prototype->clone(object) : nullptr;
  if (item == nullptr)
    return nullptr;
  item->setPrefs(d->prefsOfType(type, prototype));
  const bool wasBackgroundDirty = scene->isBackgroundDirty();
  d->isSliceAdding = true;
  scene->addItem(item, item->layerId());
  d->trackObjectItem(item);
  d->isSliceAdding = false;
  scene->setBackgroundDirty(wasBackgroundDirty);
  item->setVisible(prototype->isVisible());
  d->lazyLineItems.append(QPointer<KxQMapCoordItem>(item));
  return item;
}

/// Drops the oldest items made for picks past a number, unless selected
/// once, highlighted, marked or disabled.
void trimLineItems(KxQMap *scene, KxQMapPrivate *d)
{
  int excess = d->lazyLineItems.size() - LAZY_LINE_ITEMS_KEPT;
  if (excess <= 0)
    return;
  QList<QPointer<KxQMapCoordItem>> kept;
  QList<KxQMapCoordItem *> dropped;
  for (const QPointer<KxQMapCoordItem> &entry : qAsConst(d->lazyLineItems))
  {
    KxQMapCoordItem *item = entry.data();
    if (item == nullptr || item->map() != scene)
      continue;
    if (d->keptLineItems.remove(item))
      continue; // selected once: stays for good, no longer listed
    if (excess > 0 && !item->isSelected() && !item->isHighlighted() && !item->isMarked() &&
        item->isEnabled())
    {
      --excess;
      dropped.append(item);
      continue;
    }
    kept.append(entry);
  }
  d->lazyLineItems = kept;
  const bool wasBackgroundDirty = scene->isBackgroundDirty();
  d->isSliceAdding = true;
  for (KxQMapCoordItem *item : qAsConst(dropped))
    scene->deleteItem(item);
  d->isSliceAdding = false;
  scene->setBackgroundDirty(wasBackgroundDirty);
}

/// Whether a line meets the rectangle (lies wholly inside it).
bool isLineInReach(const QLine &line, const KxQDoubleRect &rect, bool whollyInside)
{
  const KxQDoubleRect box = KxQDoubleRect::fromCorners(line.x1(), line.y1(), line.x2(), line.y2());
  if (whollyInside)
    return rect.contains(box.minX, box.minY) && rect.contains(box.maxX, box.maxY);
  if (!box.intersects(rect))
    return false;
  QPointF a(line.p1());
  QPointF b(line.p2());
  return KxQ::clipLineToRect(a, b, rect) != KxQ::CLIP_OUTSIDE;
}

/// The numbers of the scan type's lines that may meet rect, from the cells
/// of the current line tiles (each once, in order); false when the tiles
/// are not current, so that every line is to be asked.
bool linesNear(KxQMapPrivate *d, const QString &scanType, const KxQDoubleRect &rect,
               const KxQMapLineCut **cutOut, std::vector<int> *numbers)
{
  if (d->isLineTilesDirty)
    return false;
  const auto cells = d->lineCells.constFind(scanType);
  if (cells == d->lineCells.constEnd() || cells->cut == nullptr)
    return false;
  const KxQMapLineCut &cut = *cells->cut;
  const int grid = cut.gridSize();
  if (cells->numbers.size() != size_t(grid) * size_t(grid))
    return false;
  // A cell further where the rect touches a cell's edge: a line along the
  // edge may have its piece on either side.
  const int c0 = cut.column(rect.minX - 1);
  const int c1 = cut.column(rect.maxX + 1);
  const int r0 = cut.row(rect.minY - 1);
  const int r1 = cut.row(rect.maxY + 1);
  numbers->clear();
  if (c0 == c1 && r0 == r1)
  {
    const QVector<int> &inCell = cells->numbers[size_t(r0) * size_t(grid) + size_t(c0)];
    numbers->assign(inCell.constBegin(), inCell.constEnd());
    *cutOut = &cut;
    return true;
  }
  // A line crossing several of the cells is taken once: each query marks
  // the lines it took with its own stamp.
  std::vector<quint32> &stamps = d->lineStamps;
  if (stamps.size() != size_t(cut.lines().size()))
    stamps.assign(size_t(cut.lines().size()), 0);
  if (++d->lineStamp == 0)
  {
    std::fill(stamps.begin(), stamps.end(), 0);
    d->lineStamp = 1;
  }
  const quint32 stamp = d->lineStamp;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      for (const int n : cells->numbers[size_t(r) * size_t(grid) + size_t(c)])
        if (n >= 0 && size_t(n) < stamps.size() && stamps[size_t(n)] != stamp)
        {
          stamps[size_t(n)] = stamp;
          numbers->push_back(n);
        }
  *cutOut = &cut;
  return true;
}

/// A large map's data lines without items: those meeting rect (wholly
/// inside it with whollyInside) that the view shows get their items, in
/// the order of the lines. With a positive topmost, only that many per
/// type, of the lines that meet rect itself: those of the highest numbers,
/// which a make of all would have put on top. The lines near rect are found
/// through the line tiles' cells while those are current; otherwise every
/// line is asked. Returns the number of items made.
int makeLineItemsIn(KxQMap *scene, KxQMapPrivate *d, KxQMapView *view, const KxQDoubleRect &rect,
                    bool whollyInside, int topmost = 0, KxQMapItem **lastMade = nullptr)
{
  KxQMapData *data = scene->mapData();
  // Before the build is done the lines may not all be objects yet.
  if (!d->isLazyLines || !scene->areMapItemsCreated() || data == nullptr || view == nullptr ||
      data->isDataLinesReadOnly() || !isUsable(rect))
    return 0;
  KxQMapPrototypeMgr *mgr = data->prototypeMgr();
  // A new line's item meets a rect exactly when its line does; all are made
  // with a margin.
  const KxQDoubleRect reach =
      topmost > 0 ? rect
                  : KxQDoubleRect(rect.minX - LINE_ITEM_MARGIN, rect.minY - LINE_ITEM_MARGIN,
                                  rect.maxX + LINE_ITEM_MARGIN, rect.maxY + LINE_ITEM_MARGIN);
  int made = 0;
  std::vector<int> &near = d->nearLines;
  std::vector<int> reached;
  for (const QString &scanType : data->scanTypeList())
  {
    const QString type = data->getDataLineType(scanType.toUtf8().constData());
    KxQMapItem *prototype = mgr->itemPrototype(type);
    if (prototype == nullptr || !view->isShowItemType(type) ||
        !view->isLayerVisible(prototype->layerId()) || !view->isLayerPickable(prototype->layerId()))
      continue;
    if (d->isLineListDirty)
    {
      for (KxQMapPrivate::LineList &other : d->lineLists)
        other.isStale = true;
      d->isLineListDirty = false;
    }
    const KxQMapLineCut *cut = nullptr;
    const bool isNear = linesNear(d, scanType, reach, &cut, &near);
    // The numbers of the lines in reach, then their objects without items
    // made into items: in order, or the topmost from the highest down.
    auto makeReached = [&](const std::function<KxQCoordDataSubject *(int)> &objectAt)
    {
      int madeHere = 0;
      if (topmost > 0)
        std::sort(reached.begin(), reached.end(), std::greater<int>());
      else if (isNear)
        std::sort(reached.begin(), reached.end());
      for (const int i : reached)
      {
        KxQCoordDataSubject *object = objectAt(i);
        if (object == nullptr || d->hasObjectItem(object))
          continue;
        if (KxQMapItem *item = makeLineItem(scene, d, object))
        {
          ++made;
          if (lastMade != nullptr)
            *lastMade = item;
          if (++madeHere == topmost)
            break;
        }
      }
    };
    reached.clear();
    // Lines the data keeps as segments are read as they are now (a shared
    // copy while none is an object), and only those reached are made into
    // objects. Current tiles hold them as they are now.
    if (!data->isDataLineListMade(type))
    {
      std::unique_lock<KxQMapData> dataLock(*data);
      if (isNear)
      {
        const QVector<QLine> &lines = cut->lines();
        for (const int i : near)
          if (i >= 0 && i < lines.size() && isLineInReach(lines.at(i), reach, whollyInside))
            reached.push_back(i);
      }
      else
      {
        const QVector<QLine> segments = data->dataLineSegments(type);
        for (int i = 0; i < segments.size(); ++i)
          if (isLineInReach(segments.at(i), reach, whollyInside))
            reached.push_back(i);
      }
      makeReached([&](int i) { return data->dataLineObject(type, i); });
      continue;
    }
    // The type's lines as the data holds them: read again when its list
    // is another (a line came or went) or a line changed.
    QList<KxQCoordDataSubject *> objects;
    data->objects(type, &objects);
    KxQMapPrivate::LineList &list = d->lineLists[type];
    if (list.isStale || objects.constBegin() != list.objects.constBegin() ||
        objects.size() != list.objects.size())
    {
      list.isStale = false;
      QVector<QLine> segments;
      data->dataLineSegments(type, &segments, &list.objects, nullptr);
      list.lines.assign(segments.constBegin(), segments.constEnd());
      if (list.lines.size() != size_t(list.objects.size()))
      {
        // Some object is not a plain line: each asked on its own.
        list.lines.clear();
        for (KxQCoordDataSubject *object : qAsConst(list.objects))
        {
          auto *line = qobject_cast<KxQLineData *>(object);
          list.lines.push_back(line ? QLine(line->startPoint(), line->endPoint()) : QLine());
        }
      }
    }
    const size_t count = std::min(list.lines.size(), size_t(list.objects.size()));
    // The tiles' numbers are the list's while they cut the same lines.
    const bool isListNear = isNear && size_t(cut->lines().size()) == count &&
                            std::all_of(near.cbegin(), near.cend(),
                                        [&](int i) {
                                          return i >= 0 && size_t(i) < count &&
                                                 cut->lines().at(i) == list.lines[size_t(i)];
                                        });
    if (isListNear)
    {
      for (const int i : near)
        if (isLineInReach(list.lines[size_t(i)], reach, whollyInside))
          reached.push_back(i);
    }
    else
      for (size_t i = 0; i < count; ++i)
        if (isLineInReach(list.lines[i], reach, whollyInside))
          reached.push_back(int(i));
    makeReached([&](int i) { return list.objects.at(i); });
  }
  if (made > 0 && d->lazyLineItems.size() > LAZY_LINE_ITEMS_KEPT && !d->isLineTrimPosted)
  {
    d->isLineTrimPosted = true;
    QTimer::singleShot(0, scene,
                       [scene, d]
                       {
                         d->isLineTrimPosted = false;
                         trimLineItems(scene, d);
                       });
  }
  return made;
}
} // namespace

void KxQMap::createMapItemsForTypes(bool mapDataItems)
{
  if (!KXQ_ASSERT_TEXT(myMapDataPtr, "myMapDataPtr", UNIT))
    return;
  KxQMapPrototypeMgr *mgr = myMapDataPtr->prototypeMgr();
  const QStringList types = mgr->registeredTypes();
  // Groups after the items of their members.
  for (int pass = 0; pass < 2; ++pass)
    for (const QString &type : types)
    {
      if (!myMapDataPtr)
        return;
      if (myMapDataPtr->isDataLineType(type) || mgr->isMapDataItem(type) != mapDataItems)
        continue;
      KxQCoordDataSubject *subjectPrototype = mgr->subjectPrototype(type);
      if (subjectPrototype == nullptr || subjectPrototype->isGroup() != (pass == 1))
        continue;
      createMapItemsForType(type);
    }
}

KxQMapCoordItem *KxQMap::cloneItemFor(KxQCoordDataSubject *object, KxQMapCoordItem *prototype)
{
  KxQMapCoordItem *item = prototype ? prototype->clone(object) : nullptr;
  if (item == nullptr)
    qDebug("KxQMap::createMapItemsForType() cannot create map item for type %s %s",
           qPrintable(object->type()), prototype ? "(error cloning)" : "(no prototype)");
  return item;
}

void KxQMap::createMapItemsForType(const QString &type)
{
  if (!KXQ_ASSERT_TEXT(myMapDataPtr, "myMapDataPtr", UNIT))
    return;
  KxQMapPrototypeMgr *mgr = myMapDataPtr->prototypeMgr();
  QList<KxQCoordDataSubject *> objects;
  myMapDataPtr->objects(type, &objects);
  auto *prototype = qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype(type));
  KxQCoordDataSubject *subjectPrototype = mgr->subjectPrototype(type);
  if (subjectPrototype && subjectPrototype->isGroup())
    qDebug("KxQMap::createMapItemsForType(%s)", qPrintable(type));
  KxQMapItemUserPrefs *prefs = myPrivate->prefsOfType(type, prototype);
  for (KxQCoordDataSubject *object : objects)
  {
    if (object == nullptr)
      continue;
    KxQMapCoordItem *item = cloneItemFor(object, prototype);
    if (item == nullptr)
      continue;
    item->setPrefs(prefs);
    addItem(item, item->layerId());
    trackObjectItem(item);
    if (prototype->isVisible())
      item->show();
  }
}

void KxQMap::trackObjectItem(KxQMapCoordItem *item)
{
  myPrivate->trackObjectItem(item);
}

void KxQMap::untrackSubject(KxQCoordDataSubject *subject)
{
  myPrivate->untrackSubject(subject);
}

void KxQMap::untrackObjectItem(KxQMapItem *item)
{
  auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
  if (coordItem == nullptr)
    return;
  KxQCoordDataSubject *subject = coordItem->subject();
  auto it = myPrivate->objectItems.find(subject);
  if (subject && it != myPrivate->objectItems.end() && it->item == coordItem)
  {
    dropSubjectById(&myPrivate->objectsById, it->objectId, subject);
    myPrivate->objectItems.remove(subject);
    return;
  }
  // An item is filed under the subject it was made for: with that subject
  // alive and filed for another item (or not at all), this one is not
  // filed, as a tool's own item of a subject outside the map never is.
  if (subject != nullptr)
    return;
  // The subject died first: find the entry by its item.
  QList<KxQCoordDataSubject *> stale;
  for (auto entry = myPrivate->objectItems.constBegin(); entry != myPrivate->objectItems.constEnd();
       ++entry)
    if (entry->item == coordItem || entry->item.isNull())
      stale.append(entry.key());
  for (KxQCoordDataSubject *subject : stale)
    untrackSubject(subject);
}

bool KxQMap::hasObjectItem(KxQCoordDataSubject *object)
{
  return myPrivate->hasObjectItem(object);
}

bool KxQMap::addItem(KxQMapItem *item, int layerId)
{
  if (!KXQ_ASSERT_TEXT(item && !item->map() && layerId > KxQ::NULL_LAYER_ID,
                       "(item != NULL) && (item->map() == NULL) && (layer > KxQ::NULL_LAYER_ID)",
                       UNIT))
    return false;
  auto it = myPrivate->layerLists.find(layerId);
  if (it == myPrivate->layerLists.end())
  {
    it = myPrivate->layerLists.insert(layerId, QList<KxQMapItem *>());
    emit layerAdded(layerId);
  }
  it->append(item);
  myPrivate->layerIndex.appended(layerId, *it, item);
  item->setMap(this);
  item->setLayerId(layerId);
  item->setParent(this);
  item->mySceneChildSlot = KxQChildList::appendedSlot(this);
  if (layerId <= LAST_BACKGROUND_LAYER)
    myIsBackgroundDirty = true;
  if (isDataLineItemLayer(layerId))
    setDataLineTilesDirty();
  const KxQDoubleRect bounds = item->boundingRect();
  if (std::any_of(myMapViews.cbegin(), myMapViews.cend(),
                  [](KxQMapView *view) { return view->hasLayerPictures(); }))
    noteLayerPicturesArea(item->fullBoundingRect());
  KxQMapData *data = myMapDataPtr.data();
  if (data && !KxQ::isEmptyBounds(bounds) && bounds.isFinite() && bounds.isInIntRange() &&
      !containsRect(data->boundingRect(nullptr), bounds))
  {
    for (const QString &scanType : data->scanTypeList())
    {
      const QByteArray name = scanType.toUtf8();
      const KxQDoubleRect united = data->boundingRect(name.constData()).united(bounds);
      if (!united.isFinite() || !united.isInIntRange())
        continue;
      data->setMinPos(QPoint(int(united.minX), int(united.minY)), name.constData());
      data->setMaxPos(QPoint(int(united.maxX), int(united.maxY)), name.constData());
    }
  }
  auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
  if (item->isTagIndexed() && coordItem && coordItem->subject() &&
      !coordItem->subject()->tag().isEmpty())
  {
    myPrivate->tagIndex.insert(coordItem->subject()->tag(), item);
    connect(coordItem->subject(), SIGNAL(tagChanged(QString, QString)), this,
            SLOT(handleTagChanged(QString, QString)), Qt::UniqueConnection);
  }
  return true;
}

bool KxQMap::removeItem(KxQMapItem *item, bool deleteItem)
{
  if (!KXQ_ASSERT_TEXT(item && item->map() == this, "(item != NULL) && (item->map() == this)",
                       UNIT))
    return false;
  const int layerId = item->layerId();
  auto it = myPrivate->layerLists.find(layerId);
  const int index =
      it == myPrivate->layerLists.end() ? -1 : myPrivate->layerIndex.indexOf(layerId, *it, item);
  if (index >= 0)
  {
    const KxQDoubleRect noted = item->fullBoundingRect();
    noteLayerPicturesArea(noted);
    ++myPrivate->pictureTakenSerial;
    auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
    if (coordItem)
      deselectItem(coordItem, true);
    if (item->layerId() <= LAST_BACKGROUND_LAYER)
      myIsBackgroundDirty = true;
    if (isDataLineItemLayer(layerId))
      setDataLineTilesDirty();
    item->setMap(nullptr);
    item->setLayerId(KxQ::NULL_LAYER_ID);
    if (item->isTagIndexed() && coordItem && coordItem->subject())
      myPrivate->tagIndex.remove(coordItem->subject()->tag());
    // A large map's data lines are drawn by their tiles: an item made for a
    // hit test goes unseen.
    const bool isUnseen =
        myPrivate->isSliceAdding && myPrivate->isLazyLines && isDataLineItemLayer(layerId);
    if (myIsUpdatesEnabled && !isUnseen)
      updateViews(noted);
    // The list closes its gaps on its next read: many removals move it once.
    (*it)[index] = KxQMapBoundsIndex::gap();
    myPrivate->gappedLayers.insert(layerId);
    myPrivate->layerIndex.removed(layerId, index, item);
    // A removed item must not stay marked (it may be deleted).
    if (myMarkedItems.removeAll(item) > 0)
      item->setMarked(false, false);
    untrackObjectItem(item);
    KxQChildList::detach(this, item, item->mySceneChildSlot,
                         [](QObject *other, int slot)
                         {
                           if (auto *otherItem = qobject_cast<KxQMapItem *>(other))
                             otherItem->mySceneChildSlot = slot;
                         });
  }
  if (deleteItem)
    item->deleteLater();
  return index >= 0;
}

bool KxQMap::deleteItem(KxQMapItem *item)
{
  return removeItem(item, true);
}

bool KxQMap::takeItem(KxQMapItem *item)
{
  return removeItem(item, false);
}

void KxQMap::setLayerItems(int layerId, QList<KxQMapItem *> *items)
{
  ++myPrivate->pictureTakenSerial;
  dropLayerPictures();
  myPrivate->layerIndex.invalidate(layerId, myPrivate->layers().value(layerId));
  if (items)
    myPrivate->layers()[layerId] = *items;
  else
    myPrivate->layers().remove(layerId);
}

bool KxQMap::addUpdater(KxQMapCoordItemUpdater *updater)
{
  if (!KXQ_ASSERT_TEXT(updater != nullptr, "updater != NULL", UNIT))
    return false;
  if (!myPrivate->updaters.contains(updater))
    myPrivate->updaters.append(updater);
  return true;
}

bool KxQMap::removeUpdater(KxQMapCoordItemUpdater *updater)
{
  if (!KXQ_ASSERT_TEXT(updater != nullptr, "updater != NULL", UNIT) || myPrivate == nullptr)
    return false;
  return myPrivate->updaters.removeAll(updater) > 0;
}

void KxQMap::handleDataObjectAdded(const QString &type, int id)
{
  if (!KXQ_ASSERT_TEXT(myMapDataPtr, "myMapDataPtr", UNIT))
    return;
  // Objects without a file id all report id 0: take an object of the type
  // and id that has no item yet.
  KxQCoordDataSubject *object = nullptr;
  if (myMapDataPtr->isDataLineType(type) && !myMapDataPtr->isDataLineListMade(type))
  {
    // Among lines kept as segments: the other lines are not made for it.
    object = myMapDataPtr->findObject(id, type);
    if (object != nullptr && hasObjectItem(object))
      object = nullptr;
  }
  else
  {
    QList<KxQCoordDataSubject *> objects;
    myMapDataPtr->objects(type, &objects);
    // New objects are at the end.
    for (int i = objects.size() - 1; i >= 0 && object == nullptr; --i)
    {
      KxQCoordDataSubject *candidate = objects.at(i);
      if (candidate && candidate->objectId() == id && !hasObjectItem(candidate))
        object = candidate;
    }
  }
  if (object == nullptr)
    return;
  // A line added unseen (an erase cutting lines) has its tiles only.
  if (myPrivate->isLazyLines && !myIsUpdatesEnabled && myMapDataPtr->isDataLineType(type))
  {
    setDataLineTilesDirty();
    return;
  }
  KxQMapPrototypeMgr *mgr = myMapDataPtr->prototypeMgr();
  auto *prototype = qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype(object->type()));
  if (!KXQ_ASSERT_TEXT(prototype != nullptr, "prototype != NULL", UNIT))
    return;
  KxQMapCoordItem *item = prototype->clone(object);
  if (!KXQ_ASSERT_TEXT(item != nullptr, "newItem != NULL", UNIT))
    return;
  KxQMapItemUserPrefs *prefs = myPrivate->itemPrefsByType.value(object->type(), nullptr);
  if (prefs)
    item->setPrefs(prefs);
  addItem(item, item->layerId());
  trackObjectItem(item);
  if (item->layerId() <= LAST_BACKGROUND_LAYER)
    myIsBackgroundDirty = true;
  if (prototype->isVisible())
  {
    if (myIsUpdatesEnabled)
    {
      item->show();
      selectItem(item, true, nullptr, true);
    }
    else
      item->setVisible(true);
  }
}

void KxQMap::handleDataObjectRemoved(const QString &type, int id)
{
  if (!KXQ_ASSERT_TEXT(myMapDataPtr, "myMapDataPtr", UNIT))
    return;
  // Found by type and by its subject having left the map, not by the id
  // alone: objects read without a file id all have the id 0.
  KxQMapData *data = myMapDataPtr.data();
  // A line may have left without an item: its tiles follow all the same.
  if (myPrivate->isLazyLines && data->isDataLineType(type))
    setDataLineTilesDirty();
  // Looked up by address: objects read without ids share one, and a list
  // searched for each of them took seconds at 50,000.
  QSet<KxQCoordDataSubject *> active;
  bool isActiveRead = false;
  auto hasLeft = [&](KxQCoordDataSubject *subject)
  {
    if (subject->mapData() != data)
      return true;
    if (!isActiveRead)
    {
      QList<KxQCoordDataSubject *> objects;
      data->objects(type, &objects);
      active.reserve(objects.size());
      for (KxQCoordDataSubject *object : objects)
        active.insert(object);
      isActiveRead = true;
    }
    return !active.contains(subject);
  };
  auto isGone = [&](KxQCoordDataSubject *key, const KxQMapObjectItem &entry)
  {
    KxQMapCoordItem *item = entry.item.data();
    if (item == nullptr || entry.type != type)
      return false;
    KxQCoordDataSubject *subject = item->subject();
    return subject == nullptr || (subject == key && hasLeft(subject));
  };
  // Mostly one item: kept on the stack.
  QVarLengthArray<KxQMapCoordItem *, 4> gone;
  const auto &byId = myPrivate->objectsById;
  // Many objects of one id (read without ids): the one told of is looked up
  // (their count alone is a walk over all of them).
  auto *told = static_cast<KxQCoordDataSubject *>(const_cast<void *>(data->announcedRemoval()));
  auto isMany = [&byId, id]
  {
    int seen = 0;
    for (auto it = byId.constFind(id); it != byId.constEnd() && it.key() == id; ++it)
      if (++seen > MANY_OF_ONE_ID)
        return true;
    return false;
  };
  if (told != nullptr && isMany())
  {
    const auto entry = myPrivate->objectItems.constFind(told);
    if (entry != myPrivate->objectItems.constEnd() && isGone(told, entry.value()))
      gone.append(entry->item.data());
  }
  const bool isToldGone = !gone.isEmpty();
  // The id's entries lie together: counted first, so that the walk stops at
  // the last of them instead of searching on for the next entry.
  const int idCount = isToldGone ? 0 : byId.count(id);
  auto key = byId.constFind(id);
  for (int i = 0; !isToldGone && i < idCount; ++i)
  {
    if (i > 0)
      ++key;
    const auto entry = myPrivate->objectItems.constFind(key.value());
    if (entry != myPrivate->objectItems.constEnd() && isGone(key.value(), entry.value()))
      gone.append(entry->item.data());
  }
  if (gone.isEmpty())
    for (auto it = myPrivate->objectItems.constBegin(); it != myPrivate->objectItems.constEnd();
         ++it)
      if (isGone(it.key(), it.value()))
        gone.append(it->item.data());
  for (KxQMapCoordItem *item : gone)
  {
    if (item->layerId() <= LAST_BACKGROUND_LAYER)
      myIsBackgroundDirty = true;
    item->setVisible(false);
    deleteItem(item);
  }
}

void KxQMap::handleDataPointsChanged(int changeType)
{
  if (myHelper)
  {
    qWarning("KxQMap::handleDataPointsChanged() changes already in progress");
    return;
  }
  if (changeType == 0)
    createMapItems(ObjectCreation(0));
  else
  {
    createMapItems(CREATE_POINT_TILES);
    myIsBackgroundDirty = true;
  }
}

void KxQMap::handleTagChanged(QString oldName, QString newName)
{
  auto it = myPrivate->tagIndex.find(oldName);
  if (it == myPrivate->tagIndex.end())
    return;
  KxQMapItem *item = it.value();
  myPrivate->tagIndex.erase(it);
  if (item)
    myPrivate->tagIndex.insert(newName, item);
}

bool KxQMap::removeRobotItems(int robotId)
{
  if (!KXQ_ASSERT_TEXT(robotId != KxQ::NULL_ROBOT_ID, "robotId != KxQ::NULL_ROBOT_ID", UNIT))
    return false;
  bool found = false;
  for (auto it = myPrivate->layers().end(); it != myPrivate->layers().begin();)
  {
    --it;
    if (isMapDataLayer(it.key()))
      break;
    QList<KxQMapItem *> &list = it.value();
    QList<KxQMapCoordItem *> robotItems;
    for (int i = list.size() - 1; i >= 0 && list.at(i) != nullptr; --i)
    {
      auto *coordItem = qobject_cast<KxQMapCoordItem *>(list.at(i));
      if (coordItem && coordItem->subject() && coordItem->subject()->robotId() == robotId)
        robotItems.append(coordItem);
    }
    if (!robotItems.isEmpty())
      myPrivate->layerIndex.invalidate(it.key(), list);
    for (KxQMapCoordItem *item : robotItems)
    {
      item->setVisible(false);
      found = list.removeAll(item) > 0;
      deselectItem(item, true);
      myMarkedItems.removeAll(item);
      untrackObjectItem(item);
      item->setMap(nullptr);
      item->deleteLater();
    }
  }
  return found;
}

KxQDoubleRect KxQMap::itemsBoundingRect(int fromLayerId, KxQMapView *view)
{
  const double epsilon = 1e-8;
  KxQDoubleRect united;
  bool first = true;
  for (auto it = myPrivate->layers().lowerBound(fromLayerId); it != myPrivate->layers().end(); ++it)
  {
    if (it.key() == KxQ::UI_LAYER)
      continue;
    for (KxQMapItem *item : it.value())
    {
      if (item == nullptr)
        continue;
      KxQDoubleRect r;
      if (view)
      {
        if (!item->isVisible(view) || !view->isShowItemTypeOf(item))
          continue;
        r = item->boundingRect(view);
      }
      else
      {
        if (!item->isVisible())
          continue;
        item->calcBoundingRect();
        r = item->boundingRect();
      }
      if (r.maxX - r.minX < epsilon || r.maxY - r.minY < epsilon || !r.isInIntRange() ||
          !r.isFinite())
        continue;
      united = first ? r : united.united(r);
      first = false;
    }
  }
  // Lines without items count as their items would.
  KxQMapData *data = myMapDataPtr.data();
  if (myPrivate->isLazyLines && data != nullptr && !data->isDataLinesReadOnly())
    for (const QString &scanType : data->scanTypeList())
    {
      const QString type = data->getDataLineType(scanType.toUtf8().constData());
      KxQMapItem *prototype = data->prototypeMgr()->itemPrototype(type);
      if (prototype == nullptr || prototype->layerId() < fromLayerId ||
          (view ? !view->isShowItemType(type) || !view->isLayerVisible(prototype->layerId())
                : !prototype->isVisible()))
        continue;
      for (const QLine &line : data->dataLineSegments(type))
      {
        const KxQDoubleRect box =
            KxQDoubleRect::fromCorners(line.x1(), line.y1(), line.x2(), line.y2());
        const KxQDoubleRect r(box.minX - LINE_ITEM_MARGIN, box.minY - LINE_ITEM_MARGIN,
                              box.maxX + LINE_ITEM_MARGIN, box.maxY + LINE_ITEM_MARGIN);
        if (!r.isInIntRange() || !r.isFinite())
          continue;
        united = first ? r : united.united(r);
        first = false;
      }
    }
  if (united.maxX - united.minX >= epsilon && united.maxY - united.minY >= epsilon &&
      fromLayerId == KxQ::NULL_LAYER_ID && view == nullptr && myMapDataPtr)
  {
    for (const QString &scanType : myMapDataPtr->scanTypeList())
    {
      const QByteArray name = scanType.toUtf8();
      myMapDataPtr->setMinPos(QPoint(qRound(united.minX), qRound(united.minY)), name.constData());
      myMapDataPtr->setMaxPos(QPoint(qRound(united.maxX), qRound(united.maxY)), name.constData());
    }
    myMapDataPtr->postSubjectChanged();
    myIsBoundsDirty = false;
  }
  return united;
}

// ---------------------------------------------------------------- views

bool KxQMap::addMapView(KxQMapView *view)
{
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView != NULL", UNIT))
    return false;
  myMapViews.append(view);
  // A view that draws editable lines from the read-only lines' tiles, on a
  // large map built without them.
  if (view->viewType() == 1 && myMapDataPtr && (myCreateType & CREATE_DATA_LINES) &&
      layerItems(DATA_LINE_TILE_LAYER).isEmpty() &&
      (myIsMapItemsCreated || !myPrivate->sliceTypes.isEmpty() || !myPrivate->sliceType.isEmpty()))
    QTimer::singleShot(0, this,
                       [this]
                       {
                         if (myMapDataPtr && layerItems(DATA_LINE_TILE_LAYER).isEmpty())
                           makeReadOnlyLineTiles();
                       });
  return true;
}

bool KxQMap::isReadOnlyLineTilesWanted()
{
  if (myMapDataPtr && myMapDataPtr->isDataLinesReadOnly())
    return true;
  for (KxQMapView *view : qAsConst(myMapViews))
    if (view->viewType() == 1)
      return true;
  return false;
}

void KxQMap::makeReadOnlyLineTiles(std::unique_lock<KxQMapData> *heldLock)
{
  KxQMapData *const data = myMapDataPtr.data();
  if (data == nullptr)
    return;
  const bool isLocked = heldLock != nullptr && heldLock->owns_lock();
  for (const QString &scanType : data->scanTypeList())
  {
    QList<KxQMapTile *> tiles;
    createMapTilesForDataLines(&tiles, scanType.toUtf8().constData(), DATA_LINE_TILE_LAYER,
                               heldLock);
    for (KxQMapTile *tile : tiles)
      addItem(tile, DATA_LINE_TILE_LAYER);
    if (myMapDataPtr.data() != data || (isLocked && !heldLock->owns_lock()))
      break;
  }
}

bool KxQMap::removeMapView(KxQMapView *view)
{
  if (!KXQ_ASSERT_TEXT(view != nullptr, "mapView != NULL", UNIT))
    return false;
  return myMapViews.removeAll(view) > 0;
}

QList<KxQMapView *> KxQMap::mapViews()
{
  return myMapViews;
}

bool KxQMap::isShownInAnyView()
{
  for (KxQMapView *view : qAsConst(myMapViews))
    if (KXQ_ASSERT_TEXT(view != nullptr, "view != NULL", UNIT) && view->isVisible())
      return true;
  return false;
}

QList<int> KxQMap::layerIds()
{
  return myPrivate->layers().keys();
}

QList<KxQMapItem *> KxQMap::layerItems(int layerId) const
{
  return myPrivate->layers().value(layerId);
}

bool KxQMap::hasPoints()
{
  return myMapDataPtr && myMapDataPtr->pointCount(nullptr) > 0;
}

QString KxQMap::scanTypeOfLayer(int layerId)
{
  int base = 0;
  if (isTileLayer(layerId))
    base = POINT_TILE_BASE;
  else if (isDataLineItemLayer(layerId))
    base = DATA_LINE_ITEM_BASE;
  else
    return QString();
  if (!myMapDataPtr)
    return QString();
  const QStringList types = myMapDataPtr->scanTypeList();
  const int index = layerId - base;
  return index >= 0 && index < types.size() ? types.at(index) : QString();
}

// ---------------------------------------------------------------- tiles

bool KxQMap::setTileParameters(int mainTileRowCount, int mainTileColCount,
                               int mainTileSubdivideThreshold, int subTileRowCount,
                               int subTileColCount, int subTileSubdivideThreshold)
{
  if (!KXQ_ASSERT_TEXT(
          (mainTileRowCount >= MIN_TILE_ROW_COUNT) && (mainTileColCount >= MIN_TILE_COL_COUNT) &&
              (mainTileSubdivideThreshold > 0) && (subTileRowCount >= MIN_TILE_ROW_COUNT) &&
              (subTileColCount >= MIN_TILE_COL_COUNT) && (subTileSubdivideThreshold > 0),
          "(mainTileRowCount >= MIN_TILE_ROW_COUNT) && (mainTileColCount >= MIN_TILE_COL_COUNT) "
          "&& (mainTileSubdivideThreshold > 0) && (subTileRowCount >= MIN_TILE_ROW_COUNT) && "
          "(subTileColCount >= MIN_TILE_COL_COUNT) && (subTileSubdivideThreshold > 0)",
          UNIT))
    return false;
  myMainTileRowCount = mainTileRowCount;
  myMainTileColCount = mainTileColCount;
  myMainTileSubdivideThreshold = mainTileSubdivideThreshold;
  mySubTileRowCount = subTileRowCount;
  mySubTileColCount = subTileColCount;
  mySubTileSubdivideThreshold = subTileSubdivideThreshold;
  return true;
}

void KxQMap::stopTileCreator()
{
  if (myHelper == nullptr)
    return;
  if (myHelper->isRunning())
    restoreWaitCursor();
  myHelper->handleQuit();
  if (myHelper->isRunning())
    qDebug("KxQMap thread still running");
  myHelper->deleteWhenDone();
  myHelper = nullptr;
}

bool KxQMap::isBuildStopped()
{
  return myIsDeleteRequested || myIsDataChangePending || !myMapDataPtr || myHelper == nullptr ||
         myHelper->isQuit();
}

void KxQMap::setBuildYieldSteps(int steps)
{
  ourBuildYieldSteps = std::max(0, steps);
}

bool KxQMap::yieldBuild(std::unique_lock<KxQMapData> *dataLock, const char *deletedMessage)
{
  // No lock is held while the loop turns: a handler it runs may wait for a
  // lock whose holder waits for this one (the map writer holds the core
  // map and waits for the map data).
  KxQMapData *const data = myMapDataPtr.data();
  if (dataLock->owns_lock())
    dataLock->unlock();
  myIsSleeping = true;
  QCoreApplication::processEvents();
  myIsSleeping = false;
  if (myIsDeleteRequested)
  {
    qDebug("%s", deletedMessage);
    return false;
  }
  if (!myMapDataPtr || myMapDataPtr.data() != data)
  {
    // The lock named the data that went: it must not be taken again.
    qDebug("KxQMap::yieldBuild() map data went or changed while sleeping");
    return false;
  }
  dataLock->lock();
  return true;
}

bool KxQMap::isDataKept(KxQMapData *data, const std::unique_lock<KxQMapData> &dataLock)
{
  return data != nullptr && myMapDataPtr.data() == data && dataLock.owns_lock();
}

KxQMapTile ***KxQMap::newTileGrid(int rowCount)
{
  return new KxQMapTile **[size_t(rowCount)]();
}

void KxQMap::deleteTileGrid(KxQMapTile ***grid, int rowCount)
{
  if (grid == nullptr)
    return;
  for (int r = 0; r < rowCount; ++r)
    delete[] grid[r];
  delete[] grid;
}

namespace
{
/// When a tile build on the GUI thread yields: after BUILD_SLICE_MS of
/// work, looked at every BUILD_CHECK_COUNT steps.
class BuildPace
{
public:
  BuildPace() { myClock.start(); }
  bool isDue()
  {
    ++mySteps;
    if (ourBuildYieldSteps > 0)
      return mySteps % ourBuildYieldSteps == 0;
    if (mySteps % BUILD_CHECK_COUNT != 0 || myClock.elapsed() < BUILD_SLICE_MS)
      return false;
    myClock.start();
    return true;
  }

private:
  QElapsedTimer myClock;
  int mySteps = 0;
};

/// One axis of a tile grid: cell size and count. The last cell takes the
/// rest of the extent, so that the far edge lies in the grid.
struct GridAxis
{
  qint64 min = 0;
  qint64 cell = 0;
  int count = 0;

  /// False for reversed bounds (no grid).
  bool set(qint64 lo, qint64 hi, int divisions)
  {
    min = lo;
    const qint64 extent = hi - lo + 1;
    if (extent <= 0)
      return false;
    cell = extent / (divisions - 1);
    count = divisions;
    if (cell == 0)
    {
      cell = extent;
      count = 1;
    }
    return true;
  }
  /// The cell of a coordinate; -1 outside the bounds.
  int index(qint64 v, qint64 hi) const
  {
    if (v < min || v > hi)
      return -1;
    return int(std::min<qint64>((v - min) / cell, count - 1));
  }
  double lo(int i) const { return double(min + cell * i); }
  double hi(int i, qint64 maxValue) const
  {
    return i == count - 1 ? double(std::max(maxValue, min + cell * (i + 1)))
                          : double(min + cell * (i + 1));
  }
};
} // namespace

bool KxQMap::createMapTiles(TileListMap *tileLists)
{
  if (!KXQ_ASSERT_TEXT(myMapDataPtr, "myMapDataPtr", UNIT))
    return false;
  const QStringList scanTypes = myMapDataPtr->scanTypeList();
  int layerId = POINT_TILE_BASE;
  for (const QString &scanType : scanTypes)
  {
    QList<KxQMapTile *> *list = tileLists ? tileLists->value(scanType, nullptr) : nullptr;
    const QByteArray name = scanType.toUtf8();
    if (list == nullptr || !createMapTiles(list, name.constData(), layerId))
    {
      qDebug("KxQMap::createMapTiles() did not complete");
      return false;
    }
    ++layerId;
  }
  return true;
}

bool KxQMap::createMapTiles(QList<KxQMapTile *> *tileList, const char *scanType, int layerId)
{
  if (myIsDataChangePending)
  {
    qDebug("KxQMap::createMapTiles data change is pending");
    restoreWaitCursor();
    return false;
  }
  if (!KXQ_ASSERT_TEXT((myMapDataPtr) && (tileList != nullptr),
                       "(myMapDataPtr) && (tileList != NULL)", UNIT))
  {
    qDebug("KxQMap::createMapTiles no map data or tile list");
    return false;
  }
  // What the loop runs here (the window's own handling of the read, say)
  // counts towards the first slice: the build yields soon after.
  BuildPace pace;
  qDebug("KxQMap::createMapTiles() about to processEvents() before locking");
  QCoreApplication::processEvents();
  qDebug("KxQMap::createMapTiles() completed processEvents() before locking");
  if (!myMapDataPtr)
    return false;
  if (isBuildStopped())
  {
    qDebug("KxQMap::createMapTiles delete in progress during map tile creation");
    restoreWaitCursor();
    return false;
  }
  KxQMapData *data = myMapDataPtr.data();
  std::unique_lock<KxQMapData> dataLock(*data);
  const int resolution = data->resolution(scanType);
  if (isBuildStopped())
  {
    qDebug("KxQMap::createMapTiles delete requested or data changed (1)");
    dataLock.unlock();
    restoreWaitCursor();
    return false;
  }
  const QPoint lo = data->minPos(scanType);
  const QPoint hi = data->maxPos(scanType);
  // The points as they are now, read a slice at a time: a copy of them
  // all at once holds the GUI thread.
  const int pointTotal = data->pointCount(scanType);
  GridAxis xAxis;
  GridAxis yAxis;
  if (!xAxis.set(lo.x(), hi.x(), myMainTileRowCount) ||
      !yAxis.set(lo.y(), hi.y(), myMainTileColCount))
  {
    // Reversed bounds: no grid, and no division by a zero cell size.
    if (pointTotal > 0)
      qDebug("KxQMap::createMapTiles() bounds of scan type %s are reversed, no tiles built",
             scanType);
    return true;
  }
  KxQMapTile ***grid = newTileGrid(xAxis.count);
  std::vector<QPoint> slice(size_t(std::min(pointTotal, YIELD_COUNT)));
  int sliceSize = 0;
  int sliceAt = 0;
  bool stopped = false;
  for (int count = 0; count < pointTotal;)
  {
    if (isBuildStopped())
    {
      stopped = true;
      break;
    }
    if (sliceAt == sliceSize)
    {
      sliceSize = data->copyPoints(scanType, count, std::min(pointTotal - count, YIELD_COUNT),
                                   slice.data());
      sliceAt = 0;
      if (sliceSize == 0)
        break;
    }
    const QPoint &p = slice[size_t(sliceAt++)];
    const int r = xAxis.index(p.x(), hi.x());
    const int c = yAxis.index(p.y(), hi.y());
    if (r >= 0 && c >= 0)
    {
      if (grid[r] == nullptr)
        grid[r] = new KxQMapTile *[size_t(yAxis.count)]();
      KxQMapTile *&tile = grid[r][c];
      if (tile == nullptr)
      {
        tile = new KxQMapTile(
            KxQDoubleRect(xAxis.lo(r), yAxis.lo(c), xAxis.hi(r, hi.x()), yAxis.hi(c, hi.y())),
            resolution, layerId, QString::fromUtf8(scanType));
        tile->setParent(this);
      }
      tile->addPoint(p, false);
    }
    ++count;
    if (pace.isDue())
    {
      if (!yieldBuild(&dataLock, "KxQMap::createMapTiles() Delete requested while sleeping"))
      {
        deleteTileGrid(grid, xAxis.count);
        return false;
      }
      // The points are read anew after the lock was let go.
      sliceSize = 0;
      sliceAt = 0;
    }
  }
  if (dataLock.owns_lock())
    dataLock.unlock();
  else if (!stopped && !myMapDataPtr)
    qWarning("KxQMap::createMapTiles map data deleted while locked");
  if (!isBuildStopped())
  {
    polishTiles(grid, xAxis.count, yAxis.count, int(xAxis.cell), int(yAxis.cell), tileList);
    if (!isBuildStopped())
    {
      deleteTileGrid(grid, xAxis.count);
      return true;
    }
    qDebug("KxQMap::createMapTiles delete requested or data changed (3)");
  }
  else
  {
    qDebug("KxQMap::createMapTiles delete requested or data changed (2)");
    qDebug() << "KxQMap::createMapTiles delete requested or data changed (2)"
             << "delete-requested =" << myIsDeleteRequested
             << "data-change-pending =" << myIsDataChangePending
             << "null map-data =" << myMapDataPtr.isNull();
  }
  deleteTileGrid(grid, xAxis.count);
  restoreWaitCursor();
  return false;
}

bool KxQMap::createMapTilesForDataLines(QList<KxQMapTile *> *tileList, const char *scanType,
                                        int layerId, std::unique_lock<KxQMapData> *heldLock)
{
  if (myIsDataChangePending)
  {
    qDebug("KxQMap::createMapTilesForDataLines data change is pending");
    restoreWaitCursor();
    return false;
  }
  if (!KXQ_ASSERT_TEXT((myMapDataPtr) && (tileList != nullptr),
                       "(myMapDataPtr) && (tileList != NULL)", UNIT))
  {
    qDebug("KxQMap::createMapTilesForDataLines no map data or tile list");
    return false;
  }
  KxQMapData *data = myMapDataPtr.data();
  std::unique_lock<KxQMapData> ownLock;
  std::unique_lock<KxQMapData> &dataLock = heldLock != nullptr ? *heldLock : ownLock;
  // The caller's lock goes back as it came, while its data lives.
  const bool wasHeld = dataLock.owns_lock();
  const auto handBack = qScopeGuard(
      [&]
      {
        if (heldLock == nullptr)
          return;
        if (wasHeld && !dataLock.owns_lock() && myMapDataPtr.data() == data)
          dataLock.lock();
        else if (!wasHeld && dataLock.owns_lock())
          dataLock.unlock();
      });
  BuildPace pace;
  // The loop turns with the data unlocked (see yieldBuild).
  if (dataLock.owns_lock())
    dataLock.unlock();
  QCoreApplication::processEvents();
  if (!myMapDataPtr || myMapDataPtr.data() != data)
    return false;
  if (myIsDeleteRequested || myIsDataChangePending)
  {
    qDebug("KxQMap::createMapTilesForDataLines delete in progress during map tile creation");
    restoreWaitCursor();
    return false;
  }
  if (!dataLock.owns_lock())
    dataLock = std::unique_lock<KxQMapData>(*data);
  const int resolution = data->resolution(scanType);
  const QPoint lo = data->minPos(scanType);
  const QPoint hi = data->maxPos(scanType);
  // The lines' end points, without making an object of each line.
  QVector<QLine> lines;
  data->dataLineSegments(data->getDataLineType(scanType), &lines, nullptr, nullptr);
  GridAxis xAxis;
  GridAxis yAxis;
  if (!xAxis.set(lo.x(), hi.x(), myMainTileRowCount) ||
      !yAxis.set(lo.y(), hi.y(), myMainTileColCount))
  {
    if (!lines.isEmpty())
      qDebug("KxQMap::createMapTilesForDataLines() bounds of scan type %s are reversed, no "
             "tiles built",
             scanType);
    return true;
  }
  KxQMapTile ***grid = newTileGrid(xAxis.count);
  for (const QLine &line : qAsConst(lines))
  {
    if (myIsDeleteRequested || myIsDataChangePending || !myMapDataPtr)
      break;
    const QPoint start = line.p1();
    const QPoint end = line.p2();
    const int r = xAxis.index(start.x(), hi.x());
    const int c = yAxis.index(start.y(), hi.y());
    if (r >= 0 && c >= 0)
    {
      if (grid[r] == nullptr)
        grid[r] = new KxQMapTile *[size_t(yAxis.count)]();
      KxQMapTile *&tile = grid[r][c];
      if (tile == nullptr)
      {
        tile = new KxQMapTileDataLines(
            KxQDoubleRect(xAxis.lo(r), yAxis.lo(c), xAxis.hi(r, hi.x()), yAxis.hi(c, hi.y())),
            resolution, layerId, QString::fromUtf8(scanType));
        tile->setParent(this);
      }
      tile->addLine(start, end, false);
    }
    if (pace.isDue() &&
        !yieldBuild(&dataLock,
                    "KxQMap::createMapTilesForDataLines() Delete requested while sleeping"))
    {
      deleteTileGrid(grid, xAxis.count);
      return false;
    }
  }
  if (dataLock.owns_lock() && heldLock == nullptr)
    dataLock.unlock();
  const bool ok = !myIsDeleteRequested && !myIsDataChangePending && myMapDataPtr;
  if (ok)
  {
    // Line tiles are never split: a sub-grid would part the end points of
    // a line.
    for (int r = 0; r < xAxis.count; ++r)
      for (int c = 0; grid[r] && c < yAxis.count; ++c)
        if (KxQMapTile *tile = grid[r][c])
        {
          if (tile->pointCount() == 0)
          {
            delete tile;
            continue;
          }
          tile->finishPoints();
          tileList->append(tile);
          tile->setVisible(true);
        }
  }
  else
    qDebug("KxQMap::createMapTilesForDataLines delete requested or data changed (2)");
  deleteTileGrid(grid, xAxis.count);
  if (!ok)
    restoreWaitCursor();
  return ok;
}

void KxQMap::polishTiles(KxQMapTile ***grid, int rowCount, int colCount, int, int,
                         QList<KxQMapTile *> *tileList)
{
  QElapsedTimer clock;
  clock.start();
  for (int r = 0; r < rowCount; ++r)
  {
    if (isBuildStopped())
      return;
    if (grid[r] == nullptr)
      continue;
    for (int c = 0; c < colCount; ++c)
    {
      KxQMapTile *&tile = grid[r][c];
      if (tile == nullptr)
        continue;
      if (tile->pointCount() == 0)
      {
        delete tile;
        tile = nullptr;
        continue;
      }
      tile->finishPoints();
      if (rowCount > 1 && colCount > 1 && tile->pointCount() > myMainTileSubdivideThreshold &&
          tile->isSplittable())
      {
        auto *composite = new KxQMapTileComposite(tile, mySubTileRowCount, mySubTileColCount,
                                                  mySubTileSubdivideThreshold);
        composite->setParent(this);
        composite->finishPoints();
        delete tile;
        tile = composite;
      }
      tileList->append(tile);
      tile->show();
      if (clock.elapsed() >= POLISH_SLICE_MS)
      {
        myIsSleeping = true;
        QCoreApplication::processEvents();
        myIsSleeping = false;
        if (myIsDeleteRequested)
        {
          qDebug("KxQMap::polishTiles() Delete requested while sleeping");
          return;
        }
        if (isBuildStopped())
          return;
        clock.start();
      }
    }
  }
}

void KxQMap::deleteTileLayers(int fromLayer, int toLayer)
{
  for (auto it = myPrivate->layers().lowerBound(fromLayer);
       it != myPrivate->layers().end() && it.key() <= toLayer;)
  {
    myPrivate->layerIndex.invalidate(it.key(), it.value());
    for (KxQMapItem *tile : qAsConst(it.value()))
    {
      myMarkedItems.removeAll(tile);
      delete tile;
    }
    it = myPrivate->layers().erase(it);
  }
}

void KxQMap::setMapTiles(KxQMap::ObjectCreation createType)
{
  if (!myMapDataPtr)
  {
    qDebug("KxQMap::setMapTiles() map data was deleted before tiles set");
    restoreWaitCursor();
    return;
  }
  KxQMapData *data = myMapDataPtr.data();
  std::unique_lock<KxQMapData> dataLock(*data);
  if ((createType & CREATE_POINT_TILES) && myHelper == nullptr)
  {
    qDebug("KxQMap::setMapTiles() map was deleted before tiles set");
    restoreWaitCursor();
    return;
  }
  if (myIsDataChangePending)
  {
    restoreWaitCursor();
    return;
  }
  setUpdatesEnabled(false, true);
  // A step that let the loop turn may have seen the data go or change: the
  // build ends there, its lock gone with the data or let go.
  const auto isAbandoned = [&](const char *what)
  {
    if (isDataKept(data, dataLock))
      return false;
    qDebug("KxQMap::setMapTiles() map data went or changed while %s were made", what);
    dataLock.release();
    setUpdatesEnabled(true, false);
    restoreWaitCursor();
    return true;
  };
  if (createType & CREATE_POINT_TILES)
  {
    // The tiles of a rebuilt list go with it.
    deleteTileLayers(POINT_TILE_BASE, LAST_POINT_TILE_LAYER);
    TileListMap *lists = myHelper->takeTileLists();
    if (!KXQ_ASSERT_TEXT(lists != nullptr, "scanToTileMap != NULL", UNIT))
      qDebug("KxQMap::setMapTiles() error getting the map tile lists from the helper thread");
    else
    {
      int layerId = POINT_TILE_BASE;
      for (const QString &scanType : data->scanTypeList())
      {
        QList<KxQMapTile *> *list = lists->value(scanType, nullptr);
        if (KXQ_ASSERT_TEXT(list != nullptr, "tileList != NULL", UNIT))
        {
          QList<KxQMapItem *> &layer = myPrivate->layers()[layerId];
          myPrivate->layerIndex.invalidate(layerId, layer);
          for (KxQMapTile *tile : qAsConst(*list))
            layer.append(tile);
          list->clear();
        }
        ++layerId;
      }
    }
  }
  ++myPrivate->buildSerial;
  myPrivate->sliceTypes.clear();
  myPrivate->sliceObjects.clear();
  // The types whose items are made, in the order the steps below make them.
  QStringList itemTypes;
  int objectCount = 0;
  int lineCount = 0;
  if (createType & CREATE_DATA_LINES && !data->isDataLinesReadOnly())
    for (const QString &scanType : data->scanTypeList())
    {
      const QString lineType = data->getDataLineType(scanType.toUtf8().constData());
      itemTypes.append(lineType);
      lineCount += data->dataLineSegments(lineType).size();
    }
  objectCount += lineCount;
  if (createType & CREATE_DATA_LINES)
    myPrivate->isLazyLines = lineCount >= LAZY_LINE_COUNT;
  myPrivate->isLineListDirty = true;
  for (const bool mapDataItems : {true, false})
  {
    if (!(createType & (mapDataItems ? CREATE_MAP_DATA_ITEMS : CREATE_OTHER_ITEMS)))
      continue;
    KxQMapPrototypeMgr *mgr = data->prototypeMgr();
    const QStringList types = mgr->registeredTypes();
    for (int pass = 0; pass < 2; ++pass)
      for (const QString &type : types)
      {
        KxQCoordDataSubject *subjectPrototype = mgr->subjectPrototype(type);
        if (data->isDataLineType(type) || mgr->isMapDataItem(type) != mapDataItems ||
            subjectPrototype == nullptr || subjectPrototype->isGroup() != (pass == 1))
          continue;
        itemTypes.append(type);
        objectCount += data->objects(type, nullptr);
      }
  }
  if (objectCount >= SLICED_ITEM_COUNT)
  {
    // A large map: its tiles now, so that it shows at once; its items a
    // slice per loop turn (the data lines' tiles stand in for theirs).
    // The read-only lines' tiles only where a view draws them.
    if (createType & CREATE_DATA_LINES && isReadOnlyLineTilesWanted())
      makeReadOnlyLineTiles(&dataLock);
    if (isAbandoned("its line tiles"))
      return;
    rebuildDataLineTiles();
    // Objects that come or go meanwhile have their items made or dropped
    // at once; the slices pass over objects that have items.
    connectDataChanges(data);
    // The lines' items last: their tiles show them meanwhile (they have
    // layers of their own, so no layer's order changes).
    QStringList lineTypes;
    for (const QString &type : qAsConst(itemTypes))
      if (data->isDataLineType(type))
        lineTypes.append(type);
    for (const QString &type : qAsConst(lineTypes))
      itemTypes.removeOne(type);
    myPrivate->sliceTypes = itemTypes + lineTypes;
    myPrivate->sliceShown.invalidate();
    myPrivate->isSliceShowOwed = false;
    measureLabelsAhead(data, itemTypes);
    // The lines' layers now: the views draw their tiles there.
    for (const QString &type : qAsConst(lineTypes))
    {
      KxQMapItem *prototype = data->prototypeMgr()->itemPrototype(type);
      const int layerId = prototype != nullptr ? prototype->layerId() : DATA_LINE_ITEM_BASE;
      if (!myPrivate->layerLists.contains(layerId))
      {
        myPrivate->layerLists.insert(layerId, QList<KxQMapItem *>());
        emit layerAdded(layerId);
      }
    }
    const quint64 serial = myPrivate->buildSerial;
    dataLock.unlock();
    setUpdatesEnabled(true, false);
    updateViews(data->boundingRect(nullptr));
    askItemSlice(serial);
    return;
  }
  const struct
  {
    int bit;
    int step;
  } steps[] = {{CREATE_DATA_LINES, 0}, {CREATE_MAP_DATA_ITEMS, 1}, {CREATE_OTHER_ITEMS, 2}};
  for (const auto &step : steps)
  {
    if (!(createType & step.bit))
      continue;
    if (isAbandoned("its items"))
      return;
    if (step.step == 0)
      createDataLineItems(&dataLock);
    else
      createMapItemsForTypes(step.step == 1);
  }
  if (isAbandoned("its items"))
    return;
  finishMapItems(&dataLock);
}

void KxQMap::measureLabelsAhead(KxQMapData *data, const QStringList &types)
{
  KxQMapPrototypeMgr *mgr = data->prototypeMgr();
  for (const QString &type : types)
  {
    auto *prototype = qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype(type));
    if (prototype == nullptr || qobject_cast<KxQMapPose *>(prototype->realMapItem()) == nullptr)
      continue;
    KxQMapItemUserPrefs *prefs = myPrivate->prefsOfType(type, prototype);
    if (prefs == nullptr)
      continue;
    QList<KxQCoordDataSubject *> objects;
    data->objects(type, &objects);
    QStringList labels;
    labels.reserve(objects.size());
    for (KxQCoordDataSubject *object : qAsConst(objects))
      if (object != nullptr)
        labels.append(object->tag());
    KxQMapPose::measureLabelsAhead(prefs->font(), labels);
  }
}

void KxQMap::makeItemSlice(quint64 serial)
{
  if (serial != myPrivate->buildSerial || myIsDataChangePending || myIsDeleteRequested)
    return;
  if (!myMapDataPtr)
  {
    restoreWaitCursor();
    return;
  }
  KxQMapData *data = myMapDataPtr.data();
  KxQMapPrivate *d = myPrivate;
  // The views' repaint gets a loop turn of its own, not one after a slice.
  if (d->isSliceShowOwed)
  {
    d->isSliceShowOwed = false;
    const KxQDoubleRect dirty = d->sliceDirty;
    d->sliceDirty = KxQDoubleRect();
    if (!KxQ::isZeroBounds(dirty))
    {
      updateViews(dirty);
      myDirtyRect = KxQDoubleRect();
    }
    d->sliceShown.start();
    askItemSlice(serial);
    return;
  }
  std::unique_lock<KxQMapData> dataLock(*data);
  setUpdatesEnabled(false, true);
  const qint64 budgetMs =
      qMax<qint64>(ITEM_SLICE_MIN_MS, ITEM_SLICE_MS - KxQLaterTurn::waitedMsec());
  QElapsedTimer clock;
  clock.start();
  KxQMapCoordItem *prototype = nullptr;
  KxQMapItemUserPrefs *prefs = nullptr;
  bool isDone = false;
  bool isWorked = false;
  bool madeOthers = false;
  while (clock.elapsed() < budgetMs)
  {
    if (d->sliceType.isEmpty())
    {
      if (d->sliceTypes.isEmpty())
      {
        isDone = true;
        break;
      }
      d->sliceType = d->sliceTypes.takeFirst();
      d->sliceObjects.clear();
      d->sliceNext = 0;
      prototype = nullptr;
    }
    // Their items only where needed: the lines stay as the data keeps them.
    if (d->isLazyLines && data->isDataLineType(d->sliceType))
    {
      d->sliceType.clear();
      continue;
    }
    // Lines read from the file become objects a part at a time.
    if (data->isDataLineType(d->sliceType) && data->makeDataLines(d->sliceType, 2000) > 0)
    {
      isWorked = true;
      continue;
    }
    // The list as the data holds it now: when it changed since the last
    // slice, the walk starts again (objects with items are passed over).
    QList<KxQCoordDataSubject *> objects;
    data->objects(d->sliceType, &objects);
    if (objects != d->sliceObjects)
    {
      d->sliceObjects = objects;
      d->sliceNext = 0;
      d->isSliceReserveOwed = true;
    }
    if (prototype == nullptr)
    {
      KxQMapPrototypeMgr *mgr = data->prototypeMgr();
      prototype = qobject_cast<KxQMapCoordItem *>(mgr->itemPrototype(d->sliceType));
      prefs = d->prefsOfType(d->sliceType, prototype);
    }
    // The clock read at every item: an item with a label may take a
    // fraction of a millisecond, and 500 of them far more than a slice.
    const int end = std::min<int>(d->sliceNext + 500, d->sliceObjects.size());
    for (; d->sliceNext < end && clock.elapsed() < budgetMs; ++d->sliceNext)
    {
      KxQCoordDataSubject *object = d->sliceObjects.at(d->sliceNext);
      if (object == nullptr || hasObjectItem(object))
        continue;
      KxQMapCoordItem *item = cloneItemFor(object, prototype);
      if (item == nullptr)
        continue;
      isWorked = true;
      item->setPrefs(prefs);
      // The tiles were cut from the lines these items draw.
      d->isSliceAdding = true;
      addItem(item, item->layerId());
      trackObjectItem(item);
      if (prototype->isVisible())
        item->show();
      d->isSliceAdding = false;
      if (!isDataLineItemLayer(item->layerId()))
        madeOthers = true;
      if (d->isSliceReserveOwed)
      {
        // The tables that take an entry per item all grew at the same item
        // count, together longer than a slice.
        d->isSliceReserveOwed = false;
        const int more = d->sliceObjects.size() - d->sliceNext - 1;
        d->reserve(item->layerId(), item, more);
      }
    }
    if (d->sliceNext >= d->sliceObjects.size())
    {
      d->sliceType.clear();
      d->sliceObjects.clear();
    }
  }
  // The finish repaints every item: not in the loop turn of a slice.
  if (isDone && !isWorked)
  {
    finishMapItems(&dataLock);
    return;
  }
  // Line items alone change no picture of a view that draws the lines from
  // their tiles.
  bool isSeen = madeOthers;
  for (KxQMapView *view : qAsConst(myMapViews))
    isSeen = isSeen || !drawsDataLinesFromTiles(view, 2);
  // The views are told a few times a second: a repaint after every slice
  // would draw the items made so far again and again.
  d->isSliceSeen = d->isSliceSeen || isSeen;
  if (!KxQ::isZeroBounds(myDirtyRect))
    d->sliceDirty =
        KxQ::isZeroBounds(d->sliceDirty) ? myDirtyRect : d->sliceDirty.united(myDirtyRect);
  setUpdatesEnabled(true, false);
  myDirtyRect = KxQDoubleRect();
  if (!d->sliceShown.isValid() || d->sliceShown.elapsed() >= d->sliceUpdateMs)
  {
    // Each repaint draws more items: the next comes later.
    d->sliceUpdateMs = d->sliceShown.isValid() ? d->sliceUpdateMs * 2 : SLICE_UPDATE_MS;
    if (d->isSliceSeen && !KxQ::isZeroBounds(d->sliceDirty))
      d->isSliceShowOwed = true;
    else
      d->sliceDirty = KxQDoubleRect();
    d->isSliceSeen = false;
    d->sliceShown.start();
  }
  dataLock.unlock();
  askItemSlice(serial);
}

void KxQMap::askItemSlice(quint64 serial)
{
  // A timer, not a posted call: the loop turns (its timers, input and
  // repaints) between slices, and a slice that other work came before lets
  // the loop turn once more first.
  KxQLaterTurn::run(this, [this, serial] { makeItemSlice(serial); });
}

void KxQMap::connectDataChanges(KxQMapData *data)
{
  disconnect(data, SIGNAL(objectAdded(QString, int)), this,
             SLOT(handleDataObjectAdded(QString, int)));
  connect(data, SIGNAL(objectAdded(QString, int)), this, SLOT(handleDataObjectAdded(QString, int)));
  disconnect(data, SIGNAL(objectRemoved(QString, int)), this,
             SLOT(handleDataObjectRemoved(QString, int)));
  connect(data, SIGNAL(objectRemoved(QString, int)), this,
          SLOT(handleDataObjectRemoved(QString, int)));
  disconnect(data, SIGNAL(pointsChanged(int)), this, SLOT(handleDataPointsChanged(int)));
  connect(data, SIGNAL(pointsChanged(int)), this, SLOT(handleDataPointsChanged(int)));
}

void KxQMap::finishMapItems(std::unique_lock<KxQMapData> *lock)
{
  KxQMapData *data = myMapDataPtr.data();
  std::unique_lock<KxQMapData> &dataLock = *lock;
  myPrivate->sliceTypes.clear();
  myPrivate->sliceType.clear();
  myPrivate->sliceObjects.clear();
  KxQMapPose::stopMeasuringLabelsAhead();
  if (!KxQ::isZeroBounds(myPrivate->sliceDirty))
    myDirtyRect = KxQ::isZeroBounds(myDirtyRect) ? myPrivate->sliceDirty
                                                 : myDirtyRect.united(myPrivate->sliceDirty);
  myPrivate->sliceDirty = KxQDoubleRect();
  myPrivate->isSliceShowOwed = false;
  if (myPrivate->isLineTilesDirty)
    rebuildDataLineTiles();
  connectDataChanges(data);
  if (myIsFreePointsAfterTiles)
    data->freePoints();
  // The views paint the new items on the next loop turn, not inside this
  // one that built them.
  const KxQDoubleRect dirty = myDirtyRect;
  setUpdatesEnabled(true, false);
  myDirtyRect = KxQDoubleRect();
  if (!KxQ::isZeroBounds(dirty))
  {
    updateViews(dirty);
    myDirtyRect = KxQDoubleRect();
  }
  restoreWaitCursor();
  updateViews(data->boundingRect(nullptr));
  dataLock.unlock();
  myIsMapItemsCreated = true;
  emit mapItemsCreated();
}

void KxQMap::processChanges()
{
  if (!KXQ_ASSERT_TEXT(myMapDataPtr, "myMapDataPtr", UNIT))
    return;
  bool isRemoved = false;
  for (auto it = myPrivate->layers().begin(); it != myPrivate->layers().end(); ++it)
  {
    if (!isTileLayer(it.key()))
      continue;
    QVector<QPoint> erased;
    QString scanType;
    bool first = true;
    const QList<KxQMapItem *> &list = it.value();
    for (int i = list.size() - 1; i >= 0; --i)
    {
      auto *tile = qobject_cast<KxQMapTile *>(list.at(i));
      if (list.at(i) == nullptr)
        break;
      if (tile == nullptr)
        continue;
      if (first)
        scanType = tile->name();
      first = false;
      const QPolygon points = tile->erasedPoints();
      for (const QPoint &p : points)
        erased.append(p);
      tile->clearHiddenPoints();
    }
    if (!erased.isEmpty() && myMapDataPtr)
    {
      myMapDataPtr->removePoints(erased, scanType.toUtf8().constData());
      isRemoved = true;
    }
  }
  // One announcement for the whole commit, so that whoever kept erased
  // points for undo learns that they left the data.
  if (isRemoved && myMapDataPtr)
    QCoreApplication::postEvent(
        myMapDataPtr, new KxQEmitSignalEvent(KxQMapData::SIGNAL_POINTS_CHANGED,
                                             new QVariant(int(KxQMapData::POINTS_REMOVED))));
}

QList<KxQMapTile *> KxQMap::tilesInRect(const KxQDoubleRect &rect, void *exclude)
{
  QList<KxQMapTile *> found;
  if (exclude != nullptr)
    return found;
  for (auto it = myPrivate->layers().end(); it != myPrivate->layers().begin();)
  {
    --it;
    if (!isTileLayer(it.key()))
      continue;
    const QList<KxQMapItem *> &list = it.value();
    for (int i = list.size() - 1; i >= 0; --i)
    {
      if (list.at(i) == nullptr)
        break;
      auto *tile = qobject_cast<KxQMapTile *>(list.at(i));
      if (tile && tile->intersects(rect))
        found.append(tile);
    }
  }
  return found;
}

void KxQMap::customEvent(QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "event != NULL", UNIT))
    return;
  if (event->type() != QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    QObject::customEvent(event);
    return;
  }
  auto *signalEvent = static_cast<KxQEmitSignalEvent *>(event);
  if (signalEvent->mySignalCode == TILES_READY_EVENT_CODE)
  {
    const int flags = signalEvent->myArg1 ? signalEvent->myArg1->toInt() : CREATE_ALL;
    setMapTiles(ObjectCreation(flags));
  }
  else if (signalEvent->mySignalCode == UPDATE_EVENT_CODE)
  {
    myIsInEventUpdate = true;
    handleScheduleUpdateTimeout();
    myIsInEventUpdate = false;
  }
}

// ---------------------------------------------------------------- selection

KxQMapCoordItem *KxQMap::selectItem(KxQMapItem *item, bool emitSignal, KxQMapCoordItem *afterItem,
                                    bool append)
{
  if (item == nullptr)
    return nullptr;
  item->setSelected(true, true);
  auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
  if (coordItem == nullptr)
    return nullptr;
  if (myPrivate->isLazyLines && isDataLineItemLayer(item->layerId()))
    myPrivate->keptLineItems.insert(item);
  if (!mySelectedItems.contains(coordItem))
  {
    const int index = afterItem ? mySelectedItems.indexOf(afterItem) : -1;
    if (index >= 0)
    {
      mySelectedItems.insert(index + 1, coordItem);
      mySelectedSubjects.insert(index + 1, coordItem->subject());
    }
    else if (append)
    {
      mySelectedItems.append(coordItem);
      mySelectedSubjects.append(coordItem->subject());
    }
    else
    {
      mySelectedItems.prepend(coordItem);
      mySelectedSubjects.prepend(coordItem->subject());
    }
  }
  if (emitSignal)
    emit selectionChanged();
  return coordItem;
}

bool KxQMap::deselectItem(KxQMapItem *item, bool emitSignal)
{
  if (item == nullptr)
    return false;
  item->setSelected(false, true);
  auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
  if (coordItem == nullptr || mySelectedItems.removeAll(coordItem) == 0)
    return false;
  const bool isRemoved = mySelectedSubjects.removeAll(coordItem->subject()) > 0;
  if (!KXQ_ASSERT(isRemoved, UNIT))
  {
    const auto items = mySelectedItems;
    mySelectedItems.clear();
    mySelectedSubjects.clear();
    for (KxQMapCoordItem *listed : items)
      listed->setSelected(false, true);
  }
  if (emitSignal)
    emit selectionChanged();
  return isRemoved;
}

void KxQMap::clearSelection(bool emitSignal)
{
  const auto items = mySelectedItems;
  mySelectedItems.clear();
  mySelectedSubjects.clear();
  for (KxQMapCoordItem *item : items)
    item->setSelected(false, true);
  if (emitSignal && !items.isEmpty())
    emit selectionChanged();
}

KxQMapCoordItem *KxQMap::selectOnly(KxQMapItem *item, bool emitSignal)
{
  clearSelection(false);
  return selectItem(item, emitSignal, nullptr, true);
}

int KxQMap::selectedCount()
{
  return mySelectedItems.size();
}

QList<KxQMapCoordItem *> KxQMap::selectedItems()
{
  return mySelectedItems;
}

QList<KxQCoordDataSubject *> KxQMap::selectedSubjects()
{
  return mySelectedSubjects;
}

int KxQMap::selectItemsInRect(KxQMapView *view, const KxQDoubleRect &rect, bool requireEditable,
                              bool includeMapDataItems)
{
  if (includeMapDataItems)
    makeLineItemsIn(this, myPrivate, view, rect, true);
  for (KxQMapCoordItem *item : selectedItems())
    if (!item->isInside(rect))
      deselectItem(item, false);
  KxQMapPrototypeMgr *mgr = myMapDataPtr ? myMapDataPtr->prototypeMgr() : nullptr;
  KxQMapCoordItem *anchor = nullptr;
  int count = 0;
  for (auto it = myPrivate->layers().constBegin(); it != myPrivate->layers().constEnd(); ++it)
  {
    const int layer = it.key();
    if (!view->isLayerVisible(layer) || !view->isLayerPickable(layer) || layer == KxQ::UI_LAYER ||
        isTileLayer(layer) || (isDataLineItemLayer(layer) && !includeMapDataItems))
      continue;
    for (KxQMapItem *item : it.value())
    {
      if (item == nullptr)
        continue;
      auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
      if (item->isSelected())
      {
        anchor = coordItem;
        continue;
      }
      if (!item->isVisible(view) || !view->isShowItemTypeOf(item) ||
          (requireEditable && !item->isEditable()) || coordItem == nullptr)
        continue;
      KxQCoordDataSubject *subject = coordItem->subject();
      if ((subject && subject->isGroupMember()) ||
          (!includeMapDataItems && mgr && mgr->isMapDataItem(item->type())) ||
          !item->isInside(rect))
        continue;
      selectItem(item, false, anchor, false);
      anchor = coordItem;
      ++count;
    }
  }
  emit selectionChanged();
  return count;
}

KxQMapItem *KxQMap::markItem(KxQMapItem *item)
{
  if (item == nullptr)
    return nullptr;
  item->setMarked(true, true);
  if (!myMarkedItems.contains(item))
    myMarkedItems.append(item);
  return item;
}

void KxQMap::clearMarked()
{
  const auto items = myMarkedItems;
  myMarkedItems.clear();
  for (KxQMapItem *item : items)
    item->setMarked(false, true);
}

// ---------------------------------------------------------------- finding

bool KxQMap::isItemPickable(KxQMapItem *item, KxQMapView *view, bool requireEditable,
                            bool requireTag)
{
  if (item == nullptr || !item->isVisible(view) || !view->isShowItemTypeOf(item))
    return false;
  if (requireEditable && !item->isEditable())
    return false;
  if (requireTag)
  {
    auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
    if (coordItem == nullptr || coordItem->subject() == nullptr ||
        coordItem->subject()->tag().isEmpty())
      return false;
  }
  return true;
}

namespace
{
/// Walks the scene's items from the top of the drawing order down, as the
/// finds do; visit returns false to stop.
template <class Layers, class Visit>
void walkDown(Layers &layers, Visit visit)
{
  for (auto it = layers.end(); it != layers.begin();)
  {
    --it;
    const auto &list = it.value();
    for (int i = list.size() - 1; i >= 0; --i)
      if (list.at(i) != KxQMapBoundsIndex::gap() && !visit(it.key(), list.at(i)))
        return;
  }
}

/// Uses *home for a while, and gives it back with its capacity.
template <class T>
struct Borrowed
{
  explicit Borrowed(T *home) : home(home), value(std::move(*home)) { value.clear(); }
  ~Borrowed() { *home = std::move(value); }
  T *home;
  T value;
};

/// The same walk for a hit test by rect over the layers that layerOk takes
/// (never the UI layer): it visits only the items whose bounds may meet
/// rect, in the same order. With afterItem, only the items below its
/// topmost entry, and none when afterOk(afterItem) is false.
template <class LayerOk, class AfterOk, class Visit>
void walkDownNear(KxQMapPrivate *d, const KxQDoubleRect &rect, LayerOk layerOk,
                  KxQMapItem *afterItem, AfterOk afterOk, Visit visit)
{
  KxQMapBoundsIndex &bounds = d->layerIndex.bounds();
  const bool isQueryable = KxQMapBoundsIndex::isQueryable(rect);
  bool isAfterMet = afterItem == nullptr;
  Borrowed<std::vector<KxQMapItem *>> nearItems(&d->nearItems);
  Borrowed<std::vector<std::pair<int, KxQMapItem *>>> orderedItems(&d->orderedItems);
  std::vector<KxQMapItem *> &near = nearItems.value;
  std::vector<std::pair<int, KxQMapItem *>> &ordered = orderedItems.value;
  for (auto it = d->layers().constEnd(); it != d->layers().constBegin();)
  {
    --it;
    const int layer = it.key();
    const QList<KxQMapItem *> &list = it.value();
    if (list.isEmpty() || layer == KxQ::UI_LAYER || !layerOk(layer))
      continue;
    // Items kept aside are ordered one by one: past a few, the list is
    // quicker.
    const bool isIndexed = isQueryable && KxQMapLayerIndex::isKept(layer) &&
                           bounds.isIndexed(layer, list) &&
                           bounds.asideCount(layer) * 16 < list.size();
    int limit = list.size();
    if (!isAfterMet)
    {
      int at = -1;
      if (!isIndexed)
        at = list.lastIndexOf(afterItem);
      else if (bounds.holds(layer, afterItem))
        at = d->layerIndex.indexOf(layer, list, afterItem);
      if (at < 0)
        continue;
      if (!afterOk(afterItem))
        return;
      isAfterMet = true;
      limit = at;
    }
    if (!isIndexed)
    {
      for (int i = limit - 1; i >= 0; --i)
        if (list.at(i) != nullptr && list.at(i) != KxQMapBoundsIndex::gap() && !visit(list.at(i)))
          return;
      continue;
    }
    near.clear();
    bounds.collect(layer, rect, &near);
    ordered.clear();
    for (KxQMapItem *item : near)
    {
      const int at = d->layerIndex.indexOf(layer, list, item);
      if (at >= 0 && at < limit)
        ordered.emplace_back(at, item);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const std::pair<int, KxQMapItem *> &a, const std::pair<int, KxQMapItem *> &b)
              { return a.first > b.first; });
    for (const auto &entry : ordered)
      if (!visit(entry.second))
        return;
  }
}

/// The items of a layer's list that a drawing of rect takes part in, in
/// list order, to visit: through the index of their bounds when it leaves
/// out most of them (the strips a scroll uncovers, a frame, a small update
/// of a map of many objects), else all of them. Those it leaves out meet
/// neither rect nor, being no nearer, what they would draw within it.
template <class Visit>
void forEachDrawn(KxQMapPrivate *d, int layer, const QList<KxQMapItem *> &list,
                  const KxQDoubleRect &rect, Visit visit)
{
  // Below this many items a walk of the list costs as little.
  const int MIN_INDEXED_ITEMS = 256;
  KxQMapBoundsIndex &bounds = d->layerIndex.bounds();
  if (list.size() >= MIN_INDEXED_ITEMS && KxQMapBoundsIndex::isQueryable(rect) &&
      KxQMapLayerIndex::isKept(layer) && bounds.isIndexed(layer, list) &&
      bounds.asideCount(layer) * 16 < list.size())
  {
    Borrowed<std::vector<KxQMapItem *>> nearItems(&d->drawnNear);
    std::vector<KxQMapItem *> &near = nearItems.value;
    bounds.collect(layer, rect, &near);
    // Most of the layer: its list in order costs less than sorting them.
    if (near.size() * 4 < size_t(list.size()))
    {
      Borrowed<std::vector<std::pair<int, KxQMapItem *>>> orderedItems(&d->drawnOrdered);
      std::vector<std::pair<int, KxQMapItem *>> &ordered = orderedItems.value;
      for (KxQMapItem *item : near)
      {
        const int at = d->layerIndex.indexOf(layer, list, item);
        if (at >= 0)
          ordered.emplace_back(at, item);
      }
      std::sort(ordered.begin(), ordered.end(),
                [](const std::pair<int, KxQMapItem *> &a, const std::pair<int, KxQMapItem *> &b)
                { return a.first < b.first; });
      for (const auto &entry : ordered)
        visit(entry.second);
      return;
    }
  }
  for (KxQMapItem *item : list)
    visit(item);
}
} // namespace

KxQMapItem *KxQMap::findItem(KxQMapView *view, const KxQDoubleRect &rect, bool requireEditable,
                             bool includeTileLayers, KxQMapItem *afterItem, bool requireTag)
{
  const auto find = [&]() -> KxQMapItem *
  {
    KxQMapItem *one = nullptr;
    // The geometry first: it rules out most items at less cost.
    auto hit = [&](KxQMapItem *item)
    {
      return item->intersects(rect, view, true) &&
             isItemPickable(item, view, requireEditable, requireTag);
    };
    auto layerOk = [&](int layer)
    {
      return view->isLayerVisible(layer) && view->isLayerPickable(layer) &&
             (includeTileLayers || !isTileLayer(layer));
    };
    auto ui = myPrivate->layers().constFind(KxQ::UI_LAYER);
    if (ui != myPrivate->layers().constEnd() && view->isLayerVisible(KxQ::UI_LAYER) &&
        view->isLayerPickable(KxQ::UI_LAYER))
      for (int i = ui->size() - 1; i >= 0; --i)
        if (ui->at(i) && hit(ui->at(i)))
          return ui->at(i);
    if (afterItem == nullptr)
      for (int i = mySelectedItems.size() - 1; i >= 0; --i)
      {
        KxQMapCoordItem *item = mySelectedItems.at(i);
        if (item == nullptr)
          break;
        if (layerOk(item->layerId()) && hit(item))
          return item;
      }
    walkDownNear(
        myPrivate, rect, layerOk, afterItem,
        [&](KxQMapItem *item) { return isItemPickable(item, view, requireEditable, requireTag); },
        [&](KxQMapItem *item)
        {
          if (!hit(item))
            return true;
          one = item;
          return false;
        });
    return one;
  };
  if (afterItem != nullptr || !myPrivate->isLazyLines)
  {
    makeLineItemsIn(this, myPrivate, view, rect, false);
    return find();
  }
  // A large map's lines get their items as they are found: an item at or
  // above the lines found first is the answer; else the topmost line
  // without an item, if one meets rect, is made and found.
  KxQMapItem *found = find();
  if (found != nullptr && found->layerId() >= DATA_LINE_ITEM_BASE)
    return found;
  if (makeLineItemsIn(this, myPrivate, view, rect, false, 1) > 0)
    found = find();
  return found;
}

namespace
{
/// See KxQMap::pointerItemsTested (GUI thread).
quint64 ourPointerItemsTested = 0;
} // namespace

quint64 KxQMap::pointerItemsTested()
{
  return ourPointerItemsTested;
}

KxQMap::PointerItems KxQMap::findPointerItems(KxQMapView *view, const KxQDoubleRect &hoverRect,
                                              const KxQDoubleRect &tipRect, int maxTips)
{
  PointerItems found;
  if (view == nullptr)
    return found;
  auto isHover = [&](KxQMapItem *item)
  { return item->intersects(hoverRect, view, true) && isItemPickable(item, view, true, false); };
  // An item the tips' rect misses, the hover's (inside it) misses too.
  auto isTip = [&](KxQMapItem *item) { return isItemPickable(item, view, false, false); };
  auto layerOk = [&](int layer)
  { return view->isLayerVisible(layer) && view->isLayerPickable(layer) && !isTileLayer(layer); };
  bool isHoverDone = false;
  bool isTipsDone = maxTips <= 0;
  auto tip = [&](KxQMapItem *item)
  {
    found.tips << item;
    isTipsDone = found.tips.size() >= maxTips;
  };
  // A UI item comes first whatever came before it: the tips are it alone.
  auto ui = myPrivate->layers().constFind(KxQ::UI_LAYER);
  if (ui != myPrivate->layers().constEnd() && view->isLayerVisible(KxQ::UI_LAYER) &&
      view->isLayerPickable(KxQ::UI_LAYER))
    for (int i = ui->size() - 1; i >= 0 && !(isHoverDone && isTipsDone); --i)
    {
      KxQMapItem *item = ui->at(i);
      if (item == nullptr || !item->intersects(tipRect, view, true))
        continue;
      if (!isHoverDone && isHover(item))
      {
        found.hover = item;
        isHoverDone = true;
      }
      if (!isTipsDone && isTip(item))
      {
        tip(item);
        isTipsDone = true;
      }
    }
  // Then a selected item; the tips after it follow it in the walk.
  KxQMapItem *firstTip = nullptr;
  for (int i = mySelectedItems.size() - 1; i >= 0 && !(isHoverDone && (isTipsDone || firstTip));
       --i)
  {
    KxQMapCoordItem *item = mySelectedItems.at(i);
    if (item == nullptr)
      break;
    if (!layerOk(item->layerId()) || !item->intersects(tipRect, view, true))
      continue;
    if (!isHoverDone && isHover(item))
    {
      found.hover = item;
      isHoverDone = true;
    }
    if (!isTipsDone && firstTip == nullptr && isTip(item))
      firstTip = item;
  }
  if (firstTip != nullptr)
    tip(firstTip);
  // The tips' rect holds the hover's: one walk serves both.
  bool isPastFirstTip = firstTip == nullptr;
  if (!(isHoverDone && isTipsDone))
    walkDownNear(
        myPrivate, tipRect, layerOk, nullptr, [](KxQMapItem *) { return true; },
        [&](KxQMapItem *item)
        {
          ++ourPointerItemsTested;
          if (!item->intersects(tipRect, view, true))
          {
            isPastFirstTip = isPastFirstTip || item == firstTip;
            return true;
          }
          if (!isHoverDone && isHover(item))
          {
            found.hover = item;
            isHoverDone = true;
          }
          if (!isTipsDone)
          {
            if (!isPastFirstTip)
              isPastFirstTip = item == firstTip;
            else if (isTip(item))
              tip(item);
          }
          return !(isHoverDone && isTipsDone);
        });
  // A large map's line under the pointer gets its item as findItem has it:
  // where nothing was found, the one line made (on top of its layer) is it.
  KxQMapItem *line = nullptr;
  if (found.hover == nullptr || found.hover->layerId() < DATA_LINE_ITEM_BASE)
  {
    const int made = makeLineItemsIn(this, myPrivate, view, hoverRect, false, 1, &line);
    if (made == 1 && found.hover == nullptr && isHover(line))
      found.hover = line;
    else if (made > 0)
      found.hover = findItem(view, hoverRect, true, false, nullptr, false);
  }
  return found;
}

QList<KxQMapCoordItem *> KxQMap::findAllIntersectingItems(KxQMapView *view,
                                                          const KxQDoubleRect &rect,
                                                          bool requireEditable,
                                                          KxQMapItem *afterItem, bool requireTag,
                                                          bool includeSelected, int maxItemCount)
{
  QList<KxQMapCoordItem *> found;
  if (maxItemCount == 0)
  {
    qDebug("KxQMap::findAllIntersectingItems() maxItemCount set to 0, returning empty list");
    return found;
  }
  makeLineItemsIn(this, myPrivate, view, rect, false);
  auto full = [&] { return maxItemCount > 0 && found.size() >= maxItemCount; };
  auto take = [&](KxQMapItem *item)
  {
    auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
    if (coordItem && item->intersects(rect, view, true) &&
        isItemPickable(item, view, requireEditable, requireTag))
      found.append(coordItem);
  };
  auto layerOk = [&](int layer)
  { return view->isLayerVisible(layer) && view->isLayerPickable(layer) && !isTileLayer(layer); };
  auto ui = myPrivate->layers().constFind(KxQ::UI_LAYER);
  if (ui != myPrivate->layers().constEnd() && layerOk(KxQ::UI_LAYER))
    for (int i = ui->size() - 1; i >= 0 && !full(); --i)
      if (ui->at(i))
        take(ui->at(i));
  if (includeSelected && afterItem == nullptr)
    for (int i = mySelectedItems.size() - 1; i >= 0 && !full(); --i)
    {
      if (mySelectedItems.at(i) == nullptr)
        break;
      if (layerOk(mySelectedItems.at(i)->layerId()))
        take(mySelectedItems.at(i));
    }
  if (full())
    return found;
  walkDownNear(
      myPrivate, rect, layerOk, afterItem,
      [&](KxQMapItem *item) { return isItemPickable(item, view, requireEditable, requireTag); },
      [&](KxQMapItem *item)
      {
        take(item);
        return !full();
      });
  return found;
}

KxQMapCoordItem *KxQMap::findItemById(int objectId)
{
  KxQMapCoordItem *result = nullptr;
  int skipLayer = INT_MIN;
  walkDown(myPrivate->layers(),
           [&](int layer, KxQMapItem *item)
           {
             if (isTileLayer(layer) || layer == skipLayer)
               return true;
             if (item == nullptr)
             {
               skipLayer = layer; // a null entry ends the layer
               return true;
             }
             auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
             if (coordItem && coordItem->subject() && coordItem->subject()->objectId() == objectId)
             {
               result = coordItem;
               return false;
             }
             return true;
           });
  // A data line without an item gets one.
  KxQMapData *data = myMapDataPtr.data();
  if (result == nullptr && myPrivate->isLazyLines && myIsMapItemsCreated && data != nullptr &&
      !data->isDataLinesReadOnly())
    for (const QString &scanType : data->scanTypeList())
    {
      const QString type = data->getDataLineType(scanType.toUtf8().constData());
      KxQCoordDataSubject *object = data->findObject(objectId, type);
      if (object != nullptr && !hasObjectItem(object))
      {
        result = makeLineItem(this, myPrivate, object);
        if (result != nullptr)
          break;
      }
    }
  return result;
}

KxQMapCoordItem *KxQMap::findItemByTag(const QString &tag, const QString &, int robotId,
                                       int layerId)
{
  if (auto *indexed = qobject_cast<KxQMapCoordItem *>(myPrivate->tagIndex.value(tag, nullptr)))
    return indexed;
  KxQMapCoordItem *result = nullptr;
  int skipLayer = INT_MIN;
  walkDown(myPrivate->layers(),
           [&](int layer, KxQMapItem *item)
           {
             if (isTileLayer(layer) || layer == skipLayer ||
                 (layerId != KxQ::NULL_LAYER_ID && layer != layerId))
               return true;
             if (item == nullptr)
             {
               skipLayer = layer;
               return true;
             }
             auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
             KxQCoordDataSubject *subject = coordItem ? coordItem->subject() : nullptr;
             if (subject && subject->robotId() == robotId && subject->tag() == tag)
             {
               result = coordItem;
               return false;
             }
             return true;
           });
  return result;
}

KxQMapRobot *KxQMap::findRobotItem(int robotId)
{
  KxQMapRobot *result = nullptr;
  walkDown(myPrivate->layers(),
           [&](int layer, KxQMapItem *item)
           {
             if (isTileLayer(layer) || item == nullptr)
               return true;
             auto *coordItem = qobject_cast<KxQMapCoordItem *>(item);
             KxQMapCoordItem *real = coordItem != nullptr ? coordItem->realMapItem() : nullptr;
             auto *robot = qobject_cast<KxQMapRobot *>(real);
             if (robot != nullptr && robot->robotData() != nullptr &&
                 robot->robotData()->robotId() == robotId)
             {
               result = robot;
               return false;
             }
             return true;
           });
  return result;
}

QList<KxQMapCoordItem *> KxQMap::itemsOfType(const QString &type)
{
  QList<KxQMapCoordItem *> found;
  if (!KXQ_ASSERT_TEXT(myMapDataPtr, "myMapDataPtr", UNIT))
    return found;
  KxQMapItem *protoItem = myMapDataPtr->prototypeMgr()->itemPrototype(type);
  if (!KXQ_ASSERT(protoItem != NULL, UNIT))
    return found;
  const QList<KxQMapItem *> list = myPrivate->layers().value(protoItem->layerId());
  for (int i = list.size() - 1; i >= 0; --i)
  {
    if (list.at(i) == nullptr)
      break;
    auto *coordItem = qobject_cast<KxQMapCoordItem *>(list.at(i));
    if (!KXQ_ASSERT_TEXT((coordItem != nullptr) && (coordItem->subject() != nullptr),
                         "(coordItem != NULL) && (coordItem->subject() != NULL)", UNIT))
      continue;
    if (coordItem->subject()->type() == type)
      found.append(coordItem);
  }
  return found;
}

// ---------------------------------------------------------------- drawing

bool KxQMap::takesPart(KxQMapItem *item, KxQMapView *view, const KxQDoubleRect &rect,
                       bool includeHidden)
{
  return (item->isVisible(view) || includeHidden) && view->isShowItemTypeOf(item) &&
         item->intersects(rect, view);
}

void KxQMap::paintTileLayer(const QList<KxQMapItem *> &list, KxQMapView *view,
                            const KxQDoubleRect &rect, QPainter *painter, int level, bool zeroWidth,
                            const KxQDoubleRect *extraRect)
{
  const QColor color = KxQMapTile::defaultColor();
  painter->setBrush(QBrush(color, Qt::SolidPattern));
  QPen pen(color);
  if (zeroWidth)
    pen.setWidth(0);
  pen.setCosmetic(true);
  painter->setPen(pen);
  // Thousands of small pictures: the transform is reset once for them all.
  KxQMapTileCache *cache = view != nullptr ? view->activeTileCache() : nullptr;
  if (cache != nullptr)
    cache->beginBlits(painter);
  for (KxQMapItem *tile : list)
  {
    if (!KXQ_ASSERT_TEXT(tile, "tile != NULL", UNIT))
      continue;
    const bool meets = extraRect ? ((isUsable(rect) && tile->intersects(rect, view)) ||
                                    (isUsable(*extraRect) && tile->intersects(*extraRect, view)))
                                 : tile->intersects(rect, view);
    if (!meets)
      continue;
    // A state box is drawn through the map's transform.
    if (cache != nullptr && (tile->isSelected() || tile->isHighlighted()))
      cache->unresetBlits();
    tile->paintWithState(view, rect, painter, level);
  }
  if (cache != nullptr)
    cache->endBlits();
}

void KxQMap::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level,
                  KxQHasMapLayerInfo *layerInfo, bool includeHidden)
{
  for (auto it = myPrivate->layers().constBegin();
       it != myPrivate->layers().constEnd() && it.key() < -70; ++it)
  {
    if (!layerInfo->isLayerVisible(it.key()))
      continue;
    // The lone layer below -70 has one picture of its fills and outlines.
    if (!includeHidden && isPictureLayer(it.key(), it.value(), view) &&
        drawLayerPicture(view, it.key(), it.value(), rect, painter, level, nullptr,
                         isLoneOutlineLayer(it.key()) ? PICTURE_FILLS_AND_OUTLINES : PICTURE_ITEMS))
      continue;
    forEachDrawn(myPrivate, it.key(), it.value(), rect,
                 [&](KxQMapItem *item)
                 {
                   if (KXQ_ASSERT_TEXT(item, "item != NULL", UNIT) &&
                       takesPart(item, view, rect, includeHidden))
                     item->paintWithState(view, rect, painter, level);
                 });
  }
  QList<KxQMapItem *> raised;
  bool raisedDrawn = false;
  bool linesDrawn = false;
  // Lines without items have only their tiles (while a new cut is made,
  // the old one), at every zoom.
  const bool linesFromTiles =
      (myPrivate->isLazyLines && view != nullptr) || drawsDataLinesFromTiles(view, level);
  for (auto it = myPrivate->layers().constBegin(); it != myPrivate->layers().constEnd(); ++it)
  {
    const int layer = it.key();
    if (!layerInfo->isLayerVisible(layer))
      continue;
    if (!raisedDrawn && layer > LAST_BACKGROUND_LAYER)
    {
      raisedDrawn = true;
      drawItemList(raised, view, rect, painter, level);
      raised.clear();
    }
    if (isTileLayer(layer))
    {
      paintTileLayer(it.value(), view, rect, painter, level, true, nullptr);
      continue;
    }
    // The outline layers' fills came first; here their outlines.
    const bool isPicture = !includeHidden && isPictureLayer(layer, it.value(), view);
    if (isPicture && layer < -70 && isLoneOutlineLayer(layer))
      continue;
    if (isPicture && drawLayerPicture(view, layer, it.value(), rect, painter, level,
                                      layer < -70 ? nullptr : &raised,
                                      layer < -70 ? PICTURE_OUTLINES : PICTURE_ITEMS))
      continue;
    const bool fromTiles = isDataLineItemLayer(layer) && linesFromTiles;
    if (fromTiles && !linesDrawn)
    {
      linesDrawn = true;
      paintDataLineTiles(view, rect, nullptr, painter, level, true);
    }
    forEachDrawn(myPrivate, layer, it.value(), rect,
                 [&](KxQMapItem *item)
                 {
                   if (!KXQ_ASSERT_TEXT(item, "item != NULL", UNIT))
                     return;
                   if (fromTiles && !item->isSelected() && !item->isHighlighted() &&
                       item->isEnabled())
                     return;
                   if (!takesPart(item, view, rect, includeHidden))
                   {
                     if (layer >= -70 && (item->isSelected() || item->isHighlighted()) &&
                         item->isDrawnRaised())
                       raised.append(item);
                     return;
                   }
                   if (layer < -70)
                     item->paintOutlineWithState(view, rect, painter, level);
                   else
                   {
                     item->paintWithState(view, rect, painter, level);
                     if ((item->isSelected() || item->isHighlighted()) && item->isDrawnRaised())
                       raised.append(item);
                   }
                 });
  }
  drawItemList(raised, view, rect, painter, level);
  drawLayer(KxQ::UI_LAYER, view, rect, painter, level, layerInfo);
}

// ---------------------------------------------------------------- layer pictures

namespace
{
/// See KxQMap::layerPictureMinItems: tens of thousands of goals take tens
/// of milliseconds to draw, and while a map's items are made a slice a turn
/// (from SLICED_ITEM_COUNT on) the views are painted between the slices.
const int LAYER_PICTURE_MIN_ITEMS = 5000;
/// LAYER_PICTURE_MIN_ITEMS, unless a test changed it (GUI thread).
int ourLayerPictureMinItems = LAYER_PICTURE_MIN_ITEMS;
/// The time the view stays put (ms) before the picture of its state is
/// made: while a zoom goes on, the last one is drawn scaled (as the tile
/// cache waits for its exact pictures).
const int LAYER_PICTURE_SETTLE_MS = 80;
/// The time one slice of its making takes at most (ms).
const int LAYER_PICTURE_SLICE_MS = 8;
/// The same while the scene makes its items a slice a turn (ITEM_SLICE_MS):
/// both may fall in one loop turn.
const int LAYER_PICTURE_LOAD_SLICE_MS = 3;
/// Pixels around an area to draw that the items meeting it may reach into
/// it by (a glyph's pen), as the view paints its parts.
const int LAYER_PICTURE_MARGIN = 8;
/// Items up to which the areas of a picture that changed, or that a pan
/// uncovered, are drawn again inside the paint (about 8 ms of goals with
/// the whole map in sight: the strips of a diagonal move hold some 5,000);
/// over it a new picture is made in slices.
const int LAYER_PICTURE_FEW_ITEMS = 8000;

/// The map rectangle that the pixels of area show through transform, with
/// the margin.
KxQDoubleRect mapAreaOf(const QTransform &transform, const QRect &area)
{
  const QRectF r = transform.inverted().mapRect(QRectF(area.adjusted(
      -LAYER_PICTURE_MARGIN, -LAYER_PICTURE_MARGIN, LAYER_PICTURE_MARGIN, LAYER_PICTURE_MARGIN)));
  return KxQDoubleRect(r.left(), r.top(), r.right(), r.bottom());
}

/// Moves the image's pixels by whole pixels; what leaves it is lost, what
/// comes in is transparent and added to uncovered, whose areas (of the
/// image before the move) move along.
void shiftImage(QImage *image, const QPoint &by, QVector<QRect> *uncovered)
{
  const QRect all = image->rect();
  const QRect kept = all & all.translated(by);
  for (QRect &r : *uncovered)
    r = r.translated(by) & all;
  uncovered->erase(std::remove_if(uncovered->begin(), uncovered->end(),
                                  [](const QRect &r) { return r.isEmpty(); }),
                   uncovered->end());
  for (const QRect &r : QRegion(all) - QRegion(kept))
    uncovered->append(r);
  if (kept.isEmpty())
  {
    image->fill(Qt::transparent);
    return;
  }
  const int bytes = kept.width() * 4;
  const int fromX = kept.left() - by.x();
  // Rows in the order that reads each before it is written over.
  const bool isDown = by.y() > 0;
  for (int i = 0; i < kept.height(); ++i)
  {
    const int y = isDown ? kept.bottom() - i : kept.top() + i;
    std::memmove(image->scanLine(y) + kept.left() * 4, image->constScanLine(y - by.y()) + fromX * 4,
                 size_t(bytes));
  }
  QPainter painter(image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect &r : QRegion(all) - QRegion(kept))
    painter.fillRect(r, Qt::transparent);
}

/// What a view's picture of a layer depends on besides the transform.
KxQMapLayerPicture::Key pictureKeyOf(quint64 sceneGeneration, KxQMapView *view, int level)
{
  return KxQMapLayerPicture::Key{sceneGeneration, view->pictureGeneration(), level,
                                 view->renderHint(),
                                 view->palette().color(QPalette::Window).rgba()};
}

/// Paints an item into a layer's picture: the item (or its fill), or the
/// outline of an item of a layer below -70.
void paintIntoPicture(KxQMapItem *item, bool isOutline, KxQMapView *view, const KxQDoubleRect &rect,
                      QPainter *painter, int level)
{
  if (isOutline)
    item->paintOutlineWithState(view, rect, painter, level);
  else
    item->paintWithState(view, rect, painter, level);
}
} // namespace

int KxQMap::layerPictureMinItems()
{
  return ourLayerPictureMinItems;
}

void KxQMap::setLayerPictureMinItems(int count)
{
  ourLayerPictureMinItems = count;
}

bool KxQMap::isLoneOutlineLayer(int layerId) const
{
  // The layers are in order: a second one below -70 comes next.
  const auto &layers = myPrivate->layers();
  if (layerId >= -70 || layers.isEmpty() || layers.firstKey() != layerId)
    return false;
  auto next = layers.constBegin();
  ++next;
  return next == layers.constEnd() || next.key() >= -70;
}

bool KxQMap::isPictureLayer(int layerId, const QList<KxQMapItem *> &list, KxQMapView *view)
{
  // The tiles and the data lines have pictures of their own; the outline
  // layers (below -70) have one of their fills and one of their outlines.
  return list.size() >= ourLayerPictureMinItems && !isTileLayer(layerId) &&
         !isDataLineItemLayer(layerId) && layerId != KxQ::UI_LAYER && view != nullptr &&
         view->activeTileCache() != nullptr && view->rotation() == 0 && !view->hasExtraTransform();
}

void KxQMap::dropLayerPictures()
{
  ++myPrivate->pictureGeneration;
}

void KxQMap::noteLayerPicturesArea(const KxQDoubleRect &rect)
{
  if (KxQ::isZeroBounds(rect))
    return;
  for (KxQMapView *view : qAsConst(myMapViews))
    view->noteLayerPicturesArea(rect);
}

void KxQMap::drawIntoPicture(KxQMapView *view, int layerId, int pass,
                             const QList<KxQMapItem *> &list, QImage *image,
                             const QTransform &transform, const QRect &area, int level)
{
  QPainter painter(image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(area, Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Clipped, as the view's parts are: the raster engine draws small
  // outlined shapes several times faster so.
  painter.setClipRect(area);
  painter.setWorldTransform(transform);
  const KxQDoubleRect mapRect = mapAreaOf(transform, area);
  // The fills of every item before the outlines, as the view draws them.
  for (const bool isOutline : {false, true})
  {
    if (isOutline != (pass == PICTURE_OUTLINES) && pass != PICTURE_FILLS_AND_OUTLINES)
      continue;
    forEachDrawn(myPrivate, layerId, list, mapRect,
                 [&](KxQMapItem *item)
                 {
                   if (KXQ_ASSERT_TEXT(item, "item != NULL", UNIT) &&
                       takesPart(item, view, mapRect, false))
                     paintIntoPicture(item, isOutline, view, mapRect, &painter, level);
                 });
  }
}

void KxQMap::askLayerPicture(KxQMapView *view, int layerId, int pass, KxQMapLayerPicture *picture,
                             const QTransform &t, int level, int delayMs)
{
  const KxQMapLayerPicture::Key key = pictureKeyOf(myPrivate->pictureGeneration, view, level);
  // Asked already: each zoom step puts the making off, a repaint of the
  // same view does not.
  const bool isAsked = picture->makingTransform == t && picture->makingKey == key &&
                       (picture->cursor >= 0 || (picture->timer && picture->timer->isActive()));
  if (isAsked)
    return;
  picture->stopMaking();
  picture->makingTransform = t;
  picture->makingKey = key;
  if (!picture->timer || picture->timerScene != this)
  {
    picture->timer.reset(new QTimer());
    picture->timer->setSingleShot(true);
    picture->timerScene = this;
    connect(picture->timer.get(), &QTimer::timeout, this,
            [this, view, layerId, pass] { makeLayerPictureSlice(view, layerId, pass); });
  }
  picture->timer->start(delayMs);
}

bool KxQMap::drawLayerPicture(KxQMapView *view, int layerId, const QList<KxQMapItem *> &list,
                              const KxQDoubleRect &rect, QPainter *painter, int level,
                              QList<KxQMapItem *> *raised, int pass)
{
  KxQMapLayerPicture *picture = view->layerPicture(layerId, pass);
  const QTransform t = painter->worldTransform();
  const KxQMapLayerPicture::Key key = pictureKeyOf(myPrivate->pictureGeneration, view, level);
  const KxQDoubleRect &screen = view->screenRect();
  const QSize size(int(screen.maxX - screen.minX), int(screen.maxY - screen.minY));
  if (size.isEmpty())
    return false;
  if (picture->isCurrent(t, key, size))
  {
    // Moved by whole pixels: the picture moves with the view, and what came
    // into sight is drawn into it.
    const QPoint shift(qRound(t.dx() - picture->made.dx()), qRound(t.dy() - picture->made.dy()));
    if (!shift.isNull())
    {
      // A picture under way of the view before the move is of no use.
      picture->stopMaking();
      shiftImage(&picture->image, shift, &picture->dirty);
      picture->made = t;
    }
    if (!picture->dirty.isEmpty() && picture->cursor < 0)
    {
      // Many items to draw again (those a map's load adds, say): a picture
      // of the view made a slice a loop turn takes over, and the one shown
      // stays till then.
      QVector<KxQDoubleRect> areas;
      for (const QRect &area : qAsConst(picture->dirty))
        areas.append(mapAreaOf(t, area));
      if (isFewToDraw(layerId, list, areas))
      {
        const QVector<QRect> dirty = std::move(picture->dirty);
        picture->dirty.clear();
        for (const QRect &area : dirty)
          drawIntoPicture(view, layerId, pass, list, &picture->image, picture->made, area, level);
      }
      else
        askLayerPicture(view, layerId, pass, picture, t, level, 0);
    }
  }
  else
  {
    // The exact picture a slice a loop turn: in a zoom once the view stays
    // put, else at once. Meanwhile the last picture stands in, moved and
    // scaled to the view (where it has none, nothing of the layer shows
    // for those few turns).
    const bool isZoom = !picture->image.isNull() && picture->key.isSameContent(key) &&
                        picture->image.size() == size &&
                        !KxQMapLayerPicture::isSameButForShift(picture->made, t);
    askLayerPicture(view, layerId, pass, picture, t, level, isZoom ? LAYER_PICTURE_SETTLE_MS : 0);
    if (!picture->image.isNull() && picture->made.isInvertible())
    {
      // Only the picture's pixels in sight: zoomed in, a few of them.
      const QTransform toView = picture->made.inverted() * t;
      const QRect source = toView.inverted()
                               .mapRect(QRectF(0, 0, size.width(), size.height()))
                               .toAlignedRect()
                               .adjusted(-1, -1, 1, 1) &
                           picture->image.rect();
      painter->save();
      painter->setWorldTransform(toView);
      painter->drawImage(source.topLeft(), picture->image, source);
      painter->restore();
    }
  }
  if (picture->isCurrent(t, key, size))
  {
    const QRect area =
        t.mapRect(QRectF(rect.minX, rect.minY, rect.maxX - rect.minX, rect.maxY - rect.minY))
            .toAlignedRect() &
        picture->image.rect();
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawImage(area.topLeft(), picture->image, area);
    painter->restore();
  }
  if (raised == nullptr)
    return true;
  // The active items are drawn again over all the layers, as they would be.
  std::vector<std::pair<int, KxQMapItem *>> active;
  auto addActive = [&](KxQMapItem *item)
  {
    if (item == nullptr || item->map() != this || item->layerId() != layerId ||
        !(item->isSelected() || item->isHighlighted()) || !item->isDrawnRaised())
      return;
    const int at = myPrivate->layerIndex.indexOf(layerId, list, item);
    if (at >= 0 && std::none_of(active.begin(), active.end(),
                                [item](const std::pair<int, KxQMapItem *> &each)
                                { return each.second == item; }))
      active.emplace_back(at, item);
  };
  for (KxQMapCoordItem *item : qAsConst(mySelectedItems))
    addActive(item);
  addActive(view->focusItem());
  std::sort(active.begin(), active.end(),
            [](const std::pair<int, KxQMapItem *> &a, const std::pair<int, KxQMapItem *> &b)
            { return a.first < b.first; });
  for (const auto &each : active)
    raised->append(each.second);
  return true;
}

bool KxQMap::isFewToDraw(int layerId, const QList<KxQMapItem *> &list,
                         const QVector<KxQDoubleRect> &rects)
{
  KxQMapBoundsIndex &bounds = myPrivate->layerIndex.bounds();
  if (!KxQMapLayerIndex::isKept(layerId) || !bounds.isIndexed(layerId, list))
    return false;
  // The items aside from the index are drawn for every area.
  int count = 0;
  Borrowed<std::vector<KxQMapItem *>> nearItems(&myPrivate->drawnNear);
  for (const KxQDoubleRect &rect : rects)
  {
    if (!KxQMapBoundsIndex::isQueryable(rect))
      return false;
    nearItems.value.clear();
    bounds.collect(layerId, rect, &nearItems.value);
    count += int(nearItems.value.size()) + bounds.asideCount(layerId);
    if (count > LAYER_PICTURE_FEW_ITEMS)
      return false;
  }
  return true;
}

void KxQMap::makeLayerPictureSlice(KxQMapView *view, int layerId, int pass)
{
  const KxQLaterTurn::TimedPiece piece;
  if (!myMapViews.contains(view))
    return;
  KxQMapLayerPicture *picture = view->layerPicture(layerId, pass);
  auto it = myPrivate->layers().constFind(layerId);
  // The view moved on since, or the layer went: its next paint asks anew.
  if (it == myPrivate->layers().constEnd() || !(view->mapToPixel() == picture->makingTransform) ||
      picture->makingKey.sceneGeneration != myPrivate->pictureGeneration ||
      picture->makingKey.viewGeneration != view->pictureGeneration())
  {
    picture->stopMaking();
    return;
  }
  const QList<KxQMapItem *> &list = it.value();
  const KxQDoubleRect &screen = view->screenRect();
  const QSize size(int(screen.maxX - screen.minX), int(screen.maxY - screen.minY));
  const int level = picture->makingKey.level;
  // Items that come meanwhile are drawn where they are noted (makingDirty);
  // items that go, end the walk.
  if (picture->cursor < 0 || picture->makingTakenSerial != myPrivate->pictureTakenSerial ||
      picture->making.size() != size)
  {
    picture->making = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (picture->making.isNull())
    {
      picture->stopMaking();
      return;
    }
    picture->making.fill(Qt::transparent);
    picture->makingDirty.clear();
    picture->makingItems.clear();
    picture->makingTakenSerial = myPrivate->pictureTakenSerial;
    const KxQDoubleRect mapRect = mapAreaOf(picture->makingTransform, picture->making.rect());
    forEachDrawn(myPrivate, layerId, list, mapRect,
                 [&](KxQMapItem *item) { picture->makingItems.push_back(item); });
    picture->cursor = 0;
  }
  const int budgetMs = myIsMapItemsCreated ? LAYER_PICTURE_SLICE_MS : LAYER_PICTURE_LOAD_SLICE_MS;
  QElapsedTimer clock;
  clock.start();
  {
    QPainter painter(&picture->making);
    painter.setClipRect(picture->making.rect());
    painter.setWorldTransform(picture->makingTransform);
    const KxQDoubleRect mapRect = mapAreaOf(picture->makingTransform, picture->making.rect());
    // Both passes walk the items in turn, the fills first.
    const int items = int(picture->makingItems.size());
    const int count = pass == PICTURE_FILLS_AND_OUTLINES ? 2 * items : items;
    while (picture->cursor < count)
    {
      const int at = picture->cursor++;
      KxQMapItem *item = picture->makingItems[size_t(at % items)];
      const bool isOutline = pass == PICTURE_OUTLINES || at >= items;
      if (KXQ_ASSERT_TEXT(item, "item != NULL", UNIT) && takesPart(item, view, mapRect, false))
        paintIntoPicture(item, isOutline, view, mapRect, &painter, level);
      // Far in one label's large text may take milliseconds.
      if (clock.elapsed() >= budgetMs)
        break;
    }
  }
  const int items = int(picture->makingItems.size());
  if (picture->cursor < (pass == PICTURE_FILLS_AND_OUTLINES ? 2 * items : items))
  {
    picture->timer->start(0);
    return;
  }
  // What changed meanwhile is drawn again as the shown picture's changes
  // are: at its next paint.
  picture->image = std::move(picture->making);
  picture->made = picture->makingTransform;
  picture->key = picture->makingKey;
  picture->dirty = std::move(picture->makingDirty);
  picture->stopMaking();
  view->update(QRect(QPoint(0, 0), size));
}

void KxQMap::drawBackground(KxQMapView *view, const KxQDoubleRect &rect,
                            const KxQDoubleRect &extraRect, bool useExtraRect, QPainter *painter,
                            int level, KxQHasMapLayerInfo *layerInfo)
{
  auto meets = [&](KxQMapItem *item)
  {
    return (isUsable(rect) && item->intersects(rect, view)) ||
           (useExtraRect && isUsable(extraRect) && item->intersects(extraRect, view));
  };
  auto shown = [&](KxQMapItem *item)
  { return item->isVisible(view) && view->isShowItemTypeOf(item); };
  // No selection or highlight reaches the buffer.
  auto paintStateFree = [&](KxQMapItem *item)
  {
    const bool selected = item->isSelected();
    const bool highlighted = item->isHighlighted();
    item->setSelected(false, false);
    item->setHighlighted(false, false);
    item->paintWithState(view, rect, painter, level);
    item->setSelected(selected, false);
    item->setHighlighted(highlighted, false);
  };
  for (auto it = myPrivate->layers().constBegin();
       it != myPrivate->layers().constEnd() && it.key() < -70; ++it)
  {
    if (!layerInfo->isLayerVisible(it.key()))
      continue;
    for (KxQMapItem *item : it.value())
      if (KXQ_ASSERT_TEXT(item, "item != NULL", UNIT) && shown(item) && meets(item))
        paintStateFree(item);
  }
  const KxQDoubleRect extra = useExtraRect ? extraRect : KxQDoubleRect();
  bool linesDrawn = false;
  const bool linesFromTiles =
      (myPrivate->isLazyLines && view != nullptr) || drawsDataLinesFromTiles(view, level);
  for (auto it = myPrivate->layers().constBegin();
       it != myPrivate->layers().constEnd() && it.key() <= LAST_BACKGROUND_LAYER; ++it)
  {
    const int layer = it.key();
    if (!layerInfo->isLayerVisible(layer))
      continue;
    if (isTileLayer(layer))
    {
      paintTileLayer(it.value(), view, rect, painter, level, false, &extra);
      continue;
    }
    const bool fromTiles = isDataLineItemLayer(layer) && linesFromTiles;
    if (fromTiles && !linesDrawn)
    {
      linesDrawn = true;
      paintDataLineTiles(view, rect, &extra, painter, level, false);
    }
    for (KxQMapItem *item : it.value())
    {
      // Drawn without its state, the item is what its tile shows.
      if (fromTiles && item != nullptr && item->isEnabled())
        continue;
      if (!KXQ_ASSERT_TEXT(item, "item != NULL", UNIT) || !shown(item))
        continue;
      if (layer < -70)
      {
        if (item->intersects(rect, view))
          item->paintOutlineWithState(view, rect, painter, level);
      }
      else if (meets(item))
        paintStateFree(item);
    }
  }
}

void KxQMap::drawForeground(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                            int level, KxQHasMapLayerInfo *layerInfo)
{
  QList<KxQMapItem *> raised;
  bool raisedDrawn = false;
  KxQMapItem *held = nullptr;
  for (auto it = myPrivate->layers().lowerBound(-50); it != myPrivate->layers().end(); ++it)
  {
    const int layer = it.key();
    if (held && layer > 50)
    {
      held->paintWithState(view, rect, painter, level);
      held = nullptr;
    }
    if (!layerInfo->isLayerVisible(layer))
      continue;
    if (!raisedDrawn && layer > LAST_BACKGROUND_LAYER)
    {
      raisedDrawn = true;
      drawItemList(raised, view, rect, painter, level);
      raised.clear();
    }
    for (KxQMapItem *item : it.value())
    {
      if (!KXQ_ASSERT_TEXT(item, "item != NULL", UNIT))
        continue;
      if (!item->isVisible(view) || !view->isShowItemTypeOf(item))
        continue;
      const bool active = item->isSelected() || item->isHighlighted();
      if (layer <= LAST_BACKGROUND_LAYER)
      {
        if (active && item->isRaisedWhenActive())
          raised.append(item);
      }
      else if (item->intersects(rect, view))
      {
        if (active)
          raised.append(item);
        else if (item->isMarked() && layer == 50)
          held = item;
        else
          item->paintWithState(view, rect, painter, level);
      }
    }
  }
  if (held)
    held->paintWithState(view, rect, painter, level);
  if (!raised.isEmpty())
    drawItemList(raised, view, rect, painter, level);
  drawLayer(KxQ::UI_LAYER, view, rect, painter, level, layerInfo);
}

void KxQMap::drawLayer(int layerId, KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                       int level, KxQHasMapLayerInfo *layerInfo)
{
  auto it = myPrivate->layers().constFind(layerId);
  if (it == myPrivate->layers().constEnd() || !layerInfo->isLayerVisible(layerId))
    return;
  for (KxQMapItem *item : it.value())
    if (KXQ_ASSERT_TEXT(item, "item != NULL", UNIT) && takesPart(item, view, rect, false))
      item->paintWithState(view, rect, painter, level);
}

void KxQMap::drawItemList(const QList<KxQMapItem *> &list, KxQMapView *view,
                          const KxQDoubleRect &rect, QPainter *painter, int level)
{
  for (KxQMapItem *item : list)
    if (KXQ_ASSERT_TEXT(item, "item != NULL", UNIT))
      item->paintWithState(view, rect, painter, level);
}

QRect KxQMap::widgetRect(KxQMapView *view, const KxQDoubleRect &rect)
{
  const KxQDoubleRect screen =
      rect.isInIntRange() ? view->mapRectToScreen(rect) : view->screenRect();
  return screen.toRectGrown();
}

void KxQMap::updateViews(const KxQDoubleRect &rect)
{
  noteLayerPicturesArea(rect);
  if (myIsUpdatesEnabled)
    for (KxQMapView *view : myMapViews)
      view->update(widgetRect(view, rect));
  myDirtyRect = KxQ::isZeroBounds(myDirtyRect) ? rect : myDirtyRect.united(rect);
}

void KxQMap::scheduleUpdate(const KxQDoubleRect &rect)
{
  if (KxQ::isEmptyBounds(rect))
    return;
  // The pictures are drawn again there at once: a paint before the update
  // shows the change, as the items would.
  noteLayerPicturesArea(rect);
  if (!myUpdateTimer)
  {
    myUpdateTimer = new QTimer(this);
    myUpdateTimer->setObjectName("MapUpdateTimer");
    myUpdateTimer->setSingleShot(true);
    connect(myUpdateTimer, &QTimer::timeout, this, &KxQMap::handleScheduleUpdateTimeout);
  }
  if (!myPrivate->isUpdateScheduled)
  {
    myPrivate->isUpdateScheduled = true;
    myUpdateTimer->start(100);
  }
  myUpdateRect = KxQ::isEmptyBounds(myUpdateRect) ? rect : myUpdateRect.united(rect);
}

void KxQMap::repaintViews(const KxQDoubleRect &rect)
{
  noteLayerPicturesArea(rect);
  if (!myIsUpdatesEnabled)
    return;
  for (KxQMapView *view : myMapViews)
    view->repaint(widgetRect(view, rect));
}

void KxQMap::setUpdatesEnabled(bool enabled, bool flush)
{
  if (enabled == myIsUpdatesEnabled)
    return;
  myIsUpdatesEnabled = enabled;
  if (flush)
  {
    if (enabled && !KxQ::isZeroBounds(myDirtyRect))
      repaintViews(myDirtyRect);
    myDirtyRect = KxQDoubleRect();
  }
}

void KxQMap::repaintAllViews()
{
  // Asked when what changed has no area of its own.
  dropLayerPictures();
  for (KxQMapView *view : myMapViews)
    view->repaint();
}

void KxQMap::setBoundsDirty(bool isDirty)
{
  myIsBoundsDirty = isDirty;
}

bool KxQMap::isBoundsDirty()
{
  return myIsBoundsDirty;
}

bool KxQMap::isBackgroundDirty()
{
  return myIsBackgroundDirty;
}

void KxQMap::setBackgroundDirtyAt()
{
  myIsBackgroundDirty = true;
}

void KxQMap::setBackgroundDirty(bool isDirty)
{
  // What changed the background without an area of its own (a setting of
  // what is shown) changes the layers' pictures too.
  if (isDirty)
    dropLayerPictures();
  myIsBackgroundDirty = isDirty;
}

void KxQMap::handleScheduleUpdateTimeout()
{
  if (KxQ::isZeroBounds(myUpdateRect))
  {
    qDebug() << "KxQMap::handleScheduleUpdateTimeout()"
             << "Update rect is empty";
    repaintAllViews();
  }
  else
  {
    updateViews(myUpdateRect);
    myUpdateRect = KxQDoubleRect();
  }
  myPrivate->isUpdateScheduled = false;
}

void KxQMap::stopUpdateTimer()
{
  if (!myUpdateTimer)
    return;
  qDebug("KxQMap::stopUpdateTimer stopping ScheduledUpdateTimer %s id = %i",
         qPrintable(myUpdateTimer->objectName()), myUpdateTimer->timerId());
  myUpdateTimer->stop();
  myPrivate->isUpdateScheduled = false;
}
