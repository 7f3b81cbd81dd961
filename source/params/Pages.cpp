/*
 * Builds the fixed list of 28 controller pages and answers how those pages divide into sections.
 * Pages address parameters by table position, so each pot entry is an index into the parameter
 * table and not a pointer or an id string. The list is built once, on the first call of pages(),
 * and the section queries then scan it linearly. Its order matters to them: the pages of one
 * section must stand next to each other, since a page's place in its section is found by
 * subtracting the index of that section's first page.
 */
#include "params/Pages.h"

#include "params/ParamIds.h"

#include <algorithm>

namespace pl
{
namespace
{

using namespace pid;

// Marks an empty pot or a page without an on/off toggle. It has to be negative, because 0 is a
// real table position, that of a_on.
constexpr int kNone = -1;

// One matrix column for eight slots: the slot's row for that column.
PageDef matrixPage(const char* title, const char* description, int kind, int firstSlot)
{
    // The empty braces set all eight pots to 0, not to the -1 defaults of PageDef, so the loop
    // below has to fill every pot. The title and description pointers are stored as they are, so
    // callers must pass strings that outlive the page list, such as literals.
    PageDef page{5, title, description, kind, firstSlot, {}, kNone};
    for (int pot = 0; pot < 8; ++pot)
    {
        // With firstSlot 8, pot 2 shows slot 10, whose amount row is m11_amt, at m1_amt + 40.
        // Slots run from 0 to 15, so firstSlot may be at most 8.
        const int slot = firstSlot + pot;
        switch (kind)
        {
            case 1:
                page.pots[pot] = modSlotAmount(slot);
                break;
            case 2:
                page.pots[pot] = modSlotSource(slot);
                break;
            case 3:
                page.pots[pot] = modSlotVia(slot);
                break;
            // Kind 4, the destinations, lands here, and so would any number other than 1 to 3.
            default:
                page.pots[pot] = modSlotDest(slot);
                break;
        }
    }
    return page;
}

// The order of this list defines the page indices. A new page belongs beside the others of its
// section, and it shifts the index of every page after it.
std::vector<PageDef> buildPages()
{
    // Each row spells out all eight pots, with kNone for the empty ones, because entries left out
    // of the braces would become 0 and put a_on on the pot. A parameter may sit on more than one
    // page: a_level is on OSC A and on SUB + MIX, and arp_on is both a pot and the switch of its
    // page.
    return {
        {0, "OSC A", "Osc A", 0, 0, {a_wave, a_morph, a_warp, a_wmode, a_semi, a_fine, a_level, a_pan}, a_on},
        {0,
         "UNISON A",
         "Osc A unison",
         0,
         0,
         {a_voices, a_detune, a_width, a_blend, a_phase, a_random, a_ktrk, kNone},
         a_on},
        {1, "OSC B", "Osc B", 0, 0, {b_wave, b_morph, b_warp, b_wmode, b_semi, b_fine, b_level, b_pan}, b_on},
        {1,
         "UNISON B",
         "Osc B unison",
         0,
         0,
         {b_voices, b_detune, b_width, b_blend, b_phase, b_random, b_ktrk, kNone},
         b_on},
        {2,
         "STEAM",
         "Steam: noise, crackle and bubbles",
         0,
         0,
         {st_color, st_tone, st_focus, st_ktrk, st_crackle, st_bubbles, st_bpitch, st_width},
         st_on},
        {2,
         "SUB + MIX",
         "Sub, ring and the mixer",
         0,
         0,
         {sub_wave, sub_oct, sub_level, ring_level, a_level, b_level, st_level, sp_mix},
         kNone},
        {3,
         "SPRING",
         "Spring resonator",
         0,
         0,
         {sp_model, sp_tune, sp_decay, sp_tone, sp_struct, sp_pos, sp_width, sp_mix},
         sp_on},
        {4,
         "FILTER 1",
         "Filter 1",
         0,
         0,
         {f1_type, f1_cutoff, f1_reso, f1_drive, f1_env, f1_ktrk, f1_vel, f1_spread},
         f1_on},
        {4,
         "FILTER 2",
         "Filter 2",
         0,
         0,
         {f2_type, f2_cutoff, f2_reso, f2_route, f2_balance, f2_ktrk, f2_env, kNone},
         f2_on},
        matrixPage("MOD 1-8", "Mod matrix: amounts 1-8", 1, 0),
        matrixPage("SOURCE 1-8", "Mod matrix: sources 1-8", 2, 0),
        matrixPage("VIA 1-8", "Mod matrix: via 1-8", 3, 0),
        matrixPage("DEST 1-8", "Mod matrix: destinations 1-8", 4, 0),
        matrixPage("MOD 9-16", "Mod matrix: amounts 9-16", 1, 8),
        matrixPage("SOURCE 9-16", "Mod matrix: sources 9-16", 2, 8),
        matrixPage("VIA 9-16", "Mod matrix: via 9-16", 3, 8),
        matrixPage("DEST 9-16", "Mod matrix: destinations 9-16", 4, 8),
        {6,
         "LFO 1",
         "LFO 1",
         0,
         0,
         {l1_shape, l1_rate, l1_sync, l1_div, l1_delay, l1_phase, l1_mode, l1_smooth},
         kNone},
        {6,
         "LFO 2",
         "LFO 2",
         0,
         0,
         {l2_shape, l2_rate, l2_sync, l2_div, l2_delay, l2_phase, l2_mode, l2_smooth},
         kNone},
        {6,
         "GEYSER",
         "Geyser: pressure builds, then it erupts",
         0,
         0,
         {gy_trig, gy_interval, gy_sync, gy_div, gy_irreg, gy_burst, gy_shape, gy_turb},
         gy_on},
        {6,
         "ENVELOPES",
         "Envelope curves and velocity",
         0,
         0,
         {amp_curve, amp_vel, fe_curve, fe_vel, me_curve, me_vel, me_loop, kNone},
         kNone},
        {7,
         "ARP",
         "Arpeggiator",
         0,
         0,
         {arp_on, arp_mode, arp_rate, arp_oct, arp_gate, arp_swing, arp_latch, arp_vel},
         arp_on},
        {7,
         "VOICE",
         "Voice",
         0,
         0,
         {v_poly, v_mode, v_glide, v_gmode, v_bend, v_drift, v_spread, v_oct},
         kNone},
        {8,
         "DRIVE",
         "Drive",
         0,
         0,
         {dr_amount, dr_type, dr_tone, dr_bias, dr_mix, kNone, kNone, kNone},
         dr_on},
        {8,
         "CHORUS",
         "Chorus, ensemble, flanger, phaser",
         0,
         0,
         {ch_type, ch_rate, ch_depth, ch_fb, ch_width, ch_mix, kNone, kNone},
         ch_on},
        {8,
         "DELAY",
         "Delay",
         0,
         0,
         {dl_time, dl_sync, dl_div, dl_fb, dl_tone, dl_mode, dl_mod, dl_mix},
         dl_on},
        {8,
         "CALDERA",
         "Caldera reverb",
         0,
         0,
         {rv_size, rv_decay, rv_damp, rv_pre, rv_shimmer, rv_mod, rv_width, rv_mix},
         rv_on},
        {8,
         "MASTER",
         "Master",
         0,
         0,
         {eq_low, eq_high, mst_width, mst_glue, mst_volume, kNone, kNone, kNone},
         kNone},
    };
}

} // namespace

// The returned reference stays valid until static objects are destroyed at exit, and the list
// behind it never changes, so indices into it can be kept.
const std::vector<PageDef>& pages()
{
    // Initialisation of a local static is thread-safe, so simultaneous first calls still build one
    // list.
    static const std::vector<PageDef> list = buildPages();
    return list;
}

// Returns the lowest index with a matching section. Section 5, the matrix, gives 9, because nine
// pages come before it.
int firstPageOfSection(int section)
{
    const auto& list = pages();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].section == section) return (int)i;
    // A section without pages also yields 0, the same answer as section 0, so the caller must pass
    // a valid section if the difference matters.
    return 0;
}

// Counts matches over the whole list, so an unknown section gives 0. Section 5 gives 8: four
// columns for each half of the 16 slots.
int pagesInSection(int section)
{
    const auto& list = pages();
    return (int)std::count_if(list.begin(), list.end(),
                              [section](const PageDef& p) { return p.section == section; });
}

// Zero-based place of a page within its own section. Page 12 is in section 5, which starts at page
// 9, so the result is 3.
int pageIndexInSection(int page)
{
    const auto& list = pages();
    // An index out of range is pulled to the nearest page before it is used as a subscript: -1
    // becomes 0 and 100 becomes 27. The upper bound relies on the list not being empty.
    page = std::clamp(page, 0, (int)list.size() - 1);
    // This is right only while the section's pages are contiguous; a page of another section in
    // between would be counted too.
    return page - firstPageOfSection(list[(size_t)page].section);
}

} // namespace pl
