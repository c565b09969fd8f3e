#ifndef KXQOBJECTAUTONUMMGR_H
#define KXQOBJECTAUTONUMMGR_H

#include "base/KxASyncTask.h"
#include "base/KxCallbackList.h"
#include "base/KxFunctor.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <list>
#include <map>
#include <string>

class KxQMapData;

/// Gives the objects of numbered types (the prototype manager's isAutoNum)
/// a number of their own, unique within the map and starting at 1: rebuilt
/// from the objects when the map is loaded, then following additions,
/// removals and renames. Writes "number, name" lines to a file on a worker.
/// Lock order: the map's lock, then this manager's.
class KxQObjectAutoNumMgr : public QObject
{
  Q_OBJECT

public:
  /// Writes the number table on its own thread, through a temporary file
  /// renamed over the target.
  class WriterThread : public KxASyncTask
  {
  public:
    WriterThread(const QString &outputFileName, KxQObjectAutoNumMgr *mgr);
    /// Stops and joins a running write.
    ~WriterThread() override;

    virtual void addWriteSucceededCB(KxFunctor *functor, int priority);
    virtual void remWriteSucceededCB(KxFunctor *functor);
    virtual void addWriteFailedCB(KxFunctor *functor, int priority);
    virtual void remWriteFailedCB(KxFunctor *functor);
    virtual void addWriteInterruptedCB(KxFunctor *functor, int priority);
    virtual void remWriteInterruptedCB(KxFunctor *functor);
    void *runThread(void *arg) override;

    /// Whether the file could be written: a temporary file is made beside
    /// it and removed; an existing file is left as it is.
    bool checkFile();
    /// Hands the lines to functor in ascending number order, each whole.
    /// false without a manager.
    bool writeToFunctor(KxFunctor1<const std::string &> *functor, const char *endOfLine);
    QString outputFileName() const { return myOutputFileName; }

  private:
    QString myOutputFileName;
    KxCallbackList mySucceededCBs;
    KxCallbackList myFailedCBs;
    KxCallbackList myInterruptedCBs;
    KxQObjectAutoNumMgr *myObjectAutoNumMgr;
  };

  explicit KxQObjectAutoNumMgr(KxQMapData *mapData);
  /// A running writer is stopped and joined first.
  ~KxQObjectAutoNumMgr() override;

  virtual void disconnectFromMapData();
  virtual bool checkFile(const QString &outputFileName);
  virtual bool startWriteFile(const QString &outputFileName);
  virtual void addWriteSucceededCB(KxFunctor *functor, int priority);
  virtual void remWriteSucceededCB(KxFunctor *functor);
  virtual void addWriteFailedCB(KxFunctor *functor, int priority);
  virtual void remWriteFailedCB(KxFunctor *functor);
  virtual void addWriteInterruptedCB(KxFunctor *functor, int priority);
  virtual void remWriteInterruptedCB(KxFunctor *functor);
  /// Called on the writer's thread.
  virtual void notifyWriteSucceeded();
  virtual void notifyWriteFailed();
  virtual void notifyWriteInterrupted();

  /// The number of an object id; 0 when it has none.
  int numberOf(int objectId);
  int currentMax();
  /// The numbers free below the maximum, in the order they are handed out.
  std::list<int> reuseList();
  /// The written lines' content: number to name.
  std::map<int, std::string> numberTable();

public slots:
  void handleMapDataInit();
  void handleObjectAdded(const QString &type, int objectId);
  void handleObjectRemoved(const QString &type, int objectId);
  void handleObjectRenamed(const QString &type, int objectId);

private:
  int takeNumber();
  bool isNumberedType(const QString &type);
  class KxQCoordDataSubject *findSubject(const QString &type, int objectId);
  /// Lets a running writer finish and deletes it.
  void deleteWriter();

  QMutex myMutex;
  KxQMapData *myMapData;
  int myCurrentMax;
  std::list<int> myReuseList;
  std::map<int, std::string> myNumToObjectNameMap;
  std::map<int, int> myObjectIdToNumMap;
  WriterThread *myWriter;
  KxFunctorC<KxQObjectAutoNumMgr> myWriteSucceededFunctor;
  KxFunctorC<KxQObjectAutoNumMgr> myWriteFailedFunctor;
  KxFunctorC<KxQObjectAutoNumMgr> myWriteInterruptedFunctor;
  KxCallbackList mySucceededCBs;
  KxCallbackList myFailedCBs;
  KxCallbackList myInterruptedCBs;
};

#endif // KXQOBJECTAUTONUMMGR_H
