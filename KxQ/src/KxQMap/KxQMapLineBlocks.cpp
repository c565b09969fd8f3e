#include "KxQMap/KxQMapLineBlocks.h"

#include "KxQMap/KxQMapTile.h"

#include <QPaintDevice>

#include <algorithm>
#include <cmath>

namespace
{
/// Sub-cells of a tile's index a side.
const int LINE_INDEX_SIDE = 16;
/// Tiles whose index is kept (a view far in meets a few).
const int MAX_LINE_INDEXES = 4;
/// Pixels around a block within which a line may leave ink in it (the
/// pen, its caps, the painter's rounding).
const int BLOCK_REACH = 3;
/// Whole-pixel shifts closer than this keep the blocks.
const double BLOCK_OFFSET_TOLERANCE = 1e-4;
/// Paints without a block drawn after which the blocks go.
const int IDLE_PASSES_KEPT = 2;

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
  std::vector<quint32> stamps;
  quint32 stamp = 0;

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
    stamps.assign(size_t(pieces.size()), 0);
    stamp = 0;
  }

  /// The pieces that may cross the map rectangle, each once, into out.
  void collect(const QRectF &area, QVector<QLine> *out)
  {
    out->clear();
    if (pieces.isEmpty() || area.right() < bounds.left() - 1 || area.left() > bounds.right() + 1 ||
        area.bottom() < bounds.top() - 1 || area.top() > bounds.bottom() + 1)
      return;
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

KxQMapLineBlocks::KxQMapLineBlocks() = default;

KxQMapLineBlocks::~KxQMapLineBlocks() = default;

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
  *shift = QPoint();
  return true;
}

KxQMapLineBlocks::Index *KxQMapLineBlocks::indexOf(KxQMapTile *tile)
{
  const quint64 revision = tile->revision();
  auto it = std::find_if(myIndexes.begin(), myIndexes.end(),
                         [&](const std::unique_ptr<Index> &index)
                         { return index->serial == tile->serial(); });
  if (it == myIndexes.end())
  {
    if (myIndexes.size() >= size_t(MAX_LINE_INDEXES))
    {
      auto oldest =
          std::min_element(myIndexes.begin(), myIndexes.end(),
                           [](const std::unique_ptr<Index> &a, const std::unique_ptr<Index> &b)
                           { return a->used < b->used; });
      myIndexes.erase(oldest);
    }
    myIndexes.push_back(std::make_unique<Index>());
    it = myIndexes.end() - 1;
    (*it)->serial = tile->serial();
    (*it)->revision = revision;
    (*it)->build(tile->points());
  }
  else if ((*it)->revision != revision)
  {
    (*it)->revision = revision;
    (*it)->build(tile->points());
  }
  (*it)->used = myClock;
  return it->get();
}

QImage KxQMapLineBlocks::makeBlock(Index &index, int column, int row)
{
  const int b = BLOCK_PIXELS;
  const QRectF pixels(column * qreal(b) - BLOCK_REACH, row * qreal(b) - BLOCK_REACH,
                      b + 2 * BLOCK_REACH, b + 2 * BLOCK_REACH);
  QVector<QLine> near;
  index.collect(myKeyInverse.mapRect(pixels), &near);
  if (near.isEmpty())
    return QImage();
  QImage image(b, b, myKeyFormat);
  if (image.isNull())
    return image;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(myKeyHints);
  painter.setPen(myKeyPen);
  painter.setWorldTransform(myKeyTransform * QTransform::fromTranslate(-column * b, -row * b));
  painter.drawLines(near);
  painter.end();
  ++myMadeCount;
  return image;
}

bool KxQMapLineBlocks::draw(KxQMapTile *tile, const KxQDoubleRect &rect, QPainter *painter)
{
  QPoint shift;
  if (tile == nullptr || !takeKey(painter, &shift))
    return false;
  myIsUsedInPass = true;
  ++myClock;
  Index &index = *indexOf(tile);
  if (index.pieces.isEmpty())
    return true;
  const QTransform t = painter->worldTransform();
  const QPaintDevice *device = painter->device();
  const int reach = BLOCK_REACH;
  QRectF area = t.mapRect(toRectF(rect)) &
                t.mapRect(QRectF(index.bounds)).adjusted(-reach, -reach, reach, reach) &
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
  painter->setWorldTransform(QTransform());
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
    {
      Block &block = myBlocks[qMakePair(tile->serial(), blockKey(c, r))];
      if (!block.isMade || block.revision != index.revision)
      {
        if (block.isMade)
          myBytes -= costOf(block);
        block.image = makeBlock(index, c, r);
        block.revision = index.revision;
        block.isMade = true;
        myBytes += costOf(block);
      }
      block.used = myClock;
      if (!block.image.isNull())
        painter->drawImage(QPoint(c * b + shift.x(), r * b + shift.y()), block.image);
    }
  painter->setWorldTransform(t);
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
    if (it->used != myClock)
      ages.emplace_back(it->used, it.key());
  std::sort(ages.begin(), ages.end());
  for (const auto &age : ages)
  {
    if (myBytes <= budget)
      break;
    auto it = myBlocks.find(age.second);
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
  if (myIsUsedInPass)
    myIdlePasses = 0;
  else if (++myIdlePasses >= IDLE_PASSES_KEPT && (myHasKey || !myIndexes.empty()))
    clear();
  myIsUsedInPass = false;
}

void KxQMapLineBlocks::clear()
{
  myBlocks.clear();
  myBytes = 0;
  myIndexes.clear();
  myHasKey = false;
}
