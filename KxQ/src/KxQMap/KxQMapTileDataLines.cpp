#include "KxQMap/KxQMapTileDataLines.h"

#include "KxQMap/KxQMapLineBlocks.h"
#include "KxQMap/KxQMapLineCut.h"
#include "KxQMap/KxQMapTileCache.h"
#include "KxQMap/KxQMapView.h"

#include <QPainter>

KxQMapTileDataLines::KxQMapTileDataLines(const KxQDoubleRect &cellRect, int resolution, int layerId,
                                         const QString &name)
    : KxQMapTile(cellRect, resolution, layerId, name)
{
}

KxQMapTileDataLines::~KxQMapTileDataLines() = default;

void KxQMapTileDataLines::draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                               int level)
{
  KxQMapTileCache *cache = view != nullptr ? view->activeTileCache() : nullptr;
  if (cache != nullptr && cache->drawTile(this, view, painter, level))
    return;
  // Too large for a picture of its own: from the view's blocks, which the
  // strips painted after a scroll join as a fresh paint would.
  if (cache != nullptr && !myIsCleared &&
      !KxQMapTileCache::fitsPicture(myBoundingRect.toRect(), myResolution,
                                    painter->worldTransform()) &&
      view->lineBlocks()->draw(this, rect, painter))
    return;
  drawUncached(view, rect, painter, level);
}

void KxQMapTileDataLines::drawUncached(KxQMapView *, const KxQDoubleRect &, QPainter *painter, int)
{
  if (myIsCleared)
    return;
  if (myCut != nullptr)
    myCut->drawPieces(myNumbers, myColumn, myRow, myCutBounds, painter);
  else if (myPoints.size() >= 2)
    painter->drawLines(myPoints.constData(), myPoints.size() / 2);
}

KxQMapTileSketch KxQMapTileDataLines::sketch()
{
  KxQMapTileSketch s = KxQMapTile::sketch();
  s.kind = KxQMapTileSketch::LINES;
  s.lineCut = myCut;
  s.lineNumbers = myNumbers;
  s.column = myColumn;
  s.row = myRow;
  return s;
}

void KxQMapTileDataLines::setLines(const QPolygon &ends)
{
  myIsCleared = false;
  myCut.reset();
  myNumbers = QVector<int>();
  myPoints = ends;
  finishPoints();
}

void KxQMapTileDataLines::setCutLines(const std::shared_ptr<const KxQMapLineCut> &cut,
                                      const QVector<int> &numbers, int column, int row,
                                      const QRect &bounds)
{
  myIsCleared = false;
  myPoints = QPolygon();
  myCut = cut;
  myNumbers = numbers;
  myColumn = column;
  myRow = row;
  myCutBounds = bounds;
  finishPoints();
}

bool KxQMapTileDataLines::isSameCut(const KxQMapLineCut &cut, const QVector<int> &numbers,
                                    int column, int row) const
{
  if (myCut == nullptr || column != myColumn || row != myRow ||
      numbers.size() != myNumbers.size() || cut.cellRect(column, row) != myCellRect)
    return false;
  const QVector<QLine> &mine = myCut->lines();
  const QVector<QLine> &theirs = cut.lines();
  for (int i = 0; i < numbers.size(); ++i)
    if (mine.at(myNumbers.at(i)) != theirs.at(numbers.at(i)))
      return false;
  return true;
}

void KxQMapTileDataLines::adoptCut(const std::shared_ptr<const KxQMapLineCut> &cut,
                                   const QVector<int> &numbers)
{
  myCut = cut;
  myNumbers = numbers;
}

int KxQMapTileDataLines::pointCount()
{
  return myCut != nullptr ? 2 * myNumbers.size() : KxQMapTile::pointCount();
}

QPolygon KxQMapTileDataLines::points()
{
  return myCut != nullptr ? myCut->pieces(myNumbers, myColumn, myRow) : KxQMapTile::points();
}

void KxQMapTileDataLines::calcBoundingRect()
{
  if (myCut == nullptr)
  {
    KxQMapTile::calcBoundingRect();
    return;
  }
  ++myRevision;
  myBoundingRect = myCutBounds.isNull()
                       ? KxQDoubleRect()
                       : KxQDoubleRect::fromCorners(myCutBounds.left(), myCutBounds.top(),
                                                    myCutBounds.right(), myCutBounds.bottom());
}
