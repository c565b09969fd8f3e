#ifndef FWEMAPINSERTDATA_H
#define FWEMAPINSERTDATA_H

#include "KxQCore/KxQCoordDataSubject.h"

#include <QMap>
#include <QPointer>
#include <QPointF>
#include <QTransform>

class KxQMap;
class KxQMapData;
class KxQMapItemUserPrefs;

/// The map object that holds an inserted map while it is placed over the
/// open map: the inserted map, its offset in whole millimetres and its
/// rotation. Its points are the inserted map's bounding corners carried by
/// the placement, so the insert moves, rotates and is decorated as one
/// rectangular object. It owns a preview scene of the inserted map, drawn
/// in blue.
class FWEMapInsertData : public KxQCoordDataSubject
{
  Q_OBJECT

public:
  FWEMapInsertData(bool tagRequired, bool isPreviewColors);
  /// Binds the inserted map at once and names the insert.
  FWEMapInsertData(KxQMapData *sourceMapData, const QString &tag, QObject *parent = nullptr);
  ~FWEMapInsertData() override;

  /// The inserted map, or null.
  KxQMapData *mapData() override;
  virtual KxQMap *insertMap();
  virtual QTransform insertMatrix();
  virtual int insertX();
  virtual int insertY();
  virtual double insertRotation();
  virtual bool isPreviewColors();
  /// Rotates about the centre of the inserted map's bounds.
  virtual void rotateBy(double delta);
  virtual void setInsertRotation(double angle);
  /// A whole placement at once (undo and redo); no rotationChanged.
  virtual void setInsertMatrix(const QTransform &matrix, double rotation);

  /// Binds the insert to a map or none and resets the placement; the flag
  /// is not used.
  void setMapData(KxQMapData *mapData, bool notify) override;
  void moveBy(double dx, double dy) override;
  void moveByUnlocked(double dx, double dy) override;
  KxQCoordDataSubject *clone(const char *newTag) override;
  void copyDataTo(KxQCoordDataSubject *target, const char *newTag) override;

  // Names the undo commands use.
  KxQMapData *sourceMapData() { return mapData(); }
  double rotation() { return insertRotation(); }
  QTransform placement() { return insertMatrix(); }
  QPointF position() { return QPointF(myInsertX, myInsertY); }
  void rotate(double angle) { rotateBy(angle); }
  void setRotation(double rotation) { setInsertRotation(rotation); }

  /// Centre of a rectangle as the insert counts it.
  static QPointF centerOf(const KxQDoubleRect &rect);

signals:
  void mapDataSet();
  void aboutToCreateMapItems();
  void mapItemsCreated();

public slots:
  virtual void handleImportDataInitialized();
  virtual void handleImportSubjectChanged();
  virtual void handleImportDataDestroyed();
  virtual void handleAboutToCreateImportMapItems();
  virtual void handleImportMapItemsCreated();

public:
  /// Maps the corners into the points and posts a change.
  virtual void updateCorners();

private:
  void resetMatrix();

  QPointer<KxQMap> myInsertMap;
  QPointer<KxQMapData> myInsertMapData;
  QMap<QString, KxQMapItemUserPrefs *> mySavedPrefs;
  QPointF myCorners[4];
  int myInsertX;
  int myInsertY;
  double myInsertRotation;
  QTransform myInsertMatrix;
  bool myIsPreviewColors;
};

#endif // FWEMAPINSERTDATA_H
