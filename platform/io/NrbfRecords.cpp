/*
 * Puts record and primitive type codes into words and looks things up in a decoded object graph.
 * Both naming functions accept codes outside their enums and fall through the switch to a numbered
 * text instead of failing. Describe builds on the primitive names, while Member and Find hand back
 * pointers into the containers they search, with nullptr for a miss. Nothing here changes an
 * object or a stream.
 */
#include "platform/io/NrbfRecords.h"

std::string NrbfRecordName(std::uint8_t type) {
    switch (static_cast<NrbfRecordType>(type)) {
        case NrbfRecordType::SerializedStreamHeader:
            return "SerializedStreamHeader";
        case NrbfRecordType::ClassWithId:
            return "ClassWithId";
        case NrbfRecordType::SystemClassWithMembers:
            return "SystemClassWithMembers";
        case NrbfRecordType::ClassWithMembers:
            return "ClassWithMembers";
        case NrbfRecordType::SystemClassWithMembersAndTypes:
            return "SystemClassWithMembersAndTypes";
        case NrbfRecordType::ClassWithMembersAndTypes:
            return "ClassWithMembersAndTypes";
        case NrbfRecordType::BinaryObjectString:
            return "BinaryObjectString";
        case NrbfRecordType::BinaryArray:
            return "BinaryArray";
        case NrbfRecordType::MemberPrimitiveTyped:
            return "MemberPrimitiveTyped";
        case NrbfRecordType::MemberReference:
            return "MemberReference";
        case NrbfRecordType::ObjectNull:
            return "ObjectNull";
        case NrbfRecordType::MessageEnd:
            return "MessageEnd";
        case NrbfRecordType::BinaryLibrary:
            return "BinaryLibrary";
        case NrbfRecordType::ObjectNullMultiple256:
            return "ObjectNullMultiple256";
        case NrbfRecordType::ObjectNullMultiple:
            return "ObjectNullMultiple";
        case NrbfRecordType::ArraySinglePrimitive:
            return "ArraySinglePrimitive";
        case NrbfRecordType::ArraySingleObject:
            return "ArraySingleObject";
        case NrbfRecordType::ArraySingleString:
            return "ArraySingleString";
        case NrbfRecordType::MethodCall:
            return "MethodCall";
        case NrbfRecordType::MethodReturn:
            return "MethodReturn";
    }
    // The switch has no default, so an unlisted code such as 18 lands here and gives "record type
    // 18". std::to_string promotes the byte to int, so it prints digits, not a character.
    return "record type " + std::to_string(type);
}

std::string NrbfPrimitiveName(NrbfPrimitiveType type) {
    switch (type) {
        case NrbfPrimitiveType::Boolean:
            return "Boolean";
        case NrbfPrimitiveType::Byte:
            return "Byte";
        case NrbfPrimitiveType::Char:
            return "Char";
        case NrbfPrimitiveType::Decimal:
            return "Decimal";
        case NrbfPrimitiveType::Double:
            return "Double";
        case NrbfPrimitiveType::Int16:
            return "Int16";
        case NrbfPrimitiveType::Int32:
            return "Int32";
        case NrbfPrimitiveType::Int64:
            return "Int64";
        case NrbfPrimitiveType::SByte:
            return "SByte";
        case NrbfPrimitiveType::Single:
            return "Single";
        case NrbfPrimitiveType::TimeSpan:
            return "TimeSpan";
        case NrbfPrimitiveType::DateTime:
            return "DateTime";
        case NrbfPrimitiveType::UInt16:
            return "UInt16";
        case NrbfPrimitiveType::UInt32:
            return "UInt32";
        case NrbfPrimitiveType::UInt64:
            return "UInt64";
        case NrbfPrimitiveType::Null:
            return "Null";
        case NrbfPrimitiveType::String:
            return "String";
    }
    // Code 4 has no enumerator and gives "primitive type 4". A scoped enum does not convert to a
    // number by itself, hence the cast.
    return "primitive type " + std::to_string(static_cast<int>(type));
}

// Scans in stored order, so the first of two equal names wins. Checking both sizes keeps the
// parallel vectors in step: with three names and two values, the third name gives nullptr. The
// pointer lasts only until members reallocates or the object goes away.
const NrbfValue* NrbfObject::Member(std::string_view name) const {
    for (std::size_t i = 0; i < memberNames.size() && i < members.size(); ++i)
        if (memberNames[i] == name) return &members[i];
    return nullptr;
}

std::string NrbfObject::Describe() const {
    switch (kind) {
        case Kind::Class:
            return "class " + className;
        case Kind::String:
            return "string";
        case Kind::PrimitiveArray:
            return NrbfPrimitiveName(elementType) + " array";
        case Kind::ValueArray:
            return "array of objects";
    }
    // Reached only when kind holds a value outside its enum.
    return "object";
}

// A miss is an ordinary answer here, whereas Root throws for an unknown id. The pointer survives
// insertions into the map, but not removal of its entry.
const NrbfObject* NrbfStream::Find(std::int32_t id) const {
    auto found = objects.find(id);
    return found == objects.end() ? nullptr : &found->second;
}
