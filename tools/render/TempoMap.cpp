/*
 * Keeps tempo and metre as a list of stretches, each storing its start in seconds and quarter
 * notes, so that a position is worked out from one stretch alone. fromMidiFile() feeds the events
 * in time order to add(), which derives each stretch from the one before; positionAt() and
 * nextChangeAfter() then search the list.
 */
#include "TempoMap.h"

#include <algorithm>
#include <cmath>

namespace pl::render
{
namespace
{

double quartersPerBar(int numerator, int denominator)
{
    // 6/8 gives 3 quarter notes and 7/8 gives 3.5. The denominator must not be 0.
    return numerator * 4.0 / denominator;
}

} // namespace

// The list has a stretch at 0 from here on, which stretchAt() relies on when it returns the front.
TempoMap::TempoMap(double bpm)
{
    Point start;
    start.bpm = std::clamp(bpm, kMinBpm, kMaxBpm);
    stretches.push_back(start);
}

TempoMap TempoMap::fromMidiFile(const juce::MidiFile& file, double startBpm)
{
    TempoMap map(startBpm);
    juce::MidiMessageSequence tempos, metres;
    file.findAllTempoEvents(tempos);
    file.findAllTimeSigEvents(metres);
    tempos.addSequence(metres, 0.0);
    // Tempo and metre events are merged into one time order, because add() continues from the
    // stretches already there.
    tempos.sort();
    for (const auto* holder : tempos)
    {
        const auto& m = holder->message;
        const double at = std::max(0.0, m.getTimeStamp());
        // A length of 0 would divide by zero and is skipped; 0.5 s a quarter note gives 120 BPM.
        if (m.isTempoMetaEvent() && m.getTempoSecondsPerQuarterNote() > 0.0)
            map.add(at, 60.0 / m.getTempoSecondsPerQuarterNote(), std::nullopt);
        else if (m.isTimeSignatureMetaEvent())
        {
            int numerator = 4, denominator = 4;
            m.getTimeSignatureInfo(numerator, denominator);
            if (numerator > 0 && denominator > 0)
                map.add(at, std::nullopt, std::pair{numerator, denominator});
        }
    }
    return map;
}

void TempoMap::add(double seconds, std::optional<double> bpm, std::optional<std::pair<int, int>> metre)
{
    const Point& before = stretchAt(seconds);
    Point point = before;
    point.seconds = seconds;
    // At 120 BPM in 4/4 from 0, a change at 3 s lies at quarter note 6, in the bar that starts at
    // 4. The 1.0e-9 keeps a position that rounding left just short of a bar line from counting as
    // the bar before.
    point.ppq = before.ppq + (seconds - before.seconds) * before.bpm / 60.0;
    point.barStartPpq =
        before.barStartPpq +
        std::floor((point.ppq - before.barStartPpq) / quartersPerBar(before.numerator, before.denominator) +
                   1.0e-9) *
            quartersPerBar(before.numerator, before.denominator);
    if (bpm) point.bpm = std::clamp(*bpm, kMinBpm, kMaxBpm);
    if (metre)
    {
        // A new metre starts a bar where it falls, as a sequencer writes it.
        point.numerator = metre->first;
        point.denominator = metre->second;
        point.barStartPpq = point.ppq;
    }
    // Changes at the same time share one stretch. The point was copied from that stretch, so a
    // tempo set there survives a metre that follows. An event at 0 replaces the starting stretch.
    if (!stretches.empty() && stretches.back().seconds == seconds)
        stretches.back() = point;
    else
        stretches.push_back(point);
}

const TempoMap::Point& TempoMap::stretchAt(double seconds) const
{
    // Finds the first stretch that starts later and steps back one, so a time exactly on a change
    // belongs to the new stretch.
    const auto after = std::upper_bound(stretches.begin(), stretches.end(), seconds,
                                        [](double s, const Point& p) { return s < p.seconds; });
    return after == stretches.begin() ? stretches.front() : *(after - 1);
}

std::optional<double> TempoMap::nextChangeAfter(double seconds) const
{
    // Strictly later, so a block that starts on a change is not cut there again.
    const auto after = std::upper_bound(stretches.begin(), stretches.end(), seconds,
                                        [](double s, const Point& p) { return s < p.seconds; });
    if (after == stretches.end()) return std::nullopt;
    return after->seconds;
}

juce::AudioPlayHead::PositionInfo TempoMap::positionAt(double seconds, juce::int64 samples) const
{
    const Point& p = stretchAt(seconds);
    // With 120 BPM in 4/4 from 0, 3.25 s is quarter note 6.5, one whole bar in, so the last bar
    // started at 4.
    const double ppq = p.ppq + (seconds - p.seconds) * p.bpm / 60.0;
    const double bar = quartersPerBar(p.numerator, p.denominator);
    const double bars = std::floor((ppq - p.barStartPpq) / bar + 1.0e-9);

    juce::AudioPlayHead::PositionInfo position;
    position.setIsPlaying(true);
    position.setTimeInSamples(samples);
    position.setTimeInSeconds(seconds);
    position.setBpm(p.bpm);
    position.setPpqPosition(ppq);
    position.setTimeSignature(juce::AudioPlayHead::TimeSignature{p.numerator, p.denominator});
    position.setPpqPositionOfLastBarStart(p.barStartPpq + bars * bar);
    return position;
}

} // namespace pl::render
