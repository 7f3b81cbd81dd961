/*
 * Gives the factory bank a flat set of functions that share one signature, so code that builds the
 * bank can treat them alike: hand over a builder and a variant, then read the sound out of the
 * builder. Nothing is returned, so the settings written through the reference are the whole
 * result. With 128 recipes and four variants each, the bank comes to 512 sounds. The declarations
 * are grouped by category and follow the bank's order, so a recipe added or moved here has to be
 * matched there.
 */
#pragma once

// The 128 recipe functions of the factory bank, eight per category, in bank
// order. Each writes one sound through the builder; the variant (0 to 3) makes
// its four siblings.

#include "patches/FactoryBuilder.h"

namespace pl::factory
{

// Pads
void padPrismatic(B& b, int v);
void padSuperSaw(B& b, int v);
void padGlass(B& b, int v);
void padAnalogStrings(B& b, int v);
void padVowel(B& b, int v);
void padGeyser(B& b, int v);
void padDark(B& b, int v);
void padAir(B& b, int v);

// Atmospheres
void atmosVent(B& b, int v);
void atmosGeyser(B& b, int v);
void atmosMud(B& b, int v);
void atmosFire(B& b, int v);
void atmosFrozen(B& b, int v);
void atmosDark(B& b, int v);
void atmosNight(B& b, int v);
void atmosWind(B& b, int v);

// Keys
void keysEp(B& b, int v);
void keysOrgan(B& b, int v);
void keysWurli(B& b, int v);
void keysClav(B& b, int v);
void keysPiano(B& b, int v);
void keysGlass(B& b, int v);
void keysPoly(B& b, int v);
void keysFelt(B& b, int v);

// Bells & Mallets
void bellSpring(B& b, int v);
void bellGlass(B& b, int v);
void bellMarimba(B& b, int v);
void bellBowl(B& b, int v);
void bellFm(B& b, int v);
void bellCelesta(B& b, int v);
void bellPlate(B& b, int v);
void bellShimmer(B& b, int v);

// Plucks
void pluckSaw(B& b, int v);
void pluckString(B& b, int v);
void pluckSync(B& b, int v);
void pluckBell(B& b, int v);
void pluckMallet(B& b, int v);
void pluckVowel(B& b, int v);
void pluckPipe(B& b, int v);
void pluckDigital(B& b, int v);

// Bass
void bassSub(B& b, int v);
void bassAnalog(B& b, int v);
void bassReese(B& b, int v);
void bassAcid(B& b, int v);
void bassFm(B& b, int v);
void bassGrowl(B& b, int v);
void bassPluck(B& b, int v);
void bassMassive(B& b, int v);

// Leads
void leadSaw(B& b, int v);
void leadSync(B& b, int v);
void leadFlute(B& b, int v);
void leadScream(B& b, int v);
void leadVowel(B& b, int v);
void leadPrism(B& b, int v);
void leadFm(B& b, int v);
void leadSine(B& b, int v);

// Strings & Brass
void strEnsemble(B& b, int v);
void strCinematic(B& b, int v);
void strPizz(B& b, int v);
void strSolo(B& b, int v);
void brassSynth(B& b, int v);
void brassSoft(B& b, int v);
void brassFanfare(B& b, int v);
// The variant counts only as even or odd: 0 and 2 use the bowl model, 1 and 3 the string model.
void strBowed(B& b, int v);

// Arps & Sequences
void arpPluck(B& b, int v);
void arpBell(B& b, int v);
void arpBubbles(B& b, int v);
void arpDelay(B& b, int v);
void arpCascade(B& b, int v);
void arpAcid(B& b, int v);
void arpChord(B& b, int v);
void arpBirds(B& b, int v);

// Textures
void texCrackle(B& b, int v);
void texMud(B& b, int v);
void texWhistle(B& b, int v);
void texRain(B& b, int v);
void texWind(B& b, int v);
void texBoil(B& b, int v);
void texDigital(B& b, int v);
void texFog(B& b, int v);

// Drones
void droneEarth(B& b, int v);
void droneBowls(B& b, int v);
void droneDarkPool(B& b, int v);
void droneIce(B& b, int v);
void droneMantle(B& b, int v);
void droneTectonic(B& b, int v);
void droneSulfur(B& b, int v);
void droneWild(B& b, int v);

// Soundscapes & FX
void fxEruption(B& b, int v);
void fxRiser(B& b, int v);
// Counterpart of fxRiser. Both drive pitch and cutoff from the modulation envelope, but the riser
// uses its attack and this one its decay.
void fxDown(B& b, int v);
void fxLaser(B& b, int v);
void fxStorm(B& b, int v);
void fxSciFi(B& b, int v);
void fxNature(B& b, int v);
void fxTime(B& b, int v);

// Voices & Choirs
void voxAah(B& b, int v);
// Variant 2 differs by more than a step in cutoff: it alone gets a non-zero fifth reverb argument.
void voxOoh(B& b, int v);
void voxMonks(B& b, int v);
void voxBreath(B& b, int v);
void voxMorph(B& b, int v);
void voxCelestial(B& b, int v);
void voxChant(B& b, int v);
void voxStrange(B& b, int v);

// Percussion
void percKick(B& b, int v);
void percSnare(B& b, int v);
void percHat(B& b, int v);
void percTom(B& b, int v);
void percMetal(B& b, int v);
void percWood(B& b, int v);
void percHand(B& b, int v);
void percFx(B& b, int v);

// Chords & Stabs
void stabRave(B& b, int v);
void stabOrgan(B& b, int v);
void stabDub(B& b, int v);
// Only variant 3 stands apart, through an added sub oscillator; 0 to 2 write the same settings.
void stabBrass(B& b, int v);
void stabPluck(B& b, int v);
void stabGlass(B& b, int v);
// Even variants go through the crush drive and odd ones through the tape drive; nothing else
// depends on v.
void stabLofi(B& b, int v);
// The variants are four unrelated patches picked by a switch, not steps along one setting, so
// changing one leaves the others alone.
void stabFunk(B& b, int v);

// Cinematic
void cineHybrid(B& b, int v);
void cineEpic(B& b, int v);
void cineDawn(B& b, int v);
void cineTension(B& b, int v);
void cineWinter(B& b, int v);
void cineMajestic(B& b, int v);
void cineMountain(B& b, int v);
void cineHeritage(B& b, int v);

} // namespace pl::factory
