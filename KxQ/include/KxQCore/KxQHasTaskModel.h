#ifndef KXQHASTASKMODEL_H
#define KXQHASTASKMODEL_H

#include <QtPlugin>

class KxQTaskModel;

/// Interface of objects that own a task model.
class KxQHasTaskModel
{
public:
  virtual ~KxQHasTaskModel() = default;
  virtual KxQTaskModel *taskModel() = 0;
};

Q_DECLARE_INTERFACE(KxQHasTaskModel, "KxQHasTaskModel")

#endif // KXQHASTASKMODEL_H
