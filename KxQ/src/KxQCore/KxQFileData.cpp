#include "KxQCore/KxQFileData.h"

KxQFileData::KxQFileData(QObject *parent, const char *objectName)
    : KxQDataSubject(parent, objectName, nullptr, false)
{
}

KxQFileData::~KxQFileData() = default;
