#include "KxQGui/KxQModalGuard.h"

#include "KxQGui/KxQApplication.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QThread>
#include <QWidget>

#include <memory>

namespace
{
const char *const KEPT_THROUGH_QUIT = "kxqKeptThroughQuit";
const char *const CLOSED_FOR_QUIT = "kxqClosedForQuit";
/// How many kept scopes are open (GUI thread only).
int ourKeptScopes = 0;
/// The level of the nested loop the last step saw run without a modal, or
/// 0 (GUI thread only).
int ourBareLoopLevel = 0;

/// While a box of the caller's stack runs: a widget above it that is about
/// to be deleted (its deferred deletion, which is how windows go) would
/// delete the box with it. The box is closed and taken off it first.
class StackBoxRescue : public QObject
{
public:
  explicit StackBoxRescue(QDialog *box) : myBox(box)
  {
    QCoreApplication::instance()->installEventFilter(this);
  }

  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (event->type() != QEvent::DeferredDelete || myBox.isNull())
      return false;
    for (QObject *above = myBox->parent(); above != nullptr; above = above->parent())
      if (above == watched)
      {
        myBox->reject();
        myBox->setParent(nullptr, myBox->windowFlags());
        break;
      }
    return false;
  }

private:
  QPointer<QDialog> myBox;
};
} // namespace

KxQModalGuard::KxQModalGuard(const QObject *owner) : KxQModalGuard({owner}) {}

KxQModalGuard::KxQModalGuard(std::initializer_list<const QObject *> watched)
{
  for (const QObject *object : watched)
    if (object != nullptr)
      myWatched.append(QPointer<QObject>(const_cast<QObject *>(object)));
}

bool KxQModalGuard::isAlive() const
{
  for (const QPointer<QObject> &object : myWatched)
    if (object.isNull())
      return false;
  return true;
}

bool KxQModalGuard::exec(QDialog &box, int *result) const
{
  return run(&box, true, result);
}

bool KxQModalGuard::exec(QDialog *dialog, int *result) const
{
  return run(dialog, false, result);
}

bool KxQModalGuard::exec(QDialog &box, const QObject *owner, int *result)
{
  return KxQModalGuard(owner).exec(box, result);
}

bool KxQModalGuard::exec(QDialog *dialog, const QObject *owner, int *result)
{
  return KxQModalGuard(owner).exec(dialog, result);
}

bool KxQModalGuard::run(QDialog *dialog, bool isOnStack, int *result) const
{
  int value = QDialog::Rejected;
  if (dialog != nullptr)
  {
    std::unique_ptr<StackBoxRescue> rescue(isOnStack && QCoreApplication::instance() != nullptr
                                               ? new StackBoxRescue(dialog)
                                               : nullptr);
    value = dialog->exec();
  }
  if (result != nullptr)
    *result = value;
  return isAlive();
}

void KxQModalGuard::keepThroughQuit(QWidget *box, bool isKept)
{
  if (box != nullptr)
    box->setProperty(KEPT_THROUGH_QUIT, isKept);
}

bool KxQModalGuard::isKeptThroughQuit(const QWidget *box)
{
  return box != nullptr && (ourKeptScopes > 0 || box->property(KEPT_THROUGH_QUIT).toBool());
}

KxQModalGuard::KeptScope::KeptScope()
{
  ++ourKeptScopes;
}

KxQModalGuard::KeptScope::~KeptScope()
{
  --ourKeptScopes;
}

bool KxQModalGuard::isAnswerAwaited()
{
  if (ourKeptScopes > 0)
    return true;
  for (QWidget *window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->property(KEPT_THROUGH_QUIT).toBool())
      return true;
  return false;
}

bool KxQModalGuard::endModalsForQuit()
{
  if (QWidget *popup = QApplication::activePopupWidget())
  {
    popup->close();
    return false;
  }
  if (QWidget *modal = QApplication::activeModalWidget())
  {
    ourBareLoopLevel = 0;
    if (!isKeptThroughQuit(modal) && !modal->property(CLOSED_FOR_QUIT).toBool())
    {
      modal->setProperty(CLOSED_FOR_QUIT, true);
      modal->close();
    }
    return false;
  }
  const int level = QThread::currentThread()->loopLevel();
  if (level <= 1)
  {
    ourBareLoopLevel = 0;
    // A handler's own processEvents() runs no loop of its own: its events
    // are delivered inside the handler's, which works on once they return.
    return KxQApplication::isTopLevelTurn();
  }
  // A nested loop without a modal: a dialog shown as a window and waited
  // for, which its close ends. A box's loop just answered returns once
  // this turn is over, before its handler has acted on the answer (which
  // may close a dialog under it): the dialogs are closed only once the
  // loop is still there at a later step. A timed wait ends by itself.
  if (ourBareLoopLevel != level)
  {
    ourBareLoopLevel = level;
    return false;
  }
  for (QWidget *window : QApplication::topLevelWidgets())
  {
    auto *dialog = qobject_cast<QDialog *>(window);
    if (dialog != nullptr && dialog->isVisible() && !isKeptThroughQuit(dialog) &&
        !dialog->property(CLOSED_FOR_QUIT).toBool())
    {
      dialog->setProperty(CLOSED_FOR_QUIT, true);
      dialog->close();
    }
  }
  return false;
}
