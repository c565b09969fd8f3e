#ifndef KXQARGINFOPARAMDESCHELPER_H
#define KXQARGINFOPARAMDESCHELPER_H

#include "KxQMap/KxQArgInfo.h"

class KxQHasParams;

/// Base of the descriptors whose lines describe one parameter by the keys
/// "Name", "Parent", "Type", "Priority", "Desc", "Value", "Min", "Max",
/// "Length", "Display" and "Label": a line becomes a parameter of an
/// object, and a parameter becomes such a line.
class KxQArgInfoParamDescHelper : public KxQArgInfo
{
public:
  KxQArgInfoParamDescHelper(KxQMapData *mapData, const char *keyword, const char *infoType);

  using KxQArgInfo::addArgBuilder;
  /// False: the concrete descriptor calls parseParamDesc.
  bool processParams() override;
  /// Adds the parameter the current line describes to paramObject.
  virtual bool parseParamDesc(KxQHasParams *paramObject, const QString &objectName);
  /// Appends the description line of param: 1 written, 0 or 2 not.
  virtual int addArgBuilder(Lines *lines, KxQHasParams *paramObject, const QString &parentName,
                            KxConfigArg *param);
  /// The priority value of the named key's text; ok false when unknown.
  virtual int getParamPriority(const QString &name, bool *ok);
  virtual int getParamType(const QString &name, bool *ok);
  /// The name of a parameter type or priority; empty when it has none.
  virtual QString typeName(int type);
  virtual QString priorityName(int priority);
};

#endif // KXQARGINFOPARAMDESCHELPER_H
