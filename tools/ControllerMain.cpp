// A stand-in for the Quorvane Controller, for anyone without the hardware.
// It opens virtual MIDI ports whose names contain "Quorvane", so a running
// Pumicelight finds and plays it as it would the device; it shows the
// sixteen displays it receives as PNG files refreshed in a folder and as a
// coarse picture on the terminal, and sends the controls typed on the
// keyboard or read from a script (see controller/ControlScript.h).
//
//     pumicelight-controller [--out FOLDER] [--script FILE] [--name PORT-NAME]
//                            [--scale N] [--view | --no-view]
//
// Needs the ALSA sequencer; without one it says so and stops.

#include "controller/ControlScript.h"
#include "controller/DisplayView.h"
#include "oled/OledImage.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <charconv>
#include <csignal>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace
{

const char* const kUsage =
    "usage: pumicelight-controller [--out FOLDER (default quorvane-displays)] [--script FILE]\n"
    "                              [--name PORT-NAME (default \"Quorvane Stand-in\")] [--scale N (1-16, "
    "default 4)]\n"
    "                              [--view | --no-view]\n"
    "Commands, from the script and then typed, one per line:\n"
    "  pot N V | button N [down|up] | encoder +K|-K | click | pots V V ... | redraw | wait MS | quit\n"
    "Runs until quit or Ctrl-C.\n";

std::atomic<bool> interrupted{false};

// What the program sends, kept in the device model; the MIDI input thread
// writes it, the view thread copies it.
class Receiver : public juce::MidiInputCallback
{
public:
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        const std::scoped_lock scoped(lock);
        if (device.receive(message) == pl::ControllerDevice::Received::row) ++changes;
    }

    pl::ControllerDevice copy()
    {
        const std::scoped_lock scoped(lock);
        return device;
    }

    std::atomic<std::uint64_t> changes{0};

private:
    std::mutex lock;
    pl::ControllerDevice device;
};

// Rewrites the PNG of every display that changed, and redraws the terminal
// picture, about four times a second.
void showDisplays(Receiver& receiver, const juce::File& folder, int scale, bool view, std::atomic<bool>& stop)
{
    std::uint64_t shown = ~0ull;
    std::array<std::vector<std::uint8_t>, pl::kNumDisplays> written;
    while (!stop)
    {
        if (const auto changes = receiver.changes.load(); changes != shown)
        {
            shown = changes;
            const auto device = receiver.copy();
            for (int d = 0; d < pl::kNumDisplays; ++d)
            {
                std::vector<std::uint8_t> frame(device.frame(d), device.frame(d) + device.frameBytes(d));
                if (frame == written[(std::size_t)d]) continue;
                const auto name = juce::String::formatted("display-%02d.png", d);
                juce::String ignored; // tried again with the next frame
                if (pl::tools::writePng(pl::tools::toImage(pl::tools::displayCanvas(device, d), scale),
                                        folder.getChildFile(name), ignored))
                    written[(std::size_t)d] = std::move(frame);
            }
            if (view) std::cout << "\x1b[H\x1b[J" << pl::tools::coarseView(device) << std::flush;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

// Runs the commands of a stream; false at "quit".
bool runCommands(std::istream& in, const char* source, juce::MidiOutput& output)
{
    std::string line;
    for (int number = 1; !interrupted && std::getline(in, line); ++number)
    {
        pl::tools::Control control;
        std::string error;
        if (!pl::tools::parseControl(line, control, error))
        {
            std::cerr << source << ":" << number << ": " << error << "\n";
            continue;
        }
        if (control.kind == pl::tools::Control::Kind::quit) return false;
        if (control.kind == pl::tools::Control::Kind::wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(control.waitMs));
        for (const auto& message : control.messages)
            output.sendMessageNow(message);
    }
    return true;
}

bool readWhole(const std::string& text, int& value)
{
    const auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && next == text.data() + text.size();
}

} // namespace

int main(int argc, char** argv)
{
    std::string out = "quorvane-displays", script, name = "Quorvane Stand-in";
    int scale = 4;
    bool view = ::isatty(STDOUT_FILENO) != 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--help")
        {
            std::cout << kUsage;
            return 0;
        }
        if (option == "--view" || option == "--no-view")
        {
            view = option == "--view";
            continue;
        }
        const bool known =
            option == "--out" || option == "--script" || option == "--name" || option == "--scale";
        if (!known || i + 1 >= argc)
        {
            std::cerr << "pumicelight-controller: " << option
                      << (known ? " needs a value\n" : " is not an option\n") << kUsage;
            return 2;
        }
        const std::string value = argv[++i];
        if (option == "--out") out = value;
        if (option == "--script") script = value;
        if (option == "--name") name = value;
        if (option == "--scale" && (!readWhole(value, scale) || scale < 1 || scale > 16))
        {
            std::cerr << "pumicelight-controller: --scale " << value << " is not 1-16\n";
            return 2;
        }
    }
    if (!juce::String(name).containsIgnoreCase("Quorvane"))
    {
        std::cerr << "pumicelight-controller: the port name must contain \"Quorvane\" to be found\n";
        return 2;
    }

    // The framework's ALSA code would complain at length without it.
    if (!juce::File("/dev/snd/seq").exists())
    {
        std::cerr << "pumicelight-controller: no ALSA sequencer here (/dev/snd/seq), so no MIDI ports can be "
                     "made\n";
        return 1;
    }
    Receiver receiver;
    auto input = juce::MidiInput::createNewDevice(name, &receiver);
    auto output = juce::MidiOutput::createNewDevice(name);
    if (input == nullptr || output == nullptr)
    {
        std::cerr << "pumicelight-controller: the ALSA sequencer would not make the ports \"" << name
                  << "\"\n";
        return 1;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(out);
    if (!folder.createDirectory())
    {
        std::cerr << "pumicelight-controller: cannot make " << folder.getFullPathName() << "\n";
        return 1;
    }
    std::signal(SIGINT, [](int) { interrupted = true; });
    std::signal(SIGTERM, [](int) { interrupted = true; });

    input->start();
    std::atomic<bool> stop{false};
    std::thread viewer([&] { showDisplays(receiver, folder, scale, view, stop); });
    std::cerr << "pumicelight-controller: ports \"" << name << "\" open, displays in "
              << folder.getFullPathName() << "\n";

    // Whatever the program drew before we were here, it draws again.
    output->sendMessageNow(pl::ControllerDevice::redrawRequest());
    bool running = true;
    if (!script.empty())
    {
        std::ifstream file(script);
        if (!file)
            std::cerr << "pumicelight-controller: cannot read " << script << "\n";
        else
            running = runCommands(file, script.c_str(), *output);
    }
    if (running) running = runCommands(std::cin, "input", *output);
    while (running && !interrupted)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

    stop = true;
    viewer.join();
    input->stop();
    return 0;
}
