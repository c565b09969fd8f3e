#ifndef KXQACTIONSET_H
#define KXQACTIONSET_H

#include <QObject>

class KxQAction;

/// Base of the objects that build a window's named actions. The actions are
/// children of the set's parent, not of the set.
class KxQActionSet : public QObject
{
  Q_OBJECT

public:
  explicit KxQActionSet(QObject *parent);
  ~KxQActionSet() override;

  /// slot is a slot signature of the set ("1handleCancel()") or null.
  KxQAction *createAction(const QString &iconFile, const QString &iconSubDir, const QString &text,
                          const QString &toolTip, const char *slot, const QString &key,
                          const QString &shortcut);
  KxQAction *createToggleAction(const QString &iconFile, const QString &iconSubDir,
                                const QString &text, const QString &toolTip, const char *slot,
                                const QString &key);
  KxQAction *createStringAction(const QString &param, const QString &iconFile,
                                const QString &iconSubDir, const QString &text,
                                const QString &toolTip, const char *slot, const QString &key,
                                const QString &shortcut);
  KxQAction *createIntToggleAction(int param, const QString &iconFile, const QString &iconSubDir,
                                   const QString &text, const QString &toolTip, const char *slot,
                                   const QString &key);
  KxQAction *createStringToggleAction(const QString &param, const QString &iconFile,
                                      const QString &iconSubDir, const QString &text,
                                      const QString &toolTip, const char *slot, const QString &key);

private:
  void finishAction(KxQAction *action, const QString &toolTip, const QString &key,
                    const char *signal, const char *slot);
};

#endif // KXQACTIONSET_H
