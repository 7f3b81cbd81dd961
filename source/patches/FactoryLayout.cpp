#include "patches/FactoryLayout.h"

#include "patches/FactoryChoices.h"

namespace pl::factory
{
namespace
{

void route(B& b, int slot1Based, int source, int via, int destination, float amount)
{
    const int slot = slot1Based - 1;
    b.set(pid::modSlotSource(slot), (float)source);
    b.set(pid::modSlotVia(slot), (float)via);
    b.set(pid::modSlotDest(slot), (float)destination);
    b.set(pid::modSlotAmount(slot), amount);
}

bool on(const B& b, int id)
{
    return b.get(id) > 0.5f;
}

} // namespace

void applyMacroLayout(B& b, int springModel)
{
    // TONE: the filter where there is one, else osc A's warp. Turning it up
    // should brighten, so a high-pass patch closes instead of opening.
    const int f1Type = (int)b.get(pid::f1_type);
    route(b, 6, src::kMacro1, src::kNone, on(b, pid::f1_on) ? dst::kCutoff1 : dst::kAWarp,
          f1Type == ft::kHp12 || f1Type == ft::kHp24 ? -0.35f : 0.42f);

    // MORPH: moves away from where the recipe put the wave, so there is room.
    route(b, 7, src::kMacro2, src::kNone, on(b, pid::a_on) ? dst::kAMorph : dst::kBMorph,
          b.get(pid::a_morph) > 0.6f ? -0.5f : 0.5f);

    // MOTION rides LFO 2; a patch that did not use it gets a slow wander.
    if (!b.lfo2Used)
    {
        b.set(pid::l2_shape, (float)shape::kWander);
        b.set(pid::l2_rate, 0.22f);
        b.set(pid::l2_sync, 0.0f);
        b.set(pid::l2_delay, 0.0f);
        b.set(pid::l2_phase, 0.0f);
        b.set(pid::l2_mode, (float)lfomode::kFree);
        b.set(pid::l2_smooth, 0.0f);
    }
    route(b, 8, src::kLfo2, src::kMacro3, on(b, pid::a_on) ? dst::kAMorph : dst::kCutoff1, 0.35f);

    // ERUPT needs a geyser running.
    if (b.get(pid::gy_on) < 0.5f)
    {
        b.set(pid::gy_on, 1.0f);
        b.set(pid::gy_trig, (float)trig::kAuto);
        b.set(pid::gy_interval, 7.0f);
        b.set(pid::gy_burst, 1.8f);
        b.set(pid::gy_shape, 0.35f);
        b.set(pid::gy_turb, 0.6f);
    }
    route(b, 9, src::kGeyser, src::kMacro4, dst::kCutoff1, 0.55f);

    // STEAM: a silent Steam source that the macro raises.
    if (b.get(pid::st_on) < 0.5f)
    {
        b.set(pid::st_on, 1.0f);
        b.set(pid::st_level, 0.0f);
        b.set(pid::st_color, 0.55f);
        b.set(pid::st_tone, 3200.0f);
        b.set(pid::st_focus, 0.15f);
    }
    route(b, 10, src::kMacro5, src::kNone, dst::kSteamLevel, 0.55f);

    // SPRING: likewise a Spring at zero mix, in the category's model.
    if (b.get(pid::sp_on) < 0.5f)
    {
        b.set(pid::sp_on, 1.0f);
        b.set(pid::sp_mix, 0.0f);
        b.set(pid::sp_model, (float)springModel);
        b.set(pid::sp_decay, 0.55f);
        b.set(pid::sp_tone, 0.6f);
    }
    route(b, 11, src::kMacro6, src::kNone, dst::kSpringMix, b.get(pid::sp_mix) > 0.6f ? -0.5f : 0.7f);

    route(b, 12, src::kMacro7, src::kNone, dst::kAttack, 0.75f);

    // WIDTH: a single oscillator voice has no detune to spread, so it pans.
    if (b.get(pid::a_voices) < 2.0f)
        route(b, 13, src::kLfo2, src::kMacro8, dst::kPan, 0.6f);
    else
        route(b, 13, src::kMacro8, src::kNone, dst::kADetune, 0.45f);

    if (b.get(pid::dl_on) < 0.5f)
    {
        b.set(pid::dl_on, 1.0f);
        b.set(pid::dl_mix, 0.0f);
        b.set(pid::dl_sync, 1.0f);
        b.set(pid::dl_div, (float)div::kEighthD);
        b.set(pid::dl_fb, 0.35f);
    }
    route(b, 14, src::kMacro9, src::kNone, dst::kFxDelay, 0.55f);

    if (b.get(pid::rv_on) < 0.5f)
    {
        b.set(pid::rv_on, 1.0f);
        b.set(pid::rv_mix, 0.0f);
    }
    route(b, 15, src::kMacro10, src::kNone, dst::kFxReverb, 0.5f);

    // Vibrato on the mod wheel, unless the recipe gave LFO 1 a job that would
    // make a poor vibrato (another shape, a slow or fast rate, tempo sync).
    bool vibrato = true;
    if (b.lfo1Used)
    {
        const int lfoShape = (int)b.get(pid::l1_shape);
        const float rate = b.get(pid::l1_rate);
        vibrato = (lfoShape == shape::kSine || lfoShape == shape::kTriangle) && rate > 3.0f && rate < 8.0f &&
                  b.get(pid::l1_sync) < 0.5f;
    }
    else
    {
        b.set(pid::l1_shape, (float)shape::kSine);
        b.set(pid::l1_rate, 5.0f);
        b.set(pid::l1_sync, 0.0f);
        b.set(pid::l1_delay, 0.25f);
        b.set(pid::l1_phase, 0.0f);
        b.set(pid::l1_mode, (float)lfomode::kNote);
        b.set(pid::l1_smooth, 0.0f);
    }
    if (vibrato)
        route(b, 16, src::kLfo1, src::kModWheel, dst::kPitch, 0.035f);
    else
        route(b, 16, src::kNone, src::kNone, dst::kNoDest, 0.0f);
}

} // namespace pl::factory
