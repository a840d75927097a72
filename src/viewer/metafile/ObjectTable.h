#pragma once

#include <vector>

#include "viewer/metafile/GdiObjects.h"

namespace metafile {

// The metafile's handle table, sized by its header.
class ObjectTable {
public:
    explicit ObjectTable(quint32 size) : m_slots(size) {}

    quint32 size() const { return quint32(m_slots.size()); }
    bool inRange(quint32 index) const { return index < m_slots.size(); }

    // A WMF object takes the lowest free slot; false when none is free.
    bool addToFreeSlot(GdiObject object);
    // An EMF record names its slot; false when the slot is outside the table.
    bool put(quint32 index, GdiObject object);
    // The object in a slot; nullptr for an empty slot or one outside the table.
    const GdiObject *find(quint32 index) const;
    void remove(quint32 index);
    // The pixels of the pattern brushes held, which cost memory as long as they stay.
    qint64 patternPixels() const { return m_patternPixels; }

private:
    std::vector<GdiObject> m_slots;
    void store(quint32 index, GdiObject object);

    quint32 m_firstFree = 0;
    qint64 m_patternPixels = 0;
};

// The stock object GDI keeps under an index (EMF indices with the high bit
// set); an empty object for an index it does not know.
GdiObject stockObject(quint32 index);

} // namespace metafile
