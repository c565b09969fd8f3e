#ifndef KXQKESTRIXMAPFILEWRITERTHREAD_H
#define KXQKESTRIXMAPFILEWRITERTHREAD_H

#include "KxQCore/KxQThread.h"

#include <QMutex>

#include <atomic>

#include <string>

class KxQKestrixMapProducer;
class KxQMapData;

/// Writes a prepared map file for its producer and posts the result to the
/// map data.
class KxQKestrixMapFileWriterThread : public KxQThread
{
  Q_OBJECT

public:
  explicit KxQKestrixMapFileWriterThread(KxQKestrixMapProducer *producer);
  ~KxQKestrixMapFileWriterThread() override;

  /// GUI thread, before start (the producer has copied what is written
  /// from the map data): stores the write; the run puts the copy into the
  /// core map, then writes. False (nothing stored) without map data.
  virtual bool prepareWrite(const QString &fileName, const QString &sourceName,
                            const QString &sourceFileName, KxQMapData *mapData, bool startFlag,
                            bool keepMapId);

  /// Whether the run has told the map data its result: what is left of
  /// it is only the thread's end.
  bool hasReported() const { return myHasReported; }
  /// Writer thread, just before the result is posted.
  void markReported() { myHasReported = true; }

protected:
  void run() override;

protected slots:
  void handleMapDataDestroyed();

private:
  QMutex myMutex;
  KxQKestrixMapProducer *myProducer;
  std::string myFileName;
  std::string mySourceName;
  std::string mySourceFileName;
  /// Cleared under the mutex when the map data is destroyed.
  KxQMapData *myMapData;
  bool myStartFlag;
  bool myKeepMapId;
  bool myIsMapUpdated;
  std::atomic<bool> myHasReported{false};
};

#endif // KXQKESTRIXMAPFILEWRITERTHREAD_H
