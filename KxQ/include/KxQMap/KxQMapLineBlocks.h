#ifndef KXQMAPLINEBLOCKS_H
#define KXQMAPLINEBLOCKS_H

#include "KxQCore/KxQDoubleRect.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QTransform>

#include <functional>
#include <memory>
#include <vector>

class KxQMapTile;

/// A view's pictures of the line tiles too large for a picture of their
/// own (far in, a cell is thousands of pixels across), in square blocks on
/// a lattice fixed to the map in the view's pixels. The painter clips a
/// line to its device before it steps along it, and steps it from where it
/// enters, so a long line drawn onto the view lands a pixel apart here and
/// there depending on where the view's edges cut it: a strip painted after
/// a scroll would not join the pixels kept from before. Drawn into a block,
/// a line is cut where the block's edges lie, the same in every frame at
/// this zoom and sub-pixel offset, and a block is drawn at whole-pixel
/// shifts of where it was made. A strip needs only the blocks it meets,
/// each made from the lines near it (an index of each tile's pieces by
/// sub-cell). The few blocks a pan brings into sight are made in the
/// paint; a zoom's many, and the index of a tile met anew, are made by the
/// view's worker thread, and the tile is drawn directly until they are in
/// (onMade then asks for a paint). Lives on the GUI thread.
class KxQMapLineBlocks
{
public:
  /// A block's side in pixels.
  static const int BLOCK_PIXELS = 128;

  /// onMade is called on the GUI thread when blocks made by the worker
  /// have come in.
  explicit KxQMapLineBlocks(std::function<void()> onMade = std::function<void()>());
  ~KxQMapLineBlocks();
  KxQMapLineBlocks(const KxQMapLineBlocks &) = delete;
  KxQMapLineBlocks &operator=(const KxQMapLineBlocks &) = delete;

  /// Draws what of the tile's line pieces lies in rect (and the painter's
  /// clip), through the painter's transform and pen, from the tile's
  /// blocks; false, with nothing drawn, when the painter's state allows no
  /// blocks (a perspective, a composition or opacity of its own) or while
  /// the worker makes them.
  bool draw(KxQMapTile *tile, const KxQDoubleRect &rect, QPainter *painter);
  /// Ends a view's paint: after some paints without a block drawn the
  /// blocks go, after many the indexes too.
  void endPass();
  void clear();

  /// Blocks held (with ink or empty).
  int blockCount() const { return int(myBlocks.size()); }
  /// Blocks made so far, in paints and by the worker.
  int madeCount() const { return myMadeCount; }
  /// Blocks made in paints so far.
  int madeInPaintCount() const { return myMadeInPaintCount; }
  /// Tiles drawn from blocks so far.
  int drawnCount() const { return myDrawnCount; }
  /// Jobs of every view's worker not yet made and taken in.
  static int jobsInFlight();
  /// For tests: held, the worker takes no job.
  void setWorkerHeld(bool isHeld);

  struct Index;
  struct Job;
  class Worker;

private:
  struct Block
  {
    /// Null for a block without lines.
    QImage image;
    quint64 revision = 0;
    quint64 used = 0;
    bool isMade = false;
    /// Asked of the worker for this revision.
    bool isPending = false;
  };
  /// A tile's index: made by the worker, then shared with its jobs.
  struct IndexEntry
  {
    quint64 serial = 0;
    quint64 revision = 0;
    quint64 used = 0;
    std::shared_ptr<const Index> index;
    bool isPending = false;
  };

  bool takeKey(QPainter *painter, QPoint *shift);
  IndexEntry &entryOf(KxQMapTile *tile);
  /// Asks the worker for the blocks (and the index, if not yet made).
  void request(KxQMapTile *tile, IndexEntry &entry, const std::vector<QPoint> &blocks);
  /// Takes in what the worker made.
  void takeResults();
  /// Drops the blocks used longest ago past the budget (bytes).
  void trim(qint64 budget);
  /// What a block counts for against the budget.
  static qint64 costOf(const Block &block);
  void putBlock(quint64 serial, const QPoint &at, quint64 revision, const QImage &image);

  /// What the blocks depend on: the transform they were made through (the
  /// lattice's origin), the pen and the hints.
  bool myHasKey = false;
  QTransform myKeyTransform;
  QTransform myKeyInverse;
  QPen myKeyPen;
  QPainter::RenderHints myKeyHints;
  QImage::Format myKeyFormat = QImage::Format_ARGB32_Premultiplied;
  /// Counts the keys: the worker's blocks of another are dropped.
  quint64 myKeyGeneration = 0;
  /// Whether a tile was drawn from the key's blocks; the blocks made in
  /// this paint.
  bool myIsKeyShown = false;
  size_t myMadeInPass = 0;
  QHash<QPair<quint64, qint64>, Block> myBlocks;
  /// The blocks' cost.
  qint64 myBytes = 0;
  std::vector<IndexEntry> myIndexes;
  /// Counts the draws: what was used longest ago goes first.
  quint64 myClock = 0;
  bool myIsUsedInPass = false;
  int myIdlePasses = 0;
  int myMadeCount = 0;
  int myMadeInPaintCount = 0;
  int myDrawnCount = 0;
  std::function<void()> myOnMade;
  std::unique_ptr<Worker> myWorker;
  /// The paint's own marks of the pieces taken.
  std::vector<quint32> myStamps;
  quint32 myStamp = 0;
};

#endif // KXQMAPLINEBLOCKS_H
