#include "KxQMap/KxQMapTileCache.h"

#include "KxQMap/KxQMapTile.h"
#include "KxQMap/KxQMapTileDataLines.h"
#include "KxQMap/KxQMapView.h"
#include "platform/KxHeapTrim.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintDevice>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
const QEvent::Type TILE_PICTURES_READY = QEvent::Type(QEvent::User + 731);
/// Finished jobs of a gone cache wait to be dropped on the GUI thread.
const QEvent::Type TILE_JOBS_ORPHANED = QEvent::Type(QEvent::User + 732);
/// Largest picture of one tile, in pixels.
const qint64 MAX_TILE_PIXELS = 4 * 1024 * 1024;
/// Most pixels a cache holds: past it the pictures of tiles out of sight
/// go first. A view at a room's zoom meets some line tiles of millions of
/// pixels each.
const qint64 MAX_CACHE_PIXELS = 16 * 1024 * 1024;
/// Sub-pixel offsets closer than this share pictures.
const qreal OFFSET_TOLERANCE = 1e-6;
/// Pixels around a tile's drawn bounds (cosmetic pens, rounding).
const int PICTURE_MARGIN = 1;
/// Points a pass draws directly before it leaves tiles never shown to
/// their pictures (some milliseconds).
const int FIRST_SHOWING_DIRECT_POINTS = 100000;
/// The time a pass may have run (ms) past which it leaves line tiles never
/// shown to their pictures once it has drawn some tiles directly: long
/// lines are cut into each cell's pieces as they are drawn, which costs
/// far more than their end points say.
const int FIRST_SHOWING_DIRECT_MS = 10;
/// The time a pass during a zoom or pan step may have run (ms) past which
/// it leaves tiles without a picture to their stand-ins once it has drawn
/// some directly.
const int MOVING_DIRECT_MS = 8;
/// Stand-ins a pass asks for at most: their sketches take long to make for
/// thousands of tiles (some milliseconds), and the next pass asks for the
/// rest.
const int MAX_STAND_INS_ASKED = 2000;
/// Stand-ins a cache keeps queued ahead of the workers at most, for the
/// same reason as MAX_QUEUED_JOBS: a zoom out to a big map's whole extent
/// asks for one of every tile. A later pass asks for the rest.
const int MAX_QUEUED_STAND_INS = 1024;
/// The time a pass may have run (ms) past which the pictures it asks for
/// are made ready for the workers after it, a slice a loop turn: a large
/// scene's first pass meets thousands of tiles, and their sketches take
/// long to make.
const int PASS_REQUEST_MS = 6;
/// The time one slice of those requests takes at most (ms).
const int DEFERRED_SLICE_MS = 6;
/// Jobs of those requests a cache keeps queued ahead of the workers at
/// most: each holds its tile's sketch, and a zoom out to a big map's whole
/// extent asks for ten thousand at once. The rest are made as the workers
/// take these.
const int MAX_QUEUED_JOBS = 2048;
/// The wait before the next slice while that many are queued (ms): the
/// workers take some milliseconds for them.
const int QUEUE_FULL_WAIT_MS = 4;
/// The time a zoom or pan step's view stays put (ms) before the exact
/// pictures of its tiles are asked for: while the steps go on, the
/// stand-ins and the last state's pictures are drawn, and pictures that a
/// step would have out of date before they came are not made.
const int SETTLE_MS = 80;
/// A run of steps puts the exact pictures off at most this many times
/// SETTLE_MS.
const int MAX_SETTLE_WAITS = 4;
/// SETTLE_MS, unless a test changed it (GUI thread).
int ourSettleMs = SETTLE_MS;
/// Serials of shown tiles kept at most; past it the record starts again.
const int MAX_SHOWN_SERIALS = 1 << 18;
/// Largest stand-in picture of one tile, in pixels: its scale is lowered
/// to fit.
const qint64 MAX_STAND_IN_PIXELS = 1024 * 1024;
/// Most near stand-in pixels a cache holds (some views' worth).
const qint64 MAX_STAND_IN_TOTAL = 8 * 1024 * 1024;
/// Most floor pixels a cache holds: past it new floors are not kept.
const qint64 MAX_FLOOR_TOTAL = 4 * 1024 * 1024;
/// Largest mosaic, in pixels (a big screen's view).
const qint64 MAX_MOSAIC_PIXELS = 4 * 1024 * 1024;
/// Tiles a mosaic holds whole at least: fewer pictures are as fast blended
/// one by one.
const int MIN_MOSAIC_TILES = 256;
/// Powers of two a mosaic is drawn scaled by at most: past them it shows
/// too little of what the tiles are.
const double MAX_MOSAIC_OCTAVES = 4;

std::atomic<int> ourJobsInFlight{0};
/// PASS_REQUEST_MS, unless a test changed it (GUI thread).
int ourPassRequestMs = PASS_REQUEST_MS;

/// The map rectangle a sketch may draw in.
QRect sketchBounds(const KxQMapTileSketch &s)
{
  QRect bounds;
  if (s.isCleared)
    return bounds;
  if (!s.box.isNull())
    bounds = s.box;
  if (!s.points.isEmpty())
    bounds = bounds.united(s.points.boundingRect());
  for (const KxQMapTileSketch &sub : s.subTiles)
    bounds = bounds.united(sketchBounds(sub));
  return bounds;
}
/// A picture of one bit a pixel, drawn in the ink of its colour table's
/// second entry (the first is transparent).
bool isOneInk(const QImage &image)
{
  return image.format() == QImage::Format_MonoLSB;
}
/// The smallest rectangle holding every inked pixel of a one-ink picture.
QRect inkedOneInkRect(const QImage &image)
{
  const int w = image.width();
  const int h = image.height();
  const int bytes = (w + 7) / 8;
  int top = h, bottom = -1, left = w, right = -1;
  for (int y = 0; y < h; ++y)
  {
    const uchar *line = image.constScanLine(y);
    int first = 0;
    while (first < bytes && line[first] == 0)
      ++first;
    if (first == bytes)
      continue;
    int last = bytes - 1;
    while (line[last] == 0)
      --last;
    top = std::min(top, y);
    bottom = y;
    left = std::min(left, 8 * first + __builtin_ctz(line[first]));
    right = std::max(right, 8 * last + 31 - __builtin_clz(line[last]));
  }
  return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(std::min(right, w - 1), bottom));
}
/// The smallest rectangle holding every pixel that is not transparent.
QRect inkedRect(const QImage &image)
{
  if (isOneInk(image))
    return inkedOneInkRect(image);
  const int w = image.width();
  const int h = image.height();
  int top = h, bottom = -1, left = w, right = -1;
  for (int y = 0; y < h; ++y)
  {
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < w; ++x)
      if (line[x] != 0)
      {
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, x);
        right = std::max(right, x);
      }
  }
  return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}
/// Rows of a one-ink picture written out in 32 bits, a band at a time.
const int INK_BAND_PIXELS = 64 * 1024;
/// A one-ink picture drawn scaled whose part in sight has more pixels than
/// this many times the ones it covers is drawn as it is: Qt's cost goes
/// with the pixels covered, the writing out's with the part.
const int MAX_INK_PART_PER_PIXEL = 4;
/// Writes the part of a one-ink picture out as premultiplied pixels.
void writeInk(const QImage &picture, const QRect &part, QRgb *out, int stride)
{
  const QRgb ink = qPremultiply(picture.color(1));
  const int w = part.width();
  for (int row = 0; row < part.height(); ++row, out += stride)
  {
    const uchar *bits = picture.constScanLine(part.top() + row);
    for (int x = 0; x < w;)
    {
      const int px = part.left() + x;
      const int n = std::min(8 - (px & 7), w - x);
      const uint byte = uint(bits[px >> 3]) >> (px & 7);
      if (byte == 0)
        std::fill_n(out + x, n, QRgb(0));
      else
        for (int i = 0; i < n; ++i)
          out[x + i] = (byte >> i) & 1 ? ink : 0;
      x += n;
    }
  }
}
/// What of the rectangle is in sight on the painter's device, its
/// transform reset; the clip is asked only of a large one (small ones are
/// many, and the painter clips them anyway).
QRect inSight(QPainter *painter, const QRect &rect)
{
  const QPaintDevice *device = painter->device();
  QRect sight = rect & QRect(0, 0, device->width(), device->height());
  if (qint64(sight.width()) * sight.height() > INK_BAND_PIXELS && painter->hasClipping())
    sight &= painter->clipBoundingRect().toAlignedRect();
  return sight;
}
/// Draws the part of a one-ink picture, scaled by kx and ky from at (the
/// place of the picture's origin), the painter's transform reset: written
/// out in 32 bits a band of rows at a time and drawn as such, the same
/// blend as a picture of 32 bits, at its speed. Each band is drawn to the
/// rows its own map gives, so the bands meet as the whole picture would.
void drawInk(QPainter *painter, const QImage &picture, const QRect &part, const QPointF &at,
             qreal kx, qreal ky)
{
  static std::vector<QRgb> band;
  const int rows = std::max(1, std::min(part.height(), INK_BAND_PIXELS / part.width()));
  band.resize(size_t(rows) * size_t(part.width()));
  const bool isWhole = kx == 1 && ky == 1;
  for (int top = part.top(); top <= part.bottom(); top += rows)
  {
    const int h = std::min(rows, part.bottom() + 1 - top);
    writeInk(picture, QRect(part.left(), top, part.width(), h), band.data(), part.width());
    const QImage out(reinterpret_cast<const uchar *>(band.data()), part.width(), h,
                     part.width() * int(sizeof(QRgb)), QImage::Format_ARGB32_Premultiplied);
    if (isWhole)
      painter->drawImage(at + QPointF(part.left(), top), out);
    else
      painter->drawImage(
          QRectF(at.x() + part.left() * kx, at.y() + top * ky, part.width() * kx, h * ky), out);
  }
}
/// Puts the inked pixels of a one-ink picture into another one at whole
/// pixels, as drawing it there would with an opaque ink.
void addInk(QImage *into, const QImage &picture, const QPoint &at)
{
  const QRect r = QRect(at, picture.size()) & into->rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
  {
    const uchar *from = picture.constScanLine(y - at.y());
    uchar *to = into->scanLine(y);
    for (int x = r.left(); x <= r.right();)
    {
      const int px = x - at.x();
      const int n = std::min({8 - (px & 7), 8 - (x & 7), r.right() + 1 - x});
      const uint bits = (uint(from[px >> 3]) >> (px & 7)) & ((1u << n) - 1);
      to[x >> 3] = uchar(to[x >> 3] | (bits << (x & 7)));
      x += n;
    }
  }
}
/// Draws a picture at whole pixels, the painter's transform reset; of a
/// one-ink picture, the part in sight.
void drawPicture(QPainter *painter, const QPoint &at, const QImage &picture)
{
  if (!isOneInk(picture))
  {
    painter->drawImage(at, picture);
    return;
  }
  const QRect part = inSight(painter, QRect(at, picture.size()));
  if (!part.isEmpty())
    drawInk(painter, picture, part.translated(-at), at, 1, 1);
}
/// Draws a picture scaled into the target, the painter's transform reset;
/// of a one-ink picture, the part in sight and a margin, written out in
/// bands however much smaller it is drawn when isBanded (a mosaic: Qt
/// would write out all of it, in one picture of 32 bits).
void drawPictureScaled(QPainter *painter, const QRectF &target, const QImage &picture,
                       bool isBanded = false)
{
  if (!isOneInk(picture))
  {
    painter->drawImage(target, picture);
    return;
  }
  const QRectF seen = target & QRectF(inSight(painter, target.toAlignedRect()));
  if (seen.isEmpty() || target.width() <= 0 || target.height() <= 0)
    return;
  const qreal kx = target.width() / picture.width();
  const qreal ky = target.height() / picture.height();
  const int margin = 2;
  const QRect part = QRectF((seen.left() - target.left()) / kx, (seen.top() - target.top()) / ky,
                            seen.width() / kx, seen.height() / ky)
                         .toAlignedRect()
                         .adjusted(-margin, -margin, margin, margin) &
                     picture.rect();
  if (part.isEmpty())
    return;
  if (!isBanded && qint64(part.width()) * part.height() >
                       MAX_INK_PART_PER_PIXEL * (seen.width() * seen.height() + INK_BAND_PIXELS))
    painter->drawImage(target, picture);
  else
    drawInk(painter, picture, part, target.topLeft(), kx, ky);
}
} // namespace

struct KxQMapTileCache::Result
{
  quint64 generation;
  quint64 serial;
  quint64 revision;
  QImage image;
  QPoint origin;
  bool isCacheable;
  bool isStandIn;
  int scale;
  /// Map to the picture's pixels, as it was made.
  QTransform made;
};

struct KxQMapTileCache::Shared
{
  using Result = KxQMapTileCache::Result;

  std::mutex mutex;
  /// Null once the cache is gone.
  QObject *owner = nullptr;
  std::atomic<quint64> generation{0};
  /// Of the stand-in pictures, which outlive the current pictures' key.
  std::atomic<quint64> standInGeneration{0};
  std::vector<Result> results;
  bool isPosted = false;
  /// The owner's jobs queued and not yet taken by a worker: of current
  /// pictures, and of stand-ins.
  std::atomic<int> queued{0};
  std::atomic<int> queuedStandIns{0};
  /// Workers posting to the owner outside the lock; the owner's
  /// destructor waits for them, and ~QObject then drops what they posted.
  int postingCount = 0;
  std::condition_variable postingDone;
};

// Named, not anonymous: the cache's requests hold these jobs.
namespace kxqtilejobs
{
/// Makes one tile's picture from its sketch; touches nothing but its own
/// copies and the shared result list.
class TilePictureJob
{
public:
  std::shared_ptr<KxQMapTileCache::Shared> shared;
  quint64 generation = 0;
  quint64 serial = 0;
  quint64 revision = 0;
  KxQMapTileSketch sketch;
  QTransform transform;
  double zoom = 0;
  int level = 0;
  QPen pen;
  QBrush brush;
  QPainter::RenderHints hints;
  /// A stand-in picture, made at the power of two scale.
  bool isStandIn = false;
  int scale = 0;
  /// Set when the tile asked for a stand-in of another scale since.
  std::shared_ptr<std::atomic<bool>> isDropped;

  bool isCurrent() const
  {
    return (isStandIn ? shared->standInGeneration : shared->generation).load() == generation &&
           (isDropped == nullptr || !isDropped->load());
  }

  /// Keeps the sketch: its points may be shared with the tile, and are
  /// let go on the tile's thread (see TilePictureWorkers::collect).
  void run()
  {
    if (isCurrent())
      make();
    --ourJobsInFlight;
  }

private:
  void make()
  {
    KxQMapTileCache::Shared::Result result{generation, serial,    revision, QImage(), QPoint(),
                                           true,       isStandIn, scale,    transform};
    QRect bounds = sketchBounds(sketch);
    if (!bounds.isNull())
    {
      const int grow = std::max(sketch.resolution, 1);
      bounds.adjust(-grow, -grow, grow, grow);
      const QRectF pixels = transform.mapRect(QRectF(bounds));
      const qreal left = std::floor(pixels.left()) - PICTURE_MARGIN;
      const qreal top = std::floor(pixels.top()) - PICTURE_MARGIN;
      const qreal right = std::ceil(pixels.right()) + PICTURE_MARGIN;
      const qreal bottom = std::ceil(pixels.bottom()) + PICTURE_MARGIN;
      const qreal area = (right - left) * (bottom - top);
      if (!(area > 0) || area > MAX_TILE_PIXELS || std::fabs(left) > 1e9 || std::fabs(top) > 1e9)
        result.isCacheable = false;
      else
      {
        result.origin = QPoint(int(left), int(top));
        // Drawn without antialiasing in one opaque ink, a picture holds
        // that ink or nothing: one bit a pixel holds the same.
        const bool isOneInkDrawn =
            !(hints & QPainter::Antialiasing) &&
            (brush.style() == Qt::NoBrush || brush.color().rgba() == pen.color().rgba());
        QImage image(int(right - left), int(bottom - top),
                     isOneInkDrawn ? QImage::Format_MonoLSB : QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
          result.isCacheable = false;
        else
        {
          if (isOneInkDrawn)
          {
            image.setColorTable({QRgb(0), pen.color().rgba()});
            image.fill(0);
          }
          else
            image.fill(Qt::transparent);
          QPainter painter(&image);
          painter.setRenderHints(hints);
          painter.setPen(pen);
          painter.setBrush(brush);
          painter.setWorldTransform(transform * QTransform::fromTranslate(-left, -top));
          KxQMapTile::drawSketch(sketch, &painter, level, zoom);
          painter.end();
          // Only the inked part is kept: less to blend on every frame.
          const QRect inked = inkedRect(image);
          if (!inked.isEmpty())
          {
            result.origin += inked.topLeft();
            result.image = inked == image.rect() ? image : image.copy(inked);
          }
        }
      }
    }
    QObject *target = nullptr;
    {
      std::lock_guard<std::mutex> lock(shared->mutex);
      if (shared->owner == nullptr || !isCurrent())
        return;
      shared->results.push_back(std::move(result));
      if (!shared->isPosted)
      {
        shared->isPosted = true;
        target = shared->owner;
        ++shared->postingCount;
      }
    }
    if (target == nullptr)
      return;
    // Posted outside the lock: the GUI thread takes the results under it,
    // and a worker that loses its processor while posting would hold it up.
    QCoreApplication::postEvent(target, new QEvent(TILE_PICTURES_READY));
    {
      std::lock_guard<std::mutex> lock(shared->mutex);
      --shared->postingCount;
    }
    shared->postingDone.notify_all();
  }
};
/// The threads that make the pictures, for the whole process; jobs still
/// queued when it ends are dropped. A sketch's points are the tile's own
/// until it changes, so no job copies them; finished jobs come back to the
/// GUI thread to be dropped there, after this lock has ordered the
/// worker's reads before the tile's next change in place.
class TilePictureWorkers
{
public:
  static TilePictureWorkers &instance()
  {
    static TilePictureWorkers workers;
    return workers;
  }

  /// Takes the jobs; one lock and one wake-up for all of them. Drops the
  /// finished ones. Urgent jobs (stand-ins, drawn while a zoom goes on) are
  /// made before the others.
  void post(std::vector<std::unique_ptr<TilePictureJob>> &jobs, bool isUrgent = false)
  {
    std::vector<std::unique_ptr<TilePictureJob>> done;
    {
      std::lock_guard<std::mutex> lock(myMutex);
      done.swap(myDone);
      myIsCollectPosted = false;
      if (!jobs.empty() && myThreads.empty())
      {
        myCollector.reset(new Collector);
        for (int i = 0; i < THREAD_COUNT; ++i)
          myThreads.emplace_back([this] { loop(); });
      }
      std::deque<std::unique_ptr<TilePictureJob>> &queue = isUrgent ? myUrgentJobs : myJobs;
      for (std::unique_ptr<TilePictureJob> &job : jobs)
      {
        ++(isUrgent ? job->shared->queuedStandIns : job->shared->queued);
        queue.push_back(std::move(job));
      }
    }
    if (jobs.empty())
      return;
    jobs.clear();
    myWake.notify_all();
  }

  /// Drops the finished jobs (on the GUI thread).
  void collect()
  {
    std::vector<std::unique_ptr<TilePictureJob>> done;
    {
      std::lock_guard<std::mutex> lock(myMutex);
      done.swap(myDone);
      myIsCollectPosted = false;
    }
  }

  /// Drops the cache's jobs not yet made that are out of date (all of a
  /// gone cache's), and the finished ones, on the GUI thread: their
  /// sketches hold the points of tiles (which may be gone too), and a run
  /// of zoom steps would pile up thousands of them.
  void dropStale(const std::shared_ptr<KxQMapTileCache::Shared> &shared)
  {
    std::vector<std::unique_ptr<TilePictureJob>> dropped;
    {
      std::lock_guard<std::mutex> lock(myMutex);
      dropped.swap(myDone);
      myIsCollectPosted = false;
      for (std::deque<std::unique_ptr<TilePictureJob>> *queue : {&myUrgentJobs, &myJobs})
      {
        auto kept = std::stable_partition(queue->begin(), queue->end(),
                                          [&](const std::unique_ptr<TilePictureJob> &job)
                                          { return job->shared != shared || job->isCurrent(); });
        ourJobsInFlight -= int(queue->end() - kept);
        (queue == &myJobs ? shared->queued : shared->queuedStandIns) -= int(queue->end() - kept);
        dropped.insert(dropped.end(), std::make_move_iterator(kept),
                       std::make_move_iterator(queue->end()));
        queue->erase(kept, queue->end());
      }
    }
  }

  int heldCount()
  {
    std::lock_guard<std::mutex> lock(myMutex);
    return int(myJobs.size() + myUrgentJobs.size() + myDone.size()) + myRunning;
  }

  /// For tests: held, the workers take no job.
  void setHeld(bool isHeld)
  {
    {
      std::lock_guard<std::mutex> lock(myMutex);
      myIsHeld = isHeld;
    }
    myWake.notify_all();
  }

  ~TilePictureWorkers()
  {
    {
      std::lock_guard<std::mutex> lock(myMutex);
      myIsStopping = true;
      myUrgentJobs.clear();
      myJobs.clear();
    }
    myWake.notify_all();
    for (std::thread &thread : myThreads)
      thread.join();
  }

private:
  static const int THREAD_COUNT = 2;
  /// The time the workers are idle before the free pages of the heap go
  /// back to the system: the pictures' memory is freed on the GUI thread
  /// once their successors are in, in the workers' arenas, which keep it
  /// otherwise.
  static constexpr std::chrono::milliseconds TRIM_DELAY{250};

  /// Lives on the GUI thread; drops the finished jobs nothing else would.
  class Collector : public QObject
  {
  protected:
    void customEvent(QEvent *event) override
    {
      if (event->type() == TILE_JOBS_ORPHANED)
        TilePictureWorkers::instance().collect();
      else
        QObject::customEvent(event);
    }
  };

  /// Under myMutex. A job whose cache is gone (it may have gone while the
  /// job ran, after it dropped its jobs) calls the collector.
  void finish(std::unique_ptr<TilePictureJob> job)
  {
    --myRunning;
    bool isOrphan = false;
    {
      std::lock_guard<std::mutex> lock(job->shared->mutex);
      isOrphan = job->shared->owner == nullptr;
    }
    job->shared.reset();
    myDone.push_back(std::move(job));
    if (isOrphan && !myIsCollectPosted && myCollector != nullptr)
    {
      myIsCollectPosted = true;
      QCoreApplication::postEvent(myCollector.get(), new QEvent(TILE_JOBS_ORPHANED));
    }
  }

  void loop()
  {
    std::unique_ptr<TilePictureJob> job;
    for (;;)
    {
      {
        std::unique_lock<std::mutex> lock(myMutex);
        if (job != nullptr)
        {
          finish(std::move(job));
          myIsTrimDue = true;
          myTrimAt = std::chrono::steady_clock::now() + TRIM_DELAY;
        }
        const auto isWoken = [this]
        { return myIsStopping || (!myIsHeld && (!myUrgentJobs.empty() || !myJobs.empty())); };
        // The worker that made the last job trims; another one running a
        // job puts the trim off when it is done.
        while (!isWoken() && myIsTrimDue && myRunning == 0)
          if (!myWake.wait_until(lock, myTrimAt, isWoken) && myRunning == 0 &&
              std::chrono::steady_clock::now() >= myTrimAt)
          {
            myIsTrimDue = false;
            lock.unlock();
            KxHeapTrim::trim();
            lock.lock();
          }
        myWake.wait(lock, isWoken);
        if (myIsStopping)
          return;
        std::deque<std::unique_ptr<TilePictureJob>> &queue =
            myUrgentJobs.empty() ? myJobs : myUrgentJobs;
        job = std::move(queue.front());
        queue.pop_front();
        --(&queue == &myJobs ? job->shared->queued : job->shared->queuedStandIns);
        ++myRunning;
      }
      job->run();
    }
  }

  std::mutex myMutex;
  std::condition_variable myWake;
  std::deque<std::unique_ptr<TilePictureJob>> myJobs;
  std::deque<std::unique_ptr<TilePictureJob>> myUrgentJobs;
  /// Run, waiting to be dropped on the GUI thread.
  std::vector<std::unique_ptr<TilePictureJob>> myDone;
  std::vector<std::thread> myThreads;
  /// Jobs taken from the queues and not yet among the done ones.
  int myRunning = 0;
  std::unique_ptr<Collector> myCollector;
  bool myIsCollectPosted = false;
  bool myIsStopping = false;
  bool myIsHeld = false;
  /// Jobs were made since the last trim; it is made once the workers have
  /// been idle till myTrimAt.
  bool myIsTrimDue = false;
  std::chrono::steady_clock::time_point myTrimAt;
};
} // namespace kxqtilejobs

using namespace kxqtilejobs;

struct KxQMapTileCache::Requests
{
  std::vector<std::unique_ptr<TilePictureJob>> jobs;
  /// Handed to the workers first: they outlive the next zoom step.
  std::vector<std::unique_ptr<TilePictureJob>> standInJobs;
  /// A tile whose picture a pass asked for late: its job is made after
  /// the pass (askDeferred).
  struct Deferred
  {
    quint64 serial;
    QPointer<KxQMapTile> tile;
  };
  std::deque<Deferred> deferred;
};

KxQMapTileCache::KxQMapTileCache(QObject *parent)
    : QObject(parent), mySettleTimer(new QTimer(this)), myShared(std::make_shared<Shared>()),
      myRequests(new Requests)
{
  myShared->owner = this;
  mySettleTimer->setSingleShot(true);
  mySettleTimer->setInterval(ourSettleMs);
  connect(mySettleTimer, &QTimer::timeout, this, &KxQMapTileCache::askDeferred);
}

KxQMapTileCache::~KxQMapTileCache()
{
  ourJobsInFlight -=
      int(myRequests->jobs.size() + myRequests->standInJobs.size() + myRequests->deferred.size());
  {
    std::unique_lock<std::mutex> lock(myShared->mutex);
    myShared->owner = nullptr;
    ++myShared->generation;
    ++myShared->standInGeneration;
    myShared->results.clear();
    // A post under way finishes before ~QObject drops this object's events.
    myShared->postingDone.wait(lock, [this] { return myShared->postingCount == 0; });
  }
  // Once the owner is gone: a job finishing later calls the collector.
  TilePictureWorkers::instance().dropStale(myShared);
}

int KxQMapTileCache::jobsInFlight()
{
  return ourJobsInFlight.load();
}

int KxQMapTileCache::heldJobCount()
{
  return TilePictureWorkers::instance().heldCount();
}

int KxQMapTileCache::maxQueuedJobs()
{
  return MAX_QUEUED_JOBS;
}

void KxQMapTileCache::setWorkersHeld(bool isHeld)
{
  TilePictureWorkers::instance().setHeld(isHeld);
}

int KxQMapTileCache::queuedJobCount() const
{
  return myShared->queued.load();
}

int KxQMapTileCache::firstShowingDirectPoints()
{
  return FIRST_SHOWING_DIRECT_POINTS;
}

int KxQMapTileCache::passRequestMs()
{
  return ourPassRequestMs;
}

void KxQMapTileCache::setPassRequestMs(int msec)
{
  ourPassRequestMs = std::max(0, msec);
}

int KxQMapTileCache::settleMs()
{
  return ourSettleMs;
}

void KxQMapTileCache::setSettleMs(int msec)
{
  ourSettleMs = std::max(0, msec);
}

void KxQMapTileCache::setEnabled(bool isEnabled)
{
  if (isEnabled == myIsEnabled)
    return;
  myIsEnabled = isEnabled;
  reset();
  myStale.clear();
  myStalePixels = 0;
  clearStandIns();
}

void KxQMapTileCache::beginPass(bool isFull)
{
  myIsActive = true;
  myIsFullPass = isFull;
  myPassClock.start();
  ++myPass;
  myPassDrawn = 0;
  myPassDirectPoints = 0;
  myStandInsAsked = 0;
  myLast = LastState();
}

void KxQMapTileCache::endPass()
{
  endBlits();
  myIsActive = false;
  myLast = LastState();
  TilePictureWorkers::instance().post(myRequests->standInJobs, true);
  TilePictureWorkers::instance().post(myRequests->jobs);
  // While a step's view settles, its exact pictures wait for the timer.
  if (!myRequests->deferred.empty() && !mySettleTimer->isActive())
    postAskDeferred();
  if (!myIsFullPass)
    return;
  myIsFullPass = false;
  if (size_t(myPassDrawn) == myEntries.size())
    return;
  // A full pass draws every tile in sight: the others' pictures go.
  std::vector<Entry> kept;
  kept.reserve(size_t(myPassDrawn));
  myIndex.clear();
  for (Entry &e : myEntries)
  {
    if (e.pass != myPass)
    {
      myPixels -= qint64(e.image.width()) * e.image.height();
      continue;
    }
    myIndex.insert(e.serial, int(kept.size()));
    kept.push_back(std::move(e));
  }
  myEntries.swap(kept);
  myCursor = 0;
}

int KxQMapTileCache::readyCount() const
{
  int count = 0;
  for (const Entry &e : myEntries)
    count += e.state == Entry::READY;
  return count;
}

int KxQMapTileCache::pendingCount() const
{
  int count = 0;
  for (const Entry &e : myEntries)
    count += e.state == Entry::PENDING;
  return count;
}

void KxQMapTileCache::clear()
{
  reset();
  myStale.clear();
  myStalePixels = 0;
  clearStandIns();
}

void KxQMapTileCache::clearStandIns()
{
  myIsMoving = false;
  ++myStandInGeneration;
  myShared->standInGeneration.store(myStandInGeneration);
  ourJobsInFlight -= int(myRequests->standInJobs.size());
  myRequests->standInJobs.clear();
  TilePictureWorkers::instance().dropStale(myShared);
  myStandIns.clear();
  myStandInPixels = 0;
  myFloorPixels = 0;
  dropMosaic();
}

void KxQMapTileCache::dropMosaic()
{
  myMosaic = Mosaic();
  // What it showed is not all replaced by its tiles' pictures: the view
  // draws again.
  if (myIsMosaicShown)
  {
    myIsMosaicShown = false;
    myIsAwaitingWhole = true;
    QMetaObject::invokeMethod(this, &KxQMapTileCache::picturesArrived, Qt::QueuedConnection);
  }
}

void KxQMapTileCache::reset()
{
  // Tiles left out wait for pictures that will not come now: the view
  // draws again.
  if (myIsWaitingForLeftOut)
  {
    myIsWaitingForLeftOut = false;
    myIsAwaitingWhole = true;
    QMetaObject::invokeMethod(this, &KxQMapTileCache::picturesArrived, Qt::QueuedConnection);
  }
  myIsStaleDrawn = false;
  ++myGeneration;
  myShared->generation.store(myGeneration);
  {
    std::lock_guard<std::mutex> lock(myShared->mutex);
    myShared->results.clear();
  }
  ourJobsInFlight -= int(myRequests->jobs.size() + myRequests->deferred.size());
  myRequests->jobs.clear();
  myRequests->deferred.clear();
  TilePictureWorkers::instance().dropStale(myShared);
  mySettleTimer->stop();
  // The index outlives its entries (indexOf checks what it finds): a zoom
  // step meets the same tiles again, and their nodes are reused.
  if (size_t(myIndex.size()) > 2 * std::max<size_t>(myEntries.size(), 4096))
    myIndex.clear();
  myEntries.clear();
  myCursor = 0;
  myPixels = 0;
  myPassDrawn = 0;
  myKey = Key();
  myLast = LastState();
}

bool KxQMapTileCache::makeKey(QPainter *painter, KxQMapView *view, int level, Key *key)
{
  // Only what a picture reproduces exactly: opaque solid ink drawn over.
  if (painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
      painter->opacity() != 1.0)
    return false;
  const QPen &pen = painter->pen();
  const QBrush &brush = painter->brush();
  if (pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255)
    return false;
  if (brush.style() != Qt::NoBrush &&
      (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255))
    return false;
  // Pictures are drawn through no transform: the world one must be all.
  if (painter->viewTransformEnabled() || painter->device() == nullptr ||
      painter->device()->devicePixelRatioF() != 1.0)
    return false;
  const QTransform &t = painter->worldTransform();
  if (!t.isAffine() || !std::isfinite(t.dx()) || !std::isfinite(t.dy()))
    return false;
  key->m11 = t.m11();
  key->m12 = t.m12();
  key->m21 = t.m21();
  key->m22 = t.m22();
  key->fx = t.dx() - std::floor(t.dx());
  key->fy = t.dy() - std::floor(t.dy());
  key->zoom = view->zoom();
  key->level = level;
  key->penColor = pen.color().rgba();
  key->penWidth = pen.widthF();
  key->penStyle = int(pen.style());
  key->penCap = int(pen.capStyle());
  key->penJoin = int(pen.joinStyle());
  key->penCosmetic = pen.isCosmetic();
  key->brushStyle = int(brush.style());
  key->brushColor = brush.style() == Qt::NoBrush ? 0 : brush.color().rgba();
  key->hints = int(painter->renderHints());
  key->isValid = true;
  return true;
}

bool KxQMapTileCache::isSameKey(const Key &k) const
{
  const Key &m = myKey;
  auto near = [](qreal a, qreal b)
  {
    const qreal d = std::fabs(a - b);
    return d < OFFSET_TOLERANCE || d > 1 - OFFSET_TOLERANCE;
  };
  return m.isValid && m.m11 == k.m11 && m.m12 == k.m12 && m.m21 == k.m21 && m.m22 == k.m22 &&
         near(m.fx, k.fx) && near(m.fy, k.fy) && m.zoom == k.zoom && m.level == k.level &&
         m.penColor == k.penColor && m.penWidth == k.penWidth && m.penStyle == k.penStyle &&
         m.penCap == k.penCap && m.penJoin == k.penJoin && m.penCosmetic == k.penCosmetic &&
         m.brushStyle == k.brushStyle && m.brushColor == k.brushColor && m.hints == k.hints;
}

bool KxQMapTileCache::isSameInk(const Key &k) const
{
  const Key &m = myKey;
  return m.isValid && k.isValid && m.penColor == k.penColor && m.penWidth == k.penWidth &&
         m.penStyle == k.penStyle && m.penCap == k.penCap && m.penJoin == k.penJoin &&
         m.penCosmetic == k.penCosmetic && m.brushStyle == k.brushStyle &&
         m.brushColor == k.brushColor && m.hints == k.hints;
}

bool KxQMapTileCache::isScalableTo(const Key &k) const
{
  const Key &m = myKey;
  return isSameInk(k) && m.m12 == 0 && m.m21 == 0 && k.m12 == 0 && k.m21 == 0 && m.m11 != 0 &&
         m.m22 != 0 && k.m11 != 0 && k.m22 != 0 && m.level == k.level;
}

void KxQMapTileCache::keepStale()
{
  const QTransform made(myKey.m11, myKey.m12, myKey.m21, myKey.m22, myKey.fx, myKey.fy);
  for (Entry &e : myEntries)
  {
    if (e.state != Entry::READY || e.image.isNull())
      continue;
    auto old = myStale.find(e.serial);
    if (old != myStale.end())
      myStalePixels -= qint64(old->image.width()) * old->image.height();
    myStalePixels += qint64(e.image.width()) * e.image.height();
    myStale.insert(e.serial, Stale{e.revision, std::move(e.image), e.origin, made});
  }
  // Pictures of many scales: the oldest are as good as none.
  if (myStalePixels > 2 * MAX_CACHE_PIXELS)
  {
    myStale.clear();
    myStalePixels = 0;
  }
}

void KxQMapTileCache::keepFloors()
{
  const Key &m = myKey;
  if (!m.isValid || m.m12 != 0 || m.m21 != 0 || m.m11 == 0 ||
      std::fabs(m.m11) != std::fabs(m.m22) || !std::isfinite(m.m11))
    return;
  const int scale = int(std::floor(std::log2(std::fabs(m.m11))));
  const QTransform made(m.m11, 0, 0, m.m22, m.fx, m.fy);
  // A tile with nothing in sight has an empty picture: a floor too.
  for (const Entry &e : myEntries)
  {
    if (e.state != Entry::READY)
      continue;
    ScaledPicture &floor = myStandIns[e.serial].floor;
    const qint64 pixels = qint64(e.image.width()) * e.image.height();
    if ((floor.isMade && floor.revision == e.revision && floor.scale <= scale) ||
        myFloorPixels - floor.pixels() + pixels > MAX_FLOOR_TOTAL)
      continue;
    myFloorPixels += pixels - floor.pixels();
    floor = ScaledPicture{true, e.revision, scale, e.image, e.origin, made};
  }
}

bool KxQMapTileCache::drawScaled(const QImage &image, const QPoint &origin, const QTransform &made,
                                 QPainter *painter, bool isBanded)
{
  bool isInvertible = false;
  const QTransform back = made.inverted(&isInvertible);
  if (!isInvertible)
    return false;
  if (!image.isNull())
  {
    const QRectF target = worldOf(painter).mapRect(back.mapRect(QRectF(origin, image.size())));
    QTransform kept;
    const bool isKeptReset = resetTransform(painter, &kept);
    drawPictureScaled(painter, target, image, isBanded);
    if (!isKeptReset)
      painter->setWorldTransform(kept);
  }
  myIsStaleDrawn = true;
  return true;
}

void KxQMapTileCache::keepMosaic()
{
  const QRect shown = myShownPixels;
  if (!myKey.isValid || shown.isEmpty() ||
      qint64(shown.width()) * shown.height() > MAX_MOSAIC_PIXELS)
    return;
  // Only a settled state's pictures: the one kept covers more than the
  // few pictures of a step that came.
  for (const Entry &e : myEntries)
    if (e.state == Entry::PENDING)
      return;
  auto isWhole = [&](const Entry &e)
  {
    return e.state == Entry::READY && !e.image.isNull() &&
           shown.contains(QRect(e.origin, e.image.size()));
  };
  if (std::count_if(myEntries.begin(), myEntries.end(), isWhole) < MIN_MOSAIC_TILES)
    return;
  auto isInSight = [&](const Entry &e)
  {
    return e.state == Entry::READY && !e.image.isNull() &&
           QRect(e.origin, e.image.size()).intersects(shown);
  };
  // Pictures of one opaque ink make one of a bit a pixel too: 4 MB less
  // for a big screen while the zoom goes on.
  QRgb ink = 0;
  bool isOneInkMosaic = true;
  for (const Entry &e : myEntries)
  {
    if (!isInSight(e))
      continue;
    if (!isOneInk(e.image) || qAlpha(e.image.color(1)) != 255 ||
        (ink != 0 && e.image.color(1) != ink))
    {
      isOneInkMosaic = false;
      break;
    }
    ink = e.image.color(1);
  }
  Mosaic m;
  m.image = QImage(shown.size(),
                   isOneInkMosaic ? QImage::Format_MonoLSB : QImage::Format_ARGB32_Premultiplied);
  if (m.image.isNull())
    return;
  QPainter painter;
  if (isOneInkMosaic)
  {
    m.image.setColorTable({QRgb(0), ink});
    m.image.fill(0);
  }
  else
  {
    m.image.fill(Qt::transparent);
    painter.begin(&m.image);
  }
  for (const Entry &e : myEntries)
  {
    if (!isInSight(e))
      continue;
    if (isOneInkMosaic)
      addInk(&m.image, e.image, e.origin - shown.topLeft());
    else
      drawPicture(&painter, e.origin - shown.topLeft(), e.image);
    // Only tiles wholly in it may leave their drawing to it.
    if (isWhole(e))
      m.tiles.insert(e.serial, e.revision);
  }
  if (painter.isActive())
    painter.end();
  m.origin = shown.topLeft();
  m.made = QTransform(myKey.m11, myKey.m12, myKey.m21, myKey.m22, myKey.fx, myKey.fy);
  bool isInvertible = false;
  const QRectF area = m.made.inverted(&isInvertible).mapRect(QRectF(m.origin, m.image.size()));
  if (!isInvertible)
    return;
  m.area = KxQDoubleRect(area.left(), area.top(), area.right(), area.bottom());
  myMosaic = std::move(m);
}

bool KxQMapTileCache::drawMosaic(KxQMapTile *tile, quint64 revision, QPainter *painter)
{
  // Only between a zoom or pan step and its pictures, in a view that is
  // not turned.
  if (!myIsMoving || myMosaic.tiles.isEmpty() || myKey.m12 != 0 || myKey.m21 != 0)
    return false;
  auto found = myMosaic.tiles.constFind(tile->serial());
  if (found == myMosaic.tiles.constEnd() || found.value() != revision)
    return false;
  if (myMosaic.drawnPass == myPass && myMosaic.drawnRun == myBlitRun)
    return true;
  if (!drawScaled(myMosaic.image, myMosaic.origin, myMosaic.made, painter, true))
    return false;
  myMosaic.drawnPass = myPass;
  myMosaic.drawnRun = myBlitRun;
  // It lies over the pictures drawn beside it too: its area is drawn again
  // once the last exact picture is in (repainted at every one, a view far
  // in drew its line cells over and over).
  myMosaicShownArea = myIsMosaicShown ? myMosaicShownArea.united(myMosaic.area) : myMosaic.area;
  myIsMosaicShown = true;
  return true;
}

bool KxQMapTileCache::drawStale(KxQMapTile *tile, quint64 revision, QPainter *painter)
{
  if (drawMosaic(tile, revision, painter))
    return true;
  auto found = myStale.constFind(tile->serial());
  const bool isDrawn = found != myStale.constEnd() && found->revision == revision &&
                       drawScaled(found->image, found->origin, found->made, painter);
  return drawStandIn(tile, revision, isDrawn ? nullptr : painter) || isDrawn;
}

int KxQMapTileCache::standInScale(KxQMapTile *tile) const
{
  // The power of two at or below the zoom, lowered till the picture fits.
  int scale = int(std::floor(std::log2(std::fabs(myKey.m11))));
  const KxQDoubleRect bounds = tile->boundingRect();
  const double area = (bounds.maxX - bounds.minX + 2) * (bounds.maxY - bounds.minY + 2);
  if (area > 0)
    scale = std::min(scale, int(std::floor(0.5 * std::log2(double(MAX_STAND_IN_PIXELS) / area))));
  return std::clamp(scale, -60, 30);
}

bool KxQMapTileCache::drawStandIn(KxQMapTile *tile, quint64 revision, QPainter *painter)
{
  // Turned or stretched views draw the tiles themselves.
  const Key &k = myKey;
  if (!k.isValid || k.m12 != 0 || k.m21 != 0 || k.m11 == 0 ||
      std::fabs(k.m11) != std::fabs(k.m22) || !std::isfinite(k.m11))
    return false;
  // Only between a zoom or pan step and its pictures: a tile without a
  // picture otherwise is drawn as it is.
  if (!myIsMoving)
    return false;
  const int scale = standInScale(tile);
  StandIn &in = myStandIns[tile->serial()];
  in.pass = myPass;
  auto isUsable = [&](const ScaledPicture &p) { return p.isMade && p.revision == revision; };
  // The picture nearest the scale, the near one of two as near.
  const bool isFloorNearer =
      isUsable(in.floor) &&
      (!isUsable(in.near) || std::abs(in.floor.scale - scale) < std::abs(in.near.scale - scale));
  const ScaledPicture *best = isFloorNearer ? &in.floor : isUsable(in.near) ? &in.near : nullptr;
  const bool isDrawn = painter != nullptr && best != nullptr &&
                       drawScaled(best->image, best->origin, best->made, painter);
  // A pass asks for stand-ins a while: the next one asks for the others.
  if ((best == nullptr || best->scale != scale) &&
      !(in.isPending && in.pendingRevision == revision && in.pendingScale == scale) &&
      myStandInsAsked < MAX_STAND_INS_ASKED &&
      myShared->queuedStandIns.load() + int(myRequests->standInJobs.size()) < MAX_QUEUED_STAND_INS)
  {
    ++myStandInsAsked;
    if (in.isDropped != nullptr)
      in.isDropped->store(true);
    in.isDropped = std::make_shared<std::atomic<bool>>(false);
    in.isPending = true;
    in.pendingRevision = revision;
    in.pendingScale = scale;
    const double factor = std::ldexp(1.0, scale);
    auto job =
        makeJob(tile, revision,
                QTransform(std::copysign(factor, k.m11), 0, 0, std::copysign(factor, k.m22), 0, 0));
    job->generation = myStandInGeneration;
    job->isStandIn = true;
    job->scale = scale;
    job->isDropped = in.isDropped;
    myRequests->standInJobs.push_back(std::move(job));
  }
  return isDrawn;
}

const QTransform &KxQMapTileCache::worldOf(QPainter *painter) const
{
  return painter == myBlitPainter && myIsBlitReset ? myBlitWorld : painter->worldTransform();
}

void KxQMapTileCache::beginBlits(QPainter *painter)
{
  endBlits();
  myBlitPainter = painter;
  ++myBlitRun;
}

void KxQMapTileCache::beginPart()
{
  ++myBlitRun;
}

void KxQMapTileCache::unresetBlits()
{
  if (myIsBlitReset && myBlitPainter != nullptr)
    myBlitPainter->setWorldTransform(myBlitWorld);
  myIsBlitReset = false;
}

bool KxQMapTileCache::resetTransform(QPainter *painter, QTransform *kept)
{
  if (painter == myBlitPainter)
  {
    if (!myIsBlitReset)
    {
      myBlitWorld = painter->worldTransform();
      painter->setWorldTransform(QTransform());
      myIsBlitReset = true;
    }
    return true;
  }
  *kept = painter->worldTransform();
  painter->setWorldTransform(QTransform());
  return false;
}

void KxQMapTileCache::endBlits()
{
  unresetBlits();
  myBlitPainter = nullptr;
}

bool KxQMapTileCache::takeState(QPainter *painter, KxQMapView *view, int level)
{
  const double zoom = view->zoom();
  {
    const LastState &l = myLast;
    if (l.painter == painter && l.level == level && l.zoom == zoom &&
        l.transform == worldOf(painter) && l.pen == painter->pen() && l.brush == painter->brush() &&
        l.hints == int(painter->renderHints()) &&
        painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
        painter->opacity() == 1.0)
      return l.isUsable;
  }
  // The key is made from the painter's own state.
  if (painter == myBlitPainter)
    unresetBlits();
  LastState l;
  l.painter = painter;
  l.level = level;
  l.zoom = zoom;
  l.transform = painter->worldTransform();
  l.pen = painter->pen();
  l.brush = painter->brush();
  l.hints = int(painter->renderHints());
  Key key;
  l.isUsable = makeKey(painter, view, level, &key);
  if (l.isUsable && !isSameKey(key))
  {
    const bool isSameInkKept = isSameInk(key);
    if (!isSameInkKept)
      clearStandIns();
    else
    {
      // A pan step keeps the scale: its few new tiles' stale pictures are
      // drawn as they are.
      if (key.m11 != myKey.m11 || key.m22 != myKey.m22)
        keepMosaic();
      const QTransform &made = myMosaic.made;
      if (!myMosaic.tiles.isEmpty() &&
          (key.m12 != 0 || key.m21 != 0 || made.m11() == 0 || made.m22() == 0 ||
           std::fabs(std::log2(std::fabs(key.m11 / made.m11()))) > MAX_MOSAIC_OCTAVES ||
           std::fabs(std::log2(std::fabs(key.m22 / made.m22()))) > MAX_MOSAIC_OCTAVES))
        dropMosaic();
      keepFloors();
    }
    const bool wasSettling = mySettleTimer->isActive();
    if (isScalableTo(key))
      keepStale();
    else
    {
      myStale.clear();
      myStalePixels = 0;
    }
    reset();
    myKey = key;
    myIsMoving = isSameInkKept;
    // Steps that go on and on still get their exact pictures now and then.
    if (myIsMoving)
    {
      if (!wasSettling)
        mySettleWait.start();
      const bool isPutOff = mySettleWait.elapsed() >= MAX_SETTLE_WAITS * qint64(ourSettleMs);
      mySettleTimer->start(isPutOff ? 0 : ourSettleMs);
    }
    myKeyPen =
        QPen(QBrush(QColor::fromRgba(key.penColor)), key.penWidth, Qt::PenStyle(key.penStyle),
             Qt::PenCapStyle(key.penCap), Qt::PenJoinStyle(key.penJoin));
    myKeyPen.setCosmetic(key.penCosmetic);
    myKeyBrush = key.brushStyle == Qt::NoBrush
                     ? QBrush()
                     : QBrush(QColor::fromRgba(key.brushColor), Qt::BrushStyle(key.brushStyle));
  }
  if (l.isUsable)
  {
    // The pixels of the key this pass shows, for the next mosaic.
    const QTransform &t = painter->worldTransform();
    const QPoint shift(qRound(t.dx() - myKey.fx), qRound(t.dy() - myKey.fy));
    const QPaintDevice *device = painter->device();
    myShownPixels = QRect(-shift, QSize(device->width(), device->height()));
  }
  myLast = l;
  return l.isUsable;
}

bool KxQMapTileCache::fitsPicture(const QRect &bounds, int resolution, const QTransform &transform)
{
  if (bounds.isNull())
    return true;
  // The pixels a picture job takes: the bounds widened for the points'
  // resolution, then for the pen.
  const int grow = std::max(resolution, 1);
  const QRectF pixels = transform.mapRect(QRectF(bounds.adjusted(-grow, -grow, grow, grow)));
  const qreal left = std::floor(pixels.left()) - PICTURE_MARGIN;
  const qreal top = std::floor(pixels.top()) - PICTURE_MARGIN;
  const qreal area = (std::ceil(pixels.right()) + PICTURE_MARGIN - left) *
                     (std::ceil(pixels.bottom()) + PICTURE_MARGIN - top);
  return area > 0 && area <= MAX_TILE_PIXELS && std::fabs(left) <= 1e9 && std::fabs(top) <= 1e9;
}

bool KxQMapTileCache::drawTile(KxQMapTile *tile, KxQMapView *view, QPainter *painter, int level)
{
  if (drawTileNow(tile, view, painter, level))
    return true;
  if (isActive())
    ++myDirectCount;
  // The tile is drawn directly, through the painter's transform.
  if (painter == myBlitPainter)
    unresetBlits();
  return false;
}

bool KxQMapTileCache::drawTileNow(KxQMapTile *tile, KxQMapView *view, QPainter *painter, int level)
{
  if (!isActive() || tile == nullptr || view == nullptr)
    return false;
  if (!takeState(painter, view, level))
    return false;
  const quint64 revision = tile->revision();
  bool isNew = false;
  Entry &e = entryOf(tile->serial(), &isNew);
  if (isNew)
  {
    request(e, tile, revision);
    return noteAwaited(tile, view, drawStale(tile, revision, painter) || leaveOut(e, tile));
  }
  if (e.pass != myPass)
  {
    e.pass = myPass;
    ++myPassDrawn;
  }
  if (e.revision != revision || e.state == Entry::IDLE)
  {
    myPixels -= qint64(e.image.width()) * e.image.height();
    e.image = QImage();
    // One picture at a time per tile: while one of an older revision is
    // being made, a tile that keeps changing is drawn directly and asked
    // for anew once that picture is back.
    if (e.state == Entry::PENDING)
      e.revision = revision;
    else
      request(e, tile, revision);
    return noteAwaited(tile, view, leaveOut(e, tile));
  }
  if (e.state == Entry::PENDING)
    return noteAwaited(tile, view, drawStale(tile, revision, painter) || leaveOut(e, tile));
  if (e.state != Entry::READY)
    return noteAwaited(tile, view, leaveOut(e, tile));
  ++myBlitCount;
  if (!e.isShown)
  {
    e.isShown = true;
    markShown(e.serial);
  }
  if (e.image.isNull())
    return true;
  const QTransform &t = worldOf(painter);
  const QPoint shift(qRound(t.dx() - myKey.fx), qRound(t.dy() - myKey.fy));
  QTransform kept;
  const bool isKeptReset = resetTransform(painter, &kept);
  drawPicture(painter, e.origin + shift, e.image);
  if (!isKeptReset)
    painter->setWorldTransform(kept);
  return true;
}

bool KxQMapTileCache::leaveOut(Entry &e, KxQMapTile *tile)
{
  // During a zoom or pan step a pass that has drawn tiles directly for a
  // while leaves the rest to their stand-ins, which are on their way.
  const bool isLate = myPassDirectPoints > 0 && myPassClock.elapsed() >= MOVING_DIRECT_MS;
  if ((e.state == Entry::PENDING && myIsMoving && isLate) ||
      (e.state == Entry::PENDING && !myShownSerials.contains(e.serial) &&
       (myPassDirectPoints >= FIRST_SHOWING_DIRECT_POINTS ||
        (myPassDirectPoints > 0 && myPassClock.elapsed() >= FIRST_SHOWING_DIRECT_MS &&
         qobject_cast<KxQMapTileDataLines *>(tile) != nullptr))))
  {
    myIsWaitingForLeftOut = true;
    return true;
  }
  myPassDirectPoints += tile->pointCount();
  if (!e.isShown)
  {
    e.isShown = true;
    markShown(e.serial);
  }
  return false;
}

bool KxQMapTileCache::noteAwaited(KxQMapTile *tile, KxQMapView *view, bool isAwaited)
{
  if (!isAwaited)
    return false;
  const KxQDoubleRect bounds = tile->boundingRect(view);
  myAwaitedRect = myIsAwaitedEmpty ? bounds : myAwaitedRect.united(bounds);
  myIsAwaitedEmpty = false;
  return true;
}

KxQDoubleRect KxQMapTileCache::takeAwaitedRect(bool *isWhole)
{
  *isWhole = myIsAwaitingWhole || myIsAwaitedEmpty;
  const KxQDoubleRect awaited = myAwaitedRect;
  myAwaitedRect = KxQDoubleRect();
  myIsAwaitedEmpty = true;
  myIsAwaitingWhole = false;
  return awaited;
}

void KxQMapTileCache::markShown(quint64 serial)
{
  if (myShownSerials.size() >= MAX_SHOWN_SERIALS)
    myShownSerials.clear();
  myShownSerials.insert(serial);
}

int KxQMapTileCache::indexOf(quint64 serial) const
{
  auto it = myIndex.constFind(serial);
  if (it == myIndex.constEnd() || size_t(it.value()) >= myEntries.size() ||
      myEntries[size_t(it.value())].serial != serial)
    return -1;
  return it.value();
}

KxQMapTileCache::Entry &KxQMapTileCache::entryOf(quint64 serial, bool *isNew)
{
  *isNew = false;
  if (myCursor < myEntries.size() && myEntries[myCursor].serial == serial)
    return myEntries[myCursor++];
  const int at = indexOf(serial);
  if (at >= 0)
  {
    myCursor = size_t(at) + 1;
    return myEntries[size_t(at)];
  }
  *isNew = true;
  myIndex[serial] = int(myEntries.size());
  myEntries.emplace_back();
  myEntries.back().serial = serial;
  myCursor = myEntries.size();
  return myEntries.back();
}

void KxQMapTileCache::request(Entry &e, KxQMapTile *tile, quint64 revision)
{
  e.revision = revision;
  if (e.pass != myPass)
  {
    e.pass = myPass;
    ++myPassDrawn;
  }
  if (!makeRoom(0))
  {
    e.state = Entry::UNCACHEABLE;
    return;
  }
  e.state = Entry::PENDING;
  if (myIsMoving || !myRequests->deferred.empty() || myPassClock.elapsed() >= ourPassRequestMs)
  {
    // Counted as being made, so that a wait for the pictures waits for it.
    e.isDeferred = true;
    myRequests->deferred.push_back(Requests::Deferred{e.serial, tile});
    ++ourJobsInFlight;
    return;
  }
  myRequests->jobs.push_back(makeJob(
      tile, revision, QTransform(myKey.m11, myKey.m12, myKey.m21, myKey.m22, myKey.fx, myKey.fy)));
}

bool KxQMapTileCache::makeRoom(qint64 pixels)
{
  if (myPixels + pixels < MAX_CACHE_PIXELS)
    return true;
  std::vector<std::pair<quint64, size_t>> undrawn;
  for (size_t i = 0; i < myEntries.size(); ++i)
  {
    const Entry &e = myEntries[i];
    if (e.state == Entry::READY && e.pass != myPass && !e.image.isNull())
      undrawn.emplace_back(e.pass, i);
  }
  std::sort(undrawn.begin(), undrawn.end());
  // A quarter of the budget at once: a pan asks for tiles one by one.
  const qint64 room = MAX_CACHE_PIXELS - MAX_CACHE_PIXELS / 4;
  for (const auto &entry : undrawn)
  {
    if (myPixels + pixels <= room)
      break;
    Entry &e = myEntries[entry.second];
    myPixels -= qint64(e.image.width()) * e.image.height();
    e.image = QImage();
    e.state = Entry::IDLE;
  }
  return myPixels + pixels < MAX_CACHE_PIXELS;
}

void KxQMapTileCache::postAskDeferred(int delayMs)
{
  if (myIsAskPosted)
    return;
  myIsAskPosted = true;
  // A timer, so that the loop turns (input, repaints) between two slices.
  QTimer::singleShot(delayMs, this,
                     [this]
                     {
                       myIsAskPosted = false;
                       askDeferred();
                     });
}

void KxQMapTileCache::askDeferred()
{
  QElapsedTimer clock;
  clock.start();
  std::deque<Requests::Deferred> &deferred = myRequests->deferred;
  const QTransform transform(myKey.m11, myKey.m12, myKey.m21, myKey.m22, myKey.fx, myKey.fy);
  int room = MAX_QUEUED_JOBS - myShared->queued.load();
  while (!deferred.empty() && clock.elapsed() < DEFERRED_SLICE_MS && room > 0)
  {
    const Requests::Deferred d = deferred.front();
    deferred.pop_front();
    --ourJobsInFlight;
    const int at = indexOf(d.serial);
    if (at < 0)
      continue; // dropped by a full pass
    Entry &e = myEntries[size_t(at)];
    if (!e.isDeferred)
      continue;
    e.isDeferred = false;
    KxQMapTile *tile = d.tile.data();
    if (tile == nullptr)
      e.state = Entry::IDLE;
    else if (!makeRoom(0))
      e.state = Entry::UNCACHEABLE;
    else
    {
      // The tile may have changed since the pass: its picture is of now.
      e.revision = tile->revision();
      myRequests->jobs.push_back(makeJob(tile, e.revision, transform));
      --room;
    }
  }
  TilePictureWorkers::instance().post(myRequests->jobs);
  if (!deferred.empty())
    postAskDeferred(room > 0 ? 0 : QUEUE_FULL_WAIT_MS);
}

std::unique_ptr<TilePictureJob> KxQMapTileCache::makeJob(KxQMapTile *tile, quint64 revision,
                                                         const QTransform &transform)
{
  auto job = std::make_unique<TilePictureJob>();
  job->shared = myShared;
  job->generation = myGeneration;
  job->serial = tile->serial();
  job->revision = revision;
  job->sketch = tile->sketch();
  job->transform = transform;
  job->zoom = myKey.zoom;
  job->level = myKey.level;
  job->pen = myKeyPen;
  job->brush = myKeyBrush;
  job->hints = QPainter::RenderHints(myKey.hints);
  ++ourJobsInFlight;
  return job;
}

void KxQMapTileCache::customEvent(QEvent *event)
{
  if (event->type() != TILE_PICTURES_READY)
  {
    QObject::customEvent(event);
    return;
  }
  TilePictureWorkers::instance().collect();
  std::vector<Shared::Result> results;
  bool isAnyReady = false;
  {
    std::lock_guard<std::mutex> lock(myShared->mutex);
    results.swap(myShared->results);
    myShared->isPosted = false;
  }
  for (Shared::Result &r : results)
  {
    if (r.isStandIn)
    {
      takeStandIn(r);
      continue;
    }
    if (r.generation != myGeneration)
      continue;
    const int at = indexOf(r.serial);
    if (at < 0)
      continue;
    Entry *it = &myEntries[size_t(at)];
    if (it->state != Entry::PENDING)
      continue;
    if (it->revision != r.revision)
    {
      it->state = Entry::IDLE;
      continue;
    }
    const qint64 pixels = qint64(r.image.width()) * r.image.height();
    if (!r.isCacheable || !makeRoom(pixels))
    {
      // Too large, drawn without a picture from now on: what a stale
      // picture or a stand-in showed of it is drawn again.
      it->state = Entry::UNCACHEABLE;
      isAnyReady = isAnyReady || !r.isCacheable;
      continue;
    }
    it->state = Entry::READY;
    isAnyReady = true;
    it->image = std::move(r.image);
    it->origin = r.origin;
    myPixels += pixels;
    auto stale = myStale.find(r.serial);
    if (stale != myStale.end())
    {
      myStalePixels -= qint64(stale->image.width()) * stale->image.height();
      myStale.erase(stale);
    }
  }
  if (myStandInPixels > MAX_STAND_IN_TOTAL)
    trimStandIns();
  // The workers took some of the jobs queued: more are made for them.
  if (!myRequests->deferred.empty() && !mySettleTimer->isActive())
    postAskDeferred();
  // The last of the tiles the mosaic stood for may have had no picture.
  const bool isMosaicDone = myIsMosaicShown && !results.empty();
  if (myIsMoving && (isAnyReady || isMosaicDone) && pendingCount() == 0)
  {
    myIsMoving = false;
    myMosaic = Mosaic();
    if (myIsMosaicShown)
    {
      myIsMosaicShown = false;
      myAwaitedRect =
          myIsAwaitedEmpty ? myMosaicShownArea : myAwaitedRect.united(myMosaicShownArea);
      myIsAwaitedEmpty = false;
      myIsStaleDrawn = true;
      isAnyReady = true;
    }
  }
  if (myIsWaitingForLeftOut || (myIsStaleDrawn && isAnyReady))
  {
    myIsWaitingForLeftOut = false;
    myIsStaleDrawn = false;
    emit picturesArrived();
  }
}

void KxQMapTileCache::takeStandIn(Result &r)
{
  if (r.generation != myStandInGeneration)
    return;
  auto found = myStandIns.find(r.serial);
  if (found == myStandIns.end())
    return;
  StandIn &in = *found;
  if (in.isPending && in.pendingRevision == r.revision && in.pendingScale == r.scale)
  {
    in.isPending = false;
    in.isDropped.reset();
  }
  if (!r.isCacheable)
    return;
  ScaledPicture &near = in.near;
  ScaledPicture &floor = in.floor;
  // The near picture it replaces is kept as the floor when it is the
  // coarsest of the tile's current pictures.
  if (floor.isMade && floor.revision != r.revision)
  {
    myFloorPixels -= floor.pixels();
    floor = ScaledPicture();
  }
  if (near.isMade && near.revision == r.revision && near.scale < r.scale &&
      (!floor.isMade || near.scale < floor.scale) &&
      myFloorPixels - floor.pixels() + near.pixels() <= MAX_FLOOR_TOTAL)
  {
    const qint64 pixels = near.pixels();
    myFloorPixels += pixels - floor.pixels();
    myStandInPixels -= pixels;
    floor = std::move(near);
    near = ScaledPicture();
  }
  myStandInPixels -= near.pixels();
  near = ScaledPicture();
  near.isMade = true;
  near.revision = r.revision;
  near.scale = r.scale;
  near.image = std::move(r.image);
  near.origin = r.origin;
  near.made = r.made;
  myStandInPixels += near.pixels();
}

void KxQMapTileCache::trimStandIns()
{
  std::vector<std::pair<int, StandIn *>> unseen;
  for (StandIn &in : myStandIns)
    if (in.pass != myPass && in.near.isMade)
      unseen.emplace_back(in.near.scale, &in);
  std::sort(unseen.begin(), unseen.end(),
            [](const auto &a, const auto &b) { return a.first > b.first; });
  for (const auto &u : unseen)
  {
    if (myStandInPixels <= MAX_STAND_IN_TOTAL / 2)
      break;
    StandIn &in = *u.second;
    myStandInPixels -= in.near.pixels();
    if (!in.floor.isMade && myFloorPixels + in.near.pixels() <= MAX_FLOOR_TOTAL)
    {
      myFloorPixels += in.near.pixels();
      in.floor = std::move(in.near);
    }
    in.near = ScaledPicture();
  }
}

qint64 KxQMapTileCache::heldPixels() const
{
  return myPixels;
}
