#ifndef KXQHASREFERENCINGTASKS_H
#define KXQHASREFERENCINGTASKS_H

#include <QList>
#include <QtPlugin>

class KxQTaskData;

/// Interface of objects that tasks elsewhere refer to.
class KxQHasReferencingTasks
{
public:
  virtual ~KxQHasReferencingTasks() = default;
  virtual QList<KxQTaskData *> referencingTasks() = 0;
};

Q_DECLARE_INTERFACE(KxQHasReferencingTasks, "KxQHasReferencingTasks")

#endif // KXQHASREFERENCINGTASKS_H
