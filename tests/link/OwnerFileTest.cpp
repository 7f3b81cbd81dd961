// The owner file as any program of the user may leave it: broken, huge,
// binary, not a file at all, or in a folder that cannot be written. Each
// names nobody, so the instance that wants the controller takes it; nothing
// blocks, crashes or reads without bound.

#include "LinkRig.h"

#include "surface/OwnerFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

using pl::test::LinkRig;
using pl::test::RecordingClient;
namespace fs = std::filesystem;

// Writes the bytes straight into the file, not through a temporary one, as a foreign program
// might. Binary mode keeps CR LF and lone line ends exactly as given, and the length comes from
// the string, so a NUL inside the text is written too. The parent folder has to exist already.
void writeBytes(const juce::File& file, const std::string& bytes)
{
    std::ofstream out(file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

// Drops any fraction by the cast, so the rig's starting clock of 1.7e12 becomes "1700000000000",
// 13 digits. The size cases below subtract the length of this text instead of assuming it.
std::string timeText(double ms)
{
    return std::to_string((long long)ms);
}

// Counts what a write left behind under a temporary name. Folders count as well as files, but only
// directly inside the given folder, as the search is not recursive.
int temporarySiblings(const juce::File& folder)
{
    int count = 0;
    for (const auto& f : folder.findChildFiles(
             juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "owner.tmp*"))
        count += f.exists() ? 1 : 0;
    return count;
}

// A function rather than a text, because some cases put a folder, a pipe or a link at the path. It
// gets the rig's time so that a case can carry a current timestamp and be wrong in one other
// respect only.
struct BadFile
{
    const char* what;
    std::function<void(const juce::File& file, double now)> make;
};

// Where the time is not what is broken, it is the current one, so a reader that misses the real
// defect would report a fresh owner and fail the test. The pipe has no writer, so a plain blocking
// open for reading would hang, and the link leads to /dev/zero, which never reaches an end. Both
// need a reader that refuses anything but a regular file or otherwise bounds its work.
const BadFile kBadFiles[] = {
    {"empty", [](const juce::File& f, double) { writeBytes(f, ""); }},
    {"one line", [](const juce::File& f, double) { writeBytes(f, "abc\r\n"); }},
    {"one line without its end", [](const juce::File& f, double) { writeBytes(f, "abc"); }},
    {"non-numeric time", [](const juce::File& f, double) { writeBytes(f, "abc\r\nsoon\r\nKestrune\r\n"); }},
    {"time not a number", [](const juce::File& f, double) { writeBytes(f, "abc\r\nnan\r\nKestrune\r\n"); }},
    {"infinite time", [](const juce::File& f, double) { writeBytes(f, "abc\r\ninf\r\nKestrune\r\n"); }},
    {"time far in the future", [](const juce::File& f, double now)
     { writeBytes(f, "abc\r\n" + timeText(now + 1.0e9) + "\r\nKestrune\r\n"); }},
    {"binary", [](const juce::File& f, double now)
     { writeBytes(f, std::string("abc\r\n", 5) + timeText(now) + std::string("\r\n\0\x01\x02\xff", 6)); }},
    {"malformed UTF-8", [](const juce::File& f, double now)
     { writeBytes(f, "ab\xc3\r\n" + timeText(now) + "\r\nKestrune\r\n"); }},
    {"one byte over 4 KiB",
     [](const juce::File& f, double now)
     {
         // With the limit at 4096 and a 13-digit time, these two lines take 5 + 13 + 2 = 20 bytes.
         // The name is then 4097 - 20 - 2 = 4075 letters, and its CR LF brings the file to 4097.
         std::string text = "abc\r\n" + timeText(now) + "\r\n";
         text += std::string(pl::kOwnerFileMaxBytes + 1 - text.size() - 2, 'K') + "\r\n";
         writeBytes(f, text);
     }},
    {"100 MB",
     [](const juce::File& f, double now)
     {
         // The head is a complete, fresh record and the growth after it is zero bytes. A reader
         // that looked at the first lines alone would accept it, so the size itself has to count
         // against the file.
         writeBytes(f, "abc\r\n" + timeText(now) + "\r\nKestrune\r\n");
         fs::resize_file(f.getFullPathName().toStdString(), 100'000'000);
     }},
    {"a folder", [](const juce::File& f, double) { f.getChildFile("inside").create(); }},
    {"a named pipe",
     [](const juce::File& f, double) { ASSERT_EQ(::mkfifo(f.getFullPathName().toRawUTF8(), 0600), 0); }},
    {"a link to a device",
     [](const juce::File& f, double) { fs::create_symlink("/dev/zero", f.getFullPathName().toStdString()); }},
};

TEST(OwnerFile, BrokenFilesNameNobodyAndAreReplacedWhenTheControllerIsTaken)
{
    for (const auto& bad : kBadFiles)
    {
        // Names the failing case in every message below, since all cases run through the same
        // checks.
        SCOPED_TRACE(bad.what);
        // A new rig for each case gives it an empty folder, so mkfifo and the symlink never meet a
        // path already in use.
        LinkRig rig;
        bad.make(rig.ownerFile(), rig.now());
        // Has to come before the link gets a client, because registering one replaces the broken
        // file with a good one.
        EXPECT_FALSE(pl::isFresh(pl::readOwnerFile(rig.ownerFile()), rig.now()));

        const auto link = rig.makeLink();
        RecordingClient client;
        const auto id = link->addClient(client);
        EXPECT_EQ(link->getOwner(), &client);
        EXPECT_TRUE(link->getOtherOwnerName().isEmpty());
        // Holds for the folder case too: there the final replacement fails, and the temporary file
        // must still be cleared away.
        EXPECT_EQ(temporarySiblings(rig.folder.get()), 0);
        // A folder in the file's place cannot be replaced; everything else is.
        if (!rig.ownerFile().isDirectory())
        {
            EXPECT_EQ(pl::readOwnerFile(rig.ownerFile()).id, id);
        }
    }
}

// The tolerant side of the reader: either line end, a missing last one, blanks around a field and
// a fractional time are all accepted, and the limit itself is still within bounds.
TEST(OwnerFile, WellFormedVariantsAreRead)
{
    LinkRig rig;
    const double now = rig.now();
    struct Case
    {
        const char* what;
        std::string text;
        const char* id;
        // Null means the name is not compared; an empty string means the name has to be empty.
        const char* name;
    };
    const Case cases[] = {
        {"CR LF", "abc\r\n" + timeText(now) + "\r\nKestrune\r\n", "abc", "Kestrune"},
        {"LF", "abc\n" + timeText(now) + "\nKestrune\n", "abc", "Kestrune"},
        {"no final line end", "abc\r\n" + timeText(now) + "\r\nKestrune", "abc", "Kestrune"},
        {"no name", "abc\r\n" + timeText(now) + "\r\n", "abc", ""},
        {"spaces around", "  abc \r\n " + timeText(now) + " \r\n\tKestrune \r\n", "abc", "Kestrune"},
        {"a fraction", "abc\r\n" + timeText(now) + ".25\r\nK\r\n", "abc", "K"},
        {"exactly 4 KiB",
         [&]
         {
             std::string text = "abc\r\n" + timeText(now) + "\r\n";
             // Two letters' worth of room is kept for the closing CR LF: 4096 - 20 - 2 = 4074
             // letters, one fewer than in the rejected case above.
             return text + std::string(pl::kOwnerFileMaxBytes - text.size() - 2, 'K') + "\r\n";
         }(),
         "abc", nullptr},
    };
    for (const auto& c : cases)
    {
        writeBytes(rig.ownerFile(), c.text);
        const auto record = pl::readOwnerFile(rig.ownerFile());
        EXPECT_EQ(record.id, c.id) << c.what;
        if (c.name != nullptr)
        {
            EXPECT_EQ(record.name, c.name) << c.what;
        }
        EXPECT_TRUE(pl::isFresh(record, now)) << c.what;
    }
}

// The distance between the two times counts, not its sign, and the bound is exclusive: 2999 ms
// either way is fresh, 3000 ms is not. A time ahead of ours is accepted within the same bound
// because another writer's clock may run slightly ahead.
TEST(OwnerFile, FreshnessAllowsAlittleClockSkewEitherWay)
{
    const pl::OwnerRecord record{"abc", 1.0e12, "K"};
    struct Case
    {
        double now;
        bool fresh;
    };
    const Case cases[] = {{1.0e12, true},        {1.0e12 + 2999, true},  {1.0e12 + 3000, false},
                          {1.0e12 - 2999, true}, {1.0e12 - 3000, false}, {0.0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(pl::isFresh(record, c.now), c.fresh) << c.now - record.time;
    // The age is zero here, so only the empty id can make the record stale. A failed read relies
    // on this to name nobody.
    EXPECT_FALSE(pl::isFresh({"", 1.0e12, "K"}, 1.0e12));
}

TEST(OwnerFile, AFolderThatCannotBeWrittenStillLetsTheProcessSettle)
{
    LinkRig rig;
    const auto folder = rig.folder.child("locked");
    ASSERT_TRUE(folder.createDirectory());
    // Read and search permission remain, so the folder can be looked into but no file can be
    // created in it.
    ASSERT_EQ(::chmod(folder.getFullPathName().toRawUTF8(), 0555), 0);
    // Built by hand because the rig's own makeLink always uses the rig's folder. The clock is
    // captured as a shared pointer, so advance still moves it for this link.
    const auto link = std::make_unique<pl::ControllerLink>(pl::ControllerLink::Environment{
        rig.ports, [clock = rig.clock] { return clock->load(); }, folder, false});
    RecordingClient first, second;
    link->addClient(first);
    link->addClient(second);
    EXPECT_EQ(link->getOwner(), &first);
    link->claim(second);
    EXPECT_EQ(link->getOwner(), &second);
    // 12 ticks of 300 ms make 3600 ms, past the 3000 ms after which a record is stale. Ownership
    // inside the process must not lapse merely because no file could be written to renew it.
    for (int tick = 0; tick < 12; ++tick)
    {
        rig.advance(300);
        link->tick();
    }
    EXPECT_EQ(link->getOwner(), &second);
    EXPECT_EQ(temporarySiblings(folder), 0);
    // The superuser writes where the mode says no; anyone else must not have.
    if (::geteuid() != 0)
    {
        EXPECT_FALSE(pl::ownerFileIn(folder).exists());
    }
    // The owner goes first, so control is also handed on while the folder still refuses writes.
    link->removeClient(second);
    link->removeClient(first);
}

// The parent is a regular file, so creating a folder below it fails whatever the user's rights.
// Unlike the permission case, this one also works for the superuser.
TEST(OwnerFile, AFolderThatCannotBeMadeStillLetsTheProcessSettle)
{
    LinkRig rig;
    const auto blocker = rig.folder.child("blocker");
    ASSERT_TRUE(blocker.create());
    const auto folder = blocker.getChildFile("Quorvane Controller");
    const auto link = std::make_unique<pl::ControllerLink>(pl::ControllerLink::Environment{
        rig.ports, [clock = rig.clock] { return clock->load(); }, folder, false});
    RecordingClient first, second;
    link->addClient(first);
    link->addClient(second);
    link->claim(second);
    EXPECT_EQ(link->getOwner(), &second);
    EXPECT_FALSE(folder.exists());
    // One jump beyond the 3000 ms limit, so the tick has to decide without any record to read.
    rig.advance(5000);
    link->tick();
    EXPECT_EQ(link->getOwner(), &second);
}

TEST(OwnerFile, TheWrittenFileIsThreeLinesEndedByCrLf)
{
    LinkRig rig;
    // The folder "sub" does not exist yet, so the write has to create it. The time is expected
    // back as "1234567", without a decimal point.
    const auto file = rig.folder.child("sub").getChildFile("owner.txt");
    ASSERT_TRUE(pl::writeOwnerFile(file, "0123abcd", 1234567.0, "Pumicelight"));
    EXPECT_EQ(file.loadFileAsString(), "0123abcd\r\n1234567\r\nPumicelight\r\n");
    EXPECT_EQ(temporarySiblings(file.getParentDirectory()), 0);
}

// Three lines, each ended by CR LF, and no other CR or LF anywhere.
bool isThreeCrLfLines(const juce::String& text)
{
    int crlf = 0;
    for (int i = 0; i < text.length(); ++i)
    {
        const auto c = text[i];
        // An LF that belongs to a pair is skipped below, so one met here stands alone.
        if (c == '\n') return false;
        if (c != '\r') continue;
        // For a CR at the very end, this index reads the string's terminating null, which is not
        // LF, so the text is rejected.
        if (text[i + 1] != '\n') return false;
        ++crlf;
        ++i;
    }
    // The count alone would accept text after the third pair, such as an unfinished fourth line;
    // the ending rules that out.
    return crlf == 3 && text.endsWith("\r\n");
}

TEST(OwnerFile, LineEndsInsideAnIdOrANameNeverMakeMoreLines)
{
    LinkRig rig;
    const auto file = rig.ownerFile();
    for (const char* field : {"Kest\rrune", "Kest\nrune", "Kest\r\nrune", "\r", "Kestrune\n\n"})
    {
        // Makes the line ends visible, as raw ones would break up the failure message.
        SCOPED_TRACE(juce::String(field).replace("\r", "<CR>").replace("\n", "<LF>"));
        ASSERT_TRUE(pl::writeOwnerFile(file, "0123abcd", 1234567.0, field));
        EXPECT_TRUE(isThreeCrLfLines(file.loadFileAsString()));
        // The same text goes into the id, as both fields pass through the writer and either could
        // split a line.
        ASSERT_TRUE(pl::writeOwnerFile(file, field, 1234567.0, "Pumicelight"));
        EXPECT_TRUE(isThreeCrLfLines(file.loadFileAsString()));
    }
}

// Another program may write a name holding a lone CR (no line end to a
// reader that splits at LF) into a file that names us. While we own the
// controller we rewrite that file every second with the name read from it:
// the rewrite must still be three lines, whatever a reader splits at.
TEST(OwnerFile, TheHeartbeatRewritesAStrangeNameAsThreeLines)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    RecordingClient client;
    const auto id = link->addClient(client);
    // Replaces the link's own file behind its back, keeping its id and the current time so that
    // the record still counts as ours.
    writeBytes(rig.ownerFile(), id.toStdString() + "\r\n" + timeText(rig.now()) + "\r\nKest\rrune\r\n");

    rig.advance(1100); // fresh, ours, and due for its heartbeat
    link->arbitrate(false);

    EXPECT_EQ(link->getOwner(), &client);
    const auto text = rig.ownerFile().loadFileAsString();
    // The time is 1100 ms later than the one written above, which proves that the file was
    // rewritten and not just left alone.
    EXPECT_TRUE(text.startsWith(id + "\r\n" + timeText(rig.now()) + "\r\n")) << text;
    EXPECT_TRUE(isThreeCrLfLines(text));
}

} // namespace
