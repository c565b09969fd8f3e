#ifndef KXQUSERPREFS_H
#define KXQUSERPREFS_H

#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QStringList>

class QComboBox;
class QSettings;
class QSplitter;
class QTableView;
class QTreeView;

/// Base of the preference objects: each owns one settings group, reads itself
/// from it and writes itself back.
class KxQUserPrefs : public QObject
{
  Q_OBJECT

public:
  explicit KxQUserPrefs(QObject *parent = nullptr, const char *name = nullptr);
  ~KxQUserPrefs() override;

  virtual bool setPrefs(const KxQUserPrefs *other) = 0;
  virtual KxQUserPrefs *clone() = 0;
  virtual KxQUserPrefs *createDefault() = 0;

public slots:
  virtual void saveState();
  virtual void readState();
  virtual void notifyObservers();

public:
  virtual QString settingsGroup() = 0;
  virtual void doSaveState(QSettings *settings) = 0;
  virtual void doReadState(QSettings *settings) = 0;
  virtual bool containsState(QSettings *settings);
  virtual QString legacyGroupName();
  virtual void doReadLegacyState(QSettings *settings);
  virtual QColor readColor(QSettings *settings, const QString &key);
  virtual void writeColor(QSettings *settings, const QString &key, const QColor &color);
  virtual QFont readFont(QSettings *settings, const QString &key, const QFont &defaultFont);
  virtual void writeFont(QSettings *settings, const QString &key, const QFont &font);
  virtual int getComboBoxItems(QComboBox *box, QStringList *items);
  virtual int setComboBoxItems(const QStringList &items, QComboBox *box);

public:
  static void setImportOrganization(const QString &organization);
  static bool isImportingSettings();
  /// The earlier organisation read while importing; empty otherwise.
  static QString importOrganization();
  static void copyStringList(const QStringList &from, QStringList *to);
  static void copyIndexHash(const QHash<int, int> &from, QHash<int, int> *to);
  static void saveSplitterSizes(QSplitter *splitter, QHash<int, int> *sizes);
  static void restoreSplitterSizes(const QHash<int, int> &sizes, QSplitter *splitter);
  static int saveTableColumnWidths(QTableView *view, QHash<int, int> *widths);
  static int saveTreeColumnWidths(QTreeView *view, QHash<int, int> *widths);
  static int restoreTableColumnWidths(const QHash<int, int> &widths, QTableView *view);
  static int restoreTreeColumnWidths(const QHash<int, int> &widths, QTreeView *view);
  /// Returns once every save handed to the background writer is on disk.
  static void waitForBackgroundSaves();
  /// Writes every save made so far and waits for it; for the end of the
  /// application, whose loop no longer turns.
  static void finishSaves();

protected:
  /// saveState() whose disk write, if any, runs on the background writer:
  /// the caller works out what changed, never waits on the disk. For the
  /// defaults a store lacks, written when the preferences are made (a read
  /// meanwhile finds them missing and takes the same defaults).
  void saveStateInBackground();

signals:
  void prefsChanged();
};

#endif // KXQUSERPREFS_H
