#ifndef KXQDESCRIPTIVEITEM_H
#define KXQDESCRIPTIVEITEM_H

#include <QObject>
#include <QString>

/// One condition of a robot, named by an item name that is its key within
/// its list, with a short and a long description.
class KxQDescriptiveItem : public QObject
{
  Q_OBJECT
  Q_PROPERTY(QString itemName READ itemName)
  Q_PROPERTY(QString displayName READ displayName)
  Q_PROPERTY(QString shortDescription READ shortDescription)
  Q_PROPERTY(QString longDescription READ longDescription)

public:
  KxQDescriptiveItem(const QString &itemName, const QString &shortDescription,
                     const QString &longDescription, QObject *parent = nullptr);
  ~KxQDescriptiveItem() override;

  virtual QString itemName() const;
  virtual QString displayName() const;
  virtual QString shortDescription() const;
  virtual QString longDescription() const;
  /// A new unparented copy of the same class.
  virtual KxQDescriptiveItem *clone() const = 0;
  /// The three texts are equal, letter case counting.
  virtual bool isEqual(const KxQDescriptiveItem *other) const;
  /// Everything the item carries is equal (texts with case, and what a
  /// subclass adds).
  virtual bool isSameAs(const KxQDescriptiveItem *other) const;
  /// Takes over the descriptions and what a subclass adds; the name stays.
  virtual void takeValuesOf(const KxQDescriptiveItem *other);

protected:
  QString myItemName;
  QString myShortDescription;
  QString myLongDescription;
};

#endif // KXQDESCRIPTIVEITEM_H
