/*
 * Builds the benchmark's inputs from fixed seeds and literals. Each UTF-8 generator hands Grow a
 * seed and a lambda that appends one piece, such as a word with its separator; Grow repeats it
 * until the size is reached, and Fit trims the end to the exact byte count. The code point
 * generators draw from Random directly and involve no UTF-8. Each draw moves the generator's state
 * on, so adding, dropping or reordering one changes the text that follows it.
 */
#include "inputs.h"

#include <iterator>
#include <utility>

#include "support/utf_model.h"

namespace qel::bench {

const char kAsciiPath[] = "/home/someone/Documents/notes/plan-1.txt";
// The two-byte letter takes the place of two ASCII ones, so 39 characters fill the same 40 bytes
// as the path above, and timings of the two differ by content, not by length.
const char kAccentedPath[] = "/home/someone/Documents/notes/se\xC3\xB1or.txt";
const char kShortCjk[] = "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\xE5\xBA\x81\xE8\x88\x8Ex";
// sizeof counts the terminating NUL: 41 means 40 bytes of text, and 17 means 5 * 3 + 1 = 16.
static_assert(sizeof(kAsciiPath) == 41);
static_assert(sizeof(kAccentedPath) == 41);
static_assert(sizeof(kShortCjk) == 17);

namespace {

// SplitMix64: the same numbers on every compiler and library, unlike std::uniform_int_distribution.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  // `n` must not be zero, as it divides. The remainder leans towards small results, but with `n`
  // tiny beside 2^64 the lean is far too slight to matter here.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  bool OneIn(uint32_t n) { return Below(n) == 0; }

 private:
  uint64_t Next() {
    // The step is odd, so the state passes through all 2^64 values before it repeats. The sums and
    // products are meant to wrap, which unsigned arithmetic guarantees.
    uint64_t z = state_ += 0x9E3779B97F4A7C15;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }

  uint64_t state_;
};

// Cuts `text` to `bytes` at a sequence boundary, then pads it with spaces to exactly `bytes`.
std::string Fit(std::string text, size_t bytes) {
  if (text.size() > bytes) {
    // text[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the
    // cut would split a sequence, so the cut moves back to the lead byte. Two three-byte
    // ideographs fitted to 4 bytes: byte 4 is a continuation, byte 3 a lead, so 3 bytes stay and
    // one space makes up the fourth.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
  }
  text.resize(bytes, ' ');
  return text;
}

// Text that `piece` adds to, from a generator of `seed`, until it holds `bytes`; then fitted.
template <typename Piece>
std::string Grow(size_t bytes, uint64_t seed, Piece piece) {
  // A fresh generator for each call makes the text depend on the seed and size alone; a longer
  // text begins like a shorter one of the same seed, up to the shorter one's fitted end.
  Random random(seed);
  std::string text;
  // The last piece may run past `bytes`. The longest, 19 ideographs and a mark in CjkText, is 60
  // bytes, so 64 spare ones avoid a reallocation. A piece has to append at least one byte, or the
  // loop below would not end.
  text.reserve(bytes + 64);
  while (text.size() < bytes) piece(random, &text);
  return Fit(std::move(text), bytes);
}

// Words of one to nine letters, each from `letter`, with spaces, commas and full stops between.
std::string Words(size_t bytes, uint64_t seed, uint32_t (*letter)(Random&)) {
  return Grow(bytes, seed, [letter](Random& random, std::string* text) {
    const uint32_t letters = 1 + random.Below(9);
    for (uint32_t i = 0; i < letters; ++i) testing::AppendUtf8(letter(random), *text);
    // The second draw happens only when the first fails, so about 8% of words end in a full stop
    // and 11/12 * 1/10, again about 8%, in a comma. Every separator ends in a space, which keeps
    // words apart.
    if (random.OneIn(12)) {
      *text += ". ";
    } else if (random.OneIn(10)) {
      *text += ", ";
    } else {
      *text += ' ';
    }
  });
}

uint32_t AsciiLetter(Random& random) { return 'a' + random.Below(26); }

// Letters of Western and Central European languages, all of two bytes in UTF-8.
constexpr uint32_t kAccentedLetters[] = {
    0xE0,  0xE1,  0xE2,  0xE4,  0xE5,  0xE6,  0xE7,  0xE8,  0xE9,  0xEA,  0xEB,  0xED,
    0xEE,  0xEF,  0xF1,  0xF3,  0xF4,  0xF6,  0xF8,  0xFA,  0xFB,  0xFC,  0xDF,  0x10D,
    0x107, 0x111, 0x119, 0x142, 0x144, 0x151, 0x159, 0x161, 0x171, 0x17C, 0x17E, 0x153,
};

uint32_t LatinLetter(Random& random) {
  // Either way a letter costs two draws, one to choose the kind and one to choose the letter.
  if (!random.OneIn(10)) return AsciiLetter(random);
  return kAccentedLetters[random.Below(static_cast<uint32_t>(std::size(kAccentedLetters)))];
}

// U+0430 to U+044F, the 32 small letters that lie in one unbroken run; the letter at U+0451 is
// outside it.
uint32_t CyrillicLetter(Random& random) { return 0x430 + random.Below(32); }

}  // namespace

// Each generator in the file has a seed of its own, so no two draw the same sequence. Changing a
// seed changes the input, and figures from before and after no longer describe the same text.
std::string AsciiText(size_t bytes) { return Words(bytes, 1, AsciiLetter); }

std::string LatinText(size_t bytes) { return Words(bytes, 2, LatinLetter); }

std::string CyrillicText(size_t bytes) { return Words(bytes, 3, CyrillicLetter); }

std::string CjkText(size_t bytes) {
  return Grow(bytes, 4, [](Random& random, std::string* text) {
    // A run of 4 to 19 ideographs with no space between them, so ASCII appears in this text only
    // as the padding Fit may add.
    const uint32_t ideographs = 4 + random.Below(16);
    for (uint32_t i = 0; i < ideographs; ++i)
      testing::AppendUtf8(0x4E00 + random.Below(0x51A6), *text);
    testing::AppendUtf8(random.OneIn(3) ? 0x3002 : 0x3001, *text);  // full stop or comma
  });
}

std::string EmojiText(size_t bytes) {
  // Faces, pictographs and the supplemental pictographs: first code point and count.
  static constexpr std::pair<uint32_t, uint32_t> kBlocks[] = {
      {0x1F600, 0x50}, {0x1F300, 0x300}, {0x1F900, 0x100}};
  return Grow(bytes, 5, [](Random& random, std::string* text) {
    // Seven pieces in ten are one emoji and a space, 5 bytes; the others are a word of 2 to 6
    // letters and a space, also 5 bytes on average. Emoji thus make up about 0.7 * 4 / 5 = 56% of
    // the bytes.
    if (random.Below(10) < 7) {
      // The block is drawn first and evenly, whatever its size, so one of the 80 faces comes up
      // more often than one of the 768 pictographs. The 3 has to match the number of entries in
      // kBlocks.
      const auto& [first, count] = kBlocks[random.Below(3)];
      testing::AppendUtf8(first + random.Below(count), *text);
    } else {
      const uint32_t letters = 2 + random.Below(5);
      for (uint32_t i = 0; i < letters; ++i) testing::AppendUtf8(AsciiLetter(random), *text);
    }
    *text += ' ';
  });
}

std::string DevanagariText(size_t bytes) {
  return Grow(bytes, 8, [](Random& random, std::string* text) {
    // Syllables: a consonant, then perhaps a vowel sign, a conjunct with the virama or a nasal.
    const uint32_t syllables = 1 + random.Below(3);
    // The marks below are drawn independently, so a syllable may have all of them: consonant,
    // virama, consonant, vowel sign and nasal, five code points or 15 bytes. They are appended in
    // the order in which Devanagari is encoded, each mark after the letter it belongs to.
    for (uint32_t i = 0; i < syllables; ++i) {
      if (random.OneIn(12)) {
        testing::AppendUtf8(0x0905 + random.Below(10), *text);  // an independent vowel
        // An independent vowel is a whole syllable; the signs below attach to a consonant.
        continue;
      }
      // U+0915 to U+0939, the consonants.
      testing::AppendUtf8(0x0915 + random.Below(37), *text);
      if (random.OneIn(8)) {
        testing::AppendUtf8(0x094D, *text);
        testing::AppendUtf8(0x0915 + random.Below(37), *text);
      }
      // U+093E to U+094C, two syllables in five. The range stops just short of the virama at
      // U+094D, which would otherwise appear with no consonant to join.
      if (random.Below(20) < 8) testing::AppendUtf8(0x093E + random.Below(15), *text);
      if (random.OneIn(8)) testing::AppendUtf8(0x0902, *text);
    }
    // One word in 14 ends in punctuation, two times in three a full stop, so a word brings 1 +
    // 1/14 ASCII characters on average.
    if (random.OneIn(14)) {
      *text += random.OneIn(3) ? ", " : ". ";
    } else {
      *text += ' ';
    }
  });
}

std::string JapaneseText(size_t bytes) {
  static constexpr const char* kAscii[] = {"API",  "2024", "<b>", "</b>", "OK",  "URL",
                                           "v1.2", "<br>", "100", "PDF",  "Web", "ID"};
  return Grow(bytes, 9, [](Random& random, std::string* text) {
    const uint32_t run = 3 + random.Below(14);
    for (uint32_t i = 0; i < run; ++i) {
      // Each character picks its script anew: half hiragana, a fifth katakana, three tenths kanji.
      // All three ranges lie between U+0800 and U+FFFF and so take three bytes, which keeps the
      // script changes from altering the sequence length.
      const uint32_t kind = random.Below(10);
      if (kind < 5) {
        testing::AppendUtf8(0x3041 + random.Below(0x56), *text);  // hiragana
      } else if (kind < 7) {
        testing::AppendUtf8(0x30A1 + random.Below(0x5A), *text);  // katakana
      } else {
        testing::AppendUtf8(0x4E00 + random.Below(0x5200), *text);  // kanji
      }
    }
    testing::AppendUtf8(random.OneIn(3) ? 0x3002 : 0x3001, *text);  // full stop or comma
    // This sets the ASCII share. A word averages 38 / 12 = 3.2 characters and the two optional
    // spaces add 1, so 0.7 * 4.2 = 2.9 ASCII characters go with 9.5 + 1 = 10.5 wide ones, about
    // 22%.
    if (random.Below(10) < 7) {
      const char* word = kAscii[random.Below(static_cast<uint32_t>(std::size(kAscii)))];
      // The spaces before and after are separate draws, so a word may also touch its neighbours
      // directly, with the change from three-byte to one-byte sequences falling right at the word.
      if (random.OneIn(2)) *text += ' ';
      *text += word;
      if (random.OneIn(2)) *text += ' ';
    }
  });
}

std::vector<std::string> RealisticPaths() {
  // A \x escape takes in every hex digit that follows it, so a literal has to be closed and
  // reopened where the next letter is one of a to f, as between \x9C and "bersicht".
  static constexpr const char* kPaths[] = {
      "C:\\Users\\Public\\Documents\\report.docx",
      "/home/someone/.config/xojo/settings.json",
      "C:\\Program Files\\Xojo\\Xojo 2023r4\\Plugins\\Qel.xojo_plugin",
      "/usr/share/applications/org.gnome.TextEditor.desktop",
      "D:\\Projects\\Inventory\\Builds\\Windows\\Inventory Libs\\Qel.dll",
      "C:\\Users\\M\xC3\xBCller\\Documents\\Rechnungen\\2024\\Rechnung-0042.pdf",
      "/home/someone/Bilder/Urlaub 2023/Strand am Morgen (1).jpg",
      "C:\\Users\\someone\\AppData\\Local\\Temp\\xojo_build_3F2A\\Resources\\strings.txt",
      "/var/lib/flatpak/app/com.example.Editor/x86_64/stable/active/files/share/icons/hicolor/"
      "256x256/apps/com.example.Editor.png",
      "\\\\fileserver\\shared\\Accounting\\Quarterly Reports\\2024\\Q3\\\xC3\x9C"
      "bersicht der Ausgaben \xE2\x80\x93 endg\xC3\xBCltig.xlsx",
      "/home/someone/\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B/"
      "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82\xD1\x8B/"
      "\xD0\xBA\xD0\xB2\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0\xD0\xBB\xD1\x8C\xD0\xBD\xD1\x8B\xD0\xB9 "
      "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xD0\xB7\xD0\xB0 2024 \xD0\xB3\xD0\xBE\xD0\xB4.odt",
      "C:"
      "\\Users\\\xE7\x94\xB0\xE4\xB8\xAD\\Documents\\\xE3\x83\x97\xE3\x83\xAD\xE3\x82\xB8\xE3\x82"
      "\xA7\xE3\x82\xAF\xE3\x83\x88\\\xE4\xBC\x9A\xE8\xAD\xB0\xE8\xB3\x87\xE6\x96\x99\\\xE8\xAD\xB0"
      "\xE4\xBA\x8B\xE9\x8C\xB2.txt",
      "/home/someone/Music/Beyonc\xC3\xA9/Lemonade/01 - Pray You Catch Me.flac",
      "C:\\Windows\\System32\\DriverStore\\FileRepository\\nvlt.inf_amd64_"
      "8f1c2e3b4a5d6e7f\\nvlddmkm.sys",
      "/home/someone/src/github.com/example/project/internal/transport/http/middleware/"
      "authentication_test.go",
      "/tmp/xojo-notes-1.txt",
      "C:\\Users\\someone\\OneDrive - Contoso Ltd\\Desktop\\Budget Planning FY2025 (Final Version) "
      "- Copy (2).xlsx",
      "C:\\Users\\someone\\Documents\\Xojo Projects\\Customer Relationship Management\\Version "
      "3\\Source\\Windows\\Dialogs\\Preferences\\Appearance\\Themes\\Dark "
      "Mode\\Resources\\Images\\HighDPI\\toolbar_icons_selected_state@2x.png",
      "/home/someone/.local/share/Trash/files/Sin t\xC3\xADtulo 3.txt",
      "/mnt/data/photos/2019/Caf\xC3\xA9 de Flore, Paris/IMG_2041.HEIC",
      "C:\\Users\\someone\\Downloads\\setup-x64.exe",
      "/home/someone/Documents/notes/plan-1.txt",
      "/usr/lib/x86_64-linux-gnu/libglib-2.0.so.0",
      "/home/someone/projects/web-frontend/node_modules/@babel/plugin-transform-runtime/"
      "node_modules/@babel/helper-module-imports/node_modules/@babel/types/lib/definitions/"
      "experimental/placeholders/index.d.ts.map",
      "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\desktop.ini",
      "/home/someone/Dokumenty/Zdj\xC4\x99"
      "cia/Wakacje nad morzem/Gda\xC5\x84sk \xE2\x80\x93 D\xC5\x82ugi Targ.jpg",
      "E:\\Backups\\2024-11-30\\Server\\inetpub\\wwwroot\\App_Data\\logs\\requests-2024-11-30.log",
      "/home/someone/.var/app/org.mozilla.firefox/.mozilla/firefox/x1y2z3.default-release/"
      "places.sqlite",
      "C:\\Users\\someone\\AppData\\Roaming\\Xojo\\Xojo 2024r2\\Projects\\Point of Sale\\Builds - "
      "Point of Sale.xojo_project\\Windows 64 bit\\Point of Sale\\Point of Sale "
      "Resources\\Help\\index.html",
      "/home/someone/Documents/Projekte/Kundenverwaltung f\xC3\xBCr "
      "H\xC3\xA4ndler/Quellen/Berichte/Ums\xC3\xA4tze nach Region und Quartal/\xC3\x9C"
      "bersicht_S\xC3\xBC"
      "d-Ost_2024.xlsx",
      "/home/someone/.cache/thumbnails/large/3b9f0c8e2d4a6f1e7c5b9a0d8e2f4c6a.png",
      "C:\\Users\\someone\\Documents\\\xD0\x9D\xD0\xB0\xD1\x83\xD1\x87\xD0\xBD\xD1\x8B\xD0\xB5 "
      "\xD1\x81\xD1\x82\xD0\xB0\xD1\x82\xD1\x8C\xD0\xB8\\\xD0\x9A\xD0\xB2\xD0\xB0\xD0\xBD\xD1\x82"
      "\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x8F "
      "\xD0\xBC\xD0\xB5\xD1\x85\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xBA\xD0\xB0\\\xD0\x9B\xD0\xB5\xD0\xBA"
      "\xD1\x86\xD0\xB8\xD0\xB8 \xD0\xB8 "
      "\xD1\x81\xD0\xB5\xD0\xBC\xD0\xB8\xD0\xBD\xD0\xB0\xD1\x80\xD1\x8B\\\xD0\x9A\xD0\xBE\xD0\xBD"
      "\xD1\x81\xD0\xBF\xD0\xB5\xD0\xBA\xD1\x82 \xD0\xBB\xD0\xB5\xD0\xBA\xD1\x86\xD0\xB8\xD0\xB8 "
      "12 - \xD0\xA3\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBD\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 "
      "\xD0\xA8\xD1\x80\xD1\x91\xD0\xB4\xD0\xB8\xD0\xBD\xD0\xB3\xD0\xB5\xD1\x80\xD0\xB0.docx",
      "\\\\nas01\\Archive\\Engineering\\Mechanical\\Projects\\2019-0412 Conveyor Retrofit Line "
      "3\\Drawings\\Released\\Rev C\\Assemblies\\Drive Unit\\Gearbox Mount\\Bolted Joint "
      "Calculations and Torque Specifications for Field Service Technicians (Rev C, approved).pdf",
      "/srv/www/example.org/releases/20241130-181542-a1b2c3d/public/assets/images/products/"
      "catalogue/winter-collection/thumbnails/large/wool-scarf-charcoal-grey-front-view@3x.webp",
      "C:\\Users\\someone\\Pictures\\\xE6\x9D\xB1\xE4\xBA\xAC\xE6\x97\x85\xE8\xA1\x8C "
      "2023\xE5\xB9\xB4\xE6\x98\xA5\\\xE6\xB5\x85\xE8\x8D\x89\xE5\xAF\xBA\xE3\x81\xA8\xE4\xBB\xB2"
      "\xE8\xA6\x8B\xE4\xB8\x96\xE9\x80\x9A\xE3\x82\x8A\\IMG_4512.JPG",
      "/home/someone/Videos/Screencasts/2024-05-17 Demonstration of the new reporting module for "
      "the quarterly management meeting (final cut).mkv",
      "C:\\Program Files (x86)\\Common Files\\Microsoft "
      "Shared\\ClickToRun\\Updates\\16.0.17126.20132\\Office\\Data\\v64_16.0.17126.20132.cab",
  };
  // The braces choose the vector's iterator-range constructor, since a pointer into kPaths does
  // not convert to a string. Each call gives the caller fresh copies.
  return {std::begin(kPaths), std::end(kPaths)};
}

std::vector<uint32_t> BmpCodePoints(size_t count) {
  constexpr uint32_t kSurrogates = 0x800;
  Random random(6);
  std::vector<uint32_t> values(count);
  for (uint32_t& value : values) {
    // Draws from a range with the surrogates taken out, 0x20 to 0xF7FF, and then moves the upper
    // part past the gap: 0xD7FF stays, 0xD800 becomes 0xE000 and 0xF7FF becomes 0xFFFF. Every
    // remaining value is equally likely, with no redrawing.
    value = 0x20 + random.Below(0x10000 - 0x20 - kSurrogates);
    if (value >= 0xD800) value += kSurrogates;
  }
  return values;
}

std::vector<uint32_t> SupplementaryCodePoints(size_t count) {
  Random random(7);
  std::vector<uint32_t> values(count);
  // The largest result is 0x10000 + 0xFFFFF = 0x10FFFF, the last code point there is; each value
  // needs a surrogate pair in UTF-16.
  for (uint32_t& value : values) value = 0x10000 + random.Below(0x100000);
  return values;
}

}  // namespace qel::bench
