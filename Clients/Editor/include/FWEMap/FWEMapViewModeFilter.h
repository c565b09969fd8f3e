#ifndef FWEMAPVIEWMODEFILTER_H
#define FWEMAPVIEWMODEFILTER_H

#include <QObject>

/// The application's key filter for map modes: holding the zoom modifier
/// turns the zoom mode on, holding Ctrl the robot-control mode or, while a
/// drag that can snap is under way, toggles snapping; the release undoes
/// it. It never takes an event.
class FWEMapViewModeFilter : public QObject
{
  Q_OBJECT

public:
  explicit FWEMapViewModeFilter(QObject *parent = nullptr);
  ~FWEMapViewModeFilter() override;

  bool eventFilter(QObject *object, QEvent *event) override;
  /// Recomputes a drag in progress in the active map view.
  virtual void resendMouseMove();

  int zoomKey() const { return myZoomKey; }
  bool isSnapToggled() const { return myIsSnapToggled; }

public slots:
  void handleKeyboardPrefsChanged();

private:
  int myZoomKey;
  int myRobotControlKey;
  bool myIsSnapToggled;
};

#endif // FWEMAPVIEWMODEFILTER_H
