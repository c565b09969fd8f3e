#ifndef KXQCAMERAKEYPANTILTHANDLER_H
#define KXQCAMERAKEYPANTILTHANDLER_H

#include <QObject>
#include <QString>

/// Four keys that step the camera of the signalling video window: up and
/// down tilt, right and left pan, one unit each.
class KxQCameraKeyPanTiltHandler : public QObject
{
  Q_OBJECT

public:
  KxQCameraKeyPanTiltHandler(int upKey, int upState, int downKey, int downState, int rightKey,
                             int rightState, int leftKey, int leftState, int stateMask);
  ~KxQCameraKeyPanTiltHandler() override;

public slots:
  virtual void handleKeyPressed(const QString &text, int state, int key);

private:
  int myUpKey;
  int myUpState;
  int myDownKey;
  int myDownState;
  int myRightKey;
  int myRightState;
  int myLeftKey;
  int myLeftState;
  int myStateMask;
};

#endif // KXQCAMERAKEYPANTILTHANDLER_H
