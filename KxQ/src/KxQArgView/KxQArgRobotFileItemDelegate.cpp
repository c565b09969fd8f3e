#include "KxQArgView/KxQArgRobotFileItemDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQDirDialog.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQRobotFileEditBox.h"

namespace
{
const char *const UNIT = "KxQArgView/KxQArgRobotFileItemDelegate";
} // namespace

using namespace KxQArgDelegateUtil;

KxQArgRobotFileItemDelegate::KxQArgRobotFileItemDelegate(QObject *parent)
    : KxQArgBaseDelegate(parent), myCursorPosition(-1)
{
}

QWidget *KxQArgRobotFileItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                   const QModelIndex &index) const
{
  if (!hasModel(index, UNIT))
    return nullptr;
  myCursorPosition = index.data(Qt::EditRole).toString().length();
  QString filters;
  QString strippedFilters;
  const QString hint = hintOf(index);
  const int keywordLength = KxQConfigArg::DISPLAY_HINT_ROBOT_FILE.length() + 1;
  if (hint.length() > keywordLength)
  {
    const QStringList parts = hint.mid(keywordLength).split(QLatin1Char('|'));
    filters = parts.at(0);
    strippedFilters = parts.size() > 1 ? parts.at(1) : parts.at(0);
  }
  // The files are the model's robot's; the current robot only serves a
  // model that names none.
  int robotId = index.data(KxQArgModel::OWNER_ROBOT_ID_ROLE).toInt();
  if (robotId == 0)
    robotId = KxQEnv::getIt()->currentRobotId();
  if (robotId == 0)
    return nullptr;
  KxQRobotFileEditBox *box = new KxQRobotFileEditBox(robotId, QString(), QString(), filters,
                                                     strippedFilters, 0, QString(), parent);
  box->adjustSize();
  box->lineEdit()->setFocus(Qt::OtherFocusReason);
  connect(box, SIGNAL(filePathNameChanged(QString)), this, SLOT(onValueChanged(QString)));
  return box;
}

void KxQArgRobotFileItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
  KxQRobotFileEditBox *box = qobject_cast<KxQRobotFileEditBox *>(editor);
  if (!hasModel(index, UNIT) || box == nullptr)
    return;
  const QString text = index.data(Qt::EditRole).toString();
  if (box->lineEdit()->text() != text)
  {
    const bool wasBlocked = box->lineEdit()->blockSignals(true);
    box->lineEdit()->setText(text);
    box->lineEdit()->blockSignals(wasBlocked);
  }
  box->lineEdit()->setCursorPosition(myCursorPosition);
}

void KxQArgRobotFileItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                               const QModelIndex &index) const
{
  KxQRobotFileEditBox *box = qobject_cast<KxQRobotFileEditBox *>(editor);
  if (box == nullptr)
    return;
  const QString text = box->lineEdit()->text();
  myCursorPosition = box->lineEdit()->cursorPosition();
  if (text != index.data(Qt::EditRole).toString())
    model->setData(index, text, Qt::EditRole);
}

void KxQArgRobotFileItemDelegate::updateEditorGeometry(QWidget *editor,
                                                       const QStyleOptionViewItem &option,
                                                       const QModelIndex &index) const
{
  editor->updateGeometry();
  QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}
