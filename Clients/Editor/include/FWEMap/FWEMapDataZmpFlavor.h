#ifndef FWEMAPDATAZMPFLAVOR_H
#define FWEMAPDATAZMPFLAVOR_H

#include "FWEMap/FWEMapDataFlavor.h"

/// The zipped map package: read by extracting every member into the
/// window's working directory, whose "Map.map" is the map that is read.
class FWEMapDataZmpFlavor : public FWEMapDataFlavor
{
  Q_OBJECT

public:
  explicit FWEMapDataZmpFlavor(FWEEditMapWindow *mapWindow);
  ~FWEMapDataZmpFlavor() override;

  static const char *const MASTER_MAP_NAME;

  bool init(const QString &filePathName) override;
  QString filePathNameToOpen() override;
  QString format() override;
  FWEMapDataSaver *createSaver() override;
};

#endif // FWEMAPDATAZMPFLAVOR_H
