#include "KxQArgView/KxQArgTimeDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQGlobal.h"

#include <QTimeEdit>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgTimeDelegate";

/// Set on an editor once the user changed its time.
const char *const TIME_CHANGED = "kxqTimeChanged";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgTimeDelegate::KxQArgTimeDelegate(QObject *parent) : KxQArgBaseDelegate(parent) {}

QWidget *KxQArgTimeDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &index) const
{
  if (!hasModel(index, UNIT))
    return nullptr;
  QString format = QStringLiteral("h:mm AP");
  const QString hint = index.data(KxQArgModel::VALUE_DISPLAY_HINT_ROLE).toString();
  if (hint.startsWith(QLatin1String("Time")))
  {
    const QString rest = hintRest(index, QStringLiteral("Time"));
    if (!rest.isEmpty())
      format = rest;
  }
  QTimeEdit *timeEdit = new QTimeEdit(parent);
  timeEdit->setDisplayFormat(format);
  connect(timeEdit, &QTimeEdit::timeChanged, timeEdit,
          [timeEdit]() { timeEdit->setProperty(TIME_CHANGED, true); });
  return timeEdit;
}

void KxQArgTimeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
  QTimeEdit *timeEdit = qobject_cast<QTimeEdit *>(editor);
  if (!KXQ_ASSERT(index.isValid() == true, UNIT) || timeEdit == nullptr)
    return;
  const QString text = index.data(Qt::EditRole).toString();
  QTime time;
  if (!text.isEmpty())
    time = QTime::fromString(text, timeEdit->displayFormat());
  if (!time.isValid())
    time = QTime::currentTime();
  const bool wasBlocked = timeEdit->blockSignals(true);
  timeEdit->setTime(time);
  timeEdit->blockSignals(wasBlocked);
}

void KxQArgTimeDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
  QTimeEdit *timeEdit = qobject_cast<QTimeEdit *>(editor);
  if (timeEdit == nullptr)
    return;
  timeEdit->interpretText();
  // The current time shown for a missing or unreadable value is no edit.
  if (!timeEdit->property(TIME_CHANGED).toBool())
    return;
  const QString text = timeEdit->time().toString(timeEdit->displayFormat());
  if (text != index.data(Qt::EditRole).toString())
    model->setData(index, text, Qt::EditRole);
}
