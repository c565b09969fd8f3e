#ifndef KXQCLIENTACTIONDATA_H
#define KXQCLIENTACTIONDATA_H

#include "KxQCore/KxQDataSubject.h"

/// What a robot's server asks the client to do on the user's machine: sound
/// the beep, or save a screenshot. Requests arrive on the network thread and
/// are acted on, in order, on the GUI thread.
class KxQClientActionData : public KxQDataSubject
{
  Q_OBJECT

public:
  enum SignalCode
  {
    SIGNAL_BEEP = 79482,
    SIGNAL_SCREENSHOT = 79483
  };

  /// The producer, when given, is the one that binds this data.
  explicit KxQClientActionData(int robotId, QObject *producer = nullptr);
  ~KxQClientActionData() override;

  int robotId() const override;

  /// Any thread.
  virtual void beep();
  virtual bool isScreenshotSupported();
  /// Any thread; fileName is a plain file name (KxQScreenshotSaver).
  virtual void requestScreenshot(const QString &fileName, int screenshotId);
  virtual void setScreenshotSupported(bool isSupported);

signals:
  void screenshotRequested(QString fileName, int screenshotId);

protected:
  void customEvent(QEvent *event) override;
  /// The system beep.
  virtual void soundBeep();

private:
  int myRobotId;
  bool myIsScreenshotSupported;
};

#endif // KXQCLIENTACTIONDATA_H
