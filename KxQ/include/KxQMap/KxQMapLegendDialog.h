#ifndef KXQMAPLEGENDDIALOG_H
#define KXQMAPLEGENDDIALOG_H

#include <QDialog>
#include <QPointer>

class KxQMapLegendBox;
class KxQMapView;
class QLabel;
class QPushButton;

/// The non-modal window of the map legend: a legend box and an OK button.
class KxQMapLegendDialog : public QDialog
{
  Q_OBJECT

public:
  KxQMapLegendDialog(const QString &title, KxQMapView *mapView, QWidget *parent = nullptr,
                     const char *name = nullptr, bool isModal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQMapLegendDialog() override;

  KxQMapLegendBox *legendBox() const { return myLegendBox; }

  /// The view followed; null when none or gone.
  KxQMapView *mapView();

public slots:
  /// Follows the activated window when it is a map view widget and gives
  /// the OK button the focus.
  virtual void handleWindowActivated(QWidget *widget);
  virtual void handleMapDataSet();
  virtual void handleMapDataInitialized();
  virtual void setMapView(KxQMapView *mapView);

private:
  KxQMapView *myMapView;
  QPointer<QObject> myMapViewPtr;
  QLabel *myCaptionLabel;
  KxQMapLegendBox *myLegendBox;
  QPushButton *myOkButton;
};

#endif // KXQMAPLEGENDDIALOG_H
