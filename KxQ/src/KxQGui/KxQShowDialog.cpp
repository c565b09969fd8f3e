#include "KxQGui/KxQShowDialog.h"

#include "KxQCore/KxQGlobal.h"

#include <QApplication>
#include <QWidget>

namespace
{
const char *UNIT = "KxQGui/KxQShowDialog";
} // namespace

void KxQ::showDialog(QWidget *dialog)
{
  if (!KXQ_ASSERT(dialog != NULL, UNIT))
    return;
  if (QApplication::activeWindow() != nullptr)
  {
    dialog->show();
    return;
  }
  const bool hadAttribute = dialog->testAttribute(Qt::WA_ShowWithoutActivating);
  dialog->setAttribute(Qt::WA_ShowWithoutActivating);
  dialog->show();
  dialog->setAttribute(Qt::WA_ShowWithoutActivating, hadAttribute);
}
