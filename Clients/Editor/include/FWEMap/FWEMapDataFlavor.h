#ifndef FWEMAPDATAFLAVOR_H
#define FWEMAPDATAFLAVOR_H

#include <QObject>
#include <QPointer>
#include <QString>

class FWEEditMapWindow;
class FWEMapDataSaver;
class KxQMapData;

/// How a map window's document lies on disk: which file the map producer
/// reads, the Save As filters and the saver of the format. This one is the
/// plain map file.
class FWEMapDataFlavor : public QObject
{
  Q_OBJECT

public:
  explicit FWEMapDataFlavor(FWEEditMapWindow *mapWindow);
  ~FWEMapDataFlavor() override;

  /// Prepares a file for reading.
  virtual bool init(const QString &filePathName);
  /// The map file the map producer is to read.
  virtual QString filePathNameToOpen();
  virtual bool validateMapData(KxQMapData *mapData);
  virtual QString format();
  virtual QString fileFilter();
  /// A new saver over the same window; the caller owns it.
  virtual FWEMapDataSaver *createSaver();
  virtual void setWindowVisible(bool isVisible);
  /// The Save As filter list with formatName first.
  virtual QString saveAsFileFilter(const QString &formatName);

protected:
  QPointer<FWEEditMapWindow> myMapWindowPtr;
};

#endif // FWEMAPDATAFLAVOR_H
