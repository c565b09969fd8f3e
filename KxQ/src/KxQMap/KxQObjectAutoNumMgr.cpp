#include "KxQMap/KxQObjectAutoNumMgr.h"

#include "KxQCore/KxQCoordDataSubject.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQMap/KxQMapPrototypeMgr.h"

#include "base/KxLog.h"
#include "platform/KxAtomicFile.h"

#include <QtDebug>

#include <mutex>

namespace
{
const char *UNIT = "KxQMap/KxQObjectAutoNumMgr";
const int ADD_ATTEMPTS = 10;
const int WRITER_CB_PRIORITY = 2;

typedef std::lock_guard<QMutex> MgrGuard;
typedef std::unique_lock<KxQDataSubject> MapLock;

/// Hands each line to the temporary file of a save.
class AtomicFileSink : public KxFunctor1<const std::string &>
{
public:
  explicit AtomicFileSink(KxAtomicFile *file) : myFile(file) {}
  void invoke() override {}
  void invoke(const std::string &text) override { myFile->write(text); }

private:
  KxAtomicFile *myFile;
};
} // namespace

// The writer --------------------------------------------------------------

KxQObjectAutoNumMgr::WriterThread::WriterThread(const QString &outputFileName,
                                                KxQObjectAutoNumMgr *mgr)
    : myOutputFileName(outputFileName), mySucceededCBs("", KxLog::Verbose),
      myFailedCBs("", KxLog::Verbose), myInterruptedCBs("", KxLog::Verbose), myObjectAutoNumMgr(mgr)
{
  setThreadName("KxQObjectAutoNumMgr::WriterThread");
}

KxQObjectAutoNumMgr::WriterThread::~WriterThread()
{
  stopAndJoin("KxQObjectAutoNumMgr::WriterThread::~WriterThread");
}

void KxQObjectAutoNumMgr::WriterThread::addWriteSucceededCB(KxFunctor *functor, int priority)
{
  mySucceededCBs.add(functor, priority);
}

void KxQObjectAutoNumMgr::WriterThread::remWriteSucceededCB(KxFunctor *functor)
{
  mySucceededCBs.remove(functor);
}

void KxQObjectAutoNumMgr::WriterThread::addWriteFailedCB(KxFunctor *functor, int priority)
{
  myFailedCBs.add(functor, priority);
}

void KxQObjectAutoNumMgr::WriterThread::remWriteFailedCB(KxFunctor *functor)
{
  myFailedCBs.remove(functor);
}

void KxQObjectAutoNumMgr::WriterThread::addWriteInterruptedCB(KxFunctor *functor, int priority)
{
  myInterruptedCBs.add(functor, priority);
}

void KxQObjectAutoNumMgr::WriterThread::remWriteInterruptedCB(KxFunctor *functor)
{
  myInterruptedCBs.remove(functor);
}

bool KxQObjectAutoNumMgr::WriterThread::checkFile()
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(myOutputFileName),
                       "!KxQ::isStringEmpty(myOutputFileName)", UNIT))
    return false;
  if (!KXQ_ASSERT_TEXT(myObjectAutoNumMgr != NULL, "myObjectAutoNumMgr != NULL", UNIT))
    return false;
  // A trial save that is abandoned: it needs what the real one needs and
  // leaves the target as it is.
  KxAtomicFile file(myOutputFileName.toUtf8().toStdString());
  if (!file.open())
  {
    qDebug("KxQObjectAutoNumMgr::WriterThread::checkFile() Cannot open file '%s': %s",
           qPrintable(myOutputFileName), file.getErrorText().c_str());
    return false;
  }
  file.abort();
  return true;
}

void *KxQObjectAutoNumMgr::WriterThread::runThread(void *)
{
  threadStarted();
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(myOutputFileName),
                       "!KxQ::isStringEmpty(myOutputFileName)", UNIT))
  {
    myFailedCBs.invoke();
    threadFinished();
    return nullptr;
  }
  const QByteArray name = myOutputFileName.toUtf8();
  KxAtomicFile file(name.toStdString());
  if (!file.open())
  {
    KxLog::log(KxLog::Terse, "KxQObjectAutoNumMgr: Cannot open file '%s' for writing: %s",
               name.constData(), file.getErrorText().c_str());
    myFailedCBs.invoke();
    threadFinished();
    return nullptr;
  }
  AtomicFileSink sink(&file);
  if (!writeToFunctor(&sink, "\n"))
  {
    file.abort();
    myFailedCBs.invoke();
    threadFinished();
    return nullptr;
  }
  // The whole table is written even when a stop came meanwhile.
  if (!file.commit())
  {
    KxLog::log(KxLog::Terse, "KxQObjectAutoNumMgr: Cannot write file '%s': %s", name.constData(),
               file.getErrorText().c_str());
    myFailedCBs.invoke();
  }
  else if (getRunning())
    mySucceededCBs.invoke();
  else
    myInterruptedCBs.invoke();
  threadFinished();
  return nullptr;
}

bool KxQObjectAutoNumMgr::WriterThread::writeToFunctor(KxFunctor1<const std::string &> *functor,
                                                       const char *endOfLine)
{
  if (!KXQ_ASSERT_TEXT(myObjectAutoNumMgr != NULL, "myObjectAutoNumMgr != NULL", UNIT))
    return false;
  MgrGuard guard(myObjectAutoNumMgr->myMutex);
  for (const auto &entry : myObjectAutoNumMgr->myNumToObjectNameMap)
  {
    qDebug("KxQObjectAutoNumMgr::writeToFunctor() writing: %i, %s", entry.first,
           entry.second.c_str());
    // Names are kept whole, however long.
    functor->invoke(std::to_string(entry.first) + ", " + entry.second + endOfLine);
  }
  return true;
}

// The manager -------------------------------------------------------------

KxQObjectAutoNumMgr::KxQObjectAutoNumMgr(KxQMapData *mapData)
    : QObject(nullptr), myMutex(QMutex::Recursive), myMapData(mapData), myCurrentMax(0),
      myWriter(nullptr), myWriteSucceededFunctor(this, &KxQObjectAutoNumMgr::notifyWriteSucceeded),
      myWriteFailedFunctor(this, &KxQObjectAutoNumMgr::notifyWriteFailed),
      myWriteInterruptedFunctor(this, &KxQObjectAutoNumMgr::notifyWriteInterrupted),
      mySucceededCBs("", KxLog::Verbose), myFailedCBs("", KxLog::Verbose),
      myInterruptedCBs("", KxLog::Verbose)
{
}

KxQObjectAutoNumMgr::~KxQObjectAutoNumMgr()
{
  // The writer reads the tables and calls back here: it ends first.
  deleteWriter();
}

void KxQObjectAutoNumMgr::deleteWriter()
{
  WriterThread *writer = nullptr;
  {
    MgrGuard guard(myMutex);
    writer = myWriter;
    myWriter = nullptr;
  }
  // Joined without the mutex, which the writer holds while it writes.
  delete writer;
}

void KxQObjectAutoNumMgr::disconnectFromMapData()
{
  if (myMapData != nullptr)
    disconnect(myMapData, nullptr, this, nullptr);
}

bool KxQObjectAutoNumMgr::checkFile(const QString &outputFileName)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(outputFileName), "!KxQ::isStringEmpty(outputFileName)",
                       UNIT))
    return false;
  WriterThread writer(outputFileName, this);
  return writer.checkFile();
}

bool KxQObjectAutoNumMgr::startWriteFile(const QString &outputFileName)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(outputFileName), "!KxQ::isStringEmpty(outputFileName)",
                       UNIT))
    return false;
  qDebug("KxQObjectAutoNumMgr::startWriteFile() %s", qPrintable(outputFileName));
  WriterThread *previous = nullptr;
  {
    MgrGuard guard(myMutex);
    if (myWriter != nullptr && myWriter->isThreadStarted() && !myWriter->isThreadFinished() &&
        myWriter->getRunning())
    {
      qDebug("KxQObjectAutoNumMgr::startWriteFile() cannot write %s, writer already running on %s",
             qPrintable(outputFileName), qPrintable(myWriter->outputFileName()));
      return false;
    }
    previous = myWriter;
    myWriter = nullptr;
  }
  // A finished writer may still be leaving its thread: joined unlocked.
  delete previous;
  MgrGuard guard(myMutex);
  if (myWriter != nullptr)
  {
    qDebug("KxQObjectAutoNumMgr::startWriteFile() cannot write %s, writer already running on %s",
           qPrintable(outputFileName), qPrintable(myWriter->outputFileName()));
    return false;
  }
  myWriter = new WriterThread(outputFileName, this);
  myWriter->addWriteSucceededCB(&myWriteSucceededFunctor, WRITER_CB_PRIORITY);
  myWriter->addWriteFailedCB(&myWriteFailedFunctor, WRITER_CB_PRIORITY);
  myWriter->addWriteInterruptedCB(&myWriteInterruptedFunctor, WRITER_CB_PRIORITY);
  myWriter->runAsync();
  return true;
}

void KxQObjectAutoNumMgr::addWriteSucceededCB(KxFunctor *functor, int priority)
{
  mySucceededCBs.add(functor, priority);
}

void KxQObjectAutoNumMgr::remWriteSucceededCB(KxFunctor *functor)
{
  mySucceededCBs.remove(functor);
}

void KxQObjectAutoNumMgr::addWriteFailedCB(KxFunctor *functor, int priority)
{
  myFailedCBs.add(functor, priority);
}

void KxQObjectAutoNumMgr::remWriteFailedCB(KxFunctor *functor)
{
  myFailedCBs.remove(functor);
}

void KxQObjectAutoNumMgr::addWriteInterruptedCB(KxFunctor *functor, int priority)
{
  myInterruptedCBs.add(functor, priority);
}

void KxQObjectAutoNumMgr::remWriteInterruptedCB(KxFunctor *functor)
{
  myInterruptedCBs.remove(functor);
}

void KxQObjectAutoNumMgr::notifyWriteSucceeded()
{
  mySucceededCBs.invoke();
}

void KxQObjectAutoNumMgr::notifyWriteFailed()
{
  myFailedCBs.invoke();
}

void KxQObjectAutoNumMgr::notifyWriteInterrupted()
{
  myInterruptedCBs.invoke();
}

int KxQObjectAutoNumMgr::numberOf(int objectId)
{
  MgrGuard guard(myMutex);
  const auto it = myObjectIdToNumMap.find(objectId);
  return it != myObjectIdToNumMap.end() ? it->second : 0;
}

int KxQObjectAutoNumMgr::currentMax()
{
  MgrGuard guard(myMutex);
  return myCurrentMax;
}

std::list<int> KxQObjectAutoNumMgr::reuseList()
{
  MgrGuard guard(myMutex);
  return myReuseList;
}

std::map<int, std::string> KxQObjectAutoNumMgr::numberTable()
{
  MgrGuard guard(myMutex);
  return myNumToObjectNameMap;
}

int KxQObjectAutoNumMgr::takeNumber()
{
  if (!myReuseList.empty())
  {
    const int number = myReuseList.front();
    myReuseList.pop_front();
    return number;
  }
  return ++myCurrentMax;
}

bool KxQObjectAutoNumMgr::isNumberedType(const QString &type)
{
  KxQMapPrototypeMgr *mgr = myMapData->prototypeMgr();
  return mgr != nullptr && mgr->isAutoNum(type);
}

KxQCoordDataSubject *KxQObjectAutoNumMgr::findSubject(const QString &type, int objectId)
{
  return myMapData->findObject(objectId, type);
}

void KxQObjectAutoNumMgr::handleMapDataInit()
{
  if (!KXQ_ASSERT_TEXT(myMapData != NULL, "myMapData != NULL", UNIT))
    return;
  MapLock mapLock(*myMapData);
  MgrGuard guard(myMutex);
  myCurrentMax = 0;
  myReuseList.clear();
  myNumToObjectNameMap.clear();
  myObjectIdToNumMap.clear();

  bool hasNumberedType = false;
  KxQMapPrototypeMgr *protoMgr = myMapData->prototypeMgr();
  const QStringList types = protoMgr != nullptr ? protoMgr->registeredTypes() : QStringList();
  for (const QString &type : types)
  {
    if (type.isEmpty() || !protoMgr->isAutoNum(type))
      continue;
    hasNumberedType = true;
    for (int set = KxQMapData::ACTIVE_OBJECTS; set < KxQMapData::OBJECT_SET_COUNT; ++set)
    {
      for (KxQCoordDataSubject *obj : myMapData->objects(type, set))
      {
        if (!KXQ_ASSERT_TEXT(obj != NULL, "obj != NULL", UNIT))
          continue;
        const int number = obj->objectNumber();
        if (!KXQ_ASSERT_TEXT(number != 0, "obj->getAutoNum() != 0", UNIT))
          continue;
        if (!KXQ_ASSERT_TEXT(myNumToObjectNameMap.count(number) == 0,
                             "numIter == myNumToObjectNameMap.end()", UNIT))
          continue;
        if (!KXQ_ASSERT_TEXT(myObjectIdToNumMap.count(obj->objectId()) == 0,
                             "idIter == myObjectIdToNumMap.end()", UNIT))
          continue;
        myNumToObjectNameMap[number] = obj->tag().toUtf8().toStdString();
        myObjectIdToNumMap[obj->objectId()] = number;
        if (number > myCurrentMax)
          myCurrentMax = number;
      }
    }
  }
  for (int n = 1; n < myCurrentMax; ++n)
    if (myNumToObjectNameMap.count(n) == 0)
      myReuseList.push_back(n);

  if (!hasNumberedType)
    return;
  qDebug("KxQObjectAutoNumMgr::handleMapDataInit(), current max = %i, found %i IDs for reuse",
         myCurrentMax, static_cast<int>(myReuseList.size()));
  disconnectFromMapData();
  connect(myMapData, &KxQMapData::objectAdded, this, &KxQObjectAutoNumMgr::handleObjectAdded);
  connect(myMapData, &KxQMapData::objectRemoved, this, &KxQObjectAutoNumMgr::handleObjectRemoved);
  connect(myMapData, &KxQMapData::objectRenamed, this, &KxQObjectAutoNumMgr::handleObjectRenamed);
}

void KxQObjectAutoNumMgr::handleObjectAdded(const QString &type, int objectId)
{
  if (!KXQ_ASSERT_TEXT(!KxQ::isStringEmpty(type), "!KxQ::isStringEmpty(type)", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(myMapData != NULL, "myMapData != NULL", UNIT))
    return;
  MapLock mapLock(*myMapData);
  MgrGuard guard(myMutex);
  if (!isNumberedType(type))
    return;
  KxQCoordDataSubject *subject = findSubject(type, objectId);
  if (!KXQ_ASSERT_TEXT(subject != NULL, "subject != NULL", UNIT))
  {
    qDebug("KxQObjectAutoNumMgr::handleObjectAdded() cannot find %s id %i", qPrintable(type),
           objectId);
    return;
  }
  const auto idIt = myObjectIdToNumMap.find(objectId);
  if (idIt != myObjectIdToNumMap.end())
  {
    const int tableNum = idIt->second;
    const int objectNum = subject->objectNumber();
    if (objectNum == tableNum)
      return;
    qDebug("KxQObjectAutoNumMgr::handleObjectAdded() error in table for %s id %i, table num = "
           "%i, object num = %i",
           qPrintable(type), objectId, tableNum, objectNum);
    subject->setObjectNumber(0);
    myNumToObjectNameMap.erase(tableNum);
    myObjectIdToNumMap.erase(idIt);
  }
  bool isFound = false;
  for (int attempt = 0; attempt < ADD_ATTEMPTS && !isFound; ++attempt)
  {
    const int number = takeNumber();
    if (myNumToObjectNameMap.count(number) != 0)
    {
      qDebug("KxQObjectAutoNumMgr::handleObjectAdded() unexpected condition object id %i number "
             "%i already used",
             objectId, number);
      continue;
    }
    subject->setObjectNumber(number);
    myNumToObjectNameMap[number] = subject->tag().toUtf8().toStdString();
    myObjectIdToNumMap[objectId] = number;
    isFound = true;
  }
  if (!KXQ_ASSERT(isFound, UNIT))
    qDebug("KxQObjectAutoNumMgr::handleObjectAdded() cannot find a number to assign to %s id %i",
           qPrintable(type), objectId);
}

void KxQObjectAutoNumMgr::handleObjectRemoved(const QString &type, int objectId)
{
  if (!KXQ_ASSERT_TEXT(myMapData != NULL, "myMapData != NULL", UNIT))
    return;
  MapLock mapLock(*myMapData);
  MgrGuard guard(myMutex);
  if (!isNumberedType(type))
    return;
  const auto idIt = myObjectIdToNumMap.find(objectId);
  if (idIt == myObjectIdToNumMap.end())
  {
    qDebug("KxQObjectAutoNumMgr::handleObjectRemoved() error in myObjectIdToNumMap[%i]", objectId);
    return;
  }
  const int number = idIt->second;
  myObjectIdToNumMap.erase(idIt);
  if (myNumToObjectNameMap.erase(number) == 0)
  {
    qDebug("KxQObjectAutoNumMgr::handleObjectRemoved() error in myNumToObjectNameMap[%i] id = %i",
           number, objectId);
    return;
  }
  if (number == myCurrentMax)
    --myCurrentMax;
  else
    myReuseList.push_back(number);
}

void KxQObjectAutoNumMgr::handleObjectRenamed(const QString &type, int objectId)
{
  if (!KXQ_ASSERT_TEXT(myMapData != NULL, "myMapData != NULL", UNIT))
    return;
  MapLock mapLock(*myMapData);
  MgrGuard guard(myMutex);
  if (!isNumberedType(type))
    return;
  KxQCoordDataSubject *subject = findSubject(type, objectId);
  if (!KXQ_ASSERT_TEXT(subject != NULL, "subject != NULL", UNIT))
  {
    qDebug("KxQObjectAutoNumMgr::handleObjectRenamed() cannot find %s id %i", qPrintable(type),
           objectId);
    return;
  }
  const std::string tag = subject->tag().toUtf8().toStdString();
  const auto idIt = myObjectIdToNumMap.find(objectId);
  if (idIt == myObjectIdToNumMap.end())
  {
    qDebug("KxQObjectAutoNumMgr::handleObjectRenamed() error in myObjectIdToNumMap, cannot find id "
           "%i for %s",
           objectId, tag.c_str());
    return;
  }
  if (myNumToObjectNameMap.count(idIt->second) == 0)
    qDebug("KxQObjectAutoNumMgr::handleObjectRenamed() error in myNumToObjectNameMap, adding %i "
           "for %s",
           idIt->second, tag.c_str());
  myNumToObjectNameMap[idIt->second] = tag;
}
