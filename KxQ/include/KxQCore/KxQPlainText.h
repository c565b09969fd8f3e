#ifndef KXQPLAINTEXT_H
#define KXQPLAINTEXT_H

#include <QString>

/// Text from a robot or a file (names, paths, its own messages) is shown as
/// it is, never read as markup. A label or a box whose message is plain text
/// shows it as plain text; a rich message of the application keeps its
/// markup and escapes what it quotes (QString::toHtmlEscaped); a tool tip,
/// which has no format of its own, goes through plainToolTip.
namespace KxQ
{
/// Sets a QLabel, a QMessageBox or a KxQMessageBox to show its text as
/// plain text.
template <class TextShower>
void showAsPlainText(TextShower *shower)
{
  shower->setTextFormat(Qt::PlainText);
}

/// Plain text as rich text that reads the same: escaped, its line breaks
/// kept; for a rich-text box that shows plain messages too.
QString richFromPlain(const QString &text);

/// A tool tip (or What's This text) that reads as it is: a text Qt would
/// take for markup is turned into rich text that shows it literally, line
/// breaks and spaces kept; any other text is returned unchanged.
QString plainToolTip(const QString &text);
} // namespace KxQ

#endif // KXQPLAINTEXT_H
