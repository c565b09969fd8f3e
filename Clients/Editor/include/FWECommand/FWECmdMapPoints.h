#ifndef FWECMDMAPPOINTS_H
#define FWECMDMAPPOINTS_H

#include "FWECommand/FWECommand.h"
#include "KxQCore/KxQDoubleRect.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QPolygon>

class KxQMap;
class KxQMapTile;

/// Base of the commands on a map's scan points.
class FWECmdMapPoints : public FWECommand
{
public:
  ~FWECmdMapPoints() override;

protected:
  FWECmdMapPoints(KxQMap *map, const QString &text);
  KxQMap *myMap;
};

/// One stroke of the point eraser. While the map data still holds the
/// points they are only hidden in the tiles; once the map data changed its
/// points the command removes and re-adds them in the data itself.
class FWECmdMapPointsErase : public QObject, public FWECmdMapPoints
{
  Q_OBJECT

public:
  enum
  {
    ID = 3160500,
    FULL_ENTRY_COUNT = 20
  };
  /// Tiles are held guarded: a rebuild deletes them, and a deleted tile is
  /// skipped.
  typedef QList<QPair<QPointer<KxQMapTile>, QPolygon>> TileEntries;

  FWECmdMapPointsErase(KxQMap *map, const KxQDoubleRect &eraserRect);
  ~FWECmdMapPointsErase() override;

  virtual void addTilePoints(KxQMapTile *mapTile, const QPolygon &points);
  virtual void addPoints(const QPolygon &points, const char *scanType);
  virtual void setNotifyOnUndo(bool notify);
  virtual void setFinal(bool isFinal);

  int id() const override;
  bool mergeWith(const QUndoCommand *other) override;
  void execute() override;
  void unexecute() override;

  bool isTileMode() const { return myIsTileMode; }
  bool isFull() const { return myIsFull; }
  bool isFinal() const { return myIsFinal; }

public slots:
  virtual void handleMapDataPointsChanged(int changeType);
  void handleMapDataSaved(bool isSuccess);

private:
  bool myIsNotifyOnUndo;
  bool myIsFinal;
  bool myIsTileMode;
  bool myIsFull;
  bool myWasPointDataEdited;
  bool myIsSavedSinceExecute;
  KxQDoubleRect myEraserRect;
  QMap<QString, TileEntries> myTileRecord;
  QMap<QString, QPolygon> myPointRecord;
};

#endif // FWECMDMAPPOINTS_H
