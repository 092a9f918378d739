/*
 * Checks NrbfReader by giving it byte streams put together with NrbfWriter. The calls on the
 * writer chain, and their order is the order of the records in the stream; record forms without a
 * method of their own are spelled out with Byte, Int32, String and Raw. The decoding tests read a
 * stream into an NrbfStream, look objects up by id and follow the references held by members and
 * array elements. The refusal tests feed malformed or shortened streams and expect an NrbfError,
 * whose text in the table cases must name the problem and the byte where it was met.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/io/NrbfReader.h"
#include "platform/io/NrbfWriter.h"

namespace {

using Member = NrbfWriter::Member;

// A class "SaveData" with two Boolean arrays, as the .NET serializer writes it.
NrbfWriter Saved(const std::vector<bool>& bought = {false, true}, const std::vector<bool>& active = {true}) {
    // The two member values name ids 3 and 4 before the arrays with those ids are written, so a
    // stream from here also makes the reader resolve references forwards.
    NrbfWriter writer;
    writer.Header(1)
        .Library(2, "Lib")
        .ClassWithMembersAndTypes(1, "SaveData", {{"isBought"}, {"isToolActive"}}, 2)
        .MemberReference(3)
        .MemberReference(4)
        .BooleanArray(3, bought)
        .BooleanArray(4, active)
        .MessageEnd();
    return writer;
}

// The class record of Saved() up to its member values, for streams that go wrong after it.
NrbfWriter SavedClass() {
    // Object 1 is left waiting for its two member values. The caller chains either valid ones or
    // the faulty record under test.
    NrbfWriter writer;
    writer.Header(1).Library(2, "Lib").ClassWithMembersAndTypes(1, "SaveData",
                                                                {{"isBought"}, {"isToolActive"}}, 2);
    return writer;
}

// Turns the NrbfError of a failed read into its text. Exceptions of other types are not caught
// here and fail the calling test.
std::string RefusalOf(const std::string& bytes) {
    try {
        NrbfReader(bytes).Read();
    } catch (const NrbfError& e) {
        return e.what();
    }
    return "";
}

// The id must be one the stream holds, because the result of Find is used directly. std::get
// throws if an element is not a bool, so a wrongly decoded element type fails the test too.
std::vector<bool> Flags(const NrbfStream& stream, std::int32_t id) {
    std::vector<bool> flags;
    for (const NrbfPrimitive& p : stream.Find(id)->primitives) flags.push_back(std::get<bool>(p.value));
    return flags;
}

TEST(NrbfReaderTest, ReadsTheStreamTheDotNetSerializerWritesForAClassOfBooleanArrays) {
    // Kept in a variable so that the bytes outlive the reader, which is still asked for its
    // records after Read has returned.
    const std::string bytes = Saved({false, true, false}, {true, true}).bytes();
    NrbfReader reader(bytes);
    const NrbfStream stream = reader.Read();
    const NrbfObject& root = stream.Root();
    EXPECT_EQ(root.className, "SaveData");
    EXPECT_EQ(root.libraryName, "Lib");
    // A fatal check, because the next line indexes into the members.
    ASSERT_EQ(root.memberNames, (std::vector<std::string>{"isBought", "isToolActive"}));
    EXPECT_EQ(root.members[0].reference, 3);
    EXPECT_EQ(Flags(stream, 3), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Flags(stream, 4), (std::vector<bool>{true, true}));
    std::vector<std::string> records;
    // The reader lists the records in stream order, so the expected names match the writer calls
    // in Saved one for one, starting with the header.
    for (const NrbfRecordInfo& record : reader.records()) records.push_back(NrbfRecordName(record.type));
    EXPECT_EQ(records,
              (std::vector<std::string>{"SerializedStreamHeader", "BinaryLibrary", "ClassWithMembersAndTypes",
                                        "MemberReference", "MemberReference", "ArraySinglePrimitive",
                                        "ArraySinglePrimitive", "MessageEnd"}));
}

TEST(NrbfReaderTest, AnyNonzeroBooleanByteIsTrue) {
    NrbfWriter writer = SavedClass();
    // Gives the class both of its values, a reference and a null, so that array 3 can follow at
    // the top level.
    writer.MemberReference(3).ObjectNull();
    // The array is written by hand as record type 15, id 3, length 4 and element type 1, since
    // BooleanArray takes bools and has no way to ask for the bytes 2 and 0xff. The string needs
    // its explicit length because it starts with a zero byte, where a C string would end.
    writer.Byte(15).Int32(3).Int32(4).Byte(1).Raw(std::string("\x00\x01\x02\xff", 4)).MessageEnd();
    EXPECT_EQ(Flags(NrbfReader(writer.bytes()).Read(), 3), (std::vector<bool>{false, true, true, true}));
}

// Every record form a stream of such a class can hold: untyped and system classes, a class
// reusing another's layout, strings, typed primitives, nulls and runs of nulls, general arrays,
// libraries between member values, and a reference to an array that comes later.
TEST(NrbfReaderTest, DecodesEveryRecordFormAndResolvesReferencesById) {
    // Objects 5 to 8 are the four member values of root 1, and the ids from 9 on belong to objects
    // nested in them or standing after them. Libraries 2 and 3 are named by their own ids.
    NrbfWriter w;
    w.Header(1).Library(2, "Lib");
    // ClassWithMembers: the member values are records of their own.
    w.Byte(3).Int32(1).String("SaveData").Int32(4);
    // The names must match the count of 4 written just before them. The library id then closes the
    // record, and the member values follow in the order of the names.
    for (const char* name : {"isBought", "isToolActive", "note", "extra"}) w.String(name);
    w.Int32(2);
    w.MemberReference(5);                                          // isBought: comes later
    // After id 6 come the kind of array, a rank of 1, the single length 3 and the element type.
    // The rank decides how many lengths follow, and they come back as the lengths {3} checked
    // below.
    w.Byte(7).Int32(6).Byte(0).Int32(1).Int32(3).Byte(0).Byte(1);  // isToolActive: BinaryArray
    w.Byte(1).Byte(0).Byte(2);                                     //   of Boolean, in place
    // The UTF-8 bytes are written as escapes. The letter j is no hex digit, so it ends the escape
    // before it.
    w.Byte(6).Int32(7).String("d\xc3\xa9j\xc3\xa0");               // note: a string
    w.Byte(16).Int32(8).Int32(4);                                  // extra: four objects
    // The library record stands where array 8 expects its first element, but it does not count as
    // one: the Point after it becomes element 0.
    w.Library(3, "Other")
        .ClassWithMembersAndTypes(9, "Point", {{"x", NrbfBinaryType::Primitive, NrbfPrimitiveType::Int32}},
                                  3);
    // The value of x in Point 9. It is a bare Int32 without a record of its own, because the class
    // record has already declared its type.
    w.Int32(7);
    // Object 11 takes its layout from object 9, so only the value of x, 8, has to follow the two
    // ids.
    w.Byte(1).Int32(11).Int32(9).Int32(8);  // ClassWithId: a second Point
    // One record fills elements 2 and 3. That completes array 8, and with it the last member of
    // the root, so the records after this stand at the top level.
    w.Byte(13).Byte(2);                     // two nulls
    w.BooleanArray(5, {true, true});
    // String array 12 has three elements: string 13 written in place, a null, and the typed
    // primitive on the next line.
    w.Byte(17).Int32(12).Int32(3).Byte(6).Int32(13).String("a").ObjectNull();
    // The first 8 is the record type and the second the primitive type; the value comes after
    // them.
    w.Byte(8).Byte(8).Int32(-5);  //   a typed Int32 in a string array
    // A system class record carries no library id, which is why object 14 is expected to have an
    // empty library name.
    w.Byte(4).Int32(14).String("System.Tuple").Int32(1).String("m_Item1").Byte(1);
    w.Byte(6).Int32(15).String("x");
    // A class with no members is complete as soon as its count of 0 is read, so the next record is
    // not taken for a member value.
    w.Byte(2).Int32(16).String("System.Empty").Int32(0);
    // A negative object id is valid; the refusal table below covers id 0, which is not.
    w.Byte(5).Int32(-17).String("Neg").Int32(1).String("v").Byte(0).Byte(6).Int32(2);
    // 1.5 is 0x3ff8000000000000 as an IEEE 754 double, stored with the lowest byte first.
    w.Raw(std::string("\x00\x00\x00\x00\x00\x00\xf8\x3f", 8));  // Double 1.5
    // Bytes after the end of the message are no error. The reader counts them, hence trailingBytes
    // of 2.
    w.MessageEnd().Raw("xy");

    // The reader is a temporary, so the stream it returns has to stay usable without it.
    const NrbfStream stream = NrbfReader(w.bytes()).Read();
    EXPECT_EQ(Flags(stream, 5), (std::vector<bool>{true, true}));
    EXPECT_EQ(Flags(stream, 6), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(stream.Find(6)->lengths, std::vector<std::int32_t>{3});
    EXPECT_EQ(stream.Find(7)->text, "d\xc3\xa9j\xc3\xa0");
    const NrbfObject& extra = *stream.Find(8);
    ASSERT_EQ(extra.elements.size(), 4u);
    // Objects written in place inside the array are still held as references to their ids, just
    // like those that come from a MemberReference record.
    EXPECT_EQ(extra.elements[0].reference, 9);
    EXPECT_EQ(extra.elements[1].reference, 11);
    EXPECT_EQ(extra.elements[2].kind, NrbfValue::Kind::Null);
    EXPECT_EQ(extra.elements[3].kind, NrbfValue::Kind::Null);
    EXPECT_EQ(stream.Find(9)->libraryName, "Other");
    // An Int32 is held widened to std::int64_t, so asking for std::int32_t here would throw.
    EXPECT_EQ(std::get<std::int64_t>(stream.Find(9)->Member("x")->primitive.value), 7);
    EXPECT_EQ(stream.Find(11)->className, "Point");
    EXPECT_EQ(std::get<std::int64_t>(stream.Find(11)->Member("x")->primitive.value), 8);
    const NrbfObject& strings = *stream.Find(12);
    ASSERT_EQ(strings.elements.size(), 3u);
    EXPECT_EQ(stream.Find(strings.elements[0].reference)->text, "a");
    EXPECT_EQ(strings.elements[1].kind, NrbfValue::Kind::Null);
    EXPECT_EQ(std::get<std::int64_t>(strings.elements[2].primitive.value), -5);
    EXPECT_EQ(stream.Find(stream.Find(14)->Member("m_Item1")->reference)->text, "x");
    EXPECT_TRUE(stream.Find(14)->libraryName.empty());
    EXPECT_EQ(stream.Find(16)->className, "System.Empty");
    EXPECT_DOUBLE_EQ(std::get<double>(stream.Find(-17)->Member("v")->primitive.value), 1.5);
    EXPECT_EQ(stream.trailingBytes, 2u);
}

TEST(NrbfReaderTest, LengthPrefixesUpToFiveBytesRead) {
    // Each prefix byte holds seven bits of the length, lowest group first, and its top bit says
    // that another byte follows. 200 is 72 + 1 * 128, which gives 0xc8 0x01.
    const std::string name(200, 'n');  // a two-byte prefix
    NrbfWriter writer;
    writer.Header(1).Byte(6).Int32(1).String(name).MessageEnd();
    EXPECT_EQ(NrbfReader(writer.bytes()).Read().Root().text, name);
    // The same length written with redundant groups, five bytes in all.
    NrbfWriter padded;
    // 0xc8 gives 72 and 0x81 gives 1 * 128, again 200. The two 0x80 bytes add nothing but keep the
    // prefix going, and 0x00 ends it at the fifth byte.
    padded.Header(1).Byte(6).Int32(1).Raw(std::string_view("\xc8\x81\x80\x80\x00", 5)).Raw(name).MessageEnd();
    EXPECT_EQ(NrbfReader(padded.bytes()).Read().Root().text, name);
}

// One row of the refusal table. The stream is built by a function, so it comes into being only
// when its row is run.
struct Refusal {
    const char* name;
    std::function<std::string()> bytes;
    const char* expected;  // part of the error text
};

TEST(NrbfReaderTest, RefusesWhatDoesNotFollowTheFormatWithAClearError) {
    const std::vector<Refusal> refusals = {
        {"empty stream", [] { return std::string(); }, "the stream is empty"},
        {"no header", [] { return NrbfWriter().Library(2, "L").MessageEnd().bytes(); },
         "starts with BinaryLibrary"},
        {"unknown record type", [] { return NrbfWriter().Header(1).Byte(99).bytes(); },
         "unknown record type 99"},
        {"unknown record type in a member", [] { return SavedClass().Byte(20).bytes(); },
         "unknown record type 20 in object 1"},
        {"wrong header version",
         [] { return NrbfWriter().Byte(0).Int32(1).Int32(-1).Int32(2).Int32(0).MessageEnd().bytes(); },
         "header version 2.0"},
        {"root id 0", [] { return NrbfWriter().Header(0).MessageEnd().bytes(); }, "root id 0"},
        {"object id 0",
         [] { return NrbfWriter().Header(1).Library(2, "L").BooleanArray(0, {true}).MessageEnd().bytes(); },
         "ArraySinglePrimitive has object id 0"},
        {"duplicate id",
         [] {
             // The first array already satisfies the root id 3, so the repeated id is the only
             // fault in the stream.
             return NrbfWriter()
                 .Header(3)
                 .BooleanArray(3, {true})
                 .BooleanArray(3, {false})
                 .MessageEnd()
                 .bytes();
         },
         "object id 3 is used twice"},
        {"duplicate library id",
         [] { return NrbfWriter().Header(3).Library(2, "A").Library(2, "B").bytes(); },
         "library id 2 is used twice"},
        {"missing root", [] { return NrbfWriter().Header(7).BooleanArray(3, {true}).MessageEnd().bytes(); },
         "root object 7 named by the header never comes"},
        {"reference that never comes",
         [] {
             // Array 3 does come, so only id 9 stays open. Since references may point forwards,
             // this cannot be known before the message ends.
             return SavedClass()
                 .MemberReference(3)
                 .MemberReference(9)
                 .BooleanArray(3, {})
                 .MessageEnd()
                 .bytes();
         },
         "object 1 refers to object 9, which never comes"},
        {"reference to id 0", [] { return SavedClass().MemberReference(0).bytes(); },
         "MemberReference to id 0"},
        {"negative array length",
         [] { return NrbfWriter().Header(3).Byte(15).Int32(3).Int32(-1).Byte(1).bytes(); },
         "negative length"},
        {"array longer than the bytes left",
         [] { return NrbfWriter().Header(3).Byte(15).Int32(3).Int32(1000).Byte(1).Raw("\x01\x01").bytes(); },
         "array length 1000 is more than the 2 bytes left can hold"},
        {"Int64 array longer than the bytes left",
         [] {
             // Two Int64 values need 16 bytes and 9 are left. Comparing the element count alone, 2
             // against 9, would let this stream through.
             return NrbfWriter()
                 .Header(3)
                 .Byte(15)
                 .Int32(3)
                 .Int32(2)
                 .Byte(9)
                 .Raw(std::string(9, '\0'))
                 .bytes();
         },
         "array length 2 is more than the 9 bytes left"},
        {"object array longer than the bytes left",
         [] { return NrbfWriter().Header(3).Byte(16).Int32(3).Int32(0x7fffffff).Byte(13).Byte(255).bytes(); },
         "array length 2147483647 is more than"},
        {"BinaryArray dimensions past the bytes left",
         [] {
             // Three dimensions of 60000 make 216,000,000,000,000 elements, far beyond 32 bits, so
             // a product that wrapped round could look small enough to pass.
             return NrbfWriter()
                 .Header(3)
                 .Byte(7)
                 .Int32(3)
                 .Byte(2)
                 .Int32(3)
                 .Int32(60000)
                 .Int32(60000)
                 .Int32(60000)
                 .Byte(0)
                 .Byte(1)
                 .bytes();
         },
         "element count"},
        {"negative member count",
         [] { return NrbfWriter().Header(1).Library(2, "L").Byte(5).Int32(1).String("C").Int32(-3).bytes(); },
         "negative member count -3"},
        {"member count past the bytes left",
         [] { return NrbfWriter().Header(1).Byte(2).Int32(1).String("C").Int32(100000).bytes(); },
         "member count 100000 is more than"},
        {"string longer than the bytes left",
         [] { return NrbfWriter().Header(1).Byte(6).Int32(1).Raw("\x7f").Raw("abc").bytes(); },
         "a string is 127 bytes long but only 3 are left"},
        {"length prefix longer than five bytes",
         [] { return NrbfWriter().Header(1).Byte(6).Int32(1).Raw("\xff\xff\xff\xff\xff\x01").bytes(); },
         "prefix longer than five bytes"},
        {"length past 2147483647",
         [] { return NrbfWriter().Header(1).Byte(6).Int32(1).Raw("\xff\xff\xff\xff\x0f").bytes(); },
         "is over 2147483647"},
        {"invalid UTF-8",
         [] { return NrbfWriter().Header(1).Byte(6).Int32(1).String("caf\xc3").MessageEnd().bytes(); },
         "invalid UTF-8 in a string"},
        {"overlong UTF-8", [] { return NrbfWriter().Header(1).Library(2, "\xc0\xaf").bytes(); },
         "invalid UTF-8 in the library name"},
        {"UTF-16 surrogate in UTF-8",
         [] { return NrbfWriter().Header(1).Byte(6).Int32(1).String("\xed\xa0\x80").MessageEnd().bytes(); },
         "invalid UTF-8"},
        {"class naming a library that has not come",
         [] { return NrbfWriter().Header(1).ClassWithMembersAndTypes(1, "C", {}, 5).MessageEnd().bytes(); },
         "names library 5, which has not come before it"},
        {"ClassWithId without an earlier class",
         [] { return NrbfWriter().Header(1).Byte(1).Int32(1).Int32(4).MessageEnd().bytes(); },
         "takes its class from object 4"},
        {"unknown member type",
         [] {
             // Nothing follows the type byte, so the error has to be raised for the type itself
             // and not for a missing value later on.
             return NrbfWriter().Header(1).Byte(4).Int32(1).String("C").Int32(1).String("m").Byte(9).bytes();
         },
         "unknown member type 9"},
        {"invalid primitive type",
         [] { return NrbfWriter().Header(3).Byte(15).Int32(3).Int32(1).Byte(18).Byte(0).bytes(); },
         "invalid primitive type 18"},
        {"nulls outside an array", [] { return SavedClass().Byte(13).Byte(1).bytes(); }, "outside an array"},
        {"nulls overrunning an array",
         [] {
             // The run of 3 is longer than the two slots of the array, so it must be checked
             // against the free slots before it is stored.
             return NrbfWriter().Header(3).Byte(16).Int32(3).Int32(2).Byte(13).Byte(3).MessageEnd().bytes();
         },
         "3 nulls overrun array 3"},
        {"reference at the top level", [] { return NrbfWriter().Header(3).MemberReference(3).bytes(); },
         "MemberReference outside a class or an array"},
        {"method call", [] { return NrbfWriter().Header(3).Byte(21).bytes(); },
         "MethodCall records are not supported"},
        {"second header", [] { return NrbfWriter().Header(3).Header(3).bytes(); },
         "a second SerializedStreamHeader"},
        {"message end inside a class", [] { return SavedClass().MessageEnd().bytes(); },
         "the message ends inside object 1"},
        {"no message end", [] { return NrbfWriter().Header(3).BooleanArray(3, {}).bytes(); },
         "ends before its MessageEnd record"},
        {"objects nested too deep",
         [] {
             NrbfWriter writer;
             writer.Header(1);
             // Each array has one element, and the next array is that element, so none of them is
             // ever completed and the depth grows by one each turn. 100 arrays pass the limit of
             // 64 well before the bytes run out.
             for (int id = 1; id <= 100; ++id) writer.Byte(16).Int32(id).Int32(1);
             return writer.bytes();
         },
         "objects nest more than 64 deep"},
    };
    for (const Refusal& refusal : refusals) {
        const std::string error = RefusalOf(refusal.bytes());
        EXPECT_NE(error.find(refusal.expected), std::string::npos)
            << refusal.name << ": \"" << error << "\" lacks \"" << refusal.expected << "\"";
        // rfind with position 0 matches only at the very start, so every refusal must open with
        // its byte offset.
        EXPECT_EQ(error.rfind("at byte ", 0), 0u) << refusal.name << ": " << error;
    }
}

TEST(NrbfReaderTest, EveryTruncationIsRefused) {
    const std::string whole = Saved({true, false, true, true, false}, {true}).bytes();
    // Every length from 0 to one short of the whole is tried. MessageEnd is the last record, so
    // even the longest cut loses it.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        NrbfReader reader(std::string_view(whole).substr(0, size));
        EXPECT_THROW(reader.Read(), NrbfError) << "cut at " << size;
    }
}

}  // namespace
