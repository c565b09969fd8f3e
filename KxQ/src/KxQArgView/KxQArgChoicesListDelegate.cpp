#include "KxQArgView/KxQArgChoicesListDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgView/KxQArgComboBoxBaseDelegate.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQGlobal.h"

#include <QComboBox>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgChoicesListDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgChoicesListDelegate::KxQArgChoicesListDelegate(QObject *parent)
    : KxQArgComboBoxBaseDelegate(parent)
{
  setMissingValueIconEnabled(false);
}

void KxQArgChoicesListDelegate::fillComboBox(QComboBox *comboBox, const QModelIndex &index) const
{
  QString hint = hintOf(index);
  if (!KXQ_ASSERT(hint.startsWith(KxQConfigArg::DISPLAY_HINT_CHOICES) == true, UNIT))
    return;
  hint.remove(KxQConfigArg::DISPLAY_HINT_CHOICES + QLatin1Char(':'));
  addChoices(comboBox, hint.split(QStringLiteral(";;")));
}
