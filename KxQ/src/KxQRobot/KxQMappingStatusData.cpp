#include "KxQRobot/KxQMappingStatusData.h"

#include <QMutex>

#include <mutex>

KxQMappingStatusData::KxQMappingStatusData(int robotId, QObject *producer)
    : KxQDataSubject(nullptr, "Mapping Data", nullptr), myRobotId(robotId), myIsMapping(false),
      myStartResult(NO_RESULT), myEndResult(NO_RESULT)
{
  setProducer(producer);
}

KxQMappingStatusData::~KxQMappingStatusData() = default;

int KxQMappingStatusData::robotId() const
{
  return myRobotId;
}

bool KxQMappingStatusData::isMapping()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myIsMapping;
}

QString KxQMappingStatusData::mapFileName()
{
  std::lock_guard<QMutex> locker(*mutex());
  return QString::fromUtf8(myMapFileName);
}

int KxQMappingStatusData::startResult()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myStartResult;
}

int KxQMappingStatusData::endResult()
{
  std::lock_guard<QMutex> locker(*mutex());
  return myEndResult;
}

template <typename T>
void KxQMappingStatusData::storeIfChanged(T *field, const T &value)
{
  {
    std::lock_guard<QMutex> locker(*mutex());
    if (*field == value)
      return;
    *field = value;
  }
  postSubjectChanged();
}

void KxQMappingStatusData::setMapping(bool isMapping)
{
  storeIfChanged(&myIsMapping, isMapping);
}

void KxQMappingStatusData::setStartResult(int result)
{
  storeIfChanged(&myStartResult, result);
}

void KxQMappingStatusData::setEndResult(int result)
{
  storeIfChanged(&myEndResult, result);
}

void KxQMappingStatusData::setMapFileName(const char *fileName)
{
  storeIfChanged(&myMapFileName, QByteArray(fileName != nullptr ? fileName : ""));
}

void KxQMappingStatusData::setMappingStatus(bool isMapping, const char *fileName, int startResult,
                                            int endResult)
{
  {
    std::lock_guard<QMutex> locker(*mutex());
    myIsMapping = isMapping;
    myMapFileName = QByteArray(fileName != nullptr ? fileName : "");
    myStartResult = startResult;
    myEndResult = endResult;
  }
  postSubjectChanged();
}
