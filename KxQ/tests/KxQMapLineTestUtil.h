#ifndef KXQMAPLINETESTUTIL_H
#define KXQMAPLINETESTUTIL_H

// Info lines in tests: one line as the producer hands it to a descriptor,
// and a list of written lines that frees them.

#include "KxQMap/KxQArgInfo.h"

#include "config/KxArgumentBuilder.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace kxqtest
{
/// A line as the producer hands it over: the keyword, then the arguments.
inline std::unique_ptr<KxArgumentBuilder> lineOf(const QString &text)
{
  std::unique_ptr<KxArgumentBuilder> args(KxQArgInfo::createArgumentBuilder());
  args->addPlain(text.toUtf8().constData());
  return args;
}

/// Lines one per text line, for readable comparisons.
inline std::string joined(const QStringList &lines)
{
  return lines.join(QLatin1Char('\n')).toStdString();
}

/// Lines written by descriptors; owns them.
struct Lines
{
  Lines() = default;
  Lines(const Lines &) = delete;
  Lines &operator=(const Lines &) = delete;
  ~Lines() { clear(); }
  void clear()
  {
    for (KxArgumentBuilder *line : lines)
      delete line;
    lines.clear();
  }
  QStringList texts() const
  {
    QStringList result;
    for (KxArgumentBuilder *line : lines)
      result.append(QString::fromUtf8(line->getFullString()));
    return result;
  }
  KxQArgTaskBuilder::Lines lines;
};
} // namespace kxqtest

#endif // KXQMAPLINETESTUTIL_H
