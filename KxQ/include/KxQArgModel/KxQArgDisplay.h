#ifndef KXQARGDISPLAY_H
#define KXQARGDISPLAY_H

#include <QMap>
#include <QObject>
#include <QString>

/// The translated texts of parameter types and priority levels, with
/// lookups both ways. One instance per process, made on first use on the
/// GUI thread; its texts are those of the language in force then.
class KxQArgDisplay : public QObject
{
  Q_OBJECT

public:
  static KxQArgDisplay *getIt();
  ~KxQArgDisplay() override;

  /// The type whose text equals text; 0 when none does.
  virtual int typeFromText(const QString &text);
  /// The priority whose text equals text; 5 when none does.
  virtual int priorityFromText(const QString &text);
  /// Empty for a level without text.
  virtual QString priorityText(int priority);
  /// Empty for a type without text.
  virtual QString typeText(int type);

private:
  KxQArgDisplay();

  QMap<qint32, QString> myTypeTexts;
  QMap<qint32, QString> myPriorityTexts;
};

#endif // KXQARGDISPLAY_H
