#ifndef KXQMAPITEMVISITOR_H
#define KXQMAPITEMVISITOR_H

class KxQMapItem;
class KxQMapTile;

/// Visits the items of a scene (KxQMap::visitItems): coordinate items and
/// other items arrive at visit, tiles at visitTile.
class KxQMapItemVisitor
{
public:
  virtual ~KxQMapItemVisitor() = default;
  virtual void visit(KxQMapItem *) {}
  virtual void visitTile(KxQMapTile *) {}
};

#endif // KXQMAPITEMVISITOR_H
