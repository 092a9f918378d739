#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/NrbfRecords.h"

// Builds a .NET binary serialization stream (MS-NRBF) record by record, in the byte layout the
// .NET serializer uses. The caller writes the records in stream order; the writer checks nothing
// about the order, so tests can build broken streams with it too.
class NrbfWriter {
public:
    struct Member {
        std::string name;
        NrbfBinaryType type = NrbfBinaryType::PrimitiveArray;
        NrbfPrimitiveType primitive = NrbfPrimitiveType::Boolean;  // for Primitive and PrimitiveArray
    };

    NrbfWriter& Header(std::int32_t rootId, std::int32_t headerId = -1);
    NrbfWriter& Library(std::int32_t libraryId, std::string_view name);
    // The record of a class whose members are primitives or primitive arrays; the member values
    // follow as separate calls (MemberReference for each array).
    NrbfWriter& ClassWithMembersAndTypes(std::int32_t objectId, std::string_view className,
                                         const std::vector<Member>& members, std::int32_t libraryId);
    NrbfWriter& MemberReference(std::int32_t idRef);
    NrbfWriter& ObjectNull();
    NrbfWriter& BooleanArray(std::int32_t objectId, const std::vector<bool>& values);
    NrbfWriter& MessageEnd();

    // The pieces records are made of.
    NrbfWriter& Byte(std::uint8_t value);
    NrbfWriter& Int32(std::int32_t value);
    // A length-prefixed UTF-8 string: its byte count in 7-bit groups, then the bytes.
    NrbfWriter& String(std::string_view text);
    NrbfWriter& Raw(std::string_view bytes);

    const std::string& bytes() const { return bytes_; }

private:
    NrbfWriter& Record(NrbfRecordType type);

    std::string bytes_;
};
