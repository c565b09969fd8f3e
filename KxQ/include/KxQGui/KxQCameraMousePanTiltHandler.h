#ifndef KXQCAMERAMOUSEPANTILTHANDLER_H
#define KXQCAMERAMOUSEPANTILTHANDLER_H

#include "KxQGui/KxQCameraMouseHandler.h"

/// Dragging with its button points the camera at the window's centre less
/// the drag, so the picture follows the mouse; a move within the threshold
/// waits, the release sends what is left.
class KxQCameraMousePanTiltHandler : public KxQCameraMouseHandler
{
  Q_OBJECT

public:
  enum
  {
    THRESHOLD = 5
  };

  KxQCameraMousePanTiltHandler(KxQVideoWindow *videoWindow, int button, int modifiers);
  ~KxQCameraMousePanTiltHandler() override;

public slots:
  void handleMousePressed(QPoint pt, int state, int button) override;
  void handleMouseReleased(QPoint pt, int state, int button) override;
  void handleMouseMoved(QPoint pt, int state, int buttons) override;

private:
  bool myIsDragging;
  QPoint myLastPos;
  int myThreshold;
};

#endif // KXQCAMERAMOUSEPANTILTHANDLER_H
