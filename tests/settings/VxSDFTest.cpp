/*
 * Pins down the binary settings format. TVxSDFWriter emits records into a TVxStream, and
 * TVxSDFReader parses a whole stream into a tree of nodes that is then queried by identifier. Each
 * record starts with a header byte that gives its kind (element, node or end of node) and the size
 * of the identifier and length fields after it, followed where present by a type byte, the length
 * and the payload. The reader starts at the root; OpenSection and OpenNode step into a child node,
 * CloseNode returns to its parent, and each Read call looks an identifier up in the current node
 * only. Truncated, damaged or oversized input keeps what was parsed before the problem.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/VxSDF.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Two fixed GUIDs let the tests tell apart sections that share a numeric identifier.
constexpr TVxGUID ModuleGuid = TVxGUID::FromLiteral("{8E85B1DA-44F0-4B60-B45D-21D0EBC05E33}");
constexpr TVxGUID OtherGuid = TVxGUID::FromLiteral("{C0F4C248-34D7-4014-8116-24BEE9AB5C30}");

// Runs fill against a writer over a memory stream it does not own, then returns everything
// written, so each case can compare exact bytes.
template <class Fill>
Bytes Written(Fill fill) {
  TVxMemoryStream stream;
  TVxSDFWriter writer(&stream, false);
  fill(writer);
  return stream.Data();
}

// Parse accepts lower-case hex, and ToString prints upper case. ToBytes uses the in-memory GUID
// layout, with the first three groups stored low byte first and the last eight bytes in text
// order; FromBytes reads that layout back.
TEST(SDFGuid, ParsesAndPrintsTheRegistryForm) {
  const auto guid = TVxGUID::Parse("{8e85b1da-44f0-4b60-b45d-21d0ebc05e33}");
  ASSERT_TRUE(guid);
  EXPECT_EQ(*guid, ModuleGuid);
  EXPECT_EQ(guid->ToString(), "{8E85B1DA-44F0-4B60-B45D-21D0EBC05E33}");
  const Bytes layout = {0xDA, 0xB1, 0x85, 0x8E, 0xF0, 0x44, 0x60, 0x4B,
                        0xB4, 0x5D, 0x21, 0xD0, 0xEB, 0xC0, 0x5E, 0x33};
  const auto bytes = guid->ToBytes();
  EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), layout);
  uint8_t raw[16];
  std::copy(layout.begin(), layout.end(), raw);
  EXPECT_EQ(TVxGUID::FromBytes(raw), ModuleGuid);

  // Rejected forms: empty text, missing braces, one digit short, a space before the closing brace,
  // an underscore in place of a hyphen, and a non-hex character in the first or the last group.
  for (const char *bad :
       {"", "8E85B1DA-44F0-4B60-B45D-21D0EBC05E33", "{8E85B1DA-44F0-4B60-B45D-21D0EBC05E3}",
        "{8E85B1DA-44F0-4B60-B45D-21D0EBC05E33 }", "{8E85B1DA_44F0-4B60-B45D-21D0EBC05E33}",
        "{8E85B1DG-44F0-4B60-B45D-21D0EBC05E33}", "{8E85B1DA-44F0-4B60-B45D-21D0EBC05EX3}"})
    EXPECT_FALSE(TVxGUID::Parse(bad)) << bad;
}

// Header bytes seen here: 0x55 is an element with a one-byte identifier, a type byte and a
// one-byte length. 0x45, 0x65 and 0x75 change only the identifier size, to none, two and four
// bytes. 0x54 has no length field for the empty string, 0xD5 is the node form of 0x55, and 0x00
// ends a node. Integers are four little-endian bytes of type 5 and booleans one byte of type 1.
// Strings are UTF-16LE of type 12, raw bytes are type 14, and a section's payload is its GUID.
TEST(SDFWriter, EncodesRecordsByteForByte) {
  struct Case {
    const char *what;
    Bytes bytes;
    Bytes expected;
  };
  const auto guid = ModuleGuid.ToBytes();
  // A section record is a node header, identifier 1, type 0x0D and length 16, followed by the GUID
  // bytes from ToBytes.
  Bytes section = {0xD5, 0x01, 0x0D, 0x10};
  section.insert(section.end(), guid.begin(), guid.end());
  const uint8_t raw[3] = {9, 8, 7};
  const Case cases[] = {
      {"integer 80 as element 1",
       Written([](auto &w) { w.WriteInteger(1, 80); }),
       {0x55, 0x01, 0x05, 0x04, 0x50, 0x00, 0x00, 0x00}},
      {"empty string as element 3",
       Written([](auto &w) { w.WriteString(3, u""); }),
       {0x54, 0x03, 0x0C}},
      {"section node 1", Written([](auto &w) { w.BeginSection(1, ModuleGuid); }), section},
      {"end of node", Written([](auto &w) { w.EndNode(); }), {0x00}},
      {"boolean",
       Written([](auto &w) { w.WriteBoolean(2, true); }),
       {0x55, 0x02, 0x01, 0x01, 0x01}},
      {"negative integer",
       Written([](auto &w) { w.WriteInteger(4, -2); }),
       {0x55, 0x04, 0x05, 0x04, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"list node",
       Written([](auto &w) { w.BeginIntegerNode(2, 3); }),
       {0xD5, 0x02, 0x05, 0x04, 0x03, 0x00, 0x00, 0x00}},
      {"string",
       Written([](auto &w) { w.WriteString(5, u"A\u00e9"); }),
       {0x55, 0x05, 0x0C, 0x04, 0x41, 0x00, 0xE9, 0x00}},
      {"utf-8 string",
       Written([](auto &w) { w.WriteString(5, std::string("A\xC3\xA9")); }),
       {0x55, 0x05, 0x0C, 0x04, 0x41, 0x00, 0xE9, 0x00}},
      {"binary",
       Written([&](auto &w) { w.WriteBinary(6, raw, 3); }),
       {0x55, 0x06, 0x0E, 0x03, 9, 8, 7}},
      {"identifier 0 takes no bytes",
       Written([](auto &w) { w.WriteBoolean(0, false); }),
       {0x45, 0x01, 0x01, 0x00}},
      {"identifier 255 takes one byte",
       Written([](auto &w) { w.WriteBoolean(255, false); }),
       {0x55, 0xFF, 0x01, 0x01, 0x00}},
      {"identifier 256 takes two",
       Written([](auto &w) { w.WriteBoolean(256, false); }),
       {0x65, 0x00, 0x01, 0x01, 0x01, 0x00}},
      {"identifier 0xFFFF takes two",
       Written([](auto &w) { w.WriteBoolean(0xFFFF, false); }),
       {0x65, 0xFF, 0xFF, 0x01, 0x01, 0x00}},
      {"identifier above 0xFFFF takes four",
       Written([](auto &w) { w.WriteBoolean(0x10000, false); }),
       {0x75, 0x00, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00}},
  };
  for (const Case &c : cases) EXPECT_EQ(c.bytes, c.expected) << c.what;
}

// A writer given no stream takes these calls without writing anywhere, and Stream stays null.
TEST(SDFWriter, WithoutAStreamWritesNothing) {
  TVxSDFWriter writer(nullptr, true);
  writer.BeginSection(1, ModuleGuid);
  writer.WriteInteger(1, 5);
  writer.EndNode();
  EXPECT_EQ(writer.Stream(), nullptr);
}

// 40000 UTF-16 characters are 80000 bytes, more than a two-byte length can hold. So the header
// switches to length code 3 with a four-byte little-endian length: 3 header bytes, 4 length bytes,
// then the payload.
TEST(SDFWriter, LongStringTakesAFourByteLength) {
  const std::u16string text(40000, u'x');
  const Bytes bytes = Written([&](auto &w) { w.WriteString(7, text); });
  ASSERT_EQ(bytes.size(), 1u + 1 + 1 + 4 + 80000);
  EXPECT_EQ(bytes[0], 0x57);  // length code 3
  EXPECT_EQ(bytes[3] | bytes[4] << 8 | bytes[5] << 16 | bytes[6] << 24, 80000);

  TVxSDFReader reader(std::make_unique<TVxMemoryStream>(bytes));
  std::u16string back;
  ASSERT_TRUE(reader.ReadString(7, back));
  EXPECT_EQ(back, text);
}

// What a module and the main window would write, read back through the same lookups.
TEST(SDFReader, ReadsBackAWrittenTree) {
  const uint8_t blob[5] = {1, 2, 3, 4, 5};
  // Writes two sections with identifier 1, a list node inside the second, and a root element
  // written after both sections.
  const Bytes bytes = Written([&](TVxSDFWriter &w) {
    w.BeginSection(1, OtherGuid);
    w.WriteInteger(1, 111);
    w.EndNode();
    w.BeginSection(1, ModuleGuid);
    w.WriteInteger(1, -123456);
    w.WriteBoolean(2, true);
    w.WriteString(3, u"C:\\Bilder\\\u00c4pfel.jpg");
    w.WriteBinary(4, blob, 5);
    // BeginIntegerNode stores the list length as the node's own value, and the reader returns it
    // as element 0 once the node is open.
    w.BeginIntegerNode(5, 2);  // a list
    w.WriteString(1, u"first");
    w.WriteString(2, u"second");
    w.EndNode();
    w.WriteInteger(5, 55);  // an element may share a node's identifier
    w.WriteString(6, u"");
    w.EndNode();
    w.WriteInteger(9, 99);
  });

  TVxSDFReader reader(std::make_unique<TVxMemoryStream>(bytes));
  int32_t number = 0;
  // Root element 9 is found although it comes after both sections in the stream, because lookups
  // search the current node, not the stream position.
  EXPECT_TRUE(reader.ReadInteger(9, number));
  EXPECT_EQ(number, 99);

  // OpenSection needs both the identifier and the GUID, so the first section with identifier 1,
  // which carries OtherGuid, is skipped.
  ASSERT_TRUE(reader.OpenSection(1, ModuleGuid));
  EXPECT_TRUE(reader.ReadInteger(1, number));
  EXPECT_EQ(number, -123456);
  bool flag = false;
  EXPECT_TRUE(reader.ReadBoolean(2, flag));
  EXPECT_TRUE(flag);
  std::u16string text;
  EXPECT_TRUE(reader.ReadString(3, text));
  EXPECT_EQ(text, u"C:\\Bilder\\\u00c4pfel.jpg");
  std::string utf8;
  // The same UTF-16 element can be read into a std::string, which receives UTF-8.
  EXPECT_TRUE(reader.ReadString(3, utf8));
  EXPECT_EQ(utf8, "C:\\Bilder\\\xC3\x84pfel.jpg");
  uint8_t back[5] = {};
  EXPECT_TRUE(reader.ReadBinary(4, back, 5));
  EXPECT_EQ(Bytes(back, back + 5), Bytes(blob, blob + 5));
  // Element 5 and node 5 share an identifier, yet ReadInteger sees only the element.
  EXPECT_TRUE(reader.ReadInteger(5, number));
  EXPECT_EQ(number, 55);
  text = u"not yet read";
  EXPECT_TRUE(reader.ReadString(6, text));
  EXPECT_EQ(text, u"");

  ASSERT_TRUE(reader.OpenNode(5));
  int32_t count = 0;
  EXPECT_TRUE(reader.ReadInteger(0, count));
  ASSERT_EQ(count, 2);
  std::vector<std::u16string> items;
  for (int32_t i = 1; i <= count; ++i) {
    std::u16string item;
    EXPECT_TRUE(reader.ReadString(static_cast<uint32_t>(i), item));
    items.push_back(item);
  }
  EXPECT_EQ(items, (std::vector<std::u16string>{u"first", u"second"}));
  // CloseNode returns to the section, where its elements are readable again. The next CloseNode
  // returns to the root, shown by a null CurrentNode.
  reader.CloseNode();
  EXPECT_TRUE(reader.ReadInteger(1, number));
  EXPECT_EQ(number, -123456);
  reader.CloseNode();
  EXPECT_EQ(reader.CurrentNode(), nullptr);
  reader.CloseNode();  // at the root: stays there
  EXPECT_EQ(reader.CurrentNode(), nullptr);

  // The other section with the same identifier is reachable too.
  ASSERT_TRUE(reader.OpenSection(1, OtherGuid));
  EXPECT_TRUE(reader.ReadInteger(1, number));
  EXPECT_EQ(number, 111);
}

// A failed OpenSection or OpenNode leaves the current node where it was, and a failed read leaves
// the output variable as it was.
TEST(SDFReader, MissingSectionLeavesTheCurrentNode) {
  const Bytes bytes = Written([](TVxSDFWriter &w) {
    w.BeginSection(1, ModuleGuid);
    w.BeginIntegerNode(1, 0);
    w.EndNode();
    w.EndNode();
  });
  TVxSDFReader reader(std::make_unique<TVxMemoryStream>(bytes));
  EXPECT_FALSE(reader.OpenSection(1, OtherGuid));
  EXPECT_FALSE(reader.OpenSection(2, ModuleGuid));
  EXPECT_EQ(reader.CurrentNode(), nullptr);
  ASSERT_TRUE(reader.OpenSection(1, ModuleGuid));
  const TVxSDFNode *section = reader.CurrentNode();
  // The list node has identifier 1 but is no section.
  EXPECT_FALSE(reader.OpenSection(1, ModuleGuid));
  EXPECT_EQ(reader.CurrentNode(), section);
  EXPECT_FALSE(reader.OpenNode(7));
  EXPECT_EQ(reader.CurrentNode(), section);
  int32_t value = 5;
  EXPECT_FALSE(reader.ReadInteger(3, value));
  EXPECT_EQ(value, 5);
}

// ReadInteger widens 8- and 16-bit types by the sign rule of each type. For a length that does not
// fit the type, or for a string or raw bytes, it still returns true because the element exists,
// but it leaves the value unchanged.
TEST(SDFReader, AcceptsOnlyKnownIntegerLayouts) {
  struct Case {
    const char *what;
    Bytes record;  // element 1
    int32_t expected;
  };
  const Case cases[] = {
      {"int32", {0x55, 1, 5, 4, 0x78, 0x56, 0x34, 0x12}, 0x12345678},
      {"int8 sign-extended", {0x55, 1, 1, 1, 0xFE}, -2},
      {"uint8 zero-extended", {0x55, 1, 2, 1, 0xFE}, 254},
      {"int16 sign-extended", {0x55, 1, 3, 2, 0x00, 0x80}, -32768},
      {"uint16 zero-extended", {0x55, 1, 4, 2, 0x00, 0x80}, 32768},
      {"int32 of the wrong length", {0x55, 1, 5, 2, 1, 0}, -7},
      {"int8 of the wrong length", {0x55, 1, 1, 2, 1, 0}, -7},
      {"string", {0x55, 1, 12, 2, 0x41, 0}, -7},
      {"raw bytes", {0x55, 1, 14, 4, 1, 0, 0, 0}, -7},
  };
  for (const Case &c : cases) {
    TVxSDFReader reader(std::make_unique<TVxMemoryStream>(c.record));
    int32_t value = -7;
    EXPECT_TRUE(reader.ReadInteger(1, value)) << c.what;
    EXPECT_EQ(value, c.expected) << c.what;
  }
}

TEST(SDFReader, StringsAndBinaryCheckTheirShape) {
  // element 1: integer; element 2: string of 3 bytes (odd); element 3: 2 raw bytes
  const Bytes bytes = {0x55, 1,    5, 4,    1,    0, 0,  0, 0x55, 2,   12,
                       3,    0x41, 0, 0x42, 0x55, 3, 14, 2, 0xAA, 0xBB};
  TVxSDFReader reader(std::make_unique<TVxMemoryStream>(bytes));
  std::u16string text = u"kept";
  // ReadString on an integer element returns true but keeps the old text. Only a missing
  // identifier returns false.
  EXPECT_TRUE(reader.ReadString(1, text));
  EXPECT_EQ(text, u"kept");
  EXPECT_TRUE(reader.ReadString(2, text));
  EXPECT_EQ(text, u"A");  // the odd last byte is no part of the text
  EXPECT_FALSE(reader.ReadString(4, text));

  uint8_t buffer[4] = {0, 0, 0, 0};
  // ReadBinary needs the requested size to match the payload length exactly. On a mismatch it
  // returns false and writes nothing.
  EXPECT_FALSE(reader.ReadBinary(3, buffer, 3));
  EXPECT_EQ(buffer[0], 0);
  EXPECT_TRUE(reader.ReadBinary(1, buffer, 4));  // the type is not checked
  EXPECT_EQ(buffer[0], 1);
  EXPECT_TRUE(reader.ReadBinary(3, buffer, 2));
  EXPECT_EQ(buffer[1], 0xBB);
  // A zero-length request for a missing identifier still fails.
  EXPECT_FALSE(reader.ReadBinary(9, buffer, 0));
  bool flag = true;
  EXPECT_TRUE(reader.ReadBoolean(3, flag));  // raw bytes: no integer, flag unchanged
  EXPECT_TRUE(flag);
}

// Every prefix of a valid stream keeps exactly the records that are complete
// in it, and lookups never see a record cut by the end.
TEST(SDFReader, TruncatedStreamsKeepTheRecordsBeforeTheCut) {
  const Bytes full = Written([](TVxSDFWriter &w) {
    w.WriteInteger(1, 10);
    w.BeginSection(1, ModuleGuid);
    w.WriteInteger(1, 20);
    w.WriteString(2, u"abc");
    w.EndNode();
    w.WriteInteger(2, 30);
  });
  // End offsets of the records, in stream order.
  const size_t afterFirst = 8, afterSectionHeader = afterFirst + 20,
               afterInner = afterSectionHeader + 8, afterString = afterInner + 10,
               afterEnd = afterString + 1;
  ASSERT_EQ(full.size(), afterEnd + 8);
  // Every cut from 0 bytes to the full length is tried. Root element 2 is readable only when its
  // last byte is present, and the section opens once its header is complete, even when its end
  // record is missing.
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    TVxSDFReader reader(std::make_unique<TVxMemoryStream>(Bytes(full.begin(), full.begin() + cut)));
    int32_t value = 0;
    EXPECT_EQ(reader.ReadInteger(1, value), cut >= afterFirst) << cut;
    EXPECT_EQ(reader.ReadInteger(2, value), cut == full.size()) << cut;
    const bool section = reader.OpenSection(1, ModuleGuid);
    EXPECT_EQ(section, cut >= afterSectionHeader) << cut;
    if (!section) continue;
    EXPECT_EQ(reader.ReadInteger(1, value), cut >= afterInner) << cut;
    std::u16string text;
    EXPECT_EQ(reader.ReadString(2, text), cut >= afterString) << cut;
  }
}

// Parsing stops at the first record it cannot accept: an end record with no open node, a length
// reaching past the stream's end, or a length field cut short. Element 1 stays readable, while
// element 2 after the damage is lost. A header of kind 2 is parsed as a node, so the 0x00 after it
// closes that node and element 2 lands at the root again.
TEST(SDFReader, DamagedRecordsEndTheParse) {
  struct Case {
    const char *what;
    Bytes bytes;
    bool secondReadable;  // element 2 after element 1
  };
  const Bytes first = {0x55, 1, 5, 4, 1, 0, 0, 0};
  auto with = [&](Bytes tail) {
    Bytes out = first;
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  };
  const Case cases[] = {
      {"end record at the root", with({0x00, 0x55, 2, 5, 4, 2, 0, 0, 0}), false},
      {"payload longer than the stream", with({0x57, 2, 5, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}), false},
      {"length field cut", with({0x56, 2, 5, 0x04}), false},
      {"intact", with({0x55, 2, 5, 4, 2, 0, 0, 0}), true},
      {"node kind 2 counts as a node",
       with({0x95, 7, 5, 4, 0, 0, 0, 0, 0x00, 0x55, 2, 5, 4, 2, 0, 0, 0}), true},
  };
  for (const Case &c : cases) {
    TVxSDFReader reader(std::make_unique<TVxMemoryStream>(c.bytes));
    int32_t value = 0;
    EXPECT_TRUE(reader.ReadInteger(1, value)) << c.what;
    EXPECT_EQ(value, 1) << c.what;
    EXPECT_EQ(reader.ReadInteger(2, value), c.secondReadable) << c.what;
  }
}

// Nodes the stream never closes are kept as parsed, so the section and the list inside it stay
// reachable from the root.
TEST(SDFReader, UnclosedNodeStillLeavesTheRootReachable) {
  const Bytes bytes = Written([](TVxSDFWriter &w) {
    w.WriteInteger(1, 1);
    w.BeginSection(1, ModuleGuid);
    w.BeginIntegerNode(3, 1);
    w.WriteInteger(1, 42);
  });
  TVxSDFReader reader(std::make_unique<TVxMemoryStream>(bytes));
  EXPECT_EQ(reader.CurrentNode(), nullptr);
  ASSERT_TRUE(reader.OpenSection(1, ModuleGuid));
  ASSERT_TRUE(reader.OpenNode(3));
  int32_t value = 0;
  EXPECT_TRUE(reader.ReadInteger(1, value));
  EXPECT_EQ(value, 42);
}

// 200000 bytes of a node header without an identifier, so each one opens a child of the previous
// one, and OpenNode(0) steps down one level per call. Both parsing and freeing the tree must
// handle this depth without recursion.
TEST(SDFReader, DeepNestingIsParsedAndFreedWithoutRecursion) {
  Bytes bytes(200000, 0xC0);  // node records with no fields, never closed
  TVxSDFReader reader(std::make_unique<TVxMemoryStream>(bytes));
  int depth = 0;
  while (reader.OpenNode(0)) ++depth;
  EXPECT_EQ(depth, 200000);
}

// A file of tiny records (each byte one element or one node) holds far more
// records than any settings: the reader keeps a bounded number, whatever the
// file's length, and says that it left the rest out. A file within the bound
// is read whole.
TEST(SDFReader, RecordsBeyondWhatSettingsHoldAreIgnoredAndSaid) {
  struct TCase {
    const char *Name;
    uint8_t Record;
    size_t Count;
  };
  for (const TCase &c : {TCase{"10 MB of one-byte elements", 0x40, 10u << 20},
                         TCase{"10 MB of one-byte nodes", 0xC0, 10u << 20},
                         TCase{"one record too many", 0x40, TVxSDFReader::MaxRecords + 1},
                         TCase{"as many as may be", 0x40, TVxSDFReader::MaxRecords}}) {
    SCOPED_TRACE(c.Name);
    const Bytes bytes(c.Count, c.Record);
    TVxSDFReader reader(std::make_unique<TVxMemoryStream>(bytes));
    // One-byte elements all land in the root's Elements, and one-byte nodes form a chain that is
    // opened one level at a time. Both kinds count toward MaxRecords, and Capped is set only when
    // records were dropped.
    size_t records = reader.RootItems().Elements.size();
    while (reader.OpenNode(0)) ++records;
    EXPECT_EQ(records, std::min(c.Count, TVxSDFReader::MaxRecords));
    EXPECT_EQ(reader.Capped(), c.Count > TVxSDFReader::MaxRecords);
  }
}

// Increments the caller's counter when destroyed, so the test can see which owner deletes the
// stream.
class CountingStream : public TVxMemoryStream {
 public:
  explicit CountingStream(int &freed) : Freed(freed) {}
  ~CountingStream() override { ++Freed; }

 private:
  int &Freed;
};

// Passing false leaves the stream with the caller, so the writer and reader in the first block
// delete nothing and the count rises only when the stack object goes out of scope. Passing true
// makes each of them delete its stream.
TEST(SDFStreams, OwnershipDecidesWhoFreesTheStream) {
  int freed = 0;
  {
    CountingStream stream(freed);
    TVxSDFWriter writer(&stream, false);
    TVxSDFReader reader(&stream, false);
  }
  EXPECT_EQ(freed, 1);  // only by leaving the scope
  { TVxSDFWriter writer(new CountingStream(freed), true); }
  { TVxSDFReader reader(new CountingStream(freed), true); }
  EXPECT_EQ(freed, 3);
}

// Open in Read mode returns null both for a file that does not exist and for a folder.
TEST(SDFStreams, AConfigurationFileRoundTripsThroughTheFileSystem) {
  testsupport::TempDir dir;
  const auto path = dir / "velora.cfg";
  EXPECT_EQ(TVxFileStream::Open(path, TVxFileMode::Read), nullptr);
  EXPECT_EQ(TVxFileStream::Open(dir.Path(), TVxFileMode::Read), nullptr);
  {
    TVxSDFWriter writer(TVxFileStream::Open(path, TVxFileMode::Create));
    ASSERT_NE(writer.Stream(), nullptr);
    writer.BeginSection(1, ModuleGuid);
    writer.WriteString(1, u"Deutsch");
    writer.EndNode();
  }
  TVxSDFReader reader(TVxFileStream::Open(path, TVxFileMode::Read));
  ASSERT_TRUE(reader.OpenSection(1, ModuleGuid));
  std::u16string text;
  EXPECT_TRUE(reader.ReadString(1, text));
  EXPECT_EQ(text, u"Deutsch");
}

// Seek returns the new position, or -1 for a target before the start, in which case the position
// does not change. A seek past the end is allowed and reading there gives 0 bytes. A write there
// extends the size to 11: the offset of 10 plus one byte.
TEST(SDFStreams, MemoryAndFileStreamsSeekAlike) {
  testsupport::TempDir dir;
  TVxMemoryStream memory;
  auto file = TVxFileStream::Open(dir / "s", TVxFileMode::Create);
  ASSERT_NE(file, nullptr);
  for (TVxStream *stream :
       {static_cast<TVxStream *>(&memory), static_cast<TVxStream *>(file.get())}) {
    EXPECT_TRUE(stream->WriteAll("abcdef", 6));
    EXPECT_EQ(stream->Seek(-2, TVxSeekOrigin::End), 4);
    char two[3] = {};
    EXPECT_TRUE(stream->ReadExact(two, 2));
    EXPECT_STREQ(two, "ef");
    EXPECT_FALSE(stream->ReadExact(two, 1));
    EXPECT_EQ(stream->Seek(-1, TVxSeekOrigin::Begin), -1);
    EXPECT_EQ(stream->Position(), 6);
    EXPECT_EQ(stream->Seek(10, TVxSeekOrigin::Begin), 10);  // past the end, like files
    EXPECT_EQ(stream->Read(two, 1), 0u);
    EXPECT_EQ(stream->Size(), 6);
    EXPECT_TRUE(stream->WriteAll("g", 1));  // fills the gap
    EXPECT_EQ(stream->Size(), 11);
  }
}

}  // namespace
