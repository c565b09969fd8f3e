#ifndef KXQSTRINGHISTORYUSERPREFS_H
#define KXQSTRINGHISTORYUSERPREFS_H

#include "KxQCore/KxQUserPrefs.h"

#include <QByteArray>
#include <QStringList>

/// One current string and a bounded, duplicate-free list of earlier ones,
/// most recent first.
class KxQStringHistoryUserPrefs : public KxQUserPrefs
{
  Q_OBJECT

public:
  enum
  {
    MAX_HISTORY_COUNT_MAX = 100
  };

  KxQStringHistoryUserPrefs(const QString &group, bool isRead = true, QObject *parent = nullptr,
                            const char *name = nullptr);
  ~KxQStringHistoryUserPrefs() override;

  bool setPrefs(const KxQUserPrefs *other) override;
  KxQUserPrefs *clone() override;
  KxQUserPrefs *createDefault() override;
  QString settingsGroup() override;

  virtual QString getCurrent();
  virtual int getMaxHistoryCount();
  virtual QStringList getHistory();
  virtual void clearHistory();

public slots:
  virtual void setCurrent(const QString &str);
  virtual void setMaxHistoryCount(int maxCount);

protected:
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;
  /// Takes the first equal entry out of the history; false when absent.
  bool removeHistoryEntry(const QString &str);
  /// Puts an entry at the front of the history unless it is there already.
  void prependHistoryEntry(const QString &str);
  /// Sets the current string without touching the history or emitting.
  void setCurrentQuietly(const QString &str);

private:
  QByteArray myGroup;
  QString myCurrent;
  int myMaxCount;
  QStringList myHistory;
};

#endif // KXQSTRINGHISTORYUSERPREFS_H
