/*
 * Decodes a .NET binary serialization stream into an NrbfStream that holds its libraries and its
 * objects by id. Read checks the header and then handles records until MessageEnd; Object sends
 * each object record to the method for its kind, and those call Value, which calls Object again
 * for nested objects. All of them advance the shared position_, so fields must be read in exactly
 * the stream's order. References are kept as ids and checked at the end. Bad input throws
 * NrbfError with a byte offset, and a reader serves for one Read.
 */
#include "platform/io/NrbfReader.h"

#include <bit>
#include <utility>

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t size = 0;
        unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 are left out because they could only begin an overlong form of an ASCII
        // character.
        if (lead >= 0xC2 && lead <= 0xDF) {
            size = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            size = 3;
            // The narrowed second byte does the strict part: E0 80 80 would be overlong, and ED A0
            // 80 would be the surrogate U+D800.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            size = 4;
            // The same for four bytes: F0 80 80 80 would be overlong, and F4 90 80 80 would be
            // U+110000, just past the end of Unicode.
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // Must come before the second byte is read. The subtraction cannot wrap, because i is
        // below the size here.
        if (text.size() - i < size) return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) return false;
        for (std::size_t k = 2; k < size; ++k)
            if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) return false;
        i += size;
    }
    return true;
}

// The fewest bytes an element of the type takes, so a declared length can be checked against
// the bytes left before anything is allocated for it.
std::size_t MinimumSize(NrbfPrimitiveType type) {
    switch (type) {
        case NrbfPrimitiveType::Int16:
        case NrbfPrimitiveType::UInt16:
            return 2;
        case NrbfPrimitiveType::Int32:
        case NrbfPrimitiveType::UInt32:
        case NrbfPrimitiveType::Single:
            return 4;
        case NrbfPrimitiveType::Double:
        case NrbfPrimitiveType::Int64:
        case NrbfPrimitiveType::UInt64:
        case NrbfPrimitiveType::TimeSpan:
        case NrbfPrimitiveType::DateTime:
            return 8;
        // The one-byte types, and those of varying size: a Char has at least one byte, and a
        // Decimal is a string with at least a one-byte length.
        default:
            return 1;
    }
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

// Decides what may be passed to Object, whose default case treats whatever it does not name as a
// class record. A number added here without a case there would be read as a class.
bool IsObjectRecord(std::uint8_t type) {
    return (type >= 1 && type <= 7) || (type >= 15 && type <= 17);
}

}  // namespace

NrbfError::NrbfError(std::size_t offset, const std::string& problem)
    : std::runtime_error("at byte " + std::to_string(offset) + ": " + problem), offset_(offset) {}

NrbfReader::NrbfReader(std::string_view bytes) : bytes_(bytes) {}

void NrbfReader::Fail(const std::string& problem) const {
    FailAt(position_, problem);
}

// For problems found after a field was read: the caller passes the place where the field or record
// began, since position_ has already moved past it.
void NrbfReader::FailAt(std::size_t offset, const std::string& problem) const {
    throw NrbfError(offset, problem);
}

// Compares with what is left instead of adding to position_, so a huge count cannot wrap round and
// pass.
void NrbfReader::Need(std::size_t count, const char* what) const {
    if (Left() < count) Fail(std::string("the stream ends inside ") + what);
}

std::uint8_t NrbfReader::Byte(const char* what) {
    Need(1, what);
    return static_cast<std::uint8_t>(bytes_[position_++]);
}

// Puts together a little-endian number of at most eight bytes: 2C 01 00 00 gives 0x2C + (0x01 <<
// 8) = 300. Each byte is made unsigned first, or one from 0x80 up would spread its sign over the
// higher bits.
std::uint64_t NrbfReader::Unsigned(std::size_t size, const char* what) {
    Need(size, what);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= std::uint64_t{static_cast<std::uint8_t>(bytes_[position_ + i])} << (8 * i);
    position_ += size;
    return value;
}

// The bits are kept and read as two's complement, so FF FF FF FF is -1. Callers that need a count
// or a length must reject negative values themselves.
std::int32_t NrbfReader::Int32(const char* what) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Unsigned(4, what)));
}

// Reads a length stored seven bits to a byte, lowest first, with the top bit set while more
// follow: AC 02 gives 0x2C + (0x02 << 7) = 44 + 256 = 300. The result is never negative, which
// String relies on when it casts it.
std::int32_t NrbfReader::Length(const char* what) {
    const std::size_t start = position_;
    std::uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        const std::uint8_t byte = Byte(what);
        if (i == 4 && (byte & 0x80))
            FailAt(start, std::string("the length of ") + what + " has a prefix longer than five bytes");
        // Four bytes have supplied 28 bits, so the fifth may add three more: 0x07 there, with all
        // lower bits set, makes 2147483647.
        if (i == 4 && byte > 0x07)
            FailAt(start, std::string("the length of ") + what + " is over 2147483647");
        value |= std::uint32_t{byte & 0x7Fu} << (7 * i);
        if (!(byte & 0x80)) break;
    }
    return static_cast<std::int32_t>(value);
}

std::string NrbfReader::String(const char* what) {
    const std::int32_t length = Length(what);
    const std::size_t start = position_;
    // Checked before the copy, so a false length cannot cause a large allocation.
    if (static_cast<std::size_t>(length) > Left())
        Fail(std::string(what) + " is " + std::to_string(length) + " bytes long but only " +
             std::to_string(Left()) + " are left");
    std::string text(bytes_.substr(position_, static_cast<std::size_t>(length)));
    position_ += text.size();
    if (!IsValidUtf8(text)) FailAt(start, std::string("invalid UTF-8 in ") + what);
    return text;
}

// Reads a signed 32-bit count, unlike Length with its packed form. Errors point at the count
// itself, while the size check uses the bytes that follow it.
std::int32_t NrbfReader::Count(const char* what, std::size_t minimumBytesEach) {
    const std::size_t start = position_;
    const std::int32_t count = Int32(what);
    if (count < 0) FailAt(start, std::string("negative ") + what + " " + std::to_string(count));
    CheckFits(start, count, minimumBytesEach, what);
    return count;
}

// Stops a declared size from driving a large allocation: 1000 Doubles need 8000 bytes, so with 100
// left the stream is rejected at once. Callers must rule out negative numbers first, since the
// count is unsigned here.
void NrbfReader::CheckFits(std::size_t offset, std::uint64_t count, std::size_t minimumBytesEach,
                           const char* what) const {
    if (count * minimumBytesEach > Left())
        FailAt(offset, std::string(what) + " " + std::to_string(count) + " is more than the " +
                           std::to_string(Left()) + " bytes left can hold");
}

// Called as soon as an id is read, before the object's contents. An object nested inside another
// one with the same id is therefore caught, although the outer one is not registered until it is
// complete. Negative ids are accepted; only 0 is refused.
void NrbfReader::ReserveId(std::int32_t id, std::size_t offset, std::uint8_t record) {
    if (id == 0) FailAt(offset, NrbfRecordName(record) + " has object id 0");
    const auto [first, fresh] = objectOffsets_.emplace(id, offset);
    if (!fresh)
        FailAt(offset, NrbfRecordName(record) + ": object id " + std::to_string(id) +
                           " is used twice (first at byte " + std::to_string(first->second) + ")");
}

// Adds a line to the record log. Classes and arrays are noted before their contents are read,
// which keeps the log in stream order and leaves the outer records in it when something inside
// them fails.
void NrbfReader::Note(std::size_t offset, std::uint8_t type, std::string summary) {
    std::string text = NrbfRecordName(type);
    if (!summary.empty()) text += " " + summary;
    records_.push_back({offset, type, std::move(text)});
}

// Control stays in this loop for top-level records only; whatever is nested in an object is
// consumed before Object returns. Call it once per reader, because it moves the result out and
// leaves position_ at the end.
NrbfStream NrbfReader::Read() {
    if (bytes_.empty()) Fail("the stream is empty");
    const std::uint8_t first = Byte("the first record");
    if (first != static_cast<std::uint8_t>(NrbfRecordType::SerializedStreamHeader))
        FailAt(0, "the stream starts with " + NrbfRecordName(first) + ", not a SerializedStreamHeader");
    Header();
    for (;;) {
        if (Left() == 0) Fail("the stream ends before its MessageEnd record");
        const std::size_t offset = position_;
        const std::uint8_t type = Byte("a record");
        const auto record = static_cast<NrbfRecordType>(type);
        if (record == NrbfRecordType::MessageEnd) {
            Note(offset, type, "");
            break;
        }
        if (record == NrbfRecordType::BinaryLibrary) {
            Library(offset);
        } else if (IsObjectRecord(type)) {
            // The returned id is not needed here, since the object has already been registered
            // under it.
            Object(type, offset, 0);
        } else if (record == NrbfRecordType::SerializedStreamHeader) {
            FailAt(offset, "a second SerializedStreamHeader");
        } else if (record == NrbfRecordType::MethodCall || record == NrbfRecordType::MethodReturn) {
            FailAt(offset, NrbfRecordName(type) + " records are not supported");
        } else if (type == 8 || type == 9 || type == 10 || type == 13 || type == 14) {
            FailAt(offset, NrbfRecordName(type) + " outside a class or an array");
        } else {
            FailAt(offset, "unknown record type " + std::to_string(type));
        }
    }
    // Bytes after MessageEnd are not an error; they are counted and left to the caller.
    stream_.trailingBytes = Left();
    // The root need not be the first object, so it can be looked for only when all records are in.
    if (!stream_.Find(stream_.rootId))
        Fail("the root object " + std::to_string(stream_.rootId) + " named by the header never comes");
    ResolveReferences();
    return std::move(stream_);
}

// Read has already consumed the record's type byte, so the root id starts at byte 1. The header id
// is stored without a check.
void NrbfReader::Header() {
    stream_.rootId = Int32("the SerializedStreamHeader");
    stream_.headerId = Int32("the SerializedStreamHeader");
    const std::size_t versionOffset = position_;
    const std::int32_t major = Int32("the SerializedStreamHeader");
    const std::int32_t minor = Int32("the SerializedStreamHeader");
    if (major != 1 || minor != 0)
        FailAt(versionOffset, "header version " + std::to_string(major) + "." + std::to_string(minor) +
                                  ", but the format has only version 1.0");
    if (stream_.rootId == 0) FailAt(1, "the header names root id 0, which no object can have");
    Note(0, 0,
         "root " + std::to_string(stream_.rootId) + ", header " + std::to_string(stream_.headerId) +
             ", version 1.0");
}

void NrbfReader::Library(std::size_t offset) {
    const std::int32_t id = Int32("a BinaryLibrary");
    if (id == 0) FailAt(offset, "BinaryLibrary has library id 0");
    if (stream_.libraries.count(id)) FailAt(offset, "library id " + std::to_string(id) + " is used twice");
    std::string name = String("the library name");
    Note(offset, static_cast<std::uint8_t>(NrbfRecordType::BinaryLibrary),
         "id " + std::to_string(id) + " " + Quoted(name));
    // The name is moved away here, so the log entry that quotes it has to be made first.
    stream_.libraries.emplace(id, std::move(name));
}

// Reads one object whose type byte is already consumed; offset is the place of that byte. Returns
// the object's id, which Value turns into a reference.
std::int32_t NrbfReader::Object(std::uint8_t type, std::size_t offset, int depth) {
    // Nested objects are read by recursion, so this limit keeps a deeply nested stream from using
    // up the stack. A depth equal to the limit is still accepted.
    if (depth > kMaxDepth) FailAt(offset, "objects nest more than " + std::to_string(kMaxDepth) + " deep");
    switch (static_cast<NrbfRecordType>(type)) {
        case NrbfRecordType::BinaryObjectString:
            return ObjectString(offset);
        case NrbfRecordType::BinaryArray:
            return GeneralArray(offset, depth);
        case NrbfRecordType::ArraySinglePrimitive:
        case NrbfRecordType::ArraySingleObject:
        case NrbfRecordType::ArraySingleString:
            return SingleArray(type, offset, depth);
        default:
            return Class(type, offset, depth);
    }
}

// Reads a class record in two parts: the layout (names, types, library), then one value for each
// member. A ClassWithId has no layout of its own and borrows that of an earlier object; the other
// kinds spell theirs out and leave it in layouts_ for later records.
std::int32_t NrbfReader::Class(std::uint8_t type, std::size_t offset, int depth) {
    const auto record = static_cast<NrbfRecordType>(type);
    const char* what = "a class record";
    ClassLayout layout;
    const std::int32_t id = Int32(what);
    ReserveId(id, offset, type);
    std::string summary = "id " + std::to_string(id);
    if (record == NrbfRecordType::ClassWithId) {
        const std::int32_t metadataId = Int32(what);
        // Only records that spell out their layout are stored, so the id must name one of those
        // and not another ClassWithId.
        const auto found = layouts_.find(metadataId);
        if (found == layouts_.end())
            FailAt(offset, "ClassWithId takes its class from object " + std::to_string(metadataId) +
                               ", which is not an earlier class record");
        layout = found->second;
        summary += ", class of object " + std::to_string(metadataId);
    } else {
        layout.name = String("the class name");
        // A member name takes at least one byte, its length prefix.
        const std::int32_t memberCount = Count("member count", 1);
        for (std::int32_t i = 0; i < memberCount; ++i) layout.memberNames.push_back(String("a member name"));
        const bool typed = record == NrbfRecordType::ClassWithMembersAndTypes ||
                           record == NrbfRecordType::SystemClassWithMembersAndTypes;
        if (typed) {
            Need(static_cast<std::size_t>(memberCount), "the member types");
            std::vector<NrbfBinaryType> binaries;
            // The stream lists the kinds of all members first and their details afterwards, hence
            // two loops. For a Primitive member followed by a Class member it holds two kind
            // bytes, then the primitive type, then the class name and library id. A single loop
            // would take the second kind for the first member's detail.
            for (std::int32_t i = 0; i < memberCount; ++i) binaries.push_back(BinaryType("a member type"));
            std::vector<MemberType> types;
            for (NrbfBinaryType binary : binaries) types.push_back(ReadMemberType(binary));
            layout.memberTypes = std::move(types);
        }
        // The two system class records carry no library id, so reading one for them would swallow
        // the start of the first member.
        if (record == NrbfRecordType::ClassWithMembers ||
            record == NrbfRecordType::ClassWithMembersAndTypes) {
            const std::size_t libraryOffset = position_;
            const std::int32_t libraryId = Int32(what);
            const auto library = stream_.libraries.find(libraryId);
            if (library == stream_.libraries.end())
                FailAt(libraryOffset, "class " + Quoted(layout.name) + " names library " +
                                          std::to_string(libraryId) + ", which has not come before it");
            layout.libraryName = library->second;
            summary += ", library " + std::to_string(libraryId);
        }
        // Stored before the members are read, because a member may hold another object of the same
        // class, written as a ClassWithId that names this one.
        layouts_.emplace(id, layout);
    }
    Note(offset, type,
         summary + ", class " + Quoted(layout.name) + ", members " + Joined(layout.memberNames));

    NrbfObject object;
    object.kind = NrbfObject::Kind::Class;
    object.record = record;
    object.id = id;
    object.className = layout.name;
    object.libraryName = layout.libraryName;
    object.memberNames = layout.memberNames;
    for (std::size_t i = 0; i < layout.memberNames.size(); ++i) {
        // A member declared as primitive is stored as bare bytes with no record type in front. The
        // rest, including all members of an untyped class, begin with a record byte and go through
        // Value.
        if (layout.memberTypes && (*layout.memberTypes)[i].binary == NrbfBinaryType::Primitive) {
            NrbfValue value;
            value.kind = NrbfValue::Kind::Primitive;
            value.primitive = Primitive((*layout.memberTypes)[i].primitive);
            object.members.push_back(std::move(value));
        } else {
            // Only a placeholder for Value's output: runs of nulls are refused for members, so it
            // stays at -1.
            std::int64_t nulls = -1;
            object.members.push_back(Value(Place::Member, id, depth, nulls));
        }
    }
    // Comes after the members, so nested objects enter the table before the object that holds
    // them.
    Register(std::move(object));
    return id;
}

std::int32_t NrbfReader::ObjectString(std::size_t offset) {
    const std::int32_t id = Int32("a BinaryObjectString");
    ReserveId(id, offset, static_cast<std::uint8_t>(NrbfRecordType::BinaryObjectString));
    NrbfObject object;
    object.kind = NrbfObject::Kind::String;
    object.record = NrbfRecordType::BinaryObjectString;
    object.id = id;
    object.text = String("a string");
    Note(offset, static_cast<std::uint8_t>(NrbfRecordType::BinaryObjectString),
         "id " + std::to_string(id) + " " + Quoted(object.text));
    Register(std::move(object));
    return id;
}

// Reads an array of one dimension with an implied lower bound of zero. The element type is written
// out only for primitive arrays; in the other two kinds each element is a record of its own.
std::int32_t NrbfReader::SingleArray(std::uint8_t type, std::size_t offset, int depth) {
    const auto record = static_cast<NrbfRecordType>(type);
    const std::int32_t id = Int32("an array record");
    ReserveId(id, offset, type);
    const std::size_t lengthOffset = position_;
    const std::int32_t length = Int32("an array record");
    if (length < 0) FailAt(lengthOffset, "array " + std::to_string(id) + " has a negative length");
    NrbfObject array;
    array.record = record;
    array.id = id;
    array.lengths = {length};
    std::optional<MemberType> elementType;
    std::string summary = "id " + std::to_string(id) + ", ";
    if (record == NrbfRecordType::ArraySinglePrimitive) {
        array.kind = NrbfObject::Kind::PrimitiveArray;
        array.elementType = PrimitiveType("the array's element type");
        elementType = MemberType{NrbfBinaryType::Primitive, array.elementType};
        // Elements of this type are at least this wide, so the length is tested before any of them
        // is read.
        CheckFits(lengthOffset, static_cast<std::uint64_t>(length), MinimumSize(array.elementType),
                  "array length");
        summary += NrbfPrimitiveName(array.elementType);
    } else {
        array.kind = NrbfObject::Kind::ValueArray;
        CheckFits(lengthOffset, static_cast<std::uint64_t>(length), 1, "array length");
        summary += record == NrbfRecordType::ArraySingleString ? "String" : "Object";
    }
    Note(offset, type, summary + "[" + std::to_string(length) + "]");
    Elements(array, length, elementType, depth);
    Register(std::move(array));
    return id;
}

// Reads the general array form, with any number of dimensions and optional lower bounds. The
// elements are kept as one flat list in stream order, and lengths holds the size of each dimension
// for a caller that needs the shape.
std::int32_t NrbfReader::GeneralArray(std::size_t offset, int depth) {
    const auto type = static_cast<std::uint8_t>(NrbfRecordType::BinaryArray);
    const char* what = "a BinaryArray";
    const std::int32_t id = Int32(what);
    ReserveId(id, offset, type);
    const std::uint8_t shape = Byte(what);
    if (shape > 5)
        FailAt(position_ - 1,
               "BinaryArray " + std::to_string(id) + " has unknown shape " + std::to_string(shape));
    const std::size_t rankOffset = position_;
    const std::int32_t rank = Int32(what);
    if (rank < 1)
        FailAt(rankOffset, "BinaryArray " + std::to_string(id) + " has rank " + std::to_string(rank));
    // Each dimension has a four-byte length, so a false rank is caught before the loop starts
    // collecting them.
    CheckFits(rankOffset, static_cast<std::uint64_t>(rank), 4, "rank");
    NrbfObject array;
    array.record = NrbfRecordType::BinaryArray;
    array.id = id;
    // Saturated at the stream's size, which no count that fits can pass.
    const std::uint64_t limit = bytes_.size() + 1;
    std::uint64_t count = 1;
    const std::size_t lengthsOffset = position_;
    std::string dimensions;
    for (std::int32_t i = 0; i < rank; ++i) {
        const std::int32_t length = Int32(what);
        if (length < 0) FailAt(position_ - 4, "BinaryArray " + std::to_string(id) + " has a negative length");
        array.lengths.push_back(length);
        // In a stream of 1000 bytes the limit is 1001, so lengths 100000 and 100000 give 1001 and
        // then 1001 again, which the size check below refuses. Without the cap, enough dimensions
        // could wrap the product round to a small number. A zero length still makes the count 0.
        count = std::min(count * static_cast<std::uint64_t>(length), limit);
        dimensions += (i ? "," : "") + std::to_string(length);
    }
    const bool hasLowerBounds = shape >= 3;
    // The bounds are read just to get past them and are not kept.
    if (hasLowerBounds)
        for (std::int32_t i = 0; i < rank; ++i) Int32("the BinaryArray's lower bounds");
    const NrbfBinaryType binary = BinaryType("the BinaryArray's element type");
    const MemberType elementType = ReadMemberType(binary);
    // Left empty for other element types, which tells Elements to read records instead of bare
    // values.
    std::optional<MemberType> primitive;
    std::string summary = "id " + std::to_string(id) + ", ";
    if (binary == NrbfBinaryType::Primitive) {
        array.kind = NrbfObject::Kind::PrimitiveArray;
        array.elementType = elementType.primitive;
        primitive = elementType;
        CheckFits(lengthsOffset, count, MinimumSize(array.elementType), "element count");
        summary += NrbfPrimitiveName(array.elementType);
    } else {
        array.kind = NrbfObject::Kind::ValueArray;
        CheckFits(lengthsOffset, count, 1, "element count");
        summary += "Object";
    }
    Note(offset, type, summary + "[" + dimensions + "]");
    Elements(array, static_cast<std::int64_t>(count), primitive, depth);
    Register(std::move(array));
    return id;
}

// Reads only the kind byte. ReadMemberType must follow for the details, at once for an array and
// after all kind bytes for a class.
NrbfBinaryType NrbfReader::BinaryType(const char* what) {
    const std::uint8_t code = Byte(what);
    if (code > 7) FailAt(position_ - 1, "unknown member type " + std::to_string(code) + " in " + what);
    return static_cast<NrbfBinaryType>(code);
}

// Reads whatever follows the kind of a member or element. Class names and library ids are dropped,
// but they have to be read, or the next field would start in the wrong place.
NrbfReader::MemberType NrbfReader::ReadMemberType(NrbfBinaryType binary) {
    MemberType type;
    type.binary = binary;
    switch (binary) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray:
            type.primitive = PrimitiveType("a member's primitive type");
            break;
        case NrbfBinaryType::SystemClass:
            String("a member's class name");
            break;
        case NrbfBinaryType::Class:
            String("a member's class name");
            Int32("a member's library id");
            break;
        default:
            break;
    }
    return type;
}

NrbfPrimitiveType NrbfReader::PrimitiveType(const char* what) {
    const std::uint8_t code = Byte(what);
    // Null and String have records of their own; 0 and 4 are not used.
    if (code == 0 || code == 4 || code > 16)
        FailAt(position_ - 1, "invalid primitive type " + std::to_string(code) + " in " + what);
    return static_cast<NrbfPrimitiveType>(code);
}

// A Char has no length; its first byte tells the size. E2 82 AC starts with a byte from E0 to EF,
// so it takes three bytes and gives the euro sign. A stray continuation byte such as 80 is sized
// as two bytes and then fails the UTF-8 check.
std::string NrbfReader::Char() {
    const std::size_t start = position_;
    const std::uint8_t lead = Byte("a Char");
    const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The first byte is already consumed, so one fewer is needed.
    Need(size - 1, "a Char");
    std::string text(bytes_.substr(start, size));
    position_ = start + size;
    if (!IsValidUtf8(text)) FailAt(start, "invalid UTF-8 in a Char");
    return text;
}

// Reads a bare value and widens it to one of a few stored forms: bool, unsigned or signed 64-bit
// integer, double or text. The type field keeps the original width, which the value no longer
// shows.
NrbfPrimitive NrbfReader::Primitive(NrbfPrimitiveType type) {
    NrbfPrimitive primitive;
    primitive.type = type;
    const char* what = "a primitive value";
    switch (type) {
        case NrbfPrimitiveType::Boolean:
            // Any byte but zero is true, as the .NET reader takes it.
            primitive.value = Byte("a Boolean") != 0;
            break;
        case NrbfPrimitiveType::Byte:
        case NrbfPrimitiveType::UInt16:
        case NrbfPrimitiveType::UInt32:
        case NrbfPrimitiveType::UInt64:
            primitive.value = Unsigned(MinimumSize(type), what);
            break;
        case NrbfPrimitiveType::SByte:
            // The cast to the narrow signed type must come first: FF becomes -1 there and stays -1
            // when widened, while widening it directly would give 255.
            primitive.value = std::int64_t{static_cast<std::int8_t>(Unsigned(1, what))};
            break;
        case NrbfPrimitiveType::Int16:
            primitive.value = std::int64_t{static_cast<std::int16_t>(Unsigned(2, what))};
            break;
        case NrbfPrimitiveType::Int32:
            primitive.value = std::int64_t{Int32(what)};
            break;
        case NrbfPrimitiveType::Int64:
        case NrbfPrimitiveType::TimeSpan:
        // Both time types keep their raw 64 bits, and taking them apart is left to the caller.
        case NrbfPrimitiveType::DateTime:
            primitive.value = static_cast<std::int64_t>(Unsigned(8, what));
            break;
        case NrbfPrimitiveType::Single:
            // The bits are reinterpreted, not converted as a number. Going from float to double
            // loses nothing.
            primitive.value = double{std::bit_cast<float>(static_cast<std::uint32_t>(Unsigned(4, what)))};
            break;
        case NrbfPrimitiveType::Double:
            primitive.value = std::bit_cast<double>(Unsigned(8, what));
            break;
        case NrbfPrimitiveType::Char:
            primitive.value = Char();
            break;
        case NrbfPrimitiveType::Decimal:
            // A Decimal is stored as text and kept that way; whether it is a number is not
            // checked.
            primitive.value = String("a Decimal");
            break;
        default:
            Fail("invalid primitive type " + std::to_string(static_cast<int>(type)));
    }
    return primitive;
}

// Reads one member or element that starts with a record byte. For a run of nulls it sets nulls to
// the length of the run and returns a null value; otherwise it leaves nulls alone, so a caller
// passes in -1 to tell the two apart. A library record yields no value, so the loop goes on to the
// next record.
NrbfValue NrbfReader::Value(Place place, std::int32_t owner, int depth, std::int64_t& nulls) {
    const std::string where = "object " + std::to_string(owner);
    for (;;) {
        const std::size_t offset = position_;
        const std::uint8_t type = Byte("a member value");
        NrbfValue value;
        switch (static_cast<NrbfRecordType>(type)) {
            case NrbfRecordType::BinaryLibrary:
                // The .NET writer puts a library just before the first object that needs it.
                Library(offset);
                continue;
            case NrbfRecordType::MemberReference: {
                const std::int32_t id = Int32("a MemberReference");
                if (id == 0) FailAt(offset, "MemberReference to id 0 in " + where);
                Note(offset, type, "to " + std::to_string(id));
                // The target may come later in the stream, so the reference is noted with its
                // place and checked at the end.
                references_.push_back({offset, owner, id});
                value.kind = NrbfValue::Kind::Reference;
                value.reference = id;
                return value;
            }
            case NrbfRecordType::ObjectNull:
                Note(offset, type, "");
                // A default value stands for null.
                return value;
            case NrbfRecordType::ObjectNullMultiple256:
            case NrbfRecordType::ObjectNullMultiple:
                if (place != Place::Element)
                    FailAt(offset, NrbfRecordName(type) + " outside an array, in " + where);
                if (type == static_cast<std::uint8_t>(NrbfRecordType::ObjectNullMultiple256)) {
                    nulls = Byte("an ObjectNullMultiple256");
                } else {
                    nulls = Int32("an ObjectNullMultiple");
                    if (nulls < 0) FailAt(offset, "a negative count of nulls in " + where);
                }
                Note(offset, type, std::to_string(nulls));
                return value;
            case NrbfRecordType::MemberPrimitiveTyped:
                value.kind = NrbfValue::Kind::Primitive;
                value.primitive = Primitive(PrimitiveType("a MemberPrimitiveTyped"));
                Note(offset, type, NrbfPrimitiveName(value.primitive.type));
                return value;
            case NrbfRecordType::MessageEnd:
                FailAt(offset, "the message ends inside " + where);
            case NrbfRecordType::SerializedStreamHeader:
                FailAt(offset, "a second SerializedStreamHeader, inside " + where);
            default:
                break;
        }
        if (!IsObjectRecord(type))
            FailAt(offset, "unknown record type " + std::to_string(type) + " in " + where);
        value.kind = NrbfValue::Kind::Reference;
        // An object written in place is stored in the table like any other, and the value keeps
        // just its id. It needs no entry in references_, because it is registered by the time
        // Object returns.
        value.reference = Object(type, offset, depth + 1);
        return value;
    }
}

// With a type given, the elements are bare values, one after another. Without one they are
// records, and a single record may fill several places with nulls, so the loop counts places
// filled and not records read.
void NrbfReader::Elements(NrbfObject& array, std::int64_t count, std::optional<MemberType> type, int depth) {
    if (type) {
        for (std::int64_t i = 0; i < count; ++i) array.primitives.push_back(Primitive(type->primitive));
        return;
    }
    std::int64_t filled = 0;
    while (filled < count) {
        const std::size_t offset = position_;
        // Reset on each round, or a run of nulls would make the next ordinary element look like
        // another run.
        std::int64_t nulls = -1;
        NrbfValue value = Value(Place::Element, array.id, depth, nulls);
        if (nulls < 0) {
            array.elements.push_back(std::move(value));
            ++filled;
            continue;
        }
        // With 5 elements and 3 filled, a run of 3 is refused because only 2 are left. A run of 0
        // fills nothing but still consumes its bytes, so the loop cannot stand still.
        if (nulls > count - filled)
            FailAt(offset, std::to_string(nulls) + " nulls overrun array " + std::to_string(array.id) +
                               ", which has " + std::to_string(count - filled) + " elements left");
        array.elements.insert(array.elements.end(), static_cast<std::size_t>(nulls), NrbfValue{});
        filled += nulls;
    }
}

// emplace would silently drop a second object with the same id, which ReserveId has already ruled
// out.
void NrbfReader::Register(NrbfObject object) {
    const std::int32_t id = object.id;
    stream_.objects.emplace(id, std::move(object));
}

// Runs after MessageEnd, when the table is complete, so references forward and in circles are
// accepted. The first broken one in stream order is reported, at the place of its own record.
void NrbfReader::ResolveReferences() const {
    for (const PendingReference& reference : references_)
        if (!stream_.Find(reference.to))
            FailAt(reference.offset, "object " + std::to_string(reference.from) + " refers to object " +
                                         std::to_string(reference.to) + ", which never comes");
}
