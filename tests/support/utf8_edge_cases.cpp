/*
 * Supplies a fixed table of UTF-8 inputs, each with the UTF-16 units and the stop offset that a
 * reader must produce. The rows fall into four groups: input read to its end, code points that are
 * read but leave no unit, sequences cut short by the end, and ill-formed sequences. A row with a
 * stop lists just the units of the text before it, so a test can check both what was kept and
 * where reading ended. The expected values are literals, not results of a decoder, so a mistake in
 * a decoder cannot hide in them.
 */
#include "support/utf8_edge_cases.h"

namespace qel::testing {

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// Utf8EdgeCase. With it a failing row is reported by its name instead of a dump of its contents.
void PrintTo(const Utf8EdgeCase& row, std::ostream* out) { *out << row.name; }

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference and may call this while other files' statics are still being set up. Many rows sit one
// step past a limit: ED A0 80 would decode to D800, a surrogate; E0 9F BF to 07FF, which fits two
// bytes; F4 90 80 80 to 110000, above the last code point. In FourByteGivesPair, F0 9F 98 80 is
// 1F600; less 10000 that leaves F600, whose upper ten bits 3D give D83D and lower ten bits 200
// give DE00.
const std::vector<Utf8EdgeCase>& Utf8EdgeCases() {
  // An empty optional, which differs from a stop at offset 0. BomAlone and TruncatedTwoByte both
  // leave no units, but the first was read to its end and the second stopped at its first byte. A
  // stop is the offset of the lead byte and not of the byte that proved wrong: 61 62 E2 82 stops
  // at 2, although the input runs out at 4.
  constexpr std::optional<size_t> kNoStop;
  // clang-format off
  static const std::vector<Utf8EdgeCase> kCases = {
      // Read whole.
      {"Empty",                   {},                                   {},                 kNoStop},
      {"AsciiFillsTheRoom",       {0x61, 0x62, 0x63},                   {0x61, 0x62, 0x63}, kNoStop},
      {"ZeroByteCounted",         {0x61, 0x00, 0x62},                   {0x61, 0x00, 0x62}, kNoStop},
      {"TwoByteBounds",           {0xC2, 0x80, 0xDF, 0xBF},             {0x0080, 0x07FF},   kNoStop},
      {"ThreeByteForms",          {0xE0, 0xA0, 0x80, 0xE2, 0x82, 0xAC}, {0x0800, 0x20AC},   kNoStop},
      {"SmallestThreeByte",       {0xE0, 0xA0, 0x80},                   {0x0800},           kNoStop},
      {"ThreeByteEuro",           {0xE2, 0x82, 0xAC},                   {0x20AC},           kNoStop},
      {"BelowSurrogates",         {0xED, 0x9F, 0xBF},                   {0xD7FF},           kNoStop},
      {"AfterSurrogates",         {0xEE, 0x80, 0x80},                   {0xE000},           kNoStop},
      {"FourByteGivesPair",       {0xF0, 0x9F, 0x98, 0x80},             {0xD83D, 0xDE00},   kNoStop},
      {"FirstSupplementary",      {0xF0, 0x90, 0x80, 0x80},             {0xD800, 0xDC00},   kNoStop},
      {"LastScalarValue",         {0xF4, 0x8F, 0xBF, 0xBF},             {0xDBFF, 0xDFFF},   kNoStop},
      {"DeleteAndHighest",        {0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF},
                                  {0x007F, 0x0080, 0x07FF, 0x0800, 0xFFFF},                 kNoStop},
      {"EndsOnTheLastByte",       {0x61, 0xE2, 0x82, 0xAC},             {0x61, 0x20AC},     kNoStop},
      // U+FEFF and U+FFFE leave no unit; their neighbours stay.
      {"BomAtStartDropped",       {0xEF, 0xBB, 0xBF, 0x41},             {0x41},             kNoStop},
      {"BomInsideTextDropped",    {0x41, 0xEF, 0xBB, 0xBF, 0x42},       {0x41, 0x42},       kNoStop},
      {"BomAlone",                {0xEF, 0xBB, 0xBF},                   {},                 kNoStop},
      {"BomTwice",                {0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF}, {},                 kNoStop},
      {"FffeDropped",             {0x41, 0xEF, 0xBF, 0xBE, 0x42},       {0x41, 0x42},       kNoStop},
      {"Fffe",                    {0xEF, 0xBF, 0xBE},                   {},                 kNoStop},
      {"FffeThenBom",             {0xEF, 0xBF, 0xBE, 0xEF, 0xBB, 0xBF}, {},                 kNoStop},
      {"FfffKept",                {0xEF, 0xBF, 0xBF},                   {0xFFFF},           kNoStop},
      {"FffdKept",                {0xEF, 0xBF, 0xBD},                   {0xFFFD},           kNoStop},
      {"FefeKept",                {0xEF, 0xBB, 0xBE},                   {0xFEFE},           kNoStop},
      // Cut short by the end.
      {"TruncatedTwoByte",        {0xC3},                               {},                 0},
      {"LoneLeadAtEndStops",      {0x61, 0xC3},                         {0x61},             1},
      {"TruncatedThreeByteLead",  {0xE2},                               {},                 0},
      {"TruncatedThreeByteStops", {0x61, 0x62, 0xE2, 0x82},             {0x61, 0x62},       2},
      {"TruncatedFourByteLead",   {0xF0},                               {},                 0},
      {"TruncatedFourByteTwo",    {0xF0, 0x9F},                         {},                 0},
      {"TruncatedFourByte",       {0xF0, 0x9F, 0x98},                   {},                 0},
      {"TruncatedFourByteStops",  {0x61, 0xF0, 0x9F, 0x98},             {0x61},             1},
      // Ill-formed.
      {"EncodedSurrogate",        {0xED, 0xA0, 0x80},                   {},                 0},
      {"EncodedSurrogateStops",   {0x61, 0xED, 0xA0, 0x80, 0x62},       {0x61},             1},
      {"LastSurrogateStops",      {0xED, 0xBF, 0xBF},                   {},                 0},
      {"AsciiAfterEd",            {0xED, 0x41, 0x80},                   {},                 0},
      {"AsciiAfterEdLeadStops",   {0x61, 0xED, 0x41, 0x80},             {0x61},             1},
      {"AsciiAfterF4LeadStops",   {0xF4, 0x41, 0x80, 0x80},             {},                 0},
      {"AsciiAfterTwoByteLead",   {0xC3, 0x41},                         {},                 0},
      {"AsciiAsThirdByteStops",   {0xE2, 0x82, 0x41},                   {},                 0},
      {"AsciiAsFourthByteStops",  {0xF0, 0x9F, 0x98, 0x41},             {},                 0},
      {"OverlongZero",            {0xC0, 0x80},                         {},                 0},
      {"OverlongZeroStops",       {0x61, 0xC0, 0x80},                   {0x61},             1},
      {"OverlongC1Stops",         {0xC1, 0xBF},                         {},                 0},
      {"OverlongThreeByteStops",  {0xE0, 0x9F, 0xBF},                   {},                 0},
      {"OverlongFourByteStops",   {0xF0, 0x8F, 0xBF, 0xBF},             {},                 0},
      {"AboveMaximum",            {0xF4, 0x90, 0x80, 0x80},             {},                 0},
      {"AboveMaximumStops",       {0x61, 0xF4, 0x90, 0x80, 0x80},       {0x61},             1},
      {"F5Lead",                  {0xF5, 0x80, 0x80, 0x80},             {},                 0},
      {"F7Lead",                  {0xF7, 0xBF, 0xBF, 0xBF},             {},                 0},
      {"FiveByteForm",            {0xF8, 0x88, 0x80, 0x80, 0x80},       {},                 0},
      {"SixByteForm",             {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, {},                 0},
      {"FeByte",                  {0xFE},                               {},                 0},
      {"FfByte",                  {0xFF},                               {},                 0},
      {"LoneContinuation",        {0x80},                               {},                 0},
      {"LoneContinuationStops",   {0x61, 0x80, 0x62},                   {0x61},             1},
      {"LastContinuationStops",   {0xBF},                               {},                 0},
      {"TwoContinuations",        {0x80, 0xBF},                         {},                 0},
      {"ContinuationAfterPair",   {0xC3, 0xA9, 0x80},                   {0xE9},             2},
      {"StopsAtTheFirstProblem",  {0xC3, 0xA9, 0x80, 0xC0, 0x80},       {0xE9},             2},
  };
  // clang-format on
  return kCases;
}

}  // namespace qel::testing
