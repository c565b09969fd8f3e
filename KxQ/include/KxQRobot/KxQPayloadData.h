#ifndef KXQPAYLOADDATA_H
#define KXQPAYLOADDATA_H

#include "KxQCore/KxQCustomEvent.h"
#include "KxQCore/KxQDataSubject.h"

/// Carries three payload counts to the model's thread.
class KxQPayloadCountsUpdateEvent : public KxQCustomEvent
{
public:
  enum
  {
    EVENT_TYPE = 17739
  };

  KxQPayloadCountsUpdateEvent(int detected, int configured, int maximum);

  int myDetected;
  int myConfigured;
  int myMaximum;
};

/// A robot's payload counts: detected, configured and maximum. They arrive
/// on the network thread and change on the GUI thread, each with its own
/// signal.
class KxQPayloadData : public KxQDataSubject
{
  Q_OBJECT
  Q_PROPERTY(int detectedPayloadCount READ detectedPayloadCount NOTIFY detectedPayloadCountChanged)
  Q_PROPERTY(
      int configuredPayloadCount READ configuredPayloadCount NOTIFY configuredPayloadCountChanged)
  Q_PROPERTY(int maximumPayloadCount READ maximumPayloadCount NOTIFY maximumPayloadCountChanged)

public:
  KxQPayloadData(int robotId, QObject *producer);
  ~KxQPayloadData() override;

  int robotId() const override;
  Q_INVOKABLE int detectedPayloadCount() const;
  Q_INVOKABLE int configuredPayloadCount() const;
  int maximumPayloadCount() const;

  /// Any thread.
  virtual void postCounts(int detected, int configured, int maximum);
  /// GUI thread.
  virtual void setCounts(int detected, int configured, int maximum);
  /// The counts go back to 0, silently.
  void clearProducer() override;

signals:
  void detectedPayloadCountChanged();
  void configuredPayloadCountChanged();
  void maximumPayloadCountChanged();

protected:
  void customEvent(QEvent *event) override;

private:
  int myRobotId;
  int myDetected;
  int myConfigured;
  int myMaximum;
};

#endif // KXQPAYLOADDATA_H
