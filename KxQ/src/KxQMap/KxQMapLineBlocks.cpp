#include "KxQMap/KxQMapLineBlocks.h"

#include "KxQMap/KxQMapLineCut.h"
#include "KxQMap/KxQMapTile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintDevice>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace
{
/// Sub-cells of a tile's index a side.
const int LINE_INDEX_SIDE = 16;
/// Tiles whose index is kept (a view far in meets a few).
const int MAX_LINE_INDEXES = 8;
/// Pixels around a block within which a line may leave ink in it (the
/// pen, its caps, the painter's rounding).
const int BLOCK_REACH = 3;
/// Whole-pixel shifts closer than this keep the blocks.
const double BLOCK_OFFSET_TOLERANCE = 1e-4;
/// Paints without a block drawn after which the blocks go.
const int IDLE_PASSES_KEPT = 2;
/// Paints without a block drawn after which the indexes go too: they hold
/// for every zoom, and a drag's paints of its other layers alone would
/// have them made again and again.
const int INDEX_IDLE_PASSES_KEPT = 200;

/// Jobs asked of the workers and not yet taken in.
std::atomic<int> ourJobsInFlight{0};

const QEvent::Type BLOCKS_MADE = QEvent::Type(QEvent::registerEventType());

qint64 blockKey(int column, int row)
{
  return qint64(quint64(quint32(column)) << 32 | quint32(row));
}

QRectF toRectF(const KxQDoubleRect &r)
{
  return QRectF(QPointF(r.minX, r.minY), QPointF(r.maxX, r.maxY));
}
} // namespace

/// A tile's pieces and, for each sub-cell of their bounds, the pieces that
/// cross it.
struct KxQMapLineBlocks::Index
{
  quint64 serial = 0;
  quint64 revision = 0;
  quint64 used = 0;
  QVector<QLine> pieces;
  QRect bounds;
  double x0 = 0;
  double y0 = 0;
  double w = 1;
  double h = 1;
  /// The pieces of sub-cell i are numbers[starts[i]] .. numbers[starts[i + 1] - 1].
  std::vector<int> starts;
  std::vector<int> numbers;

  int column(double x) const
  {
    return std::clamp(int(std::floor((x - x0) / w)), 0, LINE_INDEX_SIDE - 1);
  }
  int row(double y) const
  {
    return std::clamp(int(std::floor((y - y0) / h)), 0, LINE_INDEX_SIDE - 1);
  }

  /// Calls visit(sub-cell) for each sub-cell the piece may cross.
  template <typename Visit>
  void forEachCell(const QLine &piece, Visit visit) const
  {
    const double ax = piece.x1();
    const double ay = piece.y1();
    const double bx = piece.x2();
    const double by = piece.y2();
    const int c0 = column(std::min(ax, bx));
    const int c1 = column(std::max(ax, bx));
    for (int c = c0; c <= c1; ++c)
    {
      double lo = std::min(ay, by);
      double hi = std::max(ay, by);
      if (c0 != c1)
      {
        const double slope = (by - ay) / (bx - ax);
        const double left = std::max(std::min(ax, bx), x0 + c * w);
        const double right = std::min(std::max(ax, bx), x0 + (c + 1) * w);
        const double ya = ay + (left - ax) * slope;
        const double yb = ay + (right - ax) * slope;
        lo = std::min(ya, yb);
        hi = std::max(ya, yb);
      }
      // A map unit of slack for the rounding of the edges.
      for (int r = row(lo - 1), last = row(hi + 1); r <= last; ++r)
        visit(r * LINE_INDEX_SIDE + c);
    }
  }

  void build(const QPolygon &ends)
  {
    pieces.clear();
    pieces.reserve(ends.size() / 2);
    for (int i = 0; i + 1 < ends.size(); i += 2)
      pieces.append(QLine(ends.at(i), ends.at(i + 1)));
    bounds = ends.boundingRect();
    x0 = bounds.left();
    y0 = bounds.top();
    w = std::max(1.0, double(bounds.width()) / LINE_INDEX_SIDE);
    h = std::max(1.0, double(bounds.height()) / LINE_INDEX_SIDE);
    const int cells = LINE_INDEX_SIDE * LINE_INDEX_SIDE;
    starts.assign(size_t(cells) + 1, 0);
    for (const QLine &piece : qAsConst(pieces))
      forEachCell(piece, [&](int cell) { ++starts[size_t(cell) + 1]; });
    for (int i = 0; i < cells; ++i)
      starts[size_t(i) + 1] += starts[size_t(i)];
    numbers.assign(size_t(starts.back()), 0);
    std::vector<int> fill(starts.begin(), starts.end() - 1);
    for (int n = 0; n < pieces.size(); ++n)
      forEachCell(pieces.at(n), [&](int cell) { numbers[size_t(fill[size_t(cell)]++)] = n; });
  }

  /// The pieces that may cross the map rectangle, each once, into out;
  /// stamps and stamp are the caller's marks of the pieces taken.
  void collect(const QRectF &area, QVector<QLine> *out, std::vector<quint32> &stamps,
               quint32 &stamp) const
  {
    out->clear();
    if (pieces.isEmpty() || area.right() < bounds.left() - 1 || area.left() > bounds.right() + 1 ||
        area.bottom() < bounds.top() - 1 || area.top() > bounds.bottom() + 1)
      return;
    if (stamps.size() < size_t(pieces.size()))
      stamps.resize(size_t(pieces.size()), 0);
    if (++stamp == 0)
    {
      std::fill(stamps.begin(), stamps.end(), 0);
      stamp = 1;
    }
    const int c0 = column(area.left());
    const int c1 = column(area.right());
    const int r0 = row(area.top());
    const int r1 = row(area.bottom());
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
      {
        const size_t cell = size_t(r * LINE_INDEX_SIDE + c);
        for (int i = starts[cell]; i < starts[cell + 1]; ++i)
        {
          const int n = numbers[size_t(i)];
          if (stamps[size_t(n)] == stamp)
            continue;
          stamps[size_t(n)] = stamp;
          out->append(pieces.at(n));
        }
      }
  }
};

namespace
{
/// A block of the lattice the key's transform fixes, from the lines of the
/// index near it; null without lines. Touches only its arguments.
QImage paintBlock(const KxQMapLineBlocks::Index &index, std::vector<quint32> &stamps,
                  quint32 &stamp, const QTransform &key, const QTransform &inverse, const QPen &pen,
                  QPainter::RenderHints hints, QImage::Format format, int column, int row);
} // namespace

/// What the worker is asked for: a tile's blocks at a key, and the tile's
/// index first if it has none yet.
struct KxQMapLineBlocks::Job
{
  quint64 serial = 0;
  quint64 revision = 0;
  quint64 generation = 0;
  /// Null: made from the lines below.
  std::shared_ptr<const Index> index;
  std::shared_ptr<const KxQMapLineCut> cut;
  std::vector<int> numbers;
  int column = 0;
  int row = 0;
  /// A tile without a cut: its line ends in pairs.
  std::vector<QPoint> ends;
  QTransform transform;
  QTransform inverse;
  QPen pen;
  QPainter::RenderHints hints;
  QImage::Format format = QImage::Format_ARGB32_Premultiplied;
  std::vector<QPoint> blocks;
  /// Filled by the worker.
  std::vector<QImage> images;
  bool isIndexMade = false;
};

/// The view's thread that makes the jobs, started by the first one and
/// stopped and joined with the blocks. Finished jobs go back to the GUI
/// thread whole (their pens and pictures are let go there), in one posted
/// event for all that finished since the last was taken.
class KxQMapLineBlocks::Worker : public QObject
{
public:
  explicit Worker(KxQMapLineBlocks *owner) : myOwner(owner) {}

  ~Worker() override
  {
    size_t queued = 0;
    {
      std::lock_guard<std::mutex> lock(myMutex);
      myIsStopping = true;
      queued = myJobs.size();
      myJobs.clear();
    }
    myWake.notify_all();
    if (myThread.joinable())
      myThread.join();
    ourJobsInFlight -= int(queued + myDone.size());
    myDone.clear();
  }

  /// The key's generation the worker's blocks are made for.
  void setGeneration(quint64 generation)
  {
    myGeneration.store(generation);
    std::vector<std::unique_ptr<Job>> dropped;
    std::lock_guard<std::mutex> lock(myMutex);
    // Queued jobs of an older key go, but for those that make an index.
    auto gone = std::stable_partition(myJobs.begin(), myJobs.end(),
                                      [&](const std::unique_ptr<Job> &job)
                                      { return job->generation == generation || !job->index; });
    for (auto it = gone; it != myJobs.end(); ++it)
      dropped.push_back(std::move(*it));
    myJobs.erase(gone, myJobs.end());
    ourJobsInFlight -= int(dropped.size());
  }

  void post(std::unique_ptr<Job> job)
  {
    ++ourJobsInFlight;
    {
      std::lock_guard<std::mutex> lock(myMutex);
      if (!myThread.joinable())
        myThread = std::thread([this] { loop(); });
      myJobs.push_back(std::move(job));
    }
    myWake.notify_all();
  }

  /// The finished jobs, on the GUI thread.
  std::vector<std::unique_ptr<Job>> take()
  {
    std::vector<std::unique_ptr<Job>> done;
    std::lock_guard<std::mutex> lock(myMutex);
    done.swap(myDone);
    myIsPosted = false;
    ourJobsInFlight -= int(done.size());
    return done;
  }

  void setHeld(bool isHeld)
  {
    {
      std::lock_guard<std::mutex> lock(myMutex);
      myIsHeld = isHeld;
    }
    myWake.notify_all();
  }

protected:
  void customEvent(QEvent *event) override
  {
    if (event->type() == BLOCKS_MADE)
      myOwner->takeResults();
    else
      QObject::customEvent(event);
  }

private:
  void loop()
  {
    std::vector<quint32> stamps;
    quint32 stamp = 0;
    std::unique_ptr<Job> job;
    for (;;)
    {
      bool isToPost = false;
      {
        std::unique_lock<std::mutex> lock(myMutex);
        if (job != nullptr)
        {
          myDone.push_back(std::move(job));
          isToPost = !myIsPosted;
          myIsPosted = true;
        }
        if (!isToPost)
        {
          myWake.wait(lock, [this] { return myIsStopping || (!myIsHeld && !myJobs.empty()); });
          if (myIsStopping)
            return;
          job = std::move(myJobs.front());
          myJobs.pop_front();
        }
      }
      if (isToPost)
      {
        // The owner outlives the thread: it joins it before it goes.
        QCoreApplication::postEvent(this, new QEvent(BLOCKS_MADE));
        continue;
      }
      make(*job, stamps, stamp);
    }
  }

  void make(Job &job, std::vector<quint32> &stamps, quint32 &stamp)
  {
    if (job.index == nullptr)
    {
      auto index = std::make_shared<Index>();
      if (job.cut != nullptr)
      {
        const QVector<int> numbers(job.numbers.begin(), job.numbers.end());
        index->build(job.cut->pieces(numbers, job.column, job.row));
      }
      else
      {
        QPolygon ends(int(job.ends.size()));
        std::copy(job.ends.begin(), job.ends.end(), ends.begin());
        index->build(ends);
      }
      job.index = std::move(index);
      job.isIndexMade = true;
    }
    job.images.reserve(job.blocks.size());
    for (const QPoint &at : job.blocks)
    {
      if (myGeneration.load() != job.generation || isStopping())
        return;
      job.images.push_back(paintBlock(*job.index, stamps, stamp, job.transform, job.inverse,
                                      job.pen, job.hints, job.format, at.x(), at.y()));
    }
  }

  bool isStopping()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return myIsStopping;
  }

  KxQMapLineBlocks *myOwner;
  std::mutex myMutex;
  std::condition_variable myWake;
  std::deque<std::unique_ptr<Job>> myJobs;
  std::vector<std::unique_ptr<Job>> myDone;
  bool myIsPosted = false;
  bool myIsStopping = false;
  bool myIsHeld = false;
  std::atomic<quint64> myGeneration{0};
  std::thread myThread;
};

namespace
{
QImage paintBlock(const KxQMapLineBlocks::Index &index, std::vector<quint32> &stamps,
                  quint32 &stamp, const QTransform &key, const QTransform &inverse, const QPen &pen,
                  QPainter::RenderHints hints, QImage::Format format, int column, int row)
{
  const int b = KxQMapLineBlocks::BLOCK_PIXELS;
  const QRectF pixels(column * qreal(b) - BLOCK_REACH, row * qreal(b) - BLOCK_REACH,
                      b + 2 * BLOCK_REACH, b + 2 * BLOCK_REACH);
  QVector<QLine> near;
  index.collect(inverse.mapRect(pixels), &near, stamps, stamp);
  if (near.isEmpty())
    return QImage();
  QImage image(b, b, format);
  if (image.isNull())
    return image;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(hints);
  painter.setPen(pen);
  painter.setWorldTransform(key * QTransform::fromTranslate(-column * b, -row * b));
  painter.drawLines(near);
  painter.end();
  return image;
}
} // namespace

KxQMapLineBlocks::KxQMapLineBlocks(std::function<void()> onMade)
    : myOnMade(std::move(onMade)), myWorker(new Worker(this))
{
}

KxQMapLineBlocks::~KxQMapLineBlocks() = default;

int KxQMapLineBlocks::jobsInFlight()
{
  return ourJobsInFlight.load();
}

void KxQMapLineBlocks::setWorkerHeld(bool isHeld)
{
  myWorker->setHeld(isHeld);
}

bool KxQMapLineBlocks::takeKey(QPainter *painter, QPoint *shift)
{
  const QTransform &t = painter->worldTransform();
  const QPaintDevice *device = painter->device();
  if (device == nullptr || device->devicePixelRatioF() != 1 || painter->viewTransformEnabled() ||
      t.type() > QTransform::TxShear || !t.isInvertible() ||
      painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
      painter->opacity() != 1.0)
    return false;
  const QTransform &k = myKeyTransform;
  if (myHasKey && t.m11() == k.m11() && t.m12() == k.m12() && t.m21() == k.m21() &&
      t.m22() == k.m22() && painter->pen() == myKeyPen && painter->renderHints() == myKeyHints)
  {
    const double dx = t.dx() - k.dx();
    const double dy = t.dy() - k.dy();
    const double sx = std::round(dx);
    const double sy = std::round(dy);
    if (std::fabs(dx - sx) <= BLOCK_OFFSET_TOLERANCE &&
        std::fabs(dy - sy) <= BLOCK_OFFSET_TOLERANCE && std::fabs(sx) < 1e9 && std::fabs(sy) < 1e9)
    {
      *shift = QPoint(int(sx), int(sy));
      return true;
    }
  }
  myBlocks.clear();
  myBytes = 0;
  myHasKey = true;
  myKeyTransform = t;
  myKeyInverse = t.inverted();
  myKeyPen = painter->pen();
  myKeyHints = painter->renderHints();
  // In opaque black (the lines' usual ink) a block needs its coverage alone.
  const QBrush &ink = myKeyPen.brush();
  myKeyFormat = ink.style() == Qt::SolidPattern && ink.color().rgba() == qRgba(0, 0, 0, 255)
                    ? QImage::Format_Alpha8
                    : QImage::Format_ARGB32_Premultiplied;
  myWorker->setGeneration(++myKeyGeneration);
  myIsKeyShown = false;
  *shift = QPoint();
  return true;
}

KxQMapLineBlocks::IndexEntry &KxQMapLineBlocks::entryOf(KxQMapTile *tile)
{
  const quint64 revision = tile->revision();
  auto it = std::find_if(myIndexes.begin(), myIndexes.end(),
                         [&](const IndexEntry &entry) { return entry.serial == tile->serial(); });
  if (it == myIndexes.end())
  {
    if (myIndexes.size() >= size_t(MAX_LINE_INDEXES))
      myIndexes.erase(std::min_element(myIndexes.begin(), myIndexes.end(),
                                       [](const IndexEntry &a, const IndexEntry &b)
                                       { return a.used < b.used; }));
    myIndexes.emplace_back();
    it = myIndexes.end() - 1;
    it->serial = tile->serial();
    it->revision = revision;
  }
  else if (it->revision != revision)
  {
    it->revision = revision;
    it->index.reset();
    it->isPending = false;
  }
  it->used = myClock;
  return *it;
}

void KxQMapLineBlocks::request(KxQMapTile *tile, IndexEntry &entry,
                               const std::vector<QPoint> &blocks)
{
  auto job = std::make_unique<Job>();
  job->serial = entry.serial;
  job->revision = entry.revision;
  job->generation = myKeyGeneration;
  job->index = entry.index;
  if (job->index == nullptr)
  {
    // The worker's own copies of what the tile's lines are made of.
    const KxQMapTileSketch sketch = tile->sketch();
    if (sketch.lineCut != nullptr)
    {
      job->cut = sketch.lineCut;
      job->numbers.assign(sketch.lineNumbers.constBegin(), sketch.lineNumbers.constEnd());
      job->column = sketch.column;
      job->row = sketch.row;
    }
    else
      job->ends.assign(sketch.points.constBegin(), sketch.points.constEnd());
    entry.isPending = true;
  }
  job->transform = myKeyTransform;
  job->inverse = myKeyInverse;
  job->pen = myKeyPen;
  job->hints = myKeyHints;
  job->format = myKeyFormat;
  job->blocks = blocks;
  for (const QPoint &at : blocks)
  {
    Block &block = myBlocks[qMakePair(entry.serial, blockKey(at.x(), at.y()))];
    block.isPending = true;
    block.revision = entry.revision;
  }
  myWorker->post(std::move(job));
}

void KxQMapLineBlocks::putBlock(quint64 serial, const QPoint &at, quint64 revision,
                                const QImage &image)
{
  Block &block = myBlocks[qMakePair(serial, blockKey(at.x(), at.y()))];
  if (block.isMade)
    myBytes -= costOf(block);
  block.image = image;
  block.revision = revision;
  block.isMade = true;
  block.isPending = false;
  block.used = myClock;
  myBytes += costOf(block);
  ++myMadeCount;
}

void KxQMapLineBlocks::takeResults()
{
  bool isAnyTaken = false;
  for (const std::unique_ptr<Job> &job : myWorker->take())
  {
    auto entry = std::find_if(myIndexes.begin(), myIndexes.end(),
                              [&](const IndexEntry &e) { return e.serial == job->serial; });
    const bool isCurrent = entry != myIndexes.end() && entry->revision == job->revision;
    if (isCurrent && job->isIndexMade)
    {
      entry->index = job->index;
      entry->isPending = false;
      isAnyTaken = true;
    }
    if (!isCurrent || job->generation != myKeyGeneration)
      continue;
    for (size_t i = 0; i < job->blocks.size(); ++i)
    {
      const QPoint &at = job->blocks[i];
      auto found = myBlocks.find(qMakePair(job->serial, blockKey(at.x(), at.y())));
      // Made since, in a paint, or let go: left as it is.
      if (found == myBlocks.end() || !found->isPending || found->revision != job->revision)
        continue;
      if (i < job->images.size())
        putBlock(job->serial, at, job->revision, job->images[i]);
      else
        found->isPending = false;
      isAnyTaken = true;
    }
  }
  if (isAnyTaken && myOnMade)
    myOnMade();
}

bool KxQMapLineBlocks::draw(KxQMapTile *tile, const KxQDoubleRect &rect, QPainter *painter)
{
  QPoint shift;
  if (tile == nullptr || !takeKey(painter, &shift))
    return false;
  myIsUsedInPass = true;
  ++myClock;
  IndexEntry &entry = entryOf(tile);
  if (entry.index != nullptr && entry.index->pieces.isEmpty())
    return true;
  const QTransform t = painter->worldTransform();
  const QPaintDevice *device = painter->device();
  const int reach = BLOCK_REACH;
  // Before the index is in, the tile's cell bounds the blocks.
  const QRectF bounds =
      entry.index != nullptr ? QRectF(entry.index->bounds) : toRectF(tile->boundingRect());
  QRectF area = t.mapRect(toRectF(rect)) &
                t.mapRect(bounds).adjusted(-reach, -reach, reach, reach) &
                QRectF(0, 0, device->width(), device->height());
  if (painter->hasClipping())
    area &= t.mapRect(painter->clipBoundingRect());
  if (area.isEmpty())
    return true;
  area.translate(-shift);
  const int b = BLOCK_PIXELS;
  const int c0 = int(std::floor(area.left() / b));
  const int c1 = int(std::floor(area.right() / b));
  const int r0 = int(std::floor(area.top() / b));
  const int r1 = int(std::floor(area.bottom() / b));
  // The blocks not made for the tile's revision, and of them those not
  // yet asked of the worker.
  std::vector<QPoint> missing;
  std::vector<QPoint> unasked;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
    {
      auto found = myBlocks.constFind(qMakePair(entry.serial, blockKey(c, r)));
      if (found != myBlocks.constEnd() && found->isMade && found->revision == entry.revision)
        continue;
      missing.emplace_back(c, r);
      if (found == myBlocks.constEnd() || !found->isPending || found->revision != entry.revision)
        unasked.emplace_back(c, r);
    }
  // A pan of a key already shown brings a row and a column of the view's
  // blocks into sight, two of each in a fast move: made here, so that its
  // strips join what is kept. A zoom's (a key not yet shown), those of a
  // tile met anew, those already asked for and more than a pan's go to the
  // worker, and the tile is drawn directly meanwhile.
  const size_t panBlocks =
      size_t(2 * ((device->width() + b - 1) / b + 1 + (device->height() + b - 1) / b + 1));
  if (!missing.empty() &&
      (!myIsKeyShown || entry.index == nullptr || unasked.size() != missing.size() ||
       myMadeInPass + missing.size() > panBlocks))
  {
    // While the index is being made, the rest are asked for once it is in.
    if (!unasked.empty() && (entry.index != nullptr || !entry.isPending))
      request(tile, entry, unasked);
    return false;
  }
  for (const QPoint &at : missing)
  {
    putBlock(entry.serial, at, entry.revision,
             paintBlock(*entry.index, myStamps, myStamp, myKeyTransform, myKeyInverse, myKeyPen,
                        myKeyHints, myKeyFormat, at.x(), at.y()));
    ++myMadeInPaintCount;
    ++myMadeInPass;
  }
  painter->setWorldTransform(QTransform());
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
    {
      Block &block = myBlocks[qMakePair(entry.serial, blockKey(c, r))];
      block.used = myClock;
      if (!block.image.isNull())
        painter->drawImage(QPoint(c * b + shift.x(), r * b + shift.y()), block.image);
    }
  painter->setWorldTransform(t);
  ++myDrawnCount;
  myIsKeyShown = true;
  // Twice the view and a ring of blocks round it: the blocks a drag meets
  // next, and those of the cells' edges.
  const int depth = myKeyFormat == QImage::Format_Alpha8 ? 1 : 4;
  trim(2 * depth * qint64(device->width() + 2 * b) * (device->height() + 2 * b));
  return true;
}

void KxQMapLineBlocks::trim(qint64 budget)
{
  if (myBytes <= budget)
    return;
  std::vector<std::pair<quint64, QPair<quint64, qint64>>> ages;
  ages.reserve(size_t(myBlocks.size()));
  for (auto it = myBlocks.constBegin(); it != myBlocks.constEnd(); ++it)
    if (it->used != myClock && !it->isPending)
      ages.emplace_back(it->used, it.key());
  std::sort(ages.begin(), ages.end());
  for (const auto &age : ages)
  {
    if (myBytes <= budget)
      break;
    auto it = myBlocks.find(age.second);
    if (it->isMade)
      myBytes -= costOf(*it);
    myBlocks.erase(it);
  }
}

qint64 KxQMapLineBlocks::costOf(const Block &block)
{
  // An empty block holds only its entry.
  return block.image.isNull() ? 256 : block.image.sizeInBytes();
}

void KxQMapLineBlocks::endPass()
{
  myMadeInPass = 0;
  if (myIsUsedInPass)
    myIdlePasses = 0;
  else if (++myIdlePasses >= INDEX_IDLE_PASSES_KEPT && (myHasKey || !myIndexes.empty()))
    clear();
  else if (myIdlePasses >= IDLE_PASSES_KEPT)
  {
    // The key stays: a pan's strip after a few paints of other layers is
    // made in its paint again.
    myBlocks.clear();
    myBytes = 0;
  }
  myIsUsedInPass = false;
}

void KxQMapLineBlocks::clear()
{
  myBlocks.clear();
  myBytes = 0;
  myIndexes.clear();
  myHasKey = false;
  myIsKeyShown = false;
  myWorker->setGeneration(++myKeyGeneration);
}
