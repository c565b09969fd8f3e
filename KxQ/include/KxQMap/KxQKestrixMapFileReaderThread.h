#ifndef KXQKESTRIXMAPFILEREADERTHREAD_H
#define KXQKESTRIXMAPFILEREADERTHREAD_H

#include "KxQCore/KxQThread.h"

class KxQKestrixMapFromFileProducer;

/// Reads the producer's map file into its core map object.
class KxQKestrixMapFileReaderThread : public KxQThread
{
  Q_OBJECT

public:
  explicit KxQKestrixMapFileReaderThread(KxQKestrixMapFromFileProducer *producer);

protected:
  void run() override;

private:
  KxQKestrixMapFromFileProducer *myProducer;
};

#endif // KXQKESTRIXMAPFILEREADERTHREAD_H
