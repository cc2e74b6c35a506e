/*
 * Turns small XML documents into ServerFiles and checks which entries survive. Choosing among
 * competing entries is tested apart from dropping malformed ones. The first kind of test flattens
 * the result into one string, so that order, target, name and version are compared at once.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "delivery/DownloadFixture.h"
#include "delivery/ServerFiles.h"

namespace rinto::test {
namespace {

// The defaults stand for a release build of application 1.2.0. A parse error is recorded as a
// failure but does not stop the call, so FromDocument still runs on the document.
ServerFiles Parse(const std::string& xml, const std::string& appVersion = "1.2.0", bool testBuild = false) {
    tinyxml2::XMLDocument document;
    EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
    return ServerFiles::FromDocument(document, appVersion, testBuild);
}

// Every entry is followed by a space, the last one too, which is why the expected strings end in
// one. An empty list gives an empty string.
std::string Describe(const ServerFiles& list) {
    std::string text;
    for (const ServerFiles::Entry& entry : list.files) {
        text += entry.target + "=" + entry.name + "@" + std::to_string(entry.version) + " ";
    }
    return text;
}

// Per target the highest version wins, among equal versions the later element; entries for
// newer applications and, outside test builds, test entries do not count.
TEST(ServerFilesTest, ChoosesOneEntryPerTarget) {
    // The two entries of a case compete only if their targets are equal; otherwise both stay, in
    // document order, so b.rom comes before a.rom. With the application at 1.2.0, required 1.3
    // removes version 9 and version 1 wins, whereas required 1.2 counts as met and version 9 wins.
    // A missing version equals an explicit 0, so the later element w replaces v.
    struct Case {
        const char* what;
        std::vector<ListEntry> entries;
        bool testBuild;
        const char* chosen;
    } cases[] = {
        {"3 then 5", {{"a3", "a.rom", "3", ""}, {"a5", "a.rom", "5", ""}}, false, "a.rom=a5@5 "},
        {"5 then 3", {{"a5", "a.rom", "5", ""}, {"a3", "a.rom", "3", ""}}, false, "a.rom=a5@5 "},
        {"5 and 5", {{"first", "a.rom", "5", ""}, {"later", "a.rom", "5", ""}}, false, "a.rom=later@5 "},
        {"no version is 0", {{"v", "a.rom", "", ""}, {"w", "a.rom", "0", ""}}, false, "a.rom=w@0 "},
        {"document order", {{"b", "b.rom", "1", ""}, {"a", "a.rom", "1", ""}}, false, "b.rom=b@1 a.rom=a@1 "},
        {"required above the app",
         {{"a1", "a.rom", "1", ""}, {"a9", "a.rom", "9", "required=\"1.3\""}},
         false,
         "a.rom=a1@1 "},
        {"required equal to the app",
         {{"a1", "a.rom", "1", ""}, {"a9", "a.rom", "9", "required=\"1.2\""}},
         false,
         "a.rom=a9@9 "},
        {"test entry, release build",
         {{"t", "t.rom", "1", "test=\"true\""}, {"r", "r.rom", "1", "test=\"false\""}},
         false,
         "r.rom=r@1 "},
        {"test entry, test build", {{"t", "t.rom", "1", "test=\"true\""}}, true, "t.rom=t@1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Describe(Parse(ServerList(c.entries), "1.2.0", c.testBuild)), c.chosen);
    }
}

// Each element before the last has one defect and must be dropped whole: a missing or empty
// attribute, another tag, a target with a path or a refused name, a name that is no plain relative
// path, or a malformed digest or size. A bad sha256 or size is not simply ignored, since the entry
// would then stay without its check.
TEST(ServerFilesTest, SkipsIncompleteUnsafeAndMalformedEntries) {
    const std::string xml =
        "<resources required=\"1.1\">"
        "<file target=\"noname.rom\"/><file name=\"notarget.rom\"/>"
        "<other name=\"x\" target=\"x.rom\"/>"
        "<file name=\"a\" target=\"../a.rom\"/><file name=\"a\" target=\"/a.rom\"/>"
        "<file name=\"a\" target=\"a/b.rom\"/><file name=\"a\" target=\"Resources.xml\"/>"
        "<file name=\"a\" target=\"downloadfiles\"/><file name=\"a\" target=\"\"/>"
        "<file name=\"../a\" target=\"a.rom\"/><file name=\"https://other/a\" target=\"a.rom\"/>"
        "<file name=\"a b\" target=\"a.rom\"/><file name=\"a?x=1\" target=\"a.rom\"/>"
        "<file name=\"a\" target=\"a.rom\" sha256=\"1234\"/>"
        "<file name=\"a\" target=\"a.rom\" size=\"12x\"/>"
        "<file name=\"res*/c.rom\" target=\"c.rom\" version=\"2\" size=\"77\""
        " sha256=\"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\"/>"
        "</resources>";
    const ServerFiles list = Parse(xml);
    EXPECT_EQ(list.required, "1.1");
    ASSERT_EQ(list.files.size(), 1u) << Describe(list);
    const ServerFiles::Entry& entry = list.files[0];
    // The star is kept as it stands in the list.
    EXPECT_EQ(entry.name, "res*/c.rom");
    EXPECT_EQ(entry.target, "c.rom");
    EXPECT_EQ(entry.version, 2u);
    EXPECT_TRUE(entry.hasSize);
    EXPECT_EQ(entry.sizeBytes, 77u);
    // The list gives the digest in capitals; it is stored in lower case, so later comparisons need
    // only one form.
    EXPECT_EQ(entry.sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A list without the attribute reads as "0".
    EXPECT_EQ(Parse("<resources/>").required, "0");
}

}  // namespace
}  // namespace rinto::test
