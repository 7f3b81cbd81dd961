// The arpeggiator's note list, pattern, step choice and beat grid.

#include "dsp/arp/Arpeggiator.h"

#include "params/Choices.h"

#include <algorithm>
#include <cmath>

namespace pl::dsp
{
namespace
{

constexpr float kFixedVelocity = 0.79f;
constexpr std::array<float, 4> kAccents = {1.0f, 0.62f, 0.8f, 0.62f};
constexpr int kHighestNote = 127;

// A grid point must lie this far past a position to count as after it, so a
// step played exactly on its point never schedules that same point again.
constexpr double kAfterEpsilon = 0.000001;

// Grid points are at most 1.375 steps apart (full swing); a pending step
// farther ahead than this was scheduled before the transport jumped back or
// the rate got faster.
constexpr double kMaxStepsAhead = 1.5;

int whole(float value, int lo, int hi) noexcept
{
    return std::clamp((int)std::lround(value), lo, hi);
}

} // namespace

bool Arpeggiator::Chord::contains(int note) const noexcept
{
    return std::any_of(begin(), end(), [note](const Note& n) { return n.note == note; });
}

Arpeggiator::Settings Arpeggiator::Settings::fromSnapshot(const Snapshot& s) noexcept
{
    Settings out;
    out.mode = whole(s[pid::arp_mode], kUp, kCascade);
    out.octaves = whole(s[pid::arp_oct], 1, kMaxOctaves);
    out.velocityMode = whole(s[pid::arp_vel], kPlayed, kAccent);
    out.stepBeats = choice::arpRateBeats(s[pid::arp_rate]);
    out.gate = std::clamp((double)s[pid::arp_gate], 0.05, 1.0);
    out.swing = std::clamp((double)s[pid::arp_swing], 0.0, 0.75);
    if (!std::isfinite(out.gate)) out.gate = 1.0;
    if (!std::isfinite(out.swing)) out.swing = 0.0;
    return out;
}

void Arpeggiator::reset() noexcept
{
    clearNotes();
    patternLength = 0;
    stop();
}

bool Arpeggiator::addNote(int note, float velocity) noexcept
{
    if (noteCount >= kMaxNotes || hasNote(note)) return false;
    notes[(size_t)noteCount++] = {note, velocity};
    return true;
}

bool Arpeggiator::removeNote(int note) noexcept
{
    const auto last = notes.begin() + noteCount;
    const auto it = std::find_if(notes.begin(), last, [note](const Note& n) { return n.note == note; });
    if (it == last) return false;
    std::copy(it + 1, last, it);
    --noteCount;
    return true;
}

bool Arpeggiator::hasNote(int note) const noexcept
{
    return std::any_of(notes.begin(), notes.begin() + noteCount,
                       [note](const Note& n) { return n.note == note; });
}

void Arpeggiator::build(int mode, int octaves) noexcept
{
    builtMode = mode;
    builtOctaves = octaves;
    builtOctaveKeys = octaveKeys;

    std::array<Note, kMaxNotes> source = notes;
    const auto sourceEnd = source.begin() + noteCount;
    if (mode != kOrder)
        std::sort(source.begin(), sourceEnd,
                  [](const Note& a, const Note& b)
                  { return a.note != b.note ? a.note < b.note : a.velocity < b.velocity; });

    int length = 0;
    auto append = [&](const Note& n, int octave)
    {
        const int note = n.note + octaveKeys * octave;
        if (note <= kHighestNote && length < kMaxClimb) pattern[(size_t)length++] = {note, n.velocity};
    };
    if (mode == kCascade)
    {
        // Each note climbs through its octaves before the next one starts.
        for (auto n = source.begin(); n != sourceEnd; ++n)
            for (int o = 0; o < octaves; ++o)
                append(*n, o);
    }
    else
    {
        for (int o = 0; o < octaves; ++o)
            for (auto n = source.begin(); n != sourceEnd; ++n)
                append(*n, o);
    }

    if (mode == kDown || mode == kDownUp) std::reverse(pattern.begin(), pattern.begin() + length);
    if ((mode == kUpDown || mode == kDownUp) && length > 2)
        for (int i = length - 2; i >= 1; --i)
            pattern[(size_t)length++] = pattern[(size_t)i]; // the way back, end points not repeated

    patternLength = length;
    position = length > 0 ? position % length : 0;
}

void Arpeggiator::start() noexcept
{
    running = true;
    position = 0;
    stepCounter = 0;
    stepPending = false;
    gatePending = false;
}

void Arpeggiator::stop() noexcept
{
    running = false;
    position = 0;
    stepCounter = 0;
    soundingNotes.size = 0;
    shownPosition = -1.0f;
    stepPending = false;
    gatePending = false;
}

float Arpeggiator::stepVelocity(const Note& n, int velocityMode) const noexcept
{
    switch (velocityMode)
    {
        case kFixed:
            return kFixedVelocity;
        case kAccent:
            return kAccents[(size_t)(stepCounter % (int)kAccents.size())];
        default:
            return n.velocity;
    }
}

const Arpeggiator::Chord& Arpeggiator::step(const Settings& settings, Rng& rng) noexcept
{
    if (settings.mode != builtMode || settings.octaves != builtOctaves || octaveKeys != builtOctaveKeys)
        build(settings.mode, settings.octaves);

    Chord& out = soundingNotes;
    out.size = 0;
    if (patternLength == 0)
    {
        running = false;
        shownPosition = -1.0f;
        return out;
    }

    if (settings.mode == kChord)
    {
        // The whole chord, an octave higher each step until it wraps.
        const int octaves = std::clamp(settings.octaves, 1, kMaxOctaves);
        const int octave = stepCounter % octaves;
        for (int i = 0; i < noteCount && out.size < kMaxChord; ++i)
        {
            const Note& n = notes[(size_t)i];
            const int note = n.note + octaveKeys * octave;
            if (note <= kHighestNote)
                out.notes[(size_t)out.size++] = {note, stepVelocity(n, settings.velocityMode)};
        }
        shownPosition = (float)octave / (float)octaves;
        ++stepCounter;
        return out;
    }

    // The position wraps when it is used, not when it is advanced: a chord's
    // first key plays at once from a one-note pattern, and the next step must
    // go on to the second entry once the other keys are in, not repeat it.
    int index = position % patternLength;
    if (settings.mode == kRandom)
        index = (int)std::floor(rng.uniform() * (float)patternLength) % patternLength;
    else
        position = index + 1;

    const Note& n = pattern[(size_t)index];
    out.notes[0] = {n.note, stepVelocity(n, settings.velocityMode)};
    out.size = 1;
    shownPosition = (float)index / (float)patternLength;
    ++stepCounter;
    return out;
}

double Arpeggiator::gridBeat(std::int64_t point, const Settings& settings) noexcept
{
    const double beat = (double)point * settings.stepBeats;
    return (point & 1) != 0 ? beat + settings.stepBeats * settings.swing * 0.5 : beat;
}

double Arpeggiator::firstGridPointAfter(double beat, const Settings& settings) noexcept
{
    const double after = beat + kAfterEpsilon;
    // Swing only ever delays a point, by less than a step, so the answer is
    // one of the two points after the unswung one at or before `after`.
    auto point = (std::int64_t)std::floor(after / settings.stepBeats);
    while (gridBeat(point, settings) <= after)
        ++point;
    return gridBeat(point, settings);
}

Arpeggiator::Event Arpeggiator::nextEvent(double now, const Settings& settings) noexcept
{
    const bool lost = !stepPending || nextStepBeat < now - kMaxLateBeats ||
                      nextStepBeat > now + kMaxStepsAhead * settings.stepBeats;
    if (lost)
    {
        nextStepBeat = firstGridPointAfter(now, settings);
        stepPending = true;
    }
    if (gatePending && gateOffBeat < nextStepBeat) return {gateOffBeat, true};
    return {nextStepBeat, false};
}

void Arpeggiator::stepped(double heardBeat, const Settings& settings) noexcept
{
    gatePending = !settings.holdsToNextStep();
    gateOffBeat = heardBeat + settings.gate * settings.stepBeats;
    nextStepBeat = firstGridPointAfter(heardBeat, settings);
    stepPending = true;
}

} // namespace pl::dsp
