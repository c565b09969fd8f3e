#ifndef KXQKESTRIXMAPFROMFILEPRODUCER_H
#define KXQKESTRIXMAPFROMFILEPRODUCER_H

#include "KxQMap/KxQKestrixMapProducer.h"

class KxQKestrixMapFileReaderThread;

/// The producer of a map file on disk: binds the file (its name is the map
/// name) to a map data model and a robot, reads it on a reader thread and
/// turns it into map data on the GUI thread; saves go back to the file.
class KxQKestrixMapFromFileProducer : public KxQKestrixMapProducer
{
  Q_OBJECT

public:
  enum
  {
    SIGNAL_READ_DONE = 89761,
    SIGNAL_READ_FAILED = 89762
  };

  KxQKestrixMapFromFileProducer(int robotId, const QString &fileName, const QString &sourceName,
                                const QString &sourceFileName, bool isMapEditable,
                                QObject *parent = nullptr);
  /// Waits for a read under way.
  ~KxQKestrixMapFromFileProducer() override;

  void startProduction() override;
  void stopProduction() override;
  /// Attaches (or creates) the map data and starts the read.
  virtual void initProduction();
  void saveData() override;
  /// Reader thread: reads the file and posts the result.
  virtual void readData();
  virtual void startReaderThread();
  QString fileName() const;

protected:
  void customEvent(QEvent *event) override;

protected slots:
  virtual void handleMapIdChanged(QString mapName);

private:
  /// Applies a slice of the load read; at its end tells the map data.
  void applyReadSlice();

  int myRobotId;
  /// The read's warning, told with the load's result.
  QString myReadWarning;
  std::string myFileName;
  KxQKestrixMapFileReaderThread *myReaderThread;
};

#endif // KXQKESTRIXMAPFROMFILEPRODUCER_H
