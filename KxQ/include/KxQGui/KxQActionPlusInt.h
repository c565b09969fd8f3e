#ifndef KXQACTIONPLUSINT_H
#define KXQACTIONPLUSINT_H

#include "KxQGui/KxQAction.h"

/// An action that carries an int parameter in its signals.
class KxQActionPlusInt : public KxQAction
{
  Q_OBJECT

public:
  KxQActionPlusInt(int param, const QIcon &icon, const QString &text, const QKeySequence &shortcut,
                   QObject *parent, const char *name = nullptr);
  ~KxQActionPlusInt() override;

  int param() const { return myParam; }

public slots:
  virtual void handleActivated();
  virtual void handleToggled(bool isOn);

signals:
  void activated(int param);
  void toggled(bool isOn, int param);

private:
  int myParam;
};

#endif // KXQACTIONPLUSINT_H
