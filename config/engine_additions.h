// What this program adds to the stock librime: two levers operations and the compiler of
// the imported words' table. They work on the engine's own C++ classes, in the engine set
// up in this process.
//
// The imports workspace is the folder "imports" of the user data directory. For each
// imported word list it holds the cell "<cell>.cell.txt" (UTF-8 lines "word<Tab>pinyin
// syllables<Tab>weight", the weight left empty when the list gave none) and the syllabary
// of the pinyin schema's main dictionary, "<schema id>.syllabary.txt" (one syllable a line).
// RimeDeployCellDict builds the combined table from the cells with that syllabary, so that
// the table can be loaded as a pack of the pinyin schema: a pack's codes are the syllable
// numbers of the main dictionary.
#pragma once

#include <rime_api.h>

namespace config {

struct RimeLeversAdditions {
  // Empties the user dictionary `dict_name`. Returns the number of entries removed, or -1
  // when the dictionary cannot be opened (for example while an input session holds it).
  int (*clear_user_dict)(const char* dict_name);
  // Reads the text word list at `text_file` (see config/word_list.h) into the cell
  // `cell_name` of the imports workspace, keeping the words whose syllables the pinyin
  // schema `schema_id` knows. Returns the number of words kept. Throws std::runtime_error
  // with a UTF-8 message the user can read when nothing can be imported (unreadable,
  // too large, binary or unknown encoding, no usable line, schema not deployed); the
  // workspace is then left as it was.
  int (*import_text_dict)(const char* cell_name, const char* text_file, const char* schema_id);
};

// The additions; never null.
const RimeLeversAdditions* LeversAdditions();

// Folder of the imports workspace under a user data directory, and file names in it.
inline constexpr const char kImportsFolder[] = "imports";
inline constexpr const char kCellFileSuffix[] = ".cell.txt";
inline constexpr const char kSyllabaryFileSuffix[] = ".syllabary.txt";

}  // namespace config

extern "C" {
// Builds "build/<dict_name>.table.bin" in the engine's user data directory from the packs
// that the deployed schema of `dict_name` lists, with the syllabary its dictionary source
// names ("use_preset_syllabary: true", "syllabary: <file>"). Nonzero on success.
Bool RimeDeployCellDict(const char* dict_name);
}
