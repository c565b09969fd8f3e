#ifndef FWEMAPINSERTDATA_H
#define FWEMAPINSERTDATA_H

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QTransform>

class KxQMapData;

/// The map object that holds an inserted map while it is placed over the
/// open map: its tag, its position and rotation, and the inserted map.
class FWEMapInsertData : public QObject
{
  Q_OBJECT

public:
  FWEMapInsertData(KxQMapData *sourceMapData, const QString &tag, QObject *parent = nullptr);
  ~FWEMapInsertData() override;

  QString tag() const { return myTag; }
  void setTag(const QString &tag) { myTag = tag; }
  KxQMapData *sourceMapData() const;
  double rotation() const { return myRotation; }
  QPointF position() const { return myPosition; }
  void setPosition(const QPointF &position);
  /// Translation to the whole-number position, then the rotation.
  QTransform placement() const { return myPlacement; }

  /// Adds the angle, reduced below 360, and places the content again.
  virtual void rotate(double angle);
  /// Rotates by the difference when the rotation differs.
  virtual void setRotation(double rotation);

signals:
  void rotationChanged(double rotation);

private:
  void updatePlacement();

  QPointer<KxQMapData> mySourceMapData;
  QString myTag;
  QPointF myPosition;
  double myRotation;
  QTransform myPlacement;
};

#endif // FWEMAPINSERTDATA_H
