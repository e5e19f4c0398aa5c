/*
 * Defines the constant rows that turn numeric codes and flag bits into printable names. A bit set
 * is used as its bare rows, while an enumeration is a pair: a constexpr rows array and, at the end
 * of the file, an enumeration_table made from it, so the rows must come first. Each array closes
 * with a null name, which is what a scan stops on. The header has to stay included here, because
 * its extern declarations give these const objects the external linkage that const at namespace
 * scope lacks by default.
 */
#include "guidedump/core/tables.h"

namespace guidedump {

// The named-value tables of the listing. Enumerations are looked up by
// equality, bit sets row by row in this order, so the row order is the order
// in which names are printed. Each enumeration's index is built here, from
// its rows, when the program is compiled.

// Header flags: only bit 0 survives reading.
const named_value guide_header_flags_table[] = {
    {0x00000001, "AutoSkip defaults to on"},
    {0xFFFFFFFF, nullptr},
};

// Program flags, a bit set; bits 0x100, 0x200 and 0x400 have no row.
const named_value program_flags_table[] = {
    {0x00000001, "Closed Captioned"},
    {0x00000002, "Stereo"},
    {0x00000004, "Repeat"},
    {0x00000008, "Second Audio Program"},
    {0x00000010, "Letterboxed"},
    {0x00000020, "Movie"},
    {0x00000040, "Parts"},
    {0x00000080, "Pay-Per-View"},
    {0x00000800, "TV-14"},
    {0x00001000, "TV-G"},
    {0x00002000, "TV-MA"},
    {0x00004000, "TV-PG"},
    {0x00008000, "TV-Y"},
    {0x00010000, "TV-Y7"},
    {0x00020000, "TV:S"},
    {0x00040000, "TV:V"},
    {0x00080000, "TV:L"},
    {0x00100000, "TV:D"},
    {0x00200000, "TV:FV"},
    {0x00400000, "Movie:AC"},
    {0x00800000, "Movie:BN"},
    {0x01000000, "Movie:GL"},
    {0x02000000, "Movie:GV"},
    {0x04000000, "Movie:AL"},
    {0x08000000, "Movie:MV"},
    {0x10000000, "Movie:N"},
    {0x20000000, "Movie:RP"},
    {0x40000000, "Movie:SC"},
    {0x80000000, "Movie:V"},
    {0xFFFFFFFF, nullptr},
};

// MPAA ratings, printed as a bit set.
const named_value mpaa_rating_table[] = {
    {0x01, "AO"}, {0x02, "G"},    {0x04, "NC17"}, {0x08, "NR"},
    {0x10, "PG"}, {0x20, "PG13"}, {0x40, "R"},    {0xFFFFFFFF, nullptr},
};

// Genre codes 1 to 176; codes 0 and 177 to 255 have no row.
constexpr named_value genre_rows[] = {
    {1, "Action"},
    {2, "AdultsOnly"},
    {3, "Adventure"},
    {4, "Animals"},
    {5, "Animated"},
    {6, "AnimatedMusical"},
    {7, "Anthology"},
    {8, "Art"},
    {9, "Auto"},
    {10, "Awards"},
    {11, "Ballet"},
    {12, "Baseball"},
    {13, "Basketball"},
    {14, "Beauty"},
    {15, "Bicycle"},
    {16, "Billiards"},
    {17, "Biography"},
    {18, "Boat"},
    {19, "Bodybuilding"},
    {20, "Bowling"},
    {21, "Boxing"},
    {22, "BusFinancial"},
    {23, "BusFinancialSpecial"},
    {24, "BusFinancialTalk"},
    {25, "Business"},
    {26, "Children"},
    {27, "ChildrenSpecial"},
    {28, "ChildrenTalk"},
    {29, "ChildrensMusic"},
    {30, "Classic"},
    {31, "Collectibles"},
    {32, "Comedy"},
    {33, "ComedyDrama"},
    {34, "Computers"},
    {35, "Cooking"},
    {36, "Crime"},
    {37, "CrimeDrama"},
    {38, "Curling"},
    {39, "Dance"},
    {40, "Diving"},
    {41, "Docudrama"},
    {42, "Documentary"},
    {43, "Drama"},
    {44, "Educational"},
    {45, "Electronics"},
    {46, "Event"},
    {47, "Exercise"},
    {48, "Family"},
    {49, "Fantasy"},
    {50, "Fashion"},
    {51, "Fiction"},
    {52, "Fishing"},
    {53, "Football"},
    {54, "French"},
    {55, "Fundraiser"},
    {56, "Game"},
    {57, "Golf"},
    {58, "Gymnastics"},
    {59, "Health"},
    {60, "Historical"},
    {61, "HistoricalDrama"},
    {62, "Hockey"},
    {63, "Holiday"},
    {64, "HolidayChildren"},
    {65, "HolidayChildrensSpecial"},
    {66, "HolidayMusic"},
    {67, "HolidayMusicSpecial"},
    {68, "HolidaySpecial"},
    {69, "Horror"},
    {70, "Horse"},
    {71, "HouseGarden"},
    {72, "Housewares"},
    {73, "HowTo"},
    {74, "International"},
    {75, "Interview"},
    {76, "Jewelry"},
    {77, "Lacrosse"},
    {78, "Magazine"},
    {79, "MartialArts"},
    {80, "Medical"},
    {81, "Miniseries"},
    {82, "Motor"},
    {83, "Motorcycle"},
    {84, "Music"},
    {85, "MusicSpecial"},
    {86, "MusicTalk"},
    {87, "Musical"},
    {88, "MusicalComedy"},
    {89, "MusicalRomance"},
    {90, "Mystery"},
    {91, "Nature"},
    {92, "News"},
    {93, "NonEvent"},
    {94, "Olympics"},
    {95, "Opera"},
    {96, "Outdoors"},
    {97, "ParentalAdvisory"},
    {98, "Play"},
    {99, "PublicAffairs"},
    {100, "Racing"},
    {101, "Racquet"},
    {102, "Reality"},
    {103, "Religious"},
    {104, "Rodeo"},
    {105, "Romance"},
    {106, "RomanceComedy"},
    {107, "Rugby"},
    {108, "Running"},
    {109, "Satire"},
    {110, "Science"},
    {111, "ScienceFiction"},
    {112, "SelfHelp"},
    {113, "Shopping"},
    {114, "Situation"},
    {115, "Skating"},
    {116, "Skiing"},
    {117, "SledDogs"},
    {118, "Snow"},
    {119, "Soap"},
    {120, "SoapOpera"},
    {121, "SoapSpecial"},
    {122, "SoapTalk"},
    {123, "Soccer"},
    {124, "Softball"},
    {125, "Spanish"},
    {126, "Special"},
    {127, "Sports"},
    {128, "SportsEvent"},
    {129, "SportsTalk"},
    {130, "SportsNonEvent"},
    {131, "Suspense"},
    {132, "SuspenseComedy"},
    {133, "Swimming"},
    {134, "Talk"},
    {135, "Tennis"},
    {136, "Thriller"},
    {137, "TrackField"},
    {138, "Travel"},
    {139, "Variety"},
    {140, "Volleyball"},
    {141, "War"},
    {142, "Water"},
    {143, "Weather"},
    {144, "Western"},
    {145, "WesternComedy"},
    {146, "Wrestling"},
    {147, "FrenchBiographie"},
    {148, "FrenchComedie"},
    {149, "FrenchComedieDramatique"},
    {150, "FrenchComedieMusicale"},
    {151, "FrenchComedieSentimentale"},
    {152, "FrenchComedieWestern"},
    {153, "FrenchDessinsAnimes"},
    {154, "FrenchDocudrame"},
    {155, "FrenchDocumentaire"},
    {156, "FrenchDrame"},
    {157, "FrenchDrameDAction"},
    {158, "FrenchDrameDAventure"},
    {159, "FrenchDrameDHorreur"},
    {160, "FrenchDrameDeGuerre"},
    {161, "FrenchDramePolicier"},
    {162, "FrenchDrameHistorique"},
    {163, "FrenchDrameSentimental"},
    {164, "FrenchEnfants"},
    {165, "FrenchFantaisie"},
    {166, "FrenchMiniSerie"},
    {167, "FrenchMusicale"},
    {168, "FrenchMusicaleAnimee"},
    {169, "FrenchMusicaleSentimentale"},
    {170, "FrenchMystere"},
    {171, "FrenchPieceFilmee"},
    {172, "FrenchPourAdults"},
    {173, "FrenchScienceFiction"},
    {174, "FrenchSuspense"},
    {175, "FrenchSuspenseComedie"},
    {176, "FrenchWestern"},
    {0xFFFFFFFF, nullptr},
};

// Value 0 is a real name here, so a zero field prints as "Raw RF" and cannot stand for "not set".
// The rows are constexpr, not just const like the bit sets, because input_source_table below is a
// constant expression that reads them; a row whose value was known only at run time would stop the
// build. A new source goes before the end row, since whatever follows the null name is out of
// reach of a scan, and the row count in tables_test.cc has to grow with it.
constexpr named_value input_source_rows[] = {
    {0, "Raw RF"}, {1, "Line 1 Direct"}, {2, "Line 2 Direct"}, {3, "Tuner"}, {0xFFFFFFFF, nullptr},
};

// Recording quality of shows and guide channels.
constexpr named_value quality_rows[] = {
    {0, "High"},
    {1, "Medium"},
    {2, "Standard"},
    {0xFFFFFFFF, nullptr},
};

// Show flags, a bit set; 0x08 has no row.
const named_value show_flags_table[] = {
    {0x01, "Manual record"},
    {0x02, "AutoSkip on"},
    {0x04, "AutoSkip explicitely set"},
    {0x10, "Manual record of Pay-Per-View"},
    {0xFFFFFFFF, nullptr},
};

// Values 0 to 10 without a gap, so a row's position equals its value, and tables_test.cc relies on
// that when it looks for "Internet File Not Found" at position 10. Index and MPEG downloads each
// have their own run of restart, downloading and complete: 4 to 6 and 7 to 9. These are single
// states, not bits: 5 is "Internet Index Downloading" and not a mix of 1 and 4.
constexpr named_value ivs_status_rows[] = {
    {0, "Local"},
    {1, "LAN"},
    {2, "Internet Downloadable"},
    {3, "Internet Download Failed"},
    {4, "Internet Index Download Restart"},
    {5, "Internet Index Downloading"},
    {6, "Internet Index Download Complete"},
    {7, "Internet MPEG Download Restart"},
    {8, "Internet MPEG Downloading"},
    {9, "Internet MPEG Download Complete"},
    {10, "Internet File Not Found"},
    {0xFFFFFFFF, nullptr},
};

// Service tiers; 0 has no row.
constexpr named_value service_tier_rows[] = {
    {1, "Basic"},        {2, "Extended Basic"}, {3, "Premium"},
    {4, "Pay-Per-View"}, {5, "Music"},          {0xFFFFFFFF, nullptr},
};

// Headend devices: 0 to 26, then 64 to 90 with the same names.
constexpr named_value device_rows[] = {
    {0, "Standard"},
    {1, "A Lineup"},
    {2, "B Lineup"},
    {3, "C"},
    {4, "Rebuild Lineup"},
    {5, "E"},
    {6, "F"},
    {7, "Non-Addressable Converter"},
    {8, "Hamlin"},
    {9, "Jerrold Impulse"},
    {10, "Jerrold"},
    {11, "K"},
    {12, "Digital Rebuild"},
    {13, "Multiple Converters"},
    {14, "Pioneer"},
    {15, "Oak"},
    {16, "Premium"},
    {17, "Q"},
    {18, "Cable-ready-TV"},
    {19, "Converter Switch"},
    {20, "Tocom"},
    {21, "A Lineup Cable-ready-TV"},
    {22, "B Lineup Cable-ready-TV"},
    {23, "Scientific-Atlanta"},
    {24, "Digital"},
    {25, "Y"},
    {26, "Zenith"},
    {64, "Standard"},
    {65, "A Lineup"},
    {66, "B Lineup"},
    {67, "C"},
    {68, "Rebuild Lineup"},
    {69, "E"},
    {70, "F"},
    {71, "Non-Addressable Converter"},
    {72, "Hamlin"},
    {73, "Jerrold Impulse"},
    {74, "Jerrold"},
    {75, "K"},
    {76, "Digital Rebuild"},
    {77, "Multiple Converters"},
    {78, "Pioneer"},
    {79, "Oak"},
    {80, "Premium"},
    {81, "Q"},
    {82, "Cable-ready-TV"},
    {83, "Converter Switch"},
    {84, "Tocom"},
    {85, "A Lineup Cable-ready-TV"},
    {86, "B Lineup Cable-ready-TV"},
    {87, "Scientific-Atlanta"},
    {88, "Digital"},
    {89, "Y"},
    {90, "Zenith"},
    {0xFFFFFFFF, nullptr},
};

// Kinds of guide channel; 0 has no row.
constexpr named_value guide_channel_type_rows[] = {
    {1, "Recurring"}, {2, "Theme"}, {3, "Single"}, {4, "Zone"}, {0xFFFFFFFF, nullptr},
};

// A bit set with Sunday in the lowest bit; 0x80 has no row. Names come out in row order whatever
// the value: 0x41 gives Sun and then Sat, and 0x3E, which is 0x02 + 0x04 + 0x08 + 0x10 + 0x20,
// gives Mon to Fri. Moving a row would change the printed order without changing any bit's
// meaning.
const named_value days_of_week_table[] = {
    {0x01, "Sun"}, {0x02, "Mon"}, {0x04, "Tue"}, {0x08, "Wed"},
    {0x10, "Thu"}, {0x20, "Fri"}, {0x40, "Sat"}, {0xFFFFFFFF, nullptr},
};

// A bit set: 0x05 is 0x01 + 0x04 and names "Raw Mode" and "Exported". The end row's value has all
// bits set and so overlaps any nonzero value, which is why a scan must test for the null name
// before it tests the bits. Bits from 0x08 up have no row.
const named_value guide_channel_flags_table[] = {
    {0x01, "Raw Mode"},
    {0x02, "IVS"},
    {0x04, "Exported"},
    {0xFFFFFFFF, nullptr},
};

// Search kinds of a theme rule.
const named_value theme_flags_table[] = {
    {0x01, "Actor search"}, {0x02, "Director search"},    {0x04, "Title search"},
    {0x08, "Title match"},  {0x10, "Description search"}, {0x20, "Random"},
    {0xFFFFFFFF, nullptr},
};

// The XMLTV form's ratings, in the order it writes them. The TV parental
// guideline bits of the program flags, by their V-chip names:
const named_value xmltv_vchip_rating_table[] = {
    {0x8000, "TV-Y"}, {0x10000, "TV-Y7"}, {0x1000, "TV-G"},      {0x4000, "TV-PG"},
    {0x800, "TV-14"}, {0x2000, "TV-MA"},  {0xFFFFFFFF, nullptr},
};

// The MPAA rating bits as the film industry spells them.
const named_value xmltv_mpaa_rating_table[] = {
    {0x02, "G"},     {0x10, "PG"}, {0x20, "PG-13"}, {0x40, "R"},
    {0x04, "NC-17"}, {0x01, "AO"}, {0x08, "NR"},    {0xFFFFFFFF, nullptr},
};

// Codes start at 1, so a code sits one row below its own number: code 92, "News", is
// genre_rows[91]. Being constexpr, this table and those below are ready before any code runs, so
// the initializers of other files can use them without depending on link order.
constexpr enumeration_table genre_table{genre_rows};
// Names exist for 0 to 3; a value of 4 or more matches no row.
constexpr enumeration_table input_source_table{input_source_rows};
// The lowest number is the best quality, so a zero field reads as "High" and not as missing.
// Values from 3 up have no row.
constexpr enumeration_table quality_table{quality_rows};
// Value 0 is "Local", so a zero field has a name here as well.
constexpr enumeration_table ivs_status_table{ivs_status_rows};
// Looked up by equality and not by bits: 3 is "Premium", whereas a bit test would also match the
// rows for 1 and 2. Values start at 1, so a value is one more than its row position.
constexpr enumeration_table service_tier_table{service_tier_rows};
// The values jump from 26 to 64, so from there on a value is not its row position. Device 87 is in
// row 27 + (87 - 64) = 50, "Scientific-Atlanta", the same name as device 23. Values 27 to 63 match
// no row.
constexpr enumeration_table device_table{device_rows};
// An enumeration although its values 1, 2 and 4 look like bits: 3 is "Single", not "Recurring"
// together with "Theme". It must not be treated like guide_channel_flags_table, which really is a
// bit set.
constexpr enumeration_table guide_channel_type_table{guide_channel_type_rows};

}  // namespace guidedump
