#include "KxQArgView/KxQArgColorDelegate.h"

#include "KxQArgDelegateUtil.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQColorEditBox.h"

#include <QPainter>

namespace
{
const char *const UNIT = "KxQArgView/KxQArgColorDelegate";

QColor colorOf(const QModelIndex &index)
{
  return QColor(static_cast<QRgb>(index.data(Qt::EditRole).toInt()));
}
} // namespace

KxQArgColorDelegate::KxQArgColorDelegate(QObject *parent)
    : KxQArgBaseDelegate(parent), myColor(Qt::black)
{
}

QWidget *KxQArgColorDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &index) const
{
  if (!KXQ_ASSERT(index.isValid() == true, UNIT))
    return nullptr;
  KxQColorEditBox *box = new KxQColorEditBox(myColor, parent, nullptr, Qt::WindowFlags(), true);
  myColorEditBox = box;
  myEditIndex = index;
  box->adjustSize();
  return box;
}

void KxQArgColorDelegate::setEditorData(QWidget *, const QModelIndex &index) const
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

bool KxQArgColorDelegate::changedColor(uint *rgb) const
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
  const_cast<QAbstractItemModel *>(myEditIndex.model())->setData(myEditIndex, rgb, Qt::EditRole);
  myColorText = myColorEditBox->text();
}

void KxQArgColorDelegate::setModelData(QWidget *, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
  uint rgb = 0;
  if (changedColor(&rgb))
    model->setData(index, rgb, Qt::EditRole);
}

void KxQArgColorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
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

QSize KxQArgColorDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
  return QSize(140, 24);
}
