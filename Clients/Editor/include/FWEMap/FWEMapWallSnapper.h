#ifndef FWEMAPWALLSNAPPER_H
#define FWEMAPWALLSNAPPER_H

#include "KxQCore/KxQLineDataUtils.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>

class FWEEditMapWindow;
class FWEUndoStack;
class KxQLineData;
class KxQMapViewWidget;

/// Tidies walls as they are drawn and edited: a wall near scanned data
/// lines of its direction moves onto the line fitted through them ("Snap
/// %1"), and wall ends near the crossing of two walls meet there ("Join %1
/// and %2"). Distances are view pixels at the view's zoom.
class FWEMapWallSnapper : public QObject
{
  Q_OBJECT

public:
  explicit FWEMapWallSnapper(FWEEditMapWindow *window);
  ~FWEMapWallSnapper() override;

  /// Whether two lines run the same way: both near horizontal, both near
  /// vertical, or slopes whose ratio lies strictly within 0.8 and 1.2.
  static bool isCloseSlopes(KxQLineData *lineData1, KxQLineData *lineData2);

  virtual void snapWall(KxQLineData *wall);
  /// The indexed data lines close to the wall, shadowed ones left out;
  /// false when the wall cannot be searched for.
  virtual bool findCloseLines(KxQLineData *wall, QList<KxQLineData *> *closeLinesOut);
  virtual void snapToLines(KxQLineData *wall, const QList<KxQLineData *> &closeLines);
  virtual void joinWalls(KxQLineData *wall);
  virtual bool findCloseWalls(KxQLineData *wall, QList<KxQLineData *> *closeWallsOut);
  virtual void joinTwoWalls(KxQLineData *lineData1, KxQLineData *lineData2);

  bool isSelectHandlerConnected() const { return myIsSelectHandlerConnected; }
  bool isAddHandlerConnected() const { return myIsAddHandlerConnected; }
  bool hasIndex() const { return myLineMatrix != nullptr; }
  /// Data lines the index holds (alive or not).
  int indexedLineCount() const { return myIndexedLines.size(); }
  /// Cells of the index filled so far: a cell is filled when a search
  /// first needs it.
  int filledCellCount() const { return myFilledCells.size(); }

public slots:
  void connectToMap();
  void handleMapObjectAdded(const QString &type, int id);
  void handleMapObjectRemoved(const QString &type, int id);
  void handleMouseActionFinished();

protected slots:
  void handleMapDataInitialized();
  void handleMapDataDestroyed();
  void handleSelectModeChanged(bool isActive);
  void handleAddItemModeChanged(const QString &type, bool isActive);

private:
  /// Distance in map mm of a pixel distance at the view's zoom; <= 0 when
  /// the step must not run.
  double toMapDistance(int pixels);
  void clearIndex();
  void rebuildIndex();
  void indexLine(KxQLineData *line);
  /// Files the map's data lines in those of the cells not filled yet.
  void fillCells(const QList<std::pair<int, int>> &cells);
  static quint64 cellKey(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
  /// The indexed line, or null when it is gone from the map.
  KxQLineData *liveLine(KxQLineData *line);

  QPointer<FWEEditMapWindow> myMapWindowPtr;
  QPointer<KxQMapViewWidget> myMapViewPtr;
  QPointer<FWEUndoStack> myUndoStackPtr;
  int myCellSize;
  std::unique_ptr<KxQLineDataUtils::KxQLineDataCellFinder> myCellFinder;
  std::unique_ptr<KxQLineDataUtils::KxQLineDataMatrix> myLineMatrix;
  bool myIsSelectHandlerConnected;
  bool myIsAddHandlerConnected;
  int mySearchDistance;
  int myJoinDistance;
  int mySnapEndDistance;
  /// Every indexed line, guarded: an entry whose line went is never read.
  QHash<KxQLineData *, QPointer<KxQLineData>> myIndexedLines;
  /// A data line left the map: the index is rebuilt before its next use.
  bool myIsIndexStale;
  /// Cells whose lines are filed (cellKey): the index is filled where a
  /// search needs it, not for the whole map at load.
  QSet<quint64> myFilledCells;
};

#endif // FWEMAPWALLSNAPPER_H
