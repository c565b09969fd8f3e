#ifndef KXQCAMERAKEYRESETHANDLER_H
#define KXQCAMERAKEYRESETHANDLER_H

#include <QObject>
#include <QString>

/// A key that resets the camera of the signalling video window.
class KxQCameraKeyResetHandler : public QObject
{
  Q_OBJECT

public:
  KxQCameraKeyResetHandler(int key, int state, int stateMask);
  ~KxQCameraKeyResetHandler() override;

public slots:
  virtual void handleKeyPressed(const QString &text, int state, int key);

private:
  int myKey;
  int myState;
  int myStateMask;
};

#endif // KXQCAMERAKEYRESETHANDLER_H
