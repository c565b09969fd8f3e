#ifndef KXQMAPLEGENDDIALOG_H
#define KXQMAPLEGENDDIALOG_H

#include <QDialog>

class KxQMapLegendBox;
class KxQMapView;
class QPushButton;

/// The non-modal window of the map legend: a legend box and an OK button.
class KxQMapLegendDialog : public QDialog
{
  Q_OBJECT

public:
  KxQMapLegendDialog(const QString& title, KxQMapView* mapView, QWidget* parent = nullptr,
                     const char* name = nullptr, bool isModal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQMapLegendDialog() override;

  KxQMapLegendBox* legendBox() const { return myLegendBox; }

public slots:
  virtual void setMapView(KxQMapView* mapView);

private:
  KxQMapLegendBox* myLegendBox;
  QPushButton* myOkButton;
};

#endif // KXQMAPLEGENDDIALOG_H
