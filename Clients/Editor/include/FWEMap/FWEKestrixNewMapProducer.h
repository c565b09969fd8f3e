#ifndef FWEKESTRIXNEWMAPPRODUCER_H
#define FWEKESTRIXNEWMAPPRODUCER_H

#include "FWEMap/FWEKestrixMapFromFileProducer.h"

/// The producer of a new map: there is no file content to read yet.
class FWEKestrixNewMapProducer : public FWEKestrixMapFromFileProducer
{
  Q_OBJECT

public:
  FWEKestrixNewMapProducer(int robotId, const QString &mapFileName, bool isMapEditable,
                           QObject *parent = nullptr);
  ~FWEKestrixNewMapProducer() override;

  void startReaderThread() override;
};

#endif // FWEKESTRIXNEWMAPPRODUCER_H
