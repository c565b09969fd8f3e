#ifndef KXQMAPINFOARGDESC_H
#define KXQMAPINFOARGDESC_H

#include "KxQMap/KxQArgInfoParamDescHelper.h"

/// "ArgDesc" lines: one parameter of a declared map object type ("Parent"
/// names the type). Read into the type's subject prototype; written as one
/// line per parameter of a type.
class KxQMapInfoArgDesc : public KxQArgInfoParamDescHelper
{
public:
  KxQMapInfoArgDesc(KxQMapData *mapData, const char *keyword, const char *infoType);

  bool processParams() override;
  using KxQArgInfoParamDescHelper::addArgBuilder;
  /// The lines of every parameter of the type's prototype, in model order.
  virtual int addArgBuilder(Lines *lines, const QString &type);
};

#endif // KXQMAPINFOARGDESC_H
