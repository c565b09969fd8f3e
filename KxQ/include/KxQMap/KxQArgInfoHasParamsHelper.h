#ifndef KXQARGINFOHASPARAMSHELPER_H
#define KXQARGINFOHASPARAMSHELPER_H

#include <QString>

class KxArgumentBuilder;
class KxConfigArg;
class KxQHasParams;

/// Reads and writes the values of an object's parameters positionally, one
/// argument per parameter in the order of the object's parameter model.
class KxQArgInfoHasParamsHelper
{
public:
  virtual ~KxQArgInfoHasParamsHelper();

  /// Arguments from startIndex on go to the parameters in order; the first
  /// that does not fit stops the parse with false.
  virtual bool parseParams(KxQHasParams *paramObject, const QString &objectName,
                           KxArgumentBuilder *args, int startIndex);
  virtual bool paramsParsed(KxQHasParams *paramObject);
  virtual bool setArgFromBuilder(KxConfigArg *param, KxArgumentBuilder *args, int index);
  /// Appends the values up to and including lastParam (null: all).
  virtual bool addParamsToBuilder(KxQHasParams *paramObject, KxConfigArg *lastParam,
                                  KxArgumentBuilder *args);
  virtual bool addArgToBuilder(KxConfigArg *param, KxArgumentBuilder *args);
};

#endif // KXQARGINFOHASPARAMSHELPER_H
