// The parameter editors that are not lists: numbers, texts, times, check
// boxes and colours, and the three delegates without editor.

#include "KxQArgView/KxQArgCheckBoxDelegate.h"
#include "KxQArgView/KxQArgColorDelegate.h"
#include "KxQArgView/KxQArgDoubleDelegate.h"
#include "KxQArgView/KxQArgIntDelegate.h"
#include "KxQArgView/KxQArgLLongDelegate.h"
#include "KxQArgView/KxQArgListDelegate.h"
#include "KxQArgView/KxQArgNullDelegate.h"
#include "KxQArgView/KxQArgSeparatorDelegate.h"
#include "KxQArgView/KxQArgTextDelegate.h"
#include "KxQArgView/KxQArgTimeDelegate.h"
#include "KxQArgView/KxQArgTreeView.h"
#include "KxQArgView/KxQLLongSpinBox.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQCore/KxQConfigArg.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQColorEditBox.h"
#include "KxQGui/KxQDoubleSpinBox.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQSpinBox.h"
#include "base/KxUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QRegExpValidator>
#include <QTimeEdit>

#include <limits>

namespace
{
const char* const UNIT = "KxQArgView/KxQArgValueDelegates";

bool hasModel(const QModelIndex& index)
{
  return KXQ_ASSERT_TEXT(index.isValid() && (index.model() != nullptr),
                         "index.isValid() && (index.model() != NULL)", UNIT);
}

QVariant boundOf(const QModelIndex& index, int column)
{
  return index.sibling(index.row(), column).data(Qt::EditRole);
}

/// The hint with every keyword removed and one leading ":" dropped.
QString hintRest(const QModelIndex& index, const QString& keyword)
{
  QString hint = index.data(KxQArgModel::VALUE_DISPLAY_HINT_ROLE).toString();
  hint.remove(keyword);
  if (hint.startsWith(QLatin1Char(':')))
    hint.remove(0, 1);
  return hint;
}
} // namespace

// --- integers -----------------------------------------------------------------

KxQArgIntDelegate::KxQArgIntDelegate(QObject* parent) : KxQArgBaseDelegate(parent) {}

QWidget* KxQArgIntDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const
{
  if (!hasModel(index))
    return nullptr;
  bool isOk = false;
  int minimum = boundOf(index, KxQArgModel::MIN_COLUMN).toInt(&isOk);
  if (!isOk)
    minimum = std::numeric_limits<int>::min();
  int maximum = boundOf(index, KxQArgModel::MAX_COLUMN).toInt(&isOk);
  if (!isOk)
    maximum = std::numeric_limits<int>::max();
  KxQSpinBox* spinBox = new KxQSpinBox(minimum, maximum, 1,
                                       index.data(KxQArgModel::TEMPLATE_MODE_ROLE).toBool(),
                                       parent);
  connect(spinBox, SIGNAL(valueChanged(int)), this, SLOT(onValueChanged(int)));
  connect(spinBox->findChild<QLineEdit*>(), SIGNAL(textChanged(QString)), this,
          SLOT(onValueChanged(QString)));
  return spinBox;
}

void KxQArgIntDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  KxQSpinBox* spinBox = qobject_cast<KxQSpinBox*>(editor);
  if (!hasModel(index) || !KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBoxEditor != NULL", UNIT))
    return;
  const QVariant value = index.data(Qt::EditRole);
  bool isInt = false;
  const int number = value.toInt(&isInt);
  if (spinBox->isParamPlaceholderAllowed() && value.type() == QVariant::String && !isInt)
  {
    if (spinBox->placeholderText() != value.toString())
      spinBox->setEditText(value.toString());
  }
  else if (isInt)
  {
    if (spinBox->value() != number || !spinBox->placeholderText().isEmpty())
      spinBox->setValue(number);
  }
  else
  {
    KXQ_ASSERT(false, UNIT);
  }
}

void KxQArgIntDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const
{
  KxQSpinBox* spinBox = qobject_cast<KxQSpinBox*>(editor);
  if (!KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBoxEditor != NULL", UNIT))
    return;
  QVariant value = spinBox->value();
  if (spinBox->isParamPlaceholderAllowed() && !spinBox->placeholderText().isEmpty())
  {
    // A placeholder being typed ("$") is no value yet.
    if (!KxQConfigArg::isParamPlaceholder(spinBox->placeholderText()))
      return;
    value = spinBox->placeholderText();
  }
  bool isInt = false;
  const int current = index.data(Qt::EditRole).toInt(&isInt);
  if (isInt && value.type() == QVariant::Int && current == value.toInt())
    return;
  if (index.data(Qt::EditRole).toString() == value.toString())
    return;
  model->setData(index, value, Qt::EditRole);
}

// --- doubles ------------------------------------------------------------------

KxQArgDoubleDelegate::KxQArgDoubleDelegate(QObject* parent) : KxQArgBaseDelegate(parent) {}

QWidget* KxQArgDoubleDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const
{
  if (!hasModel(index))
    return nullptr;
  bool isOk = false;
  int decimals = index.data(KxQArgModel::PRECISION_ROLE).toInt(&isOk);
  if (!isOk)
    decimals = 2;
  const QString text = QString("%1").arg(index.data(Qt::EditRole).toDouble(), 0, 'g', 6);
  double step = 1.0;
  const int dot = text.indexOf(QLatin1Char('.'));
  if (dot >= 0)
  {
    for (int i = dot + 1; i < text.length(); ++i)
      step /= 10.0;
  }
  double minimum = boundOf(index, KxQArgModel::MIN_COLUMN).toDouble(&isOk);
  if (!isOk)
    minimum = -std::numeric_limits<double>::infinity();
  double maximum = boundOf(index, KxQArgModel::MAX_COLUMN).toDouble(&isOk);
  if (!isOk)
    maximum = std::numeric_limits<double>::infinity();
  KxQDoubleSpinBox* spinBox =
    new KxQDoubleSpinBox(decimals, minimum, maximum, step,
                         index.data(KxQArgModel::TEMPLATE_MODE_ROLE).toBool(), parent);
  connect(spinBox, SIGNAL(valueChanged(double)), this, SLOT(onValueChanged(double)));
  connect(spinBox, SIGNAL(valueChanged(QString)), this, SLOT(onValueChanged(QString)));
  return spinBox;
}

void KxQArgDoubleDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  KxQDoubleSpinBox* spinBox = qobject_cast<KxQDoubleSpinBox*>(editor);
  if (!KXQ_ASSERT(index.isValid() == true, UNIT) ||
      !KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBoxEditor != NULL", UNIT))
    return;
  const QVariant value = index.data(Qt::EditRole);
  bool isDouble = false;
  const double number = value.toDouble(&isDouble);
  if (value.type() == QVariant::String && !isDouble)
  {
    if (spinBox->placeholderText() != value.toString())
      spinBox->setEditText(value.toString());
  }
  else if (isDouble)
  {
    if (std::abs(spinBox->value() - number) > KxUtil::epsilon())
      spinBox->setValue(number);
  }
  else
  {
    KXQ_ASSERT(false, UNIT);
  }
}

void KxQArgDoubleDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const
{
  KxQDoubleSpinBox* spinBox = qobject_cast<KxQDoubleSpinBox*>(editor);
  if (!KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBoxEditor != NULL", UNIT))
    return;
  QVariant value = spinBox->value();
  if (!spinBox->placeholderText().isEmpty())
    value = spinBox->placeholderText();
  bool isCurrent = false;
  bool isNew = false;
  const double current = index.data(Qt::EditRole).toDouble(&isCurrent);
  const double next = value.toDouble(&isNew);
  if (isCurrent && isNew && std::abs(current - next) <= KxUtil::epsilon())
    return;
  if (!isNew && index.data(Qt::EditRole).toString() == value.toString())
    return;
  model->setData(index, value, Qt::EditRole);
}

// --- 64-bit integers ----------------------------------------------------------

KxQArgLLongDelegate::KxQArgLLongDelegate(QObject* parent) : KxQArgBaseDelegate(parent) {}

QWidget* KxQArgLLongDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const
{
  if (!hasModel(index))
    return nullptr;
  KxQLLongSpinBox* spinBox = new KxQLLongSpinBox(parent);
  bool isOk = false;
  const qlonglong minimum = boundOf(index, KxQArgModel::MIN_COLUMN).toLongLong(&isOk);
  spinBox->setMinimum(isOk ? minimum : std::numeric_limits<qlonglong>::min());
  const qlonglong maximum = boundOf(index, KxQArgModel::MAX_COLUMN).toLongLong(&isOk);
  spinBox->setMaximum(isOk ? maximum : std::numeric_limits<qlonglong>::max());
  spinBox->setAutoFillBackground(true);
  spinBox->setFrame(false);
  return spinBox;
}

void KxQArgLLongDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  KxQLLongSpinBox* spinBox = qobject_cast<KxQLLongSpinBox*>(editor);
  if (!hasModel(index) || !KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBoxEditor != NULL", UNIT))
    return;
  spinBox->setValue(index.data(Qt::EditRole).toLongLong());
}

void KxQArgLLongDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const
{
  KxQLLongSpinBox* spinBox = qobject_cast<KxQLLongSpinBox*>(editor);
  if (!KXQ_ASSERT_TEXT(spinBox != nullptr, "spinBoxEditor != NULL", UNIT))
    return;
  spinBox->interpretText();
  model->setData(index, spinBox->value(), Qt::EditRole);
}

void KxQArgLLongDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const
{
  editor->setGeometry(option.rect);
}

KxQLLongSpinBox::KxQLLongSpinBox(QWidget* parent)
  : QAbstractSpinBox(parent), myMinimum(std::numeric_limits<qlonglong>::min()),
    myMaximum(std::numeric_limits<qlonglong>::max()), myValue(0)
{
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
  lineEdit()->setText(textFromValue(myValue));
  connect(lineEdit(), &QLineEdit::textEdited, this, &KxQLLongSpinBox::onEditFinished);
}

QString KxQLLongSpinBox::textFromValue(qlonglong value) const
{
  return QString::number(value);
}

qlonglong KxQLLongSpinBox::valueFromText(const QString& text) const
{
  return text.toLongLong();
}

QValidator::State KxQLLongSpinBox::validate(QString& input, int&) const
{
  bool isOk = false;
  const qlonglong v = input.toLongLong(&isOk);
  return isOk && v >= myMinimum && v <= myMaximum ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled KxQLLongSpinBox::stepEnabled() const
{
  return StepUpEnabled | StepDownEnabled;
}

void KxQLLongSpinBox::stepBy(int steps)
{
  qlonglong next = 0;
  if (__builtin_add_overflow(myValue, static_cast<qlonglong>(steps), &next))
    next = steps > 0 ? std::numeric_limits<qlonglong>::max()
                     : std::numeric_limits<qlonglong>::min();
  lineEdit()->setText(textFromValue(next));
  setValue(next);
}

void KxQLLongSpinBox::setValue(qlonglong val)
{
  if (val == myValue)
    return;
  lineEdit()->setText(textFromValue(val));
  myValue = val;
  emit valueChanged(val);
}

void KxQLLongSpinBox::onEditFinished()
{
  QString text = lineEdit()->text();
  int pos = 0;
  if (validate(text, pos) == QValidator::Acceptable)
    setValue(valueFromText(text));
  else
    lineEdit()->setText(textFromValue(myValue));
}

// --- texts --------------------------------------------------------------------

KxQArgTextDelegate::KxQArgTextDelegate(QObject* parent)
  : KxQArgBaseDelegate(parent), myCursorPosition(-1)
{
}

QWidget* KxQArgTextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const
{
  if (!hasModel(index))
    return nullptr;
  myCursorPosition = index.data(Qt::EditRole).toString().length();
  KxQLineEdit* lineEdit = new KxQLineEdit(QString(), parent);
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

void KxQArgTextDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  QLineEdit* lineEdit = qobject_cast<QLineEdit*>(editor);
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

void KxQArgTextDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const
{
  QLineEdit* lineEdit = qobject_cast<QLineEdit*>(editor);
  if (!KXQ_ASSERT(index.isValid() == true, UNIT) ||
      !KXQ_ASSERT_TEXT(lineEdit != nullptr, "editBox != NULL", UNIT))
    return;
  myCursorPosition = lineEdit->cursorPosition();
  if (lineEdit->text() != index.data(Qt::EditRole).toString())
    model->setData(index, lineEdit->text(), Qt::EditRole);
}

QSize KxQArgTextDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
  QSize size = KxQArgBaseDelegate::sizeHint(option, index);
  size.setWidth(qMin(size.width(), 150));
  return size;
}

// --- times --------------------------------------------------------------------

namespace
{
/// Set on an editor once the user changed its time.
const char* const TIME_CHANGED = "kxqTimeChanged";
} // namespace

KxQArgTimeDelegate::KxQArgTimeDelegate(QObject* parent) : KxQArgBaseDelegate(parent) {}

QWidget* KxQArgTimeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const
{
  if (!hasModel(index))
    return nullptr;
  QString format = QStringLiteral("h:mm AP");
  const QString hint = index.data(KxQArgModel::VALUE_DISPLAY_HINT_ROLE).toString();
  if (hint.startsWith(QLatin1String("Time")))
  {
    const QString rest = hintRest(index, QStringLiteral("Time"));
    if (!rest.isEmpty())
      format = rest;
  }
  QTimeEdit* timeEdit = new QTimeEdit(parent);
  timeEdit->setDisplayFormat(format);
  connect(timeEdit, &QTimeEdit::timeChanged, timeEdit,
          [timeEdit]() { timeEdit->setProperty(TIME_CHANGED, true); });
  return timeEdit;
}

void KxQArgTimeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  QTimeEdit* timeEdit = qobject_cast<QTimeEdit*>(editor);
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

void KxQArgTimeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const
{
  QTimeEdit* timeEdit = qobject_cast<QTimeEdit*>(editor);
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

// --- check boxes --------------------------------------------------------------

KxQArgCheckBoxDelegate::KxQArgCheckBoxDelegate(QObject* parent)
  : KxQArgBaseDelegate(parent), myIndicatorOffset(4)
{
}

QWidget* KxQArgCheckBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
  if (!hasModel(index))
    return nullptr;
  myEditorRect = option.rect;
  QCheckBox* checkBox = new QCheckBox(parent);
  checkBox->adjustSize();
  connect(checkBox, SIGNAL(stateChanged(int)), this, SLOT(onValueChanged(int)));
  return checkBox;
}

void KxQArgCheckBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  QCheckBox* checkBox = qobject_cast<QCheckBox*>(editor);
  if (!hasModel(index) || !KXQ_ASSERT_TEXT(checkBox != nullptr, "checkBoxEditor != NULL", UNIT))
    return;
  bool value = index.data(Qt::EditRole).toBool();
  bool isToggled = false;
  if (KxQArgTreeView* view = argTreeView(editor))
  {
    const QPoint press = view->takeLastPressPos();
    if (press.x() >= myEditorRect.left() && press.x() <= myEditorRect.left() + 15 &&
        press.y() >= myEditorRect.top() && press.y() <= myEditorRect.bottom())
    {
      value = !value;
      isToggled = true;
    }
  }
  const bool wasBlocked = checkBox->blockSignals(true);
  checkBox->setChecked(value);
  checkBox->setText(QString());
  checkBox->blockSignals(wasBlocked);
  if (isToggled)
    setModelData(checkBox, const_cast<QAbstractItemModel*>(index.model()), index);
}

void KxQArgCheckBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                          const QModelIndex& index) const
{
  QCheckBox* checkBox = qobject_cast<QCheckBox*>(editor);
  if (checkBox == nullptr || model == nullptr)
    return;
  if (checkBox->isChecked() != index.data(Qt::EditRole).toBool())
    model->setData(index, checkBox->isChecked(), Qt::EditRole);
}

void KxQArgCheckBoxDelegate::updateEditorGeometry(QWidget* editor,
                                                  const QStyleOptionViewItem& option,
                                                  const QModelIndex&) const
{
  QRect rect = option.rect;
  rect.setLeft(rect.left() + myIndicatorOffset);
  editor->setGeometry(rect);
}

void KxQArgCheckBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return;
  painter->save();
  drawBackground(painter, option, index);
  QStyle* style = QApplication::style();
  QStyleOptionButton button;
  const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &button, nullptr);
  button.rect = QRect(option.rect.left() + 4,
                      option.rect.top() + (option.rect.height() - indicator.height()) / 2,
                      indicator.width(), indicator.height());
  button.state = editorFlagsForIndex(
    index.data(Qt::EditRole).toBool() ? QStyle::State_On : QStyle::State_Off, index);
  QStyle* widgetStyle = option.widget != nullptr ? option.widget->style() : style;
  widgetStyle->drawControl(QStyle::CE_CheckBox, &button, painter, option.widget);
  painter->restore();
}

// --- colours ------------------------------------------------------------------

namespace
{
QColor colorOf(const QModelIndex& index)
{
  return QColor(static_cast<QRgb>(index.data(Qt::EditRole).toInt()));
}
} // namespace

KxQArgColorDelegate::KxQArgColorDelegate(QObject* parent)
  : KxQArgBaseDelegate(parent), myColor(Qt::black)
{
}

QWidget* KxQArgColorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return nullptr;
  KxQColorEditBox* box = new KxQColorEditBox(myColor, parent, nullptr, Qt::WindowFlags(), true);
  myColorEditBox = box;
  myEditIndex = index;
  box->adjustSize();
  return box;
}

void KxQArgColorDelegate::setEditorData(QWidget*, const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT) ||
      !KXQ_ASSERT_TEXT(myColorEditBox != nullptr, "myColorEditBoxPtr", UNIT))
    return;
  disconnect(myColorEditBox, nullptr, this, nullptr);
  myColorEditBox->setColor(colorOf(index));
  myColorText = myColorEditBox->text();
  connect(myColorEditBox, SIGNAL(colorChanged(QRgb)), this, SLOT(onColorChanged()),
          Qt::UniqueConnection);
}

bool KxQArgColorDelegate::changedColor(uint* rgb) const
{
  if (myColorEditBox == nullptr)
    return false;
  const QString text = myColorEditBox->text();
  if (text.compare(myColorText, Qt::CaseInsensitive) == 0)
    return false;
  QString digits = text;
  if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    digits.remove(0, 2);
  bool isOk = false;
  *rgb = digits.toUInt(&isOk, 16);
  return isOk;
}

void KxQArgColorDelegate::onColorChanged()
{
  uint rgb = 0;
  if (!changedColor(&rgb) || myEditIndex.model() == nullptr)
    return;
  const_cast<QAbstractItemModel*>(myEditIndex.model())->setData(myEditIndex, rgb, Qt::EditRole);
  myColorText = myColorEditBox->text();
}

void KxQArgColorDelegate::setModelData(QWidget*, QAbstractItemModel* model,
                                       const QModelIndex& index) const
{
  uint rgb = 0;
  if (changedColor(&rgb))
    model->setData(index, rgb, Qt::EditRole);
}

void KxQArgColorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return;
  painter->save();
  KxQArgBaseDelegate::paint(painter, option, index);
  const QRect cell = option.rect;
  if (cell.width() > 55)
  {
    const QColor colour = colorOf(index);
    painter->fillRect(QRect(cell.left() + cell.width() - 55, cell.top(), 50, cell.height()),
                      colour);
    QColor textColour(Qt::black);
    if ((option.state & QStyle::State_Selected) != 0 || index.data(272).isValid())
      textColour = Qt::white;
    else if (index.column() >= 5 && index.column() <= 7)
      textColour = Qt::gray;
    painter->setPen(textColour);
    painter->drawText(QRect(cell.left() + 5, cell.top(), cell.width() - 10, cell.height()),
                      Qt::AlignVCenter | Qt::AlignLeft, KxQColorEditBox::colorToText(colour));
  }
  painter->restore();
}

QSize KxQArgColorDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
  return QSize(140, 24);
}

// --- without editor -----------------------------------------------------------

KxQArgSeparatorDelegate::KxQArgSeparatorDelegate(QObject* parent) : KxQArgBaseDelegate(parent) {}

void KxQArgSeparatorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return;
  painter->save();
  QStyleOptionViewItem completed(option);
  initStyleOption(&completed, index);
  const int d = qMax(0, completed.decorationSize.width());
  const QRect r = completed.rect;
  const int x = r.left() - (completed.decorationPosition == QStyleOptionViewItem::Left ? d : 0);
  const int width = r.width() + d;
  painter->fillRect(QRect(x, r.top(), width, 1), Qt::lightGray);
  painter->translate(0, 1);
  painter->fillRect(QRect(x, r.top(), width, r.height() - 4), Qt::white);
  painter->fillRect(QRect(x, r.top() + r.height() - 4, width, 3), Qt::gray);
  painter->restore();
}

QSize KxQArgSeparatorDelegate::sizeHint(const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
  return index.data(Qt::SizeHintRole).toSize();
}

KxQArgListDelegate::KxQArgListDelegate(QObject* parent) : KxQArgBaseDelegate(parent) {}

void KxQArgListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return;
  if (index.column() != 0)
    return;
  painter->save();
  QStyleOptionViewItem completed(option);
  initStyleOption(&completed, index);
  completed.font.setWeight(75);
  KxQArgBaseDelegate::paint(painter, completed, index);
  painter->restore();
}

QSize KxQArgListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (index.column() == 0)
    size.setWidth(size.width() + 20);
  return size;
}

KxQArgNullDelegate::KxQArgNullDelegate(QObject* parent) : KxQArgBaseDelegate(parent) {}

QWidget* KxQArgNullDelegate::createEditor(QWidget*, const QStyleOptionViewItem&,
                                          const QModelIndex&) const
{
  return nullptr;
}

void KxQArgNullDelegate::setEditorData(QWidget*, const QModelIndex&) const {}

void KxQArgNullDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {}

void KxQArgNullDelegate::updateEditorGeometry(QWidget*, const QStyleOptionViewItem&,
                                              const QModelIndex&) const
{
}
