// Any bytes as the owner file, which any program of the user can write,
// while this process's instances arbitrate over a few timer ticks. Stand-ins
// in the bytes become the instances' real ids and the link's time, so that
// inputs reach files that name us, fresh or stale. The file may also be
// several MiB, a folder, a named pipe or a link to an endless device.
// Properties: nothing crashes or hangs; a file that names nobody is stale
// and the primary takes the controller; a fresh file of another process
// takes it from us unless we claim; whatever we write is three lines ended
// by CR LF naming one of our instances; no temporary sibling stays behind.

#include "ControllerStream.h"
#include "FuzzSupport.h"

#include "device/DevicePorts.h"
#include "surface/ControllerLink.h"
#include "surface/OwnerFile.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace pl::fuzz::controller::owner;
using pl::fuzz::require;

class Client : public pl::ControllerLink::Client
{
public:
    void controllerMessage(const juce::MidiMessage&) override {}
    void controllerOwnershipChanged(bool owned) override { isOwner = owned; }
    bool isOwner = false;
};

juce::File folder()
{
    static const auto f = pl::fuzz::processScratchFolder("pl-fuzz-owner");
    return f;
}

// A regular file under the name itself (not through a link: one may point at
// an endless device).
bool isRegularFile(const juce::File& file)
{
    struct stat info
    {
    };
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

// The file's bytes as far as the program's reader looks: one byte past its
// limit shows a file it refuses by its size alone, whatever follows.
juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    if (!isRegularFile(file)) return block;
    juce::FileInputStream in(file);
    if (in.openedOk()) in.readIntoMemoryBlock(block, (ssize_t)pl::kOwnerFileMaxBytes + 1);
    return block;
}

bool isBeyondTheLimit(const juce::MemoryBlock& bytes)
{
    return bytes.getSize() > pl::kOwnerFileMaxBytes;
}

// Three lines, each ended by CR LF and holding no other line end: one of our
// ids, a whole number of milliseconds, a product name.
void requireOurWrite(const juce::MemoryBlock& bytes, const juce::StringArray& ids)
{
    const auto text = pl::textFromBytes(bytes);
    // An empty file here is a write that failed (a full disk does it), not
    // a wrong one: say which, as the two mean different things.
    if (bytes.isEmpty()) std::fprintf(stderr, "\nthe owner file is empty or absent\n");
    require(text.endsWith("\r\n"), "our owner file does not end with CR LF");
    juce::StringArray lines;
    lines.addTokens(text.dropLastCharacters(2), "\r\n", "");
    // addTokens splits at every CR and every LF alike; "\r\n" gives an empty
    // token between them, which a clean file has exactly twice.
    juce::StringArray clean;
    for (int i = 0; i < lines.size(); ++i)
        if (i % 2 == 0)
            clean.add(lines[i]);
        else
            require(lines[i].isEmpty(), "our owner file has a line end other than CR LF");
    require(lines.size() == 5 && clean.size() == 3, "our owner file is not three lines");
    require(ids.contains(clean[0]), "our owner file names none of our instances");
    require(clean[1].isNotEmpty() && clean[1].containsOnly("0123456789"),
            "our owner file's time is not a number");
    require(!clean[2].containsAnyOf("\r\n"), "our owner file's name holds a line end");
}

bool noTemporarySiblings(const juce::File& dir)
{
    for (const auto& f : dir.findChildFiles(juce::File::findFilesAndDirectories, false, "owner.tmp*"))
    {
        (void)f;
        return false;
    }
    return true;
}

// What the file names before a round, from its lines alone: fewer than two
// lines name nobody, and so does a file past the reader's limit. The line
// ends are counted in the bytes: no decoding of them has more (the reader
// takes only plain UTF-8, whose line ends are the bytes'), so fewer than
// two there is fewer than two in any text the reader could make of them.
bool namesNobodyByLines(const juce::MemoryBlock& bytes)
{
    if (isBeyondTheLimit(bytes)) return true;
    const auto* p = static_cast<const char*>(bytes.getData());
    const auto ends = std::count(p, p + bytes.getSize(), '\n');
    // A final line end ends the last line; it does not start another.
    const bool endsALine = bytes.getSize() > 0 && p[bytes.getSize() - 1] == '\n';
    return ends + (endsALine ? 0 : 1) - (bytes.getSize() == 0 ? 1 : 0) < 2;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder().createDirectory();
    // libFuzzer ends by exit(), so the scratch folder goes at exit.
    std::atexit([] { folder().deleteRecursively(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    using namespace pl;
    static juce::ScopedJuceInitialiser_GUI juceLifetime;
    fuzz::ByteReader in(data, size);

    const int kind = in.range(0, kNumFileKinds - 1);
    const int clientCount = in.range(1, kMaxClients);
    const int rounds = in.range(1, kMaxRounds);
    const int big = in.u8();
    struct Round
    {
        int advanceMs;
        bool force;
    };
    std::vector<Round> plan;
    for (int r = 0; r < rounds; ++r)
        plan.push_back({in.range(0, 5000), (in.u8() & 1) != 0});
    const auto content = in.bytes(in.remaining());

    const auto dir = folder().getChildFile("Owner");
    auto clock = std::make_shared<std::atomic<double>>(1.7e12);
    // No device: the ports play no part in who owns it.
    static const auto ports = std::make_shared<DevicePorts>();
    auto link = std::make_unique<ControllerLink>(
        ControllerLink::Environment{ports, [clock] { return clock->load(); }, dir, false});
    const auto file = link->getOwnerFile();

    std::vector<std::unique_ptr<Client>> clients;
    juce::StringArray ids;
    for (int c = 0; c < clientCount; ++c)
    {
        clients.push_back(std::make_unique<Client>());
        ids.add(link->addClient(*clients.back(), c == 2 ? "Kestrune" : "Pumicelight"));
        // Registration settles at once: with no file, the first instance owns.
        require(link->getOwner() == clients.front().get(), "the first instance does not own the controller");
        requireOurWrite(bytesOf(file), ids);
    }

    // The file as another program left it.
    auto text = textFromBytes(content.data(), content.size());
    const bool substituted = text.contains("@");
    juce::MemoryBlock placed(content.data(), content.size());
    if (substituted)
    {
        const auto now = clock->load();
        text = text.replace(kId0, ids[0])
                   .replace(kId1, ids[juce::jmin(1, ids.size() - 1)])
                   .replace(kNow, juce::String((juce::int64)now))
                   .replace(kOld, juce::String((juce::int64)(now - 5000.0)));
        placed = juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
    file.deleteFile();
    switch (kind)
    {
        case kRegular:
        {
            juce::FileOutputStream out(file);
            if (out.openedOk() && placed.getSize() > 0)
            {
                out.write(placed.getData(), placed.getSize());
                // Several MiB now and then: the same bytes over and over
                // past the reader's limit, and then a hole up to the size,
                // which the file system keeps without writing it.
                if (big >= 240)
                {
                    size_t total = placed.getSize();
                    for (; total <= kOwnerFileMaxBytes; total += placed.getSize())
                        out.write(placed.getData(), placed.getSize());
                    out.flush();
                    const auto length = std::max(total, (size_t)(big - 239) * 512 * 1024);
                    std::error_code error;
                    std::filesystem::resize_file(file.getFullPathName().toStdString(), length, error);
                }
            }
            break;
        }
        case kFolder:
            file.createDirectory();
            break;
        case kPipe:
            ::mkfifo(file.getFullPathName().toRawUTF8(), 0600);
            break;
        case kLink:
            file.createSymbolicLink(juce::File("/dev/zero"), true);
            break;
        default:
            break;
    }

    for (const auto& round : plan)
    {
        clock->store(clock->load() + round.advanceMs);
        const auto now = clock->load();
        const bool regular = isRegularFile(file);
        const auto before = bytesOf(file);
        const auto record = readOwnerFile(file);
        if (!regular || namesNobodyByLines(before))
            require(record.id.isEmpty(), "a file that names nobody was read as naming someone");
        if (record.id.isEmpty()) require(!isFresh(record, now), "a file that names nobody counts as fresh");
        const bool fresh = isFresh(record, now);
        const bool ours = fresh && ids.contains(record.id);

        link->arbitrate(round.force);

        auto* owner = link->getOwner();
        if (round.force || !fresh)
            require(owner == link->getPrimary() && owner != nullptr,
                    "a stale file, or a claim, left the primary without the controller");
        else if (!ours)
        {
            require(owner == nullptr, "a fresh file of another process left us the controller");
            require(link->getOtherOwnerName() == record.name, "the other owner's name is not the file's");
        }
        else
            require(owner != nullptr, "a fresh file naming us left nobody with the controller");

        int owners = 0;
        for (const auto& c : clients)
            owners += c->isOwner ? 1 : 0;
        require(owners == (owner != nullptr ? 1 : 0), "the instances were told a different owner");

        // Whatever changed the file was one of our writes.
        const auto after = bytesOf(file);
        if (isRegularFile(file) && (!regular || after != before)) requireOurWrite(after, ids);
        require(noTemporarySiblings(dir), "a temporary sibling of the owner file stayed behind");
    }

    for (auto& c : clients)
        link->removeClient(*c);
    require(link->getOwner() == nullptr, "an owner is left after every instance went");
    link.reset();
    require(noTemporarySiblings(dir), "a temporary sibling of the owner file stayed behind");
    if (isRegularFile(file) || !file.isDirectory())
        file.deleteFile();
    else
        file.deleteRecursively();
    return 0;
}
