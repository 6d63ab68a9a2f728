#pragma once
#include <QMetaType>

namespace ui {

// Whether values of this type are numbers (summed, right-aligned, written as numbers in exports).
inline bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

}  // namespace ui
