#include "KxQCore/KxQPlainText.h"

#include <QTextDocument>

QString KxQ::richFromPlain(const QString &text)
{
  QString rich = text.toHtmlEscaped();
  rich.replace(QLatin1Char('\n'), QLatin1String("<br>"));
  return rich;
}

QString KxQ::plainToolTip(const QString &text)
{
  if (!Qt::mightBeRichText(text))
    return text;
  // White space kept as in a plain tool tip, which does not wrap either.
  return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}
