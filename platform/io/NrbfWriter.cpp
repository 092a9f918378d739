/*
 * Appends the pieces of a serialization stream to one growing byte string. Record methods start
 * with a type byte from Record, then add their fields through Int32, String and Byte, and each
 * returns the writer so calls can be chained. Bytes are never patched afterwards, so the order of
 * calls is the order in the stream.
 */
#include "platform/io/NrbfWriter.h"

NrbfWriter& NrbfWriter::Record(NrbfRecordType type) {
    return Byte(static_cast<std::uint8_t>(type));
}

NrbfWriter& NrbfWriter::Byte(std::uint8_t value) {
    bytes_.push_back(static_cast<char>(value));
    return *this;
}

NrbfWriter& NrbfWriter::Int32(std::int32_t value) {
    // Shifting unsigned bits sends the low byte first, negatives included: 258 becomes 02 01 00 00
    // and -1 becomes FF FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    return *this;
}

NrbfWriter& NrbfWriter::String(std::string_view text) {
    auto length = static_cast<std::uint32_t>(text.size());
    // The high bit marks that another group follows: a length of 300 becomes AC 02. The test comes
    // last so that empty text still writes its zero length.
    do {
        std::uint8_t group = length & 0x7F;
        length >>= 7;
        if (length) group |= 0x80;
        Byte(group);
    } while (length);
    return Raw(text);
}

NrbfWriter& NrbfWriter::Raw(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
}

NrbfWriter& NrbfWriter::Header(std::int32_t rootId, std::int32_t headerId) {
    // The closing 1 and 0 are the format's major and minor version.
    return Record(NrbfRecordType::SerializedStreamHeader).Int32(rootId).Int32(headerId).Int32(1).Int32(0);
}

NrbfWriter& NrbfWriter::Library(std::int32_t libraryId, std::string_view name) {
    return Record(NrbfRecordType::BinaryLibrary).Int32(libraryId).String(name);
}

NrbfWriter& NrbfWriter::ClassWithMembersAndTypes(std::int32_t objectId, std::string_view className,
                                                 const std::vector<Member>& members, std::int32_t libraryId) {
    Record(NrbfRecordType::ClassWithMembersAndTypes).Int32(objectId).String(className);
    Int32(static_cast<std::int32_t>(members.size()));
    // The format groups these fields by kind, hence three passes. A Primitive Int32 member
    // followed by a String member gives both names, then 00 01, then a single 08.
    for (const Member& member : members) String(member.name);
    for (const Member& member : members) Byte(static_cast<std::uint8_t>(member.type));
    for (const Member& member : members)
        if (member.type == NrbfBinaryType::Primitive || member.type == NrbfBinaryType::PrimitiveArray)
            Byte(static_cast<std::uint8_t>(member.primitive));
    return Int32(libraryId);
}

NrbfWriter& NrbfWriter::MemberReference(std::int32_t idRef) {
    return Record(NrbfRecordType::MemberReference).Int32(idRef);
}

NrbfWriter& NrbfWriter::ObjectNull() {
    return Record(NrbfRecordType::ObjectNull);
}

NrbfWriter& NrbfWriter::BooleanArray(std::int32_t objectId, const std::vector<bool>& values) {
    Record(NrbfRecordType::ArraySinglePrimitive)
        .Int32(objectId)
        .Int32(static_cast<std::int32_t>(values.size()));
    Byte(static_cast<std::uint8_t>(NrbfPrimitiveType::Boolean));
    // Each flag takes a whole byte, though std::vector<bool> may pack them.
    for (bool value : values) Byte(value ? 1 : 0);
    return *this;
}

NrbfWriter& NrbfWriter::MessageEnd() {
    return Record(NrbfRecordType::MessageEnd);
}
