// The controller link's two regular costs: an arbitration pass on the
// message thread (owner file read, and written when due) and sending one
// display row from a surface thread (packing, the message, the port).

#include "surface/ControllerLink.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{

// Ports that take every message and do nothing with it, so that sendRow is
// measured without a device behind it.
class DiscardingPorts : public pl::MidiPorts
{
public:
    class Discard : public Output
    {
    public:
        void sendNow(const juce::MidiMessage& message) override
        {
            benchmark::DoNotOptimize(message.getRawData());
        }
    };

    juce::Array<juce::MidiDeviceInfo> listInputs() override { return {}; }
    juce::Array<juce::MidiDeviceInfo> listOutputs() override
    {
        return juce::Array<juce::MidiDeviceInfo>(juce::MidiDeviceInfo("Quorvane bench", "bench-out"));
    }
    std::unique_ptr<Input> openInput(const juce::String&, juce::MidiInputCallback&) override
    {
        return nullptr;
    }
    std::unique_ptr<Output> openOutput(const juce::String&) override { return std::make_unique<Discard>(); }
};

class NoClient : public pl::ControllerLink::Client
{
public:
    void controllerMessage(const juce::MidiMessage&) override {}
    void controllerOwnershipChanged(bool) override {}
};

struct Rig
{
    Rig()
    {
        folder.createDirectory();
        link = std::make_unique<pl::ControllerLink>(pl::ControllerLink::Environment{
            std::make_shared<DiscardingPorts>(), [this] { return now; }, folder, false});
        link->addClient(client);
    }
    ~Rig()
    {
        link->removeClient(client);
        link.reset();
        folder.deleteRecursively();
    }

    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("pl-link-bench-" + juce::Uuid().toString());
    double now = 1.7e12;
    NoClient client;
    std::unique_ptr<pl::ControllerLink> link;
};

// Owning, the clock still: every pass reads the file and writes nothing.
void BM_ArbitrateRead(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
        rig.link->arbitrate(false);
}
BENCHMARK(BM_ArbitrateRead);

// A claim: every pass reads the file and writes it.
void BM_ArbitrateReadWrite(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
        rig.link->arbitrate(true);
}
BENCHMARK(BM_ArbitrateReadWrite);

// The timer's pass as it runs while owning: 300 ms apart, so every fourth
// pass rewrites the file.
void BM_ArbitrateTick(benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
    {
        rig.now += 300;
        rig.link->arbitrate(false);
    }
}
BENCHMARK(BM_ArbitrateTick);

void BM_SendRow(benchmark::State& state)
{
    Rig rig;
    std::array<std::uint8_t, 128> row;
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = (std::uint8_t)(i * 37);
    int display = 0;
    for (auto _ : state)
    {
        rig.link->sendRow(display, 0, row.data());
        display = (display + 1) % 16;
    }
    state.counters["rows/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SendRow);

} // namespace

BENCHMARK_MAIN();
