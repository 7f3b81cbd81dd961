// pl_jack_phrase: a small JACK client that plays notes into a synthesizer
// running in the same JACK server (jalv hosting the LV2 plug-in, or the
// stand-alone application) and records what comes back.
//
//   pl_jack_phrase --server NAME --target CLIENT --mode pitch|hold|listen|timing [options]
//
//   pitch  plays a phrase of single notes and checks that each sounds at its
//          pitch (a harmonic comb over the recording: the right semitone
//          within 25 cents); prints one line a note.
//   hold   holds a chord (--notes) for --seconds and reports the server's
//          xruns and DSP load over that time, failing above --max-xruns.
//   timing plays one note (--notes, default 60) again and again, each time
//          at another sample within the server's period, and checks that
//          it sounds the same time after it was sent whatever that sample
//          (within --max-spread samples, default 64): a synthesizer that
//          takes MIDI a period at a time would spread them over a period.
//   listen plays nothing: the notes come from elsewhere (the stand-alone
//          application's on-screen keyboard). Each line read from standard input names a note that is
//          held from that moment; the client checks its pitch over a window
//          starting a moment later and prints the result line before it
//          reads the next, so the caller releases the key only once the note
//          is measured. Standard input closing ends the recording, which
//          holds at most --seconds (default 60).
//
// All check that every recorded sample is finite and within +-1, and that
// something sounded. The client connects its MIDI output to the target's
// MIDI input (not in listen mode) and the target's audio outputs to its
// inputs, by port type, so it works with any host's port names. Exit 0
// passed, 1 failed, 2 bad command line, 77 when the server or the target is
// not there.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

struct NoteEvent
{
    int64_t frame; // from the start of the performance
    unsigned char status, note, velocity;
};

struct Options
{
    std::string server, target, client = "pl_jack_phrase", mode, wav;
    std::vector<int> notes;
    double seconds = 0.0;
    int maxXruns = 0;
    // The onsets themselves wander by some samples (where the oscillators
    // start, the first samples of the attack against a threshold): 8 to 18
    // seen. Events taken a period at a time spread over most of a period
    // (222 seen at 256 frames), so a quarter of one tells the two apart.
    int maxSpread = 64;
    double settle = 0.5; // recorded before the first note, then dropped from the checks
};

// Everything the process callback touches is allocated before activation.
struct Session
{
    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* audioIn[2] = {nullptr, nullptr};
    std::vector<NoteEvent> events;  // in frame order
    std::vector<float> recorded[2]; // preallocated to the whole run
    std::atomic<int64_t> frame{-1}; // frames since the performance started; -1 before
    std::atomic<bool> start{false};
    std::atomic<int> xruns{0};
    bool playsMidi = true;
    size_t nextEvent = 0;
};

int process(jack_nframes_t n, void* arg)
{
    auto& s = *static_cast<Session*>(arg);
    void* midi = s.playsMidi ? jack_port_get_buffer(s.midiOut, n) : nullptr;
    if (midi) jack_midi_clear_buffer(midi);
    if (!s.start.load(std::memory_order_acquire)) return 0;

    const auto first =
        s.frame.load(std::memory_order_relaxed) < 0 ? 0 : s.frame.load(std::memory_order_relaxed);
    while (midi && s.nextEvent < s.events.size() && s.events[s.nextEvent].frame < first + (int64_t)n)
    {
        const auto& e = s.events[s.nextEvent++];
        const unsigned char bytes[3] = {e.status, e.note, e.velocity};
        jack_midi_event_write(midi, (jack_nframes_t)std::max<int64_t>(0, e.frame - first), bytes, 3);
    }
    for (int c = 0; c < 2; ++c)
    {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(s.audioIn[c], n));
        auto& out = s.recorded[c];
        for (jack_nframes_t i = 0; i < n && (size_t)first + i < out.size(); ++i)
            out[(size_t)first + i] = in[i];
    }
    s.frame.store(first + (int64_t)n, std::memory_order_release);
    return 0;
}

int onXrun(void* arg)
{
    static_cast<Session*>(arg)->xruns.fetch_add(1);
    return 0;
}

// Amplitude of the component at `freq` (Hann-windowed single-bin transform).
double toneAmplitude(const float* x, size_t n, double freq, double rate)
{
    double re = 0.0, im = 0.0;
    const double w = 2.0 * kPi * freq / rate;
    for (size_t i = 0; i < n; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * (double)i / (double)(n - 1));
        re += hann * x[i] * std::cos(w * (double)i);
        im -= hann * x[i] * std::sin(w * (double)i);
    }
    return 4.0 * std::sqrt(re * re + im * im) / (double)n;
}

// How well a harmonic series on `f0` explains the signal.
double combScore(const float* x, size_t n, double f0, double rate)
{
    double score = 0.0;
    for (int h = 1; h <= 6 && h * f0 < rate / 2.0; ++h)
        score += toneAmplitude(x, n, h * f0, rate) / h;
    return score;
}

double midiHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

bool parseNotes(const char* text, std::vector<int>& out)
{
    out.clear();
    std::string s = text;
    size_t at = 0;
    while (at <= s.size())
    {
        const auto comma = s.find(',', at);
        const auto item = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char* end = nullptr;
        const long v = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || v < 0 || v > 127) return false;
        out.push_back((int)v);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return !out.empty();
}

bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!v) return false;
        ++i;
        if (a == "--server")
            o.server = v;
        else if (a == "--target")
            o.target = v;
        else if (a == "--name")
            o.client = v;
        else if (a == "--mode")
            o.mode = v;
        else if (a == "--wav")
            o.wav = v;
        else if (a == "--seconds")
            o.seconds = std::atof(v);
        else if (a == "--max-xruns")
            o.maxXruns = std::atoi(v);
        else if (a == "--max-spread")
            o.maxSpread = std::atoi(v);
        else if (a == "--notes")
        {
            if (!parseNotes(v, o.notes)) return false;
        }
        else
            return false;
    }
    if (o.mode == "pitch" && o.notes.empty()) o.notes = {45, 52, 57, 60, 64, 67, 72, 76};
    if (o.mode == "timing" && o.notes.empty()) o.notes = {60};
    if (o.mode == "hold" && (o.notes.empty() || o.seconds <= 0.0)) return false;
    if (o.mode == "listen" && o.seconds <= 0.0) o.seconds = 60.0;
    return !o.target.empty() &&
           (o.mode == "pitch" || o.mode == "hold" || o.mode == "listen" || o.mode == "timing");
}

// A 32-bit float WAV of the recording, to listen to when a check fails.
void writeWav(const std::string& path, const std::vector<float>* channels, unsigned rate)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    const uint32_t frames = (uint32_t)channels[0].size(), bytes = frames * 8;
    auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f), u32(36 + bytes), std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16), u16(3), u16(2), u32(rate), u32(rate * 8), u16(8), u16(32);
    std::fwrite("data", 1, 4, f), u32(bytes);
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            std::fwrite(&channels[c][i], 4, 1, f);
    std::fclose(f);
}

// Connects our ports to the target's by type; false when it has none.
bool connect(Session& s, const std::string& target)
{
    const std::string pattern = "^" + target + ":";
    const char** midiIns =
        s.playsMidi ? jack_get_ports(s.client, pattern.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput)
                    : nullptr;
    const char** audioOuts =
        jack_get_ports(s.client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    bool ok = (!s.playsMidi || (midiIns && midiIns[0])) && audioOuts && audioOuts[0];
    if (ok)
    {
        ok = !s.playsMidi || jack_connect(s.client, jack_port_name(s.midiOut), midiIns[0]) == 0;
        for (int c = 0; c < 2 && ok; ++c)
        {
            const char* out = audioOuts[c] ? audioOuts[c] : audioOuts[0]; // a mono target feeds both
            ok = jack_connect(s.client, out, jack_port_name(s.audioIn[c])) == 0;
        }
    }
    jack_free(midiIns);
    jack_free(audioOuts);
    return ok;
}

// Checks the pitch of `note` over frames [from, to) of the recording and
// prints one line. The strongest harmonic series among the semitones within
// an octave either side must be the note's own (notes played before it,
// whose tails may still ring, do not compete), with its fundamental present
// (not an octave above), and then within 25 cents.
bool checkPitch(const Session& s, int note, int64_t from, int64_t to, const std::vector<int>& earlier,
                double rate)
{
    std::vector<float> x((size_t)(to - from));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * (s.recorded[0][(size_t)from + i] + s.recorded[1][(size_t)from + i]);
    int bestSemitone = 0;
    double best = -1.0;
    for (int k = -11; k <= 11; ++k)
    {
        if (k != 0 && std::find(earlier.begin(), earlier.end(), note + k) != earlier.end()) continue;
        const auto score = combScore(x.data(), x.size(), midiHz(note + k), rate);
        if (score > best) best = score, bestSemitone = k;
    }
    double bestCents = 0.0;
    best = -1.0;
    for (int c = -50; c <= 50; c += 2)
    {
        const auto score = combScore(x.data(), x.size(), midiHz(note + c / 100.0), rate);
        if (score > best) best = score, bestCents = c;
    }
    const auto f0 = midiHz(note + bestCents / 100.0);
    double strongestPartial = 0.0;
    for (int h = 1; h <= 6; ++h)
        strongestPartial = std::max(strongestPartial, toneAmplitude(x.data(), x.size(), h * f0, rate));
    const auto fundamental = toneAmplitude(x.data(), x.size(), f0, rate) / std::max(strongestPartial, 1e-12);
    const bool ok = bestSemitone == 0 && std::abs(bestCents) <= 25.0 && fundamental >= 0.1;
    std::printf("note %d (%.1f Hz): strongest series %+d semitones, %+.0f cents, fundamental %.2f of the "
                "strongest partial%s\n",
                note, midiHz(note), bestSemitone, bestCents, fundamental, ok ? "" : "  <- wrong pitch");
    std::fflush(stdout);
    return ok;
}

// Timing mode: how long after each send the note sounds: its first sample
// clearly above what still rang before it (four times the last note's tail
// over the 50 ms before the send, and at least -80 dB). The very first
// samples of an attack are used, as a level further up the attack depends
// on where each partial of a free-running oscillator started.
constexpr int kTimingSends = 8;

bool checkTiming(const Session& s, const std::vector<int64_t>& sends, int maxSpread, double rate)
{
    const auto& x = s.recorded[0];
    const auto window = (int64_t)rate;
    std::vector<int64_t> delays;
    for (const auto sent : sends)
    {
        const auto end = std::min<int64_t>(sent + window, (int64_t)x.size());
        float before = 0.0f;
        for (int64_t i = std::max<int64_t>(0, sent - window / 20); i < sent; ++i)
            before = std::max(before, std::abs(x[(size_t)i]));
        const float threshold = std::max(4.0f * before, 1e-4f);
        int64_t onset = sent;
        while (onset < end && std::abs(x[(size_t)onset]) <= threshold)
            ++onset;
        if (onset == end)
        {
            std::printf("FAIL: the note sent at frame %lld did not stand out of the %.5f before it\n",
                        (long long)sent, before);
            return false;
        }
        delays.push_back(onset - sent);
    }
    const auto [least, most] = std::minmax_element(delays.begin(), delays.end());
    std::printf("%zu notes sent across the period sound after", delays.size());
    for (const auto d : delays)
        std::printf(" %lld", (long long)d);
    std::printf(" samples: spread %lld (at most %d allowed)\n", (long long)(*most - *least), maxSpread);
    if (*most - *least > maxSpread)
    {
        std::printf("FAIL: the notes are not played at the sample they were sent at\n");
        return false;
    }
    return true;
}

// Listen mode's conversation: a note number a line, each measured over
// [cue + kListenFrom, cue + kListenTo) while the caller keeps its key down.
// The start leaves the key's way through the window system, the editor and
// the next audio block time on a loaded machine.
constexpr double kListenFrom = 0.2, kListenTo = 0.5;

bool listen(Session& s, double rate, std::vector<int>& heard)
{
    const auto at = [rate](double seconds) { return (int64_t)std::llround(seconds * rate); };
    const auto total = (int64_t)s.recorded[0].size();
    bool ok = true;
    std::string line;
    while (std::getline(std::cin, line))
    {
        char* end = nullptr;
        const long note = std::strtol(line.c_str(), &end, 10);
        if (line.empty() || *end != '\0' || note < 0 || note > 127)
        {
            std::printf("FAIL: \"%s\" is not a note number\n", line.c_str());
            std::fflush(stdout);
            ok = false;
            continue;
        }
        const auto cue = std::max<int64_t>(0, s.frame.load(std::memory_order_acquire));
        const auto from = cue + at(kListenFrom), to = cue + at(kListenTo);
        if (to > total)
        {
            std::printf("FAIL: note %ld comes after the recording's %.0f s\n", note, (double)total / rate);
            std::fflush(stdout);
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (s.frame.load(std::memory_order_acquire) < to && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (s.frame.load(std::memory_order_acquire) < to)
        {
            std::printf("FAIL: the server stopped running our client\n");
            std::fflush(stdout);
            return false;
        }
        ok = checkPitch(s, (int)note, from, to, heard, rate) && ok;
        heard.push_back((int)note);
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parseOptions(argc, argv, o))
    {
        std::fprintf(stderr,
                     "usage: pl_jack_phrase [--server NAME] --target CLIENT --mode pitch|hold|listen|timing\n"
                     "       [--notes N,N,...] [--seconds S] [--max-xruns N] [--max-spread N] [--wav FILE]\n"
                     "       [--name CLIENT]\n");
        return 2;
    }

    Session s;
    s.playsMidi = o.mode != "listen";
    jack_status_t status{};
    s.client = o.server.empty()
                   ? jack_client_open(o.client.c_str(), JackNoStartServer, &status)
                   : jack_client_open(o.client.c_str(), (jack_options_t)(JackNoStartServer | JackServerName),
                                      &status, o.server.c_str());
    if (!s.client)
    {
        std::printf("SKIPPED: no JACK server \"%s\" to join (status 0x%x)\n", o.server.c_str(),
                    (unsigned)status);
        return 77;
    }
    const auto rate = (double)jack_get_sample_rate(s.client);
    const auto period = jack_get_buffer_size(s.client);

    // The performance, in frames from its start.
    const auto at = [rate](double seconds) { return (int64_t)std::llround(seconds * rate); };
    double length = 0.0;
    struct Window
    {
        int note;
        int64_t from, to;
    };
    std::vector<Window> windows;
    std::vector<int64_t> timingSends;
    if (o.mode == "pitch")
    {
        double t = o.settle;
        for (int note : o.notes)
        {
            s.events.push_back({at(t), 0x90, (unsigned char)note, 100});
            s.events.push_back({at(t + 0.5), 0x80, (unsigned char)note, 0});
            windows.push_back({note, at(t + 0.15), at(t + 0.45)}); // past the attack, before the release
            t += 0.7;
        }
        length = t + 0.5;
    }
    else if (o.mode == "timing")
    {
        // Notes 1.5 s apart (the sound dies away between them), the k-th
        // at sample k * period / kTimingSends of its period.
        int64_t frame = at(o.settle) / period * period;
        for (int k = 0; k < kTimingSends; ++k)
        {
            const int64_t sent = frame + (int64_t)period * k / kTimingSends;
            timingSends.push_back(sent);
            s.events.push_back({sent, 0x90, (unsigned char)o.notes[0], 100});
            s.events.push_back({sent + at(0.3), 0x80, (unsigned char)o.notes[0], 0});
            frame += (at(1.5) / period + 1) * period;
        }
        length = (double)frame / rate + 0.2;
    }
    else if (o.mode == "hold")
    {
        for (int note : o.notes)
            s.events.push_back({at(o.settle), 0x90, (unsigned char)note, 100});
        for (int note : o.notes)
            s.events.push_back({at(o.settle + o.seconds), 0x80, (unsigned char)note, 0});
        length = o.settle + o.seconds + 0.5;
    }
    else
    {
        length = o.seconds;
    }
    std::stable_sort(s.events.begin(), s.events.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    for (auto& r : s.recorded)
        r.assign((size_t)at(length), 0.0f);

    if (s.playsMidi)
        s.midiOut = jack_port_register(s.client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    s.audioIn[0] = jack_port_register(s.client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    s.audioIn[1] = jack_port_register(s.client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(s.client, process, &s);
    jack_set_xrun_callback(s.client, onXrun, &s);
    if ((s.playsMidi && !s.midiOut) || !s.audioIn[0] || !s.audioIn[1] || jack_activate(s.client) != 0)
    {
        std::printf("FAIL: could not register or activate the client\n");
        jack_client_close(s.client);
        return 1;
    }
    if (!connect(s, o.target))
    {
        std::printf("SKIPPED: no client \"%s\" with %s in the server\n", o.target.c_str(),
                    s.playsMidi ? "a MIDI input and audio outputs" : "audio outputs");
        jack_client_close(s.client);
        return 77;
    }

    const int xrunsBefore = s.xruns.load();
    s.start.store(true, std::memory_order_release);
    double loadSum = 0.0, loadMax = 0.0;
    int loadCount = 0;
    bool ok = true;
    std::vector<int> heard;
    int64_t recordedFrames = (int64_t)s.recorded[0].size();
    if (o.mode == "listen")
    {
        std::printf("listening to %s\n", o.target.c_str());
        std::fflush(stdout);
        ok = listen(s, rate, heard);
        recordedFrames = std::min(recordedFrames, s.frame.load(std::memory_order_acquire));
        if (heard.empty())
        {
            std::printf("FAIL: no note was named on standard input\n");
            ok = false;
        }
    }
    else
    {
        // Play, sampling the server's DSP load (the last cycles' time as a
        // share of the period) ten times a second while the chord is held.
        const auto total = (int64_t)s.recorded[0].size();
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(length * 2.0 + 10.0);
        while (s.frame.load(std::memory_order_acquire) < total && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto f = s.frame.load();
            if (f > at(o.settle + 0.5) && f < total - at(0.5))
            {
                const double load = jack_cpu_load(s.client);
                loadSum += load, loadMax = std::max(loadMax, load), ++loadCount;
            }
        }
        if (s.frame.load() < total)
        {
            std::printf("FAIL: the server stopped running our client after %lld of %lld frames\n",
                        (long long)s.frame.load(), (long long)total);
            ok = false;
        }
    }
    const int xruns = s.xruns.load() - xrunsBefore;
    jack_deactivate(s.client);
    jack_client_close(s.client);

    if (!o.wav.empty()) writeWav(o.wav, s.recorded, (unsigned)rate);

    // Finite and within +-1, and not silent, over what was recorded.
    double peak = 0.0;
    size_t bad = 0;
    for (auto& r : s.recorded)
        for (int64_t i = 0; i < recordedFrames; ++i)
        {
            const float x = r[(size_t)i];
            if (!std::isfinite(x) || std::abs(x) > 1.0f)
                ++bad;
            else
                peak = std::max(peak, (double)std::abs(x));
        }
    std::printf(
        "%.0f Hz, %u-frame periods, %.1f s recorded: peak %.3f, %zu samples not finite or beyond +-1\n", rate,
        (unsigned)period, (double)recordedFrames / rate, peak, bad);
    if (bad > 0 || peak < 1e-3)
    {
        std::printf("FAIL: %s\n", bad > 0 ? "output out of bounds" : "silence");
        ok = false;
    }

    if (o.mode == "pitch")
    {
        std::vector<int> earlier;
        for (const auto& w : windows)
        {
            ok = checkPitch(s, w.note, w.from, w.to, earlier, rate) && ok;
            earlier.push_back(w.note);
        }
    }
    else if (o.mode == "timing")
    {
        ok = checkTiming(s, timingSends, o.maxSpread, rate) && ok;
    }
    else if (o.mode == "hold")
    {
        std::printf(
            "held %zu notes for %.1f s: %d xruns (at most %d allowed), DSP load mean %.1f %%, max %.1f %%\n",
            o.notes.size(), o.seconds, xruns, o.maxXruns, loadCount ? loadSum / loadCount : 0.0, loadMax);
        if (xruns > o.maxXruns)
        {
            std::printf("FAIL: too many xruns\n");
            ok = false;
        }
    }
    else
    {
        std::printf("%zu notes measured, %d xruns\n", heard.size(), xruns);
    }
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
