#pragma once

// Private to the BulletWorld*.cpp files: what the world, its shapes, its body sync and its
// queries share.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/physics/BulletWorld.h"

namespace bullet_world {

inline const ObjectTag* TagOf(const btCollisionObject* object) {
    return object ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
}

// What an object's tag says of it: a trigger (a body's own object never is one), attached to a
// body, attached to a body that physics moves (not kinematic).
inline bool IsTrigger(const ObjectTag& t) {
    return t.kind != ObjectKind::Body && t.trigger;
}
inline bool IsMoving(const ObjectTag& t) {
    return t.body != nullptr;
}
inline bool IsDynamic(const ObjectTag& t) {
    return t.body && !t.body->kinematic;
}

// Where in an object its tag pointer and its stamp lie (see ObjectTag::Stamp), to ask for that
// memory ahead of reading it.
inline std::ptrdiff_t UserPointerOffset() {
    struct Peek : btCollisionObject {
        static std::ptrdiff_t Offset() {
            Peek peek;
            return reinterpret_cast<const char*>(&peek.m_userObjectPointer) -
                   reinterpret_cast<const char*>(static_cast<btCollisionObject*>(&peek));
        }
    };
    static const std::ptrdiff_t offset = Peek::Offset();
    return offset;
}

// Bit for bit: a signed zero or a NaN is not taken for another value.
inline bool SameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}
inline bool SameBits(const btTransform& a, const btTransform& b) {
    return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
           SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
}

// Puts records in key order and drops repeats. Each record is read once, for its key: a sort that
// read the records in every comparison would wait on memory all the way (they lie far apart).
template <class Record, class KeyOf>
void SortRecords(std::vector<Record*>& records, std::vector<RecordKey>& scratch, KeyOf keyOf) {
    scratch.clear();
    for (Record* r : records) {
        auto [major, minor] = keyOf(*r);
        scratch.push_back({major, minor, r});
    }
    auto before = [](const RecordKey& x, const RecordKey& y) {
        return x.major != y.major   ? x.major < y.major
               : x.minor != y.minor ? x.minor < y.minor
                                    : x.record < y.record;
    };
    // Lists often come in order already (everything built at once, in join order).
    if (!std::is_sorted(scratch.begin(), scratch.end(), before))
        std::sort(scratch.begin(), scratch.end(), before);
    records.clear();
    for (const RecordKey& k : scratch)
        if (records.empty() || records.back() != k.record) records.push_back(static_cast<Record*>(k.record));
}

// Puts records of a smaller depth first, keeping their order within a depth. The depths of a
// list are few and mostly one, so it takes a pass per depth rather than a table of counts.
template <class Record>
void ShallowFirst(std::vector<Record*>& records, std::vector<Record*>& scratch) {
    if (records.empty()) return;
    auto [lowest, highest] = std::minmax_element(
        records.begin(), records.end(), [](const Record* x, const Record* y) { return x->depth < y->depth; });
    int low = (*lowest)->depth, high = (*highest)->depth;
    if (low == high) return;
    scratch.clear();
    for (int depth = low; depth <= high; ++depth)
        for (Record* r : records)
            if (r->depth == depth) scratch.push_back(r);
    records.swap(scratch);
}

// Join order, for SortRecords.
inline constexpr auto ById = [](const auto& record) { return std::pair{record.id, std::uint64_t{0}}; };

// Lists a record once: `listed` is its flag for the list, `slot` where it went (see Forget).
template <class Record>
void Enlist(Record& record, bool& listed, std::size_t& slot, std::vector<Record*>& list) {
    if (listed) return;
    listed = true;
    slot = list.size();
    list.push_back(&record);
}

// "Root/Child/Object", for messages about a collider or a body.
std::string PathOf(const GameObject& object);

}  // namespace bullet_world
