#ifndef KXQCAIRNINFO_H
#define KXQCAIRNINFO_H

#include "KxQMap/KxQArgInfo.h"

#include <QTransform>

#include <vector>

class KxQCoordDataSubject;

/// Descriptor of one kind of "CairnInfo:" line: data of a single map
/// object, named by its tag, that the object line cannot hold. Every line
/// is positional. process: 1 done, 2 failed.
class KxQCairnInfo : public KxQArgInfo
{
public:
  KxQCairnInfo(KxQMapData *mapData, const char *keyword, const char *infoType);

  int process(KxArgumentBuilder *args) override = 0;
  /// Not used: the lines are positional.
  bool processParams() override;
  /// Copies a line with its coordinates mapped through transform; here a
  /// plain copy. 1 done, 2 failed (argsOut untouched).
  virtual int copyArgs(const QTransform &transform, KxArgumentBuilder *argsIn,
                       KxArgumentBuilder *argsOut);
  using KxQArgInfo::addArgBuilder;
  /// Appends the object's line: 1 written, 0 nothing to write, 2 failed.
  virtual int addArgBuilder(Lines *lines, KxQCoordDataSubject *mapObject) = 0;

protected:
  /// The tag of argument 1, unquoted; empty when missing.
  static QString argTag(KxArgumentBuilder *args);
  /// The object of a tag in object sets 0 to 2, the first hit.
  KxQCoordDataSubject *findObjectByTag(const QString &tag, const QString &type = QString());
  /// Finds the object of a line's tag, logging the failures; null when none.
  KxQCoordDataSubject *lineObject(KxArgumentBuilder *args, int minArgs, const char *argsText);
  /// Common checks of addArgBuilder; false when nothing may be written.
  bool canWrite(Lines *lines, KxQCoordDataSubject *mapObject);
  /// A new line with the keyword and the object's tag.
  KxArgumentBuilder *startLine(KxQCoordDataSubject *mapObject);
  /// Integer arguments first .. first+count-1; false when one is missing
  /// or not an integer.
  /// The count at countIndex, then count groups of width integers.
  static bool readPointInts(KxArgumentBuilder *args, size_t countIndex, size_t width,
                            std::vector<int> *out);
  /// The checks every copy starts with: DONE when copied unchanged, ERROR
  /// when refused, NOTHING_DONE when the coordinates are to be mapped.
  static int startCopy(const QTransform &transform, KxArgumentBuilder *argsIn,
                       KxArgumentBuilder *argsOut);
  static bool readInts(KxArgumentBuilder *args, size_t first, size_t count, std::vector<int> *out);
};

#endif // KXQCAIRNINFO_H
