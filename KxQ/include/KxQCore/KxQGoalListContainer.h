#ifndef KXQGOALLISTCONTAINER_H
#define KXQGOALLISTCONTAINER_H

#include <QList>
#include <QString>
#include <QtPlugin>

class KxQCoordDataSubject;
class KxQGoalData;
class QObject;

/// A collection of goals: the goals of a map or of a route.
class KxQGoalListContainer
{
public:
  virtual ~KxQGoalListContainer() = default;
  virtual bool connectInitialized(QObject *receiver, const char *initializedSlot,
                                  const char *destroyedSlot) = 0;
  virtual bool isInitialized() = 0;
  virtual int goalCount() = 0;
  virtual QList<KxQCoordDataSubject *> goals() = 0;
  virtual KxQGoalData *findGoal(const QString &name) = 0;
  /// True for a route, false for a map.
  virtual bool isRouteGoalList() = 0;
};

Q_DECLARE_INTERFACE(KxQGoalListContainer, "KxQGoalListContainer")

#endif // KXQGOALLISTCONTAINER_H
