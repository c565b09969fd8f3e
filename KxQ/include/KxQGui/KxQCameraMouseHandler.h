#ifndef KXQCAMERAMOUSEHANDLER_H
#define KXQCAMERAMOUSEHANDLER_H

#include <QObject>
#include <QPoint>
#include <QPointer>

class KxQVideoWindow;

/// Base of the handlers that turn mouse input on a video window into
/// camera commands for the window's robot and camera.
class KxQCameraMouseHandler : public QObject
{
  Q_OBJECT

public:
  /// Qt's keyboard modifier mask.
  static const int MODIFIER_MASK = int(0xFE000000);

  KxQCameraMouseHandler(KxQVideoWindow *videoWindow, int button, int modifiers,
                        bool isFollowingMoves);
  ~KxQCameraMouseHandler() override;

  // For core-library functors: the source, then the event's values.
  virtual void forwardMousePressed(QObject *source, QPoint pt, int state, int button);
  virtual void forwardMouseReleased(QObject *source, QPoint pt, int state, int button);
  virtual void forwardMouseMoved(QObject *source, QPoint pt, int state, int buttons);

public slots:
  virtual void handleMousePressed(QPoint pt, int state, int button) = 0;
  virtual void handleMouseReleased(QPoint pt, int state, int button) = 0;
  virtual void handleMouseMoved(QPoint pt, int state, int buttons);
  virtual void connectToVideo();
  virtual void disconnectFromVideo();

protected:
  bool isModifiers(int state) const { return (state & MODIFIER_MASK) == myModifiers; }

  QPointer<KxQVideoWindow> myVideoWindowPtr;
  int myButton;
  int myModifiers;
  bool myIsFollowingMoves;
};

#endif // KXQCAMERAMOUSEHANDLER_H
