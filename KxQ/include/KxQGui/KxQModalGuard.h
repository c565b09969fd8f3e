#ifndef KXQMODALGUARD_H
#define KXQMODALGUARD_H

#include <QList>
#include <QPointer>

#include <initializer_list>

class QDialog;
class QObject;
class QWidget;

/// Runs a box or dialog with exec() for a handler and tells whether the
/// objects the handler uses outlived it. Inside the box's own event loop
/// anything may happen: the window that asked may close and be deleted, and
/// a quit (the main window's close, SIGTERM) leaves every loop at once. When
/// the guard says no, the handler returns at once without touching them:
///
///   QMessageBox box(..., this);
///   ...
///   if (!KxQModalGuard::exec(box, this))
///     return;
///
/// A box passed by reference lives on the caller's stack: when a widget it
/// was made over is about to be deleted, the box is closed (rejected) and
/// taken off it first, so that the deletion cannot delete it. A dialog
/// passed by pointer lives on the heap and goes with its parent, as Qt
/// makes it go.
class KxQModalGuard
{
public:
  /// Watches the objects from here on; null ones are left out.
  explicit KxQModalGuard(const QObject *owner);
  KxQModalGuard(std::initializer_list<const QObject *> watched);

  /// Whether every watched object is still there.
  bool isAlive() const;

  /// Runs the box's exec() (result, when given, gets what it returns);
  /// true when every watched object outlived it.
  bool exec(QDialog &box, int *result = nullptr) const;
  bool exec(QDialog *dialog, int *result = nullptr) const;

  /// The one-owner forms.
  static bool exec(QDialog &box, const QObject *owner, int *result = nullptr);
  static bool exec(QDialog *dialog, const QObject *owner, int *result = nullptr);

  /// Marks a question whose answer decides whether unsaved work is kept:
  /// a quit leaves it up and waits for the user. isKept false takes the
  /// mark off a box whose work has ended.
  static void keepThroughQuit(QWidget *box, bool isKept = true);
  static bool isKeptThroughQuit(const QWidget *box);

  /// While one lives, every box and dialog shown is kept through a quit as
  /// such a question is: what runs as the answer to one (the Save As that
  /// its Yes opens) is part of the answer.
  class KeptScope
  {
  public:
    KeptScope();
    ~KeptScope();
    KeptScope(const KeptScope &) = delete;
    KeptScope &operator=(const KeptScope &) = delete;
  };

  /// Whether the user's answer is awaited: a box or dialog kept through a
  /// quit is up, or what runs as the answer to one (a KeptScope). A quit's
  /// time bound does not count that time.
  static bool isAnswerAwaited();

  /// One step of ending what runs over the windows for a quit: an open
  /// popup menu is closed, and the topmost modal dialog is closed once, as
  /// its window's close button answers it (a kept question, or one that
  /// refuses the close, stays up for its answer). While a nested loop runs
  /// without a modal, the dialogs shown are closed once: one of them is
  /// what it waits for. True once nothing modal is up and the caller runs
  /// in the top-level loop's own turn (KxQApplication::isTopLevelTurn): not
  /// in a nested loop, nor in a handler's own processEvents() (a map build
  /// that yields, a wait on a robot), whose caller goes on once it returns.
  /// The windows can close then. Called again on later turns until then.
  static bool endModalsForQuit();

private:
  bool run(QDialog *dialog, bool isOnStack, int *result) const;

  QList<QPointer<QObject>> myWatched;
};

#endif // KXQMODALGUARD_H
