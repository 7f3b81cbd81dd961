// The controller targets' seeds: sessions in the device's messages as the
// device model makes them, scripts of the surface's controls, and owner
// files as the link writes them.
//
//   controller/  sessions for fuzz_controller_midi
//   script/      scripts for fuzz_surface_script
//   owner/       owner files for fuzz_owner_file
//   owner.dict   the words of an owner file

#include "ControllerSeeds.h"

#include "ControllerStream.h"

#include "surface/ControllerLayout.h"
#include "surface/OwnerFile.h"

#include <iostream>

namespace pl::fuzz
{
namespace
{

namespace ctl = pl::fuzz::controller;
namespace sc = pl::fuzz::controller::script;
namespace own = pl::fuzz::controller::owner;

bool write(const juce::File& file, const std::vector<std::uint8_t>& bytes)
{
    if (file.replaceWithData(bytes.data(), bytes.size())) return true;
    std::cerr << "pumicelight-fuzz-seeds: cannot write " << file.getFullPathName() << "\n";
    return false;
}

void command(ByteWriter& w, int c)
{
    w.range(0, ctl::kNumCommands - 1, c);
}

void device(ByteWriter& w, ctl::DeviceControl control, int a = 0, int b = 0)
{
    command(w, ctl::kFromDevice);
    ctl::writeDeviceMessage(w, control, a, b);
}

void step(ByteWriter& w, int ms)
{
    command(w, ctl::kStep);
    w.range(0, ctl::kMaxStepMs, ms);
}

// A device message that came through the host's MIDI instead.
void host(ByteWriter& w, ctl::DeviceControl control, int a = 0, int b = 0)
{
    command(w, ctl::kFromHost);
    ctl::writeDeviceMessage(w, control, a, b);
}

std::vector<std::vector<std::uint8_t>> controllerSessions()
{
    std::vector<std::vector<std::uint8_t>> sessions;

    { // A pot turned slowly across its travel, its display first in line.
        ByteWriter w;
        for (int v = 0; v <= 127; v += 9)
        {
            device(w, ctl::kPot, 3, v);
            step(w, 33);
        }
        sessions.push_back(w.out);
    }
    { // The device starts: pot positions, a redraw request, then idle passes.
        ByteWriter w;
        command(w, ctl::kFromDevice);
        w.range(0, ctl::kNumKinds - 1, ctl::kDeviceModel);
        w.range(0, ctl::kNumControls - 1, ctl::kPositions);
        w.range(0, 40, pl::kNumPots);
        for (int p = 0; p < pl::kNumPots; ++p)
            w.u8(p * 4);
        device(w, ctl::kRedraw);
        for (int k = 0; k < 6; ++k)
            step(w, 90);
        sessions.push_back(w.out);
    }
    { // Browsing: category and patch pots, encoder turns, a click.
        ByteWriter w;
        device(w, ctl::kPot, pl::kCategoryPot.first, 64);
        step(w, 500);
        command(w, ctl::kDispatch);
        device(w, ctl::kPot, pl::kPatchPot.first, 100);
        device(w, ctl::kTurn, 3);
        step(w, 100);
        device(w, ctl::kTurn, -1);
        device(w, ctl::kClick);
        command(w, ctl::kDispatch);
        step(w, 33);
        sessions.push_back(w.out);
    }
    { // The menu: every item clicked in turn, then save and back.
        ByteWriter w;
        for (int item = 0; item < 7; ++item)
        {
            device(w, ctl::kButton, pl::button::kMenu, 1);
            device(w, ctl::kButton, pl::button::kMenu, 0);
            device(w, ctl::kTurn, item);
            device(w, ctl::kClick);
            command(w, ctl::kDispatch);
            step(w, 40);
        }
        device(w, ctl::kButton, pl::button::kSave, 1);
        device(w, ctl::kButton, pl::button::kBack, 1);
        step(w, 33);
        sessions.push_back(w.out);
    }
    { // Every button pressed and released, the sections and banks among them.
        ByteWriter w;
        for (int b = pl::button::kFirst; b <= pl::button::kLast; ++b)
        {
            device(w, ctl::kButton, b, 1);
            step(w, b == pl::button::kMutate || b == pl::button::kUndo ? 700 : 20);
            device(w, ctl::kButton, b, 0);
            command(w, ctl::kDispatch);
        }
        step(w, 1800);
        sessions.push_back(w.out);
    }
    { // Mixer and macro pots raise their overlays.
        ByteWriter w;
        for (int p = pl::kMixerPots.first; p < pl::kNumPots; ++p)
        {
            device(w, ctl::kPot, p, 127 - p * 3);
            step(w, 33);
        }
        sessions.push_back(w.out);
    }
    { // The controller routed through the host, the device's ports closed.
        ByteWriter w;
        command(w, ctl::kPlug);
        host(w, ctl::kPot, 1, 90);
        host(w, ctl::kButton, pl::button::kHold, 1);
        host(w, ctl::kRedraw);
        step(w, 33);
        command(w, ctl::kPlug);
        step(w, 33);
        sessions.push_back(w.out);
    }
    { // Ports lost and found in the middle of a turn: everything goes again.
        ByteWriter w;
        device(w, ctl::kPot, 5, 10);
        step(w, 33);
        command(w, ctl::kPlug);
        step(w, 500);
        command(w, ctl::kPlug);
        for (int k = 0; k < 5; ++k)
            step(w, 400);
        sessions.push_back(w.out);
    }
    return sessions;
}

void op(ByteWriter& w, sc::Op o)
{
    w.range(0, sc::kNumOps - 1, o);
}

void wait(ByteWriter& w, int ms)
{
    op(w, sc::kWaitOp);
    w.range(0, sc::kMaxWaitMs, ms);
}

std::vector<std::vector<std::uint8_t>> scripts()
{
    std::vector<std::vector<std::uint8_t>> all;

    { // Pots in every takeover mode, with patch loads between.
        ByteWriter w;
        for (int mode = 0; mode < 3; ++mode)
        {
            op(w, sc::kPageOp);
            w.range(0, 2, 2);
            w.range(-5, 50, mode);
            for (int v = 10; v < 128; v += 23)
            {
                op(w, sc::kPotOp);
                w.range(-2, 33, 1 + mode);
                w.range(-20, 150, v);
                wait(w, 33);
            }
            op(w, sc::kLoadOp);
            w.range(-2, kNumCategories + 1, mode + 4);
            w.range(-2, 40, mode);
        }
        all.push_back(w.out);
    }
    { // Replica knobs, a state kept and restored, the menu through the encoder.
        ByteWriter w;
        op(w, sc::kKeepStateOp);
        for (int p : {0, 4, 9, 13, 14, 17, 25})
        {
            op(w, sc::kGuiPotOp);
            w.range(-2, 33, p);
            w.f32(0.7f);
            w.u8(1);
        }
        wait(w, 500);
        op(w, sc::kDispatchOp);
        op(w, sc::kButtonOp);
        w.range(0, 30, pl::button::kMenu);
        w.u8(1);
        op(w, sc::kEncoderOp);
        w.u8(2);
        op(w, sc::kClickOp);
        op(w, sc::kDispatchOp);
        op(w, sc::kRestoreOp);
        w.range(0, sc::kKeptStates, 0);
        wait(w, 1800);
        all.push_back(w.out);
    }
    { // MUTATE and UNDO held short and long, COMPARE, device messages between.
        ByteWriter w;
        for (int b : {pl::button::kMutate, pl::button::kUndo, pl::button::kCompare, pl::button::kMutate,
                      pl::button::kUndo})
        {
            op(w, sc::kButtonOp);
            w.range(0, 30, b);
            w.u8(1);
            wait(w, b == pl::button::kMutate ? 650 : 100);
            op(w, sc::kButtonOp);
            w.range(0, 30, b);
            w.u8(0);
            op(w, sc::kDeviceOp);
            ctl::writeDeviceMessage(w, ctl::kPot, pl::kMacroPots.first, 64);
            op(w, sc::kDispatchOp);
        }
        all.push_back(w.out);
    }
    return all;
}

// Owner files as the link writes them, with the stand-ins for ids and times.
std::vector<std::vector<std::uint8_t>> ownerFiles(const juce::File& scratch)
{
    struct Case
    {
        int kind, clients, rounds;
        const char* id;
        const char* time;
        const char* name;
        bool force;
    };
    const Case cases[] = {
        {own::kRegular, 1, 3, own::kId0, own::kNow, "Pumicelight", false},       // ours, fresh: the heartbeat
        {own::kRegular, 2, 3, own::kId1, own::kNow, "Pumicelight", false},       // another instance of ours
        {own::kRegular, 2, 2, "0123456789abcdef", own::kNow, "Kestrune", false}, // another process, fresh
        {own::kRegular, 1, 2, "0123456789abcdef", own::kOld, "Kestrune", false}, // another process, stale
        {own::kRegular, 2, 2, "0123456789abcdef", own::kNow, "Kestrune", true},  // claimed from it
        {own::kFolder, 1, 1, "", "", "", false},
        {own::kPipe, 1, 1, "", "", "", false},
        {own::kLink, 1, 1, "", "", "", false},
        {own::kMissing, 2, 2, "", "", "", false},
    };
    std::vector<std::vector<std::uint8_t>> files;
    const auto file = scratch.getChildFile("owner-seed").getChildFile("owner.txt");
    for (const auto& c : cases)
    {
        ByteWriter w;
        w.range(0, own::kNumFileKinds - 1, c.kind);
        w.range(1, own::kMaxClients, c.clients);
        w.range(1, own::kMaxRounds, c.rounds);
        w.u8(0); // no repetition
        for (int r = 0; r < c.rounds; ++r)
        {
            w.range(0, 5000, 300 * r);
            w.u8(c.force ? 1 : 0);
        }
        if (c.kind == own::kRegular)
        {
            // The link's own writer, with a time the target replaces.
            if (!writeOwnerFile(file, c.id, 1234567890123.0, c.name)) return {};
            const auto text = file.loadFileAsString().replace("1234567890123", c.time);
            for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
                w.u8((std::uint8_t)*p);
        }
        files.push_back(w.out);
    }
    file.getParentDirectory().deleteRecursively();
    return files;
}

juce::String ownerDictionary()
{
    juce::String out;
    for (const auto* word : {own::kId0, own::kId1, own::kNow, own::kOld, "Pumicelight", "Kestrune"})
        out << "\"" << word << "\"\n";
    out << "\"\\x0d\\x0a\"\n\"\\x0a\"\n\"\\x0d\"\n\"1e308\"\n\"nan\"\n\"-1\"\n\"\\xef\\xbb\\xbf\"\n";
    return out;
}

bool writeAll(const juce::File& folder, const char* prefix,
              const std::vector<std::vector<std::uint8_t>>& inputs)
{
    if (inputs.empty()) return false;
    folder.createDirectory();
    bool ok = true;
    for (size_t i = 0; i < inputs.size(); ++i)
        ok = write(folder.getChildFile(juce::String(prefix) + "-" + juce::String((int)i)), inputs[i]) && ok;
    return ok;
}

} // namespace

bool writeControllerSeeds(const juce::File& out, const juce::File& scratch)
{
    bool ok = writeAll(out.getChildFile("controller"), "session", controllerSessions());
    ok = writeAll(out.getChildFile("script"), "script", scripts()) && ok;
    ok = writeAll(out.getChildFile("owner"), "owner", ownerFiles(scratch)) && ok;
    ok = out.getChildFile("owner.dict").replaceWithText(ownerDictionary()) && ok;
    return ok;
}

} // namespace pl::fuzz
