#ifndef KXQCAMERAMOUSEPOINTHANDLER_H
#define KXQCAMERAMOUSEPOINTHANDLER_H

#include "KxQGui/KxQCameraMouseHandler.h"

/// A click with its button points the camera at the clicked place: the
/// centre is (0, 0), the corners +-100 per cent.
class KxQCameraMousePointHandler : public KxQCameraMouseHandler
{
  Q_OBJECT

public:
  KxQCameraMousePointHandler(KxQVideoWindow *videoWindow, int button, int modifiers);
  ~KxQCameraMousePointHandler() override;

  virtual bool isEnabled();
  /// Also forgets a press in progress.
  virtual void setEnabled(bool isEnabled);

public slots:
  void handleMousePressed(QPoint pt, int state, int button) override;
  void handleMouseReleased(QPoint pt, int state, int button) override;

private:
  bool myIsEnabled;
  bool myIsPressed;
};

#endif // KXQCAMERAMOUSEPOINTHANDLER_H
