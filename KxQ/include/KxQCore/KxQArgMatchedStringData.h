#ifndef KXQARGMATCHEDSTRINGDATA_H
#define KXQARGMATCHEDSTRINGDATA_H

#include <QPersistentModelIndex>
#include <QString>

/// One search hit in a parameter's row: where in which cell's display text
/// the searched text was found. Kept in the parameter's user data.
class KxQArgMatchedStringData
{
public:
  QPersistentModelIndex myIndex;
  QPersistentModelIndex myParent;
  int myRow = -1;
  int myColumn = -1;
  int myOffset = 0;
  int myLength = 0;
  /// Set on the hit a search window made current.
  bool myIsCurrent = false;
  /// Set when the search window moves by parameter rather than by hit.
  bool myIsWholeRow = false;
  QString myDescription;
  QString myDisplayName;
};

#endif // KXQARGMATCHEDSTRINGDATA_H
