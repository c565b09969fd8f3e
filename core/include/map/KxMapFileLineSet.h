#ifndef KXMAPFILELINESET_H
#define KXMAPFILELINESET_H

#include "map/KxMapFileLine.h"

#include <vector>

/// A set of map-file line groups, compared as text to find changes.
class KxMapFileLineSet : public std::vector<KxMapFileLineGroup>
{
public:
  KxMapFileLineSet() {}
  explicit KxMapFileLineSet(const std::vector<KxMapFileLineGroup> &groups)
      : std::vector<KxMapFileLineGroup>(groups)
  {
  }
  KxMapFileLineSet(const KxMapFileLineSet &other) = default;
  KxMapFileLineSet &operator=(const KxMapFileLineSet &other) = default;
  virtual ~KxMapFileLineSet() {}

  /// First group whose parent line number equals the line's number.
  iterator find(const KxMapFileLine &line);

  void log(const char *title) const;

  /// Appends the groups deleted from and added to origLines; both input
  /// sets are reordered.
  static bool calculateChanges(KxMapFileLineSet &origLines, KxMapFileLineSet &newLines,
                               KxMapFileLineSet *deletedLines, KxMapFileLineSet *addedLines,
                               bool isCheckChildren);
};

#endif
