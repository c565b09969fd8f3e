#ifndef KXQCAMERAKEYZOOMHANDLER_H
#define KXQCAMERAKEYZOOMHANDLER_H

#include <QObject>
#include <QString>

/// Two keys that zoom the camera of the signalling video window in and
/// out by two units.
class KxQCameraKeyZoomHandler : public QObject
{
  Q_OBJECT

public:
  KxQCameraKeyZoomHandler(int inKey, int inState, int outKey, int outState, int stateMask);
  ~KxQCameraKeyZoomHandler() override;

public slots:
  virtual void handleKeyPressed(const QString &text, int state, int key);

private:
  int myInKey;
  int myInState;
  int myOutKey;
  int myOutState;
  int myStateMask;
};

#endif // KXQCAMERAKEYZOOMHANDLER_H
