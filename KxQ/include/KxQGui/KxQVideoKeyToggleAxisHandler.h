#ifndef KXQVIDEOKEYTOGGLEAXISHANDLER_H
#define KXQVIDEOKEYTOGGLEAXISHANDLER_H

#include <QObject>
#include <QPointer>
#include <QString>

class KxQVideoWindow;

/// A key that shows or hides a video window's cross-hair axes.
class KxQVideoKeyToggleAxisHandler : public QObject
{
  Q_OBJECT

public:
  /// A child of the window.
  KxQVideoKeyToggleAxisHandler(KxQVideoWindow *videoWindow, int key, int state, int stateMask);
  ~KxQVideoKeyToggleAxisHandler() override;

public slots:
  virtual void handleKeyPressed(const QString &text, int state, int key);

private:
  QPointer<KxQVideoWindow> myVideoWindowPtr;
  int myKey;
  int myState;
  int myStateMask;
};

#endif // KXQVIDEOKEYTOGGLEAXISHANDLER_H
