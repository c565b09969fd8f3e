#ifndef KXQARGTREEVIEWROWHIDDENVISITOR_H
#define KXQARGTREEVIEWROWHIDDENVISITOR_H

#include "KxQArgModel/KxQArgModelAbstractVisitor.h"

#include <QPointer>

class KxQArgTreeView;

/// Registers a tree view as listener of each visited parameter whose row
/// it shows, and unregisters it where the row is hidden or collapsed away;
/// rows the view filters out keep their registration.
class KxQArgTreeViewRowHiddenVisitor : public KxQArgModelAbstractVisitor
{
public:
  explicit KxQArgTreeViewRowHiddenVisitor(KxQArgTreeView *view);

  bool isModelChanged() override { return false; }
  bool visitArgData(const QModelIndex &index) override;

private:
  QPointer<KxQArgTreeView> myArgTreeViewPtr;
};

#endif // KXQARGTREEVIEWROWHIDDENVISITOR_H
