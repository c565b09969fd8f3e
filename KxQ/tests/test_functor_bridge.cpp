// Qt signals firing core functors through the bridge and its wraptors.

#include "KxQCore/KxQFunctorImpl.h"
#include "KxQCore/KxQSystemEventFunctorImpl.h"

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <gtest/gtest.h>

namespace
{
int ourDeletedFunctors = 0;

template <class Base>
class Counted : public Base
{
public:
  using Base::Base;
  ~Counted() override { ++ourDeletedFunctors; }
};

class Emitter : public QObject
{
  Q_OBJECT

signals:
  void plainSignal();
  void boolSignal(bool b);
  void intSignal(int i);
  void stringSignal(const QString &s);
  void mouseSignal(QPoint pt, int state, int other);
  void keySignal(const QString &text, int state, int key);
};

class SystemEmitter : public Emitter, public KxQSystemEventFunctorImpl
{
public:
  SystemEmitter() : KxQSystemEventFunctorImpl(this) {}
  bool isAutoRepeat() override { return false; }
};

struct Recorder
{
  void plain() { myCalls << "plain"; }
  void withOwner(QObject *owner) { myCalls << QString("owner:%1").arg(owner != nullptr); }
  void withBool(QObject *, bool b) { myCalls << QString("bool:%1").arg(b); }
  void withInt(QObject *, int i) { myCalls << QString("int:%1").arg(i); }
  void withString(QObject *, QString s) { myCalls << "string:" + s; }
  void mouse(QObject *, QPoint pt, int state, int)
  {
    myCalls << QString("mouse:%1,%2,%3").arg(pt.x()).arg(pt.y()).arg(state);
  }
  void key(QObject *, QString text, int, int key)
  {
    myCalls << QString("key:%1:%2").arg(text).arg(key);
  }
  QStringList myCalls;
};

typedef Counted<KxFunctorC<Recorder>> PlainFunctor;
typedef Counted<KxFunctor1C<Recorder, QObject *>> OwnerFunctor;
typedef Counted<KxFunctor2C<Recorder, QObject *, bool>> BoolFunctor;
typedef Counted<KxFunctor2C<Recorder, QObject *, int>> IntFunctor;
typedef Counted<KxFunctor2C<Recorder, QObject *, QString>> StringFunctor;
typedef Counted<KxFunctor4C<Recorder, QObject *, QPoint, int, int>> MouseFunctor;
typedef Counted<KxFunctor4C<Recorder, QObject *, QString, int, int>> KeyFunctor;

QStringList ourMessages;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
  ourMessages << text;
}
} // namespace

TEST(KxQFunctorImplTest, TypedFunctorsReceiveSignalValues)
{
  Emitter owner;
  Recorder rec;
  {
    KxQFunctorImpl bridge(&owner);
    EXPECT_TRUE(bridge.connectTypedFunctor(SIGNAL(boolSignal(bool)),
                                           new BoolFunctor(&rec, &Recorder::withBool),
                                           KxQFunctorImpl::ARG_BOOL));
    EXPECT_TRUE(bridge.connectTypedFunctor(
        SIGNAL(intSignal(int)), new IntFunctor(&rec, &Recorder::withInt), KxQFunctorImpl::ARG_INT));
    EXPECT_TRUE(bridge.connectStringFunctor(SIGNAL(stringSignal(QString)),
                                            new StringFunctor(&rec, &Recorder::withString)));
    EXPECT_TRUE(
        bridge.connectFunctor(SIGNAL(plainSignal()), new PlainFunctor(&rec, &Recorder::plain)));
    EXPECT_TRUE(
        bridge.connectFunctor(SIGNAL(plainSignal()), new OwnerFunctor(&rec, &Recorder::withOwner)));
    emit owner.boolSignal(true);
    emit owner.intSignal(7);
    emit owner.stringSignal("hi");
    emit owner.plainSignal();
    EXPECT_EQ(QStringList({"bool:1", "int:7", "string:hi", "plain", "owner:1"}), rec.myCalls);
  }
  // The bridge's end deletes every functor and cuts every connection.
  rec.myCalls.clear();
  emit owner.plainSignal();
  EXPECT_TRUE(rec.myCalls.isEmpty());
}

TEST(KxQFunctorImplTest, TypedFunctorFallsBackOnSignalWithoutValue)
{
  Emitter owner;
  Recorder rec;
  KxQFunctorImpl bridge(&owner);
  ourDeletedFunctors = 0;
  BoolFunctor *functor = new BoolFunctor(&rec, &Recorder::withBool);
  EXPECT_TRUE(bridge.connectTypedFunctor(SIGNAL(plainSignal()), functor, KxQFunctorImpl::ARG_BOOL));
  EXPECT_EQ(0, ourDeletedFunctors);
  EXPECT_TRUE(bridge.hasFunctor(SIGNAL(plainSignal()), functor));
  emit owner.plainSignal();
  ASSERT_EQ(1, rec.myCalls.size());

  // A signal the owner lacks: refused, and the functor goes with its wraptor.
  EXPECT_FALSE(
      bridge.connectFunctor(SIGNAL(noSuchSignal()), new PlainFunctor(&rec, &Recorder::plain)));
  EXPECT_EQ(1, ourDeletedFunctors);
  EXPECT_FALSE(bridge.connectFunctor(SIGNAL(plainSignal()), nullptr));
}

TEST(KxQFunctorImplTest, DisconnectAndRemoveOwnership)
{
  Emitter owner;
  Recorder rec;
  KxQFunctorImpl bridge(&owner);
  ourDeletedFunctors = 0;
  PlainFunctor *a = new PlainFunctor(&rec, &Recorder::plain);
  PlainFunctor *b = new PlainFunctor(&rec, &Recorder::plain);
  ASSERT_TRUE(bridge.connectFunctor(SIGNAL(plainSignal()), a));
  ASSERT_TRUE(bridge.connectFunctor(SIGNAL(plainSignal()), b));

  // All of one name, functors handed back.
  EXPECT_TRUE(bridge.disconnectFunctor(SIGNAL(plainSignal()), nullptr, false));
  EXPECT_EQ(0, ourDeletedFunctors);
  EXPECT_FALSE(bridge.disconnectFunctor(SIGNAL(plainSignal()), nullptr, false));
  emit owner.plainSignal();
  EXPECT_TRUE(rec.myCalls.isEmpty());

  ASSERT_TRUE(bridge.connectFunctor(SIGNAL(plainSignal()), a));
  ASSERT_TRUE(bridge.connectTypedFunctor(SIGNAL(intSignal(int)), b, KxQFunctorImpl::ARG_INT));
  // One functor, deleted with its wraptor.
  EXPECT_TRUE(bridge.disconnectFunctor(SIGNAL(plainSignal()), a, true));
  EXPECT_EQ(1, ourDeletedFunctors);
  // Kept: the functor comes back to the caller.
  EXPECT_TRUE(bridge.removeFunctor(b, true));
  EXPECT_EQ(1, ourDeletedFunctors);
  EXPECT_FALSE(bridge.hasFunctor(SIGNAL(intSignal(int)), b));

  ASSERT_TRUE(bridge.connectFunctor(SIGNAL(plainSignal()), b));
  ASSERT_TRUE(
      bridge.connectFunctor(SIGNAL(intSignal(int)), new PlainFunctor(&rec, &Recorder::plain)));
  EXPECT_TRUE(bridge.removeFunctor(nullptr, true));
  EXPECT_EQ(3, ourDeletedFunctors);
}

TEST(KxQFunctorImplTest, DumpListsFunctorsInSignalOrder)
{
  Emitter owner;
  owner.setObjectName("emitter");
  Recorder rec;
  KxQFunctorImpl bridge(&owner);
  ourMessages.clear();
  QtMessageHandler previous = qInstallMessageHandler(captureMessage);
  bridge.dumpFunctors();
  PlainFunctor *first = new PlainFunctor(&rec, &Recorder::plain);
  PlainFunctor *second = new PlainFunctor(&rec, &Recorder::plain);
  bridge.connectFunctor(SIGNAL(plainSignal()), first);
  bridge.connectFunctor(SIGNAL(intSignal(int)), new PlainFunctor(&rec, &Recorder::plain));
  bridge.connectFunctor(SIGNAL(plainSignal()), second);
  bridge.dumpFunctors();
  qInstallMessageHandler(previous);

  ASSERT_EQ(5, ourMessages.size());
  EXPECT_EQ(QString("OBJECT Emitter::emitter contains no functors"), ourMessages.at(0));
  EXPECT_EQ(QString("OBJECT Emitter::emitter contains the following functors:"), ourMessages.at(1));
  EXPECT_TRUE(ourMessages.at(2).endsWith("Signal: 2intSignal(int)"));
  EXPECT_TRUE(ourMessages.at(3).endsWith("Signal: 2plainSignal()"));
  EXPECT_TRUE(ourMessages.at(3).contains(QString::asprintf("%p", static_cast<void *>(first))));
  EXPECT_TRUE(ourMessages.at(4).contains(QString::asprintf("%p", static_cast<void *>(second))));
}

TEST(KxQSystemEventFunctorImplTest, MouseKeyAndObjectFunctors)
{
  SystemEmitter owner;
  Recorder rec;
  EXPECT_TRUE(owner.connectFunctor(SIGNAL(mouseSignal(QPoint, int, int)),
                                   new MouseFunctor(&rec, &Recorder::mouse)));
  EXPECT_TRUE(owner.connectFunctor(SIGNAL(keySignal(QString, int, int)),
                                   new KeyFunctor(&rec, &Recorder::key)));
  EXPECT_TRUE(owner.connectBoolEventFunctor(SIGNAL(boolSignal(bool)),
                                            new BoolFunctor(&rec, &Recorder::withBool)));
  EXPECT_TRUE(
      owner.connectFunctor(SIGNAL(plainSignal()), new OwnerFunctor(&rec, &Recorder::withOwner)));
  // A mouse functor on a signal without values still fires.
  EXPECT_TRUE(
      owner.connectFunctor(SIGNAL(plainSignal()), new MouseFunctor(&rec, &Recorder::mouse)));

  emit owner.mouseSignal(QPoint(3, 4), 1, 0);
  emit owner.keySignal("a", 0, 65);
  emit owner.boolSignal(false);
  emit owner.plainSignal();
  EXPECT_EQ(QStringList({"mouse:3,4,1", "key:a:65", "bool:0", "owner:1", "mouse:0,0,0"}),
            rec.myCalls);
}

#include "test_functor_bridge.moc"
