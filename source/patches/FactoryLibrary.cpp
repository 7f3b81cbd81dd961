#include "patches/FactoryLibrary.h"

#include "patches/FactoryChoices.h"
#include "patches/recipes/Recipes.h"

namespace pl::factory
{

// clang-format off
const std::array<CategoryRecord, kNumFactoryCategories> kLibrary{{
    // Pads
    {0, model::kBowl,
     {padPrismatic, padSuperSaw, padGlass, padAnalogStrings, padVowel, padGeyser, padDark, padAir},
     {
      "Grand Prismatic", "Morning Glory", "Sapphire Pool", "Emerald Pool",
      "Firehole Dawn", "Lamar Haze", "Hayden Mist", "Opal Terrace",
      "Silex Spring", "Biscuit Basin", "Lone Star", "West Thumb",
      "Lake Shore", "Lodgepole Hush", "Aspen Gold", "Sinter Bloom",
      "Thermal Drift", "Turquoise Pool", "Chromatic Pool", "Beauty Pool",
      "Crested Pool", "Sunset Lake", "Rainbow Pool", "Heart Lake",
      "Shoshone Calm", "Mirror Plateau", "Swan Lake Flat", "Pelican Valley",
      "Fairy Falls", "Mystic Falls", "Soda Butte", "Isa Lake"
     }},
    // Atmospheres
    {1, model::kPlate,
     {atmosVent, atmosGeyser, atmosMud, atmosFire, atmosFrozen, atmosDark, atmosNight, atmosWind},
     {
      "Steam Vent", "Fumarole Field", "Norris Breath", "Porcelain Basin",
      "Back Basin", "Roaring Mountain", "Black Growler", "Hurricane Vent",
      "Sulfur Caldron", "Mud Volcano", "Dragon's Mouth", "Sizzling Basin",
      "Churning Caldron", "Crackling Lake", "Artist Paintpots", "Fountain Paint",
      "Ghost Trees", "Hoarfrost", "Blue Hour Basin", "Snow on Sinter",
      "Thermophile", "Ash Fall", "Smoke Column", "Ember Wind",
      "Upper Basin Fog", "Firehole Steam", "Midway Vapor", "Steamboat Night",
      "Echinus Fog", "Cistern Mist", "Whirligig", "Ledge Haze"
     }},
    // Keys
    {2, model::kBar,
     {keysEp, keysOrgan, keysWurli, keysClav, keysPiano, keysGlass, keysPoly, keysFelt},
     {
      "Old Faithful Inn", "Lake Hotel Keys", "Roosevelt Lodge", "Canyon Lodge",
      "Travertine Organ", "Norris Organ", "Firehole Organ", "Wraith Organ",
      "Gardiner Wurly", "Sheepeater EP", "Bunsen Rhodes", "Dunraven EP",
      "Cooke City Clav", "Silver Gate", "Tower Junction", "Frying Pan",
      "Obsidian Piano", "Rhyolite Keys", "Mammoth Keys", "Golden Gate",
      "Electric Peak", "Washburn Tines", "Calcite Keys", "Undine",
      "Lamar Ranch", "Buffalo Ranch", "Grant Village", "Madison Junction",
      "Gibbon Keys", "Kepler Keys", "Craig Pass", "Chittenden"
     }},
    // Bells & Mallets
    {3, model::kGlass,
     {bellSpring, bellGlass, bellMarimba, bellBowl, bellFm, bellCelesta, bellPlate, bellShimmer},
     {
      "Beehive Chime", "Liberty Cap", "Minerva Bells", "Cascade Bells",
      "Crystal Spring", "Glass Terrace", "Obsidian Glass", "Glass Harmonica",
      "Lodgepole Marimba", "Cedar Bars", "Pearl Geyser", "Cliff Bells",
      "Singing Bowl", "Kettle Bowl", "Gong Spring", "Bronze Basin",
      "Canary Spring", "Palette Bells", "Jewel Geyser", "Bead Geyser",
      "Sapphire Bell", "Tiny Geyser", "Twig Bells", "Snowflake Spring",
      "Ice Lake", "Frost Mallet", "Vixen Chime", "Spasmodic Bells",
      "Starfield", "Moonbow", "Aurum Bells", "Celestine Pool"
     }},
    // Plucks
    {4, model::kString,
     {pluckSaw, pluckString, pluckSync, pluckBell, pluckMallet, pluckVowel, pluckPipe, pluckDigital},
     {
      "Spouter Pluck", "Sawmill Pluck", "Grotto Pluck", "Riverside Pick",
      "Daisy Pluck", "Dragon Harp", "Bison Banjo", "Lion Pluck",
      "Jet Pluck", "Fan Pluck", "Mortar Pluck", "Plume Pluck",
      "Oblong Pluck", "Splendid Pick", "Artemisia", "Penta Pluck",
      "Atomizer", "Sprinkler", "Pump Pluck", "Rocket Pick",
      "Bijou", "Catfish Pluck", "Turban Pluck", "Grand Pluck",
      "Vent Pick", "Little Squirt", "Pocket Basin", "Ojo Caliente",
      "Tardy Pluck", "Witches Pick", "Model Pluck", "Spasmodic"
     }},
    // Bass
    {5, model::kString,
     {bassSub, bassAnalog, bassReese, bassAcid, bassFm, bassGrowl, bassPluck, bassMassive},
     {
      "Mammoth Sub", "Thermal Sub", "Pumicelight Sub", "Deep Lake",
      "Bison Herd", "Grizzly Low", "Caldera Bass", "Magma Line",
      "Obsidian Reese", "Fault Line", "Tectonic", "Wolf Pack Bass",
      "Acid Spring", "Sulfur Acid", "Hotspot", "Lava Tube",
      "Basalt Floor", "Bedrock", "Hayden Bass", "Gallatin Bass",
      "Growler Bass", "Mud Pot Bass", "Rumble Vent", "Stampede",
      "Elk Bugle Bass", "Moose Wallow", "Madison Bass", "Black Sand",
      "Bull Bison", "Canyon Floor", "Absaroka Low", "Super Caldera"
     }},
    // Leads
    {6, model::kPipe,
     {leadSaw, leadSync, leadFlute, leadScream, leadVowel, leadPrism, leadFm, leadSine},
     {
      "Old Faithful Lead", "Eagle Cry", "Gray Wolf", "Ridge Runner",
      "Sync Spring", "Lightning Strike", "Peregrine", "Hawk Ridge",
      "Marmot Whistle", "Pika Lead", "Coyote Call", "Raven Lead",
      "Wildfire", "Fire Lookout", "Ember Lead", "Thunderhead",
      "Sulfur Lead", "Giantess Lead", "Castle Lead", "Excelsior",
      "Prism Lead", "Aurora Lead", "Comet Trail", "Sky Rim",
      "Imperial Lead", "Solitary Lead", "Steamboat Lead", "Washburn Lead",
      "Osprey Dive", "Thermal Lead", "Bighorn Lead", "Lynx Lead"
     }},
    // Strings & Brass
    {7, model::kString,
     {strEnsemble, strCinematic, strPizz, strSolo, brassSynth, brassSoft, brassFanfare, strBowed},
     {
      "Lamar Strings", "Hayden Strings", "Valley Ensemble", "Solina Spring",
      "Canyon Strings", "Lower Falls", "Upper Falls", "Glacier Strings",
      "Tower Fall", "Gibbon Falls", "Union Falls", "Cave Falls",
      "Madison Cellos", "Gardner Violas", "Firehole Quartet", "Bechler Strings",
      "Elk Horn Brass", "Caldera Brass", "Ranger Brass", "Summit Brass",
      "Bugle Brass", "Lake Brass", "Arch Brass", "Stagecoach Brass",
      "Fanfare Peak", "Analog Orchestra", "Snowmelt Strings", "Prism Strings",
      "Lewis Falls", "Kepler Cascade", "Slough Creek", "Pebble Creek"
     }},
    // Arps & Sequences
    {8, model::kBell,
     {arpPluck, arpBell, arpBubbles, arpDelay, arpCascade, arpAcid, arpChord, arpBirds},
     {
      "Geyser Clock", "Eruption Count", "Fountain Arp", "Clepsydra",
      "Morning Arp", "Pulse Pool", "Bead Arp", "Jewel Arp",
      "Bubble Sequence", "Steam Pulse", "Sprinkler Arp", "Firefly",
      "Echo Basin", "Ripple Run", "Riffle", "Rapids",
      "Cascade Run", "Crystal Ladder", "Thermal Ladder", "Kaleidoscope",
      "Faithful Timer", "Trout Run", "Cutthroat Arp", "Beaver Dam",
      "Pinecone Arp", "Starling", "Otter Slide", "Prism Arp",
      "Hummingbird", "Wren Arp", "Chickadee", "Ripple Arp"
     }},
    // Textures
    {9, model::kPlate,
     {texCrackle, texMud, texWhistle, texRain, texWind, texBoil, texDigital, texFog},
     {
      "Crackling Embers", "Embers Glow", "Hot Pebbles", "Ice Crackle",
      "Bubbling Mud", "Gurgle", "Popcorn Spring", "Mudpot Chorus",
      "Steam Whistle", "Chimney Hiss", "Kettle Song", "Fizz Pool",
      "Rain on Sinter", "Sulfur Rain", "Basin Rain", "Frost Fizz",
      "Wind Sage", "Dust Devil", "Sand Whisper", "Pine Needles",
      "Boiling River", "Rumbling Pot", "Sizzle", "Sputter",
      "Static Basin", "Thermal Noise", "Geyserite", "Gravel Spring",
      "Hiss Field", "Vapor Trails", "Fog Machine", "Snow Crunch"
     }},
    // Drones
    {10, model::kBowl,
     {droneEarth, droneBowls, droneDarkPool, droneIce, droneMantle, droneTectonic, droneSulfur, droneWild},
     {
      "Caldera Hum", "Magma Chamber", "Deep Hotspot", "Earth Drone",
      "Bowl of Fire", "Hot Spring Om", "Singing Caldera", "Resonant Earth",
      "Black Pool", "Abyss Pool", "Lake Floor", "Night Basin",
      "Ancient Ice", "Glacial Drone", "Starless", "Low Orbit",
      "Mantle Plume", "Rhyolite Drone", "Obsidian Hum", "Granite Hum",
      "Tectonic Drift", "Monolith", "Deep Time", "Ash Plateau",
      "Sulfur Drone", "Thermal Hum", "Primordial", "Ley Line",
      "Dark Pine", "Elk Valley Drone", "Wolf Howl Drone", "Hollow Earth"
     }},
    // Soundscapes & FX
    {11, model::kPlate,
     {fxEruption, fxRiser, fxDown, fxLaser, fxStorm, fxSciFi, fxNature, fxTime},
     {
      "Eruption", "Old Faithful Blow", "Steam Rocket", "Hydrothermal Blast",
      "Geyser Rise", "Pressure Build", "Superheated", "Riser Spring",
      "Down Sweep", "Rockfall", "Earthquake", "Blackout",
      "Laser Lake", "Warp Vent", "Sonar Lake", "Morse Spring",
      "Thunder Basin", "Lightning Field", "Static Storm", "Wildfire Roar",
      "Alien Pool", "Satellite Pass", "Radio Ranger", "Glitch Basin",
      "Splash Down", "Lahar", "Wind Tunnel", "Falling Ice",
      "Reverse Geyser", "Time Lapse", "Ash Cloud", "Vent Opening"
     }},
    // Voices & Choirs
    {12, model::kHarmonic,
     {voxAah, voxOoh, voxMonks, voxBreath, voxMorph, voxCelestial, voxChant, voxStrange},
     {
      "Sulfur Choir", "Aah Pool", "Canyon Choir", "Basin Voices",
      "Ooh Caldera", "Ghost Choir", "Ice Choir", "Dream Choir",
      "Monks of Mammoth", "Deep Monks", "Elk Chant", "Lodge Hymn",
      "Whisper Pool", "Breath Vent", "Wind Voices", "Steam Voices",
      "Vowel Spring", "Talking Mud", "Vocal Geyser", "Formant Lead",
      "Heavenly Basin", "Celestial Pool", "Prism Choir", "Choir of Pines",
      "Morning Chant", "Evening Vesper", "Yodel Ridge", "Siren Lake",
      "Wolf Choir", "Mermaid Pool", "Hummingbird Voice", "Vox Spring"
     }},
    // Percussion
    {13, model::kPlate,
     {percKick, percSnare, percHat, percTom, percMetal, percWood, percHand, percFx},
     {
      "Geyser Kick", "Bison Kick", "Boulder Kick", "Impact Boom",
      "Vent Snare", "Steam Snare", "Crackle Snare", "Sinter Clap",
      "Pinecone Hat", "Hiss Hat", "Open Vent Hat", "Shaker Sand",
      "Mud Tom", "Log Tom", "Canyon Tom", "Kettle Drum",
      "Metal Plate", "Anvil Spring", "Cowbell Butte", "Gong Hit",
      "Woodblock", "Claves Ridge", "Rim Shot Rock", "Bongo Basin",
      "Conga Creek", "Tabla Spring", "Rain Stick", "Drip Perc",
      "Glass Hit", "Bubble Perc", "Thunder Hit", "Zap Perc"
     }},
    // Chords & Stabs
    {14, model::kBell,
     {stabRave, stabOrgan, stabDub, stabBrass, stabPluck, stabGlass, stabLofi, stabFunk},
     {
      "Rave Geyser", "Trance Stab", "Euro Stab", "Hoover Spring",
      "House Organ", "Garage Organ", "Gospel Organ", "Soul Keys",
      "Dub Chord", "Dub Techno Pool", "Chord Memory", "Detroit Stab",
      "Brass Stab", "Orchestra Hit", "Stab of Fire", "Power Chord",
      "Basin Stab", "Steam Stab", "Pluck Stab", "Sinter Stab",
      "Chime Stab", "Glass Stab", "Prism Stab", "Jungle Stab",
      "Lo-Fi Chord", "Tape Chord", "Vinyl Pool", "Chillwave",
      "Funk Clav", "Disco Strings", "Neo Soul", "Synthwave"
     }},
    // Cinematic
    {15, model::kBowl,
     {cineHybrid, cineEpic, cineDawn, cineTension, cineWinter, cineMajestic, cineMountain, cineHeritage},
     {
      "Pumicelight", "Supervolcano", "The Caldera", "Wonderland",
      "Wild Frontier", "Ancient Land", "Sentinel", "Herd Migration",
      "First Light", "Last Light", "Horizon", "Epilogue",
      "Wolves Return", "Fire Season", "After the Fire", "Requiem for Ice",
      "Winter Range", "Thaw", "Parting Steam", "Timeless",
      "Grand Canyon", "Artist Point", "Inspiration Point", "Lookout Point",
      "Mount Washburn", "Specimen Ridge", "Fossil Forest", "Firehole River",
      "Hayden Survey", "Moran's Canvas", "1872", "Land of Fire"
     }}
}};
// clang-format on

} // namespace pl::factory
