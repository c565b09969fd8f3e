#ifndef KXQACTIONPLUSSTRING_H
#define KXQACTIONPLUSSTRING_H

#include "KxQGui/KxQAction.h"

/// An action that carries a text parameter in its signals.
class KxQActionPlusString : public KxQAction
{
  Q_OBJECT

public:
  KxQActionPlusString(const QString &param, const QString &text, const QKeySequence &shortcut,
                      QObject *parent, const char *name = nullptr);
  KxQActionPlusString(const QString &param, const QIcon &icon, const QString &text,
                      const QKeySequence &shortcut, QObject *parent, const char *name = nullptr);
  ~KxQActionPlusString() override;

  QString param() const { return myParam; }

public slots:
  /// Takes the text as parameter and triggers the action.
  virtual void activate(QString param);

protected slots:
  virtual void handleActivated();
  virtual void handleToggled(bool isOn);

signals:
  void activated(QString param);
  void toggled(bool isOn, QString param);

private:
  void connectOwnSignals();

  QString myParam;
};

#endif // KXQACTIONPLUSSTRING_H
