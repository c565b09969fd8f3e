#ifndef KXQTOOLBARMAPPAN_H
#define KXQTOOLBARMAPPAN_H

#include "KxQGui/KxQPaletteToolBar.h"
#include "KxQMap/KxQHasMapView.h"

#include <QPointer>

class KxQActionsMap;
class KxQMapViewKeyPanHandler;
class KxQTriangleButtonBox;

/// The floating "Pan Map" palette: four triangle buttons pan a map view,
/// repeating while held; the arrow keys pan it while the palette has the
/// focus. The buttons are off while the view keeps a robot centred.
class KxQToolBarMapPan : public KxQPaletteToolBar, public KxQHasMapView
{
  Q_OBJECT

public:
  KxQToolBarMapPan(KxQActionsMap *mapActions, const QString &name, QMainWindow *mainWindow,
                   QWidget *parent);
  ~KxQToolBarMapPan() override;

  KxQMapView *mapView() override;
  QWidget *keyFocusWidget() override;
  virtual void setMapView(KxQMapView *view);

  KxQTriangleButtonBox *buttonBox() const { return myButtonBox; }
  KxQMapViewKeyPanHandler *keyPanHandler() const;

public slots:
  virtual void handleWindowActivated(QWidget *w);
  virtual void handlePanUp();
  virtual void handlePanDown();
  virtual void handlePanLeft();
  virtual void handlePanRight();
  virtual void handleTrackingRobotChanged();

protected slots:
  virtual void handlePanDirectionKeyPressed(int direction);
  virtual void handlePanDirectionKeyReleased(int direction);

protected:
  virtual void connectToView();
  void pan(int direction);
  void setButtonsEnabled(bool isEnabled);
  /// The button of a pan direction (0 right, 1 up, 2 left, 3 down).
  QWidget *buttonOfDirection(int direction) const;

  QPointer<QWidget> myMapView;
  KxQTriangleButtonBox *myButtonBox;
  QPointer<KxQMapViewKeyPanHandler> myKeyPanHandler;
};

#endif // KXQTOOLBARMAPPAN_H
