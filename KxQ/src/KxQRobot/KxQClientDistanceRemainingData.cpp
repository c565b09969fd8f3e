#include "KxQRobot/KxQClientDistanceRemainingData.h"

#include "KxQCore/KxQGlobal.h"

#include <mutex>

namespace
{
const char *UNIT = "KxQRobot/KxQClientDistanceRemainingData";
}

KxQClientDistanceRemainingData::KxQClientDistanceRemainingData(int robotId, QObject *producer)
    : KxQDataSubject(nullptr, "Distance Remaining", nullptr), myMutex(QMutex::Recursive),
      myRobotId(robotId)
{
  KXQ_ASSERT(producer != NULL, UNIT);
  setProducer(producer);
}

KxQClientDistanceRemainingData::~KxQClientDistanceRemainingData() = default;

int KxQClientDistanceRemainingData::robotId() const
{
  return myRobotId;
}

QMutex *KxQClientDistanceRemainingData::mutex()
{
  return &myMutex;
}

int KxQClientDistanceRemainingData::indexOf(const QString &robotName, int listSize)
{
  if (myRobotNames.isEmpty())
    return listSize == 1 ? 0 : -1;
  const int index = myRobotNames.indexOf(robotName);
  return index >= 0 && index < listSize ? index : -1;
}

bool KxQClientDistanceRemainingData::getGoalText(QString *goalText, const QString &robotName)
{
  std::lock_guard<QMutex> locker(myMutex);
  const int index = indexOf(robotName, myGoalTexts.size());
  if (index < 0 || goalText == nullptr)
    return false;
  *goalText = myGoalTexts.at(index);
  return true;
}

bool KxQClientDistanceRemainingData::getDistance(int *distance, const QString &robotName)
{
  std::lock_guard<QMutex> locker(myMutex);
  const int index = indexOf(robotName, myDistances.size());
  if (index < 0 || distance == nullptr)
    return false;
  *distance = myDistances.at(index);
  return true;
}

void KxQClientDistanceRemainingData::markAndPost()
{
  if (!isInitialized())
    setInitialized(true);
  postSubjectChanged();
}

void KxQClientDistanceRemainingData::setDistance(const QString &goalText, int distance)
{
  {
    std::lock_guard<QMutex> locker(myMutex);
    myRobotNames.clear();
    // A robot's own report comes ten times a second: the one-entry lists
    // are filled in place, not made anew.
    if (myGoalTexts.size() == 1)
      myGoalTexts[0] = goalText;
    else
      myGoalTexts = QStringList{goalText};
    if (myDistances.size() == 1)
      myDistances[0] = distance;
    else
      myDistances = QList<int>{distance};
  }
  markAndPost();
}

void KxQClientDistanceRemainingData::setDistances(const QStringList &robotNames,
                                                  const QStringList &goalTexts,
                                                  const QList<int> &distances)
{
  {
    std::lock_guard<QMutex> locker(myMutex);
    myRobotNames = robotNames;
    myGoalTexts = goalTexts;
    myDistances = distances;
  }
  markAndPost();
}
