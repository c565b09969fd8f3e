#ifndef KXQDIGITALIOITEM_H
#define KXQDIGITALIOITEM_H

#include <QObject>
#include <QString>

/// One digital input or output of a robot: its name and whether it is on.
class KxQDigitalIOItem : public QObject
{
  Q_OBJECT
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(bool isOn READ isOn WRITE setOn NOTIFY isOnChanged)

public:
  explicit KxQDigitalIOItem(const QString &name, QObject *parent = nullptr);
  ~KxQDigitalIOItem() override;

  virtual QString name() const;
  virtual bool isOn() const;

public slots:
  virtual void setOn(bool b);

signals:
  void isOnChanged();

private:
  QString myName;
  bool myIsOn;
};

#endif // KXQDIGITALIOITEM_H
