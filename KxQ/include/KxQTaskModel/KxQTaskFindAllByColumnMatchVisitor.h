#ifndef KXQTASKFINDALLBYCOLUMNMATCHVISITOR_H
#define KXQTASKFINDALLBYCOLUMNMATCHVISITOR_H

#include "KxQTaskModel/KxQTaskModelAbstractVisitor.h"

#include <QString>

/// Collects the rows whose text in a column equals a text.
class KxQTaskFindAllByColumnMatchVisitor : public KxQTaskModelAbstractVisitor
{
public:
  KxQTaskFindAllByColumnMatchVisitor(const QString &matchText, int column);

  bool isModelChanged() override;
  bool visitTask(const QModelIndex &index) override;
  QModelIndexList getMatches() const;

private:
  QString myMatchText;
  int myColumn;
  QModelIndexList myMatches;
};

#endif // KXQTASKFINDALLBYCOLUMNMATCHVISITOR_H
