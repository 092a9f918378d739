#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The pieces of the .NET binary serialization format (MS-NRBF) that the reader hands back and the
// writer takes: record kinds, type codes and a decoded object graph in which every object is found
// by its id.

enum class NrbfRecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

// How a class record declares a member's type.
enum class NrbfBinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class NrbfPrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// The record's name as the format documents it, or "record type N" for a number it does not list.
std::string NrbfRecordName(std::uint8_t type);
std::string NrbfPrimitiveName(NrbfPrimitiveType type);

// One primitive value. Signed integers, TimeSpan and DateTime are kept as int64, unsigned ones as
// uint64, Single and Double as double, Char and Decimal as their UTF-8 text.
struct NrbfPrimitive {
    NrbfPrimitiveType type = NrbfPrimitiveType::Boolean;
    std::variant<bool, std::int64_t, std::uint64_t, double, std::string> value;
};

// A member's or an array element's value: nothing, a primitive, or the object with an id.
// Objects written in place of a member get an id of their own and are referred to by it.
struct NrbfValue {
    enum class Kind { Null, Primitive, Reference };
    Kind kind = Kind::Null;
    NrbfPrimitive primitive;
    std::int32_t reference = 0;
};

struct NrbfObject {
    enum class Kind { Class, String, PrimitiveArray, ValueArray };
    Kind kind = Kind::Class;
    NrbfRecordType record = NrbfRecordType::ClassWithMembersAndTypes;
    std::int32_t id = 0;

    // Class: its name, its library's name (empty for a system class) and its members in order.
    std::string className;
    std::string libraryName;
    std::vector<std::string> memberNames;
    std::vector<NrbfValue> members;

    // String.
    std::string text;

    // Arrays: the length of each dimension; the elements in order, as primitives for a primitive
    // array, else as values.
    std::vector<std::int32_t> lengths;
    NrbfPrimitiveType elementType = NrbfPrimitiveType::Boolean;
    std::vector<NrbfPrimitive> primitives;
    std::vector<NrbfValue> elements;

    // The value of a member by name; nullptr if the class has no such member.
    const NrbfValue* Member(std::string_view name) const;
    // What the object is, for messages: "class SaveData", "string", "Int32 array" ...
    std::string Describe() const;
};

// A decoded stream. Every reference in it names an object of `objects`, and the root is there.
struct NrbfStream {
    std::int32_t rootId = 0;
    std::int32_t headerId = 0;
    std::map<std::int32_t, NrbfObject> objects;
    std::map<std::int32_t, std::string> libraries;
    // Bytes after the message end record, which readers of the format ignore.
    std::size_t trailingBytes = 0;

    const NrbfObject& Root() const { return objects.at(rootId); }
    // The object with the id, or nullptr.
    const NrbfObject* Find(std::int32_t id) const;
};

// One record as the reader met it, for a listing of a stream.
struct NrbfRecordInfo {
    std::size_t offset = 0;
    std::uint8_t type = 0;
    std::string summary;  // the record's name, then its ids, names and lengths
};
