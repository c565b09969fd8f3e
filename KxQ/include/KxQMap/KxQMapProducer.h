#ifndef KXQMAPPRODUCER_H
#define KXQMAPPRODUCER_H

#include "KxQCore/KxQDataProducer.h"

#include <QPointer>
#include <QStringList>

class KxQMapData;

/// The producer of one map's data: it fills the map data and saves it. The
/// map data calls the save operations by name.
class KxQMapProducer : public KxQDataProducer
{
  Q_OBJECT

public:
  explicit KxQMapProducer(QObject *parent = nullptr);
  ~KxQMapProducer() override;

  virtual void startProduction() = 0;
  /// The map data while it lives, else null.
  virtual KxQMapData *mapData();

public slots:
  virtual void setChecksumFileName(const QString &fileName) = 0;
  virtual QString checksumFileName() = 0;
  virtual void saveData() = 0;
  virtual void saveAs(const QString &fileName, const QString &sourceName,
                      const QString &sourceFileName, bool keepMapId) = 0;
  virtual void saveExtractAs(const QStringList &scanTypes, const QStringList &objectTypes,
                             const QString &fileName, const QString &sourceName,
                             const QString &sourceFileName, bool keepMapId) = 0;
  virtual void refreshMap();

signals:
  void saveSuccess();
  void saveFailure(QString extraInfo);

protected:
  QPointer<KxQMapData> myMapDataPtr;
};

#endif // KXQMAPPRODUCER_H
