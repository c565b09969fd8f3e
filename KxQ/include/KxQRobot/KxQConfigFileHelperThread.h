#ifndef KXQCONFIGFILEHELPERTHREAD_H
#define KXQCONFIGFILEHELPERTHREAD_H

#include "KxQCore/KxQThread.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

class KxQConfigData;

/// Reads or writes one configuration file at a time for a configuration
/// data, on a snapshot taken when the action is prepared. The result goes
/// back to the data as one posted event after all of the action's requests.
class KxQConfigFileHelperThread : public KxQThread
{
  Q_OBJECT

public:
  enum
  {
    ERROR_BUFFER_SIZE = 256
  };

  KxQConfigFileHelperThread(KxQConfigData *configData, int eventCode);
  /// Stops and joins the thread.
  ~KxQConfigFileHelperThread() override;

  /// GUI thread: takes the snapshot and the action's arguments. False when
  /// the previous action is still running.
  virtual bool prepare(const QString &fileName, const QStringList *sections, int firstPriority,
                       int lastPriority);
  virtual bool doFileAction();
  /// True when the thread is still busy after milliseconds.
  virtual bool waitWhileBusy(int milliseconds);

protected:
  void run() override;
  /// Writes a translated text into the error buffer.
  void setError(const QString &text);

  KxQConfigData *myConfigData;
  KxQConfigData *myCloneConfigData;
  int myEventCode;
  QByteArray myFileName;
  QList<QByteArray> mySections;
  /// Whether a section list was given (an empty one then reads nothing).
  bool myHasSectionList = false;
  int myFirstPriority;
  int myLastPriority;
  char myErrorBuffer[ERROR_BUFFER_SIZE];
  qint64 myStartClock;
  qint64 myEndClock;

private:
  QMutex myBusyMutex;
  QWaitCondition myIdle;
  bool myIsBusy;
};

#endif // KXQCONFIGFILEHELPERTHREAD_H
