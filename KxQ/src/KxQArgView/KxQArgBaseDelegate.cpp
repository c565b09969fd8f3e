#include "KxQArgView/KxQArgBaseDelegate.h"

#include "KxQArgModel/KxQArgModel.h"
#include "KxQArgModel/KxQArgSearchBase.h"
#include "KxQArgView/KxQArgTreeView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

KxQArgBaseDelegate::KxQArgBaseDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void KxQArgBaseDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
  QStyleOptionViewItem styled = styleOption(option, index);
  styled.state &= ~QStyle::State_HasFocus;
  drawBackground(painter, styled, index);
  alignCell(&styled, index);
  if (index.data(Qt::DisplayRole).toString().isEmpty())
    QStyledItemDelegate::paint(painter, styled, index);
  else
    paintRichText(painter, styled, index);
}

void KxQArgBaseDelegate::drawBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
  const bool isSelected = (option.state & QStyle::State_Selected) != 0;
  if (isSelected || index.data(272).isValid())
  {
    painter->fillRect(option.rect, option.palette.brush(QPalette::Current, QPalette::Highlight));
  }
  else if (index.column() == KxQArgModel::VALUE_COLUMN && (index.flags() & Qt::ItemIsEditable) != 0)
  {
    const int type =
        index.sibling(index.row(), KxQArgModel::TYPE_COLUMN).data(Qt::DisplayRole).toInt();
    if (type != 8 && type != 10)
      painter->fillRect(option.rect, QColor(0xffffe6));
  }
  painter->save();
  QPen pen(QColor(isSelected ? 0x3999ff : 0xcccccc), 1.0, Qt::SolidLine, Qt::SquareCap,
           Qt::BevelJoin);
  painter->setPen(pen);
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  painter->restore();
}

int KxQArgBaseDelegate::alignmentShift(const QStyleOptionViewItem &option, const QModelIndex &index,
                                       const QVariant &alignment) const
{
  if (!alignment.canConvert<KxQArgModel::NumericAlignmentType>())
    return 0;
  KxQArgModel::NumericAlignmentType record = alignment.value<KxQArgModel::NumericAlignmentType>();
  const QFontMetrics metrics = option.fontMetrics;
  if (record.font != option.font || record.width < 1)
    record.width = metrics.horizontalAdvance(QString::number(record.maxValue));
  const QString text = index.data(Qt::DisplayRole).toString();
  const int dot = text.indexOf(QLatin1Char('.'));
  const QString integerPart = dot < 0 ? text : text.left(dot);
  return qMax(0, record.width - metrics.horizontalAdvance(integerPart));
}

void KxQArgBaseDelegate::alignNumber(QStyleOptionViewItem *option, const QModelIndex &index,
                                     const QVariant &alignment) const
{
  const QString text = index.data(Qt::DisplayRole).toString();
  const int textWidth = option->fontMetrics.horizontalAdvance(text);
  if (textWidth >= option->rect.width())
    return;
  // Moved only as far as the whole text still fits: a number pushed past
  // the cell's edge would be shown cut.
  const int shift = alignmentShift(*option, index, alignment);
  if (shift > 0 && shift + textWidth + 2 * TEXT_MARGIN <= option->rect.width())
    option->rect.setLeft(option->rect.left() + shift);
}

void KxQArgBaseDelegate::alignCell(QStyleOptionViewItem *option, const QModelIndex &index) const
{
  const QVariant alignment = index.data(KxQArgModel::NUMERIC_ALIGNMENT_ROLE);
  if (alignment.isValid())
    alignNumber(option, index, alignment);
}

int KxQArgBaseDelegate::decorationWidth(const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
  QStyleOptionViewItem completed(option);
  initStyleOption(&completed, index);
  return (completed.features & QStyleOptionViewItem::HasDecoration) != 0
             ? completed.decorationSize.width()
             : 0;
}

QString KxQArgBaseDelegate::fittedText(const QModelIndex &index,
                                       const QStyleOptionViewItem &option) const
{
  const QString text = cellText(index);
  int lines = 1;
  textLayoutSize(text, option.font, option, &lines, nullptr);
  if (text.isEmpty() || (isWordWrap() && lines > 1))
    return text;
  QFont font = option.font;
  const QString markup = cellMarkup(index);
  int room = option.rect.width() - decorationWidth(option, index) - 2 * TEXT_MARGIN;
  if (!markup.isEmpty())
  {
    QFont bold(font);
    bold.setBold(true);
    room -= QFontMetrics(bold).horizontalAdvance(QStringLiteral(" [?, for more]"));
  }
  const QFontMetrics metrics(font);
  if (metrics.horizontalAdvance(text) <= room)
    return text;
  return metrics.elidedText(text, Qt::ElideRight, qMax(0, room));
}

QString KxQArgBaseDelegate::shownText(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
  const KxQArgBaseDelegate *painter = textDelegate(index);
  if (painter != nullptr && painter != this)
    return painter->shownText(option, index);
  if (index.data(Qt::DisplayRole).toString().isEmpty())
    return QString();
  QStyleOptionViewItem styled = styleOption(option, index);
  alignCell(&styled, index);
  return fittedText(index, styled);
}

const KxQArgBaseDelegate *KxQArgBaseDelegate::textDelegate(const QModelIndex &) const
{
  return this;
}

bool KxQArgBaseDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
  if (event != nullptr && event->type() == QEvent::ToolTip && index.isValid())
  {
    const KxQArgBaseDelegate *painter = textDelegate(index);
    const QString whole = painter != nullptr ? painter->cellText(index) : QString();
    // A cell too narrow for its text shows the whole of it here.
    if (!whole.isEmpty() && shownText(option, index) != whole)
    {
      QToolTip::showText(event->globalPos(), whole, view != nullptr ? view->viewport() : nullptr,
                         option.rect);
      return true;
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QStyleOptionViewItem KxQArgBaseDelegate::styleOption(const QStyleOptionViewItem &option,
                                                     const QModelIndex &index) const
{
  QStyleOptionViewItem styled(option);
  if (index.data(KxQArgModel::MODIFIED_ROLE).toBool() &&
      index.data(KxQArgModel::VALUE_EDITABLE_ROLE).toBool())
    styled.font.setItalic(true);
  styled.font.setPointSize(8);
  styled.fontMetrics = QFontMetrics(styled.font);
  return styled;
}

QStyle::State KxQArgBaseDelegate::editorFlagsForIndex(QStyle::State state,
                                                      const QModelIndex &index) const
{
  if ((index.flags() & Qt::ItemIsEditable) != 0)
    return state | QStyle::State_Enabled;
  return state & ~QStyle::State_Enabled;
}

KxQArgTreeView *KxQArgBaseDelegate::argTreeView(QWidget *widget) const
{
  for (QWidget *w = widget; w != nullptr; w = w->parentWidget())
  {
    if (KxQArgTreeView *view = qobject_cast<KxQArgTreeView *>(w))
      return view;
  }
  return nullptr;
}

bool KxQArgBaseDelegate::isWordWrap() const
{
  return false;
}

void KxQArgBaseDelegate::textLayoutSize(const QString &, const QFont &,
                                        const QStyleOptionViewItem &, int *lineCount,
                                        int *width) const
{
  if (lineCount != nullptr)
    *lineCount = 1;
  if (width != nullptr)
    *width = 0;
}

QString KxQArgBaseDelegate::cellText(const QModelIndex &index) const
{
  return index.data(Qt::DisplayRole).toString();
}

QString KxQArgBaseDelegate::cellMarkup(const QModelIndex &index) const
{
  if (index.column() == KxQArgModel::DESCRIPTION_COLUMN &&
      index.data(KxQArgModel::HAS_EXTRA_EXPLANATION_ROLE).toBool() && !cellText(index).isEmpty())
    return QStringLiteral("<b>[?, for more]</b>");
  return QString();
}

QString KxQArgBaseDelegate::richText(const QModelIndex &index, const QStyleOptionViewItem &option,
                                     int *lineCount) const
{
  const QString italicOn = option.font.style() != QFont::StyleNormal ? "<i>" : "";
  const QString italicOff = italicOn.isEmpty() ? "" : "</i>";
  const QString boldOn = option.font.weight() > 57 ? "<b>" : "";
  const QString boldOff = boldOn.isEmpty() ? "" : "</b>";

  const QString text = fittedText(index, option);
  const QString markup = cellMarkup(index);
  int lines = 1;
  int width = 0;
  textLayoutSize(markup.isEmpty() ? cellText(index)
                                  : cellText(index) + QStringLiteral(" [?, for more]"),
                 option.font, option, &lines, &width);
  if (lineCount != nullptr)
    *lineCount = lines;
  const int h = option.fontMetrics.height();
  const int r = option.rect.bottom() - option.rect.top();

  QString pattern;
  const QString searchText = index.data(274).toString();
  const KxQArgSearchBase *searchBase = nullptr;
  if (index.model() != nullptr)
    searchBase = reinterpret_cast<const KxQArgSearchBase *>(
        const_cast<QAbstractItemModel *>(index.model())->qt_metacast("KxQArgSearchBase"));
  if (searchBase != nullptr)
    pattern = searchBase->searchStringForIndex(index);
  else if (!searchText.isEmpty())
    pattern = searchText;

  // Texts come from robots and files: each piece is escaped, and only the
  // delegate's own markup is added around them. Hits are found in the plain
  // text.
  QString html;
  if (pattern.isEmpty())
  {
    html = text.toHtmlEscaped();
  }
  else
  {
    int currentOrdinal = -1;
    bool isEmphasis = true;
    const QVariant hitsValue = index.data(KxQArgModel::MATCHED_STRINGS_ROLE);
    if (hitsValue.canConvert<KxQArgModelInterface::KxQMatchedStringCollection>())
    {
      const KxQArgModelInterface::KxQMatchedStringCollection hits =
          hitsValue.value<KxQArgModelInterface::KxQMatchedStringCollection>();
      int ordinal = 0;
      for (const KxQArgMatchedStringData *hit : hits)
      {
        if (hit == nullptr || hit->myColumn != index.column())
          continue;
        if (hit->myIsCurrent)
        {
          currentOrdinal = ordinal;
          isEmphasis = !hit->myIsWholeRow;
          break;
        }
        ++ordinal;
      }
    }
    int from = 0;
    int occurrence = 0;
    for (;;)
    {
      const int at = text.indexOf(pattern, from, Qt::CaseInsensitive);
      if (at < 0)
        break;
      html += text.mid(from, at - from).toHtmlEscaped();
      if (isEmphasis && occurrence == currentOrdinal && searchText.isEmpty())
        html += QStringLiteral("<span style=\"background-color:dodgerblue;color:black\">");
      else
        html += QStringLiteral("<span style=\"background-color:yellow;color:black\">");
      html += text.mid(at, pattern.length()).toHtmlEscaped();
      html += QStringLiteral("</span>");
      from = at + pattern.length();
      ++occurrence;
    }
    html += text.mid(from).toHtmlEscaped();
  }
  html += markup;

  QString wrapped;
  if (lines == 1)
    wrapped = QStringLiteral("<div style=\"line-height:%1px;height:%2px;\"> <span "
                             "style=\"line-height:%3px;\">");
  else
    wrapped = QStringLiteral("<div style=\"line-height:%1px;height:%2px;\"> <span "
                             "style=\"display:inline-block;line-height:%3px;\">");
  wrapped = wrapped.arg(h).arg(r).arg(h) + html + QStringLiteral("</span> </div>");
  return boldOn + italicOn + wrapped + italicOff + boldOff;
}

void KxQArgBaseDelegate::paintRichText(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
  painter->save();
  drawBackground(painter, option, index);
  const QStyleOptionViewItem styled = styleOption(option, index);
  const QString family = styled.font.toString();
  const int size = styled.font.pointSize();
  QStyleOptionViewItem completed(option);
  initStyleOption(&completed, index);

  int lineCount = 1;
  const QString html = richText(index, styled, &lineCount);
  QTextDocument document;
  document.setDocumentMargin(TEXT_MARGIN);
  QTextOption textOption = document.defaultTextOption();
  textOption.setWrapMode(isWordWrap() && lineCount > 1 ? QTextOption::WordWrap
                                                       : QTextOption::NoWrap);
  textOption.setAlignment(Qt::Alignment(0xa1));
  document.setDefaultTextOption(textOption);
  document.setTextWidth(completed.rect.width());

  const bool isReadOnly =
      index.column() == KxQArgModel::VALUE_COLUMN && (index.flags() & Qt::ItemIsEditable) == 0;
  QString body;
  if ((styled.state & QStyle::State_Selected) != 0 || index.data(272).isValid())
  {
    body = QStringLiteral("<span style=\"font-family: %1; font-size: %3pt; color:white\">%2</span>")
               .arg(family.toHtmlEscaped(), html, QString::number(size));
  }
  else if (index.data(KxQArgModel::EDITABLE_ROLE).toBool() &&
           ((index.column() >= 5 && index.column() <= 7) || isReadOnly))
  {
    body = QStringLiteral("<span style=\"font-family: %1; font-size: %3pt; color:gray\">%2</span>")
               .arg(family.toHtmlEscaped(), html, QString::number(size));
  }
  else
  {
    const QVariant colourValue = index.data(Qt::ForegroundRole);
    QColor colour(Qt::black);
    if (colourValue.canConvert<QBrush>() && colourValue.userType() == qMetaTypeId<QBrush>())
      colour = colourValue.value<QBrush>().color();
    else if (colourValue.canConvert<QColor>() && colourValue.value<QColor>().isValid())
      colour = colourValue.value<QColor>();
    body = QStringLiteral("<span style=\"font-family: %1; font-size: %3pt; color:%4\">%2</span>")
               .arg(family.toHtmlEscaped(), html, QString::number(size), colour.name());
  }
  document.setHtml(body);

  QStyleOptionViewItem plain(completed);
  plain.text.clear();
  QStyle *style = completed.widget != nullptr ? completed.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, completed.widget);
  const int decorationWidth = (completed.features & QStyleOptionViewItem::HasDecoration) != 0
                                  ? completed.decorationSize.width()
                                  : 0;
  int offset = 0;
  if (lineCount == 1)
  {
    const int h = option.fontMetrics.height();
    const int rows = h > 0 ? (option.rect.bottom() - option.rect.top()) / h : 0;
    if (rows > 1)
      offset = (rows * h - h) >> 1;
  }
  if (completed.rect.width() > 0)
  {
    painter->translate(completed.rect.left() + decorationWidth, completed.rect.top() + offset);
    document.drawContents(
        painter, QRectF(0, 0, completed.rect.width() - decorationWidth, completed.rect.height()));
  }
  painter->restore();
}

QSize KxQArgBaseDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(qMax(size.height(), 32));
  const QString text = index.data(Qt::DisplayRole).toString();
  if (index.column() == KxQArgModel::VALUE_COLUMN)
  {
    const int p = text.indexOf(QLatin1Char('.'));
    if (p > 0)
      size.setWidth(size.width() + 2 * (text.length() - p));
  }
  if (text.isEmpty())
    return size;
  // Room for the text as it is painted: in the cell font, shifted to its
  // decimal alignment, inside the text margins.
  const QStyleOptionViewItem styled = styleOption(option, index);
  const QString shown = cellText(index);
  int needed = styled.fontMetrics.horizontalAdvance(shown) + 2 * TEXT_MARGIN + 1 +
               decorationWidth(styled, index);
  const QString markup = cellMarkup(index);
  if (!markup.isEmpty())
  {
    QFont bold(styled.font);
    bold.setBold(true);
    needed += QFontMetrics(bold).horizontalAdvance(QStringLiteral(" [?, for more]"));
  }
  const QVariant alignment = index.data(KxQArgModel::NUMERIC_ALIGNMENT_ROLE);
  if (alignment.isValid())
    needed += alignmentShift(styled, index, alignment);
  size.setWidth(qMax(size.width(), needed));
  return size;
}

void KxQArgBaseDelegate::onValueChanged(int)
{
  commitSender();
}

void KxQArgBaseDelegate::onValueChanged(double)
{
  commitSender();
}

void KxQArgBaseDelegate::onValueChanged(const QString &)
{
  commitSender();
}

void KxQArgBaseDelegate::commitSender()
{
  QWidget *editor = qobject_cast<QWidget *>(sender());
  if (editor == nullptr)
    return;
  KxQArgTreeView *view = argTreeView(editor);
  if (view == nullptr)
  {
    emit commitData(editor);
    return;
  }
  // A signal of an editor's inner widget commits the editor itself, the
  // view's viewport's child.
  while (editor->parentWidget() != nullptr && editor->parentWidget() != view->viewport())
    editor = editor->parentWidget();
  connect(this, SIGNAL(commitData(QWidget *)), view, SLOT(commitData(QWidget *)));
  emit commitData(editor);
  disconnect(this, nullptr, view, nullptr);
}
