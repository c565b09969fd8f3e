#include "KxQRobot/KxQQueueDataJob.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQQueueDataJobSegment.h"

#include "config/OxnQMStates.h"

#include <QStringList>
#include <QtDebug>

#include <memory>
#include <mutex>

namespace
{
const char *UNIT = "KxQ/src/KxQRobot/KxQQueueDataJob";

/// A job does not carry these values itself.
void unsupported(int line)
{
  KxQ::assertWarning("false", UNIT, line);
}

/// One stop of a job parsed from a command text.
struct ParsedStop
{
  QString goal;
  bool isPickup;
  int priority;
};
} // namespace

KxQQueueDataJob::KxQQueueDataJob(const QString &id, QObject *parent)
    : KxQQueueDataItemBase(id, parent), myJobType(-1), myJobState(-1)
{
}

KxQQueueDataJob::~KxQQueueDataJob()
{
  qDeleteAll(myJobSegmentList);
}

// ---------------------------------------------------------------------------
// Values taken from the segments
// ---------------------------------------------------------------------------

KxQQueueDataJobSegment *KxQQueueDataJob::currentJobSegment() const
{
  if (myJobSegmentList.isEmpty())
    return nullptr;
  for (KxQQueueDataJobSegment *segment : myJobSegmentList)
    if (segment != nullptr && segment->jobSegmentState() != OxnQMStates::QMC_JSS_Completed)
      return segment;
  return myJobSegmentList.last();
}

int KxQQueueDataJob::priority() const
{
  const KxQQueueDataJobSegment *first = jobSegmentAt(0);
  return first != nullptr ? first->priority() : 0;
}

int KxQQueueDataJob::jobSegmentState() const
{
  const KxQQueueDataJobSegment *current = currentJobSegment();
  return current != nullptr ? current->jobSegmentState() : -1;
}

QString KxQQueueDataJob::jobSegmentSubStateString() const
{
  const KxQQueueDataJobSegment *current = currentJobSegment();
  return current != nullptr ? current->jobSegmentSubStateString() : QString("");
}

QString KxQQueueDataJob::goalName() const
{
  const KxQQueueDataJobSegment *last =
      myJobSegmentList.isEmpty() ? nullptr : myJobSegmentList.last();
  return last != nullptr ? last->goalName() : QString("");
}

QString KxQQueueDataJob::robotName() const
{
  const KxQQueueDataJobSegment *current = currentJobSegment();
  return current != nullptr ? current->robotName() : QString("");
}

QDateTime KxQQueueDataJob::timeQueued() const
{
  const KxQQueueDataJobSegment *first = jobSegmentAt(0);
  return first != nullptr ? first->timeQueued() : QDateTime();
}

QDateTime KxQQueueDataJob::timeCompleted() const
{
  const KxQQueueDataJobSegment *current = currentJobSegment();
  return current != nullptr ? current->timeCompleted() : QDateTime();
}

int KxQQueueDataJob::failCount() const
{
  unsupported(__LINE__);
  return 0;
}

int KxQQueueDataJob::jobSegmentSubState() const
{
  const KxQQueueDataJobSegment *current = currentJobSegment();
  return current != nullptr ? current->jobSegmentSubState() : -1;
}

QString KxQQueueDataJob::linkedSegmentId() const
{
  unsupported(__LINE__);
  return QString("");
}

int KxQQueueDataJob::jobSegmentType() const
{
  unsupported(__LINE__);
  return -1;
}

int KxQQueueDataJob::failureReason() const
{
  const KxQQueueDataJobSegment *current = currentJobSegment();
  return current != nullptr ? current->failureReason() : -1;
}

QString KxQQueueDataJob::errString() const
{
  const KxQQueueDataJobSegment *current = currentJobSegment();
  return current != nullptr ? current->errString() : QString("");
}

int KxQQueueDataJob::jobType() const
{
  return myJobType;
}

QString KxQQueueDataJob::swappedJobId() const
{
  return QString("");
}

int KxQQueueDataJob::jobState() const
{
  return myJobState;
}

// ---------------------------------------------------------------------------
// Setters: a job keeps only its id, type and state
// ---------------------------------------------------------------------------

void KxQQueueDataJob::setId(const QString &id)
{
  if (id == myId)
    return;
  myId = id;
  emit idChanged();
}

void KxQQueueDataJob::setPriority(int)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setJobSegmentState(int)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setJobSegmentSubStateString(const QString &)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setGoalName(const QString &)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setRobotName(const QString &)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setTimeQueued(const QDateTime &)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setTimeCompleted(const QDateTime &)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setFailCount(int)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setJobSegmentSubState(int)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setLinkedSegmentId(const QString &)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setJobSegmentType(int)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setFailureReason(int)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setErrString(const QString &)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setJobType(int type)
{
  if (type == myJobType)
    return;
  myJobType = type;
  emit jobTypeChanged();
}

void KxQQueueDataJob::setSwappedJobId(const QString &)
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::setJobState(int state)
{
  if (state == myJobState)
    return;
  myJobState = state;
  emit jobStateChanged();
}

bool KxQQueueDataJob::isGoalModifiable() const
{
  return false;
}

void KxQQueueDataJob::setModifiedGoalName(const QString &)
{
  unsupported(__LINE__);
}

bool KxQQueueDataJob::isGoalNameModified() const
{
  return false;
}

bool KxQQueueDataJob::isPriorityModifiable() const
{
  return false;
}

void KxQQueueDataJob::setModifiedPriority(int)
{
  unsupported(__LINE__);
}

bool KxQQueueDataJob::isPriorityModified() const
{
  return false;
}

void KxQQueueDataJob::clearModified()
{
  unsupported(__LINE__);
}

void KxQQueueDataJob::clearFailure()
{
  unsupported(__LINE__);
}

bool KxQQueueDataJob::isCancellable() const
{
  for (const KxQQueueDataJobSegment *segment : myJobSegmentList)
    if (segment != nullptr && segment->isCancellable())
      return true;
  return false;
}

void KxQQueueDataJob::dump(const QString &caller) const
{
  qDebug() << QString("KxQQueueDataJob::%1").arg(caller) << "Job ID:" << myId;
}

// ---------------------------------------------------------------------------
// The segment list
// ---------------------------------------------------------------------------

QList<KxQQueueDataJobSegment *> KxQQueueDataJob::jobSegmentList() const
{
  return myJobSegmentList;
}

int KxQQueueDataJob::jobSegmentCount() const
{
  return myJobSegmentList.size();
}

KxQQueueDataJobSegment *KxQQueueDataJob::jobSegmentAt(int index) const
{
  return index >= 0 && index < myJobSegmentList.size() ? myJobSegmentList.at(index) : nullptr;
}

void KxQQueueDataJob::addJobSegment(KxQQueueDataJobSegment *jobSegment)
{
  if (!KXQ_ASSERT(jobSegment != NULL, UNIT))
    return;
  {
    std::lock_guard<QMutex> locker(myJobSegmentListMutex);
    if (myJobSegmentList.contains(jobSegment))
      return;
    myJobSegmentList.append(jobSegment);
  }
  emit jobSegmentListChanged();
}

void KxQQueueDataJob::moveJobSegment(KxQQueueDataJobSegment *jobSegment, int index)
{
  if (!KXQ_ASSERT(jobSegment != NULL, UNIT))
    return;
  {
    std::lock_guard<QMutex> locker(myJobSegmentListMutex);
    const int from = myJobSegmentList.indexOf(jobSegment);
    if (from < 0 || index < 0 || index >= myJobSegmentList.size() || from == index)
      return;
    myJobSegmentList.move(from, index);
  }
  emit jobSegmentListChanged();
}

void KxQQueueDataJob::removeJobSegment(KxQQueueDataJobSegment *jobSegment)
{
  if (!KXQ_ASSERT(jobSegment != NULL, UNIT))
    return;
  {
    std::lock_guard<QMutex> locker(myJobSegmentListMutex);
    if (!myJobSegmentList.removeOne(jobSegment))
      return;
  }
  emit jobSegmentListChanged();
}

void KxQQueueDataJob::deleteJobSegments()
{
  QList<KxQQueueDataJobSegment *> segments;
  {
    std::lock_guard<QMutex> locker(myJobSegmentListMutex);
    segments.swap(myJobSegmentList);
  }
  if (segments.isEmpty())
    return;
  qDeleteAll(segments);
  emit jobSegmentListChanged();
}

KxQQueueDataJobSegment *KxQQueueDataJob::findJobSegment(const QString &segmentId)
{
  std::lock_guard<QMutex> locker(myJobSegmentListMutex);
  for (KxQQueueDataJobSegment *segment : myJobSegmentList)
    if (segment != nullptr && segment->id().compare(segmentId, Qt::CaseInsensitive) == 0)
      return segment;
  return nullptr;
}

KxQQueueDataJobSegment *
KxQQueueDataJob::findJobSegmentByLinkedId(const QString &linkedSegmentId) const
{
  for (KxQQueueDataJobSegment *segment : myJobSegmentList)
    if (segment != nullptr && segment->linkedSegmentId() == linkedSegmentId)
      return segment;
  return nullptr;
}

bool KxQQueueDataJob::isJobSegmentBefore(KxQQueueDataJobSegment *left,
                                         KxQQueueDataJobSegment *right, bool isReverse)
{
  if (!KXQ_ASSERT_TEXT(left != nullptr, "jobSegmentLeft != NULL", UNIT) ||
      !KXQ_ASSERT_TEXT(right != nullptr, "jobSegmentRight != NULL", UNIT))
    return false;
  std::lock_guard<QMutex> locker(myJobSegmentListMutex);
  const int leftIndex = myJobSegmentList.indexOf(left);
  const int rightIndex = myJobSegmentList.indexOf(right);
  if (!KXQ_ASSERT_TEXT(leftIndex >= 0, "myJobSegmentList.contains(jobSegmentLeft) == true", UNIT) ||
      !KXQ_ASSERT_TEXT(rightIndex >= 0, "myJobSegmentList.contains(jobSegmentRight) == true", UNIT))
    return false;
  return isReverse ? rightIndex < leftIndex : leftIndex < rightIndex;
}

bool KxQQueueDataJob::isComplete() const
{
  auto hasGoal = [](const KxQQueueDataJobSegment *segment)
  { return segment != nullptr && !segment->goalName().isEmpty(); };
  const int count = myJobSegmentList.size();
  switch (myJobType)
  {
  case 1:
  case 2:
    return count == 1 && hasGoal(myJobSegmentList.at(0));
  case 3:
    return count == 2 && hasGoal(myJobSegmentList.at(0)) && hasGoal(myJobSegmentList.at(1));
  case 4:
  {
    if (count < 1)
      return false;
    for (const KxQQueueDataJobSegment *segment : myJobSegmentList)
      if (!hasGoal(segment))
        return false;
    const int firstType = myJobSegmentList.at(0)->jobSegmentType();
    return firstType == OxnQMStates::JST_Pickup || firstType == OxnQMStates::JST_LinkedPickup;
  }
  default:
    return true;
  }
}

QString KxQQueueDataJob::quoteIfSpaced(const QString &goalName)
{
  if (!goalName.contains(QChar(' ')))
    return goalName;
  return QChar('"') + goalName + QChar('"');
}

QString KxQQueueDataJob::commandText() const
{
  if (!isComplete())
    return QString();
  QStringList parts;
  const int count = myJobSegmentList.size();
  switch (myJobType)
  {
  case 1:
  case 2:
  {
    if (!KXQ_ASSERT_TEXT(count >= 1, "myJobSegmentList.count() >= 1", UNIT))
      return QString();
    const KxQQueueDataJobSegment *segment = myJobSegmentList.at(0);
    if (!KXQ_ASSERT_TEXT(segment != nullptr, "jobSegment1 != NULL", UNIT))
      return QString();
    parts << (myJobType == 1 ? QStringLiteral("queuePickup") : QStringLiteral("queueDropoff"))
          << quoteIfSpaced(segment->goalName()) << QString::number(segment->priority());
    break;
  }
  case 3:
  {
    if (!KXQ_ASSERT_TEXT(count >= 2, "myJobSegmentList.count() >= 2", UNIT))
      return QString();
    const KxQQueueDataJobSegment *first = myJobSegmentList.at(0);
    const KxQQueueDataJobSegment *second = myJobSegmentList.at(1);
    if (!KXQ_ASSERT_TEXT(first != nullptr, "jobSegment1 != NULL", UNIT) ||
        !KXQ_ASSERT_TEXT(second != nullptr, "jobSegment2 != NULL", UNIT))
      return QString();
    parts << QStringLiteral("queuePickupDropoff") << quoteIfSpaced(first->goalName())
          << quoteIfSpaced(second->goalName()) << QString::number(first->priority())
          << QString::number(second->priority());
    break;
  }
  case 4:
  {
    parts << QStringLiteral("queueMulti") << QString::number(count) << QStringLiteral("2");
    for (const KxQQueueDataJobSegment *segment : myJobSegmentList)
    {
      if (!KXQ_ASSERT_TEXT(segment != nullptr, "jobSegment != NULL", UNIT))
        return QString();
      const int type = segment->jobSegmentType();
      parts << quoteIfSpaced(segment->goalName())
            << (type == OxnQMStates::JST_Pickup || type == OxnQMStates::JST_LinkedPickup
                    ? QStringLiteral("pickup")
                    : QStringLiteral("dropoff"))
            << QString::number(segment->priority());
    }
    break;
  }
  default:
    return QString();
  }
  for (const KxQQueueDataJobSegment *segment : myJobSegmentList)
    if (segment == nullptr || segment->goalName().isEmpty())
      return QString();
  if (!myId.isEmpty())
    parts << myId;
  return parts.join(QChar(' '));
}

// ---------------------------------------------------------------------------
// A job from a queue command text
// ---------------------------------------------------------------------------

QString KxQQueueDataJob::parseGoalName(const QStringList &parts, int *index, QString *remainingText,
                                       bool *isOk)
{
  QString goal = parts.value(*index);
  const QChar quote('"');
  if (goal.startsWith(quote) && (goal.size() == 1 || !goal.endsWith(quote)))
  {
    // A quoted goal spans the parts up to the one that closes the quote.
    int last = *index + 1;
    while (last < parts.size() && !parts.at(last).endsWith(quote))
      ++last;
    if (last >= parts.size())
    {
      KxQ::assertWarning("false", UNIT, __LINE__);
      *isOk = false;
      return QString();
    }
    *index = last;
    const int open = remainingText->indexOf(quote);
    const int close = open >= 0 ? remainingText->indexOf(quote, open + 1) : -1;
    if (close < 0)
    {
      *isOk = false;
      return QString();
    }
    goal = remainingText->mid(open + 1, close - open - 1);
    *remainingText = remainingText->mid(close + 1).trimmed();
  }
  goal.remove(quote);
  return goal;
}

KxQQueueDataJob *KxQQueueDataJob::createJobFromCommand(const QString &command, int segmentState)
{
  // The longer name first: "queuePickupDropoff" also starts with
  // "queuePickup".
  static const char *const NAMES[] = {"queuePickupDropoff", "queuePickup", "queueDropoff",
                                      "queueMulti"};
  QString name;
  for (const char *candidate : NAMES)
  {
    if (command.startsWith(QLatin1String(candidate)))
    {
      name = QString::fromLatin1(candidate);
      break;
    }
  }
  if (name.isEmpty())
    return nullptr;
  QString remaining = command.mid(name.size()).trimmed();
  const QStringList parts = remaining.split(QChar(' '));
  bool isOk = true;
  int index = 0;
  QList<ParsedStop> stops;
  QString jobId;
  int jobType = -1;
  if (name == QLatin1String("queuePickup") || name == QLatin1String("queueDropoff"))
  {
    const QString goal = parseGoalName(parts, &index, &remaining, &isOk);
    const int priority = parts.value(index + 1).toInt();
    jobId = parts.value(index + 2);
    const bool isPickup = name == QLatin1String("queuePickup");
    stops.append({goal, isPickup, priority});
    jobType = isPickup ? 1 : 2;
  }
  else if (name == QLatin1String("queuePickupDropoff"))
  {
    const QString pickup = parseGoalName(parts, &index, &remaining, &isOk);
    ++index;
    const QString dropoff = isOk ? parseGoalName(parts, &index, &remaining, &isOk) : QString();
    stops.append({pickup, true, parts.value(index + 1).toInt()});
    stops.append({dropoff, false, parts.value(index + 2).toInt()});
    jobId = parts.value(index + 3);
    jobType = 3;
  }
  else
  {
    const int count = parts.value(0).toInt();
    if (!KXQ_ASSERT_TEXT(parts.value(1) == QLatin1String("2"), "args == 2", UNIT))
      return nullptr;
    index = 2;
    for (int k = 0; k < count && isOk; ++k)
    {
      // A group is a goal, its kind and its priority; a text with fewer
      // complete groups than its count gives no job.
      if (index + 2 >= parts.size())
      {
        isOk = false;
        break;
      }
      const QString goal = parseGoalName(parts, &index, &remaining, &isOk);
      if (!isOk || index + 2 >= parts.size())
      {
        isOk = false;
        break;
      }
      stops.append(
          {goal, parts.at(index + 1) == QLatin1String("pickup"), parts.at(index + 2).toInt()});
      index += 3;
    }
    jobId = parts.value(index);
    jobType = 4;
  }
  if (!isOk)
    return nullptr;

  std::unique_ptr<KxQQueueDataJob> job(new KxQQueueDataJob(jobId));
  for (int k = 0; k < stops.size(); ++k)
  {
    const ParsedStop &stop = stops.at(k);
    const QString id = (stop.isPickup ? QStringLiteral("PICKUP") : QStringLiteral("DROPOFF")) +
                       QString::number(k + 1);
    job->addJobSegment(new KxQQueueDataJobSegment(
        id, job.get(), stop.priority, segmentState, QString(""), stop.goal, QString(""),
        QDateTime(), QDateTime(), 0, -1, QString(""), -1, QString(""), -1,
        stop.isPickup ? OxnQMStates::JST_Pickup : OxnQMStates::JST_Dropoff));
  }
  job->setJobType(jobType);
  return job.release();
}
