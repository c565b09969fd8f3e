#ifndef KXQCAMERAWHEELZOOMHANDLER_H
#define KXQCAMERAWHEELZOOMHANDLER_H

#include <QObject>
#include <QPoint>
#include <QPointer>

class KxQVideoWindow;
class QTimer;

/// Turns wheel turns over a focused video window into relative zoom: the
/// turns are summed (several notches of one event count quadratically)
/// and sent after 30 ms of quiet, or at once past 400.
class KxQCameraWheelZoomHandler : public QObject
{
  Q_OBJECT

public:
  enum
  {
    QUIET_MSECS = 30,
    MAX_PENDING_DELTA = 400
  };

  /// A child of the window.
  KxQCameraWheelZoomHandler(KxQVideoWindow *videoWindow, int modifiers);
  ~KxQCameraWheelZoomHandler() override;

  int totalDelta() const { return myTotalDelta; }

public slots:
  virtual void handleWheeled(QPoint pt, int state, int delta);
  virtual void handleTimeout();

private:
  QPointer<KxQVideoWindow> myVideoWindowPtr;
  int myModifiers;
  QTimer *myTimer;
  int myTotalDelta;
};

#endif // KXQCAMERAWHEELZOOMHANDLER_H
