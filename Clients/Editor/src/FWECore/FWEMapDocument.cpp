#include "FWECore/FWEMapDocument.h"

#include <QObject>

FWEMapDocument::~FWEMapDocument() = default;

FWEMapDocument *FWEMapDocument::of(QObject *object)
{
  return dynamic_cast<FWEMapDocument *>(object);
}
