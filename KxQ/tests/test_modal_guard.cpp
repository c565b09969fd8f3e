// A box run for a handler, and the window under it that goes while the box
// is up: the guard says whether the handler may go on, and a box of the
// handler's own stack is not deleted with the window.

#include "fwtesting/qt/KxQTestUtil.h"

#include "KxQGui/KxQModalGuard.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
enum class Box
{
  ON_STACK,
  ON_HEAP
};

enum class Inside
{
  ACCEPT,
  DELETE_LATER_OWNER,
  DELETE_LATER_OTHER,
  DELETE_OWNER_NOW
};

struct GuardCase
{
  const char *name;
  Box box;
  Inside inside;
  bool isAlive;
  int result;
};

class ModalGuardTable : public ::testing::TestWithParam<GuardCase>
{
};

TEST_P(ModalGuardTable, SaysWhetherTheWatchedOutlivedTheBox)
{
  const GuardCase &c = GetParam();
  QPointer<QWidget> owner = new QWidget;
  QPointer<QObject> other = new QObject;
  owner->show();
  kxqtest::whenModal<QDialog>(
      [&c, owner, other](QDialog *dialog)
      {
        switch (c.inside)
        {
        case Inside::ACCEPT:
          dialog->accept();
          break;
        case Inside::DELETE_LATER_OWNER:
          owner->deleteLater();
          break;
        case Inside::DELETE_LATER_OTHER:
          other->deleteLater();
          // The loop ends once the object has gone.
          QObject::connect(other.data(), &QObject::destroyed, dialog, &QDialog::reject);
          break;
        case Inside::DELETE_OWNER_NOW:
          delete owner.data();
          break;
        }
      });
  const KxQModalGuard guard({owner.data(), other.data()});
  int result = -1;
  bool isAlive = false;
  if (c.box == Box::ON_STACK)
  {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Title"), QStringLiteral("Text"),
                    QMessageBox::Ok, owner.data());
    isAlive = guard.exec(box, &result);
  }
  else
  {
    QPointer<QDialog> dialog = new QDialog(owner.data());
    isAlive = guard.exec(dialog.data(), &result);
    if (!dialog.isNull())
      delete dialog.data();
  }
  EXPECT_EQ(c.isAlive, isAlive);
  EXPECT_EQ(c.isAlive, guard.isAlive());
  EXPECT_EQ(c.result, result);
  delete owner.data();
  delete other.data();
  kxqtest::flushEvents();
}

// A window that goes ends its dialogs' loops as rejected.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ModalGuardTable,
    ::testing::Values(
        GuardCase{"StackBoxAnswered", Box::ON_STACK, Inside::ACCEPT, true, QDialog::Accepted},
        GuardCase{"HeapDialogAnswered", Box::ON_HEAP, Inside::ACCEPT, true, QDialog::Accepted},
        GuardCase{"StackBoxOwnerGoesLater", Box::ON_STACK, Inside::DELETE_LATER_OWNER, false,
                  QDialog::Rejected},
        GuardCase{"HeapDialogOwnerGoesLater", Box::ON_HEAP, Inside::DELETE_LATER_OWNER, false,
                  QDialog::Rejected},
        GuardCase{"StackBoxOtherWatchedGoes", Box::ON_STACK, Inside::DELETE_LATER_OTHER, false,
                  QDialog::Rejected},
        GuardCase{"HeapDialogOwnerDeletedAtOnce", Box::ON_HEAP, Inside::DELETE_OWNER_NOW, false,
                  QDialog::Rejected}),
    [](const ::testing::TestParamInfo<GuardCase> &info) { return std::string(info.param.name); });

TEST(ModalGuard, NullOwnersAreLeftOut)
{
  const KxQModalGuard guard({nullptr});
  EXPECT_TRUE(guard.isAlive());
  int result = -1;
  EXPECT_TRUE(guard.exec(static_cast<QDialog *>(nullptr), &result));
  EXPECT_EQ(QDialog::Rejected, result);
}
} // namespace
