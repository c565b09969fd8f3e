#ifndef KXQCONFIGARGUSERDATA_H
#define KXQCONFIGARGUSERDATA_H

#include "KxQCore/KxQArgModelInterface.h"
#include "config/KxCloneable.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class KxConfigArg;
class KxQArgParamLink;

/// What the client keeps on one parameter besides its core value: the
/// default, the text of a placeholder or of an entry the type cannot take,
/// a user text, search hits, condition links, the listening views and a
/// reference object (the task that stands for what the parameter names).
/// Attached to the parameter, which owns it and clones it with itself.
class KxQConfigArgUserData : public KxCloneable
{
public:
  typedef QList<KxQArgParamLink *> LinkList;

  KxQConfigArgUserData();
  /// Copies the default, texts and reference object (shared with the
  /// original); starts without hits, listeners and links.
  KxQConfigArgUserData(const KxQConfigArgUserData &other);
  ~KxQConfigArgUserData() override;
  KxQConfigArgUserData &operator=(const KxQConfigArgUserData &) = delete;

  KxCloneable *clone() const override;

  bool addListener(QObject *listener);
  bool removeListener(QObject *listener);
  bool hasListeners() const;

  QVariant getDefaultValue() const;
  void setDefaultValue(const QVariant &value);
  QString getText() const;
  int getTextKind() const;
  void setText(const QString &text, int kind);
  QString getUserText() const;
  void setUserText(const QString &text);

  /// The reference object while it lives, else null.
  QObject *refObject() const;
  /// Takes the object; the one held before is deleted later once no copy
  /// of this user data holds it any more.
  void setRefObject(QObject *object);

  KxQArgModelInterface::KxQMatchedStringCollection &matchedStringData();
  LinkList &conditionLinks();
  LinkList &observerLinks();

  /// The parameter this user data belongs to; set whenever it is fetched
  /// through KxQConfigArg::getUserData.
  KxConfigArg *owner() const;
  void setOwner(KxConfigArg *arg);

  static KxQArgParamLink *findObserverLink(const LinkList &list, KxConfigArg *arg);
  static KxQArgParamLink *findConditionLink(const LinkList &list, KxConfigArg *arg,
                                            const QString &value, int op);
  static KxQArgParamLink *findLink(const LinkList &list, KxConfigArg *arg, bool isCondition,
                                   const QString &value, int op);

private:
  struct RefHolder;

  /// Removes this parameter's links here and on the other side.
  void releaseLinks();
  /// Drops (and frees) the links of a list that point at arg.
  static void dropLinksTo(LinkList *list, const KxConfigArg *arg);

  std::shared_ptr<RefHolder> myRef;
  KxQArgModelInterface::KxQMatchedStringCollection myMatchedStrings;
  LinkList myConditionLinks;
  LinkList myObserverLinks;
  QString myText;
  qint32 myTextKind;
  QList<QObject *> myListeners;
  QVariant myDefaultValue;
  QString myUserText;
  KxConfigArg *myOwner;
};

#endif // KXQCONFIGARGUSERDATA_H
