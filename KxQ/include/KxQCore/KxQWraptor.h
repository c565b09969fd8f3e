#ifndef KXQWRAPTOR_H
#define KXQWRAPTOR_H

#include <QObject>
#include <QPoint>
#include <QString>

class KxFunctor;

/// Receiver object of one functor connection: Qt calls its invoke slot and
/// the slot calls the functor with the owner and the signal's values. Owns
/// its functor.
class KxQWraptor : public QObject
{
  Q_OBJECT

public:
  KxQWraptor(QObject *owner, KxFunctor *functor);
  ~KxQWraptor() override;

  KxFunctor *functor() const;
  /// Gives the functor back to the caller; the wraptor no longer deletes it.
  KxFunctor *detachFunctor();

public slots:
  virtual void invoke();

protected:
  QObject *myOwner;
  KxFunctor *myFunctor;
};

class KxQBoolWraptor : public KxQWraptor
{
  Q_OBJECT

public:
  using KxQWraptor::invoke;
  using KxQWraptor::KxQWraptor;

public slots:
  void invoke(bool b);
};

class KxQIntWraptor : public KxQWraptor
{
  Q_OBJECT

public:
  using KxQWraptor::invoke;
  using KxQWraptor::KxQWraptor;

public slots:
  void invoke(int i);
};

class KxQStringWraptor : public KxQWraptor
{
  Q_OBJECT

public:
  using KxQWraptor::invoke;
  using KxQWraptor::KxQWraptor;

public slots:
  void invoke(QString s);
};

class KxQSystemEventWraptor : public KxQWraptor
{
  Q_OBJECT

public:
  using KxQWraptor::KxQWraptor;

public slots:
  void invoke() override;
  void invoke(bool b);
  void invoke(QPoint pt, int state, int other);
  void invoke(QString text, int state, int key);
};

#endif // KXQWRAPTOR_H
