#ifndef FWEMAPVIEW_H
#define FWEMAPVIEW_H

#include "KxQMap/KxQMapViewWidget.h"

#include <QList>
#include <QPointer>

class FWEEditMapWindow;
class FWEMapCoordItemDecorator;

/// The application's map view widget: a map view that also carries the
/// selection decorators of its map and tells when a goal was picked.
class FWEMapView : public KxQMapViewWidget
{
  Q_OBJECT

public:
  FWEMapView(KxQMap *map, KxQMapViewUserPrefs *prefs, QWidget *parent, const char *name,
             FWEEditMapWindow *mapWindow);
  ~FWEMapView() override;

  virtual FWEEditMapWindow *mapWindow();
  virtual void emitGoalPicked(const QString &goalName);
  /// Puts the decorator in the map's handle layer, hidden and not editable.
  virtual void addDecorator(FWEMapCoordItemDecorator *decorator);
  virtual QList<FWEMapCoordItemDecorator *> decorators();

signals:
  void goalPicked(QString goalName);

public slots:
  /// The screen column and row of a map point, from the map's bounds and
  /// the widget's size (the map's top edge is row 0).
  double FWEglobalToScreenX(double x, double y);
  double FWEglobalToScreenY(double x, double y);

protected:
  void mouseMoveEvent(QMouseEvent *event) override;

private:
  bool mapBounds(double *minX, double *minY, double *maxX, double *maxY);

  QPointer<FWEEditMapWindow> myMapWindow;
  QList<QPointer<FWEMapCoordItemDecorator>> myDecorators;
};

#endif // FWEMAPVIEW_H
