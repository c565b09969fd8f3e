#include "KxQArgView/KxQArgTextDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQLineEdit.h"

#include <QLineEdit>
#include <QRegExpValidator>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgTextDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgTextDelegate::KxQArgTextDelegate(QObject *parent)
    : KxQArgBaseDelegate(parent), myCursorPosition(-1)
{
}

QWidget *KxQArgTextDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &index) const
{
  if (!hasModel(index, UNIT))
    return nullptr;
  myCursorPosition = index.data(Qt::EditRole).toString().length();
  KxQLineEdit *lineEdit = new KxQLineEdit(QString(), parent);
  lineEdit->adjustSize();
  const QString pattern = hintRest(index, QStringLiteral("RegExp"));
  if (!pattern.isEmpty())
  {
    // Owned by the editor, so there is one per open editor, not one per edit.
    lineEdit->setValidator(
        new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp), lineEdit));
  }
  connect(lineEdit, SIGNAL(textChanged(QString)), this, SLOT(onValueChanged(QString)));
  return lineEdit;
}

void KxQArgTextDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
  QLineEdit *lineEdit = qobject_cast<QLineEdit *>(editor);
  if (!KXQ_ASSERT(index.isValid() == true, UNIT) || lineEdit == nullptr)
    return;
  const QString text = index.data(Qt::EditRole).toString();
  if (lineEdit->text() != text)
  {
    const bool wasBlocked = lineEdit->blockSignals(true);
    lineEdit->setText(text);
    lineEdit->blockSignals(wasBlocked);
  }
  lineEdit->setCursorPosition(myCursorPosition);
}

void KxQArgTextDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
  QLineEdit *lineEdit = qobject_cast<QLineEdit *>(editor);
  if (!KXQ_ASSERT(index.isValid() == true, UNIT) ||
      !KXQ_ASSERT_TEXT(lineEdit != nullptr, "editBox != NULL", UNIT))
    return;
  myCursorPosition = lineEdit->cursorPosition();
  if (lineEdit->text() != index.data(Qt::EditRole).toString())
    model->setData(index, lineEdit->text(), Qt::EditRole);
}

QSize KxQArgTextDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
  QSize size = KxQArgBaseDelegate::sizeHint(option, index);
  size.setWidth(qMin(size.width(), 150));
  return size;
}
