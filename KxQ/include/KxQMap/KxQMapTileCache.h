#ifndef KXQMAPTILECACHE_H
#define KXQMAPTILECACHE_H

#include "KxQCore/KxQDoubleRect.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QSet>
#include <QTransform>

class QTimer;

#include <atomic>
#include <memory>
#include <vector>

class KxQMapTile;
class KxQMapView;
namespace kxqtilejobs
{
class TilePictureJob;
}

/// A view's finished pictures of its scene's tiles, one per tile for the
/// current zoom, rotation, sub-pixel offset, level and pen. Pictures are
/// made on worker threads from a sketch of the tile; a tile without a
/// current picture is drawn directly meanwhile, so a frame never misses
/// anything. The exception is a large scene's tiles that the view has
/// never shown: once a pass has drawn a number of points directly (line
/// tiles: or some and run some milliseconds), it leaves those tiles to their
/// pictures, which announce themselves with picturesArrived, so that a
/// window with a large map appears at once. The jobs of the pictures a
/// long pass asks for late are made after it, a slice a loop turn. A
/// picture is drawn at whole-pixel shifts of where it was made, so panning
/// keeps it. When only the scale or the offset changes (a zoom or pan
/// step), the pictures of the last state are drawn scaled for the tiles
/// whose new pictures are still being made; failing those, as when a zoom
/// crosses a level, each tile's stand-in, a picture at a power of two
/// scale at or below the zoom that outlives the steps (or the coarsest one
/// the tile had). A zoom step from a settled view of hundreds of tiles
/// first puts that view's pictures together in one (the mosaic), which is
/// drawn scaled for every tile it holds whole till the tile's exact picture
/// comes, and asks for no stand-in for them; once the last of those is in,
/// the view draws all that the mosaic covered again, so that the settled
/// view is a fresh paint's. Stand-ins are made before other pictures, and a step's
/// exact pictures are asked for once the view has stayed put a moment, so
/// that a run of steps makes no picture it would not draw; a step's pass
/// that has drawn tiles directly a while leaves the rest to their
/// stand-ins. Lives on the GUI thread.
class KxQMapTileCache : public QObject
{
  Q_OBJECT

public:
  explicit KxQMapTileCache(QObject *parent = nullptr);
  /// Pictures still being made are dropped when they are done.
  ~KxQMapTileCache() override;

  /// Enabled by default; disabling drops every picture.
  void setEnabled(bool isEnabled);
  bool isEnabled() const { return myIsEnabled; }
  /// Between the two the view's tiles draw through the cache. A full pass
  /// drops at its end the pictures of the tiles it did not draw.
  void beginPass(bool isFull);
  void endPass();
  bool isActive() const { return myIsActive && myIsEnabled; }

  /// Draws the tile's picture if it is current for the painter's state
  /// and returns true; otherwise asks for the picture and returns false.
  bool drawTile(KxQMapTile *tile, KxQMapView *view, QPainter *painter, int level);
  /// Whether what is drawn within bounds (map) through the transform fits
  /// one picture; a tile that does not is drawn directly.
  static bool fitsPicture(const QRect &bounds, int resolution, const QTransform &transform);
  /// Between the two, pictures drawn one after another leave the
  /// painter's transform reset; it is set back before anything else is
  /// drawn through the cache, by unresetBlits and at endBlits.
  void beginBlits(QPainter *painter);
  void unresetBlits();
  void endBlits();
  /// A pass's next part, drawn under a clip of its own.
  void beginPart();

  /// Current pictures held.
  int readyCount() const;
  /// Pictures asked for and not yet back.
  int pendingCount() const;
  /// Tiles drawn from pictures so far.
  int blitCount() const { return myBlitCount; }
  /// Tiles drawn directly in passes so far.
  int directCount() const { return myDirectCount; }
  /// This cache's jobs of current pictures queued for the workers and not
  /// yet taken by one.
  int queuedJobCount() const;
  void clear();

  /// Pictures being made by all caches, including deleted ones.
  static int jobsInFlight();
  /// Jobs the picture workers hold for all caches: queued, being made, or
  /// made and not yet dropped.
  static int heldJobCount();
  /// The jobs of current pictures a cache keeps queued ahead of the
  /// workers at most; the rest are made as the workers take those.
  static int maxQueuedJobs();
  /// A test's hook: while held, the picture workers take no job (those
  /// being made are finished). GUI thread.
  static void setWorkersHeld(bool isHeld);
  /// Points a pass draws directly before it leaves tiles never shown to
  /// their pictures.
  static int firstShowingDirectPoints();
  /// The time a pass runs before the jobs of the pictures it asks for are
  /// made after it, a slice a loop turn (ms; 0: all of them).
  static int passRequestMs();
  /// A test's hook, as setSettleMs: the application keeps the defaults.
  static void setPassRequestMs(int msec);
  /// The time a zoom or pan step's view stays put before the exact
  /// pictures are asked for (ms).
  static int settleMs();
  static void setSettleMs(int msec);

  /// The map area of the tiles that passes left out or drew from stale
  /// pictures since it was last taken, where the view is to draw again as
  /// their pictures come; isWhole when the whole view is (the pictures were
  /// dropped meanwhile). Taking it empties it.
  KxQDoubleRect takeAwaitedRect(bool *isWhole);

signals:
  /// Pictures came for tiles a pass left out: the view draws again.
  void picturesArrived();

public:
  struct Shared;
  /// A picture made by a worker.
  struct Result;
  /// Pictures asked for in the current pass, handed to the workers at its end.
  struct Requests;

protected:
  void customEvent(QEvent *event) override;

private:
  /// What the pictures depend on besides the tile.
  struct Key
  {
    qreal m11 = 0, m12 = 0, m21 = 0, m22 = 0;
    /// The transform's sub-pixel offset.
    qreal fx = 0, fy = 0;
    double zoom = 0;
    int level = -1;
    QRgb penColor = 0;
    qreal penWidth = 0;
    int penStyle = 0;
    int penCap = 0;
    int penJoin = 0;
    bool penCosmetic = false;
    int brushStyle = 0;
    QRgb brushColor = 0;
    int hints = 0;
    bool isValid = false;
  };
  struct Entry
  {
    enum State
    {
      PENDING,
      READY,
      UNCACHEABLE,
      /// No picture and none being made: the one made was out of date.
      IDLE
    };
    State state = PENDING;
    quint64 serial = 0;
    quint64 revision = 0;
    QImage image;
    QPoint origin;
    /// The last pass that drew the tile.
    quint64 pass = 0;
    /// Recorded among the shown tiles.
    bool isShown = false;
    /// Pending, its job still to be made (askDeferred).
    bool isDeferred = false;
  };
  /// A picture made at some scale, drawn scaled.
  struct ScaledPicture
  {
    bool isMade = false;
    quint64 revision = 0;
    int scale = 0;
    QImage image;
    QPoint origin;
    QTransform made;
    qint64 pixels() const { return qint64(image.width()) * image.height(); }
  };
  /// A picture at a power of two scale at or below the zoom, kept across
  /// zoom steps and levels (while the ink stays), drawn scaled while the
  /// tile has neither a current nor a stale picture, as during a zoom.
  /// The coarsest one the tile had is kept besides as its floor, so that
  /// a zoom out finds a picture of every tile seen before.
  struct StandIn
  {
    ScaledPicture near;
    ScaledPicture floor;
    bool isPending = false;
    quint64 pendingRevision = 0;
    int pendingScale = 0;
    /// Of the pending one's job: set, the job is not made.
    std::shared_ptr<std::atomic<bool>> isDropped;
    /// The last pass that drew the tile.
    quint64 pass = 0;
  };
  /// A picture of an earlier scale, drawn scaled till the tile's current
  /// one is back.
  struct Stale
  {
    quint64 revision = 0;
    QImage image;
    QPoint origin;
    /// Map to the picture's pixels, as the picture was made.
    QTransform made;
  };
  /// The view's pictures of a settled state put together in one, drawn
  /// scaled during a zoom or pan step for the tiles it holds whole: one
  /// picture blended in place of thousands.
  struct Mosaic
  {
    QImage image;
    QPoint origin;
    QTransform made;
    /// Revisions of the tiles it holds whole, by serial.
    QHash<quint64, quint64> tiles;
    /// Its map area.
    KxQDoubleRect area;
    /// The pass and blit run it was last drawn in.
    quint64 drawnPass = 0;
    quint64 drawnRun = 0;
  };
  /// The painter state the key was last made from.
  struct LastState
  {
    const QPainter *painter = nullptr;
    QTransform transform;
    QPen pen;
    QBrush brush;
    int hints = 0;
    int level = -1;
    double zoom = 0;
    bool isUsable = false;
  };

  static bool makeKey(QPainter *painter, KxQMapView *view, int level, Key *key);
  bool isSameKey(const Key &key) const;
  /// Whether pictures made for the current key may be drawn scaled for key:
  /// the same ink and level, no rotation.
  bool isScalableTo(const Key &key) const;
  bool isSameInk(const Key &key) const;
  /// Keeps the current pictures as stale ones before the key changes.
  void keepStale();
  /// Puts the current pictures together as the mosaic before the key
  /// changes, when none is still being made; else the last one is kept.
  void keepMosaic();
  /// Draws the mosaic, once in a run of blits, for a tile it holds whole
  /// at its revision; false otherwise.
  bool drawMosaic(KxQMapTile *tile, quint64 revision, QPainter *painter);
  /// Drops the mosaic; the view draws again where it was shown.
  void dropMosaic();
  /// Keeps the current pictures as the floors of tiles that have none as
  /// coarse, before the key changes with the ink kept.
  void keepFloors();
  /// Draws the tile's stale picture, if it has one of its revision, else
  /// its stand-in.
  bool drawStale(KxQMapTile *tile, quint64 revision, QPainter *painter);
  /// Draws the tile's stand-in of its revision, if it has one and a
  /// painter is given, and asks for one at the scale of the current key
  /// when it is missing.
  bool drawStandIn(KxQMapTile *tile, quint64 revision, QPainter *painter);
  /// Draws a picture made for made, scaled to the painter's transform;
  /// isBanded as for a mosaic (see drawPictureScaled).
  bool drawScaled(const QImage &image, const QPoint &origin, const QTransform &made,
                  QPainter *painter, bool isBanded = false);
  /// The power of two scale of the tile's stand-in for the current key.
  int standInScale(KxQMapTile *tile) const;
  void takeStandIn(Result &result);
  /// Drops the near stand-ins of the tiles the last pass did not draw,
  /// the finest first, till the near ones fit.
  void trimStandIns();
  void clearStandIns();
  std::unique_ptr<kxqtilejobs::TilePictureJob> makeJob(KxQMapTile *tile, quint64 revision,
                                                       const QTransform &transform);
  /// Whether the painter can draw pictures, the key made anew only when
  /// its state changed.
  bool takeState(QPainter *painter, KxQMapView *view, int level);
  bool drawTileNow(KxQMapTile *tile, KxQMapView *view, QPainter *painter, int level);
  /// The painter's world transform, the one set back to while it is reset.
  const QTransform &worldOf(QPainter *painter) const;
  /// Resets the transform for a picture placed in pixels: true when it
  /// stays reset for the layer's next picture, false when the caller sets
  /// the kept one back.
  bool resetTransform(QPainter *painter, QTransform *kept);
  void reset();
  /// The tile's entry, made when missing; the passes draw the tiles in the
  /// same order, so the next entry is tried first.
  Entry &entryOf(quint64 serial, bool *isNew);
  /// The index of the tile's entry, -1 when it has none.
  int indexOf(quint64 serial) const;
  /// Asks for the tile's picture; late in a pass, the job is made after it.
  void request(Entry &entry, KxQMapTile *tile, quint64 revision);
  /// Whether pixels more fit the budget, once the pictures of the tiles
  /// the last pass did not draw have gone as needed (the longest undrawn
  /// first).
  bool makeRoom(qint64 pixels);
  /// Makes the jobs of the pictures asked for late, a slice at a time.
  void askDeferred();
  void postAskDeferred(int delayMs = 0);
  /// For a tile without a picture to draw: true when the pass leaves it to
  /// its picture, false when the tile is to be drawn directly.
  bool leaveOut(Entry &entry, KxQMapTile *tile);
  /// Adds the tile's area to the awaited one if isAwaited; returns it.
  bool noteAwaited(KxQMapTile *tile, KxQMapView *view, bool isAwaited);
  void markShown(quint64 serial);
  qint64 heldPixels() const;

  bool myIsEnabled = true;
  bool myIsActive = false;
  bool myIsFullPass = false;
  QPainter *myBlitPainter = nullptr;
  QTransform myBlitWorld;
  bool myIsBlitReset = false;
  Key myKey;
  LastState myLast;
  quint64 myPass = 0;
  int myPassDrawn = 0;
  quint64 myGeneration = 0;
  std::vector<Entry> myEntries;
  QHash<quint64, int> myIndex;
  size_t myCursor = 0;
  qint64 myPixels = 0;
  int myBlitCount = 0;
  int myDirectCount = 0;
  /// The tiles this cache has drawn, by serial: kept when the pictures go.
  QSet<quint64> myShownSerials;
  /// Points drawn directly in the current pass.
  qint64 myPassDirectPoints = 0;
  /// Stand-ins asked for in the current pass.
  int myStandInsAsked = 0;
  /// Since the current pass began.
  QElapsedTimer myPassClock;
  bool myIsAskPosted = false;
  /// Started by a zoom or pan step: the exact pictures are asked for when
  /// it fires, the view having stayed put.
  QTimer *mySettleTimer = nullptr;
  /// Since the settle timer was first started for the current run of steps.
  QElapsedTimer mySettleWait;
  /// A pass left tiles out whose pictures are still to come.
  bool myIsWaitingForLeftOut = false;
  std::shared_ptr<Shared> myShared;
  std::unique_ptr<Requests> myRequests;
  QHash<quint64, Stale> myStale;
  qint64 myStalePixels = 0;
  Mosaic myMosaic;
  /// The mosaic was drawn since the moving began, over this area.
  bool myIsMosaicShown = false;
  KxQDoubleRect myMosaicShownArea;
  /// The part of the key's pixels the last pass's device showed.
  QRect myShownPixels;
  /// Counts the runs of blits (beginBlits), each drawn over its own part.
  quint64 myBlitRun = 0;
  /// A pass drew stale pictures: the view draws again as current ones come.
  bool myIsStaleDrawn = false;
  /// See takeAwaitedRect.
  KxQDoubleRect myAwaitedRect;
  bool myIsAwaitedEmpty = true;
  bool myIsAwaitingWhole = false;
  QHash<quint64, StandIn> myStandIns;
  qint64 myStandInPixels = 0;
  qint64 myFloorPixels = 0;
  quint64 myStandInGeneration = 0;
  /// The key changed with the ink kept (a zoom or pan step) and not all
  /// its pictures are back: stand-ins are drawn and asked for.
  bool myIsMoving = false;
  /// The pen and brush of the key, as the pictures are drawn with them.
  QPen myKeyPen;
  QBrush myKeyBrush;
};

#endif // KXQMAPTILECACHE_H
