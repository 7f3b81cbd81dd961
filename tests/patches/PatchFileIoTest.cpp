// Reading and writing patch files on disk: broken, hostile and odd files,
// and writes that fail part-way, must never lose a patch or hang.

#include "patches/Categories.h"
#include "patches/PatchFile.h"
#include "patches/SafeFile.h"

#include "ChildProcess.h"
#include "PatchFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

#include <functional>

#include <sys/stat.h>

namespace pl
{
namespace
{

// Serialises a user patch named "Valid". The read cases expect that same name back, so the two
// have to change together.
juce::MemoryBlock validBytes()
{
    return patchFileBytes(test::userPatch("Valid"));
}

// Copies the text as UTF-8 without its terminating zero, so a file written from it holds the text
// and nothing after it.
juce::MemoryBlock bytesOf(const juce::String& text)
{
    return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// The assertions return from this helper alone. After a failure the calling test is marked as
// failed but carries on with whatever is on disk.
void writeBytes(const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    // A JUCE file stream opens an existing file positioned at its end. Without going back to zero
    // and truncating, the new bytes would be appended to the old content.
    ASSERT_TRUE(out.setPosition(0) && out.truncate().wasOk());
    // An empty block has no data pointer, which the stream must not be given.
    if (!bytes.isEmpty())
    {
        ASSERT_TRUE(out.write(bytes.getData(), bytes.getSize()));
    }
}

// Filled in before a read that should be refused. Its name and its category 4, where userPatch()
// sets kUserCategory, make even a partly overwritten result compare unequal afterwards.
Patch sentinel()
{
    auto p = test::userPatch("SENTINEL");
    p.category = 4;
    return p;
}

// The content is a function so that the bytes are built when the case runs, and the large
// documents are not all held in memory from registration on.
struct ReadCase
{
    const char* label;
    std::function<juce::MemoryBlock()> content;
    bool accepted;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of ReadCase.
// Failures then show the label.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.label;
}

class ReadContent : public ::testing::TestWithParam<ReadCase>
{
};

// An accepted document must yield the name "Valid", and a refused one must leave the caller's
// patch exactly as it was.
TEST_P(ReadContent, IsAcceptedOnlyWhenItIsAPatchDocument)
{
    const auto& c = GetParam();
    test::TempFolder folder;
    const auto file = folder.child("case.plpatch");
    writeBytes(file, c.content());

    auto out = sentinel();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ(readPatchFile(file, out), c.accepted) << c.label;
    // The limit of 2000 milliseconds catches a read that is slow but returns. A read that never
    // returns would hang here, which is why the endless documents further down are read in child
    // processes.
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - started, 2000.0) << c.label;
    if (c.accepted)
        EXPECT_EQ(out.name, "Valid") << c.label;
    else
        EXPECT_EQ(out, sentinel()) << c.label;
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
juce::MemoryBlock junk(size_t size, juce::int64 seed)
{
    juce::MemoryBlock block(size);
    juce::Random(seed).fillBitsRandomly(block.getData(), size);
    return block;
}

juce::MemoryBlock repeated(const char* piece, int times, const char* tail = "")
{
    return bytesOf(juce::String::repeatedString(piece, times) + tail);
}

INSTANTIATE_TEST_SUITE_P(
    PatchFile, ReadContent,
    ::testing::Values(
        ReadCase{"a patch", [] { return validBytes(); }, true},
        ReadCase{"with a byte-order mark",
                 []
                 {
                     juce::MemoryBlock b("\xef\xbb\xbf", 3);
                     b.append(validBytes().getData(), validBytes().getSize());
                     return b;
                 },
                 true},
        ReadCase{"the byte-order mark alone", [] { return juce::MemoryBlock("\xef\xbb\xbf", 3); }, false},
        ReadCase{"in UTF-16 after its mark",
                 []
                 {
                     const auto text = textFromBytes(validBytes());
                     juce::MemoryBlock b("\xff\xfe", 2);
                     b.append(text.toUTF16().getAddress(),
                              juce::CharPointer_UTF16::getBytesRequiredFor(text.getCharPointer()));
                     return b;
                 },
                 true},
        ReadCase{"with comments and instructions",
                 []
                 { return bytesOf("<!-- a > b --><?pi x?><PumicelightPatch <!-- c --> name=\"Valid\"/>"); },
                 true},
        ReadCase{"empty", [] { return juce::MemoryBlock(); }, false},
        ReadCase{"binary junk", [] { return junk(4096, 1); }, false},
        ReadCase{"text junk", [] { return bytesOf("this is not a patch at all\r\n"); }, false},
        ReadCase{"cut in half",
                 []
                 {
                     auto b = validBytes();
                     b.setSize(b.getSize() / 2);
                     return b;
                 },
                 false},
        ReadCase{"another document", [] { return bytesOf("<PumicelightState name=\"Valid\"/>"); }, false},
        ReadCase{"nested a hundred thousand deep", [] { return repeated("<a>", 100000); }, false},
        ReadCase{"nested deep behind comments inside tags", [] { return repeated("<a <!-- /> -->>", 50000); },
                 false},
        ReadCase{"nested deep behind quoted values", [] { return repeated("<a b='/>' c=\"/>\">", 40000); },
                 false},
        ReadCase{"nested as deep as allowed",
                 []
                 {
                     return bytesOf("<PumicelightPatch name=\"Valid\">" +
                                    juce::String::repeatedString("<a>", 30) +
                                    juce::String::repeatedString("</a>", 30) + "</PumicelightPatch>");
                 },
                 true},
        // The framework's parser recurses without end on this one.
        ReadCase{"an entity that expands to itself",
                 []
                 { return bytesOf("<!DOCTYPE p [<!ENTITY a \"&xa;\">]><PumicelightPatch name=\"&a;\"/>"); },
                 false},
        ReadCase{"an entity bomb",
                 []
                 {
                     return bytesOf(
                         "<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;\">]>"
                         "<PumicelightPatch name=\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"/>");
                 },
                 false},
        ReadCase{"an entity from another file",
                 []
                 {
                     return bytesOf("<!doctype p [<!ENTITY x SYSTEM \"/etc/hostname\">]><PumicelightPatch "
                                    "name=\"&x;\"/>");
                 },
                 false},
        ReadCase{"a patch padded past the size limit",
                 []
                 {
                     auto b = validBytes();
                     const auto padding = juce::String::repeatedString(" ", (int)kMaxPatchFileBytes);
                     b.append(padding.toRawUTF8(), padding.getNumBytesAsUTF8());
                     return b;
                 },
                 false}));

TEST(PatchFile, AnInstructionInsideAnElementIsRefusedRatherThanHangingTheReader)
{
    // The framework's parser skips a processing instruction where white space
    // may stand but not within text, so inside an element one followed by
    // text sends it round for ever: a file of sixty bytes would stall the
    // rescan and whoever waits for it. Where text begins also depends on how
    // the parser gives up on a broken tag (the second case). Each read runs in
    // a child process that an alarm ends, so that a regression fails instead
    // of hanging the run.
    const char* const documents[] = {
        "<PumicelightPatch name=\"Valid\"><?pi x?>text</PumicelightPatch>",
        "<PumicelightPatch name=\"Valid\"><Param id=\"a_on\" value=\"1\"/<?pi x?>text\"/></PumicelightPatch>",
    };
    for (const char* document : documents)
    {
        test::TempFolder folder;
        const auto file = folder.child("instruction.plpatch");
        writeBytes(file, bytesOf(document));
        const int status = test::runInChild(
            [&]
            {
                auto out = sentinel();
                // The whole "or" is the condition of the choice, and its left side runs first, so
                // the patch is compared after the read. Zero means refused and untouched.
                return readPatchFile(file, out) || out != sentinel() ? 1 : 0;
            },
            []
            {
                // The alarm's signal ends the process by default, which stops a parser that would
                // otherwise loop for ever.
                alarm(10);
                return true;
            });
        EXPECT_EQ(status, 0) << document
                             << "\n1: accepted or changed the patch; -1: still reading after ten seconds";
    }
}

TEST(GuardedParsing, ADocumentCutOffInsideAnythingIsNotReadPastItsEnd)
{
    // The framework's parser stepped over the character after a hexadecimal
    // reference's digits without looking at it, and when the text ended
    // there it read on past the end (the sanitizer builds see every such
    // read). None of these is a whole document.
    for (const char* document :
         {"<x>&#x", "<x>&#x41", "<x>&#x4142434", "<x>&#x414243444", "<x a='&#x", "<x>&#12", "<x>&am",
          "<x><![CDATA[ab", "<x>ab\r", "<PumicelightPatch name=\"Valid\">&#x"})
        EXPECT_EQ(parseXmlGuarded(document), nullptr) << document;
    // A reference that ends where it should still reads as its character.
    const auto whole = parseXmlGuarded("<x a='&#x41;&#66;'>&#x43;</x>");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getStringAttribute("a"), "AB");
    EXPECT_EQ(whole->getAllSubText(), "C");
}

// 0xF4 announces a four-byte character, so "#" and the two zero bytes stand where its three
// continuation bytes belong. The length has to be given because a string built from the pointer
// alone would end at the first zero, after 57 of the 99 bytes.
TEST(GuardedParsing, ALeadByteBeforeTheEndCannotCarryTheParserPastIt)
{
    // Text made from a length of bytes, as a host's state is, keeps what
    // follows a NUL whenever a UTF-8 lead byte stands just before it: the
    // framework steps over a lead byte's continuation bytes without looking
    // at them, in copying the text and in parsing it. Hidden there, an
    // instruction inside an element sends the parser round for ever. The
    // read runs in a child process that an alarm ends.
    const std::string bytes("<PumicelightState><PARAMS><PARAM id=\"a_on\" value=\"1\"/>x\xF4#\0\0"
                            "<?pi x?>text</PARAMS></PumicelightState>",
                            99);
    // Guards the length counted by hand. If the text is edited and the 99 is not, the last 19
    // characters are no longer the closing tag.
    ASSERT_EQ(bytes.substr(bytes.size() - 19), "</PumicelightState>");
    const int status = test::runInChild(
        [&] {
            return parseXmlGuarded(juce::String::fromUTF8(bytes.data(), (int)bytes.size())) == nullptr ? 0
                                                                                                       : 1;
        },
        []
        {
            alarm(10);
            return true;
        });
    EXPECT_EQ(status, 0) << "1: the broken document was accepted; -1: still parsing after ten seconds";
}

// None of these reads runs under an alarm, so a reader that opened the pipe or the device would
// stall the test run instead of failing it.
TEST(PatchFile, ReadsOnlyRegularFiles)
{
    test::TempFolder folder;
    const auto target = folder.child("target.plpatch");
    writeBytes(target, validBytes());

    const auto folderLikeAPatch = folder.child("folder.plpatch");
    ASSERT_TRUE(folderLikeAPatch.createDirectory().wasOk());

    // Opening a named pipe for reading normally waits until someone opens it for writing, and
    // nobody does here.
    const auto fifo = folder.child("fifo.plpatch");
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0644), 0);

    const auto dangling = folder.child("dangling.plpatch");
    // The file the method is called on is what the link points to, and the argument is the link to
    // create. "gone" does not exist, so the link leads nowhere.
    ASSERT_TRUE(folder.child("gone").createSymbolicLink(dangling, true));

    // The device never reports an end, so reading it whole could not finish.
    const auto device = folder.child("device.plpatch");
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(device, true));

    const auto link = folder.child("link.plpatch");
    ASSERT_TRUE(target.createSymbolicLink(link, true));

    for (const auto& file : {folderLikeAPatch, fifo, dangling, device, folder.child("missing.plpatch")})
    {
        auto out = sentinel();
        EXPECT_FALSE(readPatchFile(file, out)) << file.getFileName();
        EXPECT_EQ(out, sentinel());
    }

    // A link to a regular file is accepted: what counts is where the path leads, not that it is a
    // link.
    Patch out;
    EXPECT_TRUE(readPatchFile(link, out));
    EXPECT_EQ(out.name, "Valid");
}

TEST(PatchFile, SkipsAFileItCannotRead)
{
    test::TempFolder folder;
    const auto file = folder.child("secret.plpatch");
    writeBytes(file, validBytes());
    ASSERT_EQ(chmod(file.getFullPathName().toRawUTF8(), 0), 0);

    // Mode 0 does not stop root from reading, so the check has to run as an ordinary user. Where
    // that cannot be arranged the test is skipped, which must be decided before the result is
    // compared with zero.
    const int result = test::runUnprivileged(
        [&]
        {
            Patch out = sentinel();
            return !readPatchFile(file, out) && out == sentinel() ? 0 : 1;
        });
    if (result == test::kChildSetupFailed) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(result, 0);
}

TEST(PatchFile, WritesTheDocumentBytesAndLeavesNoTemporaryFile)
{
    test::TempFolder folder;
    const auto file = folder.child("Lead.plpatch");
    const auto patch = test::userPatch("Lead");
    ASSERT_TRUE(writePatchFile(patch, file));
    EXPECT_EQ(test::contentOf(file), patchFileBytes(patch));
    // One entry in the folder means that the temporary file is gone as well.
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);

    Patch back;
    ASSERT_TRUE(readPatchFile(file, back));
    EXPECT_EQ(back, patch);
}

TEST(PatchFile, ReplacesAnOlderFileAndAStaleTemporaryFile)
{
    test::TempFolder folder;
    const auto file = folder.child("Lead.plpatch");
    ASSERT_TRUE(writePatchFile(test::userPatch("Old and much longer name than the new one"), file));

    // A temporary file left behind by a crash, longer than the new document.
    const auto temp = folder.child("Lead.plpatch.tmp");
    // At 65536 bytes the leftover is longer than the new document. If it were reused without being
    // truncated, its tail would show up in the byte comparison below.
    writeBytes(temp, junk(64 * 1024, 3));

    const auto patch = test::userPatch("New");
    ASSERT_TRUE(writePatchFile(patch, file));
    EXPECT_EQ(test::contentOf(file), patchFileBytes(patch));
    EXPECT_FALSE(temp.exists());
}

TEST(PatchFile, DoesNotWriteThroughALinkPlantedAsTheTemporaryFile)
{
    test::TempFolder folder;
    test::TempFolder elsewhere;
    const auto precious = elsewhere.child("precious.txt");
    writeBytes(precious, bytesOf("keep me"));
    // Opening the temporary name for writing in the ordinary way would follow this link and
    // overwrite the file in the other folder.
    ASSERT_TRUE(precious.createSymbolicLink(folder.child("Lead.plpatch.tmp"), true));

    const auto file = folder.child("Lead.plpatch");
    ASSERT_TRUE(writePatchFile(test::userPatch("Lead"), file));
    EXPECT_EQ(test::contentOf(precious), bytesOf("keep me"));
    EXPECT_EQ(test::contentOf(file), patchFileBytes(test::userPatch("Lead")));
}

// The folder handed to prepare already holds Keep.plpatch, so a case can use that file as its
// target or as an obstacle.
struct FailedWriteCase
{
    const char* label;
    // Prepares the folder and returns the file to write.
    std::function<juce::File(const juce::File& folder)> prepare;
};

void PrintTo(const FailedWriteCase& c, std::ostream* os)
{
    *os << c.label;
}

class FailedWrite : public ::testing::TestWithParam<FailedWriteCase>
{
};

TEST_P(FailedWrite, ReportsFailureAndChangesNothing)
{
    const auto& c = GetParam();
    test::TempFolder folder;
    const auto keep = folder.child("Keep.plpatch");
    ASSERT_TRUE(writePatchFile(test::userPatch("Keep"), keep));
    const auto target = c.prepare(folder.get());

    // Listed after prepare has run, so that the case's own files count as the state to keep. The
    // lists compare paths only, which is why the bytes of Keep.plpatch are checked separately.
    juce::Array<juce::File> before;
    folder.get().findChildFiles(before, juce::File::findFilesAndDirectories, true);

    EXPECT_FALSE(writePatchFile(test::userPatch("New"), target)) << c.label;

    juce::Array<juce::File> after;
    folder.get().findChildFiles(after, juce::File::findFilesAndDirectories, true);
    EXPECT_EQ(after, before) << c.label;
    EXPECT_EQ(test::contentOf(keep), patchFileBytes(test::userPatch("Keep"))) << c.label;
}

// In the case of the missing folder the unchanged listing also shows that writing a patch file
// does not create its parent folder. PatchLibrary::saveUser does create the user folder.
INSTANTIATE_TEST_SUITE_P(
    PatchFile, FailedWrite,
    ::testing::Values(FailedWriteCase{"target is a folder",
                                      [](const juce::File& f)
                                      {
                                          const auto dir = f.getChildFile("Dir.plpatch");
                                          dir.createDirectory();
                                          // Creating a file with JUCE creates missing parent
                                          // folders too. The file inside also means the folder
                                          // cannot be removed as an empty one.
                                          dir.getChildFile("inside.txt").create();
                                          return dir;
                                      }},
                      FailedWriteCase{"temporary name is a folder with something in it",
                                      [](const juce::File& f)
                                      {
                                          // This makes Keep.plpatch.tmp a folder that is not
                                          // empty, so it cannot simply be deleted to make way for
                                          // the temporary file. The target is Keep.plpatch itself,
                                          // whose old content has to survive.
                                          f.getChildFile("Keep.plpatch.tmp").getChildFile("x").create();
                                          return f.getChildFile("Keep.plpatch");
                                      }},
                      FailedWriteCase{"folder does not exist",
                                      [](const juce::File& f) { return f.getChildFile("none/New.plpatch"); }},
                      FailedWriteCase{"folder is a file", [](const juce::File& f)
                                      { return f.getChildFile("Keep.plpatch/New.plpatch"); }}));

} // namespace
} // namespace pl
