// The project file's byte layout, checked against bytes written by hand from
// the format's description, and the decoder's refusals of damaged data.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/panel/project_file.h"

namespace kestrel {
namespace {

// Hand-assembles file bytes, independently of the codec under test.
struct Bytes {
    // Accumulates the bytes in write order. Tests may also assign or append to it directly, as the
    // option-block tests do.
    std::vector<uint8_t> data;

    // Each builder returns *this, so a whole layout can be written as one chain of calls in file
    // order.
    Bytes& raw(std::initializer_list<uint8_t> values) {
        data.insert(data.end(), values);
        return *this;
    }
    // Little-endian 32-bit word, lowest byte first; e.g. 0x80000000 becomes 00 00 00 80.
    Bytes& u32(uint32_t v) {
        return raw({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)});
    }
    // Stores the float's bit pattern unchanged, so -0.0f and extreme values keep their exact bits
    // on disk.
    Bytes& f32(float v) { return u32(std::bit_cast<uint32_t>(v)); }
    // UTF-16 string with the one-byte length (all strings here are short).
    Bytes& str(std::u16string_view s) {
        // FF FE FF marks a UTF-16 string, and the length byte counts UTF-16 units, not bytes. The
        // writer uses this one-byte form only below 255 units.
        raw({0xFF, 0xFE, 0xFF, static_cast<uint8_t>(s.size())});
        for (char16_t c : s) {
            // Each unit goes out low byte first, so a seven-unit string takes 4 + 14 bytes.
            raw({static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
        }
        return *this;
    }
};

// Compares records byte for byte, which also covers the fixed-size path and pixel arrays. memcmp
// is skipped for empty vectors, since data() may then be null.
bool sameRecords(const std::vector<SyncData>& a, const std::vector<SyncData>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(SyncData)) == 0);
}

// EXPECT rather than ASSERT keeps checking the remaining fields after the first difference, and
// each failure names its field.
void expectSameMesh(const ProjectMesh& a, const ProjectMesh& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.selectFlags, b.selectFlags);
    EXPECT_EQ(a.move, b.move);
    EXPECT_EQ(a.rotate, b.rotate);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.sculpt, b.sculpt);
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ(a.stitch, b.stitch);
}

// The mesh count is asserted first because the loop indexes both vectors with the same i.
void expectSameProject(const ProjectFile& a, const ProjectFile& b) {
    EXPECT_EQ(a.version, b.version);
    EXPECT_TRUE(sameRecords(a.syncRecords, b.syncRecords));
    ASSERT_EQ(a.meshes.size(), b.meshes.size());
    for (size_t i = 0; i < a.meshes.size(); ++i) {
        expectSameMesh(a.meshes[i], b.meshes[i]);
    }
}

// Fills the path, tag, scale and pixels with non-zero values, so a field the codec drops or
// misplaces changes the bytes.
SyncData makeRecord(const std::string& path, int32_t tag) {
    SyncData record{};
    record.setPath(path);
    record.tag = tag;
    record.peerScale[0] = 1.5f;
    record.peerScale[1] = 1.0f;
    record.peerScale[2] = 0.25f;
    for (int i = 0; i < kSyncPixelCount; ++i) {
        // The fixed multiplier spreads the index over the word, and the mask clears the top byte,
        // leaving values in 0..0xFFFFFF.
        record.pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFF;
    }
    return record;
}

// Gives each mesh an id-dependent name, move.z and sculpt label, while texture and stitch keep
// their defaults.
ProjectMesh makeMesh(int id) {
    ProjectMesh mesh;
    mesh.name = "Mesh " + std::to_string(id);
    mesh.move = {0.5f, -1.25f, float(id)};
    mesh.rotate = {90, 0, -45};
    mesh.scale = {1, 2, 0.5f};
    mesh.sculpt = {0, "tex " + std::to_string(id + 1), "/home/u/sculpts/ball.png"};
    return mesh;
}

// One SyncData block and two Mesh blocks: a peer image without texture and a
// file image with one.
ProjectFile sampleProject() {
    ProjectFile project;
    project.syncRecords.push_back(makeRecord("c:\\drap\\item1.drp", 7));
    ProjectMesh peer = makeMesh(3);
    peer.sculpt = {2, "tex 4", "c:\\drap\\item1.drp"};
    ProjectMesh textured = makeMesh(5);
    // The top bit exercises the full unsigned range of selectFlags through encode and decode.
    textured.selectFlags = 0x80000000u;
    textured.texture = {0, "tex 7", "/home/u/paint/skin.jpg"};
    project.meshes = {peer, textured};
    return project;
}

TEST(ProjectCodec, EmptyProjectIsTheTwentySixBytes) {
    const std::vector<uint8_t> expected = {0xFF, 0xFE, 0xFF, 0x07, '0', 0,   '.', 0,   '0',
                                           0,    '.',  0,    '3',  0,   '.', 0,   '0', 0,
                                           0,    0,    0,    0,    0,   0,   0,   0};
    EXPECT_EQ(encodeProject(ProjectFile{}), expected);

    ProjectFile decoded;
    // Pre-filling version shows that decoding replaces it with the file's value.
    decoded.version = "x";
    std::string error;
    ASSERT_TRUE(decodeProject(expected, decoded, error)) << error;
    EXPECT_EQ(decoded.version, "0.0.3.0");
    EXPECT_TRUE(decoded.syncRecords.empty());
    EXPECT_TRUE(decoded.meshes.empty());
}

TEST(ProjectCodec, BlocksMatchHandWrittenLayout) {
    ProjectFile project;
    project.syncRecords.push_back(makeRecord("c:\\drap\\item1.drp", -3));
    ProjectMesh mesh = makeMesh(3);
    mesh.selectFlags = 0x80000000u;
    mesh.sculpt = {2, "tex 4", "c:\\drap\\item1.drp"};
    project.meshes.push_back(mesh);  // texture left as -1, "NONE", "NONE"

    // File order: version string, SyncData count, the SyncData blocks, Mesh count, the Mesh
    // blocks. Each block sits between its Start and End marker strings.
    Bytes b;
    b.str(u"0.0.3.0").u32(1);
    b.str(u"<<SyncData::Start>>").str(u"c:\\drap\\item1.drp");
    // The pixels follow the path directly, one u32 each in array order, before the three peerScale
    // floats and the tag.
    for (uint32_t pixel : project.syncRecords[0].pixels) {
        b.u32(pixel);
    }
    // The signed tag is written as its two's-complement u32, so -3 goes to disk as FD FF FF FF.
    b.f32(1.5f).f32(1.0f).f32(0.25f).u32(static_cast<uint32_t>(-3)).str(u"<<SyncData::End>>");
    // After the Mesh count, each mesh has its name, selectFlags and nine floats: move, rotate and
    // scale, each in x, y, z order.
    b.u32(1).str(u"<<Mesh::Start>>").str(u"Mesh 3").u32(0x80000000u);
    b.f32(0.5f).f32(-1.25f).f32(3).f32(90).f32(0).f32(-45).f32(1).f32(2).f32(0.5f);
    // Each image reference is a u32 followed by two strings, with the sculpt written before the
    // texture.
    b.u32(2).str(u"tex 4").str(u"c:\\drap\\item1.drp");
    // An unset texture is stored as -1 (all ones) with the strings NONE and NONE, and decodes back
    // to exactly that ImageRef.
    b.u32(0xFFFFFFFFu).str(u"NONE").str(u"NONE");
    // The u32 after Mesh::End is the option flag; zero means no MeshOption block follows.
    b.str(u"<<Mesh::End>>").u32(0);

    EXPECT_EQ(encodeProject(project), b.data);

    ProjectFile decoded;
    std::string error;
    ASSERT_TRUE(decodeProject(b.data, decoded, error)) << error;
    expectSameProject(decoded, project);
    EXPECT_EQ(decoded.meshes[0].texture, (ImageRef{-1, "NONE", "NONE"}));
}

TEST(ProjectCodec, RoundTripKeepsEveryField) {
    ProjectFile project = sampleProject();
    // A second record and a third mesh carry multi-byte UTF-8 in their strings, exercising the
    // UTF-8/UTF-16 conversion in both directions.
    project.syncRecords.push_back(
        makeRecord("d:/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x8E\xA8.drp", 9));
    project.meshes.push_back(makeMesh(11));
    project.meshes.back().name = "M\xC3\xA9sh \xF0\x9F\x99\x82";
    // -0.0f, a tiny 1e-30f and 3.4e38f near the float maximum must come back with identical bits.
    // EXPECT_EQ cannot tell -0.0f from 0.0f, hence the signbit check.
    project.meshes.back().move = {-0.0f, 1e-30f, 3.4e38f};

    ProjectFile decoded;
    std::string error;
    ASSERT_TRUE(decodeProject(encodeProject(project), decoded, error)) << error;
    expectSameProject(decoded, project);
    EXPECT_TRUE(std::signbit(decoded.meshes.back().move.x));
}

// The writer picks the shortest length prefix; the reader takes every prefix.
TEST(ProjectCodec, StringLengthForms) {
    // Each case gives a version length and the bytes that must follow FF FE FF; multi-byte lengths
    // are little-endian.
    struct Case {
        size_t length;
        std::vector<uint8_t> prefix;  // after FF FE FF
    };
    // Lengths up to 254 fit the single byte. 255 takes FF plus a u16, here FF 00 = 0x00FF. The u16
    // form reaches 0xFFFD. From 0xFFFE the writer escapes the u16 with FF FF and writes a u32,
    // e.g. 70000 = 0x00011170 gives 70 11 01 00.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ProjectFile project;
        project.version = std::string(c.length, 'v');
        std::vector<uint8_t> bytes = encodeProject(project);
        // Expected size is 3 marker bytes, the prefix, 2 bytes per unit and the two u32 counts;
        // for length 0 that is 3 + 1 + 0 + 8 = 12.
        ASSERT_EQ(bytes.size(), 3 + c.prefix.size() + 2 * c.length + 8);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 3, bytes.begin() + 3 + c.prefix.size()),
                  c.prefix);
        ProjectFile decoded;
        std::string error;
        ASSERT_TRUE(decodeProject(bytes, decoded, error)) << error;
        EXPECT_EQ(decoded.version, project.version);
    }
}

// Older writers may use a longer prefix than needed, or the 8-bit form.
TEST(ProjectCodec, ReadsEveryPrefixFormAndTheEightBitForm) {
    struct Case {
        const char* name;
        std::vector<uint8_t> prefix;
        bool wide;
    };
    // Every prefix announces 5. The UTF-16 forms use the longer escaped lengths after FF FE FF.
    // Without that marker the string is 8-bit and the length counts bytes.
    const Case cases[] = {
        {"utf16 u16", {0xFF, 0xFE, 0xFF, 0xFF, 0x05, 0x00}, true},
        {"utf16 u32", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x00}, true},
        {"8-bit byte", {0x05}, false},
        {"8-bit u16", {0xFF, 0x05, 0x00}, false},
        {"8-bit u32", {0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x00}, false},
    };
    // Wide cases add a zero high byte after each of these bytes. The 8-bit form is read one byte
    // per code point, so in every form 0xE9 must come out as the UTF-8 pair C3 A9.
    const uint8_t latin1[] = {'c', 'a', 'f', 0xE9, '!'};  // "café!"
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b;
        b.data = c.prefix;
        for (uint8_t ch : latin1) {
            b.raw({ch});
            if (c.wide) {
                b.raw({0});
            }
        }
        // Two zero counts close an otherwise empty project, so the version string is the only
        // thing under test.
        b.u32(0).u32(0);
        ProjectFile decoded;
        std::string error;
        ASSERT_TRUE(decodeProject(b.data, decoded, error)) << error;
        EXPECT_EQ(decoded.version, "caf\xC3\xA9!");
    }
}

TEST(ProjectCodec, SkipsMeshOptionPayloads) {
    const ProjectMesh first = makeMesh(1);
    const ProjectMesh second = makeMesh(2);
    // Writes a mesh block by hand so the option flag can take any value. Name and sculpt label are
    // fixed; only the floats come from m.
    auto meshBlock = [](Bytes& b, const ProjectMesh& m, uint32_t optionFlag) {
        b.str(u"<<Mesh::Start>>").str(u"Mesh 1").u32(0);
        for (float v : {m.move.x, m.move.y, m.move.z, m.rotate.x, m.rotate.y, m.rotate.z, m.scale.x,
                        m.scale.y, m.scale.z}) {
            b.f32(v);
        }
        b.u32(0).str(u"tex 2").str(u"/home/u/sculpts/ball.png").u32(0xFFFFFFFFu);
        b.str(u"NONE").str(u"NONE").str(u"<<Mesh::End>>").u32(optionFlag);
    };
    // The decoder must step over exactly the announced payload length to reach MeshOption::End and
    // the second mesh, whatever the payload bytes are.
    for (uint32_t payload : {0u, 1u, 9000u}) {
        SCOPED_TRACE(payload);
        Bytes b;
        // No SyncData blocks, then two meshes. The first mesh's flag 0x2A shows that a nonzero
        // flag other than 1 also announces a MeshOption block.
        b.str(u"0.0.3.0").u32(0).u32(2);
        meshBlock(b, first, 0x2A);
        b.str(u"<<MeshOption::Start>>").u32(payload);
        b.data.insert(b.data.end(), payload, 0xFF);
        b.str(u"<<MeshOption::End>>");
        meshBlock(b, second, 0);

        ProjectFile decoded;
        std::string error;
        ASSERT_TRUE(decodeProject(b.data, decoded, error)) << error;
        ASSERT_EQ(decoded.meshes.size(), 2u);
        EXPECT_EQ(decoded.meshes[0].move, first.move);
        EXPECT_EQ(decoded.meshes[1].move, second.move);
        EXPECT_EQ(decoded.meshes[1].sculpt.path, "/home/u/sculpts/ball.png");
    }
}

TEST(ProjectCodec, WritesMeshOptionsOnlyWhenNotTheDefault) {
    ProjectFile project;
    project.meshes = {makeMesh(1), makeMesh(2)};
    // Only the second mesh gets a non-default stitch, so only its flag changes and exactly one
    // MeshOption block is written.
    project.meshes[1].stitch = {StitchType::Torus, true, false};
    const std::vector<uint8_t> bytes = encodeProject(project);

    // The same file without the second mesh's options, and the block itself.
    ProjectFile plain = project;
    plain.meshes[1].stitch = {};
    std::vector<uint8_t> expected = encodeProject(plain);
    // The second mesh is the last block, so its option flag is the file's final four bytes, and
    // its low byte is the one set to 1.
    ASSERT_EQ(expected[expected.size() - 4], 0);
    expected[expected.size() - 4] = 1;  // optionFlag
    Bytes block;
    // Ten payload bytes, written out by hand, that the encoder must produce for this stitch.
    block.str(u"<<MeshOption::Start>>").u32(10).raw({1, 0, 1, 0, 2, 0, 0, 0, 1, 1});
    block.str(u"<<MeshOption::End>>");
    expected.insert(expected.end(), block.data.begin(), block.data.end());
    EXPECT_EQ(bytes, expected);

    ProjectFile decoded;
    std::string error;
    ASSERT_TRUE(decodeProject(bytes, decoded, error)) << error;
    expectSameProject(decoded, project);
    // A readable block adds no warning, unlike the damaged ones in the next test.
    EXPECT_TRUE(decoded.warnings.empty());
}

TEST(ProjectCodec, UnreadableMeshOptionsCostOnlyTheOptions) {
    // Payloads the decoder cannot use: empty, too short, or the readable ten-byte layout with some
    // bytes changed.
    const std::vector<std::vector<uint8_t>> payloads = {
        {},
        {1, 0, 1, 0},
        {7, 0, 1, 0, 2, 0, 0, 0, 1, 0},
        {1, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0},
        {1, 0, 1, 0, 2, 0, 0, 0, 9, 0},
    };
    for (const auto& payload : payloads) {
        SCOPED_TRACE(payload.size());
        ProjectFile project;
        project.meshes = {makeMesh(1), makeMesh(2)};
        std::vector<uint8_t> bytes = encodeProject(project);
        // The first mesh's optionFlag sits just before the second Mesh block.
        ProjectFile second;
        second.meshes = {makeMesh(2)};
        // Both encodings have the same version and count fields, so their difference is exactly
        // one Mesh block, including its option flag.
        const size_t secondBlockBytes =
            encodeProject(second).size() - encodeProject(ProjectFile{}).size();
        const size_t flagAt = bytes.size() - secondBlockBytes - 4;
        ASSERT_EQ(bytes[flagAt], 0);
        bytes[flagAt] = 1;
        Bytes block;
        block.str(u"<<MeshOption::Start>>").u32(static_cast<uint32_t>(payload.size()));
        block.data.insert(block.data.end(), payload.begin(), payload.end());
        block.str(u"<<MeshOption::End>>");
        // The block goes right after the flag, between the two Mesh blocks, where the decoder
        // expects it.
        bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(flagAt + 4), block.data.begin(),
                     block.data.end());

        ProjectFile decoded;
        std::string error;
        ASSERT_TRUE(decodeProject(bytes, decoded, error)) << error;
        // Only the options are lost: both meshes decode with the default stitch, and a single
        // warning names the affected mesh.
        expectSameProject(decoded, project);
        ASSERT_EQ(decoded.warnings.size(), 1u);
        EXPECT_NE(decoded.warnings[0].find("Mesh 1"), std::string::npos) << decoded.warnings[0];
    }
}

TEST(ProjectCodec, EveryTruncationIsRefusedWithoutChangingTheOutput) {
    const std::vector<uint8_t> bytes = encodeProject(sampleProject());
    const ProjectFile before = sampleProject();
    ProjectFile out = before;
    // Cuts the file at every length from 0 up to one byte short. Each cut must fail with a
    // message, and out must still hold the sample project afterwards.
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::string error;
        ASSERT_FALSE(decodeProject(std::span(bytes.data(), size), out, error)) << size;
        ASSERT_FALSE(error.empty()) << size;
    }
    expectSameProject(out, before);

    std::string error;
    // The message gives where the data ran out. Here that is the cut at 20, two bytes into the
    // SyncData count that follows the 18-byte version.
    EXPECT_FALSE(decodeProject(std::span(bytes.data(), 20), out, error));
    EXPECT_EQ(error, "the project data ends too early at byte 20");
}

// Damaged or hostile headers: each is refused with a reason before anything
// of the announced size is allocated, and the output keeps its content.
TEST(ProjectCodec, RefusesImpossibleCountsAndLengths) {
    // Every case starts with the 18-byte default version string.
    auto head = [] { return Bytes().str(u"0.0.3.0"); };
    std::vector<uint8_t> path256;
    {
        Bytes b = head();
        // FF FE FF, then FF and the u16 0x0100: a path announced as 256 UTF-16 units, carried by
        // 512 bytes of 'a'.
        b.u32(1).str(u"<<SyncData::Start>>").raw({0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01});
        b.data.insert(b.data.end(), 512, 'a');
        // Zeros stand for the pixels plus the 16 bytes of three scale floats and the tag, so only
        // the path length is wrong.
        b.data.insert(b.data.end(), 4 * kSyncPixelCount + 16, 0);
        b.str(u"<<SyncData::End>>").u32(0);
        path256 = b.data;
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Counts and lengths far beyond the bytes left, e.g. 0xFFFFFFFF SyncData blocks with ten bytes
    // after, or 0x10000000 Mesh blocks with eight. The u64 case escapes the byte, u16 and u32
    // forms to announce 2^63 bytes.
    const Case cases[] = {
        {"sync count", head().u32(0xFFFFFFFFu).raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}).data,
         "announces 4294967295 SyncData blocks"},
        {"mesh count", head().u32(0).u32(0x10000000u).u32(0).u32(0).data,
         "announces 268435456 Mesh blocks"},
        {"u32 string length",
         Bytes().raw({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 'a', 0}).data,
         "announces 4294967280 UTF-16 units"},
        {"u64 string length",
         Bytes().raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).u32(0).u32(0x80000000u).data,
         "announces 9223372036854775808 bytes"},
        {"odd utf16 byte count", Bytes().raw({0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b'}).data,
         "announces 2 UTF-16 units, but only 3 bytes remain"},
        {"sync path of 256 units", path256, "has 256 UTF-16 units; at most 255 fit"},
        {"bytes after the last mesh", head().u32(0).u32(0).raw({0}).data,
         "1 unexpected bytes follow the last Mesh block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectFile out = sampleProject();
        std::string error;
        EXPECT_FALSE(decodeProject(c.bytes, out, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        expectSameProject(out, sampleProject());
    }
}

// 255 units is the longest sync path accepted, because the record keeps room for a terminating
// zero unit, which the path[255] check confirms.
TEST(ProjectCodec, AcceptsSyncPathOf255Units) {
    ProjectFile project;
    project.syncRecords.push_back(makeRecord(std::string(255, 'p'), 1));
    ProjectFile decoded;
    std::string error;
    ASSERT_TRUE(decodeProject(encodeProject(project), decoded, error)) << error;
    EXPECT_EQ(decoded.syncRecords[0].pathUtf8(), std::string(255, 'p'));
    EXPECT_EQ(decoded.syncRecords[0].path[255], u'\0');
}

}  // namespace
}  // namespace kestrel
