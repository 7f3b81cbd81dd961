// The engine's note logic: keys, voice modes, stealing, glide, the sustain
// pedal, hold and the MIDI messages that drive them.

#include "dsp/engine/Engine.h"

#include "dsp/core/Control.h"

#include <algorithm>
#include <cmath>

namespace pl::dsp
{
namespace
{

// The values are compared directly with the choice index of v_mode, so their order must stay in
// step with that parameter.
enum VoiceMode : int
{
    kPoly = 0,
    kMono = 1,
    kLegato = 2
};

// In POLY only kGlideAlways glides. In the mono modes both other settings glide between
// overlapping keys, but from silence or a release only kGlideAlways does.
enum GlideMode : int
{
    kGlideOff = 0,
    kGlideAlways = 1,
    kGlideLegato = 2
};

// Pan slots for successive voices, so chords spread across the stereo field.
constexpr std::array<float, 8> kSpreadSlots = {0.0f, -0.6f, 0.6f, -0.3f, 0.3f, -0.9f, 0.9f, -0.15f};

bool isValidNote(int note) noexcept
{
    return note >= 0 && note < Engine::kNumNotes;
}
// A killed voice can still be active. It keeps its slot but no longer counts towards the polyphony
// or as the newest note.
bool sounding(const Voice& v) noexcept
{
    return v.isActive() && !v.isKilled();
}

} // namespace

int Engine::polyphonyLimit(const Snapshot& snapshot) const noexcept
{
    // The lower bound of 1 matters to the stealing loop in voiceNoteOn: whenever the count reaches
    // the limit, at least one voice sounds and can be taken.
    return std::clamp(std::min(maxVoices, choiceOf(snapshot, pid::v_poly)), 1, kMaxPolyphony);
}

Voice* Engine::freeSlot() noexcept
{
    for (auto& v : voices)
        if (!v.isActive()) return &v;
    return nullptr;
}

Voice* Engine::newestSounding() noexcept
{
    Voice* newest = nullptr;
    for (auto& v : voices)
        if (sounding(v) && (newest == nullptr || v.getSerial() > newest->getSerial())) newest = &v;
    return newest;
}

// The oldest releasing voice, or (releasingOnly false) the oldest of all 40.
Voice& Engine::oldestOf(bool releasingOnly) noexcept
{
    // With releasingOnly true and nothing releasing, this first slot is what comes back, so
    // callers check for a releasing voice beforehand.
    Voice* oldest = &voices[0];
    bool found = false;
    for (auto& v : voices)
    {
        if (releasingOnly && !(sounding(v) && v.isReleasing())) continue;
        if (!found || v.getSerial() < oldest->getSerial()) oldest = &v;
        found = true;
    }
    return *oldest;
}

void Engine::startVoice(Voice& v, int note, float velocity, float glideFrom, float glideTime,
                        bool hardStart) noexcept
{
    // Counting up before the start gives each started voice a higher serial than the last, which
    // is what newestSounding and oldestOf compare.
    ++noteCounter;
    v.start(note, activeTuning.pitch(note), velocity, noteCounter, ctx, glideFrom, glideTime, hardStart);
}

void Engine::monoRemove(int note) noexcept
{
    monoStack.erase(std::remove_if(monoStack.begin(), monoStack.end(),
                                   [note](const HeldNote& h) { return h.note == note; }),
                    monoStack.end());
}

void Engine::noteOn(int note, float velocity, const Snapshot& snapshot) noexcept
{
    // A key the tuning leaves unmapped is no key at all: it neither sounds
    // nor joins a chord or the arpeggiator's pattern.
    if (!isValidNote(note) || !activeTuning.sounds(note)) return;
    arp.followSettings(snapshot);
    const bool arpOn = ArpDriver::enabled(snapshot);
    // Read before this key is marked down; afterwards it would always be true and no key could
    // count as the first of a chord.
    const bool anyDown = std::any_of(keyDown.begin(), keyDown.end(), [](bool down) { return down; });
    keyDown[(size_t)note] = true;
    keyVelocity[(size_t)note] = velocity;

    // The first key of a new chord under hold lets go of the previous chord.
    if (holdOn && !anyDown)
    {
        // The struck note itself is left out, so its hold flag survives and it is not released
        // just before being played again.
        for (int other = 0; other < kNumNotes; ++other)
            if (other != note && heldByHold[(size_t)other])
            {
                heldByHold[(size_t)other] = false;
                if (!arpOn) voiceNoteOff(other, snapshot);
            }
        if (arpOn) arp.clearKeys();
    }

    if (arpOn)
        arp.addKey(note, velocity, !anyDown, holdOn, snapshot);
    else
        voiceNoteOn(note, velocity, snapshot);
}

void Engine::noteOff(int note, const Snapshot& snapshot) noexcept
{
    // Unlike noteOn, this does not ask the tuning: a key unmapped while it was down must still be
    // cleared from keyDown.
    if (!isValidNote(note)) return;
    arp.followSettings(snapshot);
    keyDown[(size_t)note] = false;
    if (ArpDriver::enabled(snapshot))
    {
        // Hold and latch keep the note in the pattern after its key is up.
        if (holdOn)
            heldByHold[(size_t)note] = true;
        else if (snapshot[pid::arp_latch] <= 0.5f)
        {
            arp.removeKey(note);
            arp.rebuild(snapshot);
        }
        return;
    }
    // Hold wins over the pedal. Either one only marks the note, and voiceNoteOff follows later
    // from applyHold, releaseSustained or the next chord under hold.
    if (holdOn)
        heldByHold[(size_t)note] = true;
    else if (sustainPedal)
        sustained[(size_t)note] = true;
    else
        voiceNoteOff(note, snapshot);
}

void Engine::voiceNoteOn(int note, float velocity, const Snapshot& snapshot) noexcept
{
    // The checks are repeated here because the arpeggiator's steps also come in directly, without
    // passing through noteOn.
    if (!isValidNote(note) || !prepared || !activeTuning.sounds(note)) return;
    // Only a pointer is kept, so ctx.snapshot must be set again before a voice starts with a
    // different snapshot.
    ctx.snapshot = &snapshot;
    const int mode = choiceOf(snapshot, pid::v_mode);
    const int glideMode = choiceOf(snapshot, pid::v_gmode);
    const float glideTime = snapshot[pid::v_glide];

    if (mode == kPoly)
    {
        // Re-striking a key gives a new voice; the old one rings out.
        for (auto& v : voices)
            if (sounding(v) && !v.isReleasing() && v.getNote() == note) v.release();

        const int limit = polyphonyLimit(snapshot);
        auto soundingCount = [this] { return (int)std::count_if(voices.begin(), voices.end(), sounding); };
        // Makes room for one more voice, and may take several when the limit was lowered: with 6
        // sounding and a limit of 4, three are killed, leaving 3 plus the new one.
        while (soundingCount() >= limit)
        {
            bool anyReleasing = std::any_of(voices.begin(), voices.end(),
                                            [](const Voice& v) { return sounding(v) && v.isReleasing(); });
            // Voices already fading go first; a note that is still held is taken only when none is
            // releasing.
            if (anyReleasing)
                oldestOf(true).kill();
            else
            {
                Voice* oldest = nullptr;
                for (auto& v : voices)
                    if (sounding(v) && (oldest == nullptr || v.getSerial() < oldest->getSerial()))
                        oldest = &v;
                oldest->kill();
            }
        }

        // Killed voices may still occupy their slots, so there can be no free one even below the
        // limit. The oldest of all, killed ones included, is then reused.
        Voice* slot = freeSlot();
        Voice& v = slot != nullptr ? *slot : oldestOf(false);
        const bool glides = glideMode == kGlideAlways && hasLastPitch;
        startVoice(v, note, velocity, lastPitch, glides ? glideTime : 0.0f, true);
        // The serial walks through the eight pan slots: noteCounter 9 gives index 1, which is
        // -0.6.
        v.setSpread(kSpreadSlots[noteCounter % kSpreadSlots.size()]);
        setLastPitch(note);
        return;
    }

    // MONO and LEGATO: one voice follows the newest held key.
    monoRemove(note);
    // The newest key sits at the back. Removing the note first keeps one entry per key and moves a
    // repeated key to the top.
    monoStack.push_back({note, velocity});

    Voice* current = newestSounding();
    if (current != nullptr && !current->isReleasing())
    {
        // LEGATO retargets the running voice and takes no new serial, while MONO starts the same
        // voice again without a hard start, gliding from that voice's own pitch instead of
        // lastPitch.
        if (mode == kLegato)
            current->retarget(note, activeTuning.pitch(note), velocity,
                              glideMode != kGlideOff ? glideTime : 0.0f);
        else
            startVoice(*current, note, velocity, current->getPitch(),
                       glideMode != kGlideOff ? glideTime : 0.0f, false);
    }
    else
    {
        Voice* target = current; // releasing: it picks the new note up where it is
        if (target == nullptr) target = freeSlot();
        // Reached only when every slot is active yet killed, since no voice is sounding and none
        // is free.
        if (target == nullptr) target = &voices[0];
        const bool glides = glideMode == kGlideAlways && hasLastPitch;
        startVoice(*target, note, velocity, lastPitch, glides ? glideTime : 0.0f, current == nullptr);
        // Centres the voice, as its slot may last have played in POLY with a pan of its own.
        target->setSpread(0.0f);
    }
    setLastPitch(note);
}

void Engine::voiceNoteOff(int note, const Snapshot& snapshot) noexcept
{
    if (!isValidNote(note)) return;
    const int mode = choiceOf(snapshot, pid::v_mode);
    if (mode == kPoly)
    {
        for (auto& v : voices)
            if (sounding(v) && !v.isReleasing() && v.getNote() == note) v.release();
        return;
    }

    // With 60, 64 and 67 pressed in that order, letting go of 64 only shortens the stack because
    // 67 is sounding; letting go of 67 then returns to 60.
    monoRemove(note);
    Voice* current = newestSounding();
    if (current == nullptr || current->getNote() != note) return;
    if (monoStack.empty())
    {
        current->release();
        return;
    }
    // Back to the newest key still held, without retriggering, in both mono modes.
    const auto top = monoStack.back();
    const bool glides = choiceOf(snapshot, pid::v_gmode) != kGlideOff;
    current->retarget(top.note, activeTuning.pitch(top.note), top.velocity,
                      glides ? snapshot[pid::v_glide] : 0.0f);
    setLastPitch(top.note);
}

void Engine::releaseAll() noexcept
{
    for (auto& v : voices)
        if (v.isActive()) v.release();
    // Without this, a later key release could bring the voice back to a key from before the reset.
    monoStack.clear();
    arp.halt();
}

void Engine::killAll() noexcept
{
    for (auto& v : voices)
        if (v.isActive()) v.kill();
    arp.halt();
}

void Engine::releaseSustained(const Snapshot& snapshot) noexcept
{
    for (int note = 0; note < kNumNotes; ++note)
    {
        if (!sustained[(size_t)note]) continue;
        sustained[(size_t)note] = false;
        // A key struck again while the pedal was down still has its sustained flag, but it is down
        // or held and so keeps sounding.
        if (!keyDown[(size_t)note] && !heldByHold[(size_t)note]) voiceNoteOff(note, snapshot);
    }
}

void Engine::applyHold(bool on, const Snapshot& snapshot) noexcept
{
    holdOn = on;
    display.hold.store(on, std::memory_order_relaxed);
    // Turning hold on marks nothing yet; noteOff marks each key as it comes up.
    if (on) return;
    arp.followSettings(snapshot);
    const bool arpOn = ArpDriver::enabled(snapshot);
    const bool latchOn = snapshot[pid::arp_latch] > 0.5f;
    for (int note = 0; note < kNumNotes; ++note)
    {
        if (!heldByHold[(size_t)note]) continue;
        heldByHold[(size_t)note] = false;
        // A key still down loses only its hold flag, so its own noteOff will end it.
        if (keyDown[(size_t)note]) continue;
        if (arpOn)
        {
            if (!latchOn) arp.removeKey(note);
        }
        else if (sustainPedal)
            sustained[(size_t)note] = true;
        else
            voiceNoteOff(note, snapshot);
    }
    // One rebuild after the loop covers all the removed keys.
    if (arpOn) arp.rebuild(snapshot);
}

void Engine::handleMidi(const juce::MidiMessage& m, const Snapshot& snapshot) noexcept
{
    if (m.isNoteOn())
        noteOn(m.getNoteNumber(), (float)m.getVelocity() / 127.0f, snapshot);
    else if (m.isNoteOff()) // includes note on with velocity 0
        noteOff(m.getNoteNumber(), snapshot);
    else if (m.isAftertouch())
    {
        const float value = (float)m.getAfterTouchValue() / 127.0f;
        for (auto& v : voices)
            if (v.isActive() && v.getNote() == m.getNoteNumber()) v.setPolyAftertouch(value);
    }
    else if (m.isChannelPressure())
        aftertouchTarget = (float)m.getChannelPressureValue() / 127.0f;
    else if (m.isPitchWheel())
        bendTarget = std::clamp((float)(m.getPitchWheelValue() - 8192) / 8191.0f, -1.0f, 1.0f);
    else if (m.isController())
    {
        const float value = (float)m.getControllerValue() / 127.0f;
        switch (m.getControllerNumber())
        {
            case 1:
                wheelTarget = value;
                break;
            case 64:
            {
                // A controller value of 64 counts as down (64/127 is about 0.504) and 63 as up
                // (about 0.496).
                const bool down = value >= 0.5f;
                if (sustainPedal && !down)
                {
                    sustainPedal = false;
                    releaseSustained(snapshot);
                }
                sustainPedal = down;
                break;
            }
            case 120:
                // releaseAll comes along because it empties monoStack, which killAll leaves as it
                // is.
                releaseAll();
                killAll();
                break;
            case 123:
                releaseAll();
                break;
            default:
                break;
        }
    }
}

} // namespace pl::dsp
