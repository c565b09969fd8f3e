#include "KxQGui/KxQTriangleButtonBox.h"

#include "KxQCore/KxQEnv.h"
#include "KxQGui/KxQTriangleButton.h"

#include <QApplication>
#include <QGridLayout>
#include <QPainter>

namespace
{
struct Cell
{
  int row;
  int column;
  int rowSpan;
  int columnSpan;
  Qt::Alignment alignment;
};

// Above, below, left and right of the centre square at row 3, column 3.
const Cell CELLS[KxQTriangleButtonBox::BUTTON_COUNT] = {
    {2, 2, 1, 3, Qt::AlignBottom | Qt::AlignHCenter},
    {4, 2, 1, 3, Qt::AlignTop | Qt::AlignHCenter},
    {2, 2, 3, 1, Qt::AlignVCenter | Qt::AlignRight},
    {2, 4, 3, 1, Qt::AlignVCenter | Qt::AlignLeft},
};
} // namespace

KxQTriangleButtonBox::KxQTriangleButtonBox(const KxQTriangleButtonInfo &button0,
                                           const KxQTriangleButtonInfo &button1,
                                           const KxQTriangleButtonInfo &button2,
                                           const KxQTriangleButtonInfo &button3, QWidget *parent)
    : QWidget(parent)
{
  QGridLayout *layout = new QGridLayout(this);
  layout->setSpacing(0);
  layout->setContentsMargins(4, 4, 4, 4);
  const KxQTriangleButtonInfo *infos[BUTTON_COUNT] = {&button0, &button1, &button2, &button3};
  for (int i = 0; i < BUTTON_COUNT; ++i)
  {
    const KxQTriangleButtonInfo &info = *infos[i];
    KxQTriangleButton *button = new KxQTriangleButton(i, DEPTH, INNER_WIDTH, this);
    myButtons[i] = button;
    if (!info.iconName.isEmpty())
      button->setIconSet(KxQEnv::getIt()->icon(info.iconName, info.iconRelativePath, false));
    if (!info.toolTip.isEmpty())
      button->setToolTip(info.toolTip);
    const Cell &cell = CELLS[i];
    layout->addWidget(button, cell.row, cell.column, cell.rowSpan, cell.columnSpan, cell.alignment);
    if (info.receiver != nullptr)
    {
      if (!info.pressedSlot.isEmpty())
        connect(button, SIGNAL(pressed()), info.receiver, info.pressedSlot.toLatin1().constData());
      if (!info.releasedSlot.isEmpty())
        connect(button, SIGNAL(released()), info.receiver,
                info.releasedSlot.toLatin1().constData());
    }
    button->setFocusProxy(this);
  }
  layout->setRowMinimumHeight(3, INNER_WIDTH + 4);
  layout->setColumnMinimumWidth(3, INNER_WIDTH + 4);
  for (int i : {2, 4})
  {
    layout->setRowStretch(i, 3);
    layout->setColumnStretch(i, 3);
  }
  adjustSize();
  setFocusPolicy(Qt::ClickFocus);
}

KxQTriangleButtonBox::~KxQTriangleButtonBox() = default;

KxQTriangleButton *KxQTriangleButtonBox::button(int index) const
{
  return index >= 0 && index < BUTTON_COUNT ? myButtons[index] : nullptr;
}

void KxQTriangleButtonBox::focusInEvent(QFocusEvent *event)
{
  QWidget::focusInEvent(event);
  emit focusChanged(true);
}

void KxQTriangleButtonBox::focusOutEvent(QFocusEvent *event)
{
  QWidget::focusOutEvent(event);
  emit focusChanged(false);
}

void KxQTriangleButtonBox::paintEvent(QPaintEvent *event)
{
  if (!updatesEnabled())
    return;
  QWidget::paintEvent(event);
  if (!hasFocus())
    return;
  QPainter painter(this);
  painter.setPen(QPen(QApplication::palette().color(QPalette::Highlight), 2, Qt::SolidLine,
                      Qt::SquareCap, Qt::BevelJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(1, 1, width() - 2, height() - 2);
}
