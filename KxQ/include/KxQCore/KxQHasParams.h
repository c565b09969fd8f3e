#ifndef KXQHASPARAMS_H
#define KXQHASPARAMS_H

#include <QtPlugin>

class KxConfigArg;
class KxQArgModel;

/// Interface of objects that carry a parameter model.
class KxQHasParams
{
public:
  virtual ~KxQHasParams() = default;
  virtual KxQArgModel *params() = 0;
  virtual bool isParamsValid() = 0;
  virtual void paramsChanged(bool isValid) = 0;
  virtual void validateParams(bool isValid) = 0;
  virtual bool addParam(KxConfigArg *arg) = 0;
};

Q_DECLARE_INTERFACE(KxQHasParams, "KxQHasParams")

#endif // KXQHASPARAMS_H
