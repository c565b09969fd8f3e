#ifndef FWESTATUSMAPITEM_H
#define FWESTATUSMAPITEM_H

#include "KxQCore/KxQCoordDataSubject.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class FWEStableLabel;
class QHBoxLayout;
class QLabel;

/// Base of the status-bar readouts of the active map window: follows the
/// active edit window, its map view and the view's selection, and shows a
/// row of captioned values in the user's units while the one selected
/// object is of the readout's kind.
class FWEStatusMapItem : public QWidget
{
  Q_OBJECT

public:
  explicit FWEStatusMapItem(QWidget *parent = nullptr);
  ~FWEStatusMapItem() override;

  virtual bool acceptsSubject(KxQCoordDataSubject *subject) = 0;
  virtual void updateTitle(KxQCoordDataSubject *subject);
  virtual void setMapView(QWidget *view);
  virtual void clearValues();
  virtual bool isPermanent();

  /// The bound map view (a KxQMapViewWidget), or null.
  QWidget *mapView() const { return myMapView.data(); }
  KxQCoordDataSubject *subject() const;
  QString titleText() const;
  /// The value text of a field (a point field gives "x y" as shown).
  QString valueText(int index) const;
  QString captionText(int index) const;

public slots:
  virtual void handleEditWindowActivated(QWidget *w);
  virtual void handleMapViewCreated();
  virtual void handleMapSelectionChanged();
  virtual void handleSubjectChanged() = 0;

protected:
  struct FieldInfo
  {
    QLabel *caption = nullptr;
    FWEStableLabel *value = nullptr;
  };
  struct PointInfo
  {
    QLabel *caption = nullptr;
    FWEStableLabel *xValue = nullptr;
    FWEStableLabel *yValue = nullptr;
  };

  void paintEvent(QPaintEvent *event) override;

  void setTitle(const QString &text);
  int addCoordField(const QString &caption);
  int addLengthField(const QString &caption, int spacing);
  int addAngleField(const QString &caption);
  int addPointField(const QString &caption);
  void setCoordValue(int index, double millimetres);
  void setLengthValue(int index, double millimetres);
  void setAngleValue(int index, double degrees);
  void setPointValue(int index, const QPoint &p);
  void setPermanent(bool isPermanent);
  /// The record of a simple field, or null after the assertion.
  FieldInfo *simpleField(int index);
  PointInfo *pointField(int index);

  QPointer<QWidget> myMapView;
  QPointer<KxQCoordDataSubject> mySubject;
  QHBoxLayout *myBoxLayout;
  QLabel *myTitleLabel;
  QString myDefaultTitle;
  QList<FieldInfo *> mySimpleLabels;
  QList<PointInfo *> myPointLabels;
  bool myIsPermanent;

private:
  int addSimpleField(const QString &caption, const QString &sample, int spacing);
};

#endif // FWESTATUSMAPITEM_H
