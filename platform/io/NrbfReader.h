#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/NrbfRecords.h"

// A stream the reader refuses: the text names the byte where the problem was found.
class NrbfError : public std::runtime_error {
public:
    NrbfError(std::size_t offset, const std::string& problem);
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

// Decodes a .NET binary serialization stream (MS-NRBF) into its objects: the header, libraries,
// class records of every form, strings, single and general arrays, member references, nulls and
// the message end. Method call records are refused. Anything that does not follow the format is
// refused with an NrbfError rather than guessed at: a file from outside can be damaged in any way,
// so every length is checked against the bytes that are left before anything is allocated, and
// objects nest only so deep.
class NrbfReader {
public:
    explicit NrbfReader(std::string_view bytes);

    // Throws NrbfError.
    NrbfStream Read();
    // The records met so far, in stream order; after a refusal, those before it.
    const std::vector<NrbfRecordInfo>& records() const { return records_; }

    static constexpr int kMaxDepth = 64;

private:
    // A class record's names and member types, which a ClassWithId record reuses by id.
    struct MemberType {
        NrbfBinaryType binary = NrbfBinaryType::Object;
        NrbfPrimitiveType primitive = NrbfPrimitiveType::Boolean;
    };
    struct ClassLayout {
        std::string name;
        std::string libraryName;
        std::vector<std::string> memberNames;
        std::optional<std::vector<MemberType>> memberTypes;  // absent: every member is a record
    };
    struct PendingReference {
        std::size_t offset;
        std::int32_t from;
        std::int32_t to;
    };
    // Where a value record is read: only array elements may be runs of nulls.
    enum class Place { Member, Element };

    [[noreturn]] void Fail(const std::string& problem) const;
    [[noreturn]] void FailAt(std::size_t offset, const std::string& problem) const;
    std::size_t Left() const { return bytes_.size() - position_; }
    void Need(std::size_t count, const char* what) const;
    std::uint8_t Byte(const char* what);
    std::int32_t Int32(const char* what);
    std::uint64_t Unsigned(std::size_t size, const char* what);
    std::int32_t Length(const char* what);
    std::string String(const char* what);
    std::int32_t Count(const char* what, std::size_t minimumBytesEach);
    void CheckFits(std::size_t offset, std::uint64_t count, std::size_t minimumBytesEach,
                   const char* what) const;
    void ReserveId(std::int32_t id, std::size_t offset, std::uint8_t record);

    void Header();
    void Library(std::size_t offset);
    std::int32_t Object(std::uint8_t type, std::size_t offset, int depth);
    std::int32_t Class(std::uint8_t type, std::size_t offset, int depth);
    std::int32_t ObjectString(std::size_t offset);
    std::int32_t SingleArray(std::uint8_t type, std::size_t offset, int depth);
    std::int32_t GeneralArray(std::size_t offset, int depth);
    MemberType ReadMemberType(NrbfBinaryType binary);
    NrbfBinaryType BinaryType(const char* what);
    NrbfPrimitiveType PrimitiveType(const char* what);
    NrbfPrimitive Primitive(NrbfPrimitiveType type);
    std::string Char();
    // One value record; a run of nulls sets `nulls` to its count (arrays only).
    NrbfValue Value(Place place, std::int32_t owner, int depth, std::int64_t& nulls);
    void Elements(NrbfObject& array, std::int64_t count, std::optional<MemberType> type, int depth);
    void Register(NrbfObject object);
    void Note(std::size_t offset, std::uint8_t type, std::string summary);
    void ResolveReferences() const;

    std::string_view bytes_;
    std::size_t position_ = 0;
    NrbfStream stream_;
    std::map<std::int32_t, ClassLayout> layouts_;
    std::map<std::int32_t, std::size_t> objectOffsets_;
    std::vector<PendingReference> references_;
    std::vector<NrbfRecordInfo> records_;
};
