#ifndef KXQROUTEDATA_H
#define KXQROUTEDATA_H

#include "KxQCore/KxQGoalListContainer.h"
#include "KxQTaskModel/KxQMacroTaskData.h"

/// A macro whose steps are goals with tasks between them; a robot patrols it.
class KxQRouteData : public KxQMacroTaskData, public KxQGoalListContainer
{
  Q_OBJECT
  Q_INTERFACES(KxQGoalListContainer)

public:
  KxQRouteData(const QString &name, QObject *owner, QObject *parent = nullptr,
               const char *objectName = nullptr);

  KxQTaskData *clone() override;
  /// Patrols the route: endlessly with repeat, else once.
  void execute(int robotId, bool repeat, const QString &args) override;
  /// Patrols from one of the route's goals: endlessly with repeat, else once.
  virtual void patrolFromGoal(int robotId, const QString &goalName, int goalIndex, bool repeat);

  bool connectInitialized(QObject *receiver, const char *initializedSlot,
                          const char *destroyedSlot) override;
  bool isInitialized() override;
  int goalCount() override;
  QList<KxQCoordDataSubject *> goals() override;
  KxQGoalData *findGoal(const QString &goalName) override;
  bool isRouteGoalList() override;
};

#endif // KXQROUTEDATA_H
