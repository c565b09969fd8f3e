#ifndef KXQMAPTILECREATORHELPER_H
#define KXQMAPTILECREATORHELPER_H

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class KxQMap;
class KxQMapTile;

/// Builds the point tiles of a scene on the GUI thread (the build yields to
/// the event loop) and holds the tile lists until the scene takes them.
class KxQMapTileCreatorHelper : public QObject
{
  Q_OBJECT

public:
  typedef QMap<QString, QList<KxQMapTile *> *> TileListMap;

  explicit KxQMapTileCreatorHelper(KxQMap *map);
  /// Lists the scene did not take are deleted with their tiles.
  ~KxQMapTileCreatorHelper() override;

  /// Runs once; ends by sending the tiles-ready event to the scene.
  virtual void run();
  /// Hands the lists over to the caller.
  virtual TileListMap *takeTileLists();

  /// Deletes the helper once run() has returned (at once, later, when it
  /// is not running): a nested event loop inside run() must not delete it.
  void deleteWhenDone();
  bool isQuit() const { return myIsQuit; }
  bool isRunning() const { return myIsRunning; }
  void setCreateType(int createType) { myCreateType = createType; }

signals:
  void tilesCreated();

public slots:
  void handleQuit();

private:
  void runOnce();

  bool myIsQuit;
  bool myIsRunning;
  bool myIsDeleteWhenDone = false;
  QPointer<KxQMap> myMap;
  TileListMap myTileLists;
  bool myIsListsTaken;
  int myCreateType;
};

#endif // KXQMAPTILECREATORHELPER_H
